// A run of map points in n + 1 bytes: the offset byte, the values, the offsets that mean
// "no run", and local writes of single points.

#include "TVVPar_templateMultiPointOffsetMapa.h"
#include "Exception.h"
#include "ParamsTestDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// BeginCycle must come before DecodeBytes: it ends the change state of the cycle before, so an
// IsChanged read afterwards speaks of this decoding alone.
void Cycle(TVirtualVark2DParam& param) {
    param.BeginCycle();
    param.DecodeBytes();
}

void Receive(TVirtualVarkHardParameter& param, const TBytes& bytes) {
    for (unsigned i = 0; i < bytes.size(); ++i) {
        param.SetByte(i, bytes[i]);
    }
}

TBytes BytesOf(const TVirtualVarkHardParameter& param) {
    TBytes bytes;
    for (unsigned i = 0; i < param.GetByteCount(); ++i) {
        bytes.push_back(param.GetByte(i));
    }
    return bytes;
}

std::vector<double> XOf(const TAVirtualVark2DParam& map) {
    std::vector<double> x;
    for (unsigned i = 0; i < 5; ++i) {
        x.push_back(map.GetX(i));
    }
    return x;
}

std::vector<double> YOf(const TAVirtualVark2DParam& map) {
    std::vector<double> y;
    for (unsigned i = 0; i < 5; ++i) {
        y.push_back(map.GetY(i));
    }
    return y;
}

// A map-update parameter as the live data fills it: 5 points, X resolution 1, Y 0.1, no
// packet. It starts with the run 10 ... 14 decoded.
class MapUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        Receive(map, kRun);
        Cycle(map);
        // The counter is attached only after the first decode, so announcing the starting run is
        // not counted.
        map.OnValueChanged.Add(&changed, &Counter::Hit);
    }

    // Byte 0 is the offset: 10 at X resolution 1 gives X 10 to 14. The other bytes are Y in steps
    // of 0.1, so 50 to 90 read as 5.0 to 9.0.
    const TBytes kRun{10, 50, 60, 70, 80, 90};
    TVVPar_templateMultiPointOffsetMapa map{nullptr, 5, 1.0, 0.1};
    Counter changed;
};

TEST_F(MapUpdateTest, DecodesARunFromItsOffsetAndValues) {
    EXPECT_EQ(map.GetClassName(), "TVVPar_templateMultiPointOffsetMapa");
    EXPECT_EQ(XOf(map), (std::vector<double>{10, 11, 12, 13, 14}));
    const std::vector<double> y = YOf(map);
    const std::vector<double> expected{5.0, 6.0, 7.0, 8.0, 9.0};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_NEAR(y[i], expected[i], 1e-9);
    }
    EXPECT_TRUE(map.IsChanged());

    // Encoding what was decoded gives the same bytes.
    map.EncodeValues();
    EXPECT_EQ(BytesOf(map), kRun);
}

TEST_F(MapUpdateTest, AnOffsetAbove250MeansNoRunAndLeavesThePointsUnannounced) {
    struct Case {
        std::uint8_t offset;
        bool run;
    };
    // 250 is the last offset that still starts a run, here X 250 to 254. 0 is a real offset and
    // not an empty mark.
    const Case cases[] = {{250, true}, {251, false}, {255, false}, {0, true}};
    for (const Case& c : cases) {
        Receive(map, {10, 50, 60, 70, 80, 90});
        Cycle(map);
        // Each case starts from the known run again, and decoding that may announce a change
        // itself, so the count is cleared before the offset under test arrives.
        changed.count = 0;

        Receive(map, {c.offset, 1, 2, 3, 4, 5});
        Cycle(map);
        EXPECT_EQ(map.IsChanged(), c.run) << int{c.offset};
        EXPECT_EQ(changed.count, c.run ? 1 : 0);
        if (c.run) {
            EXPECT_EQ(map.GetX(0), c.offset);
            EXPECT_EQ(map.GetX(4), c.offset + 4);
            EXPECT_NEAR(map.GetY(4), 0.5, 1e-9);
        } else {
            EXPECT_EQ(XOf(map), (std::vector<double>{10, 11, 12, 13, 14}));
            EXPECT_NEAR(map.GetY(0), 5.0, 1e-9);
        }
    }
}

TEST_F(MapUpdateTest, ANoRunAnswerAlsoHidesAChangeAnnouncedEarlierInTheCycle) {
    map.AttachController(nullptr);
    Receive(map, {251, 1, 2, 3, 4, 5});
    // There is no BeginCycle before this decode, so the change left by SetUp would still show if
    // the offset 251 did not withdraw it.
    map.DecodeBytes();
    EXPECT_FALSE(map.IsChanged());
}

TEST_F(MapUpdateTest, WritingAPointWritesItsByteAndTheNextCycleDecodesTheRun) {
    // Point 2 lies in byte 3, behind the offset byte. 7.46 / 0.1 = 74.6 is rounded to 75, so the
    // next decode reads 7.5.
    map.SetY(2, 7.46);
    EXPECT_EQ(map.GetByte(3), 75);
    EXPECT_FALSE(map.IsWritePending()) << "without a packet nothing waits for an outcome";

    // The points share one offset, so writing the X of one point moves them all: the start becomes
    // 22 - 2 = 20.
    map.SetX(2, 22.0);
    EXPECT_EQ(map.GetByte(0), 20) << "point 2 at 22 puts the run's start at 20";
    EXPECT_EQ(map.GetX(2), 22.0);

    Cycle(map);
    // Two writes before the cycle make one announcement, because it comes with the decoding.
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(XOf(map), (std::vector<double>{20, 21, 22, 23, 24}));
    EXPECT_NEAR(map.GetY(2), 7.5, 1e-9);

    map.SetX(2, 12.0);
    EXPECT_EQ(map.GetByte(0), 10);
}

TEST(MapUpdate, AWriteOnAPacketQueuesIt) {
    TVirtualVarkTransmissionQueue queue;
    auto packet = std::make_shared<TestFramePacket>(&queue, 10);
    TVVPar_templateMultiPointOffsetMapa map(packet, 3, 2.0, 0.5);
    map.SetY(0, 3.0);
    // 3.0 at Y resolution 0.5 is 6 steps, in byte 1 because byte 0 holds the offset.
    EXPECT_EQ(map.GetByte(1), 6);
    EXPECT_TRUE(queue.Contains(packet.get()));
    EXPECT_TRUE(map.IsTransferPending());

    // Firing the event by hand plays a failed send without running the queue. Byte 1 goes back to
    // the 0 it held before the write.
    packet->OnFailed.Fire();
    EXPECT_EQ(map.GetByte(1), 0) << "a failed send returns the old bytes";
}

TEST_F(MapUpdateTest, APointBeyondTheRunIsAnErrorAndChangesNothing) {
    EXPECT_THROW(map.SetX(5, 1.0), std::out_of_range);
    EXPECT_THROW(map.SetY(5, 1.0), std::out_of_range);
    EXPECT_THROW((void)map.GetY(5), std::out_of_range);
    // The index is refused before a byte is touched, so a caller that catches the error still has
    // the whole run.
    EXPECT_EQ(BytesOf(map), kRun);
}

TEST(MapUpdate, RefusesAZeroResolution) {
    // Each line keeps the other resolution valid, so X and Y are shown to be checked separately.
    EXPECT_THROW(TVVPar_templateMultiPointOffsetMapa(nullptr, 5, 0.0, 0.1), Exception);
    EXPECT_THROW(TVVPar_templateMultiPointOffsetMapa(nullptr, 5, 1.0, 0.0), Exception);
}

} // namespace
