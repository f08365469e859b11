#include "TFormAutoAdaptacja.h"

#include "OscKeeperTable.h"
#include "TGuiOscyloskop.h"
#include "TKontrolerAplikacji.h"
#include "TVark_v2.h"

#include <QRadioButton>
#include <QVBoxLayout>

TFormAutoAdaptacja::TFormAutoAdaptacja(QWidget* owner)
    : TLogicWindowShell("TFormAutoAdaptacja", TKind::Form, owner) {
    auto* layout = new QVBoxLayout(this);
    RadioButtonAdaptacjaOBD = new QRadioButton(this);
    RadioButtonAdaptacjaOBD->setObjectName(QStringLiteral("RadioButtonAdaptacjaOBD"));
    RadioButtonAdaptacjaUVO2 = new QRadioButton(this);
    RadioButtonAdaptacjaUVO2->setObjectName(QStringLiteral("RadioButtonAdaptacjaUVO2"));
    layout->addWidget(RadioButtonAdaptacjaOBD);
    layout->addWidget(RadioButtonAdaptacjaUVO2);
    layout->addStretch();

    SetKeepsModel(true);
    TGuiAutoAdaptacja& logic = GetGuiLogic();
    logic.SetForm(this);
    logic.RadioButtonAdaptacjaOBD = RadioButtonAdaptacjaOBD;
    logic.RadioButtonAdaptacjaUVO2 = RadioButtonAdaptacjaUVO2;
    logic.SetSeriesFinder([this](const std::string& name) { return FindSeries(name); });
}

TSeriaWykresu* TFormAutoAdaptacja::FindSeries(const std::string& name) {
    const std::shared_ptr<TGuiOscyloskop>& oscilloscope = GuiLogicOf<TGuiOscyloskop>();
    const int keeper = OscKeeperIndexOfSeries(name);
    if (!oscilloscope || keeper < 0) {
        return nullptr;
    }
    TLegendSeries& found = legendSeries_[name];
    if (found.oscilloscope != oscilloscope) {
        found.oscilloscope = oscilloscope;
        found.series = std::make_unique<TSeriaOscyloskopu>(*oscilloscope, keeper);
    }
    return found.series.get();
}

TFormAutoAdaptacja::~TFormAutoAdaptacja() {
    if (TGuiOscyloskop* oscilloscope = oscilloscopeHooked_ ? GuiLogicOf<TGuiOscyloskop>().get() : nullptr) {
        oscilloscope->OnFileShown.RemoveSimple(this, &TFormAutoAdaptacja::OnFileShown);
        oscilloscope->OnFileClosed.RemoveSimple(this, &TFormAutoAdaptacja::OnFileClosed);
        oscilloscope->OnCursorValues.RemoveSimple(this, &TFormAutoAdaptacja::RedrawAtCursor);
    }
}

void TFormAutoAdaptacja::SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model) {
    TLogicWindowShell::SetVirtualVark(recordingBound_ ? GetKeptModel() : model);
    // After the logic's own subscriptions, so that its handlers run first.
    if (TGuiOscyloskop* oscilloscope = GuiLogicOf<TGuiOscyloskop>().get()) {
        oscilloscope->OnFileShown.AddSimple(this, &TFormAutoAdaptacja::OnFileShown);
        oscilloscope->OnFileClosed.AddSimple(this, &TFormAutoAdaptacja::OnFileClosed);
        oscilloscopeHooked_ = true;
    }
}

void TFormAutoAdaptacja::OnFileShown() {
    TGuiOscyloskop* oscilloscope = GuiLogicOf<TGuiOscyloskop>().get();
    if (oscilloscope == nullptr) {
        return;
    }
    recordingBound_ = false;
    SetVirtualVark(oscilloscope->GetFileModel());
    Process();
    oscilloscope->OnCursorValues.AddSimple(this, &TFormAutoAdaptacja::RedrawAtCursor);
    GetGuiLogic().ApplyMode();
    recordingBound_ = true;
}

void TFormAutoAdaptacja::OnFileClosed() {
    recordingBound_ = false;
    std::shared_ptr<TAVirtualVark> live;
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        live = application->GetModel();
    }
    SetVirtualVark(live);
    if (TGuiOscyloskop* oscilloscope = GuiLogicOf<TGuiOscyloskop>().get()) {
        oscilloscope->OnCursorValues.RemoveSimple(this, &TFormAutoAdaptacja::RedrawAtCursor);
    }
    GetGuiLogic().OnFileClosed();
    if (live) {
        live->RefreshAllParams();
    }
    Process();
}

void TFormAutoAdaptacja::ShowNormal() {
    show();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void TFormAutoAdaptacja::SetLanguageFileName(const std::string& path) {
    TLogicWindowShell::SetLanguageFileName(path);
    // The brand controller's language fan-out leaves the OBD windows to this one.
    if (TProgramWindow* codes = FindProgramWindow("TFormBledyOBD")) {
        codes->SetLanguageFileName(path);
    }
}
