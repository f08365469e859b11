/*
 * Pins down how the simulated controller frames, understands and answers requests, and what each
 * request does to its memory. Most tests build a request with the helpers below, pass it to
 * Answer, then check both the returned frame and the image, live block or state behind it; an
 * empty result stands for a controller that stays silent. Two parameterized suites cover malformed
 * requests and the plain writes, the latter by image offset. Later tests add faults, the in-memory
 * port with a fake clock, and the bootloader, where requests must come in a set order.
 */
#include "SimulatedVarkV2.h"
#include "FakeClock.h"
#include "InMemoryPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using S = SimulatedVarkV2;

// A request frame from its payload, with the sum the test computes itself.
TBytes Request(TBytes payload) {
    // The start byte counts too, and the low eight bits are kept: F0 + 0A + 03 gives FD, while F0
    // + 08 + 08 = 100 gives 00.
    unsigned sum = 0;
    for (const std::uint8_t b : payload) {
        sum += b;
    }
    payload.push_back(static_cast<std::uint8_t>(sum & 0xFFU));
    return payload;
}

// Data bytes 1, 2, 3 ... so that a byte in the wrong place shows.
TBytes Counting(std::size_t count, std::uint8_t first = 1) {
    TBytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The value wraps past 255: Counting(256) ends in 255, 0, and Counting(255, 3) ends in
        // 255, 0, 1.
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// With empty data the frame is just start byte, command and sum, as for command 25.
TBytes WithData(std::uint8_t command, const TBytes& data) {
    TBytes payload{0xF0, command};
    payload.insert(payload.end(), data.begin(), data.end());
    return Request(payload);
}

TBytes PayloadOf(const TBytes& answer) {
    // Drops start byte, two length bytes and command in front and the sum behind. The answer needs
    // at least five bytes; an acknowledgement of exactly five gives an empty payload.
    return TBytes(answer.begin() + 4, answer.end() - 1);
}

// --- Framing, pinned by bytes worked out by hand ---

TEST(SimulatedVarkV2Framing, KnownVectors) {
    // F0 + 01 + 01 = F2.
    EXPECT_EQ(S::RequestFrame({0xF0, 0x01, 0x01}), (TBytes{0xF0, 0x01, 0x01, 0xF2}));
    // Acknowledgement of command 1: length 5; F0 + 00 + 05 + 01 = F6.
    EXPECT_EQ(S::AnswerFrame(0xF0, 0x01, {}), (TBytes{0xF0, 0x00, 0x05, 0x01, 0xF6}));
    // Two payload bytes: length 7; F0 + 07 + 01 + AA + BB = 25D, sum 5D.
    EXPECT_EQ(S::AnswerFrame(0xF0, 0x01, {0xAA, 0xBB}), (TBytes{0xF0, 0x00, 0x07, 0x01, 0xAA, 0xBB, 0x5D}));
    // The long answers carry a high length byte: 1021 + 5 = 1026 = 0x0402.
    const TBytes image = S::AnswerFrame(0xF0, 0x0C, TBytes(1021, 0));
    // A fatal check, since the next line takes iterators four bytes into the frame.
    ASSERT_EQ(image.size(), 1026U);
    EXPECT_EQ(TBytes(image.begin(), image.begin() + 4), (TBytes{0xF0, 0x04, 0x02, 0x0C}));
    EXPECT_EQ(image.back(), 0x02); // F0 + 04 + 02 + 0C = 102
}

TEST(SimulatedVarkV2Framing, AnswersCarryTheirOwnBytes) {
    S sim;
    // Cylinders per coil 3: F0 + 0A + 03 = FD; the acknowledgement F0 + 05 + 0A = FF.
    EXPECT_EQ(sim.Answer({0xF0, 0x0A, 0x03, 0xFD}), (TBytes{0xF0, 0x00, 0x05, 0x0A, 0xFF}));

    // The live block, all zero but its connection code 5A: length 68 + 5 = 0x49;
    // F0 + 49 + 01 + 5A = 194, sum 94.
    sim.SetLiveBytes(0, TBytes(S::kLiveSize, 0));
    // Has to follow the line above, which also zeroes byte 0.
    sim.SetLiveByte(0, 0x5A);
    TBytes live{0xF0, 0x00, 0x49, 0x01, 0x5A};
    // Four header bytes and 68 data bytes, the 5A being the first of them, stand before the sum.
    live.resize(4 + 68, 0);
    live.push_back(0x94);
    EXPECT_EQ(sim.Answer({0xF0, 0x01, 0x01, 0xF2}), live);

    // Bootloader information of the default controller, image bytes 12 to 25 and an unused
    // zero: F0 08 08 sums to 100, so the request ends in 00. Answer length 15 + 5 = 0x14;
    // header F0+14+08 = 10C, payload 1+2+1+2+07+DB+9+0F+2D+3+0+1+4+1+0 = 136, sum 242 -> 42.
    EXPECT_EQ(sim.Answer({0xF0, 0x08, 0x08, 0x00}),
              (TBytes{0xF0, 0x00, 0x14, 0x08, 1, 2, 1, 2, 0x07, 0xDB, 9, 15, 45, 3, 0, 1, 4, 1, 0, 0x42}));
}

// --- Requests the controller does not understand ---

struct BadRequest {
    const char* what;
    TBytes frame;
};

// googletest finds this by argument-dependent lookup, so it stays in the namespace of BadRequest.
// A failure then shows the case's text and not its raw bytes.
void PrintTo(const BadRequest& c, std::ostream* os) {
    *os << c.what;
}

class SimulatedVarkV2BadRequest : public testing::TestWithParam<BadRequest> {};

TEST_P(SimulatedVarkV2BadRequest, GetsNoAnswerAndChangesNothing) {
    S sim;
    // Copies taken before the request, so that any stray change shows in the comparisons below.
    const TBytes image = sim.Image();
    const TBytes live = sim.LiveBlock();
    EXPECT_FALSE(S::IsRequest(GetParam().frame));
    EXPECT_EQ(sim.Answer(GetParam().frame), std::nullopt);
    EXPECT_EQ(sim.Image(), image);
    EXPECT_EQ(sim.LiveBlock(), live);
    EXPECT_FALSE(sim.IsCalibrating());
    // Frames that are not understood are logged all the same, even the empty one.
    ASSERT_EQ(sim.Requests().size(), 1U);
    EXPECT_EQ(sim.Requests()[0], GetParam().frame);
}

// Keeps the sum byte but raises it by one, FF becoming 00, so the length stays right and only the
// sum is wrong. The frame must not be empty.
TBytes WithoutSum(const TBytes& frame) {
    TBytes bytes = frame;
    bytes.back() = static_cast<std::uint8_t>(bytes.back() + 1);
    return bytes;
}

// Apart from the first three, the cases carry a correct sum, so it is the start byte, command,
// length or sub-command that gets them refused. One byte too many, for example, is F0 0A 03 04
// with sum 01: five bytes where the command takes four. The cases are named by index because
// googletest allows no spaces in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedVarkV2BadRequest,
    testing::Values(BadRequest{"empty", {}}, BadRequest{"start byte only", {0xF0}},
                    BadRequest{"wrong sum", WithoutSum(WithData(0x0A, {0x03}))},
                    BadRequest{"wrong start byte", Request({0xF1, 0x0A, 0x03})},
                    BadRequest{"unknown command", Request({0xF0, 0x04, 0x00})},
                    BadRequest{"one data byte too many", WithData(0x0A, {0x03, 0x04})},
                    BadRequest{"one data byte too few", WithData(0x40, {0x12})},
                    BadRequest{"settings write one byte short", WithData(0x1A, TBytes(681, 1))},
                    BadRequest{"live read without its sub-command", WithData(0x01, {0x00})},
                    BadRequest{"settings read with a foreign sub-command", WithData(0x0C, {0x01})},
                    BadRequest{"clear errors with a foreign sub-command", WithData(0x10, {0x01})},
                    BadRequest{"start of calibration with data", WithData(0x25, {0x00})}),
    [](const testing::TestParamInfo<BadRequest>& p) { return "Case" + std::to_string(p.index); });

// --- Reads ---

TEST(SimulatedVarkV2Reads, AnswerWhatTheMemoryHolds) {
    S sim;
    // Marks in the image and the live block make the comparison cover changed memory and not just
    // the defaults.
    sim.SetImageByte(500, 0x77);
    sim.SetLiveByte(38, 25);

    const std::optional<TBytes> image = sim.Answer(WithData(0x0C, {0x00}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), 1026U);
    EXPECT_EQ(PayloadOf(*image), sim.Image());

    const std::optional<TBytes> live = sim.Answer(WithData(0x01, {0x01}));
    ASSERT_TRUE(live);
    EXPECT_EQ(live->size(), 73U);
    EXPECT_EQ(PayloadOf(*live), sim.LiveBlock());

    const std::optional<TBytes> boot = sim.Answer(WithData(0x08, {0x08}));
    ASSERT_TRUE(boot);
    // 14 image bytes and a zero make the 15 payload bytes.
    TBytes expected = sim.ImageBytes(12, 14);
    expected.push_back(0);
    EXPECT_EQ(PayloadOf(*boot), expected);
}

// A running engine moves every value a technician watches with each answer; the same
// controller at rest gives the same block again. The bytes: petrol and gas times of four
// cylinders, rpm, gas and manifold pressure, both temperatures, both lambdas.
TEST(SimulatedVarkV2Reads, ARunningEngineChangesEveryWatchedValueWithEachAnswer) {
    const std::vector<std::size_t> watched = {6, 8, 10, 12, 22, 24, 26, 28, 39, 41, 43, 44, 45, 53, 54};
    // Generation 7 and later stream a map chunk in every block: only the watched bytes count.
    const auto watchedOf = [&watched](const TBytes& block) {
        TBytes bytes;
        for (const std::size_t offset : watched) {
            // at() throws if a block is shorter than expected, which fails the test instead of
            // reading past the end.
            bytes.push_back(block.at(offset));
        }
        return bytes;
    };
    for (const int generation : {2, 4, 7, 10}) {
        SCOPED_TRACE(generation);
        S sim(generation);
        const TBytes request = WithData(0x01, {0x01});
        const TBytes atRest = PayloadOf(sim.Answer(request).value());
        // Two answers in a row at rest must agree in the watched bytes.
        EXPECT_EQ(watchedOf(PayloadOf(sim.Answer(request).value())), watchedOf(atRest));

        sim.SetRunningEngine(true);
        TBytes before = PayloadOf(sim.Answer(request).value());
        for (int answer = 0; answer < 200; ++answer) {
            const TBytes now = PayloadOf(sim.Answer(request).value());
            ASSERT_EQ(now.size(), atRest.size());
            // The block handed out afterwards equals the one just sent, so looking at it does not
            // move the engine on.
            EXPECT_EQ(now, sim.LiveBlock());
            for (const std::size_t offset : watched) {
                // Compared with the answer directly before, so a value that pauses for a single
                // step, for instance where it turns round, fails.
                EXPECT_NE(now[offset], before[offset]) << "byte " << offset << ", answer " << answer;
            }
            // The connection code and the error flags stay, so the program stays connected.
            EXPECT_EQ(TBytes(now.begin(), now.begin() + 6), TBytes(atRest.begin(), atRest.begin() + 6));
            EXPECT_EQ(TBytes(now.begin() + 46, now.begin() + 49), TBytes(atRest.begin() + 46, atRest.begin() + 49));
            before = now;
        }
        sim.SetRunningEngine(false);
        // The reference is taken anew after the stop: the values have to stand still, not return
        // to where they were at the start.
        const TBytes stopped = PayloadOf(sim.Answer(request).value());
        EXPECT_EQ(watchedOf(PayloadOf(sim.Answer(request).value())), watchedOf(stopped));
    }
}

TEST(SimulatedVarkV2Reads, DefaultMemoryIsConsistent) {
    S sim;
    // The live connection code is the start code, so a connected program stays connected.
    EXPECT_EQ(sim.LiveByte(0), sim.ImageByte(S::kConnectionCodeAt));
    // An empty error list is 40 bytes of FF, the same state that clearing the errors leaves.
    EXPECT_EQ(sim.ErrorList(), TBytes(40, 0xFF));
    EXPECT_EQ(sim.LiveBytes(46, 3), TBytes(3, 0xFF));
    EXPECT_EQ(sim.Settings(), sim.FactorySettings());
    // 185 + 112 = 297, so the zeros reach up to the connection code at offset 297.
    EXPECT_EQ(sim.ImageBytes(185, 112), TBytes(112, 0)); // the unused end of the information area
}

TEST(SimulatedVarkV2Reads, TheGenerationIsTheReportedMajorFirmwareVersion) {
    for (const int generation : {2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        const S sim(generation);
        EXPECT_EQ(sim.Generation(), generation);
        EXPECT_EQ(sim.ImageBytes(S::kFirmwareInfoStart, 2),
                  (TBytes{static_cast<std::uint8_t>(generation), 5}));
    }
    // Only the generations that speak this protocol are simulated.
    EXPECT_THROW(S(1), std::invalid_argument);
    // The accepted range is 2 to 10, and a value just outside either end makes the constructor
    // throw.
    EXPECT_THROW(S(11), std::invalid_argument);
}

TEST(SimulatedVarkV2Reads, GenerationsFiveAndSixGrowTheImageAndAddTheirWrites) {
    S v4(4);
    S v5(5);
    S v6(6);
    // The image grows at its end: generation 5 adds offset 1346, generation 6 offsets 1347 to
    // 1349. The requests below write exactly these bytes.
    EXPECT_EQ(v5.Image().size(), 1347U);
    EXPECT_EQ(v6.Image().size(), 1350U);
    EXPECT_EQ(v6.LiveBlock().size(), S::kLiveSizeV4);
    // The two leading bytes are enough to tell the length: 1011 data bytes plus start byte,
    // command and sum.
    EXPECT_EQ(v6.RequestLengthOf({0xF0, 0x1A}), 3U + 1011U);
    // The threshold request of the controller's documentation: byte 19 (15 %).
    const TBytes threshold = {0xF0, 0x55, 0x13, 0x58};
    EXPECT_FALSE(v4.Understands(threshold));
    EXPECT_EQ(v5.Answer(threshold), S::AnswerFrame(0xF0, 0x55, {}));
    EXPECT_EQ(v5.ImageByte(1346), 0x13);
    // Emulation on at 0.5 V, then the targets; 0x58 and 0x59 are generation 6's alone.
    const TBytes emulation = {0xF0, 0x58, 0x66, 0x80, 0x2E};
    EXPECT_FALSE(v5.Understands(emulation));
    // Read before the request, so the check below proves that the other bits of this shared byte
    // stay.
    const std::uint8_t others = v6.ImageByte(630);
    ASSERT_TRUE(v6.Answer(emulation));
    EXPECT_EQ(v6.ImageByte(1347), 0x66);
    EXPECT_EQ(v6.ImageByte(630), others | 0x80);
    ASSERT_TRUE(v6.Answer(Request({0xF0, 0x59, 0x60, 0xA0})));
    EXPECT_EQ(v6.ImageBytes(1348, 2), (TBytes{0x60, 0xA0}));
    // The end of a calibration answers with both targets from generation 6 on.
    const TBytes end = Request({0xF0, 0x02, 1, 2, 3, 4, 5});
    // The two payload bytes are the targets written just above, so this check depends on that
    // earlier request.
    EXPECT_EQ(v6.Answer(end), S::AnswerFrame(0xF0, 0x02, {0x60, 0xA0}));
    EXPECT_EQ(v5.Answer(end), S::AnswerFrame(0xF0, 0x02, {}));
}

TEST(SimulatedVarkV2Reads, GenerationFourHasItsLongerMemoryWriteRequestsAndAdapter) {
    S v2(2);
    S v4(4);
    EXPECT_EQ(v4.Image().size(), S::kImageSizeV4);
    EXPECT_EQ(v4.LiveBlock().size(), S::kLiveSizeV4);
    EXPECT_EQ(v4.RequestLengthOf({0xF0, 0x1A}), 3U + 1007U);
    EXPECT_EQ(v2.RequestLengthOf({0xF0, 0x1A}), 3U + 682U);
    const TBytes rpmFilterOn = S::RequestFrame({0xF0, 0x4C, 0x01});
    EXPECT_FALSE(v2.Understands(rpmFilterOn));
    ASSERT_TRUE(v4.Answer(rpmFilterOn));
    // Command 4C switches bit 10 of byte 630; the mask leaves its neighbours out of the check.
    EXPECT_EQ(v4.ImageByte(630) & 0x10, 0x10);
    const std::optional<TBytes> image = v4.Answer(S::RequestFrame({0xF0, 0x0C, 0x00}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), S::kImageSizeV4 + 5);
    // An identity request to the adapter: ten header bytes, no data.
    const TBytes identity = S::RequestFrame({0xF0, 0x52, 0x06, 0x00, 0x00, 0x01, 0x20, 0x03, 0x00, 0x7D});
    ASSERT_EQ(v4.RequestLengthOf(identity), identity.size());
    // Set before the request, because the identity ends the answer's payload, behind 00 FD.
    v4.Adapter().SetIdentity(4, 1, 2);
    EXPECT_EQ(v4.Answer(identity), S::AnswerFrame(0xF0, 0x52, {0x00, 0xFD, 4, 1, 2}));
    EXPECT_FALSE(v2.Answer(identity));
}

TEST(SimulatedVarkV2Reads, AnswerPayloadLengthsFollowTheCommandTable) {
    const std::pair<std::uint8_t, std::size_t> table[] = {
        {0x01, 68}, {0x05, 1021}, {0x08, 15}, {0x0C, 1021}, {0x26, 1021}, {0x3B, 255}, {0x2A, 0}, {0x1A, 0}};
    for (const auto& [command, length] : table) {
        // Payload lengths leave out the five framing bytes, so 68 means a frame of 73, and 0 means
        // a bare acknowledgement. The cast to int prints the command as a number and not as a
        // character.
        EXPECT_EQ(S::AnswerPayloadLength(command), length) << int{command};
    }
    // Request lengths on the wire, the sum included.
    EXPECT_EQ(S::RequestLength(0x1A), 685U);
    // 255 data bytes and three of framing. Command 26 carries no data and so takes 3, and 04 is no
    // command and has no length.
    EXPECT_EQ(S::RequestLength(0x3B), 258U);
    EXPECT_EQ(S::RequestLength(0x26), 3U);
    EXPECT_EQ(S::RequestLength(0x04), std::nullopt);
}

// --- Writes, one case per family: where the data lands in the image ---

struct WriteCase {
    const char* what;
    std::uint8_t command;
    TBytes data;
    std::vector<std::pair<std::size_t, TBytes>> expected; // image offset, bytes
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.what;
}

class SimulatedVarkV2Write : public testing::TestWithParam<WriteCase> {};

// The expected bytes are laid over a copy of the image taken before the request and the whole
// image is compared, so a write to a wrong place fails as surely as a missing one.
TEST_P(SimulatedVarkV2Write, ChangesExactlyItsBytes) {
    const WriteCase& c = GetParam();
    S sim;
    TBytes expected = sim.Image();
    for (const auto& [offset, bytes] : c.expected) {
        // copy does not grow the vector, so each offset plus its bytes must lie inside the image.
        std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    const TBytes live = sim.LiveBlock();

    const std::optional<TBytes> answer = sim.Answer(WithData(c.command, c.data));

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 5U); // an acknowledgement
    EXPECT_EQ((*answer)[3], c.command);
    EXPECT_EQ(sim.Image(), expected);
    // These writes touch the image only; live state must stay as it was.
    EXPECT_EQ(sim.LiveBlock(), live);
}

// Data does not always land in one run. An rpm of 1234 is sent as 12 and 34 and stored at 341 and
// 1016; a gas delay of 0110 puts its high byte at 633 and its low byte at 360. Of the calibration
// values 7, 8, 9 the image takes 7 and 9, and 8 must not show up in it. The last two cases expect
// an acknowledgement and an unchanged image.
INSTANTIATE_TEST_SUITE_P(
    Families, SimulatedVarkV2Write,
    testing::Values(
        WriteCase{"one-byte settings", 0x0A, {0xA1}, {{339, {0xA1}}}},
        WriteCase{"cylinders", 0x1B, {0x02}, {{340, {0x02}}}},
        WriteCase{"rpm split into hundreds and units", 0x40, {12, 34}, {{341, {12}}, {1016, {34}}}},
        WriteCase{"maximum rpm", 0x41, {45, 67}, {{342, {45}}, {1017, {67}}}},
        WriteCase{"minimum rpm", 0x42, {8, 9}, {{642, {8}}, {1018, {9}}}},
        WriteCase{"gas delay, high byte first", 0x22, {0x01, 0x10}, {{633, {0x01}}, {360, {0x10}}}},
        WriteCase{
            "LED thresholds and level sensor", 0x0D, {11, 12, 13, 14, 0x03}, {{343, {11, 12, 13, 14, 0x03}}}},
        WriteCase{"reducer temperature sensor", 0x13, {5}, {{348, {5}}}},
        WriteCase{"gas temperature sensor", 0x18, {6}, {{349, {6}}}},
        WriteCase{"gas pressure sensor", 0x12, {7}, {{350, {7}}}},
        WriteCase{"manifold pressure sensor", 0x27, {8}, {{351, {8}}}},
        WriteCase{"reducer temperature", 0x0F, {0xF6}, {{353, {0xF6}}}},
        WriteCase{"working pressure", 0x2B, {120}, {{354, {120}}}},
        WriteCase{"minimum pressure", 0x1E, {31}, {{358, {31}}}},
        WriteCase{"switch-off time", 0x1F, {32}, {{359, {32}}}},
        WriteCase{"injector switching time", 0x23, {33}, {{361, {33}}}},
        WriteCase{"injector opening time", 0x24, {34}, {{362, {34}}}},
        WriteCase{"injector type", 0x0E, {9}, {{363, {9}}}},
        WriteCase{"pressure-error injector time", 0x2F, {35}, {{631, {35}}}},
        WriteCase{"limitation start", 0x30, {36}, {{632, {36}}}},
        WriteCase{"minimum gas temperature", 0x37, {0xFB}, {{643, {0xFB}}}},
        WriteCase{"limitation duty", 0x38, {37}, {{644, {37}}}},
        WriteCase{"lambda type", 0x39, {2}, {{645, {2}}}},
        WriteCase{"rpm detection", 0x3A, {38}, {{646, {38}}}},
        WriteCase{"control type", 0x43, {1}, {{1019, {1}}}},
        WriteCase{"heater time", 0x44, {39}, {{1020, {39}}}},
        WriteCase{"end of calibration", 0x02, {1, 2, 3, 4, 5}, {{354, {1, 2, 3, 4, 5}}}},
        WriteCase{"calibration values, hysteresis kept apart", 0x19, {7, 8, 9}, {{355, {7}}, {356, {9}}}},
        WriteCase{"injector corrections", 0x35, Counting(8), {{634, Counting(8)}}},
        WriteCase{"multiplier points", 0x20, Counting(10), {{364, Counting(10)}}},
        WriteCase{"multiplier map", 0x0B, Counting(256), {{374, Counting(256)}}},
        WriteCase{"rpm correction map", 0x3E, Counting(338), {{647, Counting(338)}}},
        WriteCase{"temperature corrections and anchors", 0x3F, Counting(31), {{985, Counting(31)}}},
        WriteCase{"nothing to do", 0x34, {}, {}}, WriteCase{"nothing to do either", 0x3C, {}, {}}),
    [](const testing::TestParamInfo<WriteCase>& p) { return "Case" + std::to_string(p.index); });

TEST(SimulatedVarkV2Writes, SwitchesSetAndClearOneBitEach) {
    struct Switch {
        std::uint8_t command;
        std::size_t offset;
        std::uint8_t mask;
    };
    // Nine switches share two image bytes, 352 and 630, each with its own bit, so a write must not
    // replace the whole byte.
    const Switch switches[] = {{0x2D, 352, 0x80}, {0x29, 352, 0x40}, {0x28, 352, 0x20},
                               {0x21, 352, 0x08}, {0x17, 352, 0x02}, {0x45, 630, 0x08},
                               {0x3D, 630, 0x04}, {0x33, 630, 0x02}, {0x2E, 630, 0x01}};
    for (const Switch& s : switches) {
        S sim;
        // Starting from zero shows that exactly the switch's own bit gets set.
        sim.SetImageByte(s.offset, 0x00);
        ASSERT_TRUE(sim.Answer(WithData(s.command, {0x01}))) << int{s.command};
        EXPECT_EQ(sim.ImageByte(s.offset), s.mask) << int{s.command};
        // Only bit 0x01 of the request counts; the other bits of the byte stay.
        sim.SetImageByte(s.offset, 0xFF);
        ASSERT_TRUE(sim.Answer(WithData(s.command, {0xFE})));
        // FF with the one bit taken out: command 2D leaves 7F, command 45 leaves F7.
        EXPECT_EQ(sim.ImageByte(s.offset), 0xFF ^ s.mask) << int{s.command};
    }
}

TEST(SimulatedVarkV2Writes, LiveSwitchingReachesSettingsAndLiveState) {
    S sim;
    sim.SetImageByte(352, 0x00);
    // The starting value has bit 02 set, and that bit must survive both requests.
    sim.SetLiveByte(2, 0x02); // automatic, valve closed
    // One request reaches two memories. Its first data byte drives a bit in image byte 352 and one
    // in live byte 2, and its second byte is copied to live byte 4.
    ASSERT_TRUE(sim.Answer(WithData(0x03, {0x03, 0x81})));
    EXPECT_EQ(sim.ImageByte(352), 0x04); // synchronous switching
    EXPECT_EQ(sim.LiveByte(2), 0x03);    // valve open, still automatic
    EXPECT_EQ(sim.LiveByte(4), 0x81);    // injectors 8 and 1
    // Zeros take back what the first request set, including the bit in the settings.
    ASSERT_TRUE(sim.Answer(WithData(0x03, {0x00, 0x00})));
    EXPECT_EQ(sim.ImageByte(352), 0x00);
    EXPECT_EQ(sim.LiveByte(2), 0x02);
    EXPECT_EQ(sim.LiveByte(4), 0x00);
}

TEST(SimulatedVarkV2Writes, WriteAllSettingsFillsTheSettingsSection) {
    S sim;
    const TBytes before = sim.Image();
    // Data byte n lands at image offset 339 + n, so 682 bytes fill 339 to 1020, the end of the
    // image.
    TBytes data = Counting(682, 7);
    // Request offsets 23 and 296 (data 21 and 294) carry the low and high byte of the
    // gas delay, which the image keeps at 360 and 633.
    data[21] = 0x10;
    data[294] = 0x01;
    const std::optional<TBytes> answer = sim.Answer(WithData(0x1A, data));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 5U);
    EXPECT_EQ(sim.Settings(), data);
    EXPECT_EQ(sim.ImageByte(360), 0x10);
    EXPECT_EQ(sim.ImageByte(633), 0x01);
    // The information in front of the settings section must come through untouched.
    EXPECT_EQ(sim.ImageBytes(0, S::kSettingsStart),
              TBytes(before.begin(), before.begin() + S::kSettingsStart));
}

TEST(SimulatedVarkV2Writes, InformationAreaIsWrittenWholeAndAnswered) {
    S sim;
    const TBytes data = Counting(255, 3);
    const std::optional<TBytes> answer = sim.Answer(WithData(0x3B, data));
    ASSERT_TRUE(answer);
    // Not a bare acknowledgement: the 255 bytes come back, with five of framing.
    EXPECT_EQ(answer->size(), 260U);
    EXPECT_EQ(PayloadOf(*answer), data);
    EXPECT_EQ(sim.InfoArea(), data);
    // The area spans offsets 42 to 296, so 41 and 297 are its direct neighbours. They are compared
    // with those of a fresh controller.
    EXPECT_EQ(sim.ImageByte(41), S{}.ImageByte(41));                    // serial number untouched
    EXPECT_EQ(sim.ImageByte(S::kConnectionCodeAt), S{}.ImageByte(297)); // and the code after it
}

TEST(SimulatedVarkV2Writes, ClearErrorsEmptiesTheListAndTheFlags) {
    S sim;
    // Errors are kept in two places, a list in the image and flags in the live block. Both are
    // filled first so that the clearing is seen in each.
    sim.SetImageBytes(S::kErrorListStart, {3, 0, 0xFE, 7, 0xFF});
    sim.SetLiveBytes(46, {0x7F, 0xF0, 0x00});
    ASSERT_TRUE(sim.Answer(WithData(0x10, {0x00})));
    EXPECT_EQ(sim.ErrorList(), TBytes(40, 0xFF));
    EXPECT_EQ(sim.LiveBytes(46, 3), TBytes(3, 0xFF));
}

TEST(SimulatedVarkV2Writes, FactorySettingsRestoreTheSettingsOnly) {
    S sim;
    // Settings and information area are both overwritten first; the reset then has to undo the one
    // and keep the other.
    ASSERT_TRUE(sim.Answer(WithData(0x1A, Counting(682))));
    ASSERT_TRUE(sim.Answer(WithData(0x3B, Counting(255))));
    // Command 26 carries no data and is answered with the whole image, already holding the
    // restored settings.
    const std::optional<TBytes> answer = sim.Answer(WithData(0x26, {}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 1026U);
    EXPECT_EQ(sim.Settings(), sim.FactorySettings());
    EXPECT_EQ(sim.InfoArea(), Counting(255));
    EXPECT_EQ(PayloadOf(*answer), sim.Image());
}

TEST(SimulatedVarkV2Writes, CalibrationStartsAndEnds) {
    S sim;
    ASSERT_TRUE(sim.Answer(WithData(0x25, {})));
    EXPECT_TRUE(sim.IsCalibrating());
    // A calibration can end in two ways. Command 05 breaks it off and returns the image; command
    // 02, tried below, ends it with five values.
    const std::optional<TBytes> aborted = sim.Answer(WithData(0x05, {0x00}));
    ASSERT_TRUE(aborted);
    EXPECT_FALSE(sim.IsCalibrating());
    EXPECT_EQ(PayloadOf(*aborted), sim.Image());

    ASSERT_TRUE(sim.Answer(WithData(0x25, {})));
    ASSERT_TRUE(sim.Answer(WithData(0x02, {1, 2, 3, 4, 5})));
    EXPECT_FALSE(sim.IsCalibrating());
}

TEST(SimulatedVarkV2Writes, MapClearsForgetTheLearntPoints) {
    S sim;
    // Twelve live bytes from offset 56: a first byte that both clears leave alone, five petrol
    // points, five gas points and a byte of flags.
    sim.SetLiveBytes(56, {3, 10, 20, 30, 40, 50, 11, 21, 31, 41, 51, 0x03});
    ASSERT_TRUE(sim.Answer(WithData(0x2A, {0x01}))); // petrol
    // The petrol points go to zero and the flags fall from 03 to 02, while the gas points stay for
    // the next request to clear.
    EXPECT_EQ(sim.LiveBytes(56, 12), (TBytes{3, 0, 0, 0, 0, 0, 11, 21, 31, 41, 51, 0x02}));
    ASSERT_TRUE(sim.Answer(WithData(0x2A, {0x02}))); // gas
    EXPECT_EQ(sim.LiveBytes(56, 12), (TBytes{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00}));
}

TEST(SimulatedVarkV2Writes, FastGasLevelReadingIsASwitchOfItsOwn) {
    S sim;
    const TBytes image = sim.Image();
    ASSERT_TRUE(sim.Answer(WithData(0x31, {0x01})));
    EXPECT_TRUE(sim.IsFastGasLevelReading());
    ASSERT_TRUE(sim.Answer(WithData(0x31, {0x00})));
    EXPECT_FALSE(sim.IsFastGasLevelReading());
    // The switch is kept outside the image, which therefore has to be the same as before.
    EXPECT_EQ(sim.Image(), image);
}

// --- Failure modes ---

TEST(SimulatedVarkV2Faults, SilenceHearsNothingUntilAnsweringNormally) {
    S sim;
    sim.SetSilent(true);
    EXPECT_EQ(sim.Answer(WithData(0x0A, {0x05})), std::nullopt);
    // A silent controller does not carry out the write either, unlike the garbled answers tested
    // next.
    EXPECT_NE(sim.ImageByte(339), 0x05);
    sim.AnswerNormally();
    EXPECT_TRUE(sim.Answer(WithData(0x0A, {0x05})));
    EXPECT_EQ(sim.ImageByte(339), 0x05);
}

TEST(SimulatedVarkV2Faults, WrongSumOrCommandStillTakesEffect) {
    S sim;
    sim.SetWrongSum(true);
    EXPECT_EQ(sim.Answer(WithData(0x0A, {0x05})), (TBytes{0xF0, 0x00, 0x05, 0x0A, 0x00})); // FF + 1
    EXPECT_EQ(sim.ImageByte(339), 0x05);

    // Clears the wrong-sum fault, so the next answer is wrong in its command only.
    sim.AnswerNormally();
    sim.SetWrongCommand(true);
    // Command 0B named instead of 0A; its sum fits: F0 + 05 + 0B = 100.
    EXPECT_EQ(sim.Answer(WithData(0x0A, {0x06})), (TBytes{0xF0, 0x00, 0x05, 0x0B, 0x00}));
    EXPECT_EQ(sim.ImageByte(339), 0x06);
}

TEST(SimulatedVarkV2Faults, AnswerOnlyOnTheNthTryOfEachRequest) {
    S sim;
    sim.AnswerOnlyOnTry(3);
    const TBytes write = WithData(0x0A, {0x05});
    EXPECT_EQ(sim.Answer(write), std::nullopt);
    EXPECT_EQ(sim.Answer(write), std::nullopt);
    // Tries that go unanswered have no effect; the write happens with the third.
    EXPECT_NE(sim.ImageByte(339), 0x05);
    EXPECT_TRUE(sim.Answer(write));
    EXPECT_EQ(sim.ImageByte(339), 0x05);
    // A new request counts from one again, and so does the same one sent afresh.
    const TBytes read = WithData(0x01, {0x01});
    // The count began anew after the answered third try, so the same write is silent again.
    EXPECT_EQ(sim.Answer(write), std::nullopt);
    EXPECT_EQ(sim.Answer(read), std::nullopt);
    EXPECT_EQ(sim.Answer(read), std::nullopt);
    EXPECT_TRUE(sim.Answer(read));
    // Three tries of the write, one more of it, then three of the read; unanswered ones are logged
    // too.
    EXPECT_EQ(sim.Requests().size(), 7U);
}

// --- Behind the in-memory port ---

TEST(SimulatedVarkV2Port, AnswersThroughTheInMemoryPort) {
    FakeClock clock;
    S sim;
    InMemoryPort port;
    port.SetResponder(sim.Responder());
    port.SplitReads(100);
    ASSERT_TRUE(port.Open());
    auto channel = port.CreateSocket();
    channel->SetRequest({0xF0, 0x0C, 0x00, 0xFC});
    // 1026 is 0402 in hexadecimal, the same length the expected header carries in its second and
    // third byte.
    channel->SetExpectedAnswerLength(1026);
    channel->SetAnswerHeader({0xF0, 0x04, 0x02, 0x0C});
    channel->Send();
    // One tick per simulated millisecond. The bound ends the loop if the answer never completes,
    // and the check after it reports that.
    for (int step = 0; step < 100 && channel->IsBusy(); ++step) {
        port.OnTimer();
        clock.Advance(1);
    }
    ASSERT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), S::AnswerFrame(0xF0, 0x0C, sim.Image()));
    // The controller heard exactly the frames the port wrote, with nothing lost, repeated or
    // joined.
    EXPECT_EQ(sim.Requests(), port.WrittenFrames());
}

} // namespace

// The serial number is BCD as the controller keeps it: its bytes 2 to 4 are a valid
// production date, and 0xFF ends the number.
TEST(SimulatedVarkV2Reads, SerialNumberIsBcdWithAProductionDate) {
    const S sim;
    const TBytes serial = sim.ImageBytes(S::kSerialNumberStart, S::kSerialNumberSize);
    // Each half byte is one decimal digit, so 0x12 reads as 12, not 18.
    const auto bcd = [](std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); };
    // Stops at the first FF, which ends the number and would fail the digit checks.
    for (std::size_t i = 0; i < serial.size() && serial[i] != 0xFF; ++i) {
        EXPECT_LE(serial[i] >> 4, 9) << i;
        EXPECT_LE(serial[i] & 0x0F, 9) << i;
    }
    EXPECT_EQ(bcd(serial[2]), 12);
    EXPECT_EQ(bcd(serial[3]), 3);
    EXPECT_EQ(bcd(serial[4]), 9);
    EXPECT_EQ(serial.back(), 0xFF);
}

// Paced answers arrive piece by piece at 9600 baud, 10 bits a byte.
TEST(SimulatedVarkV2Port, PacedAnswersArriveAtTheLineRate) {
    FakeClock clock;
    S sim;
    InMemoryPort port;
    ASSERT_TRUE(port.Open());
    // The responder hands over pieces of 100 bytes with a delay for each, and the lambda turns
    // them into later input. It holds the port by reference, so the port must live as long as the
    // responder is in use.
    port.SetResponder(sim.PacedResponder(
        [&port](const TBytes& piece, std::int64_t afterMs) { port.InjectLater(piece, afterMs); }, 100));
    // 1026 bytes are 10260 bits, which take 1068.75 ms at 9600 baud; part of a millisecond counts
    // as a whole one.
    EXPECT_EQ(sim.LineTime(1026), 1069);
    const TBytes read = S::RequestFrame({0xF0, 0x0C, 0x00});
    ASSERT_EQ(port.Write(read.data(), static_cast<std::uint32_t>(read.size())), 4);
    EXPECT_EQ(port.BytesAvailable(), 0u);
    // The first piece of 100 bytes needs 104.2 ms and so is due at 105.
    clock.Advance(105);
    // Pending input includes the pieces that are not due yet, whereas the read below gets only the
    // 100 bytes that have arrived.
    EXPECT_EQ(port.PendingInput(), 1026u);
    TBytes got(1026);
    EXPECT_EQ(port.Read(got.data(), 1026), 100);
    // Brings the clock to 1069 ms in total, when the last piece is due and the other 926 bytes can
    // be read.
    clock.Advance(1069 - 105);
    EXPECT_EQ(port.Read(got.data() + 100, 1026), 926);
    EXPECT_EQ(got, S::AnswerFrame(0xF0, 0x0C, sim.Image()));

    sim.SetLineRate(19200);
    // 10260 bits at 19200 baud take 534.4 ms, rounded up to 535.
    EXPECT_EQ(sim.LineTime(1026), 535);
}

// --- The bootloader ---

TEST(SimulatedVarkV2Bootloader, AnswersItsOwnRequestsAndTakesSegmentsBySum) {
    S sim;
    sim.EnterBootloader();
    // Information of the default controller: the answer the application gives to F0 08 08 00.
    const TBytes info{0xF0, 0x00, 0x14, 0x08, 1, 2, 1, 2, 0x07, 0xDB, 9, 15, 45, 3, 0, 1, 4, 1, 0, 0x42};
    // Two short frames sent as one, F0 0C 00 FC and AA 0C 00 B6, get a single answer.
    EXPECT_EQ(sim.Answer({0xF0, 0x0C, 0x00, 0xFC, 0xAA, 0x0C, 0x00, 0xB6}), info) << "the recognition's probe";
    EXPECT_EQ(sim.Answer({0xF0, 0x0C, 0x01, 0xFD}), info) << "the check";
    EXPECT_EQ(sim.Answer({0xF0, 0x0C, 0x01, 0xFE}), std::nullopt) << "a wrong sum";
    EXPECT_EQ(sim.Answer({0xF0, 0x01, 0x01, 0xF2}), std::nullopt) << "no live data";
    EXPECT_EQ(sim.Answer({0xF0, 0x08, 0x08, 0x00}), info);

    // Sets the size to expect, two segments of 272 bytes, and the two version bytes that the image
    // shows once the last one is in.
    sim.ExpectFirmware(2 * 272, 7, 3);
    TBytes segment(272, 0x00);
    // These are the only bytes of the segment that are not zero: FF + 02 = 101, so the sum added
    // below is 01.
    segment[270] = 0xFF;
    segment[271] = 0x02;
    segment.push_back(0x01);
    TBytes wrong = segment;
    wrong.back() = 0x02;
    // A segment is answered by one bare byte without a frame: 01 refuses it, 00 accepts it.
    EXPECT_EQ(sim.Answer(wrong), (TBytes{0x01}));
    // Scripted answers are used up in order before the sum decides again. A good segment first
    // meets silence, then a refusal, and neither adds to the image.
    sim.ScriptSegmentAnswers({std::nullopt, 0x01});
    EXPECT_EQ(sim.Answer(segment), std::nullopt);
    EXPECT_EQ(sim.Answer(segment), (TBytes{0x01}));
    EXPECT_EQ(sim.Answer(segment), (TBytes{0x00}));
    EXPECT_TRUE(sim.InBootloader()) << "half the image";
    EXPECT_EQ(sim.Answer(segment), (TBytes{0x00}));
    // The second accepted segment completes the 544 bytes, and the controller goes back to the
    // application by itself.
    EXPECT_FALSE(sim.InBootloader());
    EXPECT_EQ(sim.ImageBytes(0, 2), (TBytes{7, 3}));
    // Just the two accepted segments are kept, 2 x 272 bytes without their sums.
    EXPECT_EQ(sim.CapturedImage().size(), 544U);
    // One with a wrong sum, two with scripted answers and two accepted ones.
    EXPECT_EQ(sim.SegmentsHeard(), 5);
}

TEST(SimulatedVarkV2Bootloader, TheApplicationHandsOverOnlyAfterTheInformationRequest) {
    S sim;
    const TBytes segment(273, 0x11);
    EXPECT_EQ(sim.Answer(segment), std::nullopt);
    EXPECT_FALSE(sim.InBootloader());
    // This request opens the way: a segment sent after it is taken as firmware, and the controller
    // is then in its bootloader.
    ASSERT_TRUE(sim.Answer({0xF0, 0x08, 0x08, 0x00}));
    TBytes good(272, 0x01);
    // 272 bytes of 01 add up to 110 in hexadecimal, so the sum is 10.
    good.push_back(0x10);
    EXPECT_EQ(sim.Answer(good), (TBytes{0x00}));
    EXPECT_TRUE(sim.InBootloader());
}
