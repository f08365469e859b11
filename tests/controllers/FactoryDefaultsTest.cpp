// Factory defaults applied to the model without traffic, the clear-errors, gas/petrol and
// rpm-correction commands, and the buffers of the map points that the live data reports.

#include "KontrolerVark_v2TestRig.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the controller logic over a connected simulated controller and checks three sides of it:
// what the parameters show, which frames reach the wire, and what the simulator's image holds
// afterwards. Commands are called on the logic, the queue is run until idle, and the second byte
// of a frame tells which command went out. The map tests put bytes into the simulator's live
// block, request it, and take the buffers the logic fills from it. There a taken buffer's flag
// falls only at the following tick, so the order of take and tick matters.
class FactoryDefaults : public ConnectedV2 {};

TEST_F(FactoryDefaults, AreAppliedWithoutTrafficAsEachConverterStoresThem) {
    ReadImage();
    port->ClearLog();
    Logic().ApplyFactoryDefaults();
    // Fifty ticks give a queued packet the chance to leave, so the empty wire and the empty queue
    // together show that nothing was even scheduled.
    Ticks(50);
    EXPECT_TRUE(Wire().empty());
    EXPECT_FALSE(model->GetMainQueue().HasPendingPackets());

    struct TCase {
        int number;
        double value;
    };
    const TCase cases[] = {
        {101, 1},
        {102, 4},
        {103, 660},
        {104, 6000},
        {105, 30},
        {106, 1.0},
        {107, 0.6},
        {108, 300},
        {109, 3},
        {110, 200},
        {111, 0},
        {112, 3},
        {115, 20},
        {116, 0},
        {117, 0},
        {118, 0},
        {119, 0},
        {120, 0},
        {150, 1},
        {151, 2},
        {152, 3},
        {153, 4},
        {160, 0},
        {161, 1},
        {162, 1},
        {163, 4},
        {164, 4},
        {170, 0},
        {171, 1},
        {172, 0},
        {177, 0},
        {182, 30},
        {220, 1},
        {221, 0},
        {223, 0},
        {224, 0},
        {226, 2},
        {300, 0},
        {307, 0},
        {450, 0},
        {1500, 0},
        {1528, 0},
        // Kept in steps of 0.058823: 2.5 is stored as 43 steps.
        {121, 43 * 0.058823},
    };
    // The expected values are what the parameter gives back after storing, hence the tiny
    // tolerance: 2.5 for 121 comes back as 43 x 0.058823 = 2.529389.
    for (const TCase& c : cases) {
        EXPECT_NEAR(Par(c.number).GetValue(), c.value, 1e-9) << c.number;
    }
    for (int i = 0; i < Par(405).GetCount(); ++i) {
        ASSERT_NEAR(Par(405).GetValueAt(static_cast<unsigned>(i)), 1.0, 1e-9) << i;
    }
    // The rpm correction's zero is the step nearest to it: 128 x 0.78125 - 99.955.
    for (int i = 0; i < Par(1210).GetCount(); ++i) {
        // Step 128 gives 100 - 99.955 = 0.045, while step 127 would give about -0.736, so an exact
        // zero cannot be expected here.
        ASSERT_NEAR(Par(1210).GetValueAt(static_cast<unsigned>(i)), 128 * 0.78125 - 99.955, 1e-9) << i;
    }
    for (int i = 0; i < Par(1215).GetCount(); ++i) {
        ASSERT_NEAR(Par(1215).GetValueAt(static_cast<unsigned>(i)), -128, 1e-9) << i;
    }

    // The controller's next answer shows its own values again.
    ReadImage();
    // The log was last cleared before the defaults, so this single frame is the read itself and no
    // write was sent late.
    EXPECT_EQ(Wire().size(), 1u);
    EXPECT_NEAR(Par(121).GetValue(), sim.ImageByte(646) * 0.058823, 1e-9);
}

// Applying the defaults must not leave the queue blocked or swallow the next edit: the change of
// 105 still goes out as one 0x0F write.
TEST_F(FactoryDefaults, LeaveTheQueueOpenForLaterWrites) {
    Logic().ApplyFactoryDefaults();
    Logic().AllowWriting();
    Par(105).SetValue(50);
    RunUntilIdle();
    ASSERT_EQ(Wire().size(), 1u);
    EXPECT_EQ(Wire()[0].at(1), 0x0F);
}

TEST_F(FactoryDefaults, ClearErrorsZeroesTheFlagsAndAsksTheController) {
    Logic().AllowWriting();
    ReadImage();
    port->ClearLog();
    Logic().ClearErrorFlags();
    RunUntilIdle();
    ASSERT_EQ(Wire().size(), 1u);
    EXPECT_EQ(Wire()[0].at(1), 0x10);
    // The flags are checked at both ends of the range 1500 to 1528 and at two places inside it.
    for (int number : {1500, 1511, 1521, 1528}) {
        EXPECT_EQ(Par(number).GetValue(), 0) << number;
    }
}

TEST_F(FactoryDefaults, GasPetrolToggleFlipsTheStateTheControllerReports) {
    Logic().AllowWriting();
    ASSERT_TRUE(model->RequestLiveData());
    RunUntilIdle();
    const double before = Par(1310).GetValue();
    for (int i = 0; i < 2; ++i) {
        Logic().ToggleGasPetrol();
        RunUntilIdle();
        ASSERT_TRUE(model->RequestLiveData());
        RunUntilIdle();
        // The first toggle must give the opposite of the starting state and the second must return
        // to it. Starting from 0 the expected values are 1, then 0; starting from 1 they are 0,
        // then 1.
        EXPECT_EQ(Par(1310).GetValue(), (i == 0) == (before == 0) ? 1 : 0) << i;
    }
    EXPECT_EQ(Par(1310).GetValue(), before);
    std::vector<TBytes> switches;
    for (const TBytes& frame : Wire()) {
        if (frame.at(1) == 0x03) {
            switches.push_back(frame);
        }
    }
    // The live requests are on the wire too, so the switch commands are picked out by their
    // command byte. The two must differ because they ask for opposite states.
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_NE(switches[0], switches[1]);
}

TEST_F(FactoryDefaults, ClearingTheRpmCorrectionMapWritesEveryPoint) {
    Logic().AllowWriting();
    ReadImage();
    port->ClearLog();
    Logic().ClearRpmCorrectionMap();
    RunUntilIdle();
    ASSERT_FALSE(Wire().empty());
    EXPECT_EQ(Wire().back().at(1), 0x3E);
    const TBytes written = sim.ImageBytes(647, 338);
    // The map is cleared to raw 128, not raw 0, as 128 is the step that reads nearest to zero
    // correction.
    EXPECT_EQ(written, TBytes(338, 128));
}

// ---------------------------------------------------------------------------------------------
// Map-update buffers

class MapUpdates : public ConnectedV2 {
protected:
    // One live block whose petrol window starts at the offset, values 10 x (cell + 1), and
    // whose gas window starts there too, values cell + 1.
    void ReportWindow(std::uint8_t offset) {
        // Byte 56 holds the window's first cell, 57 to 61 the petrol values and 62 to 66 the gas
        // values. Petrol is cut to a byte, so cell 254 carries 2550 % 256 = 246.
        sim.SetLiveByte(56, offset);
        for (std::uint8_t i = 0; i < 5; ++i) {
            sim.SetLiveByte(57u + i, static_cast<std::uint8_t>(10 * (offset + i + 1) % 256));
            sim.SetLiveByte(62u + i, static_cast<std::uint8_t>(offset + i + 1));
        }
        ASSERT_TRUE(model->RequestLiveData());
        RunUntilIdle();
    }
    // Both maps are taken before the tick, as a flag falls at the step after its own map was
    // taken.
    void TakeAndStep() {
        Logic().TakePetrolMapPoints(values, positions);
        Logic().TakeGasMapPoints(gasValues, gasPositions);
        Tick();
    }
    std::vector<double> values, positions, gasValues, gasPositions;
};

// The windows at 10, 0 and 1 cover cells 10 to 14, 0 to 4 and 1 to 5. Coming back to offset 0 does
// not raise the flags yet; the window after it does.
TEST_F(MapUpdates, WindowsFillTheirCellsAndASweepBackToTheStartRaisesTheFlag) {
    // Raised after attach, so that the windows take the empty buffers once.
    EXPECT_TRUE(Logic().IsPetrolMapUpdated());
    EXPECT_TRUE(Logic().IsGasMapUpdated());
    TakeAndStep();
    EXPECT_EQ(values, std::vector<double>(256, 0.0));
    EXPECT_FALSE(Logic().IsPetrolMapUpdated());
    EXPECT_FALSE(Logic().IsGasMapUpdated());

    ReportWindow(10);
    EXPECT_FALSE(Logic().IsPetrolMapUpdated());
    ReportWindow(0);
    EXPECT_FALSE(Logic().IsPetrolMapUpdated());
    ReportWindow(1);
    EXPECT_TRUE(Logic().IsPetrolMapUpdated());
    EXPECT_TRUE(Logic().IsGasMapUpdated());

    // Two takes in one step give the same buffers; the flag falls at the next step.
    Logic().TakePetrolMapPoints(values, positions);
    std::vector<double> again, againPositions;
    Logic().TakePetrolMapPoints(again, againPositions);
    EXPECT_EQ(values, again);
    Logic().TakeGasMapPoints(gasValues, gasPositions);
    Tick();
    EXPECT_FALSE(Logic().IsPetrolMapUpdated());

    for (int cell = 0; cell <= 14; ++cell) {
        SCOPED_TRACE(cell);
        const bool reported = cell <= 5 || cell >= 10;
        // Both maps are read in tenths: cell 10 has raw petrol 110 and raw gas 11, giving 11.0 and
        // 1.1. Cells 6 to 9 lie in no window and stay zero.
        EXPECT_NEAR(values[static_cast<std::size_t>(cell)], reported ? (cell + 1) : 0.0, 1e-9);
        EXPECT_NEAR(positions[static_cast<std::size_t>(cell)], reported ? cell : 0.0, 1e-9);
        EXPECT_NEAR(gasValues[static_cast<std::size_t>(cell)], reported ? 0.1 * (cell + 1) : 0.0, 1e-9);
    }
    EXPECT_EQ(values[15], 0.0);

    // A window past the last offset holds no points and changes nothing.
    ReportWindow(251);
    TakeAndStep();
    EXPECT_EQ(values[251], 0.0);
    ReportWindow(250);
    TakeAndStep();
    // Offset 250 is the last one accepted; its fifth value lands in cell 254 and reads 24.6.
    EXPECT_NEAR(values[254], 0.1 * ((10 * 255) % 256), 1e-9);
}

TEST_F(MapUpdates, ApproximationFollowsTheControllersBits) {
    EXPECT_FALSE(Logic().CanApproximatePetrolMap());
    // Bit 0 of live byte 67 permits the petrol map alone; the gas map must not follow it.
    sim.SetLiveByte(67, 0x01);
    ASSERT_TRUE(model->RequestLiveData());
    RunUntilIdle();
    EXPECT_TRUE(Logic().CanApproximatePetrolMap());
    EXPECT_FALSE(Logic().CanApproximateGasMap());
}

// A logic created without a model has no parameter to read the bits from and must answer no
// instead of failing.
TEST(MapUpdatesWithoutParameters, NoApproximationWithoutTheParameter) {
    TKontrolerVark_v2 detached;
    EXPECT_FALSE(detached.CanApproximatePetrolMap());
    EXPECT_FALSE(detached.CanApproximateGasMap());
    EXPECT_FALSE(detached.IsPetrolMapUpdated());
}

} // namespace
