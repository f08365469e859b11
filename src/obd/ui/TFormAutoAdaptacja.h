#pragma once

#include "TGuiAutoAdaptacja.h"
#include "TLogicWindowShell.h"

class QRadioButton;

/// The auto-adaptation window, shown without blocking. Its two adaptation choices are shown
/// only in editions that have the windows they lead to.
class TFormAutoAdaptacja : public TLogicWindowShell<TGuiAutoAdaptacja> {
public:
    explicit TFormAutoAdaptacja(QWidget* owner);

    /// Shows the window without blocking, in its normal state.
    void ShowNormal();
    /// The window's translator and those of its child windows take the language file.
    void SetLanguageFileName(const std::string& path) override;

    QRadioButton* RadioButtonAdaptacjaOBD;
    QRadioButton* RadioButtonAdaptacjaUVO2;
};
