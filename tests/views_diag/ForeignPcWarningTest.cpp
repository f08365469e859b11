// The warning about settings changed from another PC, answered in each of its three ways while
// the controller logic checks whether it may write.

#include "DiagRig.h"
#include "RegisterTestRig.h"
#include "TFormOstrzezenieNieuprawnienia.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Each test asks the controller logic whether it may write, which opens the warning and waits in
// it, so the answer must be in place first: a WhenShown installed beforehand acts from inside that
// wait and counts the showings. The fixture prepares a register that provokes the question, and
// the tests then compare the returned permission with the state of the window, the link and the
// ending program. A second query in a test proves whether the warning comes back.
class ForeignPcWarning : public RegisterRig {
protected:
    void SetUp() override {
        RegisterRig::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The foreign entry, one hour old, has to be in the image before ReadImage, or the model
        // would not hold it when the logic checks.
        SetArea(620, wallNow.addSecs(-3600), kForeignPc);
        ReadImage();
        RecordConnection();
        form = std::make_unique<TFormOstrzezenieNieuprawnienia>(nullptr);
        // The pointer has an empty owner, so the form never frees the model; the fixture keeps it.
        form->SetVirtualVark({std::shared_ptr<void>(), model.get()});
    }
    void TearDown() override {
        // The form goes first, while the model it points to still exists.
        form.reset();
        RegisterRig::TearDown();
    }
    [[nodiscard]] TGuiOstrzezenieNieuprawnienia& Warning() const { return form->GetGuiLogic(); }

    std::unique_ptr<TFormOstrzezenieNieuprawnienia> form;
};

TEST_F(ForeignPcWarning, OkAllowsWritingAndTheWarningDoesNotReturn) {
    QWidget* focused = nullptr;
    WhenShown answer(form.get(), [&] {
        // Focus is noted before the click, while the window is still up.
        focused = form->focusWidget();
        form->ButtonOK->click();
    });
    // This call returns only after the answer has closed the window.
    EXPECT_TRUE(Logic().IsWritingAllowed());
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(focused, form->ButtonCancel) << "Enter means Cancel";
    EXPECT_TRUE(form->ButtonCancel->isDefault());
    EXPECT_FALSE(form->isVisible());

    EXPECT_TRUE(Logic().IsWritingAllowed());
    EXPECT_EQ(answer.shown, 1);
}

TEST_F(ForeignPcWarning, EnterCancelsAndTheProgramEnds) {
    // The key goes to whichever control has the focus, so this covers the real path of Enter and
    // not a direct click on Cancel.
    WhenShown answer(form.get(), [&] { QTest::keyClick(form->focusWidget(), Qt::Key_Return); });
    EXPECT_FALSE(Logic().IsWritingAllowed());
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Warning().IsTerminating());
    EXPECT_FALSE(model->IsConnected()) << "the link went with the refusal";

    // While the program ends the warning stays away.
    (void)Logic().IsWritingAllowed();
    EXPECT_EQ(answer.shown, 1);
}

// Closed by the title bar, writing stays refused: a link that can neither read nor write is
// lost at once, so the warning has nothing left to ask about.
TEST_F(ForeignPcWarning, ClosedByTheTitleBarWritingStaysRefusedAndTheLinkIsLost) {
    EventCount lost;
    lost.Attach(Logic().OnLinkLost);
    WhenShown answer(form.get(), [&] { form->close(); });
    EXPECT_FALSE(Logic().IsWritingAllowed());
    EXPECT_EQ(answer.shown, 1);
    // Unlike Cancel, closing refuses the writing without ending the program.
    EXPECT_FALSE(Warning().IsTerminating());
    EXPECT_EQ(lost.count, 1);
    EXPECT_FALSE(model->IsConnected());
    EXPECT_TRUE(model->GetMainQueue().IsBlocked());

    (void)Logic().IsWritingAllowed();
    EXPECT_EQ(answer.shown, 1);
    // The second query neither asks again nor reports the loss twice.
    EXPECT_EQ(lost.count, 1);
}

TEST_F(ForeignPcWarning, ASecondWarningWhileTheWindowIsUpIsIgnored) {
    WhenShown answer(form.get(), [&] {
        // This runs inside the first warning's wait; a nested showing would raise the count to 2.
        Warning().ShowWarning();
        form->ButtonOK->click();
    });
    EXPECT_TRUE(Logic().IsWritingAllowed());
    EXPECT_EQ(answer.shown, 1);
}

TEST_F(ForeignPcWarning, CaptionAndTextsComeFromTheirKeys) {
    EXPECT_EQ(form->windowTitle().toStdString(), form->GetLangTranslator().Translate("1300"));
    EXPECT_EQ(form->IlxVarkLabel1->text().toStdString(), form->GetLangTranslator().Translate("1301"));
    EXPECT_EQ(form->ButtonCancel->text().toStdString(), form->GetLangTranslator().Translate("1304"));
    EXPECT_EQ(form->size(), QSize(562, 173));
}

TEST(ForeignPcWarningBind, AModelOutsideTheGenerationTwoFamilyIsRefused) {
    TFormOstrzezenieNieuprawnienia form(nullptr);
    try {
        // The refusal is an exception thrown by the bind itself, before anything is shown.
        form.SetVirtualVark(std::make_shared<ConnectionOnlyModel>(false));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& failure) {
        EXPECT_STREQ(failure.what(), "error! TFormOstrzezenieNieuprawnienia");
    }
}

} // namespace
