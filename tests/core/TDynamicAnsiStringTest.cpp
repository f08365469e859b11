/*
 * Checks a text template whose replacements are made on the template, not on the previous result.
 * SetText or assignment changes the template, and c_str follows the latest result.
 */
#include "TDynamicAnsiString.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DynamicAnsiStringTest, EachReplacementStartsAfreshFromTheTemplate) {
    TDynamicAnsiString text;
    EXPECT_EQ(text.GetText(), "");
    EXPECT_STREQ(text.c_str(), "");

    EXPECT_EQ(text = "Target %s bar, %s", "Target %s bar, %s");
    EXPECT_EQ(text.ReplaceWithInt("%s", 50), "Target 50 bar, %s");
    // The template still holds both %s, so 49 lands where 50 stood, and the second %s stays
    // because one call fills one place.
    EXPECT_EQ(text.ReplaceWithInt("%s", 49), "Target 49 bar, %s");
    EXPECT_STREQ(text.c_str(), "Target 49 bar, %s");
    EXPECT_EQ(text.ReplaceWithText("%s", "x"), "Target x bar, %s");

    text.SetText("no pattern");
    EXPECT_EQ(text.ReplaceWithInt("%s", 7), "no pattern");
    EXPECT_EQ(TDynamicAnsiString("%s!").ReplaceWithText("%s", "hi"), "hi!");
}

TEST(DynamicAnsiStringTest, NumbersRoundToWholeNumbersHalvesAwayFromZero) {
    QLocale::setDefault(QLocale(QLocale::German));
    const struct {
        double value;
        // Ties move away from zero (-12.5 gives -13), -0.4 shows no minus sign, and 123456 gets no
        // German thousands separator.
        const char* shown;
    } cases[] = {{12.6, "13"}, {12.5, "13"}, {12.4, "12"}, {-12.5, "-13"}, {-0.4, "0"}, {123456.0, "123456"}};
    TDynamicAnsiString text("T=%s C");
    for (const auto& c : cases) {
        EXPECT_EQ(text.ReplaceWithFloat("%s", c.value), std::string("T=") + c.shown + " C") << c.value;
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
