/*
 * Turns the recorder's last error record into the warning to show and the moment to acknowledge
 * it, with the decision kept apart from the reading so that it needs no link.
 */
#include "TRecorderErrorNotice.h"

#include "MessageBoxFlags.h"
#include "TRecorderLink.h"
#include "TRecordingsList.h"

std::optional<TRecorderErrorNotice> TRecorderErrorNotice::For(int code, const std::string& text) {
    if (code == 0) {
        return std::nullopt;
    }
    TRecorderErrorNotice notice;
    if (code == kAcknowledgedAtOnceCode) {
        notice.key = "558";
        notice.buttons = MB_OK;
        notice.acknowledge = TAcknowledge::AtOnce;
        return notice;
    }
    notice.key = "557";
    notice.argument = TRecordingsList::Printable(text);
    notice.buttons = MB_YESNO;
    notice.acknowledge = TAcknowledge::OnYes;
    return notice;
}

std::optional<TRecorderErrorNotice> TRecorderErrorNotice::Read(TRecorderLink& link) {
    int code = 0;
    std::string text;
    // A failed read and code 0 both end in nothing, so the caller cannot tell them apart.
    if (!link.ReadLastError(code, text)) {
        return std::nullopt;
    }
    return For(code, text);
}
