// Every text key of the calibration steps has a text in each shipped language file.

#include "TIlxVarkLangTranslator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kCalibrationKeys = {
    "201",    "202_1",  "202_3",  "202_4",  "202_7",  "202_8",  "202_9",  "202_10",
    "202_11", "202_13", "202_30", "202_40", "202_41", "202_42", "202_60", "202_70",
    "801",    "202",    "202_H",  "202_2",  "202_15", "202_16", "202_17", "202_18",
    "202_19", "203",    "203_H",  "210",    "240",    "202_43", "202_5",  "202_6",
    "202_20",
};

TEST(CalibrationTexts, EveryKeyHasATextInEachLanguage) {
    for (const char* file : {"English.lng", "Polish.lng"}) {
        TIlxVarkLangTranslator translator;
        translator.SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        for (const std::string& key : kCalibrationKeys) {
            const std::string text = translator.Translate(key);
            EXPECT_EQ(text.find("-Err in transl."), std::string::npos) << file << " lacks " << key;
            EXPECT_FALSE(text.empty()) << file << " " << key;
        }
        // The texts that take a value have a place for it.
        for (const char* key : {"202_3", "202_4", "202_11", "202_13", "202_40", "202_41", "202_42"}) {
            EXPECT_NE(translator.Translate(key).find("%s"), std::string::npos) << file << " " << key;
        }
    }
}

} // namespace
