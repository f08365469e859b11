#pragma once

#include "TGuiLogic.h"
#include "TOscyloskopCore.h"

#include <memory>

class QChart;
class QChartView;
class QGraphicsLineItem;
class QScrollBar;
class QValueAxis;
class TIlxVarkBitBtn;
class TOscTraceItem;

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

    /// The whole live window again: bottom axis 0 to `VisiblePoints`, left axis 0 to 5.
    void ResetView();
    /// Play: the live recording and the chart start afresh and live drawing goes on.
    void ButtonPlayClick();
    /// Stop: live drawing stops; the chart keeps what it shows.
    void ButtonStopClick();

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
    void SeriesChanged() override;
    void LookChanged() override;

private:
    void HookControls();
};
