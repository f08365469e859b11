#pragma once

#include "Bytes.h"
#include "TFtdiDriver.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// An FTDI driver with converters that exist only in memory. It logs every call with its
/// arguments, gives scripted statuses, raises on request, and has a far end per open
/// converter: bytes the test sends arrive in the converter's receive queue, bytes the port
/// writes are kept for the test.
class FakeFtdiDriver final : public TFtdiDriver {
public:
    struct Converter {
        Converter(std::string serial, std::string text, std::string refused = {})
            : serialNumber(std::move(serial)), description(std::move(text)), refusal(std::move(refused)) {}

        std::string serialNumber;
        std::string description;
        /// Why the system refuses the user the converter's USB device, in its own words
        /// ("Permission denied"); empty when the user may use it. A refused converter is
        /// listed, as libftdi lists it, without its strings, and cannot be opened.
        std::string refusal;
    };

    /// The status of a failed call where no other is scripted (like "device not found").
    static constexpr TStatus kFailed = 2;

    TStatus OpenBySerialNumber(const std::string& serialNumber) override;
    TStatus SetBaudRate(std::uint32_t baud) override;
    TStatus SetLineFormat(std::uint8_t dataBits, TFtdiStopBits stopBits, TFtdiParity parity) override;
    TStatus SetFlowControl(TFtdiFlowControl flow, std::uint8_t xon, std::uint8_t xoff) override;
    TStatus PollModemStatus() override;
    TStatus SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
    TStatus SetLatencyTimer(std::uint8_t ms) override;
    TStatus Purge(bool receive, bool transmit) override;
    TStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override;
    TStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& written) override;
    TStatus GetQueueStatus(std::uint32_t& receiveQueue) override;
    TStatus Close() override;
    TStatus CountDevices(std::uint32_t& count) override;
    TStatus ListSerialNumbers(std::vector<std::string>& serialNumbers) override;
    [[nodiscard]] std::string GetListingProblem() const override { return listingProblem_; }
    TStatus ListDescriptions(std::vector<std::string>& descriptions) override;
    [[nodiscard]] std::string GetErrorText() const override { return errorText; }

    /// From now on the named call (such as "SetBaudRate") gives this status.
    void SetStatus(const std::string& call, TStatus status) { statuses_[call] = status; }
    /// The next call of this name raises; a message-less failure without a message.
    void RaiseOn(const std::string& call, std::optional<std::string> message);

    /// Bytes the far end sends; they wait in the converter until read or purged.
    void FarEndSends(const TBytes& bytes);
    /// Takes what the port wrote since the last call.
    TBytes FarEndReceives();
    /// The converter is pulled out: it is no longer listed and every call on it fails.
    void Unplug();

    /// The converters attached, in listing order.
    std::vector<Converter> converters;
    /// Every call, as its name followed by its arguments ("SetBaudRate 9600").
    std::vector<std::string> calls;
    /// The text for the user after a failed call.
    std::string errorText = "Device not found";
    /// The rate the open converter runs at.
    std::uint32_t lineRate = 0;
    /// Called once the port's bytes are written: a far end that answers at once (also while
    /// the program holds its thread in a blocking read) takes them here.
    std::function<void()> onWritten;

private:
    /// Logs the call, raises when asked, and gives a scripted status if there is one.
    std::optional<TStatus> Enter(const std::string& call, const std::string& arguments = {});
    [[nodiscard]] bool Ready() const { return open_ && !unplugged_; }

    std::map<std::string, TStatus> statuses_;
    std::map<std::string, std::optional<std::string>> raises_;
    std::string listingProblem_;
    bool open_ = false;
    bool unplugged_ = false;
    TBytes toPort_;
    TBytes fromPort_;
};
