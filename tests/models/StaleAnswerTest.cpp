#include "LinkV2TestRig.h"

namespace {

// A write that could not go out (the cable was pulled) must not be confirmed by the
// answer the channel kept from the previous exchange.
TEST_F(LinkV2Test, WriteOnAClosedPortIsNotConfirmedByTheLastAnswer) {
    auto packet = std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, false);
    RigParam param(1, 0, packet);
    packet->AddConstByte(0xF0);
    packet->AddConstByte(0x05);
    packet->AssignAllBytes(&param);
    packet->SetAnswerPayloadLength(0);
    packet->FinishRequest();
    answers[0x05] = {0xF0, 0x00, 0x05, 0x05, 0xFA};
    Outcomes out;
    out.Attach(*packet);

    param.WriteByte(0, 7);
    RunUntilIdle();
    ASSERT_EQ(out.succeeded, 1);
    ASSERT_EQ(Wire().size(), 1U);

    port.SetDevicePresent(false); // pulled cable
    param.WriteByte(0, 9);
    ASSERT_TRUE(param.IsWritePending());
    RunUntilIdle();
    EXPECT_EQ(Wire().size(), 1U) << "nothing more reached the wire";
    EXPECT_EQ(out.succeeded, 1) << "the unsent write was reported succeeded";
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(param.GetByte(0), 7) << "the write that never left must roll back";
}

} // namespace
