#pragma once

#include "TFtdiDriver.h"
#include "TVirtualVarkCommPort.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The controller link on an FTDI USB-serial converter, driven directly through its
/// driver instead of a serial device node. A converter is opened by its USB serial number
/// and runs 8 data bits, 1 stop bit, no parity, no flow control, at any rate. While open,
/// a 1 ms Qt timer runs the scheduler step.
///
/// The first failure of the driver itself is reported once ("USB FTDI hardware
/// communication port driver problem: ...") and switches the port off for the rest of the
/// run: from then on it makes no driver call, opens nothing and reads and writes nothing.
class TCommPort_FTDI : public TVirtualVarkCommPort {
public:
    /// Drives converters through libftdi.
    TCommPort_FTDI();
    explicit TCommPort_FTDI(std::unique_ptr<TFtdiDriver> driver);
    /// Does not close the converter: its owner closes it first.
    ~TCommPort_FTDI() override;

    std::int32_t Read(std::uint8_t* buffer, std::uint32_t count) override;
    [[nodiscard]] std::uint32_t BytesAvailable() override;
    std::int32_t Write(const std::uint8_t* buffer, std::uint32_t count) override;
    /// Opens the converter named by `SetDeviceIdentifier`, sets up its line and drops
    /// whatever was waiting. False without an identifier, when the converter cannot be
    /// opened and while the port is switched off; it shows nothing, the reason is left in
    /// `GetLastErrorText` (for a converter listed without its serial number, why that could
    /// not be read). A driver failure here switches the port off without a box.
    [[nodiscard]] bool Open() override;
    /// Asks the converter; a converter that went away answers false.
    [[nodiscard]] bool IsOpen() override;
    /// Closes the converter and pauses 100 ms; at once while the port is switched off.
    bool Close() override;
    /// Any rate. An open converter takes it at once; a rate the converter refuses leaves
    /// the line, and all timing, at the rate it had.
    void SetBaudRate(std::uint32_t baud) override;
    /// Switches the port off for the rest of the run and shows why.
    void ReportError(const std::optional<std::string>& message) override;
    /// Shows a driver problem of the step only once the step is over.
    void OnTimer() override;

    /// The USB serial number of the converter to open at the next Open.
    virtual void SetDeviceIdentifier(const std::string& serialNumber);
    [[nodiscard]] virtual std::string GetDeviceIdentifier() const;
    /// The label (USB0, USB1, ...) the last listing gave the converter of that serial number;
    /// empty when it listed none. A converter whose serial number could not be read has the
    /// empty one.
    [[nodiscard]] std::string GetDeviceLabel() const;
    /// The converters attached: serial numbers, descriptions and the labels USB0, USB1, ...
    /// A converter whose serial number cannot be read has an empty one. Leaves the outputs untouched while
    /// the port is switched off, and gives the previous listing when the driver cannot count the converters.
    /// Driver failures pass to the caller.
    virtual void GetDeviceList(std::vector<std::string>& serialNumbers,
                               std::vector<std::string>& descriptions, std::vector<std::string>& labels);
    /// Receives the statuses of the first setup calls of Open; does nothing with them.
    virtual void OnDriverStatus(TFtdiDriver::TStatus status);

protected:
    /// Waits on the calling thread; tests replace it so that they need not wait.
    virtual void Pause(TMillis ms);
    /// Waits for the driver's reader to collect bytes.
    void WaitForInput(TMillis ms) override;

private:
    /// Runs a driver call; a failure of the driver is reported and switches the port off.
    /// False when the call raised.
    template <class TCall> bool Guarded(TCall&& call);
    /// Steps of Open after the converter opened.
    void SetUpLine();

    bool driverFailed_ = false;
    int stepDepth_ = 0;
    int silentDepth_ = 0;
    std::string switchedOffReason_;
    std::optional<std::string> deferredReport_;
    TFtdiDriver::TStatus lastDriverStatus_ = 0;
    std::unique_ptr<TFtdiDriver> driver_;
    std::string deviceIdentifier_;
    std::vector<std::string> serialNumbers_;
    std::vector<std::string> descriptions_;
    std::vector<std::string> labels_;
    std::string listingProblem_;
    std::uint32_t lineRate_ = 9600;
};
