#pragma once

#include "TBindReason.h"
#include "TScopeGuard.h"

#include <memory>

class TAVirtualVark;

/// The logic object behind a window: bound to the model with its window, refreshed with it.
/// Logic classes derive from it and take the window's controls through setters of their own.
class TGuiLogic {
public:
    TGuiLogic() = default;
    TGuiLogic(const TGuiLogic&) = delete;
    TGuiLogic& operator=(const TGuiLogic&) = delete;
    virtual ~TGuiLogic() = default;

    /// Binds the logic for the reason given: its `SetVirtualVark` reads the reason as
    /// `BindReason` and keeps what the reason says it keeps.
    void BindFor(std::shared_ptr<TAVirtualVark> model, TBindReason reason) {
        const auto binding = SetForScope(bindReason_, reason);
        SetVirtualVark(std::move(model));
    }
    /// Takes its own copy of the model's pointer (null allowed). Called without `BindFor`, it binds
    /// for `kUnnamedBindReason`.
    virtual void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) { model_ = std::move(model); }
    virtual void Process() {}

protected:
    /// Why the binding under way happens; outside `BindFor`, `kUnnamedBindReason`.
    [[nodiscard]] TBindReason BindReason() const { return bindReason_; }

    std::shared_ptr<TAVirtualVark> model_;

private:
    TBindReason bindReason_ = kUnnamedBindReason;
};

/// The one logic object of a logic class, shared by everything that needs to reach it: the
/// window that created it last replaced it (and so released the one before).
template <class TLogic> std::shared_ptr<TLogic>& GuiLogicOf() {
    static std::shared_ptr<TLogic> current;
    return current;
}
