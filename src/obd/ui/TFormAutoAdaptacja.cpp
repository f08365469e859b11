#include "TFormAutoAdaptacja.h"

#include <QRadioButton>
#include <QVBoxLayout>

TFormAutoAdaptacja::TFormAutoAdaptacja(QWidget* owner)
    : TLogicWindowShell("TFormAutoAdaptacja", TKind::Form, owner) {
    auto* layout = new QVBoxLayout(this);
    RadioButtonAdaptacjaOBD = new QRadioButton(this);
    RadioButtonAdaptacjaOBD->setObjectName(QStringLiteral("RadioButtonAdaptacjaOBD"));
    RadioButtonAdaptacjaUVO2 = new QRadioButton(this);
    RadioButtonAdaptacjaUVO2->setObjectName(QStringLiteral("RadioButtonAdaptacjaUVO2"));
    layout->addWidget(RadioButtonAdaptacjaOBD);
    layout->addWidget(RadioButtonAdaptacjaUVO2);
    layout->addStretch();
}

void TFormAutoAdaptacja::ShowNormal() {
    show();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void TFormAutoAdaptacja::SetLanguageFileName(const std::string& path) {
    TLogicWindowShell::SetLanguageFileName(path);
    // The brand controller's language fan-out leaves the OBD windows to this one.
    if (TProgramWindow* codes = FindProgramWindow("TFormBledyOBD")) {
        codes->SetLanguageFileName(path);
    }
}
