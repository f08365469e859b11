// The shipped language files carry every text of the dialogs, the language menu and the
// program options, name their own language, and are written for this program version.

#include "TIlxVarkLangTranslator.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kKeysInUse = {
    // LED thresholds
    "81", "80_V1", "82", "82_H", "83", "83_H", "84", "85_H",
    // service interval
    "1200", "1201", "1202", "1203", "1204",
    // language menu
    "841", "Language", "FileVersion",
    // program options
    "7", "1303", "1650", "1651", "1652", "1660", "1661", "1662", "1663", "1664", "1665", "425_V1", "1670",
    "1671",
    // live oscilloscope: chart hint, button hints and signal names
    "1500", "1510_H", "1515_H", "1520_H", "1525_H", "1530_H", "1535_H", "1564", "1900", "1910", "1911", "1912",
    "1913", "1914", "1915_1", "1916", "1925_1", "1930_1", "1812", "1823", "1835", "601", "602", "603", "610",
    "611_V0", "612_V0", "625", "626", "627", "630", "631", "632", "633", "640", "660", "62", "64",
    // oscilloscope recordings
    "1550", "1550_3", "1560", "1561", "1562", "1563", "1565", "1565_1",
    // map chart
    "411", "412", "413", "414", "425_V2", "432", "443", "486", "421", "Map3D_ThemeNotLoaded", "416_1", "421_1", "430", "431", "433", "434", "430_H",
    "431_H", "432_H", "433_H", "434_H", "485_H",
    // correction editors
    "471", "472", "476", "477", "480_1", "480_2", "481", "482", "485_H", "487",
    // injector corrections
    "71", "72", "73_V1", "73_V2", "73_V3", "73_V4", "73_V5", "73_V6", "73_V7", "73_V8", "70_H", "84", "1915_1"};

struct Shipped {
    const char* file;
    const char* language;
};

class ShippedLanguage : public testing::TestWithParam<Shipped> {};

TEST_P(ShippedLanguage, HasEveryTextItsNameAndThisVersion) {
    TIlxVarkLangTranslator translator;
    translator.SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + GetParam().file);
    for (const std::string& key : kKeysInUse) {
        const std::string text = translator.Translate(key);
        EXPECT_EQ(text.find("-Err in transl."), std::string::npos) << GetParam().file << " lacks " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    EXPECT_EQ(translator.Translate("Language"), GetParam().language);
    EXPECT_EQ(translator.Translate("FileVersion"),
              std::to_string(ZEMO_VERSION_MAJOR) + "." + std::to_string(ZEMO_VERSION_MINOR));
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguage,
                         testing::Values(Shipped{"English.lng", "English"}, Shipped{"Polish.lng", "Polski"}),
                         [](const testing::TestParamInfo<Shipped>& param) {
                             return std::string(param.param.language);
                         });

} // namespace
