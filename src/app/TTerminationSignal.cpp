/*
 * Carries SIGTERM from the signal handler to the event loop through a pipe. The handler can reach
 * only globals, so the pipe's ends are kept file-wide, with -1 meaning closed. The notifier is set
 * up before the handler is installed, and the destructor resets the signal before it closes the
 * pipe.
 */
#include "TTerminationSignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

void OnSignal(int /*signal*/) {
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a wake-up.
    (void)!::write(pipeEnds[1], &byte, 1);
}

} // namespace

TTerminationSignal::TTerminationSignal(std::function<void()> onTerminate)
    : onTerminate_(std::move(onTerminate)) {
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        // Emptied completely, so several signals waiting together make one call; the non-blocking
        // read then fails instead of stalling the event loop.
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        signalled_ = true;
        if (onTerminate_) {
            onTerminate_();
        }
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = ::sigaction(SIGTERM, &action, nullptr) == 0;
}

TTerminationSignal::~TTerminationSignal() {
    if (!notifier_) {
        return;
    }
    std::signal(SIGTERM, SIG_DFL);
    notifier_.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = -1;
    pipeEnds[1] = -1;
}
