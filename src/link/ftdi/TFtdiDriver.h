#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TFtdiStopBits : std::uint8_t { One, Two };
enum class TFtdiParity : std::uint8_t { None, Odd, Even };
enum class TFtdiFlowControl : std::uint8_t { None, RtsCts, DtrDsr, XonXoff };

/// The calls the FTDI port makes to the driver of an FTDI USB-serial converter: one
/// converter at a time, plus a listing of all that are attached.
///
/// Every call gives a status, 0 for success; any other status is an ordinary failure (no
/// such converter, converter unplugged) that the port records or counts as nothing read or
/// written. A call raises `Exception` only when the driver itself cannot work at all; the
/// port then stays off for the rest of the run.
class TFtdiDriver {
public:
    using TStatus = std::int32_t;

    virtual ~TFtdiDriver() = default;

    /// Opens the converter with this USB serial number (any length).
    virtual TStatus OpenBySerialNumber(const std::string& serialNumber) = 0;
    virtual TStatus SetBaudRate(std::uint32_t baud) = 0;
    virtual TStatus SetLineFormat(std::uint8_t dataBits, TFtdiStopBits stopBits, TFtdiParity parity) = 0;
    /// The XON and XOFF characters matter only with XonXoff flow control.
    virtual TStatus SetFlowControl(TFtdiFlowControl flow, std::uint8_t xon, std::uint8_t xoff) = 0;
    /// Asks the converter for its modem and line status; nothing depends on the answer.
    virtual TStatus PollModemStatus() = 0;
    /// How long a read may wait for bytes and a write for the converter to take them.
    virtual TStatus SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) = 0;
    /// How long the converter holds back a few received bytes before sending them on.
    virtual TStatus SetLatencyTimer(std::uint8_t ms) = 0;
    /// Discards what waits in the chosen directions.
    virtual TStatus Purge(bool receive, bool transmit) = 0;
    /// Takes at most count received bytes; never waits beyond the read time-out.
    virtual TStatus Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) = 0;
    virtual TStatus Write(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t& written) = 0;
    /// Bytes received and not yet read. Fails when no converter is open or it went away.
    virtual TStatus GetQueueStatus(std::uint32_t& receiveQueue) = 0;
    /// Sleeps until bytes have been received or the milliseconds pass; returns at once
    /// when bytes wait already. A driver without a reader of its own returns at once.
    virtual void WaitForReceived(std::uint32_t /*ms*/) {}
    virtual TStatus Close() = 0;

    /// The number of converters attached.
    virtual TStatus CountDevices(std::uint32_t& count) = 0;
    /// The serial numbers of all converters attached, in listing order; an entry is empty
    /// when a converter's could not be read.
    virtual TStatus ListSerialNumbers(std::vector<std::string>& serialNumbers) = 0;
    /// Why the serial numbers that the last `ListSerialNumbers` left empty could not be read,
    /// in words for the user; empty when every one was read. A converter is listed even where
    /// the user has no rights to its USB device, but it cannot be read then.
    [[nodiscard]] virtual std::string GetListingProblem() const { return {}; }
    /// The product descriptions of all converters attached, in the same order.
    virtual TStatus ListDescriptions(std::vector<std::string>& descriptions) = 0;

    /// Why the last call that failed did so, in words for the user. Where the system refused
    /// the user access to a converter's USB device, this text, like that of
    /// `GetListingProblem`, holds the system's own words for it (`strerror(EACCES)`,
    /// "Permission denied"), which is how the program tells that rights are lacking.
    [[nodiscard]] virtual std::string GetErrorText() const = 0;
};
