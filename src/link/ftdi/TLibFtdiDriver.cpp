/*
 * Turns the driver interface's calls into libftdi calls on one open converter, and lists the
 * attached converters through short-lived contexts of their own. Setup calls and writes go
 * straight to the library under contextLock_. Received bytes take another path: ReadLoop fetches
 * them on its thread and appends them to received_ under receivedLock_, from where Read takes
 * them. OpenBySerialNumber has to succeed before any transfer or setup call does, and the first
 * Read or GetQueueStatus after it starts the thread. Close and a receive purge join that thread
 * before they touch the context.
 */
#include "TLibFtdiDriver.h"

#include "Exception.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Statuses of our own, apart from libftdi's and libusb's negative codes.
constexpr TFtdiDriver::TStatus kNotOpen = -1001;
constexpr TFtdiDriver::TStatus kAlreadyOpen = -1002;
constexpr TFtdiDriver::TStatus kNotFound = -1003;
constexpr TFtdiDriver::TStatus kBadArgument = -1004;
// Given by Read and GetQueueStatus once the reader thread has ended on an error, so the caller's
// thread learns of it at its next look.
constexpr TFtdiDriver::TStatus kLineLost = -1005;

// One read asks for at most this much, so that bytes reach the port soon after they came.
constexpr int kReadChunk = 512;
// Longer than any latency timer: a converter that is there answers every ask before this.
constexpr int kReadAskTimeoutMs = 100;
// Received bytes that nobody takes are kept only up to this amount.
constexpr std::size_t kReceivedLimit = 1 << 20;
// A USB string descriptor is at most 255 bytes, 2 of them header, which leaves 126 UTF-16 units;
// as single characters with a terminator they fit.
constexpr int kStringSize = 256;

// The caller owns the context and must release it with ftdi_free. Raising here, instead of giving
// a status, marks a library that cannot work at all.
ftdi_context* NewContext() {
    ftdi_context* context = ftdi_new();
    if (context == nullptr) {
        throw Exception("libftdi cannot be set up (no access to USB)");
    }
    // Give the converter back to the system's serial driver when we close it.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    return context;
}

// A context of its own for listing, so that listing never disturbs the open converter.
template <class TUse> TFtdiDriver::TStatus WithDeviceList(std::string& errorText, TUse use) {
    std::unique_ptr<ftdi_context, void (*)(ftdi_context*)> lister(NewContext(), ftdi_free);
    ftdi_device_list* list = nullptr;
    // Vendor and product 0 make libftdi look for its own list of default FTDI ids. The result is a
    // count, so 0 is a success: `use` then gets a null list and its loop simply does not run.
    const int found = ftdi_usb_find_all(lister.get(), &list, 0, 0);
    if (found < 0) {
        errorText = ftdi_get_error_string(lister.get());
        return found;
    }
    use(lister.get(), list);
    ftdi_list_free(&list);
    return 0;
}

/// Why the system will not open the converter's USB device; empty when it would. libftdi
/// keeps no reason when the device refuses to open ("libusb_open() failed"); libusb, asked
/// itself, gives it, and a refusal for lack of rights is told in the system's own words.
std::string OpenRefusal(libusb_device* device) {
    // Opens the device only as a probe and closes it at once. An empty answer therefore means that
    // the earlier failure had some other cause than opening.
    libusb_device_handle* handle = nullptr;
    const int result = libusb_open(device, &handle);
    if (result == 0) {
        libusb_close(handle);
        return {};
    }
    return result == LIBUSB_ERROR_ACCESS ? std::string(std::strerror(EACCES))
                                         : std::string(libusb_strerror(result));
}

/// libftdi's text of a failure on the converter, with the system's reason where its USB
/// device refused to open.
std::string FailureText(ftdi_context* context, libusb_device* device) {
    // The probe goes directly to libusb and leaves the context's error text as it was. A refusal
    // for lack of rights reads, for instance, "libusb_open() failed (Permission denied)".
    const std::string refusal = OpenRefusal(device);
    const std::string text = ftdi_get_error_string(context);
    return refusal.empty() ? text : text + " (" + refusal + ")";
}

// One string descriptor of a converter; empty when it cannot be read, with the reason in
// `problem` when one is asked for (finding it opens the converter's USB device once more).
std::string ReadString(ftdi_context* context, libusb_device* device, bool serialNumber,
                       std::string* problem = nullptr) {
    char text[kStringSize] = {};
    // Null pointers with length 0 tell libftdi to skip the strings not wanted, so a converter with
    // an unreadable description can still give its serial number.
    const int result = serialNumber
                           ? ftdi_usb_get_strings(context, device, nullptr, 0, nullptr, 0, text, kStringSize)
                           : ftdi_usb_get_strings(context, device, nullptr, 0, text, kStringSize, nullptr, 0);
    if (result != 0) {
        if (problem != nullptr) {
            *problem = FailureText(context, device);
        }
        return {};
    }
    return text;
}

} // namespace

TLibFtdiDriver::~TLibFtdiDriver() {
    // Closing first also joins the reader thread. Destroying a std::thread that is still joinable
    // would end the program, and the thread must not use the context after ftdi_free.
    if (open_) {
        (void)Close();
    }
    if (context_ != nullptr) {
        ftdi_free(context_);
    }
}

// Made at the first open, so constructing the driver needs no USB access; the exception of
// NewContext comes out of OpenBySerialNumber instead. The other methods use context_ directly,
// which holds because they check open_ first. Close keeps the context for the next open.
ftdi_context* TLibFtdiDriver::Context() {
    if (context_ == nullptr) {
        context_ = NewContext();
    }
    return context_;
}

// Hands the status back so that a caller can record the text and return in one statement. A later
// success does not clear the text.
TFtdiDriver::TStatus TLibFtdiDriver::Fail(TStatus status, const std::string& text) {
    errorText_ = text;
    return status;
}

// Folds zero and positive results into 0. The error string belongs to the context's latest call,
// so callers still hold contextLock_ here; otherwise the reader thread could replace it in
// between.
TFtdiDriver::TStatus TLibFtdiDriver::Check(int result) {
    if (result < 0) {
        return Fail(result, ftdi_get_error_string(context_));
    }
    return 0;
}

TFtdiDriver::TStatus TLibFtdiDriver::OpenBySerialNumber(const std::string& serialNumber) {
    if (open_) {
        return Fail(kAlreadyOpen, "A converter is already open");
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    ftdi_context* context = Context();
    ftdi_device_list* list = nullptr;
    const int found = ftdi_usb_find_all(context, &list, 0, 0);
    if (found < 0) {
        return Check(found);
    }
    libusb_device* match = nullptr;
    std::string unreadable;
    // Stops at the first exact match. A converter that cannot be read is passed over, since the
    // wanted one may come later; the reason of the last such converter is used only if nothing
    // matches.
    for (ftdi_device_list* entry = list; entry != nullptr && match == nullptr; entry = entry->next) {
        char text[kStringSize] = {};
        if (ftdi_usb_get_strings(context, entry->dev, nullptr, 0, nullptr, 0, text, kStringSize) != 0) {
            unreadable = FailureText(context, entry->dev);
        } else if (serialNumber == text) {
            match = entry->dev;
        }
    }
    TStatus status = kNotFound;
    if (match != nullptr) {
        // Check stores libftdi's bare text first; on failure the fuller text with the system's
        // reason replaces it.
        status = Check(ftdi_usb_open_dev(context, match));
        if (status != 0) {
            errorText_ = FailureText(context, match);
        }
    } else if (unreadable.empty()) {
        (void)Fail(kNotFound, "Device not found");
    } else {
        (void)Fail(kNotFound, "Device not found; a converter could not be read: " + unreadable);
    }
    // The list holds the references that keep its devices valid, so opening the match and asking
    // for its failure reason must both come before this.
    ftdi_list_free(&list);
    if (status != 0) {
        return status;
    }
    open_ = true;
    // Bounds how long an ask to a silent converter keeps the reader inside the library, and with
    // it how long a write or Close waits for the reader.
    context->usb_read_timeout = kReadAskTimeoutMs;
    (void)ftdi_read_data_set_chunksize(context, kReadChunk);
    // No reader runs yet, as it starts only while open_ is set. Clearing here keeps bytes and a
    // failure of the previous connection out of the new one.
    std::lock_guard<std::mutex> lock(receivedLock_);
    received_.clear();
    readerFailed_ = false;
    return 0;
}

TFtdiDriver::TStatus TLibFtdiDriver::SetBaudRate(std::uint32_t baud) {
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    // libftdi takes an int, so a rate above 2147483647 would turn negative in the cast: 3000000000
    // is refused here, before the converter is touched.
    if (baud == 0 || baud > INT_MAX) {
        return Fail(kBadArgument, "Unsupported baud rate");
    }
    return Check(ftdi_set_baudrate(context_, static_cast<int>(baud)));
}

TFtdiDriver::TStatus TLibFtdiDriver::SetLineFormat(std::uint8_t dataBits, TFtdiStopBits stopBits,
                                                   TFtdiParity parity) {
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    if (dataBits != 7 && dataBits != 8) {
        return Fail(kBadArgument, "Unsupported number of data bits");
    }
    const ftdi_bits_type bits = dataBits == 7 ? BITS_7 : BITS_8;
    const ftdi_stopbits_type stop = stopBits == TFtdiStopBits::Two ? STOP_BIT_2 : STOP_BIT_1;
    ftdi_parity_type check = NONE;
    if (parity == TFtdiParity::Odd) {
        check = ODD;
    } else if (parity == TFtdiParity::Even) {
        check = EVEN;
    }
    return Check(ftdi_set_line_property(context_, bits, stop, check));
}

TFtdiDriver::TStatus TLibFtdiDriver::SetFlowControl(TFtdiFlowControl flow, std::uint8_t xon,
                                                    std::uint8_t xoff) {
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    switch (flow) {
    case TFtdiFlowControl::RtsCts:
        return Check(ftdi_setflowctrl(context_, SIO_RTS_CTS_HS));
    case TFtdiFlowControl::DtrDsr:
        return Check(ftdi_setflowctrl(context_, SIO_DTR_DSR_HS));
    case TFtdiFlowControl::XonXoff:
        return Check(ftdi_setflowctrl_xonxoff(context_, xon, xoff));
    case TFtdiFlowControl::None:
        break;
    }
    return Check(ftdi_setflowctrl(context_, SIO_DISABLE_FLOW_CTRL));
}

TFtdiDriver::TStatus TLibFtdiDriver::PollModemStatus() {
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    unsigned short status = 0;
    return Check(ftdi_poll_modem_status(context_, &status));
}

// The time-out is stored in the context without asking the converter, and larger values are cut to
// INT_MAX. libusb takes 0 as no limit.
TFtdiDriver::TStatus TLibFtdiDriver::SetTimeouts(std::uint32_t /*readMs*/, std::uint32_t writeMs) {
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    // Reads never wait at all: they take what the reader thread collected.
    context_->usb_write_timeout = static_cast<int>(std::min<std::uint32_t>(writeMs, INT_MAX));
    return 0;
}

TFtdiDriver::TStatus TLibFtdiDriver::SetLatencyTimer(std::uint8_t ms) {
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    return Check(ftdi_set_latency_timer(context_, ms));
}

// A receive purge leaves the reader stopped until the next Read or GetQueueStatus starts it again.
// It must be joined before either lock is taken: ReadLoop needs both in turn, and joining while
// holding one could wait forever. A purge of the transmit side alone leaves the reader running.
TFtdiDriver::TStatus TLibFtdiDriver::Purge(bool receive, bool transmit) {
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    if (receive) {
        // libftdi's own read buffer belongs to the reader thread while it runs.
        StopReader();
        std::lock_guard<std::mutex> lock(receivedLock_);
        received_.clear();
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    if (receive && transmit) {
        return Check(ftdi_tcioflush(context_));
    }
    if (receive) {
        return Check(ftdi_tciflush(context_));
    }
    if (transmit) {
        return Check(ftdi_tcoflush(context_));
    }
    return 0;
}

TFtdiDriver::TStatus TLibFtdiDriver::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
    got = 0;
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    StartReader();
    std::lock_guard<std::mutex> lock(receivedLock_);
    // Takes the oldest bytes and does not wait for more: with 10 collected and a count of 64, got
    // is 10 and the status 0. Nothing collected is also a success, with got 0, unless the reader
    // has failed.
    const std::size_t n = std::min<std::size_t>(count, received_.size());
    std::copy_n(received_.begin(), n, buffer);
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(n));
    got = static_cast<std::uint32_t>(n);
    if (n == 0 && readerFailed_) {
        return Fail(kLineLost, readerError_);
    }
    return 0;
}

TFtdiDriver::TStatus TLibFtdiDriver::Write(const std::uint8_t* buffer, std::uint32_t count,
                                           std::uint32_t& written) {
    written = 0;
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    // A count beyond INT_MAX is cut, so a successful call can report fewer bytes written than
    // asked for; the caller has to look at `written`.
    const int result =
        ftdi_write_data(context_, buffer, static_cast<int>(std::min<std::uint32_t>(count, INT_MAX)));
    if (result < 0) {
        return Check(result);
    }
    written = static_cast<std::uint32_t>(result);
    return 0;
}

TFtdiDriver::TStatus TLibFtdiDriver::GetQueueStatus(std::uint32_t& receiveQueue) {
    receiveQueue = 0;
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    StartReader();
    std::lock_guard<std::mutex> lock(receivedLock_);
    // Bytes collected before the line was lost are still reported; the failure shows only once
    // they have been taken.
    if (received_.empty() && readerFailed_) {
        return Fail(kLineLost, readerError_);
    }
    receiveQueue = static_cast<std::uint32_t>(received_.size());
    return 0;
}

TFtdiDriver::TStatus TLibFtdiDriver::Close() {
    if (!open_) {
        return Fail(kNotOpen, "No converter is open");
    }
    // Joined before contextLock_ is taken, because the reader needs that lock to finish its ask.
    // open_ is cleared whatever ftdi_usb_close answers, so a failed close does not block the next
    // open.
    StopReader();
    open_ = false;
    const std::lock_guard<std::mutex> contextGuard(contextLock_);
    return Check(ftdi_usb_close(context_));
}

TFtdiDriver::TStatus TLibFtdiDriver::CountDevices(std::uint32_t& count) {
    count = 0;
    // Counting reads no strings, so converters whose device refuses to open are counted too.
    return WithDeviceList(errorText_, [&count](ftdi_context*, ftdi_device_list* list) {
        for (ftdi_device_list* entry = list; entry != nullptr; entry = entry->next) {
            ++count;
        }
    });
}

TFtdiDriver::TStatus TLibFtdiDriver::ListSerialNumbers(std::vector<std::string>& serialNumbers) {
    serialNumbers.clear();
    listingProblem_.clear();
    // Each converter gets one entry, readable or not, so positions stay aligned: with the second
    // of three unreadable, the result is a serial number, an empty string, a serial number. Once a
    // reason is stored, later failures pass null and skip the extra probe.
    return WithDeviceList(errorText_, [this, &serialNumbers](ftdi_context* context, ftdi_device_list* list) {
        for (ftdi_device_list* entry = list; entry != nullptr; entry = entry->next) {
            // The first converter that cannot be read tells why.
            serialNumbers.push_back(
                ReadString(context, entry->dev, true, listingProblem_.empty() ? &listingProblem_ : nullptr));
        }
    });
}

std::string TLibFtdiDriver::GetListingProblem() const {
    return listingProblem_;
}

TFtdiDriver::TStatus TLibFtdiDriver::ListDescriptions(std::vector<std::string>& descriptions) {
    descriptions.clear();
    // A separate scan from that of ListSerialNumbers, so positions in the two lists correspond
    // only while the same converters stay attached.
    return WithDeviceList(errorText_, [&descriptions](ftdi_context* context, ftdi_device_list* list) {
        for (ftdi_device_list* entry = list; entry != nullptr; entry = entry->next) {
            descriptions.push_back(ReadString(context, entry->dev, false));
        }
    });
}

std::string TLibFtdiDriver::GetErrorText() const {
    return errorText_;
}

// A reader that ended on an error stays joinable, so it is not started again until StopReader has
// joined it. The stop flag is reset before the thread exists, or the new loop could end at once.
void TLibFtdiDriver::StartReader() {
    if (!open_ || reader_.joinable()) {
        return;
    }
    stopReader_ = false;
    reader_ = std::thread(&TLibFtdiDriver::ReadLoop, this);
}

void TLibFtdiDriver::StopReader() {
    if (!reader_.joinable()) {
        return;
    }
    stopReader_ = true;
    reader_.join();
}

// Alternates between the two locks and does not hold them together: contextLock_ for the ask,
// receivedLock_ for storing. Read can thus take collected bytes while an ask is still waiting on
// the converter.
void TLibFtdiDriver::ReadLoop() {
    std::vector<unsigned char> chunk(kReadChunk);
    while (!stopReader_) {
        int n = 0;
        std::string error;
        {
            const std::lock_guard<std::mutex> contextGuard(contextLock_);
            n = ftdi_read_data(context_, chunk.data(), kReadChunk);
            // The text is copied under the same lock as the read, before another call on the
            // context can overwrite it. A time-out only means that the converter had no answer
            // yet, and the loop asks again.
            if (n < 0 && n != LIBUSB_ERROR_TIMEOUT) {
                error = ftdi_get_error_string(context_);
            }
        }
        if (n == LIBUSB_ERROR_TIMEOUT) {
            continue;
        }
        std::lock_guard<std::mutex> lock(receivedLock_);
        if (n < 0) {
            // The converter went away or stopped answering: the port sees it as closed.
            readerFailed_ = true;
            readerError_ = error;
            receivedSignal_.notify_all();
            return;
        }
        received_.insert(received_.end(), chunk.begin(), chunk.begin() + n);
        // Drops the oldest bytes first: 1048576 held plus 512 new ones make 1049088, so the first
        // 512 go.
        if (received_.size() > kReceivedLimit) {
            received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(
                                                                       received_.size() - kReceivedLimit));
        }
        if (n > 0) {
            receivedSignal_.notify_all();
        }
    }
}

void TLibFtdiDriver::WaitForReceived(std::uint32_t ms) {
    std::unique_lock<std::mutex> lock(receivedLock_);
    if (!reader_.joinable()) {
        // Nothing collects bytes now: a read asks the converter itself.
        return;
    }
    // The wait releases receivedLock_ so that ReadLoop can store bytes. The condition is tested
    // before sleeping, so waiting bytes or a failed reader end the call at once, and a wake-up
    // without cause does not.
    receivedSignal_.wait_for(lock, std::chrono::milliseconds(ms),
                             [this] { return !received_.empty() || readerFailed_ || stopReader_; });
}
