#include "AnswerLayoutV2.h"

#include <stdexcept>

const std::vector<TImageSectionV2>& SettingsImageSectionsV2() {
    using S = TImageSectionIdV2;
    // clang-format off
    static const std::vector<TImageSectionV2> sections = {
        {S::FirmwareInfo,        "firmware information",              0,  12,  12},
        {S::BootloaderInfo,      "bootloader information",           12,  14,  14},
        {S::SerialNumber,        "serial number",                    26,  16,  16},
        // Only the first 143 bytes hold anything; the request gives the rest back as it came.
        {S::InfoArea,            "information area",                 42, 255, 143},
        {S::StartConnectionCode, "start connection code",           297,   1,   1},
        {S::ResetCount,          "resets since the last connection", 298,   1,   1},
        {S::ErrorList,           "list of errors recorded earlier",  299,  40,  40},
        {S::Settings,            "settings",                         339, 682, 682},
    };
    // clang-format on
    return sections;
}

const TImageSectionV2& SettingsImageSectionV2(TImageSectionIdV2 id) {
    for (const auto& section : SettingsImageSectionsV2()) {
        if (section.id == id) {
            return section;
        }
    }
    throw std::out_of_range("settings image section");
}

const std::vector<TBootloaderInfoByteV2>& BootloaderInfoLayoutV2() {
    // The same fields in the same order as settings image bytes 12 to 25.
    // clang-format off
    static const std::vector<TBootloaderInfoByteV2> bytes = {
        {0, 56, 0},  // major version
        {1, 57, 0},  // minor version
        {2, 52, 0},  // build day
        {3, 51, 0},  // build month
        {4, 50, 1},  // build year, high byte
        {5, 50, 0},  // build year, low byte
        {6, 53, 0},  // build hour
        {7, 54, 0},  // build minute
        {8, 55, 0},  // build second
        {9, 45, 0},  // controller model code
        {10, 46, 0}, // controller type
        {11, 47, 0}, // board version
        {12, 48, 0}, // cylinder-count version of the hardware
        {13, 58, 0}, // required major version of the PC program
    };
    // clang-format on
    return bytes;
}
