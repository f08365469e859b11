// The injection-time measurement: mean and spread from the raw readings of cylinder 1, the
// values held in the model and sent together in one calibration request, and a mean the
// controller cannot hold.

#include "CalibrationRig.h"
#include "TIKWyliczenieCzasuWtrysku.h"

#include <functional>

namespace {

class MeasurementStep : public CalibrationRig {
protected:
    // Runs the measurement over the readings (each seen on at least one tick) and to its end.
    TIKWyliczenieCzasuWtrysku* Measure(const std::vector<int>& readings,
                                       const std::function<void(TIKWyliczenieCzasuWtrysku&)>& configure) {
        auto owned = std::make_unique<TIKWyliczenieCzasuWtrysku>();
        configure(*owned);
        auto* step = Add(std::move(owned));
        TEngine e = engine;
        e.injectionTimeRaw = readings.front();
        Show(e);
        Step(); // start
        for (const int raw : readings) {
            e.injectionTimeRaw = raw;
            Show(e);
            Step();
        }
        Step(10'000);
        EXPECT_TRUE(RunToEnd(20));
        return step;
    }
    static void AsTheCalibrationDoes(TIKWyliczenieCzasuWtrysku& step) {
        step.SetTimeFactor(1.0);
        step.SetSpreadOffset(0.0);
        step.SetFixedValues(0.9, 0.9);
    }
};

TEST_F(MeasurementStep, ANarrowRangeGivesTheSmallestSpreadAndOneRequestCarriesTheValues) {
    const auto* step = Measure({30, 31, 30}, AsTheCalibrationDoes);
    EXPECT_DOUBLE_EQ(step->GetMeanTime(), 3.0);
    EXPECT_DOUBLE_EQ(step->GetSpread(), 0.1);
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 180).GetValue(), 3.0);
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 183).GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 181).GetValue(), 0.9);
    // 180, 183, 181 in this order, in the one request; none of them went alone.
    EXPECT_EQ(DataOf(0x19), (std::vector<TBytes>{{30, 1, 90}}));
    EXPECT_EQ(sim.ImageByte(355), 30);
    EXPECT_EQ(sim.ImageByte(356), 90);
    EXPECT_EQ(aborts, 0);
    EXPECT_EQ(status.text, translator.Translate("202_7"));
    EXPECT_EQ(info.text, translator.Translate("202_8"));
}

TEST_F(MeasurementStep, TheSpreadCountsWholeMillisecondsOfHalfTheRange) {
    const auto* step = Measure({25, 66}, AsTheCalibrationDoes);
    EXPECT_DOUBLE_EQ(step->GetMeanTime(), 4.5);
    EXPECT_DOUBLE_EQ(step->GetSpread(), 2.0);
    EXPECT_EQ(DataOf(0x19), (std::vector<TBytes>{{45, 20, 90}}));

    // The offset of a new step is added to the whole milliseconds.
    program.Clear();
    const auto* withOffset = Measure({25, 66}, [](TIKWyliczenieCzasuWtrysku&) {});
    EXPECT_DOUBLE_EQ(withOffset->GetSpread(), 2.1);
}

TEST_F(MeasurementStep, TheMultiplierFollowsTheFuelOrStaysWithoutFixedValues) {
    const double before = ScalarOf(*model, 181).GetValue();
    Measure({30}, [](TIKWyliczenieCzasuWtrysku&) {});
    EXPECT_EQ(ScalarOf(*model, 181).GetValue(), before);
    EXPECT_EQ(DataOf(0x19).at(0).at(2), model->GetHardParam(181)->GetByte(0));

    for (const bool cng : {false, true}) {
        sim.SetImageByte(
            630, static_cast<std::uint8_t>(cng ? sim.ImageByte(630) | 0x02 : sim.ImageByte(630) & ~0x02));
        ReadImage();
        program.Clear();
        Measure({30}, [](TIKWyliczenieCzasuWtrysku& step) { step.SetFixedValues(0.9, 1.1); });
        EXPECT_DOUBLE_EQ(ScalarOf(*model, 181).GetValue(), cng ? 0.9 : 1.1) << cng;
    }
}

TEST_F(MeasurementStep, AMeanAboveWhatTheControllerHoldsEndsTheCalibration) {
    const double before = ScalarOf(*model, 180).GetValue();
    // 25.6 ms throughout: the range starts from the first reading, not from 25.5 ms.
    Measure({256, 256}, AsTheCalibrationDoes);
    EXPECT_EQ(BoxKeys(), (std::vector<std::string>{"202_60"}));
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(SentCount(0x19), 0u);
    EXPECT_EQ(SentCount(0x05), 1u);
    EXPECT_EQ(ScalarOf(*model, 180).GetValue(), before);
}

} // namespace
