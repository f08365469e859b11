#include "TCommPort_FTDI.h"

#include "TLibFtdiDriver.h"
#include "TScopeGuard.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace {
const std::string kDriverProblem = "USB FTDI hardware communication port driver problem: ";
constexpr TMillis kReleaseAfterClose = 100;
constexpr std::uint32_t kReadTimeoutMs = 1;
constexpr std::uint32_t kWriteTimeoutMs = 1500;
constexpr std::uint8_t kLatencyMs = 16;
constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;
} // namespace

TCommPort_FTDI::TCommPort_FTDI() : TCommPort_FTDI(std::make_unique<TLibFtdiDriver>()) {}

TCommPort_FTDI::TCommPort_FTDI(std::unique_ptr<TFtdiDriver> driver) : driver_(std::move(driver)) {}

TCommPort_FTDI::~TCommPort_FTDI() {
    StopOwnTimer();
}

template <class TCall> bool TCommPort_FTDI::Guarded(TCall&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        const std::string message = error.what();
        ReportError(message.empty() ? std::nullopt : std::optional<std::string>(message));
    } catch (...) {
        ReportError(std::nullopt);
    }
    return false;
}

std::int32_t TCommPort_FTDI::Read(std::uint8_t* buffer, std::uint32_t count) {
    if (driverFailed_) {
        return 0;
    }
    std::uint32_t got = 0;
    if (!Guarded([&] { (void)driver_->Read(buffer, count, got); })) {
        return 0;
    }
    return static_cast<std::int32_t>(std::min(got, count));
}

std::uint32_t TCommPort_FTDI::BytesAvailable() {
    if (driverFailed_) {
        return 0;
    }
    std::uint32_t waiting = 0;
    TFtdiDriver::TStatus status = -1;
    if (!Guarded([&] { status = driver_->GetQueueStatus(waiting); })) {
        return 0;
    }
    return status == 0 ? waiting : 0;
}

std::int32_t TCommPort_FTDI::Write(const std::uint8_t* buffer, std::uint32_t count) {
    if (driverFailed_) {
        return 0;
    }
    std::uint32_t written = 0;
    TFtdiDriver::TStatus status = 0;
    if (!Guarded([&] { status = driver_->Write(buffer, count, written); })) {
        return 0;
    }
    if (status != 0 && written == 0) {
        // The converter took nothing: ask it again before the scheduler retries.
        (void)IsOpen();
    }
    return static_cast<std::int32_t>(std::min(written, count));
}

bool TCommPort_FTDI::Open() {
    if (driverFailed_) {
        SetLastErrorText(switchedOffReason_);
        return false;
    }
    // No box from here: recognition and the port search open ports again and again, and
    // the one who asked tells the user once, with the reason kept here.
    bool opened = false;
    ++silentDepth_;
    const TScopeGuard endSilence([this] { --silentDepth_; });
    const bool ran = Guarded([&] {
        (void)TVirtualVarkCommPort::Open();
        if (deviceIdentifier_.empty()) {
            // A converter listed without its serial number: the listing said why.
            SetLastErrorText(listingProblem_.empty()
                                 ? std::string("No converter serial number to open")
                                 : "The converter's serial number could not be read: " + listingProblem_);
            return;
        }
        lastDriverStatus_ = driver_->OpenBySerialNumber(deviceIdentifier_);
        OnDriverStatus(lastDriverStatus_);
        if (lastDriverStatus_ != 0) {
            // Not a failure of the driver: the port stays usable.
            SetLastErrorText(driver_->GetErrorText());
            return;
        }
        SetUpLine();
        opened = true;
    });
    if (!ran) {
        SetLastErrorText(switchedOffReason_);
    }
    if (!ran || !opened) {
        return false;
    }
    // Nothing that was on the line before we opened it is an answer to us.
    const std::uint32_t stale = BytesAvailable();
    if (stale > 0) {
        TBytes discard(stale);
        (void)Read(discard.data(), stale);
    }
    if (driverFailed_) {
        SetLastErrorText(switchedOffReason_);
        return false;
    }
    StartOwnTimer();
    return true;
}

void TCommPort_FTDI::SetUpLine() {
    // The first four statuses go to OnDriverStatus; none of them decides the result.
    lastDriverStatus_ = driver_->SetBaudRate(lineRate_);
    OnDriverStatus(lastDriverStatus_);
    lastDriverStatus_ = driver_->SetLineFormat(8, TFtdiStopBits::One, TFtdiParity::None);
    OnDriverStatus(lastDriverStatus_);
    lastDriverStatus_ = driver_->SetFlowControl(TFtdiFlowControl::None, kXon, kXoff);
    OnDriverStatus(lastDriverStatus_);
    lastDriverStatus_ = driver_->PollModemStatus();
    OnDriverStatus(lastDriverStatus_);
    lastDriverStatus_ = driver_->SetTimeouts(kReadTimeoutMs, kWriteTimeoutMs);
    lastDriverStatus_ = driver_->SetLatencyTimer(kLatencyMs);
    lastDriverStatus_ = driver_->Purge(true, true);
    (void)driver_->PollModemStatus();
}

bool TCommPort_FTDI::IsOpen() {
    if (driverFailed_) {
        return false;
    }
    bool open = false;
    std::uint32_t waiting = 0;
    if (!Guarded([&] { open = driver_->GetQueueStatus(waiting) == 0; })) {
        return false;
    }
    SetOpenedFlag(open);
    return open;
}

bool TCommPort_FTDI::Close() {
    StopOwnTimer();
    if (driverFailed_) {
        return true;
    }
    TVirtualVarkCommPort::Close();
    (void)Guarded([&] { (void)driver_->Close(); });
    Pause(kReleaseAfterClose);
    return true;
}

void TCommPort_FTDI::SetBaudRate(std::uint32_t baud) {
    if (driverFailed_) {
        return;
    }
    const std::uint32_t previous = lineRate_;
    lineRate_ = baud;
    if (IsOpen() && driver_->SetBaudRate(baud) != 0) {
        // Deadlines follow the rate the line really runs at, never one it refused.
        lineRate_ = previous;
    }
    TVirtualVarkCommPort::SetBaudRate(lineRate_);
}

void TCommPort_FTDI::ReportError(const std::optional<std::string>& message) {
    driverFailed_ = true;
    // Requests still waiting to be written fail at once instead of retrying a dead driver
    // until their write deadlines.
    SetOpenedFlag(false);
    const std::string text = kDriverProblem + message.value_or("Unknown problem");
    if (switchedOffReason_.empty()) {
        switchedOffReason_ = text;
    }
    if (silentDepth_ > 0) {
        // Open keeps the reason for its caller instead.
        return;
    }
    if (stepDepth_ > 0) {
        // The box runs an event loop; the step must not be inside it.
        if (!deferredReport_) {
            deferredReport_ = text;
        }
        return;
    }
    ShowError(text);
}

void TCommPort_FTDI::OnTimer() {
    ++stepDepth_;
    TVirtualVarkCommPort::OnTimer();
    --stepDepth_;
    if (stepDepth_ == 0 && deferredReport_) {
        const std::string text = *deferredReport_;
        deferredReport_.reset();
        ShowError(text);
    }
}

void TCommPort_FTDI::SetDeviceIdentifier(const std::string& serialNumber) {
    deviceIdentifier_ = serialNumber;
}

std::string TCommPort_FTDI::GetDeviceIdentifier() const {
    return deviceIdentifier_;
}

std::string TCommPort_FTDI::GetDeviceLabel() const {
    for (std::size_t i = 0; i < serialNumbers_.size() && i < labels_.size(); ++i) {
        if (serialNumbers_[i] == deviceIdentifier_) {
            return labels_[i];
        }
    }
    return {};
}

void TCommPort_FTDI::GetDeviceList(std::vector<std::string>& serialNumbers,
                                   std::vector<std::string>& descriptions, std::vector<std::string>& labels) {
    if (driverFailed_) {
        return;
    }
    std::uint32_t count = 0;
    if (driver_->CountDevices(count) == 0) {
        std::vector<std::string> listed;
        if (driver_->ListSerialNumbers(listed) == 0) {
            count = static_cast<std::uint32_t>(listed.size());
        }
        listingProblem_ = driver_->GetListingProblem();
        // A converter whose serial number could not be read gets an empty entry, which
        // cannot be opened: keeping the entry it had would name another converter.
        serialNumbers_.assign(count, std::string());
        std::copy_n(listed.begin(), std::min<std::size_t>(count, listed.size()), serialNumbers_.begin());
        listed.clear();
        (void)driver_->ListDescriptions(listed);
        descriptions_.assign(count, std::string());
        std::copy_n(listed.begin(), std::min<std::size_t>(count, listed.size()), descriptions_.begin());
        labels_.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            labels_[i] = "USB" + std::to_string(i);
        }
    }
    serialNumbers = serialNumbers_;
    descriptions = descriptions_;
    labels = labels_;
}

void TCommPort_FTDI::OnDriverStatus(TFtdiDriver::TStatus /*status*/) {}

void TCommPort_FTDI::Pause(TMillis ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TCommPort_FTDI::WaitForInput(TMillis ms) {
    if (driverFailed_ || ms <= 0) {
        return;
    }
    (void)Guarded([&] { driver_->WaitForReceived(static_cast<std::uint32_t>(std::min<TMillis>(ms, 1000))); });
}
