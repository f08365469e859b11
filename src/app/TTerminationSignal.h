#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

/// Turns SIGTERM (the session's end, a service manager's stop) into a call on the GUI
/// thread: the signal handler only writes a byte to a pipe, whose reading end the event loop
/// watches. One instance at a time; the handler is removed again when it goes.
class TTerminationSignal {
public:
    explicit TTerminationSignal(std::function<void()> onTerminate);
    ~TTerminationSignal();
    TTerminationSignal(const TTerminationSignal&) = delete;
    TTerminationSignal& operator=(const TTerminationSignal&) = delete;

    /// False when the pipe or the handler could not be set up (SIGTERM then ends the
    /// program the default way).
    [[nodiscard]] bool IsInstalled() const { return installed_; }
    /// The signal came (and its call ran).
    [[nodiscard]] bool WasSignalled() const { return signalled_; }

private:
    std::function<void()> onTerminate_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
    bool signalled_ = false;
};
