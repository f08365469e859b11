#include "TGuiAutoKalibracja.h"

#include "Clock.h"
#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCalibrationLabel.h"
#include "TCalibrationStart.h"
#include "TColorQt.h"
#include "TDialogBox.h"
#include "TIKPrzerwanieKalibracji.h"
#include "TIKZakonczenieKalibracji.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarki.h"
#include "TListaInstrukcji_v2.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkCommPort.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkTransmissionQueue_v2.h"
#include "Translate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtGlobal>

#include <algorithm>

namespace {

// A panel line as the steps write it: its text, and its colour as the label's background.
class TLabelLine final : public TCalibrationLabel {
public:
    explicit TLabelLine(QLabel* label) : label_(label) {}
    void SetText(const std::string& text) override {
        if (label_) {
            label_->setText(QString::fromStdString(text));
        }
    }
    void SetColor(TColor color) override {
        if (label_) {
            SetLabelColour(label_, color);
        }
    }
    static void SetLabelColour(QLabel* label, TColor color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, ToQColor(color));
        label->setAutoFillBackground(true);
        label->setPalette(palette);
    }

private:
    QPointer<QLabel> label_;
};

// Bounds the waits that pump the program's own processing: whatever the clock does.
constexpr int kMaxWaitRounds = 100000;

} // namespace

TGuiAutoKalibracja::TGuiAutoKalibracja()
    : settings_("TGuiAutoKalibracja", *this), Program(std::make_unique<TListaInstrukcji_v2>()) {
    StepTimer.SetEnabled(false);
    StepTimer.SetInterval(kStepMilliseconds);
    StepTimer.OnTimer = [this](void*) { OnStepTimer(); };
    if (TKontrolerAplikacjiMarki* brand = GetKontrolerAplikacjiMarki()) {
        OnLockUserInterface.AddSimple(brand, &TKontrolerAplikacjiMarki::DisableMainControls);
        OnUnlockUserInterface.AddSimple(brand, &TKontrolerAplikacjiMarki::EnableMainControls);
    }
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnApplicationClosing.Add(this, &TGuiAutoKalibracja::OnApplicationClosing);
        application->OnConnected.Add(this, &TGuiAutoKalibracja::OnControllerConnected);
    }
}

TGuiAutoKalibracja::~TGuiAutoKalibracja() {
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnApplicationClosing.Remove(this, &TGuiAutoKalibracja::OnApplicationClosing);
        application->OnConnected.Remove(this, &TGuiAutoKalibracja::OnControllerConnected);
    }
    StepTimer.SetEnabled(false);
}

void TGuiAutoKalibracja::SetStatusControls(QLabel* infoLabel, QLabel* statusLabel,
                                           QProgressBar* progressBar) {
    ProgressBar = progressBar;
    // The steps of a run write through the lines: they stay while the labels do.
    if (infoLabel != InfoLabel || !InfoLine) {
        InfoLine = std::make_unique<TLabelLine>(infoLabel);
    }
    if (statusLabel != StatusLabel || !StatusLine) {
        StatusLine = std::make_unique<TLabelLine>(statusLabel);
    }
    InfoLabel = infoLabel;
    StatusLabel = statusLabel;
}

void TGuiAutoKalibracja::SetButtons(QPushButton* startButton, QPushButton* stopButton) {
    if (StartButton != startButton && startButton != nullptr) {
        QObject::connect(startButton, &QPushButton::clicked, startButton, [this] { OnStartClick(); });
    }
    if (StopButton != stopButton && stopButton != nullptr) {
        QObject::connect(stopButton, &QPushButton::clicked, stopButton, [this] { OnStopClick(); });
    }
    StartButton = startButton;
    StopButton = stopButton;
}

void TGuiAutoKalibracja::SetOptionControls(QCheckBox* allInjectorsCheckBox, QWidget* optionsPanel) {
    AllInjectorsCheckBox = allInjectorsCheckBox;
    OptionsPanel = optionsPanel;
}

bool TGuiAutoKalibracja::AllInjectorsAtOnce() const {
    return AllInjectorsCheckBox != nullptr && AllInjectorsCheckBox->isChecked();
}

void TGuiAutoKalibracja::SetProgress(int value) {
    if (ProgressBar != nullptr) {
        ProgressBar->setValue(value);
    }
}

void TGuiAutoKalibracja::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    if (IsRunning()) {
        // The old controller is put back while it can still hear it: nobody runs its link
        // once another is bound.
        AbortRunBeforeLeaving();
        DropRun();
    }
    TGuiLogic::SetVirtualVark(std::move(model));
    Vark = ModelAs<TVark_v2>(model_.get());
    if (!FirstBindDone && StatusLabel != nullptr) {
        StatusColour = ToTColor(StatusLabel->palette().color(QPalette::Window));
        FirstBindDone = true;
    }
    if (OptionsPanel != nullptr) {
        OptionsPanel->show();
    }
    ShowIdle();
}

void TGuiAutoKalibracja::ShowIdle() {
    if (StartButton != nullptr) {
        StartButton->setEnabled(true);
        StartButton->setText(QString::fromStdString(Translate("202")));
    }
    if (AllInjectorsCheckBox != nullptr) {
        AllInjectorsCheckBox->setEnabled(true);
    }
    if (StatusLine) {
        StatusLine->SetColor(StatusColour);
        InfoLine->SetColor(StatusColour);
        StatusLine->SetText(Translate("201"));
        InfoLine->SetText("");
    }
    SetProgress(0);
}

void TGuiAutoKalibracja::Process() {
    StepTimer.CheckElapsed();
    if (IsRunning() && Vark != nullptr && Vark->GetControllerLogic() != nullptr &&
        Vark->GetControllerLogic()->IsLiveDataUpdated()) {
        OnStepTimer();
    }
}

void TGuiAutoKalibracja::OnStartClick() {
    if (IsRunning() || StandaloneAbortRunning || LeavingRun) {
        return;
    }
    if (!model_) {
        if (auto box = GetDialogBox()) {
            (void)box->Show(TDialogBox::Warning, Translate("801"), MB_OK);
        }
        return;
    }
    if (!CheckCalibrationPreconditions(*model_)) {
        return;
    }
    if (StopButton != nullptr) {
        StopButton->setFocus();
    }
    if (StartButton != nullptr) {
        StartButton->setEnabled(false);
        StartButton->setText(QString::fromStdString(Translate("202_2")));
    }
    if (AllInjectorsCheckBox != nullptr) {
        AllInjectorsCheckBox->setEnabled(false);
    }
    Program->Clear();
    Program->Bind(model_, Translator, StatusLine.get(), InfoLine.get());
    Program->OnAbort.Add(this, &TGuiAutoKalibracja::OnStopClick);
    FillCalibrationProgram(*Program, StatusColour, AllInjectorsAtOnce(), MultiplierPoints);
    AbortStep = nullptr;
    StepTimer.SetEnabled(true);
    if (ProgressBar != nullptr) {
        ProgressBar->setRange(0, static_cast<int>(Program->GetStepCount()) - 1);
    }
    SetProgress(0);
    OnLockUserInterface.Notify(nullptr);
}

void TGuiAutoKalibracja::OnStepTimer() {
    // A box shown by a step runs the event loop: a tick that comes meanwhile is not one.
    if (InTick || !IsRunning()) {
        return;
    }
    InTick = true;
    Program->Process();
    InTick = false;
    if (!IsRunning()) {
        return; // another controller was bound meanwhile
    }
    if (Program->GetStepCount() == 0) {
        return;
    }
    const TInstrukcja* current = Program->GetCurrentStep();
    if (dynamic_cast<const TIKPrzerwanieKalibracji*>(current) == nullptr) {
        SetProgress(static_cast<int>(Program->GetCurrentIndex()));
    }
    if (Program->IsFinished()) {
        const bool completed = dynamic_cast<const TIKZakonczenieKalibracji*>(current) != nullptr;
        EndRun();
        if (completed) {
            // The end step's lines say the calibration is being stored: it is stored now.
            if (StatusLine) {
                StatusLine->SetText(Translate("201"));
                InfoLine->SetText(Translate(TIKZakonczenieKalibracji::ResultKey(Program.get())));
            }
            if (AllInjectorsAtOnce()) {
                TAVirtualVarkScalarParam* delay = nullptr;
                if (model_ && model_->GetScalarParam(110, delay)) {
                    delay->SetValue(0.0);
                }
            }
            if (model_ && model_->HasParam(Par_Wtrysk_WtryskiwaczeGazoweBank1)) {
                if (auto box = GetDialogBox()) {
                    (void)box->Show(TDialogBox::Information, Translate("240"), MB_OK);
                }
            }
            OnCalibrationCompleted.Notify(nullptr);
        }
        return;
    }
    // Steps run against a controller that no longer hears them would only queue requests
    // for whichever controller comes next.
    if (!model_ || !model_->IsConnected()) {
        DropRun();
    }
}

void TGuiAutoKalibracja::EndRun() {
    StepTimer.SetEnabled(false);
    AbortStep = nullptr;
    if (StartButton != nullptr) {
        StartButton->setEnabled(true);
        StartButton->setText(QString::fromStdString(Translate("202")));
    }
    if (AllInjectorsCheckBox != nullptr) {
        AllInjectorsCheckBox->setEnabled(true);
    }
    OnUnlockUserInterface.Notify(nullptr);
    SetProgress(0);
}

void TGuiAutoKalibracja::DropRun() {
    EndRun();
    ShowIdle();
    // The steps go with the run, unless one of them is still inside a phase (a box).
    if (!Program->IsBusy() && !InTick) {
        Program->Clear();
    }
}

void TGuiAutoKalibracja::OnStopClick(void* /*sender*/) {
    if (LeavingRun) {
        return; // the run is being aborted already
    }
    if (IsRunning()) {
        if (AbortStep == nullptr) {
            AppendAbortStep();
        }
        return;
    }
    if (!StandaloneAbortRunning) {
        StandaloneAbort();
    }
}

void TGuiAutoKalibracja::AppendAbortStep() {
    auto step = std::make_unique<TIKPrzerwanieKalibracji>(StatusColour);
    AbortStep = step.get();
    Program->AddStep(std::move(step));
    Program->StartAt(Program->GetStepCount() - 1);
}

void TGuiAutoKalibracja::StandaloneAbort() {
    StandaloneAbortRunning = true;
    TListaInstrukcji_v2 abort;
    abort.Bind(model_, Translator, StatusLine.get(), InfoLine.get());
    abort.AddStep(std::make_unique<TIKPrzerwanieKalibracji>(StatusColour));
    const TMillis deadline = NowMs() + kAbortWaitMilliseconds;
    for (int round = 0; round < kMaxWaitRounds && !abort.IsFinished() && NowMs() <= deadline; ++round) {
        abort.Process();
        QCoreApplication::processEvents();
    }
    StandaloneAbortRunning = false;
}

void TGuiAutoKalibracja::OnApplicationClosing(void* /*sender*/) {
    if (!IsRunning()) {
        return;
    }
    AbortRunBeforeLeaving();
    DropRun();
}

void TGuiAutoKalibracja::AbortRunBeforeLeaving() {
    if (!model_ || Vark == nullptr || !model_->IsConnected()) {
        return; // nothing reaches a controller that is gone
    }
    LeavingRun = true;
    // From here this wait alone ticks the run.
    StepTimer.SetEnabled(false);
    if (AbortStep == nullptr) {
        AppendAbortStep();
    }
    TIKPrzerwanieKalibracji& abort = *AbortStep;
    // Kept whatever a box of the abort step lets happen meanwhile (another bind).
    const std::shared_ptr<TAVirtualVark> model = model_;
    TVark_v2& vark = *Vark;
    const std::shared_ptr<TVirtualVarkCommPort> port = vark.GetPort();
    // The abort step is done once the controller has taken the settings back; its switch to
    // petrol and the abort request may still be on their way then.
    const auto ended = [&] { return abort.IsDone() && abort.HasEveryOutcome(); };
    const TMillis deadline = NowMs() + kAbortWaitMilliseconds;
    // A link lost meanwhile puts nothing back any more.
    for (int round = 0; round < kMaxWaitRounds && !ended() && model->IsConnected() && NowMs() <= deadline;
         ++round) {
        // Nothing else runs the link meanwhile: the program's tick waits for this handler,
        // and after a bind the program's tick runs another controller.
        if (TVirtualVarkCommPortSocket* channel = vark.GetChannel()) {
            (void)channel->Poll();
        }
        model->Process();
        const unsigned index = Program->GetCurrentIndex();
        const TListaInstrukcji::TState state = Program->GetState();
        Program->Process();
        const bool programMoved = index != Program->GetCurrentIndex() || state != Program->GetState();
        if (!ended() && !programMoved && port && !vark.GetMainQueue().CanDispatch() &&
            !vark.GetSecondQueue().CanDispatch()) {
            // The abort step's own bound is checked on the step's pace.
            port->WaitForActivity(std::min(deadline + 1, NowMs() + kStepMilliseconds));
        }
    }
    LeavingRun = false;
    if (abort.HasRestored()) {
        return;
    }
    qWarning("A calibration run was left (the program closing or another controller bound) without the "
             "controller confirming that it is back on petrol with its settings from before the run");
    if (!abort.HasToldFailure()) {
        if (auto box = GetDialogBox()) {
            (void)box->Show(TDialogBox::Warning, Translate("202_70"), MB_OK);
        }
    }
}

void TGuiAutoKalibracja::OnControllerConnected(void* /*sender*/) {
    if (AllInjectorsCheckBox != nullptr) {
        AllInjectorsCheckBox->setChecked(false);
    }
}
