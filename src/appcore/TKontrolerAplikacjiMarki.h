#pragma once

#include "TBindReason.h"
#include "TNotifyEventList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TAVirtualVark;

/// The Windows codes of the keys windows use for themselves: Tab (9) moves between controls,
/// Return (13) and Space (32) confirm (Space presses the button or box with the focus), Escape
/// (27) closes, the arrows (37 to 40) move in a list, a grid or a group of controls; Shift (16,
/// 160, 161), Ctrl (17, 162, 163), Alt (18, 164, 165) and the Windows keys (91, 92) alone only
/// begin a combination (Alt+F4 closes, Alt and a letter open a menu); the menu key (93) opens a
/// control's context menu.
inline constexpr std::array<std::uint16_t, 20> kWindowKeyCodes = {
    9, 13, 16, 17, 18, 27, 32, 37, 38, 39, 40, 91, 92, 93, 160, 161, 162, 163, 164, 165};

/// Whether a key may switch the car between gas and petrol: any key but those windows use for
/// themselves (`kWindowKeyCodes`), which must keep doing what they do in every window and never
/// switch the car as well.
[[nodiscard]] constexpr bool IsGasPetrolSwitchKeyAllowed(std::uint16_t key) {
    return key != 0 &&
           std::find(kWindowKeyCodes.begin(), kWindowKeyCodes.end(), key) == kWindowKeyCodes.end();
}

/// The brand application controller: everything a brand edition of the program may decide
/// differently, and the one place that knows every window. The application controller never
/// touches a window itself; it asks this controller to bind a model, refresh the views, change
/// the language, load or save the ini settings, or hide and show the main window.
class TKontrolerAplikacjiMarki {
public:
    TKontrolerAplikacjiMarki() = default;
    TKontrolerAplikacjiMarki(const TKontrolerAplikacjiMarki&) = delete;
    TKontrolerAplikacjiMarki& operator=(const TKontrolerAplikacjiMarki&) = delete;

    /// The brand's sub-folder of the per-user data folder.
    [[nodiscard]] virtual std::string GetDataSubfolder() = 0;
    virtual ~TKontrolerAplikacjiMarki() = default;
    /// Start-up work before the settings are read: the ini file, the main window's hooks.
    virtual void Start() = 0;
    /// The end of start-up: shows the main window and lets the port menu connect.
    virtual void OnStarted() = 0;
    virtual void Stop() = 0;
    /// Opens the controller firmware-update window on the model; returns that window's result.
    virtual int RunControllerUpdate(std::shared_ptr<TAVirtualVark> model) = 0;
    /// Asks whether to set the service interval, and shows its window on yes.
    virtual void OfferServiceIntervalSetting() = 0;
    /// Adds the newest live sample to the live oscilloscope.
    virtual void ProcessOscilloscope() = 0;
    /// Binds every window to the model for the reason given.
    virtual void SetVirtualVark(std::shared_ptr<TAVirtualVark> model, TBindReason reason) = 0;
    /// Refreshes every window.
    virtual void Process() = 0;
    /// The last refresh left every window at rest and nothing has happened since: until
    /// something does, refreshes would not touch any window. False where the brand cannot
    /// tell.
    [[nodiscard]] virtual bool AreWindowsAtRest() { return false; }
    /// The full path of the language file the brand starts with.
    [[nodiscard]] virtual std::string GetDefaultLanguageFile() = 0;
    [[nodiscard]] virtual std::string GetDataFolder() = 0;
    [[nodiscard]] virtual int GetLanguageCharset() = 0;
    /// The language of every window.
    virtual void SetLanguageFile(const std::string& path) = 0;
    [[nodiscard]] virtual std::string Translate(const std::string& key) = 0;
    virtual void SaveSettings() = 0;
    virtual void LoadSettings() = 0;
    [[nodiscard]] virtual std::string GetBrandName() = 0;
    [[nodiscard]] virtual std::string GetWebAddress() = 0;
    [[nodiscard]] virtual std::string GetBrandMessageText() = 0;
    virtual void EnableMainControls() = 0;
    virtual void DisableMainControls() = 0;
    virtual void LoadSettingsFileWithDialog() = 0;
    virtual void SaveSettingsFileWithDialog() = 0;
    virtual void HideMainWindow() = 0;
    virtual void ShowMainWindow() = 0;
    /// The next close request of the main window is refused, once.
    virtual void BlockNextClose() = 0;
    /// The next close request is refused already.
    [[nodiscard]] virtual bool IsNextCloseBlocked() const { return false; }
    [[nodiscard]] virtual double GetScreenScale() = 0;
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    /// Takes the key that switches between gas and petrol; a key that may not do so
    /// (`IsGasPetrolSwitchKeyAllowed`) leaves the key as it was.
    virtual void SetGasPetrolSwitchKey(std::uint16_t key) = 0;
    [[nodiscard]] virtual std::uint16_t GetGasPetrolSwitchKey() = 0;

    /// Fired first when the main window is asked to close.
    TNotifyEventList OnCloseRequest;
};

/// The program's brand controller: set while the application controller owns one, else null.
[[nodiscard]] TKontrolerAplikacjiMarki* GetKontrolerAplikacjiMarki();
void SetKontrolerAplikacjiMarki(TKontrolerAplikacjiMarki* brand);
