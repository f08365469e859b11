// The generation-2 model's calibration requests, as the simulated controller receives them.

#include "CalibrationRig.h"

namespace {

using CalibrationPackets = CalibrationRig;

TEST_F(CalibrationPackets, EachRequestCarriesItsCommandAndData) {
    ASSERT_EQ(model->AbortCalibrationPacket(), model->GetCalibrationAbortPacket());

    model->StartCalibrationPacket()->Enqueue();
    RunUntilIdle();
    // The last byte is the low byte of the sum of the ones before it: 0xF0 + 0x25 = 0x115, so
    // 0x15.
    EXPECT_EQ(Sent(0x25), (std::vector<TBytes>{{0xF0, 0x25, 0x15}}));
    EXPECT_TRUE(sim.IsCalibrating());

    model->CalibrationValuesPacket()->Enqueue();
    model->EndCalibrationPacket()->Enqueue();
    RunUntilIdle();
    const auto byte = [this](int number) { return model->GetHardParam(number)->GetByte(0); };
    // The hysteresis (183) travels between the time (180) and the multiplier (181), not in number
    // order.
    EXPECT_EQ(DataOf(0x19), (std::vector<TBytes>{{byte(180), byte(183), byte(181)}}));
    EXPECT_EQ(DataOf(0x02), (std::vector<TBytes>{{byte(106), byte(180), byte(181), byte(182), byte(107)}}));
    EXPECT_FALSE(sim.IsCalibrating());

    // Started again because the end request has already stopped the calibration; otherwise the
    // last check would hold even if the abort did nothing.
    model->StartCalibrationPacket()->Enqueue();
    model->AbortCalibrationPacket()->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(Sent(0x05), (std::vector<TBytes>{{0xF0, 0x05, 0x00, 0xF5}}));
    EXPECT_FALSE(sim.IsCalibrating());
}

} // namespace
