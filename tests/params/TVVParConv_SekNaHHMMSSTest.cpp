// The hours-minutes-seconds view of a seconds counter held by another parameter: what it
// shows, how its writes reach the counter, and how it follows the counter's cycle.

#include "TVVParConv_SekNaHHMMSS.h"
#include "Exception.h"
#include "ParamsTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The largest number four bytes can hold, 2^32 - 1; a double represents it exactly.
constexpr double kMaxCounter = 4294967295.0;

// A running-time counter as the models keep it: four little-endian bytes of whole seconds,
// a write clamped to what they can hold.
class SecondsCounter : public TVirtualVarkScalarParam {
public:
    explicit SecondsCounter(std::shared_ptr<TVVTransmissionCombinedPacket> packet)
        : TVirtualVarkScalarParam(std::move(packet)) {
        Values().assign(1, 0.0);
        SetRowSizes(4, 0);
        SetMax(kMaxCounter);
    }
    // The clamp must come before the cast, because converting a double outside the range of uint32
    // is undefined. An index other than 0 throws before the write has begun. The bytes are changed
    // between BeginWrite and RequestTransfer, so the transfer is requested only when all four are
    // in place.
    void SetValueAt(unsigned index, double value) override {
        value = std::clamp(value, 0.0, kMaxCounter);
        Values().at(index) = value;
        BeginWrite();
        const auto raw = static_cast<std::uint32_t>(value);
        for (unsigned k = 0; k < 4; ++k) {
            // Low byte first: 3725 is 0x0E8D and is stored as 8D 0E 00 00.
            Bytes()[k] = static_cast<std::uint8_t>(raw >> (8 * k));
        }
        RequestTransfer();
    }
    // The value is replaced only if bytes have changed, and before the base class decodes, so that
    // whoever is told of the change finds the new value.
    void DecodeBytes() override {
        if (IsBytesChanged()) {
            std::uint32_t raw = 0;
            // Runs from 3 down to 0, high byte first; the test comes before the decrement takes
            // effect, which lets an unsigned index stop after 0.
            for (unsigned k = 4; k-- > 0;) {
                raw = (raw << 8) | Bytes()[k];
            }
            Values()[0] = raw;
        }
        TVirtualVarkScalarParam::DecodeBytes();
    }
    // Takes the path of incoming bytes, so no transfer is requested, and the value stays as it was
    // until the next decode.
    void Receive(std::uint32_t seconds) {
        for (unsigned k = 0; k < 4; ++k) {
            SetByte(k, static_cast<std::uint8_t>(seconds >> (8 * k)));
        }
    }
};

std::vector<double> Shown(const TVVParConv_SekNaHHMMSS& view) {
    return {view.GetValueAt(0), view.GetValueAt(1), view.GetValueAt(2), view.GetValueAt(3)};
}

class SecondsViewTest : public testing::Test {
protected:
    void SetUp() override {
        view.OnValueChanged.Add(&viewChanged, &Counter::Hit);
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds, the state from which the tests start.
        // The count is cleared at the end so that this first decode is not counted.
        counter->Receive(3725);
        Cycle();
        packet->OnSucceeded.Fire();
        viewChanged.count = 0;
    }
    // The registry cycles the view; the counter itself is not registered.
    void Cycle() {
        view.BeginCycle();
        view.DecodeBytes();
    }

    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    std::shared_ptr<SecondsCounter> counter = std::make_shared<SecondsCounter>(packet);
    TVVParConv_SekNaHHMMSS view{counter, 0};
    Counter viewChanged;
};

TEST_F(SecondsViewTest, ShowsTheCounterAsTotalSecondsMinutesHours) {
    struct Case {
        std::uint32_t seconds;
        std::vector<double> shown;
    };
    // The hours are not cut at 24: 4294967295 seconds are 1193046 whole hours, and the 1695
    // seconds left over are 28 minutes and 15 seconds.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {59, {59, 59, 0, 0}},
        {3600, {3600, 0, 0, 1}},
        {3725, {3725, 5, 2, 1}},
        {4294967295u, {kMaxCounter, 15, 28, 1193046}},
    };
    for (const Case& c : cases) {
        counter->Receive(c.seconds);
        viewChanged.count = 0;
        Cycle();
        EXPECT_EQ(Shown(view), c.shown) << c.seconds;
        EXPECT_TRUE(view.IsChanged());
        EXPECT_EQ(viewChanged.count, 1) << "announced once per decode";
        Cycle();
        EXPECT_FALSE(view.IsChanged());
    }
    EXPECT_EQ(view.GetValue(), kMaxCounter);
    EXPECT_EQ(view.GetCount(), 4);
    EXPECT_THROW((void)view.GetValueAt(4), std::out_of_range);
}

TEST_F(SecondsViewTest, FollowsACounterDecodedElsewhere) {
    counter->Receive(7200);
    // Only the counter is decoded and the view gets no cycle of its own, so the new time must
    // reach it through the counter's event.
    counter->DecodeBytes();
    EXPECT_EQ(Shown(view), (std::vector<double>{7200, 0, 0, 2}));
    EXPECT_EQ(viewChanged.count, 1);
}

TEST_F(SecondsViewTest, AWriteIsLimitedByItsFieldThenSentThroughTheCounter) {
    struct Case {
        unsigned index;
        double value;
        std::vector<double> shown;
    };
    // Each case starts from 1:02:05. Seconds of 75 become 60, so the total is 3600 + 120 + 60 =
    // 3780, which is shown as 1:03:00. Minutes of 61 become 60 and give 3600 + 3600 + 5 = 7205, or
    // 2:00:05. Hours of 2e6 stop at 1193046, the most whole hours the counter can hold.
    const Case cases[] = {
        {3, 2, {7325, 5, 2, 2}},    // hours: the total is recomputed
        {1, 75, {3780, 0, 3, 1}},   // seconds stop at 60 before the total is recomputed
        {2, 61, {7205, 5, 0, 2}},   // minutes likewise
        {2, kNaN, {3605, 5, 0, 1}}, // not a number counts as 0
        {0, 90061, {90061, 1, 1, 25}},
        {0, -5, {0, 0, 0, 0}},
        {0, kMaxCounter, {kMaxCounter, 15, 28, 1193046}}, // the most the counter holds
        {3, 2e6, {1193046.0 * 3600 + 2 * 60 + 5, 5, 2, 1193046}},
    };
    for (const Case& c : cases) {
        counter->Receive(3725);
        Cycle();
        viewChanged.count = 0;

        view.SetValueAt(c.index, c.value);
        EXPECT_EQ(Shown(view), c.shown) << c.index << " = " << c.value;
        EXPECT_EQ(counter->GetValue(), c.shown[0]);
        EXPECT_TRUE(queue.Contains(packet.get()));
        EXPECT_EQ(viewChanged.count, 0) << "announced by the counter's next decode, not here";

        Cycle();
        EXPECT_TRUE(view.IsChanged());
        EXPECT_EQ(Shown(view), c.shown);
        packet->OnSucceeded.Fire();
    }
}

TEST_F(SecondsViewTest, ATimeTheCounterCannotHoldIsRefusedAndSendsNothing) {
    counter->Receive(3725);
    Cycle();
    // The counter alone would clamp these totals to its maximum; the view refuses them instead and
    // keeps the old time. The first one, 2^32, is just one second too many.
    for (const auto& [index, value] : {std::pair<unsigned, double>{0, kMaxCounter + 1.0}, {0, 5e9}}) {
        view.SetValueAt(index, value);
        EXPECT_EQ(Shown(view), (std::vector<double>{3725, 5, 2, 1})) << value;
        EXPECT_FALSE(queue.HasPendingPackets());
        EXPECT_EQ(counter->GetValue(), 3725);
    }
}

TEST_F(SecondsViewTest, AWriteBeyondTheFourValuesIsAnErrorAndSendsNothing) {
    EXPECT_THROW(view.SetValueAt(4, 1), std::out_of_range);
    EXPECT_FALSE(queue.HasPendingPackets());
    EXPECT_EQ(counter->GetValue(), 3725);
}

TEST(SecondsView, NeedsACounterToShow) {
    EXPECT_THROW(TVVParConv_SekNaHHMMSS(nullptr, 0), Exception);
    // This counter has a single value, so index 1 names none and is refused on construction, not
    // at the first read.
    EXPECT_THROW(TVVParConv_SekNaHHMMSS(std::make_shared<SecondsCounter>(nullptr), 1), Exception);
}

TEST(SecondsView, LeavesTheCounterWithoutAListenerWhenDestroyed) {
    auto counter = std::make_shared<SecondsCounter>(nullptr);
    {
        TVVParConv_SekNaHHMMSS view(counter, 0);
        EXPECT_EQ(counter->OnValueChanged.GetCount(), 1);
    }
    EXPECT_EQ(counter->OnValueChanged.GetCount(), 0);
    // A handler left behind would be called by this decode, after its view is gone.
    counter->Receive(1);
    counter->DecodeBytes();
}

} // namespace
