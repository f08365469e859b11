#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "TBindReason.h"
#include "TWindowRest.h"

class TCustomIniFile;
class QWidget;
class TAVirtualVark;

/// One long-lived window (or the logic object of one) as the brand controller reaches it.
/// Every operation has a neutral default, so a window implements only what it takes part in.
class TProgramWindow {
public:
    TProgramWindow() = default;
    TProgramWindow(const TProgramWindow&) = delete;
    TProgramWindow& operator=(const TProgramWindow&) = delete;
    virtual ~TProgramWindow() = default;

    /// The window's widget; null for a logic object without one.
    [[nodiscard]] virtual QWidget* Widget() { return nullptr; }
    /// Binds the window to the model for the reason given (binding source first, then its
    /// logic object); the reason, never the model, says what of its state the window keeps.
    virtual void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& /*model*/, TBindReason /*reason*/) {}
    /// A binding that names no reason (`kUnnamedBindReason`).
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model) {
        SetVirtualVark(model, kUnnamedBindReason);
    }
    /// Redraws what changed in the bound model.
    virtual void Process() {}
    /// The program's periodic refresh: like `Process`, but a window nobody sees may leave its
    /// value controls until it is shown. True when the window rests until shown
    /// (`TWindowRest::UntilShown`): the refresh may leave it out until a window is shown.
    virtual bool ProcessLeavingUnseenControls() {
        Process();
        return false;
    }
    /// The last of the program's periodic refreshes left the window out: it rests unseen
    /// (`TWindowRest::Unseen`). Until something happens in the program (`ProgramActivityCount`),
    /// a parameter's change is counted (`ParamChangeCount`) or a window is shown, it will rest
    /// still.
    [[nodiscard]] virtual bool IsRestingUnseen() const { return false; }
    /// After a refresh, the window rests seen (`TWindowRest::Seen`): it can be seen, and further
    /// refreshes would change nothing on it until something happens in the program
    /// (`ProgramActivityCount`), a parameter's change is counted (`ParamChangeCount`), a control
    /// looks one up or a window is shown.
    [[nodiscard]] virtual bool IsRestingSeen() const { return false; }
    virtual void SetLanguageFileName(const std::string& /*path*/) {}
    /// The window's own part of the settings ini file.
    virtual void LoadSettings(TCustomIniFile& /*ini*/) {}
    virtual void SaveSettings(TCustomIniFile& /*ini*/) {}
    /// Shows the window modally; returns its result (0 when it has none).
    virtual int ShowModal() { return 0; }
};

/// The program-wide register of windows by class name ("TFormAboutBox", "TGuiPortMenu"):
/// a window registers itself when created and leaves when destroyed. A name that is not
/// registered stands for a window that does not exist.
void RegisterProgramWindow(const std::string& name, TProgramWindow* window);
/// Removes the name, but only while it still names this window.
void UnregisterProgramWindow(const std::string& name, const TProgramWindow* window);
/// The window of that name. While the building of some windows waits (`DeferProgramWindows`),
/// a name not registered yet has them built first: a window asked for is always whole.
[[nodiscard]] TProgramWindow* FindProgramWindow(const std::string& name);
/// The registered window's widget, or null; built first as `FindProgramWindow` does.
[[nodiscard]] QWidget* FindProgramWidget(const std::string& name);
/// The window of that name only if it is built; a waiting building stays waiting. For the
/// passes over every window (binding, refreshing, settings), which reach a late window when
/// it comes.
[[nodiscard]] TProgramWindow* FindBuiltProgramWindow(const std::string& name);
[[nodiscard]] QWidget* FindBuiltProgramWidget(const std::string& name);
/// Lets the building of the windows that are not needed on screen at first wait: `build`
/// makes them (and brings them up to date) when they are first asked for by name or when
/// `BuildDeferredProgramWindows` runs, whichever comes first, and only once. An empty
/// function cancels a building still waiting.
void DeferProgramWindows(std::function<void()> build);
/// Runs the waiting building now; false when none waited.
bool BuildDeferredProgramWindows();
[[nodiscard]] bool ProgramWindowsDeferred();
/// Grows whenever a window registers or leaves: what was found by name before stays valid
/// while it does not change.
[[nodiscard]] std::uint64_t ProgramWindowsVersion();

/// A built window by name for code that asks on every tick: looked up once, and again only
/// when a window came or went. It never has waiting windows built.
class TProgramWindowByName {
public:
    explicit TProgramWindowByName(std::string name) : name_(std::move(name)) {}
    [[nodiscard]] TProgramWindow* Get() {
        const std::uint64_t version = ProgramWindowsVersion();
        if (!found_ || version != version_) {
            window_ = FindBuiltProgramWindow(name_);
            version_ = version;
            found_ = true;
        }
        return window_;
    }

private:
    std::string name_;
    TProgramWindow* window_ = nullptr;
    std::uint64_t version_ = 0;
    bool found_ = false;
};
