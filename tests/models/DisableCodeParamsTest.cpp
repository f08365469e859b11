// One-byte settings that a reserved raw code switches off: what a received byte means, what
// an edit does while the function is off, and what goes to the controller when the program
// switches it off and on.

#include "TVVPar_template1ByteZnakWithDisable.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkTransmissionQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// A parameter on its own write request; the request's frame shows what would be sent.
template <class TParam> struct Rig {
    // Declaration order matters here: the packet takes the address of queue and param is built
    // from packet, so queue has to be constructed first and param last of the three.
    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet =
        std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, false);
    TParam param;
    int transfers = 0;

    template <class... A> explicit Rig(std::uint8_t code, A... args) : param(packet, args...) {
        // Two constant bytes go in front, so the parameter's byte lands at index 2 of the payload,
        // where Sent reads it.
        packet->AddConstByte(0xF0);
        packet->AddConstByte(97);
        packet->AssignByte(&param, 0);
        packet->FinishRequest();
        param.OnTransferRequested.Add(this, &Rig::Transferred);
        param.SetDisableCode(code);
    }
    void Transferred() { ++transfers; }

    // Plays the controller's answer: the byte is stored first and then decoded by a cycle, so
    // IsEnabled and GetValue afterwards reflect this byte.
    void Receive(std::uint8_t byte) {
        param.SetControllerByte(0, byte);
        Cycle();
    }
    void Cycle() {
        param.BeginCycle();
        param.DecodeBytes();
    }
    // The data byte of the request as it would go out now; the write is then confirmed.
    std::uint8_t Sent() {
        TBytes frame;
        packet->GetPayload(frame);
        // The pending write is cleared before the queue is emptied, so a failed event during the
        // emptying would find nothing to roll back.
        param.ClearPending();
        // With the queue empty, a later Queued() can only be true because of a request made after
        // this call.
        queue.ClearAll();
        return frame.at(2);
    }
    [[nodiscard]] bool Queued() const { return queue.Contains(packet.get()); }
};

// Emptying pressure: 1.6 to 2.5 bar in 0.01 bar above 1.5 bar; raw 0 switches it off.
using PressureRig = Rig<TVVPar_template1OffsetByteWithDisable>;
PressureRig Pressure() {
    // The rig must be built directly in the caller's variable, which returning a temporary
    // guarantees. The packet and the event hold addresses of its members and of the rig itself,
    // and these would dangle after a copy or move.
    return PressureRig(0, 1.6, 2.5, 0.01, 1.5);
}

// A value is 1.5 + raw * 0.01, so raw 50 reads 2.0 bar, raw 10 reads 1.6 and raw 200 reads 3.5.
// Raw 0 would be 1.5 by that formula, but the code takes precedence and the value is then the code
// itself.
TEST(DisableCodeParams, ReceivedCodeReadsAsDisabledAndOtherBytesAsValues) {
    PressureRig rig = Pressure();
    rig.Receive(50);
    EXPECT_TRUE(rig.param.IsEnabled());
    EXPECT_NEAR(rig.param.GetValue(), 2.0, 1e-9);
    rig.Receive(0);
    EXPECT_FALSE(rig.param.IsEnabled());
    EXPECT_EQ(rig.param.GetValue(), 0.0) << "the code, not 1.5 bar";
    EXPECT_EQ(rig.param.GetValueAt(3), 0.0) << "the code whatever the index";
    rig.Receive(10);
    EXPECT_TRUE(rig.param.IsEnabled());
    EXPECT_NEAR(rig.param.GetValue(), 1.6, 1e-9);
    // Not a code but outside the limits: shown as it is, never clamped on reading.
    rig.Receive(200);
    EXPECT_TRUE(rig.param.IsEnabled());
    EXPECT_NEAR(rig.param.GetValue(), 3.5, 1e-9);
    EXPECT_EQ(rig.param.GetClassName(), "TVVPar_template1OffsetByteWithDisable");
    EXPECT_FALSE(rig.Queued()) << "reading sends nothing";
}

// While enabled, 2.0 and 2.2 would encode as raw 50 and 70. Here the byte has to stay 0, and the
// closing cycle shows that no edit was merely postponed.
TEST(DisableCodeParams, EditsWhileDisabledChangeAndSendNothing) {
    PressureRig rig = Pressure();
    rig.Receive(0);
    rig.param.SetValue(2.0);
    rig.param.SetValueAt(0, 2.2);
    rig.param.StepUp();
    rig.param.StepDown();
    rig.param.SetEnabled(false);
    rig.Cycle();
    EXPECT_EQ(rig.transfers, 0);
    EXPECT_FALSE(rig.Queued());
    EXPECT_EQ(rig.param.GetByte(0), 0);
    EXPECT_FALSE(rig.param.IsEnabled());
}

TEST(DisableCodeParams, SwitchingOffSendsTheCodeAndOnAgainTheLastValue) {
    PressureRig rig = Pressure();
    rig.Receive(40);
    // (2.0 - 1.5) / 0.01 gives raw 50, which replaces the received 40 (1.9 bar).
    rig.param.SetValue(2.0);
    ASSERT_TRUE(rig.Queued());
    EXPECT_EQ(rig.Sent(), 50);

    rig.param.SetEnabled(false);
    EXPECT_FALSE(rig.param.IsEnabled());
    ASSERT_TRUE(rig.Queued());
    EXPECT_EQ(rig.Sent(), 0);
    // This cycle decodes the code, after which the value reads 0.0. Switching on must therefore
    // use a separately remembered 2.0, not the current reading.
    rig.Cycle();
    EXPECT_FALSE(rig.param.IsEnabled()) << "the code it wrote reads back as disabled";

    rig.param.SetEnabled(true);
    ASSERT_TRUE(rig.Queued());
    EXPECT_EQ(rig.Sent(), 50);
    rig.Cycle();
    EXPECT_TRUE(rig.param.IsEnabled());
    EXPECT_NEAR(rig.param.GetValue(), 2.0, 1e-9);
    // One transfer each for the new value, the switch off and the switch on; the cycles in between
    // request none.
    EXPECT_EQ(rig.transfers, 3);
}

TEST(DisableCodeParams, StepsWhileEnabledAreRememberedForSwitchingOnAgain) {
    PressureRig rig = Pressure();
    rig.Receive(60); // 2.1 bar
    // One step is 0.01 bar, so 2.1 becomes 2.11 bar and raw 60 becomes 61. The step has to update
    // the remembered value too, or switching on would bring back 60.
    rig.param.StepUp();
    EXPECT_EQ(rig.Sent(), 61);
    rig.Cycle();
    rig.param.SetEnabled(false);
    EXPECT_EQ(rig.Sent(), 0);
    rig.param.SetEnabled(true);
    EXPECT_EQ(rig.Sent(), 61);
}

TEST(DisableCodeParams, NeverReadValueSwitchesOnAtTheLowerLimit) {
    PressureRig rig = Pressure();
    rig.Receive(0);
    rig.param.SetEnabled(true);
    EXPECT_EQ(rig.Sent(), 10) << "0.0 clamped to 1.6 bar";
}

TEST(DisableCodeParams, SwitchingOffTwiceSendsOnce) {
    PressureRig rig = Pressure();
    rig.Receive(50);
    rig.param.SetEnabled(false);
    EXPECT_EQ(rig.Sent(), 0);
    // Sent has emptied the queue, so a second request would show up here as a queued packet and a
    // second transfer.
    rig.param.SetEnabled(false);
    EXPECT_FALSE(rig.Queued());
    EXPECT_EQ(rig.transfers, 1);
}

TEST(DisableCodeParams, RefusedSwitchOffRollsTheStateBack) {
    PressureRig rig = Pressure();
    rig.Receive(50);
    rig.param.SetEnabled(false);
    // The failed event is fired by hand in place of a refused write. It must restore both the byte
    // and the enabled state, or the display would disagree with the controller.
    rig.packet->OnFailed.Fire();
    rig.Cycle();
    EXPECT_EQ(rig.param.GetByte(0), 50);
    EXPECT_TRUE(rig.param.IsEnabled());
    EXPECT_NEAR(rig.param.GetValue(), 2.0, 1e-9);
}

TEST(DisableCodeParams, AFurtherCodeIsRecognisedAndReplacedOnlyByALocalWrite) {
    PressureRig rig = Pressure();
    // Both 0 and 255 now mean disabled, but 0 stays the code that GetValue reports and that an
    // encoding writes.
    rig.param.AddDisableCode(255);
    rig.Receive(255);
    EXPECT_FALSE(rig.param.IsEnabled());
    EXPECT_EQ(rig.param.GetValue(), 0.0) << "the current code";
    // A request built for another reason carries the controller's byte as it came.
    TBytes frame;
    rig.packet->GetPayload(frame);
    EXPECT_EQ(frame.at(2), 255);
    // A re-encoding writes the current code.
    rig.param.BeginWrite();
    rig.param.EncodeValues();
    EXPECT_EQ(rig.param.GetByte(0), 0);
}

TEST(DisableCodeParams, NoCodeIsRecognisedBeforeOneIsRegistered) {
    TVirtualVarkTransmissionQueue queue;
    auto packet = std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, false);
    // Built without Rig, whose constructor registers a code. Raw 0 then decodes as plain 0 * 1 + 0
    // = 0.0, enabled although it is below the lower limit of 1.
    TVVPar_template1OffsetByteWithDisable limit(packet, 1, 255, 1, 0);
    limit.SetByte(0, 0);
    limit.DecodeBytes();
    EXPECT_TRUE(limit.IsEnabled());
    EXPECT_EQ(limit.GetValue(), 0.0);
}

TEST(DisableCodeParams, SignedByteComparesTheRawCode) {
    // The code is matched against the raw byte, before any sign or limit is applied: 125 is off,
    // while its neighbour 0x7C is the value 124. 0xF0 is 240 unsigned and reads 240 - 256 = -16,
    // not clamped to 15.
    Rig<TVVPar_template1ByteZnakWithDisable> rig(125, 15.0, 80.0, 1.0);
    struct Case {
        std::uint8_t byte;
        bool enabled;
        double value;
    };
    for (const Case& c :
         {Case{125, false, 125.0}, Case{0x7C, true, 124.0}, Case{0xF0, true, -16.0}, Case{40, true, 40.0}}) {
        rig.Receive(c.byte);
        EXPECT_EQ(rig.param.IsEnabled(), c.enabled) << int{c.byte};
        EXPECT_EQ(rig.param.GetValue(), c.value) << int{c.byte};
    }
    // The last case, 40, left the parameter enabled; from a disabled state this call would send
    // nothing.
    rig.param.SetEnabled(false);
    EXPECT_EQ(rig.Sent(), 125);
    EXPECT_EQ(rig.param.GetClassName(), "TVVPar_template1ByteZnakWithDisable");
}

} // namespace
