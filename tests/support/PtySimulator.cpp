#include "PtySimulator.h"

#include "SimulatedVarkV2.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kTakePatienceMs = 2000;
constexpr int kArrivalPatienceMs = 100;

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

std::runtime_error SystemError(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// The termios constant of a line rate; 0 for a rate the table does not hold.
speed_t SpeedConstant(std::uint32_t baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

PtySimulator::PtySimulator(SimulatedVarkV2& simulator) : simulator_(simulator) {
    try {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw SystemError("pseudo-terminal");
        }
        char name[128] = {};
        if (::ptsname_r(master_, name, sizeof name) != 0) {
            throw SystemError("pseudo-terminal name");
        }
        slavePath_ = name;
        // Holding the slave open keeps the line and its settings alive while the program
        // closes and reopens it, and keeps the master from seeing a hang-up meanwhile.
        ownSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (ownSlave_ < 0) {
            throw SystemError("pseudo-terminal slave");
        }
        // Raw both ways: no echo of what the controller sends, no line editing, and no
        // byte of a frame taken as a control character or translated.
        termios line{};
        if (::tcgetattr(ownSlave_, &line) != 0) {
            throw SystemError("tcgetattr");
        }
        ::cfmakeraw(&line);
        line.c_cflag |= CLOCAL | CREAD;
        ::cfsetspeed(&line, B9600);
        if (::tcsetattr(ownSlave_, TCSANOW, &line) != 0) {
            throw SystemError("tcsetattr");
        }
        if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
            throw SystemError("fcntl");
        }
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            throw SystemError("pipe");
        }
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
        thread_ = std::thread(&PtySimulator::Run, this);
    } catch (...) {
        CloseLine();
        CloseFd(wakeRead_);
        CloseFd(wakeWrite_);
        throw;
    }
}

PtySimulator::~PtySimulator() {
    PullCable();
}

void PtySimulator::SplitAnswer(std::size_t bytesPerPiece) {
    const std::lock_guard lock(mutex_);
    bytesPerPiece_ = bytesPerPiece;
}

void PtySimulator::SetPieceGap(int ms) {
    const std::lock_guard lock(mutex_);
    pieceGapMs_ = ms;
}

void PtySimulator::GarbageFirst(const TBytes& garbage) {
    const std::lock_guard lock(mutex_);
    garbage_ = garbage;
}

void PtySimulator::DropLineMidAnswer() {
    const std::lock_guard lock(mutex_);
    dropLine_ = true;
}

void PtySimulator::SetLineSpeed(std::uint32_t baud) {
    const std::lock_guard lock(mutex_);
    lineSpeed_ = baud;
}

void PtySimulator::SetRequestGap(int ms) {
    const std::lock_guard lock(mutex_);
    requestGapMs_ = ms;
}

void PtySimulator::PullCable() {
    stop_ = true;
    if (wakeWrite_ >= 0) {
        const char wake = 1;
        (void)!::write(wakeWrite_, &wake, 1);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    lineUp_ = false;
    CloseLine();
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
}

std::vector<TBytes> PtySimulator::Writes() const {
    const std::lock_guard lock(mutex_);
    return writes_;
}

void PtySimulator::Run() {
    TBytes pending;
    while (!stop_ && lineUp_) {
        int gap = -1;
        if (!pending.empty()) {
            const std::lock_guard lock(mutex_);
            gap = requestGapMs_;
        }
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, gap);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || fds[1].revents != 0) {
            return;
        }
        if (ready == 0) {
            pending.clear(); // a request that stopped arriving is noise
            continue;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            return; // the line failed
        }
        std::uint8_t buffer[4096];
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        HearOnTheLine(buffer, static_cast<std::size_t>(count));
        if (LineAtExpectedSpeed()) {
            pending.insert(pending.end(), buffer, buffer + count);
            TakeFrames(pending);
        } else {
            pending.clear();
        }
        bytesRead_ += static_cast<std::size_t>(count);
    }
}

void PtySimulator::TakeFrames(TBytes& pending) {
    while (lineUp_ && !stop_) {
        if (simulator_.TakesSegment(pending)) {
            constexpr std::size_t kSegmentFrame = SimulatedVarkV2::kSegmentLength + 1;
            if (pending.size() < kSegmentFrame) {
                return; // the rest of the segment is still on its way
            }
            const TBytes segment(pending.begin(), pending.begin() + kSegmentFrame);
            pending.erase(pending.begin(), pending.begin() + kSegmentFrame);
            if (const std::optional<TBytes> answer = simulator_.Answer(segment)) {
                Deliver(*answer);
            }
            continue;
        }
        pending.erase(pending.begin(),
                      std::find(pending.begin(), pending.end(), SimulatedVarkV2::kStartByte));
        if (pending.size() < 2) {
            return;
        }
        if (pending[1] == SimulatedVarkV2::kAdapterTunnel && simulator_.Generation() >= 4 &&
            pending.size() < 4) {
            return; // the length of an adapter request is still on its way
        }
        const std::optional<std::size_t> length = simulator_.RequestLengthOf(pending);
        if (!length) {
            pending.erase(pending.begin());
            continue;
        }
        if (pending.size() < *length) {
            return; // the rest of the request is still on its way
        }
        const auto end = pending.begin() + static_cast<std::ptrdiff_t>(*length);
        const TBytes frame(pending.begin(), end);
        if (!simulator_.Understands(frame)) {
            // A start byte inside noise: look for the next one.
            pending.erase(pending.begin());
            continue;
        }
        pending.erase(pending.begin(), end);
        if (const std::optional<TBytes> answer = simulator_.Answer(frame)) {
            Deliver(*answer);
        }
    }
}

void PtySimulator::Deliver(const TBytes& answer) {
    TBytes bytes;
    std::size_t piece = 0;
    int pieceGap = 0;
    bool drop = false;
    {
        const std::lock_guard lock(mutex_);
        bytes = garbage_;
        piece = bytesPerPiece_;
        pieceGap = pieceGapMs_;
        drop = dropLine_;
        dropLine_ = false;
    }
    const std::size_t garbageSize = bytes.size();
    bytes.insert(bytes.end(), answer.begin(), answer.end());
    if (drop) {
        bytes.resize(garbageSize + answer.size() / 2);
        if (WriteAll(bytes)) {
            WaitUntilTaken();
        }
        lineUp_ = false;
        CloseLine();
        return;
    }
    if (piece == 0) {
        piece = bytes.size();
    }
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (at > 0 && !WaitOrStop(pieceGap)) {
            return;
        }
        const std::size_t size = std::min(piece, bytes.size() - at);
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        if (!WriteAll(TBytes(first, first + static_cast<std::ptrdiff_t>(size)))) {
            return;
        }
    }
}

bool PtySimulator::WriteAll(const TBytes& bytes) {
    {
        const std::lock_guard lock(mutex_);
        writes_.push_back(bytes);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // The program is not reading: wait for room, or for the end.
        pollfd fds[2] = {{master_, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return false;
        }
        if (fds[1].revents != 0) {
            return false;
        }
    }
    return true;
}

void PtySimulator::WaitUntilTaken() {
    // Closing the master flushes whatever the program has not read yet, while a real
    // cable leaves the bytes that already arrived in the PC's buffer. So the line dies
    // only once the program has taken them, or after a while when it never does. The
    // bytes reach the program's queue a little after the write, so first wait for them
    // to arrive there (or to be gone already).
    bool arrived = false;
    for (int waited = 0; waited < kTakePatienceMs; ++waited) {
        int waiting = 0;
        if (::ioctl(ownSlave_, FIONREAD, &waiting) != 0) {
            return;
        }
        arrived = arrived || waiting > 0;
        if ((waiting == 0 && (arrived || waited >= kArrivalPatienceMs)) || !WaitOrStop(1)) {
            return;
        }
    }
}

bool PtySimulator::WaitOrStop(int ms) {
    pollfd wake{wakeRead_, POLLIN, 0};
    return ::poll(&wake, 1, ms) == 0;
}

bool PtySimulator::LineAtExpectedSpeed() const {
    std::uint32_t expected = 0;
    {
        const std::lock_guard lock(mutex_);
        expected = lineSpeed_;
    }
    if (expected == 0) {
        return true;
    }
    // The master sees the settings that the program made on its end of the line.
    termios line{};
    return ::tcgetattr(master_, &line) == 0 && ::cfgetospeed(&line) == SpeedConstant(expected);
}

void PtySimulator::AnswerOnTheLine(const TBytes& heard, const TBytes& answer, std::uint32_t baud) {
    const std::lock_guard lock(mutex_);
    lineAnswers_.push_back(TLineAnswer{heard, answer, baud});
}

void PtySimulator::HearOnTheLine(const std::uint8_t* bytes, std::size_t count) {
    std::vector<TLineAnswer> rules;
    {
        const std::lock_guard lock(mutex_);
        rules = lineAnswers_;
    }
    if (rules.empty()) {
        return;
    }
    heardOnTheLine_.insert(heardOnTheLine_.end(), bytes, bytes + count);
    bool answered = true;
    while (answered) {
        answered = false;
        for (const TLineAnswer& rule : rules) {
            const auto at = std::search(heardOnTheLine_.begin(), heardOnTheLine_.end(), rule.heard.begin(),
                                        rule.heard.end());
            if (at == heardOnTheLine_.end()) {
                continue;
            }
            heardOnTheLine_.erase(heardOnTheLine_.begin(),
                                  at + static_cast<std::ptrdiff_t>(rule.heard.size()));
            if (LineAt(rule.baud)) {
                Deliver(rule.answer);
            }
            answered = true;
            break;
        }
    }
    // Keep only a tail that may still begin one of the awaited sequences.
    constexpr std::size_t kKeep = 64;
    if (heardOnTheLine_.size() > kKeep) {
        heardOnTheLine_.erase(heardOnTheLine_.begin(),
                              heardOnTheLine_.end() - static_cast<std::ptrdiff_t>(kKeep));
    }
}

bool PtySimulator::LineAt(std::uint32_t baud) const {
    if (baud == 0) {
        return true;
    }
    termios line{};
    return ::tcgetattr(master_, &line) == 0 && ::cfgetospeed(&line) == SpeedConstant(baud);
}

void PtySimulator::CloseLine() {
    CloseFd(master_);
    CloseFd(ownSlave_);
}
