// The choice texts of a parameter: options in the order they were added, keyed options
// translated through the model's translator and literal ones kept as they are, and the
// visible texts rebuilt only when an option changes or the language is retranslated.

#include "TVirtVarkLangTranslator.h"
#include "TestModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using Values = std::vector<double>;

// Supplies a translator backed by a language file in a temporary directory and an option list that
// uses it. The helpers read the list through GetOptions, each keeping one of the two outputs.
class ParamWithStringTest : public testing::Test {
protected:
    std::string WriteFile(const std::string& name, const std::string& content) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // The unnamed stream closes at the end of this statement, so the content is on disk before
        // the path reaches the translator.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    Values VisibleValues() const {
        Values values;
        Texts texts;
        options.GetOptions(values, texts);
        return values;
    }
    Texts VisibleTexts() const {
        Values values;
        Texts texts;
        options.GetOptions(values, texts);
        return texts;
    }

    // The order of these members matters: the translator's initializer calls WriteFile, which
    // needs the directory, and the options take the translator's address.
    QTemporaryDir dir;
    TVirtVarkLangTranslator translator{WriteFile("en.lng", "Par80_V1=Petrol\nPar80_V3=LPG\n")};
    TVirtualVarkParamWithString options{&translator};
};

TEST_F(ParamWithStringTest, OptionsKeepTheirOrderAndShowTranslatedOrLiteralTexts) {
    // Value 2 is added first and stays first, so the list shows insertion order and not the order
    // of the values.
    options.AddOption(2, "Par80_V3");
    options.AddLiteralOption(0, "Par80_V1"); // literal: shown as stored, never looked up
    options.AddOption(1, "Par80_V9");        // missing from the file

    EXPECT_EQ(VisibleValues(), (Values{2, 0, 1}));
    EXPECT_EQ(VisibleTexts(), (Texts{"LPG", "Par80_V1", "Par80_V9 -Err in transl."}));
    EXPECT_EQ(options.GetTextForValue(2), "LPG");
    EXPECT_EQ(options.GetTextForValue(5), "Error!");
    EXPECT_EQ(options.GetValueText(), "Error!") << "no value face of its own";

    // The out lists are replaced, not appended to.
    Values values{7, 7};
    Texts texts{"stale"};
    options.ClearOptions();
    options.GetOptions(values, texts);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(texts.empty());
}

TEST_F(ParamWithStringTest, ASecondOptionOfAValueChangesOnlyThroughTheLiteralAndSetters) {
    options.AddOption(1, "Par80_V1");
    // A second AddOption for the same value is ignored, while AddLiteralOption below replaces the
    // text.
    options.AddOption(1, "Par80_V3");
    EXPECT_EQ(VisibleTexts(), Texts{"Petrol"}) << "the first key stays";

    options.AddLiteralOption(1, "Diesel");
    EXPECT_EQ(VisibleTexts(), Texts{"Diesel"});

    // Turns the literal option back into a keyed one, so its text is looked up again;
    // SetOptionText then makes it literal once more.
    options.SetOptionKey(1, "Par80_V3");
    EXPECT_EQ(VisibleTexts(), Texts{"LPG"});
    options.SetOptionText(1, "Gas");
    EXPECT_EQ(VisibleTexts(), Texts{"Gas"});

    // Values that have no option: nothing happens.
    options.SetOptionKey(4, "Par80_V1");
    options.SetOptionText(4, "x");
    options.RemoveOption(4);
    EXPECT_EQ(VisibleValues(), Values{1});

    options.RemoveOption(1);
    EXPECT_EQ(options.GetTextForValue(1), "Error!");
    EXPECT_TRUE(VisibleValues().empty());
}

TEST_F(ParamWithStringTest, KeysShowTheNewLanguageOnlyAfterRetranslate) {
    options.AddOption(0, "Par80_V1");
    options.AddLiteralOption(1, "CNG");

    // Only the translator's file changes here. The visible texts were stored when the options were
    // added, so Petrol remains until Retranslate looks the keys up again; the literal CNG is the
    // same in both languages.
    translator.SetFile(WriteFile("de.lng", "Par80_V1=Benzin\n"));
    EXPECT_EQ(VisibleTexts(), (Texts{"Petrol", "CNG"})) << "readers never translate";

    options.Retranslate();
    EXPECT_EQ(VisibleTexts(), (Texts{"Benzin", "CNG"}));
}

TEST_F(ParamWithStringTest, WithoutATranslatorKeysShowAsMissing) {
    // A null translator is allowed and behaves like a file that lacks the key.
    TVirtualVarkParamWithString alone(nullptr);
    alone.AddOption(0, "Par80_V1");
    EXPECT_EQ(alone.GetTextForValue(0), "Par80_V1 -Err in transl.");
}

TEST_F(ParamWithStringTest, AChoiceParameterShowsTheTextOfItsCurrentValue) {
    TestChoiceParam choice(nullptr, &translator);
    choice.AddOption(0, "Par80_V1");
    choice.AddOption(3, "Par80_V3");

    const struct {
        // Value 2 lies between the two options but matches neither: there is no nearest choice,
        // just the error text.
        double value;
        const char* text;
    } cases[] = {{0, "Petrol"}, {3, "LPG"}, {2, "Error!"}};
    for (const auto& c : cases) {
        choice.SetValue(c.value);
        EXPECT_EQ(choice.GetValueText(), c.text) << c.value;
    }

    // Reached through the texts interface, as the windows hold it.
    choice.SetValue(3);
    const TAVirtualVarkParamWithString& face = choice;
    EXPECT_EQ(face.GetValueText(), "LPG");

    // Has the scalar face but zero values, so asking for the text of the current value raises on
    // reading value 0 instead of returning the error text.
    class ScalarWithTexts : public TestScalar, public TVirtualVarkParamWithString {
    public:
        ScalarWithTexts() : TestScalar(0, 1), TVirtualVarkParamWithString(nullptr) {}
    } empty;
    EXPECT_THROW((void)empty.GetValueText(), std::out_of_range);
}

} // namespace
