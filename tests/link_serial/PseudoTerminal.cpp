/*
 * Runs the far end of a serial line over a pseudo-terminal pair. The constructor either finishes
 * every set-up step or throws, leaving the master raw and non-blocking. Send and Receive then work
 * on the master with short polls between tries, and Receive gathers input in received_ before
 * handing it over. Hangup closes both descriptors and also serves as the destructor's clean-up.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Reads errno, so it has to be called straight after the failed call, before another library call
// can change it.
[[noreturn]] void Raise(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}
} // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        Raise("posix_openpt");
    }
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        Raise("grantpt/unlockpt");
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
        Raise("ptsname");
    }
    slavePath_ = name;
    // On Linux, while this descriptor is open, a read on the master finds "nothing yet" rather
    // than an I/O error when the port has not opened the slave or has closed it.
    ownSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (ownSlave_ < 0) {
        Raise("open slave");
    }
    // Raw from the start: no echo of what the far end sends, no line editing.
    termios line{};
    if (::tcgetattr(master_, &line) != 0) {
        Raise("tcgetattr");
    }
    ::cfmakeraw(&line);
    if (::tcsetattr(master_, TCSANOW, &line) != 0) {
        Raise("tcsetattr");
    }
    // Receive depends on this: it reads until the master has nothing left, and a blocking read
    // would hang there, past the limit.
    const int flags = ::fcntl(master_, F_GETFL);
    (void)::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    Hangup();
}

void PseudoTerminal::Send(const TBytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            Raise("write to pseudo-terminal");
        } else {
            // The line's buffer is full or a signal interrupted the write: wait up to 10 ms for
            // room, then go on from the bytes already sent.
            pollfd watch{master_, POLLOUT, 0};
            (void)::poll(&watch, 1, 10);
        }
    }
}

TBytes PseudoTerminal::Receive(std::size_t count, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::uint8_t chunk[256];
    while (master_ >= 0) {
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n > 0) {
            received_.insert(received_.end(), chunk, chunk + n);
            continue;
        }
        // Checked only once the master is drained, so count is a minimum: with count 4 and 6 bytes
        // waiting, all 6 are returned. On timeout the caller gets whatever has come, perhaps
        // nothing.
        if (received_.size() >= count || std::chrono::steady_clock::now() >= end) {
            break;
        }
        pollfd watch{master_, POLLIN, 0};
        (void)::poll(&watch, 1, 5);
    }
    TBytes taken;
    taken.swap(received_);
    return taken;
}

void PseudoTerminal::Hangup() {
    if (master_ >= 0) {
        ::close(master_);
        // The -1 makes a second call harmless, as when a test hangs up and the destructor follows,
        // and it makes Receive skip its loop.
        master_ = -1;
    }
    if (ownSlave_ >= 0) {
        ::close(ownSlave_);
        ownSlave_ = -1;
    }
}
