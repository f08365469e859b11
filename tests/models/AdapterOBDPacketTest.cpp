// The OBD-adapter requests on their own: exact request frames, the answers of a
// generation-4 controller's adapter checked and decoded, the adapter's refusals, and the
// pre- and post-packets that travel with a request.

#include "LinkV2TestRig.h"
#include "TVVAdapterOBDPacket.h"
#include "TVVAdapterOBDPacketPobierzRamkeZamrozona.h"
#include "TVVAdapterOBDPacketPobierzUsterki.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Adapter = TVVAdapterOBDPacket;

// Adds the bytes modulo 256, so it must run before the sum byte is appended. For F0 00 08 52 00 83
// 81 the total is 0x24E, which leaves 0x4E.
std::uint8_t Sum(const TBytes& bytes) {
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    return static_cast<std::uint8_t>(sum & 0xFFU);
}

// What the controller sends back for its adapter: F0, total length (high first), 'R', the
// adapter's reply byte, the echoed command, the data and the sum.
TBytes AdapterAnswer(std::uint8_t echo, const TBytes& data, std::uint8_t reply = 0x00) {
    // Seven bytes surround the data: the six in front of it and the sum behind it. One data byte
    // therefore gives a total length of 8.
    const std::size_t length = data.size() + 7;
    TBytes frame = {
        0xF0, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF), 0x52, reply,
        echo};
    frame.insert(frame.end(), data.begin(), data.end());
    // The argument is worked out before the byte is appended, so the sum covers everything in
    // front of it and not itself.
    frame.push_back(Sum(frame));
    return frame;
}

// Base of the tests that need a queue and a far end. A test fills `answers` with the frame to
// return for each adapter command, then enqueues a packet and runs the link until it is idle.
class AdapterPacketTest : public LinkV2Test {
protected:
    AdapterPacketTest() {
        // The far end tells adapter requests apart by the adapter command in byte 9.
        port.SetResponder([this](const TBytes& request) -> std::optional<TBytes> {
            // The size test guards the read of byte 9. Requests that are not marked 0x52 are
            // looked up by their byte 1 instead.
            const std::uint8_t key = request.size() > 9 && request[1] == 0x52 ? request[9] : request.at(1);
            // The map is searched at the time of the request, so a test may add or replace answers
            // at any point before the packet is sent.
            const auto it = answers.find(key);
            return it == answers.end() ? std::nullopt : std::optional<TBytes>(it->second);
        });
    }

    // The caller still has to call FinishRequest, which leaves room for further setters and
    // entries. Answers of varying length use `lengthInHeader`; for a fixed length, `answerData`
    // gives the number of data bytes expected.
    template <class TPacket = Adapter>
    std::shared_ptr<TPacket> Make(std::uint8_t command, bool lengthInHeader = false, int answerData = 0) {
        auto packet = std::make_shared<TPacket>(&queue, 10, false);
        packet->SetAnswerPayloadLength(answerData);
        packet->SetLengthInHeader(lengthInHeader);
        packet->SetAdapterCommand(command);
        return packet;
    }
};

TEST_F(AdapterPacketTest, RequestFramesCarryTheAdapterHeaderByteForByte) {
    // Clear codes: no entries, default answer time 1000 ms, so a budget of 800 ms.
    const auto clear = Make(Adapter::kCmdClearTroubleCodes);
    clear->FinishRequest();
    // Bytes 2 and 3 hold the length, low byte first: 6 counts what follows them up to the command,
    // without the sum. The budget is also low byte first, so 800 = 0x0320 goes out as 20 03.
    EXPECT_EQ(clear->GetRequest(),
              (TBytes{0xF0, 0x52, 0x06, 0x00, 0x00, 0x01, 0x20, 0x03, 0x00, 0x04, 0x70}));
    // The byte count leaves out the sum: the frame above has 11 bytes, the count is 10.
    EXPECT_EQ(clear->GetByteCount(), 10);

    // One freeze-frame PID: PID and frame bytes behind the header, only their low bytes.
    const auto frame = Make<TVVAdapterOBDPacketPobierzRamkeZamrozona>(Adapter::kCmdFreezeFramePid, true);
    // Both values are wider than a byte on purpose: 0x10C must go out as 0C and 0x100 as 00. These
    // two bytes also raise the length field from 6 to 8.
    frame->SetPid(0x10C);
    frame->SetFrameNumber(0x100);
    frame->FinishRequest();
    EXPECT_EQ(frame->GetRequest(),
              (TBytes{0xF0, 0x52, 0x08, 0x00, 0x00, 0x01, 0x20, 0x03, 0x00, 0x31, 0x0C, 0x00, 0xAB}));

    // Session open with the adapter flag, header bytes set, entries and a short answer time.
    const auto session = Make(Adapter::kCmdSession);
    // The flag shows up as 01 in byte 8, directly in front of the command byte.
    session->SetAdapterFlag(true);
    session->SetHeaderByte4(0x11);
    session->SetHeaderByte5(0x02);
    // Eight tenths of 250 is 200, so the budget bytes become C8 00.
    session->SetAnswerTime(250);
    session->AddConstByte(0xAB);
    // A single bit opens a new byte and takes its highest position, hence the trailing 0x80 in the
    // expected frame.
    session->AddConstBit(true);
    session->FinishRequest();
    TBytes expected = {0xF0, 0x52, 0x08, 0x00, 0x11, 0x02, 0xC8, 0x00, 0x01, 0x40, 0xAB, 0x80};
    expected.push_back(Sum(expected));
    EXPECT_EQ(session->GetRequest(), expected);
}

// Needs no fixture, because the packet is built without a queue and nothing is sent. The header
// can be built without finishing the request; it has ten bytes and no sum.
TEST(AdapterPacket, AnEncodeOnlyPacketHasTheDefaults) {
    Adapter plain;
    EXPECT_FALSE(plain.GetParamCheckFlag());
    EXPECT_EQ(plain.GetAnswerTime(), 1000);
    EXPECT_EQ(plain.GetAnswerPayloadLength(), 0);
    // With no data expected, the answer length is just the seven bytes that surround the data.
    EXPECT_EQ(plain.GetAnswerLength(), 7);
    EXPECT_EQ(plain.GetMaxRetries(), 4);
    TBytes header;
    plain.BuildAdapterHeader(header);
    EXPECT_EQ(header, (TBytes{0xF0, 0x52, 0x06, 0x00, 0x00, 0x01, 0x20, 0x03, 0x00, 0x00}));
}

TEST_F(AdapterPacketTest, TheBudgetIsEightTenthsOfTheAnswerTimeTruncated) {
    const auto packet = Make(Adapter::kCmdStoredTroubleCodes);
    // 1001 ms gives 800.8 and 9 ms gives 7.2, both cut down to whole milliseconds. 100000 ms would
    // give 80000, which does not fit the two-byte field and is held at 0xFFFF instead of wrapping.
    for (const auto& [ms, budget] :
         std::vector<std::pair<int, unsigned>>{{1001, 800}, {250, 200}, {9, 7}, {0, 0}, {100000, 0xFFFF}}) {
        packet->SetAnswerTime(ms);
        TBytes header;
        packet->BuildAdapterHeader(header);
        // Stops the test before bytes 6 and 7 are read from a header that is too short.
        ASSERT_EQ(header.size(), 10U);
        EXPECT_EQ(header[6] + 256U * header[7], budget) << ms;
    }
}

TEST_F(AdapterPacketTest, MembersChangedAfterFinishingGoOutAtTheNextSend) {
    const auto frame = Make<TVVAdapterOBDPacketPobierzRamkeZamrozona>(Adapter::kCmdFreezeFramePid, true);
    // The request is finished before the PID and frame number are set, so the bytes on the wire
    // prove that sending builds the frame again from the current members.
    frame->FinishRequest();
    frame->SetPid(0x0D);
    frame->SetFrameNumber(2);
    answers[0x31] = AdapterAnswer(0xB1, {0x02, 0x37});
    frame->Enqueue();
    RunUntilIdle();
    ASSERT_EQ(Wire().size(), 1U);
    // The range ends one byte before the end of the frame to leave out the sum, which leaves the
    // PID and the frame number.
    EXPECT_EQ(TBytes(Wire()[0].end() - 3, Wire()[0].end() - 1), (TBytes{0x0D, 0x02}));
    EXPECT_TRUE(frame->HasSucceeded());
    EXPECT_EQ(frame->GetFrameByte(), 0x02);
    EXPECT_EQ(frame->GetPidData(), (TBytes{0x37}));
}

// One answer and the two separate verdicts on it: whether the frame is accepted, and whether the
// caller gets a success. The second is looked at only when the first is true.
struct VerifyCase {
    const char* name;
    TBytes answer;
    bool verified;
    bool succeeded; // after the answer is taken
};

class AdapterAnswers : public AdapterPacketTest, public testing::WithParamInterface<VerifyCase> {};

TEST_P(AdapterAnswers, AreCheckedForLengthSumAndEcho) {
    const VerifyCase& c = GetParam();
    const auto packet = Make(Adapter::kCmdStoredTroubleCodes, true);
    packet->FinishRequest();
    EXPECT_EQ(packet->VerifyAnswer(c.answer), c.verified);
    // An answer is handed to the packet only after it has been verified, the same order a caller
    // has to keep.
    if (c.verified) {
        packet->SetAnswer(c.answer);
        EXPECT_EQ(packet->HasSucceeded(), c.succeeded);
    }
}

// Works on its own copy and changes only the last byte, so length, marker and echo stay right and
// the sum alone can cause the rejection.
TBytes WithWrongSum(TBytes frame) {
    frame.back() = static_cast<std::uint8_t>(frame.back() + 1);
    return frame;
}

// The request is command 0x03, so the expected echo is 0x83, the command with its top bit set. A
// refusal is a frame that verifies but whose only data byte is a refusal code such as 0x81. The
// same kind of byte followed by more data is ordinary data, and a lone 0x82 counts as a success.
INSTANTIATE_TEST_SUITE_P(
    Stored, AdapterAnswers,
    testing::Values(
        VerifyCase{"Codes", AdapterAnswer(0x83, {0x01, 0x01, 0x33}), true, true},
        VerifyCase{"RefusalEightyThree", {0xF0, 0x00, 0x08, 0x52, 0x00, 0x83, 0x81, 0x4E}, true, false},
        VerifyCase{"RefusalEightyOne", AdapterAnswer(0x83, {0x81}), true, false},
        VerifyCase{"RefusalByteAmongMoreData", AdapterAnswer(0x83, {0x83, 0x00}), true, true},
        VerifyCase{"NoValueIsNoRefusal", AdapterAnswer(0x83, {0x82}), true, true},
        VerifyCase{"NoData", AdapterAnswer(0x83, {}), true, true},
        VerifyCase{"BareCommand", AdapterAnswer(0x03, {0x01}), false, false},
        VerifyCase{"OtherCommandsEcho", AdapterAnswer(0x87, {0x01}), false, false},
        VerifyCase{"WrongSum", WithWrongSum(AdapterAnswer(0x83, {0x01})), false, false},
        VerifyCase{"NotForTheAdapter",
                   {0xF0, 0x00, 0x08, 0x0C, 0x00, 0x83, 0x01, Sum({0xF0, 0x08, 0x0C, 0x83, 0x01})},
                   false,
                   false},
        // Five or six bytes pass without the echo test (there is no byte 5 to test).
        VerifyCase{"SixBytes", {0xF0, 0x00, 0x06, 0x52, 0x00, Sum({0xF0, 0x06, 0x52})}, true, true}),
    [](const testing::TestParamInfo<VerifyCase>& row) { return std::string(row.param.name); });

TEST_F(AdapterPacketTest, AFixedLengthAnswerCountsTheAdaptersTwoReplyBytes) {
    const auto identity = Make(Adapter::kCmdIdentity, false, 3);
    identity->FinishRequest();
    EXPECT_EQ(identity->GetAnswerPayloadLength(), 3);
    EXPECT_EQ(identity->GetAnswerLength(), 10);
    // The reply byte is 0x55 here instead of 0, and the answer is still accepted: its value is not
    // part of the check.
    answers[0x7D] = AdapterAnswer(0xFD, {0x01, 0x02, 0x03}, 0x55);
    Outcomes outcomes;
    outcomes.Attach(*identity);
    identity->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(outcomes.succeeded, 1);
    EXPECT_EQ(identity->GetAnswerPayload(), (TBytes{0x01, 0x02, 0x03}));

    // The expected answer of the clear request is 7 bytes, with no data to hand out.
    const auto clear = Make(Adapter::kCmdClearTroubleCodes);
    clear->FinishRequest();
    answers[0x04] = AdapterAnswer(0x84, {});
    clear->Enqueue();
    RunUntilIdle();
    EXPECT_TRUE(clear->HasSucceeded());
    EXPECT_TRUE(clear->GetAnswerPayload().empty());
}

TEST_F(AdapterPacketTest, AWrongEchoIsRetriedAndFailsAfterTheLastTry) {
    const auto packet = Make<TVVAdapterOBDPacketPobierzUsterki>(Adapter::kCmdPendingTroubleCodes, true);
    // The limit counts all sends, not just the repeats: 3 gives three frames on the wire, two
    // requeues and one failure.
    packet->SetMaxRetries(3);
    packet->FinishRequest();
    // The echo lacks the top bit; 0x87 would be the right one for command 0x07. The sum and length
    // are correct, so only the echo is at fault.
    answers[0x07] = AdapterAnswer(0x07, {0x01, 0x01, 0x33});
    Outcomes outcomes;
    outcomes.Attach(*packet);
    packet->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(Wire().size(), 3U);
    EXPECT_EQ(outcomes.requeued, 2);
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(outcomes.succeeded, 0);
    EXPECT_FALSE(packet->HasSucceeded());
}

TEST_F(AdapterPacketTest, ARefusalSucceedsOnTheLinkButNotForTheCaller) {
    const auto packet = Make<TVVAdapterOBDPacketPobierzUsterki>(Adapter::kCmdStoredTroubleCodes, true);
    packet->FinishRequest();
    answers[0x03] = AdapterAnswer(0x83, {0x83});
    Outcomes outcomes;
    outcomes.Attach(*packet);
    packet->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(outcomes.succeeded, 1);
    // A refusal is a valid answer to the link, so the request is not repeated. Callers must
    // therefore ask HasSucceeded and not rely on the success event alone.
    EXPECT_EQ(Wire().size(), 1U);
    EXPECT_FALSE(packet->HasSucceeded());
    EXPECT_TRUE(packet->GetTroubleCodes().empty());
    EXPECT_EQ(packet->GetSourceText(), "???");
}

TEST_F(AdapterPacketTest, PreAndPostPacketsGoAroundTheRequestEvenWhenOneIsRefused) {
    const auto open = Make(Adapter::kCmdSession);
    open->SetAdapterFlag(true);
    open->FinishRequest();
    // The parameter check refuses a packet without parameters: the close is refused.
    const auto close = std::make_shared<Adapter>(&queue, 10, true);
    // The last constructor argument above switches the parameter check on, while Make passes
    // false. No entry is added to this packet, so the check has nothing to approve.
    close->SetAdapterCommand(Adapter::kCmdSession);
    close->FinishRequest();
    const auto codes = Make<TVVAdapterOBDPacketPobierzUsterki>(Adapter::kCmdStoredTroubleCodes, true);
    codes->FinishRequest();
    codes->SetPrePacket(open);
    codes->SetPostPacket(close);
    Outcomes closeOutcomes;
    closeOutcomes.Attach(*close);
    answers[0x40] = AdapterAnswer(0xC0, {});
    answers[0x03] = AdapterAnswer(0x83, {0x01, 0x01, 0x33, 0x00, 0x00, 0xC1, 0x55});

    // Only the middle packet is enqueued; the pre- and post-packets are brought along by it.
    codes->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(closeOutcomes.failed, 1);
    // Two frames, not three: the refused close never reaches the wire, and its failure leaves the
    // result of the codes request untouched.
    ASSERT_EQ(Wire().size(), 2U);
    EXPECT_EQ(Wire()[0][9], 0x40);
    EXPECT_EQ(Wire()[0][8], 0x01);
    EXPECT_EQ(Wire()[1][9], 0x03);
    EXPECT_TRUE(codes->HasSucceeded());
    EXPECT_EQ(codes->GetTroubleCodes(), (std::vector<std::string>{"P0133", "U0155"}));
    EXPECT_EQ(codes->GetSourceText(), "01");

    // Replacing releases the previous packet.
    codes->SetPrePacket(nullptr);
    // The local pointer is the last owner, so neither the codes packet nor the queue still holds
    // the session packet once it has been replaced.
    EXPECT_EQ(open.use_count(), 1);
}

// The data bytes of one answer, with the code texts and the source text expected from them.
struct CodesCase {
    const char* name;
    TBytes data;
    std::vector<std::string> codes;
    std::string source;
};

class TroubleCodeAnswers : public AdapterPacketTest, public testing::WithParamInterface<CodesCase> {};

TEST_P(TroubleCodeAnswers, DecodeIntoCodeTexts) {
    const CodesCase& c = GetParam();
    const auto packet = Make<TVVAdapterOBDPacketPobierzUsterki>(Adapter::kCmdStoredTroubleCodes, true);
    packet->FinishRequest();
    const TBytes answer = AdapterAnswer(0x83, c.data);
    ASSERT_TRUE(packet->VerifyAnswer(answer));
    packet->SetAnswer(answer);
    EXPECT_EQ(packet->GetTroubleCodes(), c.codes);
    EXPECT_EQ(packet->GetSourceText(), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, TroubleCodeAnswers,
    testing::Values(
        CodesCase{"FillerSkipped", {0x01, 0x01, 0x33, 0x00, 0x00, 0xC1, 0x55}, {"P0133", "U0155"}, "01"},
        CodesCase{"OnlyFiller", {0x00, 0x00, 0x00}, {}, "???"},
        CodesCase{"TrailingByteIgnored", {0x05, 0x01, 0x33, 0x7F}, {"P0133"}, "05"},
        CodesCase{"AllFourLetters",
                  {0xAB, 0x01, 0x33, 0x41, 0x23, 0x81, 0x00, 0xC1, 0x55, 0x3F, 0xFF},
                  {"P0133", "C0123", "B0100", "U0155", "P3FFF"},
                  "AB"},
        CodesCase{"NoData", {}, {}, "???"}, CodesCase{"SourceOnly", {0x01}, {}, "???"}),
    [](const testing::TestParamInfo<CodesCase>& row) { return std::string(row.param.name); });

// The decoders must cope with a packet that was neither finished nor sent, returning empty results
// and not reading an answer that does not exist.
TEST_F(AdapterPacketTest, BeforeAnyAnswerTheDecodersGiveNothing) {
    const auto codes = Make<TVVAdapterOBDPacketPobierzUsterki>(Adapter::kCmdStoredTroubleCodes, true);
    const auto frame = Make<TVVAdapterOBDPacketPobierzRamkeZamrozona>(Adapter::kCmdFreezeFramePid, true);
    EXPECT_TRUE(codes->GetTroubleCodes().empty());
    EXPECT_EQ(codes->GetSourceText(), "???");
    EXPECT_EQ(frame->GetFrameByte(), 0);
    EXPECT_TRUE(frame->GetPidData().empty());
    EXPECT_FALSE(codes->HasSucceeded());
}

// The data bytes of one answer and the two parts the packet should split them into.
struct FrameCase {
    const char* name;
    TBytes data;
    std::uint8_t frameByte;
    TBytes pidData;
};

class FreezeFrameAnswers : public AdapterPacketTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(FreezeFrameAnswers, SplitIntoFrameByteAndValueBytes) {
    const FrameCase& c = GetParam();
    const auto packet = Make<TVVAdapterOBDPacketPobierzRamkeZamrozona>(Adapter::kCmdFreezeFramePid, true);
    packet->FinishRequest();
    const TBytes answer = AdapterAnswer(0xB1, c.data);
    ASSERT_TRUE(packet->VerifyAnswer(answer));
    packet->SetAnswer(answer);
    EXPECT_TRUE(packet->HasSucceeded());
    EXPECT_EQ(packet->GetFrameByte(), c.frameByte);
    EXPECT_EQ(packet->GetPidData(), c.pidData);
}

// The first byte is the frame byte and all later ones are the value: 01 0C 1A F8 gives frame 1 and
// 0C 1A F8. A lone 0x82 means no value and must not be taken for a frame byte, unlike a lone 0x03.
// All of these rows count as successes, even the one without data.
INSTANTIATE_TEST_SUITE_P(
    OnePid, FreezeFrameAnswers,
    testing::Values(FrameCase{"NoValue", {0x82}, 0x00, {}},
                    FrameCase{"OneValueByte", {0x00, 0x7B}, 0x00, {0x7B}},
                    FrameCase{"ThreeValueBytes", {0x01, 0x0C, 0x1A, 0xF8}, 0x01, {0x0C, 0x1A, 0xF8}},
                    FrameCase{"FrameByteOnly", {0x03}, 0x03, {}}, FrameCase{"NoData", {}, 0x00, {}}),
    [](const testing::TestParamInfo<FrameCase>& row) { return std::string(row.param.name); });

} // namespace
