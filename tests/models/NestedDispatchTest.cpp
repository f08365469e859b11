#include "LinkV2TestRig.h"

namespace {

// The port shows a driver problem from inside the step that the queue's dispatch runs
// (Poll). The real error box runs a nested event loop, so the application's tick runs the
// queue again while the outer dispatch is half done; here the handler runs that tick.
TEST_F(LinkV2Test, NestedProcessDuringDispatchKeepsEveryPacket) {
    auto p = std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 20, false);
    auto q = std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, false);
    RigParam pp(1, 0, p);
    RigParam qp(1, 0, q);
    for (auto& [packet, param, cmd] :
         {std::tuple{p.get(), &pp, std::uint8_t{0x05}}, std::tuple{q.get(), &qp, std::uint8_t{0x06}}}) {
        packet->AddConstByte(0xF0);
        packet->AddConstByte(cmd);
        packet->AssignAllBytes(param);
        packet->SetAnswerPayloadLength(0);
        packet->FinishRequest();
    }
    answers[0x05] = {0xF0, 0x00, 0x05, 0x05, 0xFA};
    answers[0x06] = {0xF0, 0x00, 0x05, 0x06, 0xFB};
    bool nested = false;
    port.SetErrorHandler([&](const std::string&) {
        if (!nested) {
            nested = true;
            queue.Process(); // the tick that the modal box lets through
        }
    });

    pp.WriteByte(0, 1);
    qp.WriteByte(0, 2);
    clock.Advance(20);
    port.OnTimer();
    port.RaiseErrorOnNextCall(std::string("driver gone")); // raised in Dispatch's Poll
    queue.Process();
    RunUntilIdle();
    ASSERT_TRUE(nested);
    EXPECT_FALSE(pp.IsWritePending());
    EXPECT_FALSE(qp.IsWritePending()) << "Q was sent but its outcome never came";
    EXPECT_FALSE(qp.IsLocked());
}

} // namespace
