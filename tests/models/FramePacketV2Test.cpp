// The generation-2 frame packet on the in-memory port: the request frame and expected
// answer header it builds, its answer check, its four sends with raised retry priority,
// aborts, and retries that meet a blocked or full queue.

#include "LinkV2TestRig.h"

#include <stdexcept>
#include <string>

namespace {

struct FrameCase {
    const char* name;
    TBytes payload;
    std::int32_t answerPayload;
    TBytes request;
    TBytes header;
};

class FrameTest : public LinkV2Test, public testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, RequestCarriesTheSumAndTheHeaderTheAnswerLength) {
    const FrameCase& c = GetParam();
    const auto packet = MakePacket(c.payload, c.answerPayload);
    EXPECT_EQ(packet->GetRequest(), c.request);
    EXPECT_EQ(packet->GetExpectedHeader(), c.header);
    EXPECT_EQ(packet->GetCommandByte(), c.payload.at(1));
    EXPECT_EQ(packet->GetAnswerLength(), c.answerPayload + 5);

    packet->Enqueue();
    Tick();
    Tick();
    ASSERT_EQ(Wire().size(), 1U);
    EXPECT_EQ(Wire()[0], c.request) << "the wire carries the request as built";
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, FrameTest,
    testing::Values(
        // F0+01+01 = F2; answer 0+5 = 0x0005.
        FrameCase{"LiveRead", {0xF0, 0x01, 0x01}, 0, {0xF0, 0x01, 0x01, 0xF2}, {0xF0, 0x00, 0x05, 0x01}},
        // F0+26 = 0x116 -> 16; answer 1021+5 = 1026 = 0x0402.
        FrameCase{"TwoBytes", {0xF0, 0x26}, 1021, {0xF0, 0x26, 0x16}, {0xF0, 0x04, 0x02, 0x26}},
        // F0+3B = 0x12B, 01+02+...+0A = 0x37, together 0x162 -> 62; answer 31+5 = 36 = 0x24.
        FrameCase{"TwelveBytes",
                  {0xF0, 0x3B, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A},
                  31,
                  {0xF0, 0x3B, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x62},
                  {0xF0, 0x00, 0x24, 0x3B}},
        // F0+10+FF+FF = 0x2FE -> FE; answer 250+5 = 255 = 0x00FF.
        FrameCase{"LowByteFull",
                  {0xF0, 0x10, 0xFF, 0xFF},
                  250,
                  {0xF0, 0x10, 0xFF, 0xFF, 0xFE},
                  {0xF0, 0x00, 0xFF, 0x10}},
        // Same request; answer 251+5 = 256 = 0x0100 carries into the high byte.
        FrameCase{"HighByteCarry",
                  {0xF0, 0x10, 0xFF, 0xFF},
                  251,
                  {0xF0, 0x10, 0xFF, 0xFF, 0xFE},
                  {0xF0, 0x01, 0x00, 0x10}}),
    [](const testing::TestParamInfo<FrameCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LinkV2Test, PayloadWithoutCommandByteCannotBeFramed) {
    auto packet = std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, false);
    packet->AddConstByte(0xF0);
    EXPECT_THROW(packet->FinishRequest(), std::out_of_range);
}

struct AnswerCase {
    const char* name;
    bool lengthInHeader;
    TBytes answer;
    bool good;
    std::int32_t payloadAfter; // the answer payload length after the check
};

class AnswerCheckTest : public LinkV2Test, public testing::WithParamInterface<AnswerCase> {};

// Request F0 01 01 F2, fixed answer payload length 0 unless the length is in the header.
TEST_P(AnswerCheckTest, JudgesLengthHeaderBytesAndSum) {
    const AnswerCase& c = GetParam();
    const auto packet = MakePacket({0xF0, 0x01, 0x01}, 0);
    packet->SetLengthInHeader(c.lengthInHeader);
    EXPECT_EQ(packet->VerifyAnswer(c.answer), c.good);
    EXPECT_EQ(packet->GetAnswerPayloadLength(), c.payloadAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerCheckTest,
    testing::Values(
        // F0+00+05+01 = F6.
        AnswerCase{"Good", false, {0xF0, 0x00, 0x05, 0x01, 0xF6}, true, 0},
        AnswerCase{"WrongSum", false, {0xF0, 0x00, 0x05, 0x01, 0xF5}, false, 0},
        // F0+05+02 = F7: the sum is right, the command byte is not.
        AnswerCase{"WrongCommandByte", false, {0xF0, 0x00, 0x05, 0x02, 0xF7}, false, 0},
        // F1+05+01 = F7: byte 0 is not the request's.
        AnswerCase{"WrongTargetByte", false, {0xF1, 0x00, 0x05, 0x01, 0xF7}, false, 0},
        AnswerCase{"FourBytes", false, {0xF0, 0x00, 0x05, 0x01}, false, 0},
        AnswerCase{"Nothing", false, {}, false, 0},
        // F0+06+01+00 = F7: six bytes where five are expected.
        AnswerCase{"TooLong", false, {0xF0, 0x00, 0x06, 0x01, 0x00, 0xF7}, false, 0},
        // F0+12+34+01 = 0x137 -> 37: with a fixed length the length bytes are the port's business.
        AnswerCase{"FixedLengthIgnoresLengthBytes", false, {0xF0, 0x12, 0x34, 0x01, 0x37}, true, 0},
        // F0+07+01+AA+BB = 0x25D -> 5D: seven bytes as the header says.
        AnswerCase{"LengthInHeader", true, {0xF0, 0x00, 0x07, 0x01, 0xAA, 0xBB, 0x5D}, true, 2},
        AnswerCase{
            "SevenBytesAgainstFixedLength", false, {0xF0, 0x00, 0x07, 0x01, 0xAA, 0xBB, 0x5D}, false, 0},
        // F0+08+01+AA+BB = 0x25E -> 5E: the header says 8, seven arrived.
        AnswerCase{"HeaderLengthDisagrees", true, {0xF0, 0x00, 0x08, 0x01, 0xAA, 0xBB, 0x5E}, false, 0},
        // F0+07+01+AA+BB = 0x25D, but 5C came.
        AnswerCase{"LengthInHeaderWrongSum", true, {0xF0, 0x00, 0x07, 0x01, 0xAA, 0xBB, 0x5C}, false, 2}),
    [](const testing::TestParamInfo<AnswerCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LinkV2Test, GoodAnswerOfVariableLengthSucceedsWithItsPayload) {
    const auto packet = MakePacket({0xF0, 0x01, 0x01}, 0);
    packet->SetLengthInHeader(true);
    Outcomes outcomes;
    outcomes.Attach(*packet);
    // F0+07+01+AA+BB = 0x25D -> 5D.
    answers[0x01] = {0xF0, 0x00, 0x07, 0x01, 0xAA, 0xBB, 0x5D};

    packet->Enqueue();
    RunUntilIdle();

    EXPECT_EQ(outcomes.succeeded, 1);
    EXPECT_EQ(outcomes.failed, 0);
    EXPECT_EQ(Wire().size(), 1U);
    EXPECT_EQ(packet->GetAnswerPayload(), (TBytes{0xAA, 0xBB}));
    EXPECT_EQ(packet->GetAnswerPayloadLength(), 2);
    EXPECT_EQ(packet->GetTries(), 0);
    EXPECT_TRUE(packet->HasSucceeded());
}

struct TriesCase {
    std::int32_t maxTries;
    std::vector<std::uint32_t> priorities;
};

class TriesTest : public LinkV2Test, public testing::WithParamInterface<TriesCase> {};

// Every answer has a wrong sum (F0+05+01 = F6, F5 comes). Retries overtake a packet of
// ordinary priority that waited since before the first retry.
TEST_P(TriesTest, SendsUpToMaxTriesWithRaisedPriorityThenFailsOnce) {
    const TriesCase& c = GetParam();
    const auto packet = MakePacket({0xF0, 0x01, 0x01}, 0);
    packet->SetMaxRetries(c.maxTries);
    const auto other = MakePacket({0xF0, 0x02}, 0);
    Outcomes outcomes;
    outcomes.Attach(*packet);
    answers[0x01] = {0xF0, 0x00, 0x05, 0x01, 0xF5};
    answers[0x02] = {0xF0, 0x00, 0x05, 0x02, 0xF7}; // F0+05+02 = F7

    packet->Enqueue();
    other->Enqueue();
    RunUntilIdle();

    EXPECT_EQ(queue.PrioritiesOf(packet.get()), c.priorities);
    std::vector<TBytes> expectedWire(c.priorities.size(), TBytes{0xF0, 0x01, 0x01, 0xF2});
    expectedWire.push_back({0xF0, 0x02, 0xF2}); // F0+02 = F2
    EXPECT_EQ(Wire(), expectedWire);
    EXPECT_EQ(outcomes.sent, static_cast<int>(c.priorities.size()));
    EXPECT_EQ(outcomes.requeued, static_cast<int>(c.priorities.size()) - 1);
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(outcomes.succeeded, 0);
    EXPECT_EQ(packet->GetTries(), 0);
    EXPECT_FALSE(packet->HasSucceeded());
}

INSTANTIATE_TEST_SUITE_P(MaxTries, TriesTest,
                         testing::Values(TriesCase{4, {10, 20, 20, 20}}, TriesCase{2, {10, 20}},
                                         TriesCase{1, {10}}, TriesCase{0, {10}}));

TEST_F(LinkV2Test, AnswerOnTheThirdTrySucceeds) {
    const auto packet = MakePacket({0xF0, 0x01, 0x01}, 0);
    Outcomes outcomes;
    outcomes.Attach(*packet);
    answers[0x01] = {0xF0, 0x00, 0x05, 0x01, 0xF6};
    port.AnswerOnlyOnRequest(3);

    packet->Enqueue();
    RunUntilIdle();

    EXPECT_EQ(queue.PrioritiesOf(packet.get()), (std::vector<std::uint32_t>{10, 20, 20}));
    EXPECT_EQ(outcomes.succeeded, 1);
    EXPECT_EQ(outcomes.failed, 0);
    EXPECT_EQ(packet->GetTries(), 0);
}

// A write queued, then changed again before the queue dispatches the packet: the frame is
// built at the send, so the newer byte and bit go out.
TEST_F(LinkV2Test, ParameterChangedBeforeDispatchGoesOutWithItsNewByte) {
    auto packet = std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, false);
    auto param = std::make_shared<RigParam>(1, 1, packet);
    packet->AddConstByte(0xF0);
    packet->AddConstByte(0x21);
    packet->AssignByte(param.get(), 0);
    for (int i = 0; i < 7; ++i) {
        packet->AddConstBit(false);
    }
    packet->AssignBit(param.get(), 0);
    packet->FinishRequest();
    // F0+21+00+00 = 0x111 -> 11.
    EXPECT_EQ(packet->GetRequest(), (TBytes{0xF0, 0x21, 0x00, 0x00, 0x11}));
    answers[0x21] = {0xF0, 0x00, 0x05, 0x21, 0x16}; // F0+05+21 = 0x116 -> 16

    param->WriteByte(0, 0x12);
    param->WriteByte(0, 0x34);
    param->WriteBit(0, 1);
    RunUntilIdle();

    // F0+21+34+01 = 0x146 -> 46.
    ASSERT_EQ(Wire().size(), 1U);
    EXPECT_EQ(Wire()[0], (TBytes{0xF0, 0x21, 0x34, 0x01, 0x46}));
    EXPECT_FALSE(param->IsWritePending());
    EXPECT_EQ(param->GetByte(0), 0x34);
}

// In flight means dispatched and not yet completed by the queue.
class InFlightTest : public LinkV2Test {
protected:
    void SetUp() override {
        LinkV2Test::SetUp();
        outcomes.Attach(*packet);
        packet->Enqueue();
        Tick();
        ASSERT_EQ(outcomes.sent, 1);
        ASSERT_TRUE(queue.HasPendingPackets());
    }

    std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet = MakePacket({0xF0, 0x01, 0x01}, 0);
    Outcomes outcomes;
    const TBytes good{0xF0, 0x00, 0x05, 0x01, 0xF6};   // F0+05+01 = F6
    const TBytes badSum{0xF0, 0x00, 0x05, 0x01, 0xF5}; // F6 expected
};

TEST_F(InFlightTest, AbortFailsAtOnceAndTheLateCompletionOnlyFailsAgain) {
    answers[0x01] = good;
    packet->Abort();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(packet->GetTries(), 0);

    RunUntilIdle();
    EXPECT_EQ(outcomes.failed, 2);
    EXPECT_EQ(outcomes.succeeded, 0);
    EXPECT_EQ(outcomes.requeued, 0);
    EXPECT_EQ(packet->GetAnswer(), TBytes(5, 0)) << "the answer of an aborted exchange is not taken";

    // A new offer clears the abort.
    packet->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(outcomes.succeeded, 1);
    EXPECT_EQ(outcomes.failed, 2);
    EXPECT_EQ(Wire().size(), 2U);
}

TEST_F(InFlightTest, ClearAllAbortsWithOneFailedEvent) {
    answers[0x01] = good;
    queue.ClearAll();
    RunUntilIdle();
    Tick();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(outcomes.succeeded, 0);
}

TEST_F(InFlightTest, RetryIsNotConfirmedUnsentByAnAcknowledgingQueue) {
    answers[0x01] = badSum;
    queue.BlockAndAcknowledge();
    for (int i = 0; i < 50 && outcomes.requeued == 0; ++i) {
        Tick();
    }
    EXPECT_EQ(outcomes.requeued, 1);
    EXPECT_EQ(outcomes.succeeded, 0) << "a bad answer must not end as success";
    EXPECT_TRUE(queue.Contains(packet.get()));

    answers[0x01] = good;
    queue.Unblock();
    RunUntilIdle();
    EXPECT_EQ(outcomes.succeeded, 1);
    EXPECT_EQ(outcomes.failed, 0);
    EXPECT_EQ(Wire().size(), 2U);
}

TEST_F(InFlightTest, RetryRejectedByABlockedQueueFailsOnce) {
    answers[0x01] = badSum;
    queue.BlockAndReject();
    RunUntilIdle();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(outcomes.requeued, 0);
    EXPECT_EQ(outcomes.succeeded, 0);
    EXPECT_EQ(packet->GetTries(), 0);
}

TEST_F(InFlightTest, RetryRefusedByAFullQueueFailsOnce) {
    answers[0x01] = badSum;
    // Two packets in turn, so that no offer merges with the last entry.
    const auto a = MakePacket({0xF0, 0x0A}, 0);
    const auto b = MakePacket({0xF0, 0x0B}, 0);
    for (std::size_t i = 0; i < TVirtualVarkTransmissionQueue::kMaxWaiting; ++i) {
        ASSERT_FALSE(queue.Enqueue(i % 2 == 0 ? a : b, 1));
    }
    for (int i = 0; i < 50 && outcomes.failed == 0; ++i) {
        Tick();
    }
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(outcomes.requeued, 0);
    EXPECT_EQ(outcomes.succeeded, 0);
    EXPECT_FALSE(queue.Contains(packet.get()));
    queue.ClearAll();
}

} // namespace
