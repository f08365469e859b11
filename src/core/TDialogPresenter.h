#pragma once

#include <string>

/// Shows the boxes that the dialog box has composed. The program presents them with
/// Qt message boxes; tests record them and answer from a script.
class TDialogPresenter {
public:
    virtual ~TDialogPresenter() = default;

    /// Shows a modal box with the text, the caption and the Windows message-box flags
    /// (buttons, icon, default button, MB_TOPMOST) and returns the Windows id of the
    /// button that was pressed (IDOK, IDYES, IDNO ...).
    virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;

    /// The title of the application: the caption of boxes of type 4.
    [[nodiscard]] virtual std::string ApplicationTitle() const = 0;
};
