#pragma once

#include "MessageBoxFlags.h"
#include "TDialogBox.h"
#include "Translate.h"

#include <memory>
#include <string>

// How the application controller speaks to the user: through the program's dialog box, when
// there is one.

/// Shows a text as it is, with an OK button.
inline void ShowApplicationText(unsigned char type, const std::string& text) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(type, text, MB_OK);
    }
}

/// Shows the text of a key in the current language; the placeholders registered on the
/// dialog box just before are filled in.
inline void ShowApplicationMessage(unsigned char type, const std::string& key) {
    ShowApplicationText(type, Translate(key));
}
