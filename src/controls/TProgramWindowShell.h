#pragma once

#include "TProgramWindow.h"
#include "TScopeGuard.h"
#include "TVarkWindowShell.h"

#include <string>

class QEventLoop;

/// A window shell that the brand controller reaches by the window's class name: the name is
/// the widget's object name and its entry in the window register for the shell's lifetime.
/// A form is a top-level dialog window of its owner; a frame is a child of its parent.
class TProgramWindowShell : public TVarkWindowShell, public TProgramWindow {
public:
    enum class TKind { Frame, Form };

    TProgramWindowShell(const char* className, TKind kind, QWidget* owner);
    ~TProgramWindowShell() override;
    TProgramWindowShell(const TProgramWindowShell&) = delete;
    TProgramWindowShell& operator=(const TProgramWindowShell&) = delete;

    [[nodiscard]] QWidget* Widget() override { return this; }
    using TProgramWindow::SetVirtualVark;
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) override {
        TVarkWindowShell::SetVirtualVark(model, reason);
    }
    void Process() override { TVarkWindowShell::Process(); }
    /// The window's own `Process`, with the value controls left alone while nobody sees them.
    bool ProcessLeavingUnseenControls() override {
        {
            const auto leaving = SetForScope(leaveUnseenControls_, true);
            Process();
        }
        return IsRestingUntilShown();
    }
    [[nodiscard]] bool IsRestingUnseen() const override { return TVarkWindowShell::IsRestingUnseen(); }
    [[nodiscard]] bool IsRestingSeen() const override { return TVarkWindowShell::IsRestingSeen(); }
    /// The window's translator takes the language file.
    void SetLanguageFileName(const std::string& path) override { LangTranslator.SetLanguageFileName(path); }
    /// Shows the window application-modal and returns when it is hidden (closed) again; the
    /// result is the one set by `SetModalResult` meanwhile, 0 if none.
    int ShowModal() override;
    void SetModalResult(int result) { modalResult_ = result; }

protected:
    void hideEvent(QHideEvent* event) override;
    /// A form closes on Escape, as through its title bar's close button, unless
    /// `ClosesOnEscape` says no.
    void keyPressEvent(QKeyEvent* event) override;
    /// A form with work running in it that the key must not end takes Escape for nothing.
    [[nodiscard]] virtual bool ClosesOnEscape() const { return true; }

private:
    std::string className_;
    TKind kind_;
    QEventLoop* modalLoop_ = nullptr;
    int modalResult_ = 0;
};
