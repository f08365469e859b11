/*
 * Plays an FTDI converter in memory, so that code using the driver interface can run without
 * hardware. Each driver call implemented here first goes through Enter, which logs it and may
 * throw or hand back a scripted status before any converter state changes. Calls that need an open
 * converter then fail unless it is open and still plugged in. Two byte queues form the line: the
 * far end fills the one that Read empties, and Write fills the one that the test takes from.
 */
#include "FakeFtdiDriver.h"

#include "Exception.h"

#include <algorithm>

namespace {
// Raised for a driver failure that carries no message.
struct SilentDriverFailure {};

// Values are widened to long long so that bytes print as numbers rather than characters and flags
// as 1 or 0: Purge(true, false) is logged as "Purge 1 0".
std::string Join(std::initializer_list<long long> values) {
    std::string text;
    for (long long v : values) {
        text += (text.empty() ? "" : " ") + std::to_string(v);
    }
    return text;
}
} // namespace

// Holds one pending raise per call name; asking again before it is used replaces the message.
void FakeFtdiDriver::RaiseOn(const std::string& call, std::optional<std::string> message) {
    raises_[call] = std::move(message);
}

// An empty result tells the caller to go on with its normal work. A raise is used up by one call
// and goes before a scripted status, which stays in force for later calls.
std::optional<TFtdiDriver::TStatus> FakeFtdiDriver::Enter(const std::string& call,
                                                          const std::string& arguments) {
    // Logged before anything can fail, so calls that throw or are refused appear too.
    calls.push_back(arguments.empty() ? call : call + " " + arguments);
    const auto raise = raises_.find(call);
    if (raise != raises_.end()) {
        // Copied first, because erasing the entry destroys the stored message.
        const std::optional<std::string> message = raise->second;
        raises_.erase(raise);
        if (message) {
            throw Exception(*message);
        }
        // The type is local to this file, so code elsewhere can catch it only with catch (...).
        throw SilentDriverFailure{};
    }
    const auto status = statuses_.find(call);
    // A scripted 0 counts as no script, so setting it brings back the normal behaviour.
    if (status != statuses_.end() && status->second != 0) {
        return status->second;
    }
    return std::nullopt;
}

TFtdiDriver::TStatus FakeFtdiDriver::OpenBySerialNumber(const std::string& serialNumber) {
    if (auto status = Enter("OpenBySerialNumber", serialNumber)) {
        return *status;
    }
    // As libftdi: a converter is found by the serial number read from it.
    const bool attached = std::any_of(converters.begin(), converters.end(), [&](const Converter& c) {
        return c.refusal.empty() && c.serialNumber == serialNumber;
    });
    // One converter can be open at a time; a second open fails until Close, whatever the serial
    // number.
    if (!attached || open_) {
        for (const Converter& c : converters) {
            // The text names the first refused converter. With none refused, or with one already
            // open, errorText keeps what it had.
            if (!c.refusal.empty() && !open_) {
                errorText = "Device not found; a converter could not be read: libusb_open() failed (" +
                            c.refusal + ")";
                break;
            }
        }
        return kFailed;
    }
    open_ = true;
    // Lets a converter that was added again after Unplug be opened and used.
    unplugged_ = false;
    lineRate = 9600;
    return 0;
}

TFtdiDriver::TStatus FakeFtdiDriver::SetBaudRate(std::uint32_t baud) {
    if (auto status = Enter("SetBaudRate", Join({baud}))) {
        return *status;
    }
    if (!Ready()) {
        return kFailed;
    }
    lineRate = baud;
    return 0;
}

TFtdiDriver::TStatus FakeFtdiDriver::SetLineFormat(std::uint8_t dataBits, TFtdiStopBits stopBits,
                                                   TFtdiParity parity) {
    if (auto status =
            Enter("SetLineFormat", Join({dataBits, static_cast<int>(stopBits), static_cast<int>(parity)}))) {
        return *status;
    }
    return Ready() ? 0 : kFailed;
}

TFtdiDriver::TStatus FakeFtdiDriver::SetFlowControl(TFtdiFlowControl flow, std::uint8_t xon,
                                                    std::uint8_t xoff) {
    if (auto status = Enter("SetFlowControl", Join({static_cast<int>(flow), xon, xoff}))) {
        return *status;
    }
    return Ready() ? 0 : kFailed;
}

TFtdiDriver::TStatus FakeFtdiDriver::PollModemStatus() {
    if (auto status = Enter("PollModemStatus")) {
        return *status;
    }
    return Ready() ? 0 : kFailed;
}

TFtdiDriver::TStatus FakeFtdiDriver::SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
    if (auto status = Enter("SetTimeouts", Join({readMs, writeMs}))) {
        return *status;
    }
    return Ready() ? 0 : kFailed;
}

TFtdiDriver::TStatus FakeFtdiDriver::SetLatencyTimer(std::uint8_t ms) {
    if (auto status = Enter("SetLatencyTimer", Join({ms}))) {
        return *status;
    }
    return Ready() ? 0 : kFailed;
}

// Only the receive side holds anything to drop. Bytes already written count as having reached the
// far end and stay there for FarEndReceives.
TFtdiDriver::TStatus FakeFtdiDriver::Purge(bool receive, bool transmit) {
    if (auto status = Enter("Purge", Join({receive, transmit}))) {
        return *status;
    }
    if (!Ready()) {
        return kFailed;
    }
    if (receive) {
        toPort_.clear();
    }
    return 0;
}

TFtdiDriver::TStatus FakeFtdiDriver::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
    got = 0;
    if (auto status = Enter("Read", Join({count}))) {
        return *status;
    }
    if (!Ready()) {
        return kFailed;
    }
    // Never waits: asking for 10 bytes with 3 queued gives got = 3 and status 0, and an empty
    // queue gives 0 bytes, also with status 0.
    const std::size_t n = std::min<std::size_t>(count, toPort_.size());
    std::copy_n(toPort_.begin(), n, buffer);
    toPort_.erase(toPort_.begin(), toPort_.begin() + static_cast<std::ptrdiff_t>(n));
    got = static_cast<std::uint32_t>(n);
    return 0;
}

TFtdiDriver::TStatus FakeFtdiDriver::Write(const std::uint8_t* buffer, std::uint32_t count,
                                           std::uint32_t& written) {
    written = 0;
    if (auto status = Enter("Write", Join({count}))) {
        return *status;
    }
    if (!Ready()) {
        return kFailed;
    }
    fromPort_.insert(fromPort_.end(), buffer, buffer + count);
    written = count;
    // Runs after the bytes are stored and the count is set, so the callback can take them with
    // FarEndReceives and queue a reply for the next Read.
    if (onWritten) {
        onWritten();
    }
    return 0;
}

TFtdiDriver::TStatus FakeFtdiDriver::GetQueueStatus(std::uint32_t& receiveQueue) {
    receiveQueue = 0;
    if (auto status = Enter("GetQueueStatus")) {
        return *status;
    }
    if (!Ready()) {
        return kFailed;
    }
    receiveQueue = static_cast<std::uint32_t>(toPort_.size());
    return 0;
}

TFtdiDriver::TStatus FakeFtdiDriver::Close() {
    if (auto status = Enter("Close")) {
        return *status;
    }
    // Looks at open_ alone, so a converter pulled out while open still closes with 0. A second
    // Close fails, and a scripted status leaves the converter open.
    const bool wasOpen = open_;
    open_ = false;
    return wasOpen ? 0 : kFailed;
}

TFtdiDriver::TStatus FakeFtdiDriver::CountDevices(std::uint32_t& count) {
    count = 0;
    if (auto status = Enter("CountDevices")) {
        return *status;
    }
    // Includes refused converters and needs none to be open.
    count = static_cast<std::uint32_t>(converters.size());
    return 0;
}

TFtdiDriver::TStatus FakeFtdiDriver::ListSerialNumbers(std::vector<std::string>& serialNumbers) {
    serialNumbers.clear();
    if (auto status = Enter("ListSerialNumbers")) {
        return *status;
    }
    // Rebuilt by each listing that gets this far and keeps only the first refusal; a scripted
    // failure leaves the earlier text.
    listingProblem_.clear();
    for (const Converter& c : converters) {
        // A refused converter keeps its place as an empty string, so indexes agree with those of
        // ListDescriptions.
        serialNumbers.push_back(c.refusal.empty() ? c.serialNumber : std::string());
        if (!c.refusal.empty() && listingProblem_.empty()) {
            listingProblem_ = "libusb_open() failed (" + c.refusal + ")";
        }
    }
    return 0;
}

TFtdiDriver::TStatus FakeFtdiDriver::ListDescriptions(std::vector<std::string>& descriptions) {
    descriptions.clear();
    if (auto status = Enter("ListDescriptions")) {
        return *status;
    }
    for (const Converter& c : converters) {
        descriptions.push_back(c.refusal.empty() ? c.description : std::string());
    }
    return 0;
}

// Appends whether or not a converter is open; the bytes wait for a Read that succeeds.
void FakeFtdiDriver::FarEndSends(const TBytes& bytes) {
    toPort_.insert(toPort_.end(), bytes.begin(), bytes.end());
}

TBytes FakeFtdiDriver::FarEndReceives() {
    TBytes taken;
    // The swap empties the store, so a second call without new writes returns nothing.
    taken.swap(fromPort_);
    return taken;
}

// Empties the whole list, not just the open converter's entry. open_ stays set, and the unplugged
// flag is what makes Ready false.
void FakeFtdiDriver::Unplug() {
    unplugged_ = true;
    converters.clear();
}
