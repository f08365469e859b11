/*
 * Fetches the program's dialog box, fills in the optional argument and shows the text with an OK
 * button; without a box both functions return silently.
 */
#include "RecordingMessages.h"

#include "MessageBoxFlags.h"
#include "TDialogBox.h"
#include "Translate.h"

namespace osc {

void ShowMessage(unsigned char type, const std::string& key, const std::optional<std::string>& argument) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!box) {
        return;
    }
    // Presence decides, not content: an empty string that is passed still counts as an argument.
    if (argument) {
        box->AddTextArg("%s", *argument);
    }
    (void)box->Show(type, Translate(key), MB_OK);
}

void ShowFailure(const std::string& text) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(TDialogBox::Error, text, MB_OK);
    }
}

} // namespace osc
