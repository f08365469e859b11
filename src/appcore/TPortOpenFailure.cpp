#include "TPortOpenFailure.h"

#include <cerrno>
#include <cstring>

namespace {

// One pass over the template, each placeholder filled once: the values are the system's texts
// and may hold anything, a placeholder among it.
std::string Fill(const std::string& text, const TPortOpenFailure& failure) {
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
            out += failure.reason;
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

std::string PortOpenFailureText(const TPortOpenFailure& failure, const std::string& lineText,
                                const std::string& permissionHint) {
    std::string text = Fill(lineText, failure);
    if (IsPermissionError(failure.reason)) {
        text += "\n" + permissionHint;
    }
    return text;
}
