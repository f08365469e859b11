/*
 * Turns Windows message-box flags into a modal Qt message box and the pressed button back into a
 * Windows button number. BuildBox reads the flags through the helpers below, and MessageBox runs
 * the finished box and maps its result with ButtonId. No state is kept between calls.
 */
#include "TQtDialogPresenter.h"

#include "MessageBoxFlags.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>

#include <utility>
#include <vector>

namespace {

using Button = QMessageBox::StandardButton;

// The buttons of each Windows button set, in the order that the default-button flags count.
std::vector<Button> ButtonsOf(int flags) {
    // An unknown button set falls to a lone OK, so the list has at least one entry; BuildBox
    // relies on that when it picks the default button.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE:
        return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO:
        return {QMessageBox::Yes, QMessageBox::No};
    case MB_RETRYCANCEL:
        return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
        return {QMessageBox::Ok};
    }
}

QMessageBox::Icon IconOf(int flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ButtonId(Button button) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        // Cancel, or the box was closed without a button.
        return IDCANCEL;
    }
}

} // namespace

std::unique_ptr<QMessageBox> TQtDialogPresenter::BuildBox(const std::string& text, const std::string& caption,
                                                          int flags) {
    auto box = std::make_unique<QMessageBox>();
    // Set so that Qt does not guess the format: a message that contains markup shows it as typed.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    box->setWindowTitle(QString::fromStdString(caption));
    box->setIcon(IconOf(flags));
    box->setWindowModality(Qt::ApplicationModal);
    if ((flags & MB_TOPMOST) != 0) {
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    const std::vector<Button> buttons = ButtonsOf(flags);
    for (const Button button : buttons) {
        box->addButton(button);
    }
    // The default-button field counts from zero in steps of 0x100: 0x100 shifted right by 8 gives
    // 1, the No of a Yes/No box. An index past the set, such as 2 with two buttons, falls back to
    // the first button.
    const auto defaultIndex = static_cast<std::size_t>((flags & MB_DEFMASK) >> 8);
    box->setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);
    return box;
}

int TQtDialogPresenter::MessageBox(const std::string& text, const std::string& caption, int flags) {
    const std::unique_ptr<QMessageBox> box = BuildBox(text, caption, flags);
    box->exec();
    // Null when the box ended without a button; that counts as Cancel below.
    QAbstractButton* clicked = box->clickedButton();
    return clicked != nullptr ? ButtonId(box->standardButton(clicked)) : IDCANCEL;
}

std::string TQtDialogPresenter::ApplicationTitle() const {
    return QGuiApplication::applicationDisplayName().toStdString();
}
