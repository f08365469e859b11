#pragma once

// The oscilloscope bound as the program binds it around a shown recording: by the program's own
// window binder, following the view's recordings, which binds the windows of the names it knows
// as its rule says (the view to a shown recorder file's own model and to the live model again
// once it is left, the search window to the shown recording and to no model again). A test
// without a window of one of those names stands in for it.

#include "TBindReason.h"
#include "TOscyloskopCore.h"
#include "TProgramWindow.h"
#include "TWindowBinder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace osctest {

using TBindView = std::function<void(const std::shared_ptr<TAVirtualVark>&, TBindReason)>;

/// A program window the test has none of: registered under its name while it lives, it hands
/// every binding it gets to the test.
class TStandInWindow final : public TProgramWindow {
public:
    TStandInWindow(std::string name, TBindView bind) : name_(std::move(name)), bind_(std::move(bind)) {
        RegisterProgramWindow(name_, this);
    }
    ~TStandInWindow() override { UnregisterProgramWindow(name_, this); }
    TStandInWindow(const TStandInWindow&) = delete;
    TStandInWindow& operator=(const TStandInWindow&) = delete;

    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) override {
        if (bind_) {
            bind_(model, reason);
        }
    }

private:
    std::string name_;
    TBindView bind_;
};

/// The view followed by the program's window binder from construction on, the windows it knows
/// bound to the live model first. `standIns` take the bindings of the windows so named; the
/// view must outlive this.
class TBoundAsTheProgram {
public:
    TBoundAsTheProgram(TOscyloskopCore& view, const std::shared_ptr<TAVirtualVark>& live,
                       const std::vector<std::pair<std::string, TBindView>>& standIns = {})
        : view_(&view, [](TOscyloskopCore*) {}),
          binder_([](const std::string& failure) { ADD_FAILURE() << failure; }) {
        for (const auto& [name, bind] : standIns) {
            standIns_.push_back(std::make_unique<TStandInWindow>(name, bind));
        }
        std::vector<std::string> failures;
        binder_.Bind(TWindowBinder::RecordingWindows(), live, TBindReason::Controller, failures);
        EXPECT_TRUE(failures.empty());
        binder_.FollowRecordings(view_);
    }

private:
    // The binder follows the view through a weak pointer: this one shares nothing with its owner.
    std::shared_ptr<TOscyloskopCore> view_;
    std::vector<std::unique_ptr<TStandInWindow>> standIns_;
    TWindowBinder binder_;
};

} // namespace osctest
