#pragma once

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

    /// Takes its own copy of the model's pointer (null allowed).
    virtual void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) { model_ = std::move(model); }
    virtual void Process() {}

protected:
    std::shared_ptr<TAVirtualVark> model_;
};

/// The one logic object of a logic class, shared by everything that needs to reach it: the
/// window that created it last replaced it (and so released the one before).
template <class TLogic> std::shared_ptr<TLogic>& GuiLogicOf() {
    static std::shared_ptr<TLogic> current;
    return current;
}
