/*
 * Drives the dialog box class through a presenter that records boxes and plays back queued
 * answers, so no window is needed. A test registers placeholder values, calls Show and then reads
 * the text, caption and flags that reached the presenter. The translate hook, the default QLocale
 * and the globally installed box outlive a test, so whatever changes them has to put them back for
 * the tests that follow.
 */
#include "TDialogBox.h"
#include "MessageBoxFlags.h"
#include "RecordingDialogPresenter.h"
#include "Translate.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

class DialogBoxTest : public testing::Test {
protected:
    DialogBoxTest() {
        // The box takes ownership of the presenter, so the raw pointer is fetched before the move.
        // It is valid for as long as box lives.
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        box = std::make_unique<TDialogBox>(std::move(owned));
        // The angle brackets mark a caption that went through the translator: key 1401 comes out
        // as "<1401>", a fixed caption without brackets.
        SetTranslateHook([](const std::string& key) { return "<" + key + ">"; });
        QLocale::setDefault(QLocale::c());
    }
    ~DialogBoxTest() override {
        // An empty hook brings back the "err" answer, which TranslateTest expects at its start
        // whatever ran before it.
        SetTranslateHook({});
        QLocale::setDefault(QLocale::c());
    }

    // Needs at least one recorded box, so call it after Show or MessageBox; back() on an empty
    // container is undefined.
    [[nodiscard]] const RecordingDialogPresenter::Box& LastBox() const { return presenter->boxes.back(); }

    RecordingDialogPresenter* presenter = nullptr;
    std::unique_ptr<TDialogBox> box;
};

TEST(TranslateTest, AnswersErrUntilAHookIsInstalled) {
    EXPECT_EQ(Translate("1400"), "err");
    SetTranslateHook([](const std::string& key) { return key + "=text"; });
    EXPECT_EQ(Translate("1400"), "1400=text");
    SetTranslateHook({});
    EXPECT_EQ(Translate("1400"), "err");
}

TEST_F(DialogBoxTest, EachTypeHasItsCaptionAndIconAndReturnsThePressedButton) {
    struct Case {
        unsigned char type;
        int flags;
        int answer;
        const char* caption;
        int icon;
    };
    // Type 4 has a fixed caption that bypasses the translator. Types 5 and 255 stand for values
    // without a meaning of their own: the box still appears, with an empty caption and no icon.
    // The second row of type 3 shows that extra caller flags such as MB_DEFBUTTON2 get through.
    const Case cases[] = {
        {0, MB_OK, IDOK, "<1400>", MB_ICONEXCLAMATION},
        {1, MB_OK, IDOK, "<1401>", MB_ICONSTOP},
        {2, MB_OKCANCEL, IDCANCEL, "<1402>", MB_ICONINFORMATION},
        {3, MB_YESNO, IDYES, "<1403>", MB_ICONQUESTION},
        {3, MB_YESNO | MB_DEFBUTTON2, IDNO, "<1403>", MB_ICONQUESTION},
        {4, MB_OK, IDOK, "Zemo", 0},
        {5, MB_OK, IDOK, "", 0},
        {255, MB_YESNO, IDYES, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Queued before Show, because Show returns the presenter's answer from the same call.
        presenter->Answer(c.answer);
        EXPECT_EQ(box->Show(c.type, "text", c.flags), c.answer);
        EXPECT_EQ(LastBox().text, "text");
        EXPECT_EQ(LastBox().caption, c.caption);
        // Show adds the type's icon and MB_TOPMOST to the caller's flags; type 3 with MB_YESNO
        // must arrive as MB_YESNO | MB_ICONQUESTION | MB_TOPMOST.
        EXPECT_EQ(LastBox().flags, c.flags | c.icon | MB_TOPMOST);
    }
}

TEST_F(DialogBoxTest, CaptionReadsErrBeforeTheTranslatorExists) {
    SetTranslateHook({});
    (void)box->Show(1, "text", MB_OK);
    EXPECT_EQ(LastBox().caption, "err");
}

TEST_F(DialogBoxTest, MessageBoxShowsTheTextAsItIsOnTop) {
    // A pending registration that MessageBox must leave unused: its text keeps %s and the two
    // characters backslash and n, where Show would replace both. No answer was queued, so IDOK is
    // the recording presenter's default.
    box->AddIntArg("%s", 5);
    EXPECT_EQ(box->MessageBox("a %s\\nb", "caption", MB_YESNO), IDOK);
    EXPECT_EQ(LastBox().text, "a %s\\nb");
    EXPECT_EQ(LastBox().caption, "caption");
    EXPECT_EQ(LastBox().flags, MB_YESNO | MB_TOPMOST);
}

TEST_F(DialogBoxTest, RegistrationsFillTheirPlaceholdersInOrderOnce) {
    // Values are matched by placeholder name and, within one name, in order of registration. The
    // first %s takes "abc", the second -5, and the third stays since no value is left for it;
    // likewise %d takes "D" once.
    box->AddTextArg("%s", "abc");
    box->AddIntArg("%s", -5);
    box->AddIntArg("%missing", 1);
    box->AddTextArg("%d", "D");
    (void)box->Show(1, "a %s b %s c %s %d %d", MB_OK);
    EXPECT_EQ(LastBox().text, "a abc b -5 c %s D %d");

    // Show consumed every registration, the unused one included.
    (void)box->Show(1, "%s %missing", MB_OK);
    EXPECT_EQ(LastBox().text, "%s %missing");
}

TEST_F(DialogBoxTest, ValuesHoldingPlaceholdersStayAsTheyAreAndTheNextValueFindsItsPlace) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> args;
        const char* shown;
    };
    // Inserted text is never searched again. In "%%s and %s" the first match starts at the second
    // percent sign, and the value "s" turns "%%s" into "%s"; the next value must skip that and
    // fill the later %s, giving "%s and x".
    const Case cases[] = {
        // A file name that holds the placeholder the next value fills.
        {"Cannot delete %s: %s", {{"%s", "rec%s.osc"}, {"%s", "Permission denied"}},
         "Cannot delete rec%s.osc: Permission denied"},
        {"%s|%s|%s", {{"%s", "%s%s"}, {"%s", "b"}, {"%s", "c"}}, "%s%s|b|c"},
        // Named placeholders, a value naming a later one.
        {"%DATAKEY% / %PROGRAMKEY%", {{"%DATAKEY%", "%PROGRAMKEY%"}, {"%PROGRAMKEY%", "P"}}, "%PROGRAMKEY% / P"},
        {"%s is larger than %SIZE%", {{"%s", "big%SIZE%.ust"}, {"%SIZE%", "1 MB"}}, "big%SIZE%.ust is larger than 1 MB"},
        // A value that completes a placeholder with the text beside it makes none.
        {"%%s and %s", {{"%s", "s"}, {"%s", "x"}}, "%s and x"},
        // Filled left to right in the template, whatever the order of the kinds.
        {"%B then %A then %B", {{"%A", "a%B"}, {"%B", "b1"}, {"%B", "b2"}}, "b1 then a%B then b2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const auto& [placeholder, value] : c.args) {
            box->AddTextArg(placeholder, value);
        }
        (void)box->Show(1, c.text, MB_OK);
        EXPECT_EQ(LastBox().text, c.shown);
    }
}

TEST_F(DialogBoxTest, NumbersShowAtMostThreeDecimalsWithTheLocaleSeparator) {
    struct Case {
        QLocale::Language language;
        double value;
        const char* shown;
    };
    // Trailing zeros go (2.0 gives "2"), the tie 0.0625 rounds up to "0.063", and a negative
    // number that rounds to zero loses its sign. Thousands are not grouped, so 1234567 stays in
    // one piece even in English.
    const Case cases[] = {
        {QLocale::C, 2.5, "2.5"},
        {QLocale::German, 2.5, "2,5"},
        {QLocale::C, 2.0, "2"},
        {QLocale::C, 0.12345, "0.123"},
        {QLocale::C, 0.0625, "0.063"},
        {QLocale::C, -2.5, "-2.5"},
        {QLocale::C, -0.0001, "0"},
        {QLocale::German, 1234.5, "1234,5"},
        {QLocale::English, 1234567.0, "1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The decimal separator comes from the default locale, so it is set before the value is
        // registered and shown.
        QLocale::setDefault(QLocale(c.language));
        box->AddFloatArg("%s", c.value);
        (void)box->Show(2, "[%s]", MB_OK);
        EXPECT_EQ(LastBox().text, std::string("[") + c.shown + "]");
    }
}

TEST_F(DialogBoxTest, BackslashNBecomesALineBreakAlsoInsideValues) {
    // In these literals "\\n" is a backslash followed by n. The end of the template, "\\\\n", is
    // two backslashes and n: the second one pairs with the n, so one backslash and a line break
    // remain.
    box->AddTextArg("%s", "x\\ny");
    (void)box->Show(0, "one\\ntwo %s\\\\n", MB_OK);
    EXPECT_EQ(LastBox().text, "one\ntwo x\ny\\\n");
}

TEST_F(DialogBoxTest, IsShowingWhileABoxIsOpenAlsoNestedAndAfterAFailure) {
    EXPECT_FALSE(box->IsShowing());
    int nestedAnswer = 0;
    bool showingInside = false;
    presenter->whileShown = [&] {
        showingInside = box->IsShowing();
        presenter->whileShown = nullptr;
        // A timer showing its own box meanwhile sees none of the outer registrations.
        box->AddIntArg("%s", 2);
        nestedAnswer = box->Show(2, "inner %s", MB_OK);
    };
    box->AddIntArg("%s", 1);
    // The nested Show finishes first and takes IDYES, the first answer queued; the outer box then
    // gets IDNO.
    presenter->Answer(IDYES);
    presenter->Answer(IDNO);
    EXPECT_EQ(box->Show(3, "outer %s", MB_YESNO), IDNO);
    EXPECT_TRUE(showingInside);
    EXPECT_EQ(nestedAnswer, IDYES);
    // Stops the test here if a box is missing, since the indexing below would run past the end.
    ASSERT_EQ(presenter->boxes.size(), 2U);
    EXPECT_EQ(presenter->boxes[0].text, "outer 1");
    EXPECT_EQ(presenter->boxes[1].text, "inner 2");
    EXPECT_FALSE(box->IsShowing());

    // The exception has to pass through Show to the caller, and the showing state must be undone
    // on that path too, or IsShowing would stay true.
    presenter->whileShown = [] { throw std::runtime_error("presenter failed"); };
    EXPECT_THROW((void)box->Show(0, "text", MB_OK), std::runtime_error);
    EXPECT_FALSE(box->IsShowing());
}

TEST(GlobalDialogBoxTest, HoldsTheInstalledBox) {
    EXPECT_EQ(GetDialogBox(), nullptr);
    auto box = std::make_shared<TDialogBox>(std::make_unique<RecordingDialogPresenter>());
    SetDialogBox(box);
    EXPECT_EQ(GetDialogBox(), box);
    // The global holder keeps a shared reference, so the box is taken out again to leave the null
    // that the test found.
    SetDialogBox(nullptr);
    EXPECT_EQ(GetDialogBox(), nullptr);
}

TEST(DialogBoxWithoutPresenterTest, ShowsNothingAndAnswersZero) {
    // A null presenter is accepted: Show answers 0, which is not the IDOK that an accepted MB_OK
    // box returns, and no showing state is left behind.
    TDialogBox box(nullptr);
    EXPECT_EQ(box.Show(4, "text", MB_OK), 0);
    EXPECT_FALSE(box.IsShowing());
}

} // namespace
