// Files the recording reader refuses: each with the boxes it shows and no layout kept.

#include "RecordingRig.h"
#include "SystemMemory.h"
#include "TCzytnikPlikuOscyloskopu.h"
#include "TRecordingTooLarge.h"
#include "TScopeGuard.h"
#include "UnreadableFiles.h"

#include <gmock/gmock.h>

#include <map>

namespace osctest {
namespace {

// Builds the 11-byte field a recording starts with: a length byte, the characters, then zeros.
// "K710Osc" gives 7, its seven letters and three zeros. The text must have at most ten characters,
// or the copy runs past the end.
Bytes Magic(const std::string& text) {
    Bytes bytes(11, 0);
    bytes[0] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

// Takes the left side by value and extends that copy, so a chain of pieces builds one file in
// order. Both operands are std vectors, so argument-dependent lookup would not find this operator;
// it works for code inside this namespace.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Low byte first, as the reader expects: 15 becomes {15, 0}. Bits above the sixteenth are dropped.
Bytes U16(unsigned value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8U)};
}

// The length must be below the fixture's size, since resize would otherwise pad with zeros instead
// of cutting.
Bytes Cut(const std::string& fixture, std::size_t length) {
    Bytes bytes = ReadFile(Fixture(fixture));
    bytes.resize(length);
    return bytes;
}

constexpr const char* kReadError = "Stream read error";

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The boxes are listed in the order they are shown.
struct RejectionCase {
    const char* name;
    Bytes file;
    std::vector<Shown> boxes;
};

class Rejections : public RecordingRig, public ::testing::WithParamInterface<RejectionCase> {};

// The whole list of boxes is compared, so an extra box, a missing one or another order fails. The
// reader is new in each case, so a null layout means that the refused file left nothing behind.
TEST_P(Rejections, ShowWhyAndKeepNoLayout) {
    TCzytnikPlikuOscyloskopu reader;
    WriteFile(Path("file.osc"), GetParam().file);
    EXPECT_FALSE(reader.Load(Path("file.osc")));
    EXPECT_EQ(Boxes(), GetParam().boxes);
    EXPECT_EQ(reader.GetLayout(), nullptr);
}

// An unknown version is a warning that names the second number, not the first: version 3 with 7
// behind it shows "[1550_1 7]". A file that ends too early gives the read error first and then
// 1550_2. The cuts fall inside the header: version 14 needs 11 + 4 + 512 = 527 bytes and gets 300,
// while version 2 needs 11 + 4 + 4096 = 4111 and gets 4110, one too few.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rejections,
    ::testing::Values(
        RejectionCase{"FirstByteAboveTen", Bytes{11} + Bytes(40, 'x'), {{"[1550_2]", true}}},
        RejectionCase{"AnotherMagic", Magic("VarkOscV3") + U16(14) + U16(10), {{"[1550_2]", true}}},
        RejectionCase{"MagicInOtherCase", Magic("k710osc") + U16(10), {{"[1550_2]", true}}},
        RejectionCase{
            "SecondGenerationVersionThree", Magic("VarkOscV2") + U16(3) + U16(7), {{"[1550_1 7]", false}}},
        RejectionCase{"SecondGenerationVersionFifteen",
                      Magic("VarkOscV2") + U16(15) + U16(12),
                      {{"[1550_1 12]", false}}},
        RejectionCase{
            "FirstGenerationVersionTwelve", Magic("K710Osc") + U16(12) + U16(9), {{"[1550_1 9]", false}}},
        RejectionCase{"Empty", Bytes{}, {{kReadError, true}, {"[1550_2]", true}}},
        RejectionCase{"CutInsideTheMagic", Bytes{9, 'V', 'a'}, {{kReadError, true}, {"[1550_2]", true}}},
        RejectionCase{"CutVersionFourteenHeader",
                      Cut("v14_cut_third.osc", 300),
                      {{kReadError, true}, {"[1550_2]", true}}},
        RejectionCase{
            "CutVersionTwoHeader", Cut("v2_one_record.osc", 4110), {{kReadError, true}, {"[1550_2]", true}}},
        RejectionCase{
            "CutFirstGenerationMaps", Cut("k710_v15.osc", 4000), {{kReadError, true}, {"[1550_2]", true}}}),
    [](const ::testing::TestParamInfo<RejectionCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(RecordingRig, AMissingFileIsNamedAndAnEarlierLayoutStays) {
    TCzytnikPlikuOscyloskopu reader;
    ASSERT_TRUE(reader.Load(Fixture("k710_v10.osc")));
    // The address is kept so that the last check can tell the same layout object from an equal one
    // read again.
    TStrukturaPlikuOscyloskopu* earlier = reader.GetLayout();
    EXPECT_FALSE(reader.Load(Path("missing.osc")));
    EXPECT_EQ(Boxes(), std::vector<Shown>{(Shown{"[806 " + Path("missing.osc") + "]", true})});
    EXPECT_EQ(reader.GetLayout(), earlier);
}

TEST_F(RecordingRig, AnythingButARegularFileWithinTheStreamsBoundIsNamedWithItsReasonAndAnEarlierLayoutStays) {
    TCzytnikPlikuOscyloskopu reader;
    ASSERT_TRUE(reader.Load(Fixture("k710_v10.osc")));
    TStrukturaPlikuOscyloskopu* earlier = reader.GetLayout();
    // Recordings are bound only by the stream's 32-bit positions.
    const UnreadableFiles files(INT32_MAX, ".osc");
    // The bound of INT32_MAX bytes is one byte short of 2048 MB and is shown rounded. A refusal
    // without an entry here makes at() throw, which fails the test.
    const std::map<TFileRefusal, std::string> shown = {
        {TFileRefusal::NotRegularFile, "[806_1 %s]"},
        {TFileRefusal::TooLarge, "[806_2 %s 2048 MB]"},
    };
    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        // Each case expects exactly one box, so those of the case before are cleared.
        presenter->boxes.clear();
        EXPECT_FALSE(reader.Load(c.path));
        std::string text = shown.at(c.refusal);
        text.replace(text.find("%s"), 2, c.path);
        EXPECT_EQ(Boxes(), std::vector<Shown>{(Shown{text, true})});
        EXPECT_EQ(reader.GetLayout(), earlier);
    }
    // Opening a pipe that has no writer can block for good, so the reader has to refuse it without
    // waiting.
    EXPECT_FALSE(files.Rescued()) << "the reader waited on the pipe";
}

TEST_F(RecordingRig, AVersionTenFileIsIdentifiedFromThirteenBytes) {
    TCzytnikPlikuOscyloskopu reader;
    // 11 bytes of magic and 2 of version make 13. This version has no second number and the file
    // has no records, yet it loads without a box.
    WriteFile(Path("empty10.osc"), Magic("K710Osc") + U16(10));
    ASSERT_TRUE(reader.Load(Path("empty10.osc")));
    EXPECT_EQ(reader.GetLayout()->VersionInFile, 10.0);
    EXPECT_TRUE(Boxes().empty());
}

// A recording is decoded only when it leaves a quarter of the memory the program could take:
// the windows that show it and the system need room too.
TEST(RecordingTooLarge, ARecordingMustLeaveAQuarterOfTheMemoryFree) {
    // Static, so that the lambda below can use it without a capture, even where it is bound to a
    // reference.
    static constexpr std::int64_t kFree = 400LL * 1024 * 1024;
    const struct {
        // The bound itself passes: of 400 MB, 300 MB may be taken, while 76 %, or 304 MB, is
        // refused.
        std::int64_t needed;
        bool refused;
    } cases[] = {
        {kFree * 99 / 100, true}, {kFree * 76 / 100, true}, {kFree + 1, true},
        {kFree * 3 / 4, false},   {kFree / 2, false},       {0, false},
    };
    SetAvailableMemorySource([] { return std::optional<std::int64_t>(kFree); });
    // The memory source is shared by the whole test program, so it is put back however this test
    // ends.
    const TScopeGuard systemAgain([] { SetAvailableMemorySource({}); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needed);
        if (c.refused) {
            // Caught by hand rather than with EXPECT_THROW, because the figures the exception
            // carries are checked too.
            try {
                TRecordingTooLarge::Check(c.needed);
                ADD_FAILURE() << "let through";
            } catch (const TRecordingTooLarge& refused) {
                EXPECT_EQ(refused.Needed(), c.needed);
                EXPECT_EQ(refused.Available(), kFree);
            }
        } else {
            EXPECT_NO_THROW(TRecordingTooLarge::Check(c.needed));
        }
    }
    // An empty optional means that the amount is unknown. The check then lets even ten times the
    // earlier figure through.
    SetAvailableMemorySource([] { return std::optional<std::int64_t>(); });
    EXPECT_NO_THROW(TRecordingTooLarge::Check(kFree * 10)) << "where the system does not say";
}

} // namespace
} // namespace osctest
