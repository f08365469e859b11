#pragma once

#include <vector>

// What the model's answer decoders need beyond the parameter rows' read-from mappings, which
// already say where every byte and bit of the settings image and the live block goes.
//
// Rules the decoders follow, kept here so that they are read beside the data:
// - Settings image: a payload shorter than the settings-read answer is ignored whole; a longer
//   one is decoded and the rest ignored. Every decoding sets all eight section starts anew.
//   Parameter 613 takes its bytes through its class's write-locked byte entry.
// - Live block: a payload shorter than the live-data answer is ignored whole; bytes beyond it
//   are ignored. 1300, 1310 and 1061 to 1068 take their bits through their classes' own bit
//   entry, which also keeps the controller's copy.
// - Bootloader information: used only when the payload has exactly the answer length of the
//   bootloader-information request; any other length changes nothing.

/// The sections of the settings image, in the order of the model's section starts.
enum class TImageSectionIdV2 {
    FirmwareInfo,
    BootloaderInfo,
    SerialNumber,
    InfoArea,
    StartConnectionCode,
    ResetCount,
    ErrorList,
    Settings,
};

struct TImageSectionV2 {
    TImageSectionIdV2 id = TImageSectionIdV2::FirmwareInfo;
    const char* name = "";
    int start = 0;
    int length = 0;
    int usedLength = 0; ///< leading bytes that parameters read; the rest is carried, not read
};

/// The eight sections, back to back from image byte 0.
const std::vector<TImageSectionV2>& SettingsImageSectionsV2();
const TImageSectionV2& SettingsImageSectionV2(TImageSectionIdV2 id);

/// One byte of the bootloader-information answer stored into a parameter's own byte.
struct TBootloaderInfoByteV2 {
    int payloadByte = 0;
    int number = 0;
    int ownByte = 0;
};

/// Payload bytes 0 to 13 of the bootloader-information answer; its last byte is not used.
const std::vector<TBootloaderInfoByteV2>& BootloaderInfoLayoutV2();
