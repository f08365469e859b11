#include "TGuiOscyloskop.h"

#include "TIlxVarkBitBtn.h"
#include "TOscTraceItem.h"
#include "TProgramWindow.h"
#include "Translate.h"

#include <QChartView>
#include <QGraphicsLineItem>
#include <QScrollBar>
#include <QValueAxis>

namespace {

constexpr double kLeftAxisMax = 5.0;
constexpr int kSmallScrollStep = 5;
constexpr int kLargeScrollStep = 20;

} // namespace

TGuiOscyloskop::TGuiOscyloskop() = default;
TGuiOscyloskop::~TGuiOscyloskop() = default;

void TGuiOscyloskop::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    if (!model) {
        return;
    }
    if (!ControlsHooked) {
        HookControls();
    }
    (void)Bind(std::move(model));
    if (ChartOscyloskop != nullptr) {
        ChartOscyloskop->setToolTip(QString::fromStdString(Translate("1500")));
    }
    if (TProgramWindow* search = FindProgramWindow("TFormOscyloskopSearch")) {
        search->SetVirtualVark(FileVark);
    }
}

void TGuiOscyloskop::ForgetControls() {
    ChartOscyloskop = nullptr;
    AxisBottom = nullptr;
    AxisLeft = nullptr;
    Traces = nullptr;
    KursorOscyloskopu = nullptr;
    ButtonPlay = ButtonStop = ButtonRec = ButtonEject = nullptr;
    ButtonZmniejsz = ButtonZwieksz = ButtonLupka = ButtonSearchWTyl = ButtonSearchWPrzod = nullptr;
    ScrollBar = nullptr;
}

void TGuiOscyloskop::Process() {
    if (TProgramWindow* search = FindProgramWindow("TFormOscyloskopSearch")) {
        search->Process();
    }
}

void TGuiOscyloskop::HookControls() {
    ControlsHooked = true;
    for (TIlxVarkBitBtn* zoom : {ButtonZmniejsz, ButtonZwieksz}) {
        if (zoom != nullptr) {
            zoom->setEnabled(false);
        }
    }
    ApplyInjectionDefaults();
    if (ButtonPlay != nullptr) {
        QObject::connect(ButtonPlay, &QPushButton::clicked, ButtonPlay, [this] { ButtonPlayClick(); });
    }
    if (ButtonStop != nullptr) {
        QObject::connect(ButtonStop, &QPushButton::clicked, ButtonStop, [this] { ButtonStopClick(); });
    }
    if (ScrollBar != nullptr) {
        ScrollBar->setSingleStep(kSmallScrollStep);
        ScrollBar->setPageStep(kLargeScrollStep);
    }
    ResetView();
    if (KursorOscyloskopu != nullptr) {
        KursorOscyloskopu->setVisible(false);
    }
    for (TIlxVarkBitBtn* search : {ButtonLupka, ButtonSearchWTyl, ButtonSearchWPrzod}) {
        if (search != nullptr) {
            search->setVisible(false);
        }
    }
}

void TGuiOscyloskop::ResetView() {
    Zoomed = false;
    if (AxisBottom != nullptr) {
        AxisBottom->setRange(0.0, VisiblePoints);
    }
    if (AxisLeft != nullptr) {
        AxisLeft->setRange(0.0, kLeftAxisMax);
    }
    if (ScrollBar != nullptr) {
        ScrollBar->setValue(0);
    }
    SeriesChanged();
}

void TGuiOscyloskop::ButtonPlayClick() {
    LiveRecording.ResetBuffer();
    Running = true;
    ResetView();
    ClearAllSeries();
}

void TGuiOscyloskop::ButtonStopClick() {
    Running = false;
}

void TGuiOscyloskop::SeriesChanged() {
    if (Traces != nullptr) {
        Traces->Rebuild();
    }
}

void TGuiOscyloskop::LookChanged() {
    SeriesChanged();
}
