#pragma once

#include "TGuiLogic.h"

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class TProgramWindowShell;

/// The logic of the warning shown when the controller's newest settings change was made from
/// another PC. It answers the controller logic's foreign-PC event with the modal window: OK
/// allows writing to the controller, Cancel ends the program, closing the window by its title
/// bar leaves writing refused (the warning comes back at the next check).
class TGuiOstrzezenieNieuprawnienia : public TGuiLogic {
public:
    /// The text thrown by a bind with a model outside the generation-2 family.
    static constexpr const char* kBindFailure = "error! TFormOstrzezenieNieuprawnienia";

    TGuiOstrzezenieNieuprawnienia() = default;
    TGuiOstrzezenieNieuprawnienia(const TGuiOstrzezenieNieuprawnienia&) = delete;
    TGuiOstrzezenieNieuprawnienia& operator=(const TGuiOstrzezenieNieuprawnienia&) = delete;
    /// Leaves the events of every model it subscribed to that still lives.
    ~TGuiOstrzezenieNieuprawnienia() override;

    void SetForm(TProgramWindowShell* form);
    void SetButtons(QPushButton* ok, QPushButton* cancel);

    /// Keeps the model and subscribes the warning to its controller logic's foreign-PC
    /// event. Raises `Exception` with `kBindFailure` for a model outside the generation-2
    /// family; an empty model subscribes nothing.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;

    /// The handler of the foreign-PC event: shows the window modally and returns when it
    /// closes. Nothing while the program is ending or the window is up already.
    void ShowWarning();
    /// Cancel gets the focus, so that Enter means Cancel.
    void OnFormShow();
    /// Writing is allowed before the window closes.
    void OnOkClick();
    /// The program ends: a quit is posted for the event loop and the window closes.
    void OnCancelClick();

    /// True once Cancel asked the program to end, or while the application goes down.
    [[nodiscard]] bool IsTerminating() const;

private:
    void Unsubscribe();

    TProgramWindowShell* form_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    /// The models whose logic carries this object's handler.
    std::vector<std::weak_ptr<TAVirtualVark>> subscribed_;
    bool quitRequested_ = false;
};
