// A run of flags packed eight to a byte shown with an offset, and the flag that shows what
// the controller last reported while it is connected.

#include "Exception.h"
#include "InMemoryPort.h"
#include "ParamsTestDoubles.h"
#include "TVVPar_template1BitParamWithRemoteSetValue.h"
#include "TVVPar_templateMultiBitWithOffsetParam.h"
#include "TVirtualVarkBase.h"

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

std::vector<std::uint8_t> BitsOf(const TVirtualVarkScalarParam& param) {
    std::vector<std::uint8_t> bits;
    for (unsigned i = 0; i < param.GetBitCount(); ++i) {
        bits.push_back(param.GetBit(i));
    }
    return bits;
}

class OffsetFlagsTest : public testing::Test {
protected:
    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    TVVPar_templateMultiBitWithOffsetParam flags{packet, 10, 0, 1, 0, 1};
};

TEST_F(OffsetFlagsTest, AnswerBytesSpreadOverTheFlagsOfTheirByte) {
    EXPECT_EQ(flags.GetByteCount(), 2u);
    EXPECT_EQ(flags.GetBitCount(), 10u);
    EXPECT_EQ(flags.GetCount(), 10);

    flags.SetByte(0, 0xA5);
    flags.SetByte(1, 0x05); // bit 2 has no flag
    Cycle(flags);
    EXPECT_EQ(BitsOf(flags), (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 1, 0}));
    const std::vector<double> expected = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
    for (unsigned i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(flags.GetValueAt(i), expected[i]) << i;
    }
    EXPECT_EQ(flags.GetByte(1), 0x05) << "bits without a flag go back as the controller sent them";
    EXPECT_THROW(flags.SetByte(2, 1), std::out_of_range);
    EXPECT_THROW((void)flags.GetByte(2), std::out_of_range);
    // A byte index far outside the row must not wrap onto the first flags.
    EXPECT_THROW(flags.SetByte(0x20000000u, 0xFF), std::out_of_range);
    EXPECT_EQ(flags.GetBit(1), 0);
    EXPECT_EQ(flags.GetClassName(), "TVVPar_templateMultiBitWithOffsetParam");

    // Every value of the first byte round-trips through the flags.
    for (int byte = 0; byte < 256; ++byte) {
        flags.SetByte(0, static_cast<std::uint8_t>(byte));
        ASSERT_EQ(flags.GetByte(0), byte);
    }
    flags.SetValueAt(9, 1.0);
    EXPECT_EQ(flags.GetByte(1), 0x07) << "a local write keeps the bits without a flag too";
}

TEST_F(OffsetFlagsTest, WritesRoundEachValueToAFlag) {
    TVVPar_templateMultiBitWithOffsetParam shown(packet, 3, 2, 3, 2, 5);
    shown.SetBit(0, 1);
    Cycle(shown);
    EXPECT_EQ(shown.GetValueAt(0), 5.0);
    EXPECT_EQ(shown.GetValueAt(1), 2.0);

    struct Case {
        double value;
        double stored;
        std::uint8_t bit;
    };
    const std::vector<Case> cases = {
        {4.0, 4.0, 1}, // (4 - 2) / 3 = 0.667 rounds to 1
        {3.0, 3.0, 0}, // 0.333 rounds to 0
        {3.5, 3.5, 1}, // 0.5 rounds up
        {9.0, 5.0, 1}, // clamped
        {-1.0, 2.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 2.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        shown.SetValueAt(2, c.value);
        EXPECT_EQ(shown.GetValueAt(2), c.stored);
        EXPECT_EQ(shown.GetBit(2), c.bit);
        EXPECT_EQ(shown.GetBit(0), 1) << "the other flags are written from their values";
        EXPECT_EQ(shown.GetByte(0), 1 | (c.bit << 2));
    }
    EXPECT_TRUE(shown.IsTransferPending());
    EXPECT_TRUE(queue.Contains(packet.get()));
    EXPECT_THROW(shown.SetValueAt(3, 1), std::out_of_range);

    // A write is decoded back at the next cycle.
    Cycle(shown);
    EXPECT_EQ(shown.GetValueAt(2), 2.0);
    EXPECT_THROW((void)TVVPar_templateMultiBitWithOffsetParam(packet, 3, 0, 0, 0, 1), Exception);
}

// Flags set one by one: each write still leaves every flag the encoding of its value, also
// where an answer changed a byte between two writes.
TEST_F(OffsetFlagsTest, FlagsSetOneByOneReEncodeWhatChangedBetweenTheWrites) {
    for (unsigned i = 0; i < 10; ++i) {
        flags.SetValueAt(i, i % 3 == 0 ? 1.0 : 0.0);
    }
    EXPECT_EQ(BitsOf(flags), (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));

    flags.ClearPending();
    flags.SetByte(0, 0xFF); // an answer not decoded yet
    flags.SetValueAt(9, 0.0);
    EXPECT_EQ(BitsOf(flags), (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 0, 1, 0, 0, 0}))
        << "the flags of the first byte are written from their values";
    EXPECT_EQ(flags.GetByte(0), 0x49);
    flags.ClearPending();
    flags.SetBit(5, 1);
    flags.SetValueAt(9, 0.0);
    EXPECT_EQ(flags.GetBit(5), 0) << "a flag set on its own is written from its value too";

    flags.ClearPending();
    flags.SetByte(1, 0xFE);
    Cycle(flags);
    flags.SetValueAt(0, 0.0);
    EXPECT_EQ(BitsOf(flags), (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(flags.GetByte(1), 0xFE) << "the bits without a flag stay the controller's";
}

TEST_F(OffsetFlagsTest, CountAndLimits) {
    flags.SetValueAt(9, 1);
    Counter transfers;
    flags.OnTransferRequested.Add(&transfers, &Counter::Hit);
    flags.SetCount(10);
    EXPECT_EQ(flags.GetBit(9), 1) << "the same count changes nothing";
    EXPECT_EQ(flags.GetValueAt(9), 1.0);

    flags.SetCount(20);
    EXPECT_EQ(flags.GetCount(), 20);
    EXPECT_EQ(flags.GetByteCount(), 3u);
    EXPECT_EQ(BitsOf(flags), std::vector<std::uint8_t>(20, 0)) << "every flag cleared";
    EXPECT_EQ(flags.GetValueAt(9), 1.0) << "existing values kept";
    EXPECT_EQ(flags.GetValueAt(19), 0.0);
    flags.SetCount(8);
    EXPECT_EQ(flags.GetByteCount(), 1u);

    Cycle(flags);
    Cycle(flags);
    ASSERT_FALSE(flags.IsChanged());
    flags.SetLimits(0, 2);
    Cycle(flags);
    EXPECT_TRUE(flags.IsChanged());
    EXPECT_EQ(flags.GetMax(), 2);
    EXPECT_EQ(transfers.count, 0) << "nothing is sent";
}

// The owning model is connected while its port is open.
class RemoteFlagTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port->Open());
        flag.AttachController(&model);
        flag.OnValueChanged.Add(&announced, &Counter::Hit);
    }
    void Report(std::uint8_t byte, std::uint8_t mask = 0x08) {
        flag.SetBitFromByte(0, byte, mask);
        Cycle(flag);
    }

    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    std::shared_ptr<InMemoryPort> port = std::make_shared<InMemoryPort>();
    TVirtualVarkBase model{port, ""};
    TVVPar_template1BitParamWithRemoteSetValue flag{packet, false};
    Counter announced;
};

TEST_F(RemoteFlagTest, WhileConnectedShowsWhatTheControllerReported) {
    Cycle(flag); // attaching has the first decode take the received state over
    EXPECT_EQ(announced.count, 1);
    EXPECT_EQ(flag.GetValue(), 0.0);

    flag.SetValue(1.0);
    EXPECT_EQ(flag.GetBit(0), 1);
    EXPECT_TRUE(queue.Contains(packet.get()));
    Cycle(flag);
    EXPECT_EQ(flag.GetValue(), 0.0) << "the local write is not shown";
    EXPECT_EQ(announced.count, 1);
    flag.ClearPending(); // the write is confirmed

    Report(0x00);
    EXPECT_EQ(flag.GetValue(), 0.0) << "the same report changes nothing";
    EXPECT_EQ(announced.count, 1);
    Report(0x08);
    EXPECT_EQ(flag.GetValue(), 1.0);
    EXPECT_TRUE(flag.IsChanged());
    EXPECT_EQ(announced.count, 2) << "one announcement";
    Report(0x08);
    EXPECT_FALSE(flag.IsChanged());
    EXPECT_EQ(announced.count, 2) << "two answers with the same byte announce once";
    EXPECT_EQ(flag.GetClassName(), "TVVPar_template1BitParamWithRemoteSetValue");
}

TEST_F(RemoteFlagTest, TheReceivedCopyFollowsAnswersAlsoWhileLocked) {
    Cycle(flag);
    flag.SetValue(1.0); // locks the ordinary bit
    Report(0x08);
    EXPECT_EQ(flag.GetValue(), 1.0) << "the report came in although the write locked the bit";
    EXPECT_EQ(announced.count, 2);

    // SetBit counts only the lowest bit.
    flag.ClearPending();
    flag.SetBit(0, 2);
    Cycle(flag);
    EXPECT_EQ(flag.GetValue(), 0.0);
    EXPECT_EQ(announced.count, 3);
    EXPECT_THROW(flag.SetBitFromByte(1, 1, 1), std::out_of_range);
    EXPECT_THROW(flag.SetByte(0, 1), std::out_of_range) << "a flag has no bytes";
}

TEST_F(RemoteFlagTest, WhileDisconnectedBehavesAsAPlainFlag) {
    ASSERT_TRUE(port->Close());
    Cycle(flag);
    flag.SetValue(1.0);
    EXPECT_EQ(flag.GetValue(), 1.0) << "the local write shows at once";
    Cycle(flag);
    EXPECT_EQ(flag.GetValue(), 1.0);
    EXPECT_EQ(announced.count, 2);

    // The received value followed: connecting again shows the same until a report differs.
    ASSERT_TRUE(port->Open());
    EXPECT_EQ(flag.GetValue(), 1.0);

    // Without an owning model the flag counts as disconnected.
    TVVPar_template1BitParamWithRemoteSetValue loose(nullptr, true);
    Cycle(loose);
    loose.SetValue(1.0);
    EXPECT_EQ(loose.GetValue(), 1.0);
    EXPECT_EQ(loose.GetBit(0), 0) << "inverted";
}

} // namespace
