/*
 * Checks both directions of the translation between Windows message-box flags and Qt. One test
 * hands flag combinations to BuildBox and inspects the box it returns; the other runs the blocking
 * MessageBox call and presses a button from a timer, to see which Windows id comes back.
 */
#include "TQtDialogPresenter.h"
#include "MessageBoxFlags.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Buttons = std::vector<QMessageBox::StandardButton>;

// Sorted by enum value, because QMessageBox lists its buttons in an order that can depend on the
// platform's layout.
Buttons ButtonsOf(const QMessageBox& box) {
    Buttons buttons;
    for (QAbstractButton* button : box.buttons()) {
        buttons.push_back(box.standardButton(button));
    }
    std::sort(buttons.begin(), buttons.end());
    return buttons;
}

TEST(QtDialogPresenterTest, FlagsChooseButtonsIconDefaultButtonAndStayOnTop) {
    struct Case {
        int flags;
        Buttons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
    };
    // The last row asks for a third default button where there are only two, and expects the
    // first, Retry, to be the default.
    const Case cases[] = {
        {MB_OK, {QMessageBox::Ok}, QMessageBox::NoIcon, QMessageBox::Ok},
        {MB_OKCANCEL | MB_ICONINFORMATION,
         {QMessageBox::Ok, QMessageBox::Cancel},
         QMessageBox::Information,
         QMessageBox::Ok},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::Question,
         QMessageBox::No},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::Warning,
         QMessageBox::Cancel},
        {MB_ABORTRETRYIGNORE | MB_ICONSTOP,
         {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
         QMessageBox::Critical,
         QMessageBox::Abort},
        {MB_RETRYCANCEL | MB_DEFBUTTON3,
         {QMessageBox::Retry, QMessageBox::Cancel},
         QMessageBox::NoIcon,
         QMessageBox::Retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        for (const int topmost : {0, MB_TOPMOST}) {
            const auto box =
                TQtDialogPresenter::BuildBox("line 1\n<b>line 2</b>", "Caption", c.flags | topmost);
            Buttons expected = c.buttons;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(ButtonsOf(*box), expected);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
            EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost != 0);
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            // The tags must come through literally: with PlainText the user sees "<b>" instead of
            // bold type.
            EXPECT_EQ(box->text(), "line 1\n<b>line 2</b>");
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->windowTitle(), "Caption");
        }
    }
}

TEST(QtDialogPresenterTest, ReturnsTheWindowsIdOfThePressedButton) {
    TQtDialogPresenter presenter;
    for (const auto& [button, id] : {std::pair{QMessageBox::Yes, IDYES}, std::pair{QMessageBox::No, IDNO}}) {
        // Queued before MessageBox is called, because that call returns only once a button is
        // pressed; the timer fires in the event loop the dialog runs. The init-capture copies the
        // structured binding, which C++17 does not let a lambda capture by name.
        QTimer::singleShot(0, [button = button] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                // Top-level widgets can include hidden boxes, so just the one on screen is
                // pressed.
                if (box != nullptr && box->isVisible()) {
                    box->button(button)->click();
                }
            }
        });
        EXPECT_EQ(presenter.MessageBox("Question?", "Caption", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST), id);
    }
}

} // namespace
