// Every key of the errors tab, the controller-information window and the foreign-PC warning
// has a text in each shipped language file.

#include "TIlxVarkLangTranslator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DiagTexts, EveryKeyHasATextInBothLanguages) {
    const char* const keys[] = {// errors tab
                                "48", "301", "302", "310", "311", "312", "313",
                                // controller information
                                "1100", "1110", "1111", "1112", "1113", "1114", "1115", "1116", "1117",
                                "1118", "1119", "1120", "1121", "1122", "1123", "1130", "1131", "1150",
                                "1151", "1152", "1153", "1154", "1155", "1156", "1157", "1158",
                                // foreign-PC warning
                                "1300", "1301", "1302", "1303", "1304"};
    for (const char* file : {"English.lng", "Polish.lng"}) {
        TIlxVarkLangTranslator translator;
        translator.SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        for (const char* key : keys) {
            const std::string text = translator.Translate(key);
            EXPECT_EQ(text.find("-Err in transl."), std::string::npos) << file << " lacks " << key;
            EXPECT_FALSE(text.empty()) << file << " " << key;
        }
    }
}

} // namespace
