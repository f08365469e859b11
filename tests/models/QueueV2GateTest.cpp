// The write gate of the generation-2 queue: which packets it holds back, when it fires its
// refused event, and how a held-back write returns to its previous bytes.

#include "LinkV2TestRig.h"

#include <string>

namespace {

// Chooses what the packet carries: None assigns no parameter to it at all, while Mixed disables
// the first of the two and leaves the second available.
enum class Params { None, Available, Disabled, Mixed };

// The rows set these fields with designated initializers, which C++ accepts only in declaration
// order, so moving a field here can stop the table from compiling.
struct GateCase {
    const char* name;
    std::uint8_t command = 0x20;
    bool paramCheck = false;
    Params params = Params::None;
    bool skipOnce = false;
    bool refuseNext = false;
    bool gateOpen = false;
    bool firmwareRunning = false;
    bool withoutLogic = false;
    // Expected.
    bool accepted = true;
    int refusedEvents = 0;
    bool skipOnceLeft = false;
    bool refuseNextLeft = false;
};

// Counts the refused events of the gate; optionally opens the gate from the handler, as
// the controller logic does when it allows writing.
struct GateWatcher {
    // Dereferenced only when openOnRefusal is set, so a watcher that just counts may leave it
    // null.
    TVirtualVarkTransmissionQueue_v2* queue = nullptr;
    bool openOnRefusal = false;
    int refused = 0;
    void OnRefused() {
        ++refused;
        if (openOnRefusal) {
            queue->SetRefuseResult();
        }
    }
};

class GateTest : public LinkV2Test, public testing::WithParamInterface<GateCase> {};

// Taken together, the rows fix an order of decisions. A live read (0x01) during a firmware
// transfer is turned away first, silently and without spending either flag. Next comes the
// parameter check, which gates a packet that has an available parameter or none at all, unless
// skip-once lifts it. Refuse-next applies last, so a write already gated by its parameters leaves
// it armed. A packet that meets the gate fires the event even when the gate is open; the gate only
// decides whether it is accepted.
TEST_P(GateTest, DecidesAndAnnounces) {
    const GateCase& c = GetParam();
    auto packet = std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, c.paramCheck);
    auto first = std::make_shared<RigParam>(1, 0, packet);
    auto second = std::make_shared<RigParam>(1, 0, packet);
    packet->AddConstByte(0xF0);
    packet->AddConstByte(c.command);
    if (c.params != Params::None) {
        packet->AssignByte(first.get(), 0);
        packet->AssignByte(second.get(), 0);
        first->SetAvailable(c.params == Params::Available);
        second->SetAvailable(c.params == Params::Available || c.params == Params::Mixed);
    }
    packet->FinishRequest();
    packet->SetSkipCheckOnce(c.skipOnce);
    logic.firmwareUpdateRunning = c.firmwareRunning;
    // The transfer flag is already set on the rig's logic, so the row without logic shows that a
    // null pointer counts as no transfer.
    if (c.withoutLogic) {
        model.logic = nullptr;
    }
    // Armed before the gate is opened, so RefuseNextOpen also shows that opening the gate does not
    // disarm it: its event still fires.
    if (c.refuseNext) {
        queue.RefuseNext();
    }
    if (c.gateOpen) {
        queue.SetRefuseResult();
    }
    GateWatcher watcher;
    queue.OnRefused.Add(&watcher, &GateWatcher::OnRefused);

    // Accept is called directly, without Process, so the decision and its event are checked apart
    // from sending.
    EXPECT_EQ(queue.Accept(packet, 10), c.accepted);
    EXPECT_EQ(watcher.refused, c.refusedEvents);
    EXPECT_EQ(packet->GetSkipCheckOnce(), c.skipOnceLeft);

    // A following packet that writes nothing meets the gate only if refuse-next is still armed.
    const auto follower = MakePacket({0xF0, 0x21}, 0);
    // With refuse-next left armed, a closed gate refuses the follower and brings the events from 1
    // to 2; in the firmware row with an open gate it is accepted and they go from 0 to 1. Command
    // 0x21 keeps the follower clear of the live-read rule.
    EXPECT_EQ(queue.Accept(follower, 10), !c.refuseNextLeft || c.gateOpen);
    EXPECT_EQ(watcher.refused, c.refusedEvents + (c.refuseNextLeft ? 1 : 0));
    // The watcher is local to this test while the queue belongs to the fixture, so the handler
    // must go before the watcher does.
    queue.OnRefused.RemoveObject(&watcher);
}

// Rows name only what differs from a packet without parameter check, command 0x20, a closed
// gate and no firmware transfer, which is accepted without an event.
const std::vector<GateCase> kGateCases = {
    {.name = "ClosedWritingRegistered",
     .paramCheck = true,
     .params = Params::Available,
     .accepted = false,
     .refusedEvents = 1},
    {.name = "OpenWritingRegistered",
     .paramCheck = true,
     .params = Params::Available,
     .gateOpen = true,
     .refusedEvents = 1},
    {.name = "OneOfTwoAvailable",
     .paramCheck = true,
     .params = Params::Mixed,
     .accepted = false,
     .refusedEvents = 1},
    {.name = "AllDisabled", .paramCheck = true, .params = Params::Disabled},
    {.name = "ClosedWithoutParameters", .paramCheck = true, .accepted = false, .refusedEvents = 1},
    {.name = "OpenWithoutParameters", .paramCheck = true, .gateOpen = true, .refusedEvents = 1},
    {.name = "SkipCheckOnce", .paramCheck = true, .params = Params::Available, .skipOnce = true},
    {.name = "NoParameterCheck", .params = Params::Available},
    {.name = "RefuseNextClosed", .refuseNext = true, .accepted = false, .refusedEvents = 1},
    {.name = "RefuseNextOpen", .refuseNext = true, .gateOpen = true, .refusedEvents = 1},
    {.name = "RefuseNextAfterSkipCheckOnce",
     .paramCheck = true,
     .params = Params::Available,
     .skipOnce = true,
     .refuseNext = true,
     .accepted = false,
     .refusedEvents = 1},
    {.name = "RefuseNextWaitsBehindAGatedWrite",
     .paramCheck = true,
     .params = Params::Available,
     .refuseNext = true,
     .accepted = false,
     .refusedEvents = 1,
     .refuseNextLeft = true},
    {.name = "FirmwareRunningLiveRead", .command = 0x01, .firmwareRunning = true, .accepted = false},
    {.name = "FirmwareRunningLiveReadWhateverItsFlags",
     .command = 0x01,
     .paramCheck = true,
     .params = Params::Available,
     .skipOnce = true,
     .refuseNext = true,
     .gateOpen = true,
     .firmwareRunning = true,
     .accepted = false,
     .skipOnceLeft = true,
     .refuseNextLeft = true},
    {.name = "FirmwareRunningOtherCommandGated",
     .paramCheck = true,
     .params = Params::Available,
     .firmwareRunning = true,
     .accepted = false,
     .refusedEvents = 1},
    {.name = "FirmwareRunningOtherCommandFree", .firmwareRunning = true},
    {.name = "LiveReadWithoutFirmwareTransfer", .command = 0x01},
    {.name = "LiveReadBeforeTheLogicExists", .command = 0x01, .firmwareRunning = true, .withoutLogic = true},
};

INSTANTIATE_TEST_SUITE_P(Cases, GateTest, testing::ValuesIn(kGateCases),
                         [](const testing::TestParamInfo<GateCase>& caseInfo) {
                             // GoogleTest builds the test names from these, so each row needs a
                             // unique name made of letters and digits.
                             return std::string(caseInfo.param.name);
                         });

// The end-to-end paths through Process.
class GateFlowTest : public LinkV2Test {
protected:
    void SetUp() override {
        LinkV2Test::SetUp();
        packet->AddConstByte(0xF0);
        packet->AddConstByte(0x21);
        // The parameter's byte follows the two constants, so writing 0x42 gives F0 21 42 plus the
        // sum. It has to be assigned before FinishRequest closes the request.
        packet->AssignByte(param.get(), 0);
        packet->FinishRequest();
        outcomes.Attach(*packet);
        watcher.queue = &queue;
        queue.OnRefused.Add(&watcher, &GateWatcher::OnRefused);
        // F0+05+21 = 0x116 -> 16.
        answers[0x21] = {0xF0, 0x00, 0x05, 0x21, 0x16};
    }

    // Must stay declared above param, whose initializer uses it: members are initialized in
    // declaration order. The final true turns the parameter check on, so writes in these tests
    // meet the gate unless skip-once is set.
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet =
        std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, true);
    std::shared_ptr<RigParam> param = std::make_shared<RigParam>(1, 0, packet);
    Outcomes outcomes;
    GateWatcher watcher;
};

TEST_F(GateFlowTest, ClosedGateFailsTheWriteAndRestoresTheBytes) {
    // No Enqueue is needed here: writing the byte is enough to get the packet queued.
    param->WriteByte(0, 0x42);
    RunUntilIdle();
    EXPECT_EQ(watcher.refused, 1);
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(outcomes.sent, 0);
    EXPECT_TRUE(Wire().empty());
    // 0x00 is the byte from before the write, so the refusal has undone the 0x42 that WriteByte
    // stored.
    EXPECT_EQ(param->GetByte(0), 0x00);
    EXPECT_FALSE(param->IsWritePending());
}

TEST_F(GateFlowTest, HandlerThatAllowsWritingLetsThisPacketThrough) {
    // The gate is still closed when the event fires and opens inside the handler, so this passes
    // only if the gate's state is read after the handlers have run.
    watcher.openOnRefusal = true;
    param->WriteByte(0, 0x42);
    RunUntilIdle();
    EXPECT_EQ(watcher.refused, 1);
    EXPECT_EQ(outcomes.succeeded, 1);
    // F0+21+42 = 0x153 -> 53.
    ASSERT_EQ(Wire().size(), 1U);
    EXPECT_EQ(Wire()[0], (TBytes{0xF0, 0x21, 0x42, 0x53}));
    EXPECT_EQ(param->GetByte(0), 0x42);

    // Open for good: the next write is announced again and goes out.
    param->WriteByte(0, 0x43);
    RunUntilIdle();
    // The counter holds announcements, not failures, which is why two events go with two
    // successes.
    EXPECT_EQ(watcher.refused, 2);
    EXPECT_EQ(outcomes.succeeded, 2);
}

TEST_F(GateFlowTest, SkipCheckOncePassesOnceThenTheGateAppliesAgain) {
    packet->SetSkipCheckOnce(true);
    param->WriteByte(0, 0x42);
    RunUntilIdle();
    EXPECT_EQ(watcher.refused, 0);
    EXPECT_EQ(outcomes.succeeded, 1);
    EXPECT_FALSE(packet->GetSkipCheckOnce());

    param->WriteByte(0, 0x43);
    RunUntilIdle();
    EXPECT_EQ(watcher.refused, 1);
    EXPECT_EQ(outcomes.failed, 1);
    // The rollback goes to 0x42, the value the first write got confirmed, and not to the initial
    // 0x00.
    EXPECT_EQ(param->GetByte(0), 0x42);
    EXPECT_EQ(Wire().size(), 1U);
}

TEST_F(GateFlowTest, LiveReadIsKeptOffTheLinkDuringAFirmwareTransfer) {
    const auto live = MakePacket({0xF0, 0x01}, 0);
    Outcomes liveOutcomes;
    liveOutcomes.Attach(*live);
    logic.firmwareUpdateRunning = true;
    // Queued by hand, since this packet has no parameter whose write would queue it.
    live->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(liveOutcomes.failed, 1);
    EXPECT_EQ(watcher.refused, 0);
    EXPECT_TRUE(Wire().empty());
    // Shows that the refusal came from asking the logic; how often it is asked is left open.
    EXPECT_GE(logic.Count("IsFirmwareUpdateRunning"), 1);
}

} // namespace

// Another client of the channel holds it: the packet waits without passing the gate, and
// passes it once when the channel is free.
TEST_F(GateFlowTest, APacketWaitingForItsChannelPassesTheGateOnce) {
    watcher.openOnRefusal = true;
    // This request goes straight to the channel, past the queue, so it carries its own sum: F0+30
    // = 0x120 -> 20.
    channel->SetRequest({0xF0, 0x30, 0x20});
    channel->SetExpectedAnswerLength(5);
    channel->SetAnswerHeader({0xF0, 0x00, 0x05, 0x30});
    // Silence has to be set before Send, so that no answer frees the channel while the write is
    // waiting.
    port.AnswerNothing();
    channel->Send();
    param->WriteByte(0, 0x42);
    // Neither the clock nor the port is stepped here, so the channel stays taken through all five
    // passes. An event now would mean that the gate is asked on each attempt.
    for (int i = 0; i < 5; ++i) {
        queue.Process();
    }
    EXPECT_EQ(watcher.refused, 0);
    port.AnswerNormally();
    // Lets the foreign request end, whether by an answer or by giving up; the 200 steps of 20 keep
    // a stuck channel from hanging the test.
    for (int i = 0; i < 200 && channel->IsBusy(); ++i) {
        clock.Advance(20);
        port.OnTimer();
    }
    ASSERT_FALSE(channel->IsBusy());
    RunUntilIdle();
    EXPECT_EQ(watcher.refused, 1);
    EXPECT_EQ(outcomes.succeeded, 1);
}

// A blocked queue whose older packet waits for the unblock is not busy: only packets in
// flight keep it busy, so a wait for it ends.
TEST_F(GateFlowTest, ABlockedQueueWithOnlyWaitingPacketsIsNotBusy) {
    // With the gate open the write cannot be refused, so what the checks below see comes from the
    // block alone.
    queue.SetRefuseResult();
    param->WriteByte(0, 0x42);
    // Blocking after the write makes the packet older than the block. It stays pending, but counts
    // towards IsBusy again only after Unblock.
    queue.BlockAndAcknowledge();
    EXPECT_TRUE(queue.HasPendingPackets());
    EXPECT_FALSE(queue.IsBusy());
    queue.Unblock();
    EXPECT_TRUE(queue.IsBusy());
}
