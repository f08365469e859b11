// The simulated controller answering as generation 7: its longer memory, the requests it adds,
// and the learned maps it streams a chunk per live block.

#include "SimulatedVarkV2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using S = SimulatedVarkV2;
using V7 = SimulatedVarkV7Part;

// Drops the four leading bytes (F0, two length bytes, the command) and the closing sum, so a
// 262-byte map answer leaves 257. The answer must hold at least five bytes.
TBytes PayloadOf(const TBytes& answer) {
    return TBytes(answer.begin() + 4, answer.end() - 1);
}

TEST(SimulatedVarkV7, KnownVectorsOfAMapRead) {
    S v7(7);
    // F0 + 5A + 01 = 14B: sum 4B.
    const TBytes request{0xF0, 0x5A, 0x01, 0x4B};
    ASSERT_TRUE(v7.Understands(request));
    const std::optional<TBytes> answer = v7.Answer(request);
    ASSERT_TRUE(answer);
    // 257 + 5 = 262 = 0x0106; F0 + 01 + 06 + 5A = 151 and the map is empty: sum 51.
    EXPECT_EQ(TBytes(answer->begin(), answer->begin() + 4), (TBytes{0xF0, 0x01, 0x06, 0x5A}));
    EXPECT_EQ(answer->size(), 262U);
    EXPECT_EQ(answer->back(), 0x51);
}

TEST(SimulatedVarkV7, LongerMemoryAndRequestsOfItsOwn) {
    S v4(4);
    S v7(7);
    EXPECT_EQ(v7.Image().size(), 1429U);
    EXPECT_EQ(v7.LiveBlock().size(), 80U);
    EXPECT_EQ(v7.ImageByte(0), 7) << "the generation is the major firmware version";
    // The two given bytes already fix the length: both of them, 1090 bytes of data and the sum.
    EXPECT_EQ(v7.RequestLengthOf({0xF0, 0x1A}), 3U + 1090U);
    const TBytes emptying = S::RequestFrame({0xF0, 97, 70});
    EXPECT_FALSE(v4.Understands(emptying));
    ASSERT_TRUE(v7.Answer(emptying));
    EXPECT_EQ(v7.ImageByte(1395), 70);
    // Sub-commands a request does not take are never answered and change nothing.
    for (const TBytes& bad : {S::RequestFrame({0xF0, 90, 3}), S::RequestFrame({0xF0, 106, 2, 9}),
                              S::RequestFrame({0xF0, 107, 1})}) {
        EXPECT_FALSE(v7.Answer(bad));
    }
    // The refused 106 request carried 9, which sub-command 0 would have stored here as the limit.
    EXPECT_EQ(v7.ImageByte(1404), 3);
}

TEST(SimulatedVarkV7, SwitchesAndTheAdaptationFlags) {
    S v7(7);
    const std::uint8_t flags = v7.ImageByte(1393);
    ASSERT_TRUE(v7.Answer(S::RequestFrame({0xF0, 99, 0x01})));
    // Compared with the flags read beforehand, so the request must set bit 1 and keep the other
    // seven.
    EXPECT_EQ(v7.ImageByte(1393), flags | 0x02);
    ASSERT_TRUE(v7.Answer(S::RequestFrame({0xF0, 109, 0x01})));
    EXPECT_EQ(v7.ImageByte(1393) & 0x40, 0x40);
    // 77: bit 2 the assistant, bit 1 3-D adaptation, bit 0 adaptation.
    ASSERT_TRUE(v7.Answer(S::RequestFrame({0xF0, 77, 0x05})));
    // 0x05 is binary 101, so 3-D adaptation goes off while the other two go on: bit 0 must be
    // clear here, bit 5 set.
    EXPECT_EQ(v7.ImageByte(1393) & 0x21, 0x20);
    EXPECT_EQ(v7.ImageByte(630) & 0x20, 0x20);
}

TEST(SimulatedVarkV7, StartCountIsReadAndReset) {
    S v7(7);
    v7.SetEmergencyStartCount(4);
    EXPECT_EQ(PayloadOf(*v7.Answer(S::RequestFrame({0xF0, 107, 0}))), TBytes{4});
    // Sub-command 1 resets the count and ignores the 9; sub-command 0 below stores that same 9 as
    // the limit.
    ASSERT_TRUE(v7.Answer(S::RequestFrame({0xF0, 106, 1, 9})));
    EXPECT_EQ(v7.EmergencyStartCount(), 0);
    EXPECT_EQ(v7.ImageByte(1404), 3) << "the reset leaves the limit alone";
    ASSERT_TRUE(v7.Answer(S::RequestFrame({0xF0, 106, 0, 9})));
    EXPECT_EQ(v7.ImageByte(1404), 9);
}

TEST(SimulatedVarkV7, TheLiveBlockStreamsBothMapsAChunkAtATime) {
    S v7(7);
    TBytes petrol(V7::kMapImageSize, 0);
    TBytes gas(V7::kMapImageSize, 0);
    petrol[0] = 0x10; // cell 4
    gas[0] = 0x80;    // cell 7
    for (std::size_t cell = 0; cell < V7::kMapCells; ++cell) {
        // The first 29 bytes hold one mark bit per cell, lowest bit first; the cell values follow
        // them.
        petrol[29 + cell] = static_cast<std::uint8_t>(cell);
        // The offset of 100 tells gas from petrol within a chunk; from cell 156 on the value wraps
        // past 255.
        gas[29 + cell] = static_cast<std::uint8_t>(cell + 100);
    }
    v7.SetMap3D(V7::kPetrol, petrol);
    v7.SetMap3D(V7::kGas, gas);
    v7.SetMap3DStatus(V7::kPetrol, false, true);
    v7.SetMap3DStatus(V7::kGas, true, false);
    const TBytes read = S::RequestFrame({0xF0, 0x01, 0x01});
    TBytes first = PayloadOf(*v7.Answer(read));
    // Ten bytes from offset 56: the chunk index with two status flags in its top bits, four petrol
    // cells, four gas cells, then their marks. Cells 0 to 3 have none, hence the final 0.
    EXPECT_EQ(TBytes(first.begin() + 56, first.begin() + 66),
              (TBytes{0x80, 0, 1, 2, 3, 100, 101, 102, 103, 0}));
    TBytes second = PayloadOf(*v7.Answer(read));
    // Index 1 (odd: the B flags), petrol cell 4 marked in bit 0, gas cell 7 in bit 7.
    EXPECT_EQ(TBytes(second.begin() + 56, second.begin() + 66),
              (TBytes{0x41, 4, 5, 6, 7, 104, 105, 106, 107, 0x81}));
    // Each read moves the stream on by one chunk, so these 55 after the first two complete the 57.
    for (int i = 2; i < 57; ++i) {
        (void)v7.Answer(read);
    }
    EXPECT_EQ(v7.NextMapChunk(), 0) << "the stream starts again after chunk 56";

    ASSERT_TRUE(v7.Answer(S::RequestFrame({0xF0, 0x2A, 0x02})));
    EXPECT_EQ(v7.Map3D(V7::kGas), TBytes(V7::kMapImageSize, 0));
    // Sub-command 2 clears the gas map alone, marks included.
    EXPECT_EQ(v7.Map3D(V7::kPetrol), petrol);
    EXPECT_EQ(v7.LiveByte(67), 0x00) << "the OBD state stays as it was";
}

} // namespace
