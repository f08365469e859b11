#pragma once

#include <functional>
#include <string>

/// A port that the automatic search could not open, and why. During a search such a port
/// counts as "nothing found" without a box of its own; when the whole search finds nothing,
/// the first one is named under the "not connected" message, so that a technician without
/// access to the serial ports learns why.
struct TPortOpenFailure {
    std::string port;
    std::string reason;
    /// An FTDI USB converter rather than a serial port.
    bool usbConverter = false;
};

/// True when the reason is the system's refusal of access to the device.
[[nodiscard]] bool IsPermissionError(const std::string& reason);

/// The text key of the hint given with a permission error: how to get the rights to a serial
/// port ("801_Dialout") or to an FTDI USB converter ("801_FtdiRule").
[[nodiscard]] const char* PermissionHintKey(bool usbConverter);

/// The text key that says the reason in the program's language for the common causes (no such
/// device, access refused, port in use); empty for any other reason.
[[nodiscard]] std::string PortOpenReasonKey(const std::string& reason);

using TTranslateKey = std::function<std::string(const std::string&)>;

/// The reason as the user reads it: in the program's language for the common causes, the
/// system's own text otherwise (and always without `translate`); for a permission error
/// followed by `permissionHint` on a line of its own. For an FTDI converter (`usbConverter`)
/// a permission error in any of its driver's texts reads as the refusal of its USB device.
[[nodiscard]] std::string PortOpenReasonText(const std::string& reason, const std::string& permissionHint,
                                             const TTranslateKey& translate = {}, bool usbConverter = false);

/// The line that names the port and its reason: `lineText` with "%PORT%" and "%REASON%" filled
/// in (the reason as `PortOpenReasonText` gives it), followed, for a permission error, by
/// `permissionHint` on a line of its own.
[[nodiscard]] std::string PortOpenFailureText(const TPortOpenFailure& failure, const std::string& lineText,
                                              const std::string& permissionHint,
                                              const TTranslateKey& translate = {});
