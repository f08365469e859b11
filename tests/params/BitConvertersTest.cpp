// The bit converters: one flag (inverted, forced), a number over several bits, and a code
// over several bits that a table maps to values, with its default and unknown-code rules.

#include "Exception.h"
#include "ParamsTestDoubles.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_templateMultiBitParam.h"
#include "TVVPar_templateMultiBitValueParam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

void Cycle(TVirtualVarkScalarParam& param) {
    param.BeginCycle();
    param.DecodeBytes();
}

// An answer from the controller (any write confirmed first, so nothing is locked).
void Answer(TVirtualVarkScalarParam& param, const std::vector<std::uint8_t>& bits) {
    param.ClearPending();
    for (unsigned i = 0; i < bits.size(); ++i) {
        param.SetBit(i, bits[i]);
    }
    Cycle(param);
}

std::vector<std::uint8_t> BitsOf(const TVirtualVarkScalarParam& param) {
    std::vector<std::uint8_t> bits;
    for (unsigned i = 0; i < param.GetBitCount(); ++i) {
        bits.push_back(param.GetBit(i));
    }
    return bits;
}

class BitConverterTest : public testing::Test {
protected:
    // Transfers are counted through the parameter's own event; each test subscribes.
    void Count(TVirtualVarkScalarParam& param) { param.OnTransferRequested.Add(&transfers, &Counter::Hit); }

    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    Counter transfers;
};

TEST_F(BitConverterTest, OneBitDecodesAndWritesByItsInversion) {
    struct Case {
        bool inverted;
        std::uint8_t bit;
        double value;
    };
    for (const Case& c : {Case{false, 1, 1.0}, Case{false, 0, 0.0}, Case{true, 0, 1.0}, Case{true, 1, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "inverted " << c.inverted << " bit " << int(c.bit));
        TVVPar_template1BitParam flag(packet, c.inverted);
        EXPECT_EQ(flag.GetBit(0), c.inverted ? 1 : 0) << "starts as raw for zero";
        Answer(flag, {c.bit});
        EXPECT_EQ(flag.GetValue(), c.value);
        flag.SetValue(1.0 - c.value);
        EXPECT_EQ(flag.GetBit(0), 1 - c.bit);
        EXPECT_TRUE(flag.IsTransferPending());
    }
    EXPECT_EQ(TVVPar_template1BitParam(nullptr, false).GetClassName(), "TVVPar_template1BitParam");
}

TEST_F(BitConverterTest, OneBitRefusesOtherIndexesAndValuesSilently) {
    TVVPar_template1BitParam flag(packet, false);
    Count(flag);
    flag.SetValue(0.5);
    flag.SetValue(2.0);
    flag.SetValue(-1.0);
    flag.SetValueAt(1, 1.0);
    EXPECT_EQ(flag.GetValue(), 0.0);
    EXPECT_EQ(flag.GetBit(0), 0);
    EXPECT_EQ(transfers.count, 0);
    EXPECT_FALSE(flag.IsWritePending());
    EXPECT_FALSE(queue.Contains(packet.get()));
    flag.StepUp();
    EXPECT_EQ(transfers.count, 0) << "no steps";
    EXPECT_EQ(flag.GetResolution(), 1.0);
}

TEST_F(BitConverterTest, InvertingLaterChangesTheMeaningOfTheUnchangedBit) {
    TVVPar_template1BitParam flag(packet, false);
    Answer(flag, {1});
    ASSERT_EQ(flag.GetValue(), 1.0);
    Cycle(flag);
    flag.SetInverted(true);
    EXPECT_EQ(flag.GetValue(), 1.0) << "nothing changes at once";
    Cycle(flag);
    EXPECT_TRUE(flag.IsChanged());
    EXPECT_EQ(flag.GetValue(), 0.0);
    EXPECT_FALSE(queue.Contains(packet.get())) << "nothing is sent";
    flag.SetValue(1.0);
    EXPECT_EQ(flag.GetBit(0), 0);
}

// A forced flag shows what the controller reports, but every write, and the next request
// its packet builds, carries the forced state.
TEST_F(BitConverterTest, AForcedFlagSendsTheForcedStateAgain) {
    TVVPar_template1BitParam flag(packet, false);
    flag.SetForcedZero(true);
    Count(flag);
    flag.SetValue(1.0);
    EXPECT_EQ(flag.GetValue(), 0.0);
    EXPECT_EQ(flag.GetBit(0), 0);
    EXPECT_EQ(transfers.count, 1);

    Answer(flag, {1});
    EXPECT_EQ(flag.GetValue(), 1.0) << "the controller's state is shown";
    queue.ClearAll();
    flag.EncodeValues(); // the packet builds its next request
    EXPECT_EQ(flag.GetValue(), 0.0);
    EXPECT_EQ(flag.GetBit(0), 0);
    EXPECT_EQ(transfers.count, 3) << "the write and one more request";
    EXPECT_TRUE(queue.Contains(packet.get()));

    // Forced to 1 on an inverted flag: raw 0.
    TVVPar_template1BitParam inverted(packet, true);
    inverted.SetForcedValue(true, 1);
    inverted.SetValue(0.0);
    EXPECT_EQ(inverted.GetValue(), 1.0);
    EXPECT_EQ(inverted.GetBit(0), 0);

    // Released: writes go through again.
    flag.SetForcedZero(false);
    flag.SetValue(1.0);
    EXPECT_EQ(flag.GetBit(0), 1);
}

class MultiBitValueTest : public BitConverterTest {
protected:
    TVVPar_templateMultiBitValueParam number{packet, 7, 0, 127, 1, 0};
};

TEST_F(MultiBitValueTest, TheBitsFormANumberLeastSignificantFirst) {
    number.SetValue(5);
    EXPECT_EQ(BitsOf(number), (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0}));
    number.AttachController(nullptr);
    number.EncodeValues();
    EXPECT_EQ(BitsOf(number), (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0}))
        << "re-encoding writes the same";

    Answer(number, {0, 1, 1, 0, 0, 0, 0});
    EXPECT_EQ(number.GetValue(), 6);
    Answer(number, {1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(number.GetValue(), 127);

    TVVPar_templateMultiBitValueParam scaled(packet, 4, -10, 10, 0.5, -4);
    Answer(scaled, {1, 0, 0, 1});
    EXPECT_EQ(scaled.GetValue(), -4 + 0.5 * 9);
    EXPECT_EQ(scaled.GetResolution(), 0.5);
    EXPECT_EQ(scaled.GetClassName(), "TVVPar_templateMultiBitValueParam");
}

TEST_F(MultiBitValueTest, WritesRoundHalfEvenAndClamp) {
    struct Case {
        double value;
        double stored;
        std::vector<std::uint8_t> bits;
    };
    const std::vector<Case> cases = {
        {2.5, 2.5, {0, 1, 0, 0, 0, 0, 0}}, // 2
        {3.5, 3.5, {0, 0, 1, 0, 0, 0, 0}}, // 4
        {200, 127, {1, 1, 1, 1, 1, 1, 1}}, // clamped to max
        {-3, 0, {0, 0, 0, 0, 0, 0, 0}},    // clamped to min
        {std::numeric_limits<double>::quiet_NaN(), 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        number.SetValue(c.value);
        EXPECT_EQ(number.GetValue(), c.stored);
        EXPECT_EQ(BitsOf(number), c.bits);
    }
    EXPECT_THROW(number.SetValueAt(1, 1), std::out_of_range);
}

// Limits that reach beyond what the bits carry: the number stops at the largest one
// instead of losing its upper bits (9 in three bits would be 1).
TEST_F(MultiBitValueTest, ANumberTooLargeForTheBitsStopsAtTheLargest) {
    TVVPar_templateMultiBitValueParam small(packet, 3, 0, 20, 1, 0);
    small.SetValue(9);
    EXPECT_EQ(BitsOf(small), (std::vector<std::uint8_t>{1, 1, 1}));
    TVVPar_templateMultiBitValueParam offset(packet, 3, -10, 20, 1, 0);
    offset.SetValue(-2);
    EXPECT_EQ(BitsOf(offset), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_THROW((void)TVVPar_templateMultiBitValueParam(packet, 3, 0, 7, 0, 0), Exception);
}

TEST_F(MultiBitValueTest, StepsAndSettings) {
    number.SetValue(10);
    number.StepUp();
    EXPECT_EQ(number.GetValue(), 11);
    number.StepDown();
    number.StepDown();
    EXPECT_EQ(number.GetValue(), 9);
    number.SetValue(127);
    number.StepUp();
    EXPECT_EQ(number.GetValue(), 127);

    Answer(number, {1, 0, 1, 0, 0, 0, 0});
    queue.ClearAll();
    Cycle(number);
    number.SetResolution(2);
    Cycle(number);
    EXPECT_TRUE(number.IsChanged());
    EXPECT_EQ(number.GetValue(), 10);
    number.SetOffset(100);
    Cycle(number);
    EXPECT_EQ(number.GetValue(), 110);
    number.SetLimits(0, 50);
    Cycle(number);
    EXPECT_EQ(number.GetValue(), 110) << "decoding does not clamp";
    EXPECT_EQ(number.GetMax(), 50);
    EXPECT_FALSE(queue.Contains(packet.get()));
    EXPECT_THROW(number.SetResolution(0), Exception);
}

// A code table over two bits: 0 -> 0.0, 1 -> 1.0, 3 -> 2.0 (code 2 unknown).
class CodeTableTest : public BitConverterTest {
protected:
    void SetUp() override {
        table.AddCode(0, 0.0);
        table.AddCode(1, 1.0);
        table.AddCode(3, 2.0);
        Count(table);
        table.OnUnknownCode.Add(&unknown, &Counter::Hit);
    }

    TVVPar_templateMultiBitParam table{packet, 2};
    Counter unknown;
};

TEST_F(CodeTableTest, KnownCodesDecodeAndWriteByTheTable) {
    Answer(table, {1, 1});
    EXPECT_EQ(table.GetValue(), 2.0);
    Answer(table, {1, 0});
    EXPECT_EQ(table.GetValue(), 1.0);
    table.SetValue(2.0);
    EXPECT_EQ(BitsOf(table), (std::vector<std::uint8_t>{1, 1}));
    EXPECT_EQ(transfers.count, 1);

    // A value no entry has: the unchanged bits are still sent.
    table.SetValue(7.0);
    EXPECT_EQ(table.GetValue(), 2.0);
    EXPECT_EQ(BitsOf(table), (std::vector<std::uint8_t>{1, 1}));
    EXPECT_EQ(transfers.count, 2);
    table.SetValueAt(1, 1.0);
    EXPECT_EQ(transfers.count, 2) << "index 1 does nothing";
    EXPECT_EQ(unknown.count, 0);
    EXPECT_EQ(table.GetClassName(), "TVVPar_templateMultiBitParam");
}

TEST_F(CodeTableTest, AnUnknownCodeShowsTheDefault) {
    Answer(table, {0, 1}); // code 2
    EXPECT_EQ(unknown.count, 1);
    EXPECT_EQ(table.GetValue(), 0.0) << "the default from the first code added";
    EXPECT_TRUE(table.IsChanged());
    EXPECT_EQ(transfers.count, 0) << "write default is off";

    table.SetDefaultValue(1.0);
    table.SetWriteDefault(true);
    table.MarkChanged();
    Cycle(table);
    EXPECT_EQ(table.GetValue(), 1.0);
    EXPECT_EQ(BitsOf(table), (std::vector<std::uint8_t>{1, 0})) << "the default's code written back";
    EXPECT_EQ(transfers.count, 1);
    EXPECT_TRUE(queue.Contains(packet.get()));

    TVVPar_templateMultiBitParam empty(packet, 3);
    Answer(empty, {1, 0, 1});
    EXPECT_EQ(empty.GetValue(), -1.0) << "a table never filled";
}

// A subscriber may complete the table; the code it adds shows 0.0 until the next decode.
TEST_F(CodeTableTest, ACodeAddedByTheUnknownCodeSubscriber) {
    struct Completer {
        TVVPar_templateMultiBitParam* table;
        void Add() { table->AddCode(2, 5.0); }
    } completer{&table};
    table.OnUnknownCode.Add(&completer, &Completer::Add);
    table.SetWriteDefault(true);
    Answer(table, {0, 1});
    EXPECT_EQ(table.GetValue(), 0.0);
    EXPECT_EQ(transfers.count, 0) << "nothing written back";
    table.MarkChanged();
    Cycle(table);
    EXPECT_EQ(table.GetValue(), 5.0);
}

TEST_F(CodeTableTest, TableEditingAndTheDefault) {
    table.AddCode(3, 9.0);
    Answer(table, {1, 1});
    EXPECT_EQ(table.GetValue(), 2.0) << "a duplicate code is refused";

    // Removing the default's value moves the default to the first remaining entry.
    table.RemoveValue(0.0);
    Answer(table, {0, 1});
    EXPECT_EQ(table.GetValue(), 1.0);
    table.RemoveValue(42.0); // none: nothing
    Answer(table, {0, 0});
    EXPECT_EQ(table.GetValue(), 1.0) << "code 0 is gone";

    table.ClearCodes();
    table.AddCode(5, 3.0);
    table.AddCode(6, 4.0);
    table.SetBitCount(3);
    Answer(table, {0, 1, 1});
    EXPECT_EQ(table.GetValue(), 4.0);
    Answer(table, {1, 1, 1});
    EXPECT_EQ(table.GetValue(), 3.0) << "after clearing, the first code supplies the default";

    // Codes compare as 8-bit patterns.
    TVVPar_templateMultiBitParam wide(packet, 8);
    wide.AddCode(-1, 4.0);
    wide.AddCode(1, 1.0);
    Answer(wide, {1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(wide.GetValue(), 4.0);
    wide.SetValue(1.0);
    wide.SetValue(4.0);
    EXPECT_EQ(BitsOf(wide), (std::vector<std::uint8_t>(8, 1)));
}

TEST_F(CodeTableTest, SetBitCountKeepsTheEntriesThatStay) {
    Answer(table, {1, 1});
    table.SetBitCount(4);
    EXPECT_EQ(BitsOf(table), (std::vector<std::uint8_t>{1, 1, 0, 0}));
    table.SetBitCount(1);
    EXPECT_EQ(BitsOf(table), (std::vector<std::uint8_t>{1}));
}

// Bits that an answer changed are re-encoded (the packet asks before it builds a request)
// before they are decoded.
TEST_F(CodeTableTest, ReEncodingRewritesOnlyAnUnknownCode) {
    Answer(table, {1, 0}); // value 1.0
    table.SetBit(1, 1);    // code 3, value 0 still 1.0
    table.EncodeValues();
    EXPECT_EQ(BitsOf(table), (std::vector<std::uint8_t>{1, 1})) << "a known code stays";

    // Unknown code 5 from the controller: never re-encoded.
    TVVPar_templateMultiBitParam wide(packet, 3);
    wide.AddCode(0, 0.0);
    wide.AddCode(1, 7.0);
    wide.AddCode(2, 7.0);
    Answer(wide, {1, 0, 0});
    ASSERT_EQ(wide.GetValue(), 7.0);
    wide.SetBit(2, 1);
    wide.EncodeValues();
    EXPECT_EQ(BitsOf(wide), (std::vector<std::uint8_t>{1, 0, 1}));

    // After a local write of 7.0, unknown code 5 that came in unlocked becomes the last
    // entry with 7.0.
    wide.SetLockDuringWrite(false);
    wide.SetValue(7.0);
    wide.SetBit(0, 1);
    wide.SetBit(1, 1);
    wide.SetBit(2, 1);
    wide.EncodeValues();
    EXPECT_EQ(BitsOf(wide), (std::vector<std::uint8_t>{0, 1, 0}));

    // Unknown code with a value that no entry has: nothing is written.
    wide.SetValue(7.0);
    wide.SetBit(0, 1);
    wide.SetBit(1, 1);
    wide.SetBit(2, 1); // code 7
    wide.ClearCodes();
    wide.EncodeValues();
    EXPECT_EQ(BitsOf(wide), (std::vector<std::uint8_t>{1, 1, 1}));
}

// Keep value on unknown code: an unknown code leaves the value as it was and nothing is
// written back, whatever the default settings.
TEST_F(CodeTableTest, KeepValueOnUnknownCode) {
    table.SetKeepValueOnUnknownCode(true);
    table.SetWriteDefault(true);
    Answer(table, {1, 1});
    ASSERT_EQ(table.GetValue(), 2.0);

    Answer(table, {0, 1}); // code 2
    EXPECT_EQ(unknown.count, 1) << "still reported";
    EXPECT_EQ(table.GetValue(), 2.0);
    EXPECT_TRUE(table.IsChanged());
    EXPECT_EQ(transfers.count, 0);
    table.EncodeValues();
    EXPECT_EQ(BitsOf(table), (std::vector<std::uint8_t>{0, 1})) << "the controller's code is not overwritten";

    // An empty table (as before the controller logic fills it) keeps the first value too.
    TVVPar_templateMultiBitParam empty(packet, 1);
    empty.SetKeepValueOnUnknownCode(true);
    Answer(empty, {1});
    EXPECT_EQ(empty.GetValue(), 0.0);

    // A code the subscriber adds shows its value.
    struct Completer {
        TVVPar_templateMultiBitParam* table;
        void Add() { table->AddCode(2, 5.0); }
    } completer{&table};
    table.OnUnknownCode.Add(&completer, &Completer::Add);
    Answer(table, {1, 0});
    Answer(table, {0, 1});
    EXPECT_EQ(table.GetValue(), 5.0);

    // The option travels with the settings.
    TVVPar_templateMultiBitParam copy(packet, 2);
    copy.CopySettingsFrom(table);
    copy.ClearCodes();
    copy.AddCode(1, 1.0);
    copy.SetDefaultValue(9.0);
    copy.OnTransferRequested.Add(&transfers, &Counter::Hit);
    Answer(copy, {1, 0});
    Answer(copy, {1, 1});
    EXPECT_EQ(copy.GetValue(), 1.0) << "not the default 9.0";
    EXPECT_EQ(transfers.count, 0);
}

} // namespace
