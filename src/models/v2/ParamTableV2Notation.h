#pragma once

// Short spellings for the table files, so that each row reads like one line of the table:
// Settings(4, 1) is "settings byte 4 into own byte 1", LiveBit(4, 0x01) "live byte 4, bit 0x01".
// Only the table sources include this header.

#include "TableRowV2.h"

#include <cstdint>

namespace v2notation {

using C = TParamClassV2;

constexpr TReadFromV2 Settings(int answerByte, int entry = 0) {
    return {TAnswerV2::Settings, TStoreV2::Bytes, answerByte, 1, entry, 0};
}
/// Settings bytes first..last into own bytes firstEntry, firstEntry + 1, ...
constexpr TReadFromV2 SettingsRun(int first, int last, int firstEntry = 0) {
    return {TAnswerV2::Settings, TStoreV2::Bytes, first, last - first + 1, firstEntry, 0};
}
constexpr TReadFromV2 SettingsBit(int answerByte, std::uint8_t mask, int entry = 0) {
    return {TAnswerV2::Settings, TStoreV2::Bit, answerByte, 1, entry, mask};
}
/// Bit entries firstEntry..lastEntry stored from a zero byte whenever settings byte answerByte is.
constexpr TReadFromV2 SettingsZeroBits(int answerByte, int firstEntry, int lastEntry) {
    return {TAnswerV2::Settings, TStoreV2::ZeroBits, answerByte, lastEntry - firstEntry + 1, firstEntry, 0};
}
constexpr TReadFromV2 Live(int answerByte, int entry = 0) {
    return {TAnswerV2::Live, TStoreV2::Bytes, answerByte, 1, entry, 0};
}
constexpr TReadFromV2 LiveRun(int first, int last, int firstEntry = 0) {
    return {TAnswerV2::Live, TStoreV2::Bytes, first, last - first + 1, firstEntry, 0};
}
constexpr TReadFromV2 LiveBit(int answerByte, std::uint8_t mask, int entry = 0) {
    return {TAnswerV2::Live, TStoreV2::Bit, answerByte, 1, entry, mask};
}

constexpr TOwnRequestV2 Req(std::uint8_t command) {
    return {command, std::nullopt};
}
constexpr TOwnRequestV2 Req(std::uint8_t command, std::uint8_t sub) {
    return {command, sub};
}
inline constexpr std::nullopt_t kNoRequest = std::nullopt;

/// A translated option: value -> language key.
constexpr TOptionV2 Key(double value, const char* key) {
    return {value, key, false};
}
/// A literal option: value -> text shown unchanged.
constexpr TOptionV2 Text(double value, const char* text) {
    return {value, text, true};
}

/// Codes 0..last each standing for its own number.
inline std::vector<std::pair<int, double>> SameNumberCodes(int last) {
    std::vector<std::pair<int, double>> codes;
    for (int code = 0; code <= last; ++code) {
        codes.emplace_back(code, code);
    }
    return codes;
}

} // namespace v2notation
