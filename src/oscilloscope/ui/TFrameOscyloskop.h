#pragma once

#include "TGuiOscyloskop.h"
#include "TLogicWindowShell.h"

#include <QPoint>
#include <QStyle>

class QChart;
class QChartView;
class QScrollBar;
class TIlxVarkBitBtn;
class TOscChartLayer;

/// The live-oscilloscope frame: the chart of the 49 signals with its player buttons and the
/// scroll bar of a shown recording. Its logic does all the work; the frame builds the
/// controls and hands them over. The main window moves it between the pages that host it.
class TFrameOscyloskop : public TLogicWindowShell<TGuiOscyloskop> {
public:
    explicit TFrameOscyloskop(QWidget* owner);
    /// The logic may outlive the frame (whoever holds it): it no longer reaches the controls.
    ~TFrameOscyloskop() override;

    QChartView* ChartOscyloskop;
    QChart* Chart;
    /// The chart's own items, painted from one picture beneath the traces.
    TOscChartLayer* ChartLayer;
    TIlxVarkBitBtn* ButtonPlay;
    TIlxVarkBitBtn* ButtonStop;
    TIlxVarkBitBtn* ButtonRec;
    TIlxVarkBitBtn* ButtonEject;
    TIlxVarkBitBtn* ButtonZmniejsz;
    TIlxVarkBitBtn* ButtonZwieksz;
    TIlxVarkBitBtn* ButtonLupka;
    TIlxVarkBitBtn* ButtonSearchWTyl;
    TIlxVarkBitBtn* ButtonSearchWPrzod;
    QScrollBar* ScrollBar;

protected:
    /// Keeps the buttons at the chart's lower left as the chart resizes, and has the traces
    /// built when the chart is shown.
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The samples and the live recording come from the program's own tick, the zoom and
    /// scroll timers run by themselves and the traces wait for the chart to be shown: unseen,
    /// the refresh has work only for a shown search window, and that rest lasts until a
    /// window is shown.
    [[nodiscard]] bool CanRestUntilShown() const override;
    void EndRest() override;

private:
    TIlxVarkBitBtn* MakeButton(const char* name, QStyle::StandardPixmap icon, const char* text, const char* hint,
                               const char* hintKey);
    void PlaceButtons();
    /// A point of the chart covered by a shown button of the tool bar: a mouse event there is
    /// the button's, however it reached the chart, and neither moves the cursor nor folds
    /// the tool bar.
    [[nodiscard]] bool UnderToolBarButton(QPoint inViewport) const;
};
