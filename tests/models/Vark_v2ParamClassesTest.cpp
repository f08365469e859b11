// The four parameter classes of the generation-2 model: the injector correction's conversions,
// the controller-model name that follows the board version, the injector activity that stays
// local while the LPG valve is closed, and the rising or falling gas-level sensor.

#include "InMemoryPort.h"
#include "TAVirtualVarkParamWithString.h"
#include "TVVPar_CzujnikPoziomuGazu_Rodzaj.h"
#include "TVVPar_ModelSterownika.h"
#include "TVVPar_NwKorekcjaWtryskiwaczaGazowego.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkTransmissionQueue.h"
#include "TVirtualVarkTransmissionQueue_v2.h"
#include "Vark_v2TestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A correction on a packet of a plain queue, so that writes keep their bytes.
struct Correction {
    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet =
        std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, false);
    TVVPar_NwKorekcjaWtryskiwaczaGazowego param{packet};

    double Decode(std::uint8_t byte) {
        param.SetByte(0, byte);
        param.DecodeBytes();
        return param.GetValue();
    }
};

TEST(V2InjectorCorrection, DecodesAroundTheCentreWithinTheDecodeLimits) {
    struct TCase {
        std::uint8_t byte;
        double value;
    };
    Correction c;
    for (const TCase& k : {TCase{128, 0.0}, TCase{160, 25.184}, TCase{96, -25.184}, TCase{129, 0.787},
                           TCase{0, -100.0}, TCase{255, 99.949}}) {
        EXPECT_NEAR(c.Decode(k.byte), k.value, 1e-9) << int{k.byte};
    }
    c.param.SetDecodeLimits(-50, 50);
    EXPECT_NEAR(c.Decode(128), 0.0, 1e-9);
    EXPECT_NEAR(c.Decode(255), 50.0, 1e-9);
    EXPECT_EQ(c.param.GetMin(), 0.0);
    EXPECT_EQ(c.param.GetMax(), 0.0);
    EXPECT_EQ(c.param.GetClassName(), "TVVPar_NwKorekcjaWtryskiwaczaGazowego");
}

TEST(V2InjectorCorrection, WritesTheNearestStepWithinTwentyFivePercent) {
    struct TCase {
        double value;
        std::uint8_t byte;
    };
    for (const TCase& k :
         {TCase{30, 160}, TCase{25, 160}, TCase{-25, 96}, TCase{-1000, 96}, TCase{0, 128}, TCase{0.787, 129},
          TCase{std::nan(""), 96}, TCase{std::numeric_limits<double>::infinity(), 160}}) {
        Correction c;
        c.param.SetValue(k.value);
        EXPECT_EQ(c.param.GetByte(0), k.byte) << k.value;
        EXPECT_TRUE(c.queue.Contains(c.packet.get()));
    }
    Correction c;
    c.Decode(128);
    c.param.StepUp();
    EXPECT_EQ(c.param.GetByte(0), 129);
    c.param.DecodeBytes();
    c.param.StepDown();
    c.param.StepDown();
    EXPECT_EQ(c.param.GetByte(0), 127);

    // Written 25.0 comes back as the step it landed on.
    c.param.SetValue(25);
    c.param.DecodeBytes();
    EXPECT_NEAR(c.param.GetValue(), 25.184, 1e-9);
}

TEST(V2InjectorCorrection, WithoutPacketOrAtAnotherIndexNothingHappens) {
    TVVPar_NwKorekcjaWtryskiwaczaGazowego alone(nullptr);
    alone.SetByte(0, 128);
    alone.DecodeBytes();
    alone.SetValue(10);
    EXPECT_EQ(alone.GetByte(0), 128);
    EXPECT_EQ(alone.GetValue(), 0.0);
    EXPECT_FALSE(alone.IsWritePending());

    Correction c;
    c.param.SetValueAt(1, 10);
    EXPECT_FALSE(c.queue.Contains(c.packet.get()));
    EXPECT_FALSE(c.param.IsWritePending());
}

TEST(V2ControllerModel, BoardVersionChangeRebuildsTheSingleNamedOption) {
    FakeLogicCreator creator;
    TVark_v2 model(nullptr, "");
    model.Initialize(nullptr);
    creator.logic->variantName = "VARK 4 cyl.";

    Hard(model, 30).SetByte(0, 200);
    Hard(model, 32).SetByte(0, 7);
    model.Process();

    auto& code = Object<TAVirtualVarkParamWithString>(model, 30);
    std::vector<double> values;
    std::vector<std::string> texts;
    code.GetOptions(values, texts);
    EXPECT_EQ(values, std::vector<double>{200.0});
    EXPECT_EQ(texts, std::vector<std::string>{"VARK 4 cyl."});
    EXPECT_EQ(code.GetValueText(), "VARK 4 cyl.");

    // The bootloader's code has its own value and board version.
    std::vector<double> bootValues;
    std::vector<std::string> bootTexts;
    Object<TAVirtualVarkParamWithString>(model, 45).GetOptions(bootValues, bootTexts);
    EXPECT_EQ(bootValues, std::vector<double>{0.0});

    // A new code alone keeps the name until the board version announces again.
    creator.logic->variantName = "VARK 8 cyl.";
    Hard(model, 30).SetByte(0, 5);
    Hard(model, 32).SetByte(0, 8);
    model.Process();
    code.GetOptions(values, texts);
    EXPECT_EQ(values, std::vector<double>{5.0});
    EXPECT_EQ(texts, std::vector<std::string>{"VARK 8 cyl."});
    EXPECT_EQ(Object<TVVPar_ModelSterownika>(model, 45).GetLinkedNumber(), 47);
}

TEST(V2ControllerModel, WithoutLogicTheNameIsEmpty) {
    TVark_v2 model(nullptr, "");
    model.Initialize(nullptr);
    Hard(model, 47).SetByte(0, 1);
    model.Process();
    std::vector<double> values;
    std::vector<std::string> texts;
    Object<TAVirtualVarkParamWithString>(model, 45).GetOptions(values, texts);
    EXPECT_EQ(texts, std::vector<std::string>{""});
}

// A connected model on the in-memory port, nothing answering; writes stay in the queue.
class V2InjectorActivity : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port->Open());
        model.Initialize(nullptr);
        ASSERT_FALSE(model.Connect());
    }
    void Report(int number, std::uint8_t byte, std::uint8_t mask) {
        Hard(model, number).SetBitFromByte(0, byte, mask);
    }
    [[nodiscard]] bool SwitchingQueued() const {
        return model.GetMainQueue().Contains(model.GetRequest({0x03, std::nullopt}).get());
    }

    std::shared_ptr<InMemoryPort> port = std::make_shared<InMemoryPort>();
    TVark_v2 model{port, ""};
};

TEST_F(V2InjectorActivity, ValveClosedKeepsWritesLocalUntilTheValveOpens) {
    TAVirtualVarkScalarParam& injector = Scalar(model, 1061);
    Report(1061, 0x00, 0x01); // the first bit is always shown
    model.Process();
    EXPECT_EQ(injector.GetValue(), 0.0);

    injector.SetValue(1.0);
    EXPECT_EQ(injector.GetValue(), 1.0);
    EXPECT_FALSE(SwitchingQueued());
    EXPECT_FALSE(injector.IsTransferRequested());
    EXPECT_FALSE(Hard(model, 1061).IsWritePending());
    model.Process();
    EXPECT_TRUE(injector.IsChanged()); // announced in the next cycle as well

    // The controller still reports 0: not shown while the valve is closed.
    Report(1061, 0x00, 0x01);
    model.Process();
    EXPECT_EQ(injector.GetValue(), 1.0);

    // The valve opens: the cycle after the valve's announcement shows the controller's state.
    Report(1310, 0x01, 0x01);
    model.Process();
    model.Process();
    EXPECT_EQ(Scalar(model, 1310).GetValue(), 1.0);
    EXPECT_EQ(injector.GetValue(), 0.0);

    // With the valve open a write goes to the controller.
    injector.SetValue(1.0);
    EXPECT_TRUE(SwitchingQueued());
    EXPECT_TRUE(injector.IsTransferRequested());
}

TEST_F(V2InjectorActivity, NotConnectedItIsAPlainRemotelySetBit) {
    TVark_v2 offline(nullptr, "");
    offline.Initialize(nullptr);
    TAVirtualVarkScalarParam& injector = Scalar(offline, 1064);
    injector.SetValue(1.0);
    EXPECT_TRUE(offline.GetMainQueue().Contains(offline.GetRequest({0x03, std::nullopt}).get()));
    offline.Process();
    offline.Process();
    EXPECT_EQ(injector.GetValue(), 1.0);
    Hard(offline, 1064).SetBitFromByte(0, 0x00, 0x08);
    offline.Process();
    EXPECT_EQ(injector.GetValue(), 0.0);
}

TEST(V2GasLevelSensor, RisingUnlessBitEntryOneIsSet) {
    TVark_v2 model(nullptr, "");
    auto& sensor = Object<TVVPar_CzujnikPoziomuGazu_Rodzaj>(model, 160);
    EXPECT_TRUE(sensor.IsAscending());
    sensor.SetBitFromByte(1, 0x02, 0x02);
    EXPECT_FALSE(sensor.IsAscending());
    sensor.SetBitFromByte(0, 0x01, 0x01);
    sensor.SetBitFromByte(1, 0x00, 0x02);
    EXPECT_TRUE(sensor.IsAscending());

    TVVPar_CzujnikPoziomuGazu_Rodzaj oneBit(nullptr, 1, nullptr);
    EXPECT_THROW((void)oneBit.IsAscending(), std::out_of_range);
}

} // namespace
