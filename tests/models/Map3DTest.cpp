// The map that the controller learns: its image of mark bytes and cell bytes, the chunks of
// four cells that the live block streams, the two status flags and the not-collected event.

#include "Exception.h"
#include "TVVPar_template3DMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 228 cells. The image puts their marks first, one bit per cell, in 29 bytes (228 / 8 = 28.5,
// rounded up), so cell i has its value at byte 29 + i and the whole image is 257 bytes long.
constexpr unsigned kCells = 19 * 12;
constexpr unsigned kImage = 29 + kCells;

// Counts how often an event fired; Hit is the handler that MapRig adds to both events of the map.
struct Counter {
    int count = 0;
    void Hit() { ++count; }
};

// A map as the generation-7 model sets it up.
struct MapRig {
    TVVPar_template3DMap map{4, 19, 12, "Par_Mapa_Benz3D"};
    Counter changed;
    Counter notCollected;

    // The handlers are added only after the first cycle, so what decoding the empty image
    // announces is not counted and the tests can expect counts from zero.
    MapRig() {
        map.SetCellOffset(0.0);
        map.SetCellResolution(0.1);
        map.SetXStart(10.0);
        map.SetXStep(5.0);
        map.SetYStart(500.0);
        map.SetYStep(500.0);
        map.SetCellLimits(0.0, 25.5);
        map.AttachController(nullptr);
        Cycle(); // the empty image
        map.OnValueChanged.Add(&changed, &Counter::Hit);
        map.OnNotCollected.Add(&notCollected, &Counter::Hit);
    }
    // BeginCycle clears the change flags of the previous cycle, and DecodeBytes then sets them for
    // what came in since. Bytes and chunks are therefore handed over before Cycle, and the flags
    // are read after it.
    void Cycle() {
        map.BeginCycle();
        map.DecodeBytes();
    }
    void Image(const std::vector<std::uint8_t>& image) {
        for (unsigned i = 0; i < image.size(); ++i) {
            map.SetByte(i, image[i]);
        }
    }
    // One live frame for this map alone: index, status, four cell bytes, four marks (bit p).
    void Chunk(std::uint8_t index, std::vector<std::uint8_t> raw, std::uint8_t marks, bool status = true) {
        map.SetChunkIndex(index);
        const std::uint8_t flags = status ? 0x40 : 0x00;
        if ((index & 1U) == 0) {
            map.SetStatusA(flags, 0x40);
        } else {
            map.SetStatusB(flags, 0x40);
        }
        for (unsigned p = 0; p < 4; ++p) {
            map.SetChunkByte(p, raw[p]);
        }
        for (unsigned p = 0; p < 4; ++p) {
            map.SetChunkMark(p, marks, static_cast<std::uint8_t>(1U << p));
        }
    }
    [[nodiscard]] std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> bytes;
        for (unsigned i = 0; i < map.GetByteCount(); ++i) {
            bytes.push_back(map.GetByte(i));
        }
        return bytes;
    }
};

TEST(Map3D, ShapeAndAxes) {
    MapRig rig;
    EXPECT_EQ(rig.map.GetByteCount(), kImage);
    EXPECT_EQ(rig.map.GetCellCount(), 228);
    EXPECT_EQ(rig.map.GetColumnCount(), 19);
    EXPECT_EQ(rig.map.GetRowCount(), 12);
    EXPECT_EQ(rig.map.GetClassName(), "TVVPar_template3DMap");
    // Cell 20 is column 1 of row 1; the last cell is column 18 of row 11.
    EXPECT_EQ(rig.map.GetX(20), 15.0);
    EXPECT_EQ(rig.map.GetY(20), 1000.0);
    // 227 = 11 * 19 + 18, so x = 10 + 18 * 5 = 100 and y = 500 + 11 * 500 = 6000.
    EXPECT_EQ(rig.map.GetX(227), 100.0);
    EXPECT_EQ(rig.map.GetY(227), 6000.0);
    EXPECT_EQ(rig.map.GetCellSourceIndex(227), 11);
    rig.map.SetXStart(20.0);
    rig.map.SetXStep(10.0);
    // A new start or step applies to cells that already exist: 20 + 18 * 10 = 200.
    EXPECT_EQ(rig.map.GetX(227), 200.0);
    EXPECT_EQ(rig.map.GetXStart(), 20.0);
    EXPECT_EQ(rig.map.GetXStep(), 10.0);
    rig.map.SetX(0, 99.0); // coordinates follow the axes only
    EXPECT_EQ(rig.map.GetX(0), 20.0);
    EXPECT_THROW((void)rig.map.GetCellValue(228), std::out_of_range);
    // Column 19 of row 0 would work out as cell 19, which exists, so the column has to be checked
    // by itself and not just the resulting cell number.
    EXPECT_THROW((void)rig.map.GetCellValueAt(19, 0), std::out_of_range) << "no wrap into the next row";
    EXPECT_THROW((void)rig.map.IsCellFilledAt(0, 12), std::out_of_range);
    EXPECT_THROW(rig.map.SetChunkByte(4, 1), std::out_of_range);
    EXPECT_THROW(rig.map.SetChunkMark(4, 1, 1), std::out_of_range);
}

TEST(Map3D, MapLargerThanItsMarksRefusesConstruction) {
    try {
        // 20 * 12 = 240 cells, but 29 mark bytes hold only 29 * 8 = 232 marks. The exception text
        // must name the map that was refused.
        TVVPar_template3DMap tooBig(4, 20, 12, "Par_Mapa_Gaz3D");
        FAIL() << "240 cells were taken";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Par_Mapa_Gaz3D"), std::string::npos) << e.what();
    }
    // 29 * 8 = 232 cells use up the mark bits exactly, so this is the largest count that fits.
    EXPECT_NO_THROW(TVVPar_template3DMap(4, 29, 8));
    EXPECT_THROW(TVVPar_template3DMap(4, 19, -1), Exception);
    EXPECT_THROW(TVVPar_template3DMap(0, 19, 12), Exception);
}

TEST(Map3D, WholeImageMarksAndConvertsEveryCell) {
    MapRig rig;
    std::vector<std::uint8_t> image(kImage, 0);
    // The mark of cell i is bit i % 8 of byte i / 8: 0x05 has bits 0 and 2 set, and cell 227 is
    // bit 3 of byte 28.
    image[0] = 0x05;  // cells 0 and 2
    image[28] = 0xFF; // cells 224 to 227; bits 4 to 7 name no cell
    image[29 + 0] = 0;
    image[29 + 2] = 123;
    image[29 + 5] = 255;
    image[29 + 227] = 7;
    rig.Image(image);
    rig.Cycle();
    EXPECT_EQ(rig.changed.count, 1);
    EXPECT_TRUE(rig.map.IsChanged());
    EXPECT_TRUE(rig.map.IsCellMarked(0));
    EXPECT_FALSE(rig.map.IsCellMarked(1));
    EXPECT_TRUE(rig.map.IsCellMarked(2));
    EXPECT_FALSE(rig.map.IsCellMarked(223));
    EXPECT_TRUE(rig.map.IsCellMarked(227));
    EXPECT_NEAR(rig.map.GetCellValue(2), 12.3, 1e-9);
    EXPECT_NEAR(rig.map.GetCellValue(5), 25.5, 1e-9);
    EXPECT_NEAR(rig.map.GetCellValueAt(18, 11), 0.7, 1e-9);
    // A cell counts as filled only when it is marked and its value is not zero; cells 0 and 5 each
    // miss one of the two conditions.
    EXPECT_FALSE(rig.map.IsCellFilled(0)) << "marked but 0.0";
    EXPECT_TRUE(rig.map.IsCellFilled(2));
    EXPECT_FALSE(rig.map.IsCellFilled(5)) << "a value but not marked";
    EXPECT_EQ(rig.Bytes(), image) << "the image stays as it came";

    rig.Cycle();
    EXPECT_EQ(rig.changed.count, 1) << "nothing new, nothing announced";
    EXPECT_FALSE(rig.map.IsChanged());
}

TEST(Map3D, CellsConvertWithinTheLimits) {
    TVVPar_template3DMap map(4, 2, 1);
    map.SetCellResolution(2.0);
    map.SetCellOffset(-10.0);
    map.SetCellLimits(0.0, 100.0);
    // The cells start at byte 29 even here, where two cells would need a single mark byte: the
    // mark area does not shrink with the map. Values are raw * 2 - 10, then held within 0 to 100.
    map.SetByte(29, 3);  // -4 -> 0
    map.SetByte(30, 60); // 110 -> 100
    map.DecodeBytes();
    EXPECT_EQ(map.GetCellValue(0), 0.0);
    EXPECT_EQ(map.GetCellValue(1), 100.0);
}

TEST(Map3D, ChunkUpdatesItsCellsAndTheImage) {
    MapRig rig;
    rig.Chunk(1, {10, 20, 30, 0}, 0x03);
    // Chunk 1 starts at cell 1 * 4 = 4. Its marks 0x03 belong to cells 4 and 5, which are bits 4
    // and 5 of image byte 0, hence 0x30 below. Cell 6 takes its value although it is not marked.
    EXPECT_EQ(rig.map.GetChunkStart(), 4);
    rig.Cycle();
    EXPECT_TRUE(rig.map.HasNewValues());
    EXPECT_EQ(rig.changed.count, 1);
    EXPECT_NEAR(rig.map.GetCellValue(4), 1.0, 1e-9);
    EXPECT_NEAR(rig.map.GetCellValue(6), 3.0, 1e-9);
    EXPECT_TRUE(rig.map.IsCellFilled(5));
    EXPECT_FALSE(rig.map.IsCellMarked(6));
    const std::vector<std::uint8_t> bytes = rig.Bytes();
    EXPECT_EQ(bytes[0], 0x30) << "cells 4 and 5 marked";
    EXPECT_EQ(bytes[29 + 4], 10);
    EXPECT_EQ(bytes[29 + 6], 30);

    // The same chunk again: nothing new, yet announced.
    rig.Chunk(1, {10, 20, 30, 0}, 0x03);
    rig.Cycle();
    // HasNewValues tells whether the contents differ, while IsChanged and the event also report a
    // chunk that repeats what the map already holds.
    EXPECT_FALSE(rig.map.HasNewValues());
    EXPECT_TRUE(rig.map.IsChanged());
    EXPECT_EQ(rig.changed.count, 2);

    // A mark taken back clears its bit in the image.
    rig.Chunk(1, {10, 20, 30, 0}, 0x01);
    rig.Cycle();
    // The four values are the same as before, so a changed mark alone is enough to count as new.
    EXPECT_TRUE(rig.map.HasNewValues());
    EXPECT_EQ(rig.Bytes()[0], 0x10);
    rig.map.BeginCycle();
    EXPECT_FALSE(rig.map.HasNewValues());
}

TEST(Map3D, ChunkIndexBeyondTheMapIsIgnored) {
    MapRig rig;
    // 56 is the last valid index: its chunk covers cells 224 to 227, while 57 would start at cell
    // 228, one past the end.
    rig.Chunk(56, {1, 2, 3, 4}, 0x0F);
    EXPECT_EQ(rig.map.GetChunkStart(), 224);
    rig.Cycle();
    EXPECT_NEAR(rig.map.GetCellValue(227), 0.4, 1e-9);
    EXPECT_TRUE(rig.map.IsCellMarked(224));
    EXPECT_EQ(rig.Bytes()[28], 0x0F);

    for (const std::uint8_t index : {std::uint8_t{57}, std::uint8_t{63}}) {
        rig.map.SetChunkIndex(index);
        EXPECT_EQ(rig.map.GetChunkStart(), 224) << int{index};
    }
    // Bytes that came with an ignored index belong to no cell: they must not land on the
    // last valid chunk, whose image bytes a map write would send back.
    rig.map.SetChunkByte(0, 99);
    rig.Cycle();
    // Still raw 1 * 0.1 from the chunk with index 56; the 99 reached neither the cell nor its
    // image byte.
    EXPECT_NEAR(rig.map.GetCellValue(224), 0.1, 1e-9);
    EXPECT_EQ(rig.map.GetByte(29 + 224), 1);
    rig.Chunk(56, {5, 2, 3, 4}, 0x0F);
    rig.Cycle();
    EXPECT_NEAR(rig.map.GetCellValue(224), 0.5, 1e-9) << "the next valid index takes chunks again";
}

TEST(Map3D, WholeImageDropsAChunkTakenInBeforeIt) {
    MapRig rig;
    rig.Chunk(0, {50, 50, 50, 50}, 0x0F);
    std::vector<std::uint8_t> image(kImage, 0);
    image[29] = 7;
    // The image arrives after the chunk and before the cycle, so decoding must not lay the older
    // chunk over it: cell 0 becomes 7 * 0.1, the marks of the chunk are gone, and both arrivals
    // together are announced once.
    rig.Image(image);
    rig.Cycle();
    EXPECT_NEAR(rig.map.GetCellValue(0), 0.7, 1e-9);
    EXPECT_FALSE(rig.map.IsCellMarked(1));
    EXPECT_EQ(rig.Bytes(), image);
    EXPECT_EQ(rig.changed.count, 1);
}

TEST(Map3D, ChunkBytesAreIgnoredWhileAWriteLocksTheMap) {
    MapRig rig;
    // While the write is open, both ways in are closed, the chunk byte and the direct image byte,
    // so incoming data cannot overwrite what is about to be sent.
    rig.map.BeginWrite();
    rig.map.SetChunkIndex(0);
    rig.map.SetChunkByte(0, 200);
    rig.map.SetByte(29, 200);
    rig.Cycle();
    EXPECT_EQ(rig.map.GetCellValue(0), 0.0);
    EXPECT_EQ(rig.map.GetByte(29), 0);
}

TEST(Map3D, RepeatedUpdatesAfterTheSecondPassOverCellZero) {
    MapRig rig;
    EXPECT_FALSE(rig.map.HasRepeatedUpdates());
    // Indexes 0 to 56 cover the 228 cells once. No cycle runs here, so the repeat is noticed as
    // chunks are taken in, not when they are decoded.
    for (int index = 0; index < 57; ++index) {
        rig.Chunk(static_cast<std::uint8_t>(index), {1, 1, 1, 1}, 0);
    }
    EXPECT_FALSE(rig.map.HasRepeatedUpdates());
    rig.Chunk(0, {1, 1, 1, 1}, 0);
    EXPECT_TRUE(rig.map.HasRepeatedUpdates());
}

TEST(Map3D, ClearCellsKeepsTheImage) {
    MapRig rig;
    rig.Chunk(0, {10, 20, 30, 40}, 0x0F);
    rig.Cycle();
    // Only the converted values and marks are cleared; byte 30 (cell 1) and mark byte 0 keep what
    // the chunk stored.
    rig.map.ClearCells();
    EXPECT_EQ(rig.map.GetCellValue(1), 0.0);
    EXPECT_FALSE(rig.map.IsCellMarked(1));
    EXPECT_EQ(rig.map.GetByte(30), 20);
    EXPECT_EQ(rig.map.GetByte(0), 0x0F);
}

TEST(Map3D, AxisSettingReturnsTheChunkStartToZero) {
    MapRig rig;
    rig.map.SetChunkIndex(56);
    rig.map.SetXStep(10.0);
    EXPECT_EQ(rig.map.GetChunkStart(), 0);
}

TEST(Map3D, StatusFlagsFollowEvenAndOddFrames) {
    MapRig rig;
    rig.map.SetStatusA(0x80, 0x80);
    // 0x40 & 0x80 is 0, so B stays unset; each flag is tested with its own mask.
    rig.map.SetStatusB(0x40, 0x80);
    EXPECT_TRUE(rig.map.GetStatusA());
    EXPECT_FALSE(rig.map.GetStatusB());
    rig.map.SetStatusA(0xFF, 0x03); // not a single bit: never set
    EXPECT_FALSE(rig.map.GetStatusA());
}

// The event means that after four frames the two status flags were not both set. Each case feeds A
// through frames 0 and 2 and B through frames 1 and 3; fired is the expected number of events.
TEST(Map3D, NotCollectedFiresOnceAtTheFifthFrame) {
    struct Case {
        const char* what;
        bool evenStatus;
        bool oddStatus;
        int fired;
    };
    for (const Case& c : {Case{"A only", true, false, 1}, Case{"B only", false, true, 1},
                          Case{"neither", false, false, 1}, Case{"both", true, true, 0}}) {
        MapRig rig;
        for (int frame = 0; frame < 4; ++frame) {
            rig.Chunk(static_cast<std::uint8_t>(frame), {0, 0, 0, 0}, 0,
                      frame % 2 == 0 ? c.evenStatus : c.oddStatus);
        }
        EXPECT_EQ(rig.notCollected.count, 0) << c.what;
        rig.map.SetChunkIndex(63); // an index beyond the map still counts as a frame
        // The event comes from SetChunkIndex itself, before the fifth frame brings any status or
        // cell bytes.
        EXPECT_EQ(rig.notCollected.count, c.fired) << c.what;
        // These frames set A and clear B, which would be a reason to fire even in the "both" case.
        // The count must still hold, because the decision is made once, at the fifth frame.
        for (int frame = 0; frame < 10; ++frame) {
            rig.Chunk(static_cast<std::uint8_t>(frame), {0, 0, 0, 0}, 0, frame % 2 == 0);
        }
        EXPECT_EQ(rig.notCollected.count, c.fired) << c.what << ": never again";
    }
}

} // namespace
