#pragma once

#include "TGuiLogic.h"
#include "TSettingsRegistration.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class TCustomIniFile;
class QWidget;
class T3DViewChanger;

/// The logic of the program-options window: the look of the map chart (one of five themes),
/// its three display options and the key that switches the car between gas and petrol.
/// Every choice applies at once; the section "ProgramOptions" of the settings ini file keeps
/// them, read and written when the brand controller loads and saves the settings.
class TGuiOpcjeProgramu : public TGuiLogic {
public:
    static constexpr int kThemeCount = 5;
    /// What the key edit shows by default: the key left of 1 (code 192).
    static const QString kDefaultSwitchKeyText;

    TGuiOpcjeProgramu();

    /// The form and its controls; called once by the form's constructor.
    void SetControls(QWidget* form, QPushButton* okButton, QListWidget* themes, QCheckBox* mapCursor,
                     QCheckBox* mouseCursor, QCheckBox* legend, QLineEdit* switchKey);

    /// Installs the handlers at the first call, then translates the captions and refills
    /// the theme list, keeping its selection.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;

    void LoadSettings(TCustomIniFile& ini);
    void SaveSettings(TCustomIniFile& ini);

    void ApplyTheme();
    void ApplyMapCursorOption();
    void ApplyMouseCursorOption();
    void ApplyLegendOption();
    void OnOkClick();
    /// A key pressed in the key edit (its Windows code): the edit names the key and the brand
    /// controller takes the code as the switch key. A key windows use for themselves
    /// (`IsGasPetrolSwitchKeyAllowed`) and any key pressed with Shift, Ctrl, Alt or a Windows
    /// key held are not taken: the edit keeps the key it had, and false says that the key goes
    /// on to the window.
    bool OnSwitchKeyDown(std::uint16_t key, const QKeyEvent* event);

    /// What the key edit shows for the text the ini holds: the default text in place of one
    /// that names a key that may not switch.
    [[nodiscard]] static QString ShownSwitchKeyText(const QString& stored);
    /// The name the edit shows for the key of the event.
    [[nodiscard]] static QString KeyName(const QKeyEvent& event);

private:
    [[nodiscard]] static T3DViewChanger* ViewChanger();
    void InstallHandlers();

    QWidget* form_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QListWidget* themes_ = nullptr;
    QCheckBox* mapCursor_ = nullptr;
    QCheckBox* mouseCursor_ = nullptr;
    QCheckBox* legend_ = nullptr;
    QLineEdit* switchKey_ = nullptr;
    bool handlersInstalled_ = false;
    TSettingsRegistration<TGuiOpcjeProgramu> settings_;
};
