#pragma once

#include "TGuiOstrzezenieNieuprawnienia.h"
#include "TLogicWindowShell.h"

class TIlxVarkBitBtn;
class TIlxVarkLabel;

/// The yellow warning that the controller registers every connection and that changes made
/// by unauthorised persons can void the warranty, with the question whether to continue.
class TFormOstrzezenieNieuprawnienia : public TLogicWindowShell<TGuiOstrzezenieNieuprawnienia> {
public:
    explicit TFormOstrzezenieNieuprawnienia(QWidget* owner);

    TIlxVarkLabel* IlxVarkLabel1;
    TIlxVarkLabel* IlxVarkLabel2;
    TIlxVarkBitBtn* ButtonOK;
    TIlxVarkBitBtn* ButtonCancel;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The warning is opened by the controller logic's event, never by a refresh.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
