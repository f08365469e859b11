#pragma once

#include "TVirtualVarkEvent.h"

/// A command as windows and the controller logic see it: something the controller is
/// asked to do rather than a value it stores.
class TAVirtualVarkCommandHandler {
public:
    TAVirtualVarkCommandHandler() = default;
    TAVirtualVarkCommandHandler(const TAVirtualVarkCommandHandler&) = delete;
    TAVirtualVarkCommandHandler& operator=(const TAVirtualVarkCommandHandler&) = delete;
    virtual ~TAVirtualVarkCommandHandler() = default;

    /// Starts the command; the outcome arrives later through `OnDone` or `OnFailed`.
    virtual void Execute() = 0;
    /// True from `Execute` until the command's request has succeeded or finally failed.
    [[nodiscard]] virtual bool IsBusy() const = 0;

    /// The controller accepted the command.
    TVirtualVarkEvent OnDone;
    /// The command could not be delivered (after any retries of its request).
    TVirtualVarkEvent OnFailed;
};
