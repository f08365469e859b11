#pragma once

#include "RegularFile.h"
#include "TChoicePresenter.h"
#include "TDialogPresenter.h"
#include "TKontrolerAplikacjiMarki.h"
#include "TProgramWindow.h"
#include "TQtTranslations.h"
#include "TVCLControlsChanger.h"
#include "TWindowBinder.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCustomIniFile;
class TSettingsIni;
class QWidget;

class TIlxVarkLangTranslator;
class TMyHintWindow;
class TProgramWindow;
class TVark_v2;

/// The brand controller of every edition: it walks the program's windows (looked up by
/// name in the window register, absent ones skipped) to bind, refresh and translate them,
/// keeps the settings ini file, and hooks the main window's close and key handling. Its
/// window binder binds every window, those that show the oscilloscope's recordings too. An
/// edition supplies its data sub-folder, default language file, name and main-window
/// enabling.
class TKontrolerAplikacjiMarkiOgolny : public QObject, public TKontrolerAplikacjiMarki {
public:
    /// Installs `Translate`, the hint window and the program's dialog box on the presenter
    /// (the Qt message boxes when none is given).
    explicit TKontrolerAplikacjiMarkiOgolny(std::unique_ptr<TDialogPresenter> presenter = nullptr);
    ~TKontrolerAplikacjiMarkiOgolny() override;

    // The fan-outs: the windows in the order each operation visits them.
    [[nodiscard]] static const std::vector<std::string>& BindOrder();
    [[nodiscard]] static const std::vector<std::string>& RefreshOrder();
    [[nodiscard]] static const std::vector<std::string>& LanguageOrder();
    [[nodiscard]] static const std::vector<std::string>& ChangerOrder();
    /// The owners of a part of the ini file, in the order they save and load it.
    [[nodiscard]] static const std::vector<std::string>& SettingsOrder();

    void Start() override;
    /// Loads the settings, shows the main window, has the windows whose building waited
    /// built once it is on screen, loads the settings again and connects.
    void OnStarted() override;
    /// The windows of the fan-outs that are built now.
    [[nodiscard]] static std::vector<const TProgramWindow*> BuiltWindows();
    /// Brings the windows built after start-up's binding up to date, as if they had been
    /// there from the start: the control changer takes them, each new one gets the language
    /// file and is bound to the current model with the windows that follow one of them, and
    /// the windows are refreshed. `before` holds the windows that were built already
    /// (`BuiltWindows`).
    void AddLateWindows(const std::vector<const TProgramWindow*>& before);
    void Stop() override {}
    int RunControllerUpdate(std::shared_ptr<TAVirtualVark> model) override;
    void OfferServiceIntervalSetting() override;
    void ProcessOscilloscope() override;
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model, TBindReason reason) override;
    void Process() override;
    [[nodiscard]] bool AreWindowsAtRest() override;
    [[nodiscard]] std::string GetDefaultLanguageFile() override;
    /// The per-user data folder followed by the brand's sub-folder; what is missing of it is
    /// made for the user alone (0700). The program's folder when that cannot be had.
    [[nodiscard]] std::string GetDataFolder() override;
    [[nodiscard]] int GetLanguageCharset() override;
    void SetLanguageFile(const std::string& path) override;
    [[nodiscard]] std::string Translate(const std::string& key) override;
    void SaveSettings() override;
    /// The language (first call only), the switch key and the window state; the windows'
    /// own settings only while the main window is visible. Unreadable or odd values give
    /// the defaults.
    void LoadSettings() override;
    [[nodiscard]] std::string GetBrandName() override;
    /// The caption of the about box's web label; empty without the box.
    [[nodiscard]] std::string GetWebAddress() override;
    [[nodiscard]] std::string GetBrandMessageText() override { return {}; }
    void EnableMainControls() override { SetMainControlsEnabled(true); }
    void DisableMainControls() override { SetMainControlsEnabled(false); }
    /// The open dialog for settings files, then the application's load of the chosen file;
    /// a cancelled dialog changes nothing.
    void LoadSettingsFileWithDialog() override;
    /// The save dialog, then the application's save; a cancelled dialog changes nothing.
    void SaveSettingsFileWithDialog() override;
    /// Who asks for the settings files (Qt's file dialogs until one is given).
    void SetChoicePresenter(std::unique_ptr<TChoicePresenter> chooser) { chooser_ = std::move(chooser); }
    /// The folder both settings-file dialogs start in: the one chosen last.
    [[nodiscard]] const std::string& GetSettingsFileFolder() const { return settingsFileFolder_; }
    void HideMainWindow() override;
    void ShowMainWindow() override;
    void BlockNextClose() override { blockNextClose_ = true; }
    [[nodiscard]] bool IsNextCloseBlocked() const override { return blockNextClose_; }
    [[nodiscard]] double GetScreenScale() override { return screenScale_; }
    void SetGasPetrolSwitchKey(std::uint16_t key) override {
        if (IsGasPetrolSwitchKeyAllowed(key)) {
            gasPetrolSwitchKey_ = key;
        }
    }
    [[nodiscard]] std::uint16_t GetGasPetrolSwitchKey() override { return gasPetrolSwitchKey_; }

    [[nodiscard]] virtual bool IsMainWindowVisible();

    /// The main window's close request: the close-request list, the application's closing
    /// list, then a refusal if one close was blocked. Returns whether the window may close.
    [[nodiscard]] bool OnMainFormCloseQuery();
    /// A key pressed anywhere in the main window (Windows key code): the switch key toggles
    /// gas and petrol on the bound model, unless it is pressed as a shortcut (`shortcut`:
    /// with Ctrl, Alt or a Windows key held), which is the windows' own.
    void OnMainFormKeyDown(std::uint16_t key, bool shortcut);
    /// An exception that reached the event loop: shown, and the program runs on.
    static void OnApplicationException(const std::string& what);

    /// The character set of a language file's name, from the fixed table of languages.
    [[nodiscard]] static int CharsetOfLanguageFile(const std::string& fileName);
    /// The settings ini file's path: data folder + "Settings " + file version + ".ini".
    [[nodiscard]] std::string GetSettingsFilePath();
    /// No settings ini is larger: a file above it is no ini of the program.
    static constexpr std::int64_t kMaxIniSize = 1024 * 1024;
    [[nodiscard]] const TVCLControlsChanger& GetChanger() const { return changer_; }

protected:
    /// The windows an edition adds, bound after the common ones.
    [[nodiscard]] virtual std::vector<std::string> EditionBindOrder() const { return {}; }
    /// The windows an edition adds, refreshed after the common ones.
    [[nodiscard]] virtual std::vector<std::string> EditionRefreshOrder() const { return {}; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    [[nodiscard]] static QWidget* MainWindow();
    /// The folder of the program (the application controller's), without a closing slash.
    [[nodiscard]] static std::string ProgramFolder();

private:
    /// The control changer takes every built window; the oscilloscope gets its recorder
    /// services.
    void AttachWindows();
    /// Until the window is exposed on screen (and so painted), within half a second.
    static void WaitUntilOnScreen(QWidget* window);
    void SetMainControlsEnabled(bool enabled);
    /// Runs a settings-file dialog; true and the path when a file was chosen, whose folder
    /// then starts both dialogs.
    [[nodiscard]] bool ChooseSettingsFile(bool save, std::string& path);
    [[nodiscard]] TCustomIniFile& Ini();
    /// The ini when it is a regular file of ini size, or none yet; otherwise settings kept in
    /// memory only, so the file is neither waited on, read nor written, and the refusal is
    /// kept for the user.
    [[nodiscard]] std::unique_ptr<TSettingsIni> OpenIni();
    /// The language file the ini names, if it lies in the Lang folder beside the program.
    [[nodiscard]] std::string LanguageFileFromIni(TCustomIniFile& ini);

    std::unique_ptr<TSettingsIni> ini_;
    TVCLControlsChanger changer_;
    TWindowBinder binder_{&TKontrolerAplikacjiMarkiOgolny::OnApplicationException};
    std::shared_ptr<TIlxVarkLangTranslator> translator_;
    std::weak_ptr<TVark_v2> boundModel_;
    bool blockNextClose_ = false;
    bool settingsLoadedOnce_ = false;
    double screenScale_ = 1.0;
    std::uint16_t gasPetrolSwitchKey_ = 192;
    std::unique_ptr<TMyHintWindow> hintWindow_;
    QPointer<QWidget> hookedMainWindow_;
    /// The windows of the refresh order, each looked up again only when one came or went.
    /// A window that rests (`TWindowRest`) is left out until what could end its rest happens:
    /// one that rests until shown until a window is shown or the rests are ended, any other
    /// also until anything happens in the program, a parameter's change is counted or a
    /// control looks one up; one that rests seen only once a second tick found nothing new.
    struct TRefreshEntry {
        TProgramWindowByName window;
        TWindowRest rest = TWindowRest::None;
    };
    std::vector<TRefreshEntry> refreshWindows_;
    std::uint64_t refreshWindowRestEndCount_ = 0;
    std::uint64_t refreshWindowsVersion_ = 0;
    std::uint64_t refreshActivityCount_ = 0;
    std::uint64_t refreshParamChangeCount_ = 0;
    std::uint64_t refreshLookupCount_ = 0;
    std::uint64_t refreshHandlerSetCount_ = 0;
    bool refreshNothingHappened_ = false;
    /// The last refresh found nothing new and left every window resting.
    bool refreshLeftAllResting_ = false;
    std::weak_ptr<void> installedDialogBox_;
    std::unique_ptr<TChoicePresenter> chooser_;
    std::string settingsFileFolder_;
    TQtTranslations qtTranslations_;
};
