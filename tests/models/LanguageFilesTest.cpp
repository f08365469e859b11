// The language files shipped in Lang/: every key the models use must have a text in each of
// them, read through the models' own translator, and the files must stay in step with each
// other and be clean UTF-8, since the windows turn their texts into Unicode as UTF-8.

#include "ParamTableV2.h"
#include "ParamTableV7.h"
#include "ParamTableV8.h"
#include "TVirtVarkLangTranslator.h"

#include <QByteArray>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kLangDir = std::string(ZEMO_SOURCE_DIR) + "/Lang/";
const std::vector<std::string> kLanguageFiles = {"English.lng", "Polish.lng"};
const std::string kMissingMark = " -Err in transl.";

/// Keys that the code translates itself rather than through an option of the table.
const std::vector<std::string> kOtherKeysInUse = {
    "ParCustom1",                         // the word after the fixed names of temperature sensor type 1
    "1400",       "1401", "1402", "1403", // dialog box captions
    "710",                                // the firmware in the controller's information text
    "804_1",                              // why a settings file was not saved
    "820",                                // the offer to set the service interval
    "Par112_V0",  "Par112_V27",           // the translated injector types of generation 8
    "1894",                               // whether to clear an invalid petrol map before adaptation
    "Par1512_V1", "Par1514_V1",           // the limp-home flag by controller type (generation 10)
};

/// Every key attached to an option of the generation-2 and later tables, each once, in table
/// order.
std::vector<std::string> TableOptionKeys() {
    std::vector<std::string> keys;
    std::set<std::string> seen;
    std::vector<TParamRowV2> rows = ParamTableV2();
    const std::vector<TParamRowV2> rowsV7 = ParamRowsV7();
    rows.insert(rows.end(), rowsV7.begin(), rowsV7.end());
    const std::vector<TParamRowV2> rowsV8 = ParamRowsV8();
    rows.insert(rows.end(), rowsV8.begin(), rowsV8.end());
    for (const TParamRowV2& row : rows) {
        for (const TOptionV2& option : row.options) {
            if (!option.isLiteral && seen.insert(option.text).second) {
                keys.emplace_back(option.text);
            }
        }
    }
    return keys;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

/// Key -> how many lines start with it.
std::map<std::string, int> KeyCounts(const std::vector<std::string>& lines) {
    std::map<std::string, int> counts;
    for (const std::string& line : lines) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            ++counts[line.substr(0, equals)];
        }
    }
    return counts;
}

bool IsValidUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is turned into a string.
    [[maybe_unused]] const QString decoded = decoder(QByteArray::fromStdString(bytes));
    return !decoder.hasError();
}

class LanguageFileTest : public ::testing::TestWithParam<std::string> {
protected:
    std::string Path() const { return kLangDir + GetParam(); }
};

TEST_P(LanguageFileTest, EveryKeyInUseHasAText) {
    std::vector<std::string> keys = TableOptionKeys();
    ASSERT_FALSE(keys.empty());
    keys.insert(keys.end(), kOtherKeysInUse.begin(), kOtherKeysInUse.end());

    TVirtVarkLangTranslator translator(Path());
    for (const std::string& key : keys) {
        const std::string text = translator.Translate(key);
        EXPECT_EQ(text.find(kMissingMark), std::string::npos) << GetParam() << " lacks " << key;
        EXPECT_FALSE(text.empty()) << GetParam() << " has an empty text for " << key;
    }
}

TEST_P(LanguageFileTest, LinesAreUniqueKeyedEntriesInUtf8WithoutByteOrderMark) {
    const std::vector<std::string> lines = ReadLines(Path());
    ASSERT_FALSE(lines.empty()) << GetParam();
    EXPECT_NE(lines.front().rfind("\xEF\xBB\xBF", 0), 0u) << GetParam() << " starts with a byte-order mark";

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = GetParam() + " line " + std::to_string(i + 1);
        EXPECT_TRUE(IsValidUtf8(line)) << where << " is not valid UTF-8";
        EXPECT_TRUE(line.empty() || line.back() != '\r') << where << " ends with CR";
        const auto equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << where << " has no '='";
        EXPECT_GT(equals, 0u) << where << " has no key";
        EXPECT_EQ(line.substr(0, equals).find_first_of(" \t"), std::string::npos)
            << where << " has blanks in its key";
    }
    for (const auto& [key, count] : KeyCounts(lines)) {
        EXPECT_EQ(count, 1) << GetParam() << " holds key " << key << " " << count << " times";
    }
}

std::string LanguageName(const ::testing::TestParamInfo<std::string>& file) {
    return file.param.substr(0, file.param.find('.'));
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, LanguageFileTest, ::testing::ValuesIn(kLanguageFiles),
                         LanguageName);

std::set<std::string> KeySet(const std::string& file) {
    std::set<std::string> keys;
    for (const auto& entry : KeyCounts(ReadLines(kLangDir + file))) {
        keys.insert(entry.first);
    }
    return keys;
}

TEST(LanguageFilesTest, AllLanguagesHaveTheSameKeys) {
    const std::set<std::string> reference = KeySet(kLanguageFiles.front());
    for (std::size_t i = 1; i < kLanguageFiles.size(); ++i) {
        const std::set<std::string> keys = KeySet(kLanguageFiles[i]);
        for (const std::string& key : reference) {
            EXPECT_TRUE(keys.count(key)) << kLanguageFiles[i] << " lacks " << key;
        }
        for (const std::string& key : keys) {
            EXPECT_TRUE(reference.count(key)) << kLanguageFiles.front() << " lacks " << key;
        }
    }
}

} // namespace
