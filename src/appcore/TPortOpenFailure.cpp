#include "TPortOpenFailure.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// One pass over the template, each placeholder filled once: the values are the system's texts
// and may hold anything, a placeholder among it.
std::string Fill(const std::string& text, const TPortOpenFailure& failure, const std::string& reason) {
    std::string out;
    bool portDone = false;
    bool reasonDone = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!portDone && text.compare(i, 6, "%PORT%") == 0) {
            out += failure.port;
            i += 6;
            portDone = true;
        } else if (!reasonDone && text.compare(i, 8, "%REASON%") == 0) {
            out += reason;
            i += 8;
            reasonDone = true;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

bool IsPermissionError(const std::string& reason) {
    // The port keeps the system's own wording of the error.
    for (const int error : {EACCES, EPERM}) {
        if (reason.find(std::strerror(error)) != std::string::npos) {
            return true;
        }
    }
    return false;
}

const char* PermissionHintKey(bool usbConverter) {
    // A serial device belongs to the dialout group; a converter's USB device to root until a
    // udev rule gives it to a group of the user's.
    return usbConverter ? "801_FtdiRule" : "801_Dialout";
}

std::string PortOpenReasonKey(const std::string& reason) {
    // The port keeps the system's wording of the error; a text of its own is no common cause.
    static const std::pair<int, const char*> kCauses[] = {
        {ENOENT, "800_NoDevice"},   {ENODEV, "800_NoDevice"},  {ENXIO, "800_NoDevice"},
        {EACCES, "800_Permission"}, {EPERM, "800_Permission"}, {EBUSY, "800_Busy"},
    };
    for (const auto& [error, key] : kCauses) {
        if (reason == std::strerror(error)) {
            return key;
        }
    }
    return {};
}

namespace {

std::string ShownReason(const std::string& reason, const TTranslateKey& translate, bool usbConverter) {
    // The converter's driver says more than the system's words; what the technician needs to
    // know is that the USB device refused.
    const std::string key =
        usbConverter && IsPermissionError(reason) ? "800_UsbPermission" : PortOpenReasonKey(reason);
    return key.empty() || !translate ? reason : translate(key);
}

} // namespace

std::string PortOpenReasonText(const std::string& reason, const std::string& permissionHint,
                               const TTranslateKey& translate, bool usbConverter) {
    std::string text = ShownReason(reason, translate, usbConverter);
    if (IsPermissionError(reason)) {
        text += "\n" + permissionHint;
    }
    return text;
}

std::string PortOpenFailureText(const TPortOpenFailure& failure, const std::string& lineText,
                                const std::string& permissionHint, const TTranslateKey& translate) {
    std::string text = Fill(lineText, failure, ShownReason(failure.reason, translate, failure.usbConverter));
    if (IsPermissionError(failure.reason)) {
        text += "\n" + permissionHint;
    }
    return text;
}
