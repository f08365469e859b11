#include "TSerialDevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

using TSteady = std::chrono::steady_clock;

struct TSpeed {
    std::uint32_t baud;
    speed_t speed;
};

constexpr TSpeed kSpeeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
                              {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

// Errors after which the line will not come back: the device node lost its hardware or the
// far end of a pseudo-terminal went away.
bool IsLineGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

// Milliseconds left of a wait that began at start and may last total, never negative.
int Remaining(TSteady::time_point start, std::uint64_t total) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(TSteady::now() - start).count();
    const auto left = static_cast<std::int64_t>(total) - elapsed;
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
}

} // namespace

TSerialDevice::~TSerialDevice() {
    Close();
}

bool TSerialDevice::Open(const std::string& path) {
    if (fd_ >= 0) {
        return Fail(EBUSY);
    }
    // A name from an edited ini file could point anywhere: only a device node is ever
    // opened, so no file, pipe or socket is touched by the controller's requests.
    if (path.find("..") != std::string::npos) {
        return Fail(EINVAL, "The port name must not contain \"..\": " + path);
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (real == nullptr) {
        return Fail(errno);
    }
    const std::string resolved(real.get());
    if (resolved.rfind("/dev/", 0) != 0) {
        return Fail(ENODEV, "Not a device under /dev/: " + resolved);
    }
    struct stat node {};
    if (::stat(resolved.c_str(), &node) != 0) {
        return Fail(errno);
    }
    if (!S_ISCHR(node.st_mode)) {
        return Fail(ENODEV, "Not a character device: " + resolved);
    }
    const int fd = ::open(resolved.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return Fail(errno);
    }
    // The node may have been replaced since it was looked at.
    if (::fstat(fd, &node) != 0 || !S_ISCHR(node.st_mode)) {
        ::close(fd);
        return Fail(ENODEV, "Not a character device: " + resolved);
    }
    // Writing the controller's requests into an ordinary file would damage it.
    if (::isatty(fd) == 0) {
        ::close(fd);
        return Fail(ENOTTY);
    }
    // The lock keeps out other programs that honour it (and a second port of our own);
    // TIOCEXCL keeps out everybody else who is not privileged.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(error == EWOULDBLOCK ? EBUSY : error);
    }
    (void)::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    return true;
}

void TSerialDevice::Close() {
    ForgetTaken();
    if (fd_ < 0) {
        return;
    }
    // A pseudo-terminal keeps the exclusive flag after we close; it must not lock us out.
    (void)::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

bool TSerialDevice::SetLine(std::uint32_t baud) {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    const auto* match = std::find_if(std::begin(kSpeeds), std::end(kSpeeds),
                                     [baud](const TSpeed& s) { return s.baud == baud; });
    if (match == std::end(kSpeeds)) {
        return Fail(EINVAL);
    }
    termios line{};
    if (::tcgetattr(fd_, &line) != 0) {
        return Fail(errno);
    }
    ::cfmakeraw(&line);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CREAD | CLOCAL;
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // One byte minimum: an empty non-blocking read then says EAGAIN, and a read of 0 bytes
    // can only mean that the line hung up.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    ::cfsetispeed(&line, match->speed);
    ::cfsetospeed(&line, match->speed);
    if (::tcsetattr(fd_, TCSANOW, &line) != 0) {
        return Fail(errno);
    }
    // A pseudo-terminal has no modem lines; a real port has them held inactive.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd_, TIOCMBIC, &lines);
    return true;
}

bool TSerialDevice::Purge() {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    ForgetTaken();
    if (::tcflush(fd_, TCIOFLUSH) != 0) {
        return Fail(errno);
    }
    return true;
}

void TSerialDevice::ForgetTaken() {
    takenAt_ = 0;
    takenEnd_ = 0;
}

std::int32_t TSerialDevice::Read(std::uint8_t* buffer, std::uint32_t count) {
    if (fd_ < 0 || count == 0) {
        return 0;
    }
    // What counting took from the system comes first.
    std::uint32_t got = std::min(count, TakenCount());
    std::copy_n(taken_.begin() + static_cast<std::ptrdiff_t>(takenAt_), got, buffer);
    takenAt_ += got;
    if (got == count) {
        return static_cast<std::int32_t>(got);
    }
    const auto start = TSteady::now();
    const std::uint64_t total =
        timeouts_.readConstant + static_cast<std::uint64_t>(timeouts_.readPerByte) * count;
    while (fd_ >= 0) {
        const ssize_t n = ::read(fd_, buffer + got, count - got);
        if (n > 0) {
            got += static_cast<std::uint32_t>(n);
            if (got == count) {
                break;
            }
        } else if (n == 0) {
            Lose(EIO);
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            IsLineGone(errno) ? Lose(errno) : (void)Fail(errno);
            break;
        }
        int wait = Remaining(start, total);
        if (got > 0 && timeouts_.readInterval > 0) {
            wait = std::min(wait, static_cast<int>(std::min<std::uint32_t>(timeouts_.readInterval, 60'000)));
        }
        if (wait == 0) {
            break;
        }
        WaitFor(POLLIN, wait);
    }
    return static_cast<std::int32_t>(got);
}

std::int32_t TSerialDevice::Write(const std::uint8_t* buffer, std::uint32_t count) {
    if (fd_ < 0 || count == 0) {
        return 0;
    }
    const auto start = TSteady::now();
    const std::uint64_t total =
        timeouts_.writeConstant + static_cast<std::uint64_t>(timeouts_.writePerByte) * count;
    std::uint32_t sent = 0;
    while (fd_ >= 0) {
        const ssize_t n = ::write(fd_, buffer + sent, count - sent);
        if (n > 0) {
            sent += static_cast<std::uint32_t>(n);
            if (sent == count) {
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            IsLineGone(errno) ? Lose(errno) : (void)Fail(errno);
            break;
        }
        const int wait = Remaining(start, total);
        if (wait == 0) {
            break;
        }
        WaitFor(POLLOUT, wait);
    }
    return static_cast<std::int32_t>(sent);
}

std::uint32_t TSerialDevice::BytesWaiting() {
    if (fd_ < 0) {
        return 0;
    }
    if (TakenCount() > 0) {
        return TakenCount();
    }
    // One read both tells whether the line is there and takes what waits, in one system call
    // per step: a non-blocking read of a line with nothing waiting says EAGAIN, one of 0
    // bytes means that the line hung up.
    ForgetTaken();
    ssize_t n = 0;
    do {
        n = ::read(fd_, taken_.data(), taken_.size());
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        takenEnd_ = static_cast<std::size_t>(n);
        return TakenCount();
    }
    if (n == 0) {
        Lose(EIO);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        IsLineGone(errno) ? Lose(errno) : (void)Fail(errno);
    }
    return 0;
}

std::string TSerialDevice::GetLastErrorText() const {
    return lastErrorText_.empty() ? std::generic_category().message(lastError_) : lastErrorText_;
}

bool TSerialDevice::Fail(int error, std::string text) {
    lastError_ = error;
    lastErrorText_ = std::move(text);
    return false;
}

void TSerialDevice::Lose(int error) {
    lastError_ = error;
    lastErrorText_.clear();
    Close();
}

void TSerialDevice::WaitForInput(int milliseconds) {
    if (fd_ >= 0 && TakenCount() == 0) {
        WaitFor(POLLIN, milliseconds);
    }
}

void TSerialDevice::WaitFor(short events, int milliseconds) {
    pollfd watch{fd_, events, 0};
    // An interrupted wait simply ends early: the caller reads the clock again.
    (void)::poll(&watch, 1, milliseconds);
}
