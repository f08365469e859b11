#pragma once

#include "TColorHls.h"
#include "TGuiLogic.h"
#include "TImprovedVCLTimer.h"
#include "TNotifyEventList.h"
#include "TSettingsRegistration.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TCustomIniFile;
class QWidget;
class TAVirtualVark;
class TCalibrationLabel;
class TIKPrzerwanieKalibracji;
class TIlxVarkLangTranslator;
class TLibPunktNaLinii;
class TListaInstrukcji_v2;
class TVark_v2;

/// The auto-calibration panel's logic: START checks the preconditions and builds the
/// calibration program, a 150 ms timer and every fresh block of live data tick it, the
/// progress bar follows it, and STOP (or a step ending the calibration) runs the abort step.
/// A run locks the program's main controls and unlocks them when it ends: the brand
/// controller's `DisableMainControls` and `EnableMainControls` are subscribed to the two
/// lists when the logic is created.
///
/// A run ends as aborted at once, sending nothing more, when the controller's link is lost.
/// Closing the program or binding another controller during a run ends it as STOP does
/// (petrol, the settings the run changed put back, the abort request) on the controller that
/// is still connected, waiting for that at most `kAbortWaitMilliseconds`.
class TGuiAutoKalibracja : public TGuiLogic {
public:
    static constexpr int kStepMilliseconds = 150;
    /// How long closing the program, binding another controller during a run and a STOP
    /// outside a run wait for the abort to go out.
    static constexpr TMillis kAbortWaitMilliseconds = 3000;

    TGuiAutoKalibracja();
    ~TGuiAutoKalibracja() override;
    TGuiAutoKalibracja(const TGuiAutoKalibracja&) = delete;
    TGuiAutoKalibracja& operator=(const TGuiAutoKalibracja&) = delete;

    // The calibration keeps nothing in the settings ini file.
    void SaveSettings(TCustomIniFile& /*ini*/) {}
    void LoadSettings(TCustomIniFile& /*ini*/) {}

    void SetTranslator(TIlxVarkLangTranslator* translator) { Translator = translator; }
    void SetStatusControls(QLabel* infoLabel, QLabel* statusLabel, QProgressBar* progressBar);
    /// Stores the buttons and connects their clicks to START and STOP.
    void SetButtons(QPushButton* startButton, QPushButton* stopButton);
    /// The map chart's multiplier points (not owned), for the end step.
    void SetMultiplierPoints(std::vector<TLibPunktNaLinii*> points) { MultiplierPoints = std::move(points); }
    void SetOptionControls(QCheckBox* allInjectorsCheckBox, QWidget* optionsPanel);

    /// Binds a controller: the panel is back at rest; a run of the previous controller is
    /// aborted as STOP aborts it, on that controller while it is still connected.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    /// Ticks an overdue step timer, and the program once more after fresh live data.
    void Process() override;

    void OnStartClick();
    /// STOP, and the program's answer to a step that ended the calibration.
    void OnStopClick(void* sender = nullptr);
    /// One program tick.
    void OnStepTimer();
    /// The program is closing: a running calibration is aborted as STOP aborts it first.
    void OnApplicationClosing(void* sender);
    /// A new connection: "all injectors at once" starts unticked.
    void OnControllerConnected(void* sender);

    [[nodiscard]] bool IsRunning() const { return StepTimer.GetEnabled(); }
    /// No run and no abort going on: a refresh has nothing to do.
    [[nodiscard]] bool IsAtRest() const { return !IsRunning() && !StandaloneAbortRunning && !LeavingRun; }
    [[nodiscard]] TListaInstrukcji_v2& GetProgram() const { return *Program; }

    /// Fired when a calibration run locks the user interface (START started a run).
    TNotifyEventList OnLockUserInterface;
    /// Fired when it unlocks it again (the run finished, completed or aborted).
    TNotifyEventList OnUnlockUserInterface;
    /// Fired when a run finished at its end step with the calibration stored.
    TNotifyEventList OnCalibrationCompleted;

private:
    /// The panel back at rest after a run: START and the option back, the timer off, the
    /// main controls unlocked, progress 0.
    void EndRun();
    /// A run that cannot go on (the link lost, another controller bound) ends as aborted.
    void DropRun();
    void ShowIdle();
    void StandaloneAbort();
    /// Appends the abort step to the running program and jumps to it.
    void AppendAbortStep();
    /// Before the program ends or another controller is bound: runs the abort step of the
    /// run on the controller still connected, and the link until the controller has had
    /// every request, within `kAbortWaitMilliseconds`. A controller that was not put back
    /// is told of (and logged).
    void AbortRunBeforeLeaving();
    [[nodiscard]] bool AllInjectorsAtOnce() const;
    void SetProgress(int value);

    TSettingsRegistration<TGuiAutoKalibracja> settings_;
    TVark_v2* Vark = nullptr;
    std::unique_ptr<TListaInstrukcji_v2> Program;
    TImprovedVCLTimer StepTimer;
    std::vector<TLibPunktNaLinii*> MultiplierPoints;
    TIlxVarkLangTranslator* Translator = nullptr;
    QLabel* InfoLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    std::unique_ptr<TCalibrationLabel> InfoLine;
    std::unique_ptr<TCalibrationLabel> StatusLine;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* StopButton = nullptr;
    QCheckBox* AllInjectorsCheckBox = nullptr;
    QWidget* OptionsPanel = nullptr;
    TColor StatusColour = 0;
    bool FirstBindDone = false;
    bool StandaloneAbortRunning = false;
    /// The abort step appended to the running program; none before STOP.
    TIKPrzerwanieKalibracji* AbortStep = nullptr;
    bool LeavingRun = false;
    bool InTick = false;
};
