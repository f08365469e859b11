#pragma once

#include "TGuiUstawCzas.h"
#include "TLogicWindowShell.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TIlxVarkBitBtn;
class TIlxVarkLabel;

/// The service-interval window, shown modally: the distance to the next service and the
/// kilometres per hour give the service time that "Set" writes to the controller.
class TFormUstawCzas : public TLogicWindowShell<TGuiUstawCzas> {
public:
    explicit TFormUstawCzas(QWidget* owner);

    TIlxVarkLabel* IlxVarkLabel1;
    QComboBox* ComboBox1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* EditKilometry;
    TIlxVarkLabel* IlxVarkLabel2;
    QLabel* LabelH;
    QLabel* LabelM;
    QLabel* LabelS;
    TIlxVarkBitBtn* UstawButton;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The service time is computed and written from the window's handlers only.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
};
