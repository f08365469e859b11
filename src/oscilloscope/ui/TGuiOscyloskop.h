#pragma once

#include "LivePace.h"
#include "TGuiLogic.h"
#include "TOscyloskopCore.h"
#include "TProgramWindow.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QChart;
class QChartView;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QScrollBar;
class QValueAxis;
class TFormOscyloskopSearch;
class TIlxVarkBitBtn;
class TOscTraceItem;
class TQtChoicePresenter;

/// The live-oscilloscope logic: which series are shown in which colours, the samples of the
/// live data, and the recording shown instead of live data, on the frame's chart. One
/// instance, created by the oscilloscope frame and reached through
/// `GuiLogicOf<TGuiOscyloskop>()`; without a frame it keeps its series all the same.
class TGuiOscyloskop : public TGuiLogic, public TOscyloskopCore {
public:
    TGuiOscyloskop();
    ~TGuiOscyloskop() override;

    /// Binds the keepers to the model; the first bind also wires the frame's controls. An
    /// empty model keeps the binding there is.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    /// Refreshes the search window when there is one.
    void Process() override;

    /// A click on the chart folds the tool bar away, or unfolds it.
    void ChartOscyloskopClick();
    // The mouse over the chart (positions in the chart's scene): the cursor follows it, a
    // left-button rectangle zooms (drawn backwards it undoes the zoom), the right button
    // drags the view, and a button held at either edge of a recording scrolls it.
    void ChartMouseMoved(const QPointF& at);
    void ChartMousePressed(const QPointF& at, Qt::MouseButton button);
    void ChartMouseReleased(const QPointF& at);
    /// The chart's plot area moved or changed size.
    void ChartPlotChanged();
    /// The chart is shown: the lines that went stale while nobody saw it are built before
    /// it paints.
    void ChartShown();
    /// The chart is hidden: what of a recording's show waited for its paint is done now,
    /// before whatever replaces it on screen is painted.
    void ChartHidden() { FinishShowing(); }
    /// Whether the search window, the only window this logic refreshes, is shown.
    [[nodiscard]] bool IsSearchShown();
    /// Refreshes were left out: the search window, which missed them too, draws all its
    /// values anew.
    void EndRest();
    /// The rectangle shown while the user draws a zoom.
    void SetZoomBand(QGraphicsRectItem* band) { zoomBand_ = band; }

    /// The map chart puts the maps it shows into a recording being saved, handed over by the
    /// main window; without it recordings go without maps. (A recording's maps reach the chart
    /// as the program binds it to the recording shown.)
    void SetMapsToRecord(std::function<void(TStrukturaPlikuOscyloskopu& layout)> saveInto) {
        saveMaps_ = std::move(saveInto);
    }
    /// The program's search window, handed over by the main window; null while there is none.
    void SetSearchWindow(std::function<TFormOscyloskopSearch*()> search) {
        searchWindow_ = std::move(search);
    }

    // The frame's controls, handed over right after construction.
    QChartView* ChartOscyloskop = nullptr;
    QValueAxis* AxisBottom = nullptr;
    QValueAxis* AxisLeft = nullptr;
    TOscTraceItem* Traces = nullptr;
    QGraphicsLineItem* KursorOscyloskopu = nullptr;
    TIlxVarkBitBtn* ButtonPlay = nullptr;
    TIlxVarkBitBtn* ButtonStop = nullptr;
    TIlxVarkBitBtn* ButtonRec = nullptr;
    TIlxVarkBitBtn* ButtonEject = nullptr;
    TIlxVarkBitBtn* ButtonZmniejsz = nullptr;
    TIlxVarkBitBtn* ButtonZwieksz = nullptr;
    TIlxVarkBitBtn* ButtonLupka = nullptr;
    TIlxVarkBitBtn* ButtonSearchWTyl = nullptr;
    TIlxVarkBitBtn* ButtonSearchWPrzod = nullptr;
    QScrollBar* ScrollBar = nullptr;

    /// The frame goes: every control pointer is cleared, the series stay.
    void ForgetControls();

    /// Set by the first bind, which wires the controls once for the life of the program.
    bool ControlsHooked = false;

protected:
    void BindModel(const std::shared_ptr<TAVirtualVark>& model) override;
    void SeriesChanged() override;
    /// Live samples are drawn at the pace of the live values: the first of a beat at once,
    /// the others with the first refresh of the next beat.
    void SamplesAdded() override;
    void LookChanged() override;
    void ViewChanged() override;
    /// While an open runs, the points, the axes and the looks change many times over before
    /// anything is painted: the lines are built once, when it is over.
    void Busy(bool busy) override;
    void SaveMapsInto(TStrukturaPlikuOscyloskopu& layout) override;
    void SearchFollowsFile() override;
    void CloseSearch() override;
    void LetGoLater(std::shared_ptr<void> held) override;
    /// The windows other than the chart (the indicators, the adaptation window, the search,
    /// the maps) are told of a recording once the chart has painted it: what the technician
    /// opened is on screen first.
    void FinishShowingLater() override;

private:
    void HookControls();
    void ShowSearchButtons(bool shown);
    void PlaceCursor();
    /// Sets the left axis's step so that each of its numbers gets the height of its line.
    void FitLeftTicks();
    [[nodiscard]] double BottomAt(double pixel) const;
    [[nodiscard]] double LeftAt(double pixel) const;

    std::unique_ptr<TQtChoicePresenter> chooser_;
    // Live samples drawn at the pace of the live values.
    TLivePace samplesPace_;
    bool toolbarFolded_ = false;
    bool busy_ = false;
    /// The lines changed while an open ran: they are built once it is over.
    bool linesWaiting_ = false;
    std::optional<QPointF> panFrom_;
    double panBottom_ = 0.0;
    std::optional<QPointF> zoomFrom_;
    QGraphicsRectItem* zoomBand_ = nullptr;
    std::function<void(TStrukturaPlikuOscyloskopu& layout)> saveMaps_;
    [[nodiscard]] TFormOscyloskopSearch* SearchWindow() const {
        return searchWindow_ ? searchWindow_() : nullptr;
    }

    std::function<TFormOscyloskopSearch*()> searchWindow_;
};
