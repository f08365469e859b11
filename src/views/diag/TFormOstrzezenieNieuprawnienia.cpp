/*
 * Builds a fixed-size yellow dialog with a warning, a question and two answer buttons, and steers
 * stray key presses towards Cancel. The constructor creates and lays out the controls, then hands
 * the form and both buttons to the GUI logic. From then on the logic is told of each show event,
 * while Enter is turned into a click on Cancel here.
 */
#include "TFormOstrzezenieNieuprawnienia.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"

#include <QBoxLayout>
#include <QKeyEvent>

namespace {

// Gives both answers the same size and bold face. They answer a question and carry no parameter
// number, so sending a command on click is switched off.
TIlxVarkBitBtn* DialogButton(TIlxVarkBitBtn* button, const char* name, const char* key) {
    button->setObjectName(QLatin1String(name));
    button->SetSendCommandOnClick(false);
    button->SetCaptionTranslate(key);
    button->setFixedSize(96, 26);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    return button;
}

} // namespace

TFormOstrzezenieNieuprawnienia::TFormOstrzezenieNieuprawnienia(QWidget* owner)
    : TLogicWindowShell("TFormOstrzezenieNieuprawnienia", TKind::Form, owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(562, 173);
    setAutoFillBackground(true);
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    setPalette(yellow);

    IlxVarkLabel1 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel1->setObjectName("IlxVarkLabel1");
    IlxVarkLabel1->setAlignment(Qt::AlignCenter);
    IlxVarkLabel1->setWordWrap(true);
    QFont warning = IlxVarkLabel1->font();
    warning.setBold(true);
    warning.setPixelSize(16);
    IlxVarkLabel1->setFont(warning);
    QPalette black = IlxVarkLabel1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    IlxVarkLabel1->setPalette(black);
    IlxVarkLabel1->SetCaptionTranslate("1301");

    IlxVarkLabel2 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel2->setObjectName("IlxVarkLabel2");
    IlxVarkLabel2->setAlignment(Qt::AlignCenter);
    QFont question = IlxVarkLabel2->font();
    question.setPixelSize(16);
    IlxVarkLabel2->setFont(question);
    IlxVarkLabel2->SetCaptionTranslate("1302");

    ButtonOK = DialogButton(Attach(new TIlxVarkBitBtn(this)), "ButtonOK", "1303");
    ButtonCancel = DialogButton(Attach(new TIlxVarkBitBtn(this)), "ButtonCancel", "1304");
    // In a Qt dialog a focused auto-default button becomes the default one, so OK has this off and
    // cannot take the default from Cancel. A button without it also passes Enter on to its parent,
    // which is how the key reaches keyPressEvent while OK has the focus.
    ButtonOK->setAutoDefault(false);
    ButtonCancel->setAutoDefault(true);
    ButtonCancel->setDefault(true);

    // The warning takes what the question and the buttons leave, so the lines never meet.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(18);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch();
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 7);
    rows->setSpacing(4);
    rows->addWidget(IlxVarkLabel1, 1);
    rows->addWidget(IlxVarkLabel2);
    rows->addLayout(buttons);

    // Comes last because the button members have no initial value until both are created above.
    GetGuiLogic().SetForm(this);
    GetGuiLogic().SetButtons(ButtonOK, ButtonCancel);
}

// The title belongs to no caption control, so it is translated here at each bind; the model plays
// no part in it.
void TFormOstrzezenieNieuprawnienia::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("1300")));
}

void TFormOstrzezenieNieuprawnienia::showEvent(QShowEvent* event) {
    // Qt also sends a show event when a minimised window is restored, so the logic may be told
    // more than once per opening.
    TLogicWindowShell::showEvent(event);
    GetGuiLogic().OnFormShow();
}

void TFormOstrzezenieNieuprawnienia::keyPressEvent(QKeyEvent* event) {
    // Enter answers with the default button, Cancel, wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base handler keeps one key press to one answer.
        ButtonCancel->click();
        return;
    }
    TLogicWindowShell::keyPressEvent(event);
}
