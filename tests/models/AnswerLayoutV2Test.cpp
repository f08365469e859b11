// Checks of the answer layouts against the parameter rows, the command table and the
// simulated controller's own picture of its memory.

#include "AnswerLayoutV2.h"
#include "CommandTableV2.h"
#include "ParamTableV2.h"
#include "SimulatedVarkV2.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using Sim = SimulatedVarkV2;
using S = TImageSectionIdV2;

// A request that is not in the table gives 0, so a missing entry shows up as a failed comparison
// with a non-zero size and not as a null access.
std::size_t AnswerOf(TOwnRequestV2 id, TQueueV2 queue = TQueueV2::Main) {
    const TRequestV2* request = FindRequestV2(id, queue);
    return request == nullptr ? 0 : static_cast<std::size_t>(request->answerPayloadLength);
}

// Counts the data bytes the request sends, worked out from its layout; like AnswerOf it gives 0
// for an unknown request.
std::size_t DataOf(TOwnRequestV2 id) {
    const TRequestV2* request = FindRequestV2(id);
    return request == nullptr ? 0 : static_cast<std::size_t>(LayoutByteCountV2(request->layout));
}

// Settings image byte -> the numbered rows that read it.
std::map<int, std::set<int>> ImageReaders() {
    std::map<int, std::set<int>> readers;
    for (const auto& row : ParamTableV2()) {
        for (const auto& r : row.readFrom) {
            // Entries stored as zero bits take nothing from the answer, so counting them would
            // mark image bytes as read that are not.
            if (r.answer != TAnswerV2::Settings || r.store == TStoreV2::ZeroBits) {
                continue;
            }
            // A byte entry covers `count` successive image bytes, while a bit entry touches just
            // the one byte that holds its mask. Four bytes from image byte 40 mark 40 to 43.
            for (int i = 0; i < (r.store == TStoreV2::Bytes ? r.count : 1); ++i) {
                readers[r.answerByte + i].insert(row.number);
            }
        }
    }
    for (const auto& counter : ParamCountersV2()) {
        for (const auto& r : counter.readFrom) {
            for (int i = 0; i < r.count; ++i) {
                // A counter has no number of its own here; its bytes are credited to the parameter
                // that shows it.
                readers[r.answerByte + i].insert(counter.shownBy);
            }
        }
    }
    return readers;
}

TEST(AnswerLayoutV2, SectionsFillTheImageAsTheControllerAndTheRequestsSay) {
    const auto& sections = SettingsImageSectionsV2();
    ASSERT_EQ(sections.size(), 8u);
    // End of the sections seen so far. Each section has to start exactly there, which rules out
    // gaps and overlaps, and after the loop it is the size of the whole image.
    int next = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The ids double as indexes into the section list, so a new section needs its id and its
        // place in the list changed together.
        EXPECT_EQ(static_cast<std::size_t>(sections[i].id), i) << "in the order of the section starts";
        EXPECT_EQ(sections[i].start, next) << sections[i].name;
        EXPECT_TRUE(sections[i].usedLength > 0 && sections[i].usedLength <= sections[i].length);
        // Compares addresses: the lookup has to return the list's own element, not an equal one.
        EXPECT_EQ(&SettingsImageSectionV2(sections[i].id), &sections[i]);
        // Advances by the full length, not the used length, because the unused tail still takes up
        // room in the image.
        next += sections[i].length;
    }
    const auto image = static_cast<std::size_t>(next);
    EXPECT_EQ(image, Sim::kImageSize);
    for (TOwnRequestV2 id : {TOwnRequestV2{0x0C, 0x00}, TOwnRequestV2{0x05, 0x00}, TOwnRequestV2{0x26, {}}}) {
        EXPECT_EQ(AnswerOf(id), image) << int{id.command};
    }
    EXPECT_EQ(AnswerOf({0x01, 0x01}, TQueueV2::Second), Sim::kLiveSize);
    EXPECT_EQ(AnswerOf({0x01, 0x01}), Sim::kLiveSize);

    // Start and length of each section as the simulated controller has them. The first length is
    // given as the start of the bootloader section, which is right only while the firmware section
    // begins at image byte 0 and the bootloader section follows it directly.
    const std::map<S, std::pair<std::size_t, std::size_t>> simulated = {
        {S::FirmwareInfo, {Sim::kFirmwareInfoStart, Sim::kBootloaderInfoStart}},
        {S::BootloaderInfo, {Sim::kBootloaderInfoStart, Sim::kBootloaderInfoSize}},
        {S::SerialNumber, {Sim::kSerialNumberStart, Sim::kSerialNumberSize}},
        {S::InfoArea, {Sim::kInfoAreaStart, Sim::kInfoAreaSize}},
        {S::StartConnectionCode, {Sim::kConnectionCodeAt, 1}},
        {S::ResetCount, {Sim::kResetCountAt, 1}},
        {S::ErrorList, {Sim::kErrorListStart, Sim::kErrorListSize}},
        {S::Settings, {Sim::kSettingsStart, Sim::kSettingsSize}},
    };
    for (const auto& [id, startAndLength] : simulated) {
        const auto& section = SettingsImageSectionV2(id);
        EXPECT_EQ(static_cast<std::size_t>(section.start), startAndLength.first) << section.name;
        EXPECT_EQ(static_cast<std::size_t>(section.length), startAndLength.second) << section.name;
    }

    // The write requests carry whole sections, and the bootloader answer one section and a byte.
    EXPECT_EQ(DataOf({0x1A, {}}), static_cast<std::size_t>(SettingsImageSectionV2(S::Settings).length));
    EXPECT_EQ(DataOf({0x3B, {}}), static_cast<std::size_t>(SettingsImageSectionV2(S::InfoArea).length));
    EXPECT_EQ(AnswerOf({0x3B, {}}), static_cast<std::size_t>(SettingsImageSectionV2(S::InfoArea).length));
    EXPECT_EQ(AnswerOf({0x08, 0x08}),
              static_cast<std::size_t>(SettingsImageSectionV2(S::BootloaderInfo).length) + 1);
}

// Within each section exactly the leading used bytes are read; the single-purpose sections are
// read by their one parameter.
TEST(AnswerLayoutV2, ParameterRowsReadExactlyTheUsedPartOfEachSection) {
    const auto readers = ImageReaders();
    for (const auto& section : SettingsImageSectionsV2()) {
        for (int b = section.start; b < section.start + section.length; ++b) {
            // Tests both directions at once: a byte in the used part must have a reader, and a
            // byte behind it must have none. A section at 10 with length 5 and used length 3 needs
            // readers for 10 to 12 and none for 13 and 14.
            EXPECT_EQ(readers.count(b) == 1, b < section.start + section.usedLength)
                << section.name << ", image byte " << b;
        }
    }
    const std::map<S, int> onlyReader = {
        {S::SerialNumber, 13}, {S::StartConnectionCode, 21}, {S::ResetCount, 15}, {S::ErrorList, 80}};
    for (const auto& [id, number] : onlyReader) {
        const auto& section = SettingsImageSectionV2(id);
        for (int b = section.start; b < section.start + section.length; ++b) {
            // Runs over the full length, so these sections may have no unused tail. An image byte
            // without a reader makes `at` throw, which fails the test.
            EXPECT_EQ(readers.at(b), std::set<int>{number}) << section.name << ", image byte " << b;
        }
    }
}

// The bootloader answer carries the image's bootloader section in the same order, so each of
// its bytes reaches the own byte that the same image byte reaches.
TEST(AnswerLayoutV2, BootloaderAnswerMatchesTheImageSection) {
    const auto& layout = BootloaderInfoLayoutV2();
    const auto& section = SettingsImageSectionV2(S::BootloaderInfo);
    ASSERT_EQ(static_cast<int>(layout.size()), section.length);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const auto& entry = layout[i];
        // Payload bytes are listed in order from 0 without gaps, so the position in the layout is
        // also the offset into the section.
        EXPECT_EQ(entry.payloadByte, static_cast<int>(i));
        const TParamRowV2* row = FindParamRowV2(entry.number);
        ASSERT_NE(row, nullptr) << entry.number;
        // Counts the byte ranges of this parameter that cover the image byte. It has to end at
        // exactly 1: with 0 the image would not deliver the byte, with 2 its target would be
        // ambiguous.
        int found = 0;
        for (const auto& r : row->readFrom) {
            if (r.answer == TAnswerV2::Settings && r.store == TStoreV2::Bytes &&
                section.start + entry.payloadByte >= r.answerByte &&
                section.start + entry.payloadByte < r.answerByte + r.count) {
                // The own byte is the range's first own byte plus the distance into the range.
                // With a section start of 18, payload byte 5 is image byte 23; a range that reads
                // from 20 into own byte 2 puts it into own byte 5.
                EXPECT_EQ(r.entry + section.start + entry.payloadByte - r.answerByte, entry.ownByte)
                    << "payload byte " << entry.payloadByte;
                ++found;
            }
        }
        EXPECT_EQ(found, 1) << "payload byte " << entry.payloadByte << " is image byte "
                            << section.start + entry.payloadByte;
    }
    // Its fifteenth byte goes nowhere.
    EXPECT_EQ(AnswerOf({0x08, 0x08}), layout.size() + 1);
}

} // namespace
