// A long recording decoded on several threads gives every channel exactly as one thread does:
// the same values, bit for bit, in the same form, whatever the number of threads; and a read
// that fails part-way raises once every thread has ended.

#include "LongRecording.h"
#include "OscParallelDecode.h"
#include "RecordingRig.h"
#include "TSerializacjaDanychNaPliku.h"

#include <gmock/gmock.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace osctest {
namespace {

using longrecording::T;

/// Several blocks of the decoding (a few thousand records each) and a short last one.
constexpr std::size_t kRecords = 23456;

/// Every channel of a layout as it was read: a channel of values as its stored column (form
/// and bytes) when kept so, or else as the bits of its doubles; a byte channel as its bytes.
struct TChannels {
    std::vector<TOscFieldFormat> forms;
    std::vector<std::vector<std::uint8_t>> bytes;
};

TChannels ChannelsOf(T& layout) {
    TChannels channels;
    for (const auto channel : longrecording::kValueChannels) {
        if (TOscStoredColumn column; layout.TakeStoredColumn(layout.*channel, column)) {
            channels.forms.push_back(column.format);
            channels.bytes.push_back(std::move(column.stored));
            continue;
        }
        const std::vector<double>& values = layout.*channel;
        std::vector<std::uint8_t> bits(values.size() * sizeof(double));
        std::memcpy(bits.data(), values.data(), bits.size());
        channels.forms.push_back({});
        channels.bytes.push_back(std::move(bits));
    }
    for (const auto channel : longrecording::kByteChannels) {
        channels.forms.push_back({});
        channels.bytes.push_back(layout.*channel);
    }
    return channels;
}

/// The file read by a layout decoding it on that many threads.
TChannels Read(const std::string& path, bool keepStored, unsigned threads) {
    TSerializacjaDanychNaPliku in;
    EXPECT_TRUE(in.LoadFromFile(path));
    T layout;
    layout.KeepStoredColumns = keepStored;
    layout.DecodeThreads = threads;
    layout.Read(in);
    EXPECT_EQ(layout.ChannelLength(layout.RPM), kRecords);
    return ChannelsOf(layout);
}

void ExpectAlike(const TChannels& threaded, const TChannels& alone) {
    ASSERT_EQ(threaded.bytes.size(), alone.bytes.size());
    for (std::size_t c = 0; c < alone.bytes.size(); ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        EXPECT_EQ(threaded.forms[c].width, alone.forms[c].width);
        EXPECT_EQ(threaded.forms[c].storage, alone.forms[c].storage);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(threaded.forms[c].scale),
                  std::bit_cast<std::uint64_t>(alone.forms[c].scale));
        EXPECT_TRUE(threaded.bytes[c] == alone.bytes[c]) << "every value bit for bit";
    }
}

/// A recording whose values are small whole numbers but for the records from `fractionsFrom` to
/// `fractionsTo`, fractions: its columns widen only in a later block, not in the first, and the
/// blocks after fractions that end early hold values that the first block's forms hold again.
void WriteWideningLate(const std::string& path, std::size_t fractionsFrom,
                       std::size_t fractionsTo = kRecords) {
    T layout;
    layout.BeginRecording();
    for (std::size_t i = 0; i < kRecords; ++i) {
        const auto kind = i >= fractionsFrom && i < fractionsTo ? longrecording::TKind::Fractions
                                                                : longrecording::TKind::SmallWholeNumbers;
        for (std::size_t c = 0; c < std::size(longrecording::kValueChannels); ++c) {
            (layout.*longrecording::kValueChannels[c]).push_back(longrecording::ValueOf(kind, c, i));
        }
        for (std::size_t c = 0; c < std::size(longrecording::kByteChannels); ++c) {
            (layout.*longrecording::kByteChannels[c]).push_back(longrecording::ByteOf(kind, c, i));
        }
        layout.AppendSample();
    }
    ASSERT_TRUE(layout.SaveToFile(path));
}

class RecordingThreads : public RecordingRig {
protected:
    /// Each file decoded on one thread (the reader of every shorter recording) and on more,
    /// as shown and as doubles, comes out alike.
    static void ExpectEveryCountOfThreadsAlike(const std::string& path) {
        for (const bool keepStored : {true, false}) {
            SCOPED_TRACE(keepStored ? "kept as stored" : "as doubles");
            const TChannels alone = Read(path, keepStored, 1);
            for (const unsigned threads : {2U, 3U, 4U, 9U}) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                ExpectAlike(Read(path, keepStored, threads), alone);
            }
        }
    }
};

TEST_F(RecordingThreads, EveryKindOfLongRecordingDecodesOnSeveralThreadsAsOnOne) {
    const std::pair<const char*, longrecording::TKind> kinds[] = {
        {"small whole numbers", longrecording::TKind::SmallWholeNumbers},
        {"fractions", longrecording::TKind::Fractions},
        {"without OBD", longrecording::TKind::WithoutObd},
    };
    for (const auto& [name, kind] : kinds) {
        SCOPED_TRACE(name);
        const longrecording::LongRecording file(folder.path().toStdString(), kind, kRecords);
        ExpectEveryCountOfThreadsAlike(file.Path());
    }
    // Columns that widen only after the first block, in the middle of a later one.
    {
        SCOPED_TRACE("widening late");
        WriteWideningLate(Path("late.osc"), 10001);
        ExpectEveryCountOfThreadsAlike(Path("late.osc"));
    }
    // Whole numbers again after the fractions of one block: the blocks after it fit the forms
    // the first block chose, which their columns no longer have.
    SCOPED_TRACE("widening in one block only");
    WriteWideningLate(Path("one-block.osc"), 10001, 10500);
    ExpectEveryCountOfThreadsAlike(Path("one-block.osc"));
}

TEST(RecordingDecodeThreads, AReadThatFailsPartWayRaisesOnceEveryThreadHasEnded) {
    constexpr std::size_t kLength = 2;
    constexpr std::size_t kCount = 1000;
    std::vector<double> values;
    values.reserve(kCount);
    std::vector<std::uint8_t> flags;
    flags.reserve(kCount);
    const std::vector<TOscBoundField> fields = {{{0, 1, TOscStorage::UInt, 1.0}, &values},
                                                {{1, 1, TOscStorage::Byte, 1.0}, nullptr, &flags}};
    for (const unsigned threads : {1U, 2U, 4U}) {
        values.clear();
        flags.clear();
        std::atomic<int> reads{0};
        const osc::TBlockReader read = [&](std::uint8_t* to, std::size_t count) {
            if (++reads == 4) {
                throw std::runtime_error("the cable was pulled");
            }
            std::memset(to, 7, count * kLength);
        };
        EXPECT_THROW(osc::DecodeBlocksInParallel(fields, kLength, kCount, 100, 10, threads, read), std::runtime_error)
            << threads;
        EXPECT_EQ(reads, 4) << "nothing read after the failure";
        EXPECT_LE(values.size(), 300U);
    }
}

// Blocks and slices of no records are taken as blocks and slices of one: every record is
// decoded, in order, however few there are.
TEST(RecordingDecodeThreads, BlocksAndSlicesOfNoRecordsDecodeEveryRecordAsOfOne) {
    constexpr std::size_t kLength = 1;
    for (const std::size_t count : {1U, 2U, 5U}) {
        for (const unsigned threads : {1U, 4U}) {
            SCOPED_TRACE(testing::Message() << count << " records, " << threads << " threads");
            std::vector<std::uint8_t> flags;
            const std::vector<TOscBoundField> fields = {{{0, 1, TOscStorage::Byte, 1.0}, nullptr, &flags}};
            std::uint8_t next = 0;
            const osc::TBlockReader read = [&](std::uint8_t* to, std::size_t n) {
                for (std::size_t i = 0; i < n * kLength; ++i) {
                    to[i] = next++;
                }
            };
            osc::DecodeBlocksInParallel(fields, kLength, count, 0, 0, threads, read);
            std::vector<std::uint8_t> expected(count);
            for (std::size_t i = 0; i < count; ++i) {
                expected[i] = static_cast<std::uint8_t>(i);
            }
            EXPECT_EQ(flags, expected);
        }
    }
}

} // namespace
} // namespace osctest
