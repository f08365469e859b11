// Writing recordings: the version-14 record driven by the field tables, the rounding and
// saturation of stored integers, the map tables, the recording buffer and saving.

#include "Exception.h"
#include "RecordingRig.h"
#include "TCzytnikPlikuOscyloskopu.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"
#include "TStrukturaPlikuOscyloskopu_v1_15.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>

namespace osctest {
namespace {

using L14 = TStrukturaPlikuOscyloskopu_VarkOscV2_v14;
// The 15 bytes that open the file and two map tables of 256 bytes each: 15 + 2 * 256 = 527. Tests
// that find a record or a table slot by its position rely on this sum.
constexpr std::size_t kHeader = 527;
// Sum of the widths of the fields in the tables, which the first test below checks. A new field in
// the record changes this number and the offsets used in the cases further down.
constexpr std::size_t kRecord = 185;

/// One field of the version-14 record with the channel that holds it in a layout.
struct FieldRef {
    // Offset, width, storage and scale of the field, copied out of its table. One of the two
    // pointers below is set and the other is null, and the tests choose the channel type by
    // testing bytes first.
    TOscFieldFormat format;
    std::vector<double>* values = nullptr;
    std::vector<std::uint8_t>* bytes = nullptr;
};

// Applies the member pointers in the table of TLevel to this one layout object, which inherits
// those channels. The results point at the vectors themselves, so they survive a push_back but not
// the layout.
template <class TLevel> void Collect(L14& layout, std::vector<FieldRef>& fields) {
    for (const TOscField<TLevel>& field : TLevel::OwnFields()) {
        fields.push_back({field.format, field.values ? &(layout.*field.values) : nullptr,
                          field.bytes ? &(layout.*field.bytes) : nullptr});
    }
}

/// Every field of the record, from version 2's up, as the tables of the versions give them.
std::vector<FieldRef> AllFields(L14& layout) {
    // The order of the calls is the order of the bytes in the record. The coverage test depends on
    // it, and so does ExactValue, since the position j in this list goes into the value and must
    // be the same when writing and when comparing.
    std::vector<FieldRef> fields;
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v2>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v4>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v5>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v6>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v7>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v8>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v9>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v10>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v11>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v12>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v13>(layout, fields);
    Collect<TStrukturaPlikuOscyloskopu_VarkOscV2_v14>(layout, fields);
    return fields;
}

/// A value of sample k for field j that the field stores exactly (before scaling).
double ExactValue(const TOscFieldFormat& format, std::size_t j, std::size_t k) {
    switch (format.storage) {
    case TOscStorage::Double:
    case TOscStorage::Float:
    case TOscStorage::Int16:
        // Gives multiples of a quarter, which a float holds without loss, negative ones among
        // them. For j = 3 and k = 1 it is 4.5 - 7.25 + 1 = -1.75.
        return static_cast<double>(j) * 1.5 - 7.25 + static_cast<double>(k);
    case TOscStorage::Int8:
        // Negative, so the sign has to survive the single byte. With j up to 48 and k up to 1 the
        // lowest value is -52, well inside the range of a signed byte.
        return -static_cast<double>(j + k + 3);
    case TOscStorage::UInt:
    case TOscStorage::Byte:
        break;
    }
    // The modulus keeps the stored count inside the field: at most 254 in one byte and 59999 in
    // wider ones. For j = 3 and k = 0 in a one-byte field, 296 % 255 = 41, and the value is 41
    // steps of the field's scale.
    const std::size_t top = format.width == 1 ? 255 : 60000;
    return static_cast<double>((j * 97 + k * 13 + 5) % top) * format.scale;
}

/// Appends one sample of the value to every channel.
void FillSample(L14& layout, const std::function<double(const TOscFieldFormat&, std::size_t)>& value) {
    // The callback gets the position of the field as well as its format, so a test can give
    // neighbouring fields different values and notice two that are swapped.
    const std::vector<FieldRef> fields = AllFields(layout);
    for (std::size_t j = 0; j < fields.size(); ++j) {
        const double v = value(fields[j].format, j);
        if (fields[j].bytes != nullptr) {
            // The cast drops a fraction and is defined just for results from 0 to 255, so a
            // callback must keep to that range for byte channels.
            fields[j].bytes->push_back(static_cast<std::uint8_t>(v));
        } else {
            fields[j].values->push_back(v);
        }
    }
}

// Gives all channels an element, after which a test can set element 0 of one channel or clear one
// to make the record incomplete.
void FillZeros(L14& layout) {
    FillSample(layout, [](const TOscFieldFormat&, std::size_t) { return 0.0; });
}

// Starts each test with a recording that already holds its header and no record, next to a reader
// that does the saving and loading.
class RecordingWrite : public RecordingRig {
protected:
    RecordingWrite() {
        // The version has to be set before BeginRecording, because that call puts the header into
        // live.Buffer and the header carries the version.
        live.SetProgramMajorVersion(10);
        live.BeginRecording();
    }
    /// The record last appended to the live recording.
    Bytes LastRecord() {
        // Counts back from the end of a copy of the buffer. At least one record must have been
        // appended, otherwise these 185 bytes would come out of the 527-byte header.
        const Bytes all = Content(live.Buffer);
        return Bytes(all.end() - static_cast<std::ptrdiff_t>(kRecord), all.end());
    }

    L14 live;
    TCzytnikPlikuOscyloskopu reader;
};

TEST_F(RecordingWrite, TheFieldTablesCoverTheVersionFourteenRecordWithoutGaps) {
    const std::vector<FieldRef> fields = AllFields(live);
    ASSERT_EQ(fields.size(), 49u);
    // Carries the end of the previous field. An offset above it would mean a gap and one below it
    // an overlap, and after the last field it has to equal the record length.
    std::size_t end = 0;
    for (const FieldRef& field : fields) {
        EXPECT_EQ(field.format.offset, end);
        end = field.format.offset + field.format.width;
    }
    EXPECT_EQ(end, kRecord);
    EXPECT_EQ(live.GetRecordLength(), kRecord);
}

TEST_F(RecordingWrite, EveryFieldComesBackFromASavedVersionFourteenFile) {
    // Two samples with different values show that the records keep their order and that the second
    // does not repeat the first.
    for (std::size_t k = 0; k < 2; ++k) {
        FillSample(live,
                   [k](const TOscFieldFormat& format, std::size_t j) { return ExactValue(format, j, k); });
        live.AppendSample();
    }
    ASSERT_TRUE(reader.Save(Path("round.osc"), live));
    EXPECT_TRUE(Boxes().empty());

    const Bytes file = ReadFile(Path("round.osc"));
    // 527 + 2 * 185 = 897 bytes, so saving adds nothing around or between the records.
    ASSERT_EQ(file.size(), kHeader + 2 * kRecord);
    EXPECT_THAT(Bytes(file.begin(), file.begin() + 15),
                ::testing::ElementsAre(9, 'V', 'a', 'r', 'k', 'O', 's', 'c', 'V', '2', 0, 14, 0, 10, 0));

    ASSERT_TRUE(reader.Load(Path("round.osc")));
    // The cast gives null if the reader chose a layout of another version, so it also checks how
    // the version in the file is recognised.
    auto* loaded = dynamic_cast<L14*>(reader.GetLayout());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->WriterMajorVersion, 10.0);
    const std::vector<FieldRef> fields = AllFields(*loaded);
    for (std::size_t j = 0; j < fields.size(); ++j) {
        SCOPED_TRACE("field at offset " + std::to_string(fields[j].format.offset));
        for (std::size_t k = 0; k < 2; ++k) {
            const double expected = ExactValue(fields[j].format, j, k);
            if (fields[j].bytes != nullptr) {
                ASSERT_EQ(fields[j].bytes->size(), 2u);
                EXPECT_EQ((*fields[j].bytes)[k], static_cast<std::uint8_t>(expected));
            } else {
                ASSERT_EQ(fields[j].values->size(), 2u);
                EXPECT_DOUBLE_EQ((*fields[j].values)[k], expected);
            }
        }
    }
    // Maps that were never set: a point (0, y) for every y.
    EXPECT_DOUBLE_EQ(loaded->PetrolMapX[17], 0.0);
    EXPECT_DOUBLE_EQ(loaded->PetrolMapY[17], 17.0);
}

TEST_F(RecordingWrite, ALongFileReadsEveryRecordAsRecordByRecordReadingDoes) {
    // Many slices of records, every byte of them random (doubles included, NaNs too), a cut
    // tail, and the only OBD activity of 1 far into the file.
    live.BeginRecording();
    // The fixture has already begun this recording, so the buffer still holds the header alone,
    // which the records made here follow.
    Bytes image = Content(live.Buffer);
    ASSERT_EQ(image.size(), kHeader);
    constexpr std::size_t kRecords = 1000;
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(50);
    for (std::size_t k = 0; k < kRecords; ++k) {
        for (std::size_t i = 0; i < kRecord; ++i) {
            image.push_back(static_cast<std::uint8_t>(random()));
        }
        // Offset 113 is the OBD activity byte. It is overwritten in each record because random
        // bytes would hit 1 by chance early on, and the flag has to be found in record 977.
        image[image.size() - kRecord + 113] = k == 977 ? 1 : 0;
    }
    // Adds 184 bytes, one short of a record. They must not become a sample, so the channels are
    // expected to hold 1000 values and not 1001.
    image.resize(image.size() + kRecord - 1, 0x5A);
    WriteFile(Path("long.osc"), image);

    ASSERT_TRUE(reader.Load(Path("long.osc")));
    auto* loaded = dynamic_cast<L14*>(reader.GetLayout());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsActivityFlagSeen());

    // The reference: a second layout reads the same bytes through ReadHeader and ReadSample, one
    // record at a time.
    L14 expected;
    TSerializacjaDanych in;
    in.WriteBuffer(image.data(), static_cast<int>(image.size()));
    in.SetPosition(0);
    expected.ReadHeader(in);
    // Stops at the 184 bytes of the tail. The cast keeps the comparison between signed numbers.
    while (in.GetRemaining() >= static_cast<int>(kRecord)) {
        ASSERT_TRUE(expected.ReadSample(in));
    }
    const std::vector<FieldRef> got = AllFields(*loaded);
    const std::vector<FieldRef> want = AllFields(expected);
    for (std::size_t j = 0; j < got.size(); ++j) {
        SCOPED_TRACE("field at offset " + std::to_string(got[j].format.offset));
        if (got[j].bytes != nullptr) {
            EXPECT_EQ(*got[j].bytes, *want[j].bytes);
            continue;
        }
        // Bit for bit: a NaN read from the file stays the same NaN.
        ASSERT_EQ(got[j].values->size(), kRecords);
        // Both sizes are asserted before memcmp, which would otherwise read past the end of a
        // shorter channel. Comparing the vectors with == would not do, since a NaN is unequal even
        // to itself.
        ASSERT_EQ(want[j].values->size(), kRecords);
        EXPECT_EQ(std::memcmp(got[j].values->data(), want[j].values->data(), kRecords * sizeof(double)), 0);
        // Nothing kept beyond the samples.
        EXPECT_EQ(got[j].values->capacity(), kRecords);
    }
}

// One change to a sample of zeros and the bytes it must leave at an offset of the record. The
// length of stored decides how many bytes are compared.
struct StoredCase {
    const char* name;
    std::function<void(L14&)> set;
    std::size_t offset;
    Bytes stored;
};

class StoredIntegers : public RecordingWrite, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredIntegers, RoundAndSaturateBeforeTheLowBytesAreTaken) {
    // The zeros come first, because the case writes to element 0 of its channel, which does not
    // exist until then.
    FillZeros(live);
    GetParam().set(live);
    live.AppendSample();
    const Bytes record = LastRecord();
    const auto at = record.begin() + static_cast<std::ptrdiff_t>(GetParam().offset);
    EXPECT_EQ(Bytes(at, at + static_cast<std::ptrdiff_t>(GetParam().stored.size())), GetParam().stored);
}

// Used for the case where a NaN must be stored as zero. Converting a NaN straight to an integer is
// undefined in C++, so it has to be caught before the conversion.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Load rounds halves up (2.5 gives 3), while the closed loop drops the fraction (1.9 gives 1). Gas
// times are stored in tenths, low byte first: 12.34 gives 123. Limits apply before the bytes are
// taken: a speed of 70000 becomes 65535, or FF FF, where its low bytes alone would read 4464, and
// a temperature of -200 becomes -128, or 0x80, where its low byte would read 56.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredIntegers,
    ::testing::Values(
        StoredCase{"LoadHalfUp", [](L14& l) { l.Obciazenie[0] = 1.5; }, 64, {2}},
        StoredCase{"LoadHalfUpAgain", [](L14& l) { l.Obciazenie[0] = 2.5; }, 64, {3}},
        StoredCase{"LoadSmallNegative", [](L14& l) { l.Obciazenie[0] = -0.4; }, 64, {0}},
        StoredCase{"LoadAboveRangeSaturates", [](L14& l) { l.Obciazenie[0] = 256; }, 64, {255}},
        StoredCase{"LoadBelowRangeSaturates", [](L14& l) { l.Obciazenie[0] = -1; }, 64, {0}},
        StoredCase{"LoadNaNStoresZero", [](L14& l) { l.Obciazenie[0] = kNaN; }, 64, {0}},
        StoredCase{"ClosedLoopTowardZero", [](L14& l) { l.OBD_PetlaZamknieta[0] = 1.9; }, 146, {1}},
        StoredCase{"ClosedLoopNegative", [](L14& l) { l.OBD_PetlaZamknieta[0] = -0.9; }, 146, {0}},
        StoredCase{"ClosedLoopAboveRange", [](L14& l) { l.OBD_PetlaZamknieta[0] = 300; }, 146, {255}},
        StoredCase{"TemperatureTwosComplement", [](L14& l) { l.TempGazu[0] = -5; }, 59, {0xFB}},
        StoredCase{"TemperatureBelowRange", [](L14& l) { l.TempReduktora[0] = -200; }, 60, {0x80}},
        StoredCase{"GasTimeRoundsDown", [](L14& l) { l.CzasGaz1[0] = 12.34; }, 27, {123, 0, 0, 0}},
        StoredCase{"GasTimeRoundsUp", [](L14& l) { l.CzasGaz8[0] = 12.36; }, 55, {124, 0, 0, 0}},
        StoredCase{"SpeedAboveRange", [](L14& l) { l.RPM[0] = 70000; }, 1, {0xFF, 0xFF}},
        StoredCase{"SpeedNegative", [](L14& l) { l.RPM[0] = -3; }, 1, {0, 0}},
        StoredCase{"ByteChannelAsItIs", [](L14& l) { l.OBD_Aktywnosc[0] = 0xAB; }, 113, {0xAB}}),
    [](const ::testing::TestParamInfo<StoredCase>& caseInfo) { return caseInfo.param.name; });

// Points put into a map of zeros and the slots they must reach. The table lists the slots to
// compare, not the whole map.
struct MapCase {
    const char* name;
    std::vector<std::pair<double, double>> points;           ///< (x, y) at the start of the petrol map
    std::vector<std::pair<std::size_t, std::uint8_t>> table; ///< expected bytes of the table
};

class ByteMapTables : public RecordingWrite, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ByteMapTables, PutEachPointIntoTheSlotOfItsRoundedY) {
    L14 layout;
    // The points go last: the earlier ones, all at (0, 0), would overwrite slot 0 otherwise.
    const std::size_t first = layout.PetrolMapX.size() - GetParam().points.size();
    // The header writer goes through the points by index and a later one replaces an earlier one
    // in the same slot, so the order of the points in a case matters.
    for (std::size_t k = 0; k < GetParam().points.size(); ++k) {
        layout.PetrolMapX[first + k] = GetParam().points[k].first;
        layout.PetrolMapY[first + k] = GetParam().points[k].second;
    }
    TSerializacjaDanych header;
    layout.WriteHeader(header);
    const Bytes bytes = Content(header);
    ASSERT_EQ(bytes.size(), kHeader);
    // The petrol table follows the 15 opening bytes, so the byte for slot 3 is at 18.
    for (const auto& [slot, value] : GetParam().table) {
        EXPECT_EQ(bytes[15 + slot], value) << "slot " << slot;
    }
}

// The slot is y rounded and the byte is x in tenths, both with halves to even: (1.25, 2.5) puts 12
// into slot 2. Both are held to 0 to 255, so y = 300 goes to slot 255 and x = 30.0 is stored as
// 255. In the last case 3.2 and 2.8 both round to slot 3, where the second point leaves 6.
INSTANTIATE_TEST_SUITE_P(Cases, ByteMapTables,
                         ::testing::Values(MapCase{"HalvesToEven", {{1.25, 2.5}}, {{2, 12}}},
                                           MapCase{"NegativeYToSlotZero", {{0.5, -3}}, {{0, 5}}},
                                           MapCase{"LargeYToTheLastSlot", {{0.7, 300}}, {{255, 7}}},
                                           MapCase{"LargeXSaturates", {{30.0, 9}}, {{9, 255}}},
                                           MapCase{"TheLaterPointWins", {{0.4, 3.2}, {0.6, 2.8}}, {{3, 6}}}),
                         [](const ::testing::TestParamInfo<MapCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

TEST_F(RecordingWrite, AMapPointComesBackAtItsSlot) {
    // Index 0 is no obstacle here: the remaining points at (0, 0) write to slot 0, and this one
    // goes to slot 2.
    live.PetrolMapX[0] = 1.25;
    live.PetrolMapY[0] = 2.5;
    ASSERT_TRUE(reader.Save(Path("map.osc"), live));
    ASSERT_TRUE(reader.Load(Path("map.osc")));
    const auto& loaded = dynamic_cast<L14&>(*reader.GetLayout());
    // The map does not come back as it was set. The byte 12 reads as 1.2, y is the number of the
    // slot, and the point has moved from index 0 to index 2.
    EXPECT_DOUBLE_EQ(loaded.PetrolMapX[2], 1.2);
    EXPECT_DOUBLE_EQ(loaded.PetrolMapY[2], 2.0);
}

TEST_F(RecordingWrite, AFailedRecordLeavesTheEarlierRecordsAndEmptiesTheChannels) {
    ASSERT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader));
    FillZeros(live);
    live.AppendSample();
    ASSERT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader + kRecord));

    // A version-9 channel without its value: nothing of the record stays.
    FillZeros(live);
    // The gap lies in the middle of the record, so the fields before it can be written before the
    // failure shows. The size checked below proves that AppendSample takes them back.
    live.UVO2_STFT.clear();
    live.AppendSample();
    EXPECT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader + kRecord));
    // The channels that did have a value are emptied too. Otherwise UVO2_STFT would stay one
    // element behind the others, and later records would mix values of different samples.
    EXPECT_TRUE(live.PracaNaGazie.empty());
    EXPECT_TRUE(live.Obciazenie.empty());
    EXPECT_TRUE(live.UVO2_OczekiwanieNaRozgrzanieSilnika.empty());

    // No first channel: nothing written either, and the channels do not drift apart.
    FillZeros(live);
    live.PracaNaGazie.clear();
    live.AppendSample();
    EXPECT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader + kRecord));
    EXPECT_TRUE(live.RPM.empty());

    FillZeros(live);
    // Setting element 0 reaches the new sample because the failed record left the channels empty.
    live.RPM[0] = 3000;
    live.AppendSample();
    EXPECT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader + 2 * kRecord));
    // The speed is at offset 1, low byte first: 3000 is stored as B8 0B, and 184 + 11 * 256 =
    // 3000.
    EXPECT_EQ(LastRecord()[1] | (LastRecord()[2] << 8), 3000);
    // Later calls of BeginRecording leave the recording alone.
    live.BeginRecording();
    EXPECT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader + 2 * kRecord));
}

TEST_F(RecordingWrite, WriteSampleRefusesAMissingIndexAndStopsAtAMissingChannel) {
    TSerializacjaDanych out;
    // No channel has an element 0 yet. That is an ordinary false with nothing written, unlike a
    // gap further on in the record, which throws.
    EXPECT_FALSE(live.WriteSample(out, 0));
    EXPECT_EQ(out.GetSize(), 0);

    FillZeros(live);
    live.UVO2_STFT.clear();
    EXPECT_THROW(
        {
            try {
                (void)live.WriteSample(out, 0);
            } catch (const std::out_of_range& error) {
                EXPECT_STREQ(error.what(), "vector");
                // Thrown again after its text has been checked, so that EXPECT_THROW still sees
                // the exception and its type.
                throw;
            }
        },
        std::out_of_range);
    // Versions 2 to 8 and version 9's first byte.
    EXPECT_EQ(out.GetSize(), 164);
}

TEST_F(RecordingWrite, AnIncompleteMapFailsTheHeaderAndLeavesTheBufferWhole) {
    FillZeros(live);
    live.AppendSample();
    // Leaves the gas map with one y fewer than before, so its points are no longer complete.
    live.GasMapY.pop_back();

    TSerializacjaDanych header;
    EXPECT_THROW(
        {
            try {
                live.WriteHeader(header);
            } catch (const Exception& error) {
                EXPECT_EQ(error.Message(), "error! TStrukturaPlikuOscyloskopu_VarkOscV2_v2");
                throw;
            }
        },
        Exception);
    // The opening bytes are out, but neither table is, so the maps are checked before the first of
    // them is written.
    EXPECT_EQ(header.GetSize(), 15);
    // ResetBuffer needs a new header and fails on the same map. The record must survive that, so
    // the old content may not be dropped before the new header exists.
    EXPECT_THROW(live.ResetBuffer(), Exception);
    EXPECT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader + kRecord));
    // Saving reports it; the recording stays.
    EXPECT_FALSE(reader.Save(Path("bad-map.osc"), live));
    EXPECT_EQ(Boxes().back(), (Shown{"[804]", true}));
    EXPECT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader + kRecord));
    EXPECT_FALSE(std::filesystem::exists(Path("bad-map.osc")));
}

TEST_F(RecordingWrite, ASavedRecordingStartsAfresh) {
    FillZeros(live);
    live.AppendSample();
    // A successful save names the recording after its path and cuts the buffer back to the header,
    // so the second file has 527 bytes and the first 712.
    ASSERT_TRUE(reader.Save(Path("first.osc"), live));
    EXPECT_EQ(live.Description, Path("first.osc"));
    EXPECT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader));
    ASSERT_TRUE(reader.Save(Path("second.osc"), live));
    EXPECT_EQ(ReadFile(Path("first.osc")).size(), kHeader + kRecord);
    EXPECT_EQ(ReadFile(Path("second.osc")).size(), kHeader);
}

TEST_F(RecordingWrite, AReadOnlyTargetIsReportedAndALaterSaveHoldsEveryRecord) {
    WriteFile(Path("locked.osc"), {1, 2, 3});
    // Replaces all permissions of the file with reading by its owner, so opening it for writing is
    // refused.
    std::filesystem::permissions(Path("locked.osc"), std::filesystem::perms::owner_read);
    FillZeros(live);
    live.AppendSample();

    EXPECT_FALSE(reader.Save(Path("locked.osc"), live));
    EXPECT_EQ(Boxes(), std::vector<Shown>{(Shown{"[804]", true})});
    EXPECT_EQ(ReadFile(Path("locked.osc")), (Bytes{1, 2, 3}));

    // The record from the failed save is still in the buffer and this one is added behind it,
    // hence two records in the later file.
    FillZeros(live);
    live.AppendSample();
    ASSERT_TRUE(reader.Save(Path("later.osc"), live));
    EXPECT_EQ(ReadFile(Path("later.osc")).size(), kHeader + 2 * kRecord);
}

TEST_F(RecordingWrite, AnUnwritableFileIsReportedWithItsReasonAndTheRecordingStays) {
    FillZeros(live);
    live.AppendSample();
    EXPECT_FALSE(reader.Save(Path("no-such-folder/a.osc"), live));
    const std::vector<Shown> boxes = Boxes();
    // A missing folder shows two boxes, first the reason and then the general message. For the
    // first one the error flag is checked and not the text.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].error);
    EXPECT_EQ(boxes[1], (Shown{"[804]", true}));
    EXPECT_EQ(live.Buffer.GetSize(), static_cast<int>(kHeader + kRecord));
}

TEST_F(RecordingWrite, TheFirstGenerationIsNeverWritten) {
    // A layout of this generation cannot be saved: the call reports an error and does not leave an
    // empty file behind.
    TStrukturaPlikuOscyloskopu_v1_15 old;
    EXPECT_FALSE(reader.Save(Path("old.osc"), old));
    EXPECT_EQ(Boxes(), std::vector<Shown>{(Shown{"[804]", true})});
    EXPECT_FALSE(std::filesystem::exists(Path("old.osc")));
}

TEST_F(RecordingWrite, VersionTwoWritesDoubleMapsByXAndItsOwnRecord) {
    TStrukturaPlikuOscyloskopu_VarkOscV2_v2 layout;
    layout.SetProgramMajorVersion(10);
    // The points must be set before BeginRecording, which writes them with the header. Here x
    // picks the slot, in tenths: 0.3 goes to slot 3, which then holds y = 40, whereas the later
    // versions pick the slot by y.
    layout.PetrolMapX[0] = 0.3;
    layout.PetrolMapY[0] = 40.0;
    layout.PetrolMapX[1] = 0.01; // not a point
    layout.PetrolMapY[1] = 99.0;
    layout.BeginRecording();
    // The maps are stored as doubles: 15 + 2 * 256 * 8 = 4111.
    ASSERT_EQ(layout.Buffer.GetSize(), 4111);
    // The 26 channels of version 2. Each needs a value, since a missing one would make
    // AppendSample drop the record.
    for (auto* channel : {&layout.PracaNaGazie, &layout.RPM,
                          &layout.CisnGazu,     &layout.CisnMAP,
                          &layout.Lambda1,      &layout.Zasilanie,
                          &layout.CzasBenz1,    &layout.CzasBenz2,
                          &layout.CzasBenz3,    &layout.CzasBenz4,
                          &layout.CzasBenz5,    &layout.CzasBenz6,
                          &layout.CzasBenz7,    &layout.CzasBenz8,
                          &layout.CzasGaz1,     &layout.CzasGaz2,
                          &layout.CzasGaz3,     &layout.CzasGaz4,
                          &layout.CzasGaz5,     &layout.CzasGaz6,
                          &layout.CzasGaz7,     &layout.CzasGaz8,
                          &layout.TempGazu,     &layout.TempReduktora,
                          &layout.Lambda2,      &layout.PodgrzewanieWlaczone}) {
        channel->push_back(1.0);
    }
    layout.AppendSample();
    ASSERT_TRUE(reader.Save(Path("v2.osc"), layout));
    ASSERT_TRUE(reader.Load(Path("v2.osc")));
    const auto& loaded = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v2&>(*reader.GetLayout());
    EXPECT_THAT(loaded.RPM, ::testing::ElementsAre(1.0));
    EXPECT_DOUBLE_EQ(loaded.PetrolMapY[3], 40.0);
    EXPECT_DOUBLE_EQ(loaded.PetrolMapX[3], 0.3);
    // Slot 0 stays at zero, so the point at x = 0.01 was left out and not rounded into it.
    EXPECT_DOUBLE_EQ(loaded.PetrolMapY[0], 0.0);

    // A point beyond the last slot cannot be written.
    layout.PetrolMapX[2] = 25.6;
    // x = 25.6 would need slot 256, one past the last. The double maps throw here, where the byte
    // maps hold a value that is too large to the last slot.
    layout.PetrolMapY[2] = 1.0;
    TSerializacjaDanych header;
    EXPECT_THROW(layout.WriteHeader(header), std::out_of_range);
}

} // namespace
} // namespace osctest
