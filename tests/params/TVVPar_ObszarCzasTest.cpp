// Dates and time areas of the controller's information register: their byte layout in both
// directions, the field checks of a local write, and the area that takes the controller's
// bytes only once.

#include "TVVPar_ObszarCzas.h"
#include "ParamsTestDoubles.h"
#include "TVVPar_DataCzas.h"
#include "TVVPar_ObszarCzasDataZBlokadaZapisu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class T> void Cycle(T& param) {
    param.BeginCycle();
    param.DecodeBytes();
}

TBytes BytesOf(const TVirtualVarkHardParameter& param) {
    TBytes bytes;
    for (unsigned i = 0; i < param.GetByteCount(); ++i) {
        bytes.push_back(param.GetByte(i));
    }
    return bytes;
}

std::vector<double> ValuesOf(const TAVirtualVarkScalarParam& param) {
    std::vector<double> values;
    for (int i = 0; i < param.GetCount(); ++i) {
        values.push_back(param.GetValueAt(static_cast<unsigned>(i)));
    }
    return values;
}

// Bytes as the controller answers them, through the decoder's path.
void Receive(TVirtualVarkHardParameter& param, const TBytes& bytes) {
    for (unsigned i = 0; i < bytes.size(); ++i) {
        param.SetByte(i, bytes[i]);
    }
}

// 2000-12-31 23:59:58, PC code 0x12345678.
const TBytes kKnownArea{0xD0, 0x07, 12, 31, 23, 59, 58, 0x78, 0x56, 0x34, 0x12};

// A time area on a packet of a queue without a channel, so whatever is queued stays
// visible. It starts confirmed with the known area decoded.
class TimeAreaTest : public testing::Test {
protected:
    void SetUp() override {
        Receive(*area, kKnownArea);
        Cycle(*area);
        area->OnValueChanged.Add(&valueChanged, &Counter::Hit);
        area->OnTransferRequested.Add(&transferRequested, &Counter::Hit);
    }

    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    std::shared_ptr<TVVPar_ObszarCzas> area = std::make_shared<TVVPar_ObszarCzas>(packet);
    Counter valueChanged;
    Counter transferRequested;
};

TEST(DateTimeBytes, DecodeToYearMonthDayHourMinuteSecond) {
    struct Case {
        TBytes bytes;
        std::vector<double> values;
    };
    const Case cases[] = {
        {{0xD0, 0x07, 12, 31, 23, 59, 58}, {2000, 12, 31, 23, 59, 58}},
        {{0xE8, 0x07, 2, 29, 0, 0, 1}, {2024, 2, 29, 0, 0, 1}},
        // Whatever the controller holds is shown as it is, also a date that cannot be.
        {{0xFF, 0xFF, 200, 0, 99, 255, 60}, {65535, 200, 0, 99, 255, 60}},
    };
    for (const Case& c : cases) {
        TVVPar_DataCzas date(nullptr);
        Counter changed;
        date.OnValueChanged.Add(&changed, &Counter::Hit);
        Receive(date, c.bytes);
        Cycle(date);
        EXPECT_EQ(ValuesOf(date), c.values);
        EXPECT_EQ(changed.count, 1);
        EXPECT_TRUE(date.IsChanged());
        EXPECT_EQ(date.GetYear(), static_cast<int>(c.values[0]));
        EXPECT_EQ(date.GetSecond(), static_cast<int>(c.values[5]));
        // Encoding what was decoded gives the controller's bytes back.
        date.EncodeValues();
        EXPECT_EQ(BytesOf(date), c.bytes);
    }
}

TEST_F(TimeAreaTest, DecodesTheDateAndTheFourTailBytes) {
    EXPECT_EQ(ValuesOf(*area), (std::vector<double>{2000, 12, 31, 23, 59, 58, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(area->GetClassName(), "TVVPar_ObszarCzas");

    // Re-encoding what was decoded gives the controller's bytes back.
    area->EncodeValues();
    EXPECT_EQ(BytesOf(*area), kKnownArea);
}

struct FieldWrite {
    unsigned index;
    double value;
    bool accepted;
    unsigned byte;         // the byte that changes (for the year, the low byte)
    std::uint8_t expected; // its content after an accepted write
    friend std::ostream& operator<<(std::ostream& out, const FieldWrite& w) {
        return out << "value " << w.index << " = " << w.value;
    }
};

class TimeAreaFieldWriteTest : public TimeAreaTest, public testing::WithParamInterface<FieldWrite> {};

TEST_P(TimeAreaFieldWriteTest, AFieldInItsRangeIsSentAndOneOutOfItIsRefusedWithoutTrace) {
    const FieldWrite& w = GetParam();
    const std::vector<double> valuesBefore = ValuesOf(*area);

    area->SetValueAt(w.index, w.value);

    if (w.accepted) {
        EXPECT_EQ(area->GetByte(w.byte), w.expected);
        EXPECT_TRUE(queue.Contains(packet.get()));
        EXPECT_TRUE(area->IsWritePending());
        EXPECT_EQ(transferRequested.count, 1);
        Cycle(*area);
        EXPECT_TRUE(area->IsChanged());
        EXPECT_EQ(valueChanged.count, 1);
    } else {
        EXPECT_EQ(ValuesOf(*area), valuesBefore);
        EXPECT_EQ(BytesOf(*area), kKnownArea);
        EXPECT_FALSE(queue.HasPendingPackets()) << "nothing may reach the controller";
        EXPECT_FALSE(area->IsWritePending());
        EXPECT_FALSE(area->IsTransferRequested());
        EXPECT_EQ(transferRequested.count, 0);
        Cycle(*area);
        EXPECT_FALSE(area->IsChanged());
        EXPECT_EQ(valueChanged.count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TimeAreaFieldWriteTest,
    testing::Values(
        // year: little-endian, 0 to 10000
        FieldWrite{0, 2024, true, 0, 0xE8}, FieldWrite{0, 10000, true, 1, 0x27},
        FieldWrite{0, 10001, false, 0, 0}, FieldWrite{0, -2, false, 0, 0},
        // month: 1 to 12; 13 would name no month at the controller
        FieldWrite{1, 1, true, 2, 1}, FieldWrite{1, 12, true, 2, 12}, FieldWrite{1, 13, false, 0, 0},
        FieldWrite{1, 12.4, true, 2, 12}, FieldWrite{1, 12.5, false, 0, 0},
        // day: 1 to 31
        FieldWrite{2, 31, true, 3, 31}, FieldWrite{2, 32, false, 0, 0},
        // hour: 0 to 23
        FieldWrite{3, 23, true, 4, 23}, FieldWrite{3, 24, false, 0, 0},
        // minute and second: 0 to 59; a value that rounds to 60 is out
        FieldWrite{4, 0, true, 5, 0}, FieldWrite{4, 60, false, 0, 0}, FieldWrite{4, 99, false, 0, 0},
        FieldWrite{5, 59.4, true, 6, 59}, FieldWrite{5, 59.6, false, 0, 0}, FieldWrite{5, -0.4, true, 6, 0},
        FieldWrite{5, kNaN, false, 0, 0},
        // zero clears month and day, as a cleared area holds them
        FieldWrite{1, 0, true, 2, 0}, FieldWrite{2, 0, true, 3, 0},
        // the tail bytes carry a number of the controller logic: stored unchecked, low 8 bits
        FieldWrite{6, 0xAB, true, 7, 0xAB}, FieldWrite{9, 300, true, 10, 44}));

TEST_F(TimeAreaTest, IndexesBeyondTheValuesDoNothing) {
    area->SetValueAt(10, 5);
    area->SetValueAt(1000, 5);
    EXPECT_FALSE(queue.HasPendingPackets());
    EXPECT_EQ(BytesOf(*area), kKnownArea);

    TVVPar_DataCzas date(packet);
    date.SetValueAt(6, 1);
    EXPECT_FALSE(queue.HasPendingPackets());
}

TEST_F(TimeAreaTest, ClearAllZeroesEveryByteAndValueInOneQueuedPacket) {
    area->ClearAll();
    EXPECT_EQ(BytesOf(*area), TBytes(11, 0));
    EXPECT_EQ(ValuesOf(*area), std::vector<double>(10, 0.0));
    EXPECT_TRUE(queue.Contains(packet.get()));
    EXPECT_FALSE(queue.IsListEmpty());

    // A failed send returns the area the controller holds.
    packet->OnFailed.Fire();
    Cycle(*area);
    EXPECT_EQ(BytesOf(*area), kKnownArea);
    EXPECT_EQ(area->GetMonth(), 12);
}

TEST_F(TimeAreaTest, ACorruptAreaFromTheControllerCanStillBeClearedAndRewritten) {
    packet->OnSucceeded.Fire();
    Receive(*area, {0x00, 0x00, 200, 77, 99, 255, 60, 0, 0, 0, 0});
    Cycle(*area);
    ASSERT_EQ(area->GetMonth(), 200);

    area->ClearAll();
    EXPECT_EQ(BytesOf(*area), TBytes(11, 0));
    packet->OnSucceeded.Fire();

    // The controller logic stamps an area one field at a time, starting from zeros.
    area->SetYear(2024);
    area->SetMonth(5);
    area->SetDay(6);
    area->SetHour(7);
    area->SetMinute(8);
    area->SetSecond(9);
    for (unsigned i = 6; i < 10; ++i) {
        area->SetValueAt(i, 0x11 * (i - 5));
    }

    // What the packet sends is what the area holds.
    auto wire = std::make_shared<TestFramePacket>(nullptr, 10);
    wire->AssignAllBytes(area.get());
    wire->FinishRequest();
    TBytes payload;
    wire->GetPayload(payload);
    EXPECT_EQ(payload, (TBytes{0xE8, 0x07, 5, 6, 7, 8, 9, 0x11, 0x22, 0x33, 0x44}));
}

TEST(WriteLockedArea, TakesOneFullAnswerAndThenOnlyItsOwnWrites) {
    TVirtualVarkTransmissionQueue queue;
    auto packet = std::make_shared<TestFramePacket>(&queue, 10);
    TVVPar_ObszarCzasDataZBlokadaZapisu area(packet);
    EXPECT_EQ(area.GetClassName(), "TVVPar_ObszarCzas");

    Receive(area, kKnownArea);
    Cycle(area);
    EXPECT_EQ(area.GetYear(), 2000);

    // The controller's date moves on; the area keeps the one it took.
    Receive(area, {0xE8, 0x07, 1, 2, 3, 4, 5, 0, 0, 0, 0});
    area.SetBit(0, 1);
    area.SetBitFromByte(0, 0xFF, 1);
    Cycle(area);
    EXPECT_FALSE(area.IsChanged());
    EXPECT_EQ(BytesOf(area), kKnownArea);

    // Local writes still go out.
    area.SetYear(2025);
    EXPECT_EQ(area.GetByte(0), 0xE9);
    EXPECT_TRUE(queue.Contains(packet.get()));
    packet->OnSucceeded.Fire();
    Receive(area, kKnownArea);
    EXPECT_EQ(area.GetByte(0), 0xE9);
}

TEST(WriteLockedArea, CountsBytesSplitOverSeveralAnswers) {
    TVVPar_ObszarCzasDataZBlokadaZapisu area(nullptr);
    Receive(area, {0xD0, 0x07, 12, 31, 23});
    for (unsigned i = 5; i < 11; ++i) {
        area.SetByte(i, kKnownArea[i]);
    }
    area.SetByte(0, 0xE8);
    Cycle(area);
    EXPECT_EQ(BytesOf(area), kKnownArea);
}

} // namespace
