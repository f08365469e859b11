#pragma once

#include "TGuiLogic.h"
#include "TProgramWindowShell.h"

#include <memory>
#include <utility>

/// A registered window shell that creates its logic object and makes it the program's one
/// object of that class (`GuiLogicOf<TLogic>()`) until the window goes.
template <class TLogic> class TLogicWindowShell : public TProgramWindowShell {
public:
    template <class... TArgs>
    TLogicWindowShell(const char* className, TKind kind, QWidget* owner, TArgs&&... logicArgs)
        : TProgramWindowShell(className, kind, owner),
          logic_(std::make_shared<TLogic>(std::forward<TArgs>(logicArgs)...)) {
        GuiLogicOf<TLogic>() = logic_;
    }
    ~TLogicWindowShell() override {
        if (GuiLogicOf<TLogic>() == logic_) {
            GuiLogicOf<TLogic>().reset();
        }
    }
    TLogicWindowShell(const TLogicWindowShell&) = delete;
    TLogicWindowShell& operator=(const TLogicWindowShell&) = delete;

    [[nodiscard]] TLogic& GetGuiLogic() const { return *logic_; }

protected:
    [[nodiscard]] TGuiLogic* GetLogic() const override { return logic_.get(); }

private:
    std::shared_ptr<TLogic> logic_;
};
