#include "TCommPort_RS232.h"

#include "TQtSerialPortEnumerator.h"


#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constexpr TMillis kSettleAfterOpen = 50;
constexpr TMillis kReleaseAfterClose = 500;

bool IsLineRate(std::uint32_t baud) {
    return baud == 9600 || baud == 19200 || baud == 57600;
}
} // namespace

TCommPort_RS232::TCommPort_RS232() : TCommPort_RS232(std::make_unique<TQtSerialPortEnumerator>()) {}

TCommPort_RS232::TCommPort_RS232(std::unique_ptr<TSerialPortEnumerator> enumerator)
    : enumerator_(std::move(enumerator)) {
}

TCommPort_RS232::~TCommPort_RS232() {
    StopOwnTimer();
}

std::int32_t TCommPort_RS232::Read(std::uint8_t* buffer, std::uint32_t count) {
    if (count == 0) {
        return 0;
    }
    const std::int32_t got = device_.Read(buffer, count);
    NoteDeviceState();
    return got;
}

std::uint32_t TCommPort_RS232::BytesAvailable() {
    if (!device_.IsOpen()) {
        return 0;
    }
    const std::uint32_t waiting = device_.BytesWaiting();
    NoteDeviceState();
    return waiting;
}

std::int32_t TCommPort_RS232::Write(const std::uint8_t* buffer, std::uint32_t count) {
    if (count == 0) {
        return 0;
    }
    const std::int32_t written = device_.Write(buffer, count);
    NoteDeviceState();
    return written;
}

bool TCommPort_RS232::Open() {
    (void)TVirtualVarkCommPort::Open();
    if (device_.IsOpen()) {
        // Already open: the device stays as it is.
        SetLastErrorText("The port is already open");
        return false;
    }
    if (!device_.Open(GetDevicePath())) {
        // No box here: recognition and the port search open ports again and again, and
        // the one who asked tells the user once.
        SetLastErrorText(device_.GetLastErrorText());
        return false;
    }
    (void)device_.SetLine(lineRate_);
    device_.SetTimeouts(timeouts_);
    Pause(kSettleAfterOpen);
    const bool result = device_.IsOpen();
    // Nothing that was on the line before we opened it is an answer to us.
    (void)device_.Purge();
    const std::uint32_t stale = BytesAvailable();
    if (stale > 0) {
        TBytes discard(stale);
        (void)Read(discard.data(), stale);
    }
    if (result) {
        StartOwnTimer();
    }
    return result;
}

bool TCommPort_RS232::IsOpen() {
    // Every step of the port looks at the line (`BytesAvailable`), as do its reads and writes;
    // between them their last look stands. The model and the windows ask many times a tick,
    // and a look of its own would cost a system call each time.
    const bool open = device_.IsOpen();
    SetOpenedFlag(open);
    return open;
}

bool TCommPort_RS232::Close() {
    const bool wasOpen = IsOpen();
    TVirtualVarkCommPort::Close();
    device_.Close();
    StopOwnTimer();
    if (wasOpen) {
        Pause(kReleaseAfterClose);
    }
    return true;
}

void TCommPort_RS232::SetBaudRate(std::uint32_t baud) {
    const std::uint32_t previous = lineRate_;
    if (IsLineRate(baud)) {
        lineRate_ = baud;
    }
    if (device_.IsOpen()) {
        if (!device_.SetLine(lineRate_)) {
            lineRate_ = previous;
        }
        (void)device_.Purge();
    }
    // Deadlines follow the rate the line really runs at, never one it refused.
    TVirtualVarkCommPort::SetBaudRate(lineRate_);
}

void TCommPort_RS232::SetTimeouts(std::uint32_t readInterval, std::uint32_t readPerByte,
                                  std::uint32_t readConstant, std::uint32_t writePerByte,
                                  std::uint32_t writeConstant) {
    timeouts_ = TSerialTimeouts{readInterval, readPerByte, readConstant, writePerByte, writeConstant};
}

void TCommPort_RS232::SetPortName(const std::string& name) {
    portName_ = name;
}

std::string TCommPort_RS232::GetPortName() const {
    return portName_;
}

std::string TCommPort_RS232::GetDevicePath() const {
    if (!portName_.empty() && portName_.front() == '/') {
        return portName_;
    }
    return "/dev/" + portName_;
}

std::vector<std::string> TCommPort_RS232::RefreshPortList() {
    std::vector<std::string> names = enumerator_->ListDeviceNames();
    if (names == deviceNames_) {
        return names;
    }
    deviceNames_ = names;
    descriptions_.assign(names.size(), std::string());
    for (const TSerialPortDescription& port : enumerator_->ListDescriptions()) {
        const auto match = std::find(names.begin(), names.end(), port.portName);
        if (match != names.end()) {
            descriptions_[static_cast<std::size_t>(match - names.begin())] = port.description;
        }
    }
    return names;
}

std::vector<std::string> TCommPort_RS232::GetPortList() const {
    return descriptions_;
}

void TCommPort_RS232::Pause(TMillis ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TCommPort_RS232::NoteDeviceState() {
    if (!device_.IsOpen()) {
        SetOpenedFlag(false);
    }
}

void TCommPort_RS232::WaitForInput(TMillis ms) {
    if (device_.IsOpen() && ms > 0) {
        device_.WaitForInput(static_cast<int>(std::min<TMillis>(ms, 1000)));
    }
}
