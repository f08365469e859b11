// Settings records: int32 number, int32 body length, the body. Saving writes them byte for
// byte; loading reads the numbers the model has, passes over the rest by their length, and
// refuses a corrupt stream as a whole.

#include "Exception.h"
#include "TSerializacjaDanych.h"
#include "TestModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Low byte first: Int(1000) gives E8 03 00 00. The cast to unsigned comes before the shifts so
// that a negative number splits the same way, Int(-1) into four bytes of FF.
TBytes Int(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

TBytes Cat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A parameter's body: bit count, byte count, the bits, the bytes.
TBytes Body(const TBytes& bits, const TBytes& bytes) {
    // The two counts take 8 bytes in front of the rows, so Body({1}, {0x12, 0x34}) is 4 + 4 + 1 +
    // 2 = 11 bytes long.
    return Cat({Int(static_cast<std::int32_t>(bits.size())), Int(static_cast<std::int32_t>(bytes.size())),
                bits, bytes});
}

// The length is taken from the body and so always fits it here; the tests build a false length
// with Cat and Int.
TBytes Record(std::int32_t number, const TBytes& body) {
    return Cat({Int(number), Int(static_cast<std::int32_t>(body.size())), body});
}

TBytes ContentOf(TSerializacjaDanych& stream) {
    TBytes bytes(static_cast<std::size_t>(stream.GetSize()));
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), stream.GetSize());
    return bytes;
}

class SettingsRecordsTest : public testing::Test {
protected:
    // kSavedModel spells out these same bytes, so a change here needs the same change there. The
    // hidden parameter is not written and is expected to hold 0.
    void SetUp() override {
        model.value->SetByte(0, 42);
        model.choice->SetByte(0, 2);
        for (unsigned i = 0; i < 4; ++i) {
            model.curve->SetByte(i, static_cast<std::uint8_t>(i + 1));
        }
        model.raw->SetByte(0, 0x12);
        model.raw->SetByte(1, 0x34);
        model.raw->SetBit(0, 1);
    }
    void Fill(const TBytes& bytes, std::uint32_t position = 0) {
        stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
        stream.SetPosition(position);
    }
    TBytes RawRows() const { return {model.raw->GetBit(0), model.raw->GetByte(0), model.raw->GetByte(1)}; }

    TestModel model{nullptr}; // offline: records need no link
    TSerializacjaDanych stream;
};

const TBytes kSavedModel = Cat({
    Record(TestModel::kValue, Body({}, {42})),
    Record(TestModel::kChoice, Body({}, {2})),
    Record(TestModel::kCurve, Body({}, {1, 2, 3, 4})),
    Record(TestModel::kCommand, {}),
    Record(TestModel::kRaw, Body({1}, {0x12, 0x34})),
});

TEST_F(SettingsRecordsTest, SaveAllWritesEveryAvailableNumberInAscendingOrder) {
    model.SaveAllParams(stream);
    EXPECT_EQ(ContentOf(stream), kSavedModel) << "registered out of order, the disabled one left out";

    // Once enabled, the highest number registered is written too.
    model.GetRegistry().EnableParam(model.hidden.get(), TestModel::kHidden);
    TSerializacjaDanych all;
    model.SaveAllParams(all);
    EXPECT_EQ(ContentOf(all), Cat({kSavedModel, Record(TestModel::kHidden, Body({}, {0}))}));
}

TEST_F(SettingsRecordsTest, SaveByNumberChecksTheRegistryAndSaveListDoesNot) {
    // The order asked for is kept, raw before value. The unknown 7, the disabled hidden parameter
    // and -1 leave no record, and the value behind the 7 is still written.
    model.SaveParamsByNumber(stream, {TestModel::kRaw, 7, TestModel::kValue, TestModel::kHidden, -1});
    EXPECT_EQ(ContentOf(stream), Cat({Record(TestModel::kRaw, Body({1}, {0x12, 0x34})),
                                      Record(TestModel::kValue, Body({}, {42}))}));

    TSerializacjaDanych list;
    // This call gets the parameters themselves instead of numbers, so the disabled one is written
    // as well.
    model.SaveParamList(list, {model.hidden.get(), model.command.get()});
    EXPECT_EQ(ContentOf(list),
              Cat({Record(TestModel::kHidden, Body({}, {0})), Record(TestModel::kCommand, {})}));
}

TEST_F(SettingsRecordsTest, SavedRecordsLoadBack) {
    model.SaveAllParams(stream);
    model.value->SetByte(0, 1);
    model.raw->SetByte(1, 0);
    model.raw->SetBit(0, 0);

    stream.SetPosition(0);
    ASSERT_TRUE(model.LoadParams(stream));
    EXPECT_EQ(stream.GetRemaining(), 0);
    EXPECT_EQ(RawRows(), (TBytes{1, 0x12, 0x34}));
    model.Process();
    EXPECT_NEAR(model.value->GetValue(), 4.2, 1e-9);
}

TEST_F(SettingsRecordsTest, LoadReadsKnownNumbersAndPassesOverTheRest) {
    // Records that load stand between ones that do not, so each skip must land exactly on the next
    // number. The raw record has two bits and three bytes where the model has one and two, and the
    // second value record has 3 bytes where the counts alone take 8.
    Fill(Cat({
        Record(7, {9, 9, 9, 9, 9}),                                     // a number this model lacks
        Record(TestModel::kValue, Body({}, {50})),                      //
        Record(TestModel::kHidden, Body({}, {77})),                     // disabled
        Record(TestModel::kCommand, {}),                                // empty body
        Record(TestModel::kRaw, Body({1, 0}, {1, 2, 3})),               // another layout
        Record(TestModel::kChoice, Cat({Body({}, {3}), {0xEE, 0xEE}})), // more than the parameter reads
        Record(TestModel::kCurve, Body({}, {5, 6, 7, 8})),              //
        Record(TestModel::kValue, {1, 2, 3}),                           // too short for a parameter
        Cat({Int(9999), Int(1000), {4, 4}}),                            // runs past the end
    }));

    // The last record claims 1000 bytes and has 2, yet the load succeeds and stops at the end of
    // the stream. A known record cut short fails the load instead, as the next test shows.
    ASSERT_TRUE(model.LoadParams(stream));
    EXPECT_EQ(stream.GetRemaining(), 0);
    EXPECT_EQ(model.value->GetByte(0), 50);
    EXPECT_EQ(model.choice->GetByte(0), 3) << "the next record was found behind the whole body";
    EXPECT_EQ(model.curve->GetByte(3), 8);
    EXPECT_EQ(model.hidden->GetByte(0), 0);
    EXPECT_EQ(RawRows(), (TBytes{1, 0x12, 0x34}));
}

TEST_F(SettingsRecordsTest, ACorruptRecordFailsTheLoadAndLoadsNothing) {
    const TBytes good = Record(TestModel::kValue, Body({}, {50}));
    const TBytes whole = Record(TestModel::kRaw, Body({0}, {7, 7}));
    // The body in "whole" is 11 bytes long; without its last 2 bytes, 9 are left behind a length
    // of 11. In the case of the short body the length is right, but counts of 1 and 2 ask for
    // three row bytes where one is present.
    const struct {
        const char* what;
        TBytes bad;
    } cases[] = {
        {"negative length, unknown number", Cat({Int(7), Int(-8), {1, 2, 3, 4, 5, 6, 7, 8}})},
        {"negative length, known number", Cat({Int(TestModel::kRaw), Int(-1)})},
        {"negative bit count", Record(TestModel::kRaw, Cat({Int(-1), Int(2), {7, 7}}))},
        {"negative byte count", Record(TestModel::kRaw, Cat({Int(1), Int(-2), {0}}))},
        {"body shorter than its counts", Record(TestModel::kRaw, Cat({Int(1), Int(2), {0}}))},
        {"stream ends inside the body", TBytes(whole.begin(), whole.end() - 2)},
        {"stream ends inside the counts", Cat({Int(TestModel::kRaw), Int(11), {1, 0, 0}})},
    };
    // With three bytes in front, a position put back to 3 can be told from one merely rewound to
    // 0.
    const TBytes header{'h', 'd', 'r'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stream.Clear();
        // The good record comes first: had it been applied as soon as it was read, the value would
        // be 50 and not 42 after the failure.
        Fill(Cat({header, good, c.bad}), 3);

        EXPECT_FALSE(model.LoadParams(stream));
        EXPECT_EQ(stream.GetPosition(), 3) << "the stream stays where it was";
        EXPECT_EQ(model.value->GetByte(0), 42);
        EXPECT_EQ(RawRows(), (TBytes{1, 0x12, 0x34}));
    }
}

TEST_F(SettingsRecordsTest, AStreamEndingInsideARecordHeaderRaisesBeforeLoadingAnything) {
    // Three bytes cannot even hold a record's number. This raises an exception where the corrupt
    // records above make LoadParams return false, and again the good record in front is not
    // applied.
    Fill(Cat({Record(TestModel::kValue, Body({}, {50})), {1, 2, 3}}));
    EXPECT_THROW((void)model.LoadParams(stream), Exception);
    EXPECT_EQ(model.value->GetByte(0), 42);
}

} // namespace
