#pragma once

#include "TFtdiDriver.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ftdi_context;

/// FTDI converters through libftdi1 (on libusb). libftdi reads only by asking the
/// converter, and an empty ask takes up to a latency period; so while a converter is open,
/// a reader thread keeps asking and collects what arrives, and `Read` and `GetQueueStatus`
/// only look at what was collected. Everything else runs on the caller's thread; every
/// call on the libftdi context holds one lock.
///
/// A library that cannot be set up at all (no USB access) raises `Exception`; every other
/// failure is a non-zero status with its text in `GetErrorText`.
class TLibFtdiDriver final : public TFtdiDriver {
public:
    TLibFtdiDriver() = default;
    TLibFtdiDriver(const TLibFtdiDriver&) = delete;
    TLibFtdiDriver& operator=(const TLibFtdiDriver&) = delete;
    /// Closes a converter still open.
    ~TLibFtdiDriver() override;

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
    /// Waits for the reader thread to collect bytes (or to stop).
    void WaitForReceived(std::uint32_t ms) override;
    TStatus Close() override;

    TStatus CountDevices(std::uint32_t& count) override;
    TStatus ListSerialNumbers(std::vector<std::string>& serialNumbers) override;
    [[nodiscard]] std::string GetListingProblem() const override;
    TStatus ListDescriptions(std::vector<std::string>& descriptions) override;

    [[nodiscard]] std::string GetErrorText() const override;

private:
    struct TConverterStrings {
        std::string serialNumber;
        std::string description;
    };

    /// The strings of every converter attached; a failure leaves the status and text.
    TStatus ListConverters(std::vector<TConverterStrings>& converters);
    /// The context of the open converter, made on first use.
    ftdi_context* Context();
    TStatus Fail(TStatus status, const std::string& text);
    /// The status of a libftdi call, with its error text when it failed.
    TStatus Check(int result);
    /// The reader thread runs from the first read after the line was set up until Close or
    /// a purge, so that setting up the line never races with it.
    void StartReader();
    void StopReader();
    void ReadLoop();

    // libftdi's context is not safe to share: the reader thread and the caller's thread
    // take turns on it under this lock, one call at a time.
    std::mutex contextLock_;
    ftdi_context* context_ = nullptr;
    bool open_ = false;
    std::string errorText_;
    std::string listingProblem_;

    std::thread reader_;
    std::atomic<bool> stopReader_{false};
    std::mutex receivedLock_;
    std::condition_variable receivedSignal_;
    std::vector<std::uint8_t> received_;
    bool readerFailed_ = false;
    std::string readerError_;
};
