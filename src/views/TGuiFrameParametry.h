#pragma once

#include "TGuiLogic.h"
#include "TVCLControlsChanger.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QObject;
class QPainter;
class QLabel;
class QPushButton;
class QRect;
class QWidget;
class TAVark_v7;
class TAVirtualVarkParamHandler;
class TAVirtualVarkParamWithDisable;
class TAVirtualVarkScalarParam;
class TIlxVarkCheckBox;
class TIlxVarkComboBox_2wer;
class TIlxVarkRXSpinEdit;
class TIlxVirtualVarkSource;
class TKontrolerVark_v2;
class TVVPar_template1ByteFunkcjaOdwroconaParam;

/// The logic of the parameters tab: what needs more than one bound control. Options whose
/// controller byte can switch them off (pressure relief, the limp-home start limit, cold
/// enleanment), the two rows that the camshaft signal switches, the lambda-type question,
/// the marking of injector types, and the three settings-file buttons of the main window.
/// The six edits of switchable options are bound through the logic's own source, so that
/// they can be unbound while their function is off.
class TGuiFrameParametry : public TGuiLogic {
public:
    /// The text an edit of a switched-off function shows.
    static constexpr const char* kOffText = "---";

    /// The controls the logic works with; an absent one (null) is neither hooked nor used.
    struct TControls {
        TIlxVarkComboBox_2wer* lambdaType = nullptr;
        TIlxVarkComboBox_2wer* injectorType = nullptr;
        QCheckBox* reliefBox = nullptr;
        TIlxVarkRXSpinEdit* reliefIntensity = nullptr;
        TIlxVarkRXSpinEdit* reliefThreshold = nullptr;
        QCheckBox* emergencyBox = nullptr;
        TIlxVarkRXSpinEdit* emergencyLimit = nullptr;
        QWidget* cylindersPerCoilPanel = nullptr;
        QWidget* pulsesPerRevolutionPanel = nullptr;
        QCheckBox* enleanmentBox = nullptr;
        TIlxVarkCheckBox* enleanmentThresholdBox = nullptr;
        TIlxVarkRXSpinEdit* enleanmentTime = nullptr;
        TIlxVarkRXSpinEdit* enleanmentThreshold = nullptr;
        TIlxVarkRXSpinEdit* enleanmentRpm = nullptr;
        std::array<QPushButton*, 3> readButtons{};
        std::array<QPushButton*, 3> saveButtons{};
        std::array<QPushButton*, 3> factoryButtons{};
        QPushButton* clearEmergencyStarts = nullptr;
        QPushButton* levelIndicator = nullptr;
        QPushButton* injectorSettings = nullptr;
        /// The pages of settings, and the note shown instead of trusting them while the
        /// model's settings are not the controller's (not read after a failed upload).
        QWidget* pages = nullptr;
        QLabel* notReadNote = nullptr;
    };

    TGuiFrameParametry();
    ~TGuiFrameParametry() override;
    TGuiFrameParametry(const TGuiFrameParametry&) = delete;
    TGuiFrameParametry& operator=(const TGuiFrameParametry&) = delete;

    /// Takes the controls and hooks them, once; controls already hooked are left alone.
    void SetControls(const TControls& controls);
    /// The first slot of each button triple: the main window's settings buttons.
    void SetSettingsButtons(QPushButton* read, QPushButton* save, QPushButton* factory);

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;
    /// A further refresh would change nothing until a counted change or the controller
    /// logic's settings state changes: everything it follows counts its changes, and what it
    /// shows agrees with the state.
    [[nodiscard]] bool CanRestSeen() const;

    // Handlers.
    void OnLambdaTypeValueSet(QObject* sender, bool& allowChange, double& newValue);
    void OnPressureReliefClick();
    void OnEmergencyStartLimitClick();
    void OnColdEnleanmentClick();
    void OnReadSettingsClick();
    void OnSaveSettingsClick();
    void OnFactorySettingsClick();
    void OnClearEmergencyStartsClick();
    /// What the level-indicator and injector-corrections buttons open: the LED-threshold
    /// window and the injector corrections window, handed over by the main window.
    void SetShowLedWindow(std::function<void()> show) { showLedWindow_ = std::move(show); }
    void SetShowInjectorCorrections(std::function<void()> show) {
        showInjectorCorrections_ = std::move(show);
    }
    void OnLevelIndicatorClick();
    void OnInjectorCorrectionsClick();
    void OnInjectorTypesRefresh();
    /// Paints the closed list's text field after the list drew it.
    void OnInjectorTypeEditPainted(QPainter& painter, const QRect& rect);
    void OnControllerSettingsSent();

    /// The current injector type is none of the offered types (generation 8 on).
    [[nodiscard]] bool IsInjectorTypeUnknown() const { return unknownInjectorType_; }
    [[nodiscard]] TIlxVirtualVarkSource* GetOwnSource() const { return ownSource_.get(); }

private:
    std::function<void()> showLedWindow_;
    std::function<void()> showInjectorCorrections_;
    /// A switchable option's handler and its switch; both null when the model lacks it.
    struct TSwitchable {
        TAVirtualVarkParamHandler* handler = nullptr;
        TAVirtualVarkParamWithDisable* face = nullptr;
        [[nodiscard]] bool Exists() const { return face != nullptr; }
        [[nodiscard]] bool Changed() const;
        [[nodiscard]] bool Enabled() const;
    };

    [[nodiscard]] TSwitchable FindSwitchable(int number) const;
    /// Binds (or unbinds) an edit through the own source and enables it accordingly.
    void BindEdit(TIlxVarkRXSpinEdit* edit, bool bound);
    void ProcessSwitchable(const TSwitchable& option, QCheckBox* box, TIlxVarkRXSpinEdit* first,
                           TIlxVarkRXSpinEdit* second);
    void ProcessColdEnleanment();
    /// The user switched an option by its box: the parameter follows, the edits at once.
    void SwitchByBox(const TSwitchable& option, QCheckBox* box, TIlxVarkRXSpinEdit* first,
                     TIlxVarkRXSpinEdit* second);
    void ShowThresholdOffWarning();
    void Unsubscribe();
    [[nodiscard]] TKontrolerVark_v2* Logic() const;

    TAVark_v7* v7_ = nullptr;
    TSwitchable relief_;
    TVVPar_template1ByteFunkcjaOdwroconaParam* reliefIntensity_ = nullptr;
    TAVirtualVarkScalarParam* camshaft_ = nullptr;
    /// The camshaft state the two panels were last enabled for; none: not yet.
    std::optional<bool> camshaftOffShown_;
    std::optional<bool> notReadShown_;
    TSwitchable emergencyLimit_;
    TSwitchable enleanmentTime_;
    TSwitchable enleanmentThreshold_;
    std::unique_ptr<TIlxVirtualVarkSource> ownSource_;
    TVCLControlsChanger cylindersPerCoil_;
    TVCLControlsChanger pulsesPerRevolution_;
    bool updating_ = false;
    bool unknownInjectorType_ = false;
    TControls controls_;
    TKontrolerVark_v2* subscribedLogic_ = nullptr;
};
