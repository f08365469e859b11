#pragma once

#include "TDialogPresenter.h"

#include <memory>
#include <string>

class QMessageBox;

/// Shows the dialog box's boxes as modal Qt message boxes, with the buttons, icon, default
/// button and stay-on-top hint that the Windows message-box flags ask for.
class TQtDialogPresenter final : public TDialogPresenter {
public:
    int MessageBox(const std::string& text, const std::string& caption, int flags) override;
    [[nodiscard]] std::string ApplicationTitle() const override;

    /// The box that MessageBox shows for these arguments, not yet shown.
    [[nodiscard]] static std::unique_ptr<QMessageBox> BuildBox(const std::string& text,
                                                               const std::string& caption, int flags);
};
