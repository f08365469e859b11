// The live oscilloscope without its window: which parameter each of the 49 keepers shows on
// the models of each generation, the signal names, the scrolling window of the live samples
// and the record each sample adds to the live recording.

#include "LiveOscRig.h"
#include "RecordingRig.h"
#include "TAVirtualVarkScalarParam.h"
#include "TInicjalizatorWersji.h"
#include "TModelFactoryTable.h"
#include "TOpiekunWykresuUVO2.h"
#include "TOscyloskopCore.h"
#include "TVark_v10.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using liveosc::OfflineModel;
using liveosc::FixedValue;
using liveosc::Param;

using osctest::Bytes;
using osctest::Content;



// The translation hook answers with the key behind a prefix, so a caption such as "T601 T602"
// shows which keys it was built from, and a changed prefix shows whether a bind translated again.
class LiveOscilloscope : public ::testing::Test {
protected:
    void SetUp() override {
        InstallLogicCreators();
        // The hook reads the language member when it is called, so a test changes language by
        // assigning it. Because it captures this, TearDown has to drop the hook before the fixture
        // is gone.
        SetTranslateHook([this](const std::string& key) { return language + key; });
    }
    void TearDown() override { SetTranslateHook({}); }

    /// A model of the generation as the program builds it for an identified controller.
    std::shared_ptr<TAVirtualVark> Generation(int major) {
        return std::shared_ptr<TAVirtualVark>(initialiser.CreateModel({major, 1, 1, 0, 3}, nullptr));
    }
    // Indices of the keepers that ask for a parameter the bound model did not supply. Keepers with
    // parameter number 0, such as 9, ask for none and are not counted.
    [[nodiscard]] std::set<int> Unbound() const {
        std::set<int> unbound;
        for (std::size_t i = 0; i < view.Keepers.size(); ++i) {
            if (view.Keepers[i]->ParameterNumber > 0 && view.Keepers[i]->LiveParam == nullptr) {
                unbound.insert(static_cast<int>(i));
            }
        }
        return unbound;
    }
    // With bound true the list holds 1 or 0 for a second parameter found or missing, otherwise the
    // second parameter's number. Keepers without a gate are skipped, so a place in the list is not
    // a keeper index.
    [[nodiscard]] std::vector<int> Gates(bool bound) const {
        std::vector<int> gates;
        for (TOpiekunWykresu* keeper : view.Keepers) {
            if (auto* gated = dynamic_cast<TOpiekunWykresuOBD*>(keeper)) {
                gates.push_back(bound ? int(gated->LiveSecondParam != nullptr) : gated->SecondParameterNumber);
            }
        }
        return gates;
    }
    [[nodiscard]] const TOscSeriesData& Series(int keeper) const { return view.SeriesAt(keeper); }

    std::string language = "T";
    TInicjalizatorWersji initialiser;
    TOscyloskopCore view;
};

TEST_F(LiveOscilloscope, StartsRunningWithTheFormsKeepersAndNothingBound) {
    EXPECT_EQ(view.VisiblePoints, 200);
    EXPECT_EQ(view.MaxPoints, 500);
    EXPECT_DOUBLE_EQ(view.CursorX, -999999999.0);
    EXPECT_TRUE(view.Running);
    EXPECT_FALSE(view.FileMode);
    EXPECT_TRUE(view.OpenIdle);
    EXPECT_FALSE(view.InjectionSeriesSet);
    for (const TImprovedVCLTimer* timer : {&view.TimerZwieksz, &view.TimerZmniejsz, &view.TimerAutoScroll}) {
        EXPECT_FALSE(timer->GetEnabled());
        EXPECT_EQ(timer->GetInterval(), 100);
    }
    ASSERT_EQ(view.Keepers.size(), 49u);
    EXPECT_DOUBLE_EQ(view.Keepers[4]->Scale, 0.1) << "index 4 is the supply voltage";
    EXPECT_DOUBLE_EQ(view.Keepers[5]->Scale, 0.05) << "index 5 the gas temperature";
    EXPECT_DOUBLE_EQ(view.Keepers[30]->Offset, 4.9);
    EXPECT_NE(dynamic_cast<TOpiekunWykresuOBD*>(view.Keepers[38]), nullptr);
    // Keepers 42 and 43 lie on either side of the change of class, so a keeper order shifted by
    // one fails here.
    EXPECT_EQ(dynamic_cast<TOpiekunWykresuUVO2*>(view.Keepers[42]), nullptr);
    EXPECT_NE(dynamic_cast<TOpiekunWykresuUVO2*>(view.Keepers[43]), nullptr);
    EXPECT_EQ(dynamic_cast<TOpiekunWykresuOBD*>(view.Keepers[28]), nullptr);
    for (std::size_t i = 0; i < view.Keepers.size(); ++i) {
        EXPECT_EQ(view.Keepers[i]->Searchable, i != 9) << i;
        // The tests read samples by keeper index, which works because keeper i fills series i of
        // the same view.
        EXPECT_EQ(view.Keepers[i]->Series, &view.SeriesAt(static_cast<int>(i)));
    }
    EXPECT_FALSE(view.Bind(nullptr)) << "nothing to bind to";
    // A refused bind must not begin the recording; a successful one leaves 527 bytes in the
    // buffer.
    EXPECT_EQ(view.LiveRecording.Buffer.GetSize(), 0);
}

TEST_F(LiveOscilloscope, EachGenerationBindsTheKeepersItsModelHas) {
    const struct {
        int major;
        std::set<int> unbound;
        bool gatesBound;
    } cases[] = {
        {2, {8, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48}, false},
        {7, {46, 47}, true},
        {10, {}, true},
    };
    // One view is bound to the three models in turn, so a bind has to look the parameters up again
    // instead of keeping what the previous model gave.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.major);
        const std::shared_ptr<TAVirtualVark> model = Generation(c.major);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(view.Bind(model));
        EXPECT_EQ(Unbound(), c.unbound);
        EXPECT_EQ(Gates(true), std::vector<int>(20, c.gatesBound ? 1 : 0));
        EXPECT_EQ(view.Adaptation3dOnParam != nullptr, c.gatesBound);
    }
    // resize fills only the added places: 14 gates on parameter 680, then 6 on 1232. The numbers
    // belong to the keepers, so they are the same whichever model is bound.
    std::vector<int> expected(14, 680);
    expected.resize(20, 1232);
    EXPECT_EQ(Gates(false), expected);
    EXPECT_EQ(view.Keepers[9]->ParameterNumber, 0);
    EXPECT_EQ(view.Keepers[38]->ParameterNumber, 680);
    EXPECT_EQ(view.Keepers[9]->TimeBaseSeries, &view.SeriesAt(9));
}

TEST_F(LiveOscilloscope, SignalNamesFollowTheLanguageOfEachBind) {
    const std::shared_ptr<TAVirtualVark> model = Generation(2);
    // Switched on beforehand, so that finding it off later proves the bind did it.
    view.SeriesAt(33).SetActive(true);
    ASSERT_TRUE(view.Bind(model));
    // Names do not depend on the binding: keepers 8, 31, 38 and 46 find no parameter on generation
    // 2 and are still named, while 9 and 48 stay empty.
    const struct {
        int keeper;
        std::string caption;
    } cases[] = {
        {31, "T1900 - T1911 T1915_11"}, {0, "T601 T602"}, {8, "T660 [%]"}, {18, "T610 T611_V0 8"},
        {46, "T1812 - M2"}, {38, "T1900 - T1925_1"}, {9, ""}, {48, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(view.Keepers[static_cast<std::size_t>(c.keeper)]->Caption, c.caption) << c.keeper;
    }
    int searchable = 0;
    for (const TOpiekunWykresu* keeper : view.Keepers) {
        searchable += keeper->Searchable ? 1 : 0;
    }
    // Before a bind 48 keepers are searchable, all but 9; the bind takes one more out.
    EXPECT_EQ(searchable, 47);
    EXPECT_FALSE(Series(33).IsActive()) << "the accidental corrections are switched off at every bind";
    EXPECT_FALSE(Series(36).IsActive());

    language = "E";
    // The model is the same as before, so captions must be translated at the bind itself and not
    // kept because the model did not change.
    ASSERT_TRUE(view.Bind(model));
    EXPECT_EQ(view.Keepers[31]->Caption, "E1900 - E1911 E1915_11");
    EXPECT_EQ(view.Keepers[27]->Caption, "E62");
}

TEST_F(LiveOscilloscope, InjectionDefaultsApplyOnlyUntilTheIndicatorsChoose) {
    view.ApplyInjectionDefaults();
    EXPECT_TRUE(view.InjectionSeriesSet);
    // A TColor has red in its lowest byte: 0x008000 is green, 0xFF0000 blue and 0x0000FF red.
    EXPECT_EQ(view.GetWykresyCzasGazColors(), LighterShades(0x008000, 8));
    EXPECT_EQ(view.GetWykresyCzasBenzColors(), LighterShades(0xFF0000, 8));
    EXPECT_EQ(view.GetWykresyCzasGazActive(), std::vector<bool>(8, true));

    TOscyloskopCore chosen;
    // Two flags for eight series: the missing six count as off. Choosing the petrol colours alone
    // already blocks the defaults, so the gas series do not turn green either.
    chosen.SetWykresyCzasBenz({false, true}, 0x0000FF);
    chosen.ApplyInjectionDefaults();
    EXPECT_EQ(chosen.GetWykresyCzasBenzColors(), LighterShades(0x0000FF, 8));
    EXPECT_EQ(chosen.GetWykresyCzasBenzActive(),
              (std::vector<bool>{false, true, false, false, false, false, false, false}));
    EXPECT_EQ(chosen.GetWykresyCzasGazColors(), std::vector<TColor>(8, 0x0000FF)) << "the form's red stays";
}

TEST_F(LiveOscilloscope, ShadesRunFromTheBaseColourTowardsWhite) {
    EXPECT_EQ(TOscyloskopCore::LightnessOf(0xFFFFFF), 240);
    EXPECT_EQ(TOscyloskopCore::LightnessOf(0x000000), 0);
    view.SetWykresyCzasGaz({true, false, true, true, true, true, true, true}, 0x000000);
    // Each shade is a whole RGB colour, so its lightness read back may be one off.
    const std::vector<TColor> shades = view.GetWykresyCzasGazColors();
    // Black has lightness 0 and each further shade adds 26, so the eighth reaches 7 * 26 = 182 and
    // stays short of white at 240.
    const int expected[] = {0, 26, 52, 78, 104, 130, 156, 182};
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(TOscyloskopCore::LightnessOf(shades[k]), expected[k], 1) << k;
    }
    EXPECT_FALSE(Series(20).IsActive()) << "gas series 2";
    view.SetWykresRPM(false, 0x123456);
    EXPECT_FALSE(view.IsWykresActive(TOscyloskopCore::RPM));
    EXPECT_EQ(view.GetWykresColor(TOscyloskopCore::RPM), 0x123456u);
    EXPECT_EQ(Series(7).GetColor(), 0x123456u);
}

TEST_F(LiveOscilloscope, TheWindowFillsToTwoHundredAndOneThenScrolls) {
    const std::shared_ptr<TAVirtualVark> model = OfflineModel();
    ASSERT_TRUE(view.Bind(model));
    TAVirtualVarkScalarParam& speed = Param(*model, 1030);
    TAVirtualVarkScalarParam& gate = Param(*model, 680);
    // Samples 0 to 200 fill x 0 to 200 without scrolling. The gate is 0 at even samples, which
    // makes those gaps in the OBD series, and 1 at odd ones.
    for (int i = 0; i < 201; ++i) {
        speed.SetValue(i);
        gate.SetValue(i % 2);
        view.AddSample();
        if (i == 0) {
            ASSERT_EQ(Series(7).Count(), 1u);
            EXPECT_DOUBLE_EQ(Series(7).GetX(0), 0.0);
        }
    }
    ASSERT_EQ(Series(7).Count(), 201u);
    EXPECT_DOUBLE_EQ(Series(7).GetX(200), 200.0);
    EXPECT_DOUBLE_EQ(Series(37).GetY(199), 0.0);
    EXPECT_TRUE(Series(37).IsGap(198)) << "OBD engine speed, gate 0 at sample 198";

    speed.SetValue(5000.0);
    view.AddSample();
    // The scroll must keep all series equally long, gated ones and the time base included, or a
    // place in one would no longer be the same moment in another.
    for (int keeper = 0; keeper < 49; ++keeper) {
        ASSERT_EQ(Series(keeper).Count(), 201u) << keeper;
    }
    EXPECT_DOUBLE_EQ(Series(7).GetX(0), 0.0);
    EXPECT_DOUBLE_EQ(Series(7).GetX(200), 200.0);
    // Engine speed is charted in thousands: sample 1, now the oldest, gives 0.001 and the new 5000
    // gives 5.0.
    EXPECT_DOUBLE_EQ(Series(7).GetY(0), 0.001) << "the oldest value is gone";
    EXPECT_DOUBLE_EQ(Series(7).GetY(200), 5.0);
    // The gap of sample 198 is now at 197, and 198 holds the former sample 199, whose gate was 1.
    EXPECT_TRUE(Series(37).IsGap(197)) << "the gap moved left with its value";
    EXPECT_FALSE(Series(37).IsGap(198));
    EXPECT_DOUBLE_EQ(Series(9).GetY(200), 0.0) << "the time base gets a point every sample";

    // While stopped, a sample is dropped altogether: neither a chart point nor a record is added.
    view.Running = false;
    const int size = view.LiveRecording.Buffer.GetSize();
    view.AddSample();
    EXPECT_EQ(Series(7).Count(), 201u);
    EXPECT_DOUBLE_EQ(Series(7).GetY(200), 5.0);
    EXPECT_EQ(view.LiveRecording.Buffer.GetSize(), size);

    view.Running = true;
    // Clearing empties the chart only. The next point starts at x 0 again, while the recording
    // grows by one more record of 185 bytes.
    view.ClearAllSeries();
    view.AddSample();
    EXPECT_EQ(Series(7).Count(), 1u);
    EXPECT_DOUBLE_EQ(Series(7).GetX(0), 0.0);
    EXPECT_EQ(view.LiveRecording.Buffer.GetSize(), size + 185) << "the recording goes on";
}

TEST_F(LiveOscilloscope, EachSampleAppendsOneRecordOfTheRawValues) {
    const std::shared_ptr<TAVirtualVark> model = OfflineModel();
    ASSERT_TRUE(view.Bind(model));
    // The bind itself writes the 527 bytes ahead of the first record, so one sample brings the
    // size to 527 + 185 = 712.
    ASSERT_EQ(view.LiveRecording.Buffer.GetSize(), 527);
    Param(*model, 1030).SetValue(2500.0);
    Param(*model, 1111).SetValue(-5.0);
    Param(*model, 680).SetValue(1.0);
    Param(*model, 1232).SetValue(1.0);
    Param(*model, 811).SetValue(1.0);
    view.AddSample();
    const Bytes bytes = Content(view.LiveRecording.Buffer);
    ASSERT_EQ(bytes.size(), 712u);
    // The record starts at 527, and the speed takes its bytes 1 and 2, low byte first: 0x09C4 is
    // 2500, the raw value and not the charted 2.5.
    EXPECT_EQ(bytes[528], 0xC4);
    EXPECT_EQ(bytes[529], 0x09);
    // -5 as a signed byte in two's complement is 0xFB.
    EXPECT_EQ(bytes[586], 0xFB);
    EXPECT_EQ(bytes[640], 0x01);
    EXPECT_EQ(bytes[690], 0x01);
    EXPECT_EQ(bytes[708], 0x01);

    // A second bind changes nothing of the recording.
    ASSERT_TRUE(view.Bind(model));
    // A bind that started the recording over would lose the sample, and one that wrote the opening
    // bytes again would leave them in the middle of the records.
    EXPECT_EQ(view.LiveRecording.Buffer.GetSize(), 712);
}

TEST_F(LiveOscilloscope, AByteChannelRecordsItsValueTruncatedAndHeldToAByte) {
    const std::shared_ptr<TAVirtualVark> model = OfflineModel();
    ASSERT_TRUE(view.Bind(model));
    FixedValue value;
    // Replaces the pointer the bind set, so the raw values arrive unclamped. The view reads
    // through it at each sample, so value must live until the last AddSample, and another bind
    // would look the model's own parameter up again.
    view.Keepers[38]->LiveParam = &value; // the OBD activity, byte 113 of the record
    const struct {
        double raw;
        std::uint8_t recorded;
    } cases[] = {{3.9, 3}, {256.0, 255}, {255.0, 255}, {1000.0, 255}, {-1.0, 0}, {0.5, 0}};
    // The fraction is cut, not rounded, so 3.9 gives 3. Values outside a byte stop at its ends:
    // 256 gives 255 instead of wrapping to 0, and -1 gives 0 instead of 255.
    for (const auto& c : cases) {
        value.value = c.raw;
        view.AddSample();
        const Bytes bytes = Content(view.LiveRecording.Buffer);
        ASSERT_GE(bytes.size(), 712u);
        // The newest record is the last 185 bytes, so its start is counted from the end however
        // many samples came before.
        EXPECT_EQ(bytes[bytes.size() - 185 + 113], c.recorded) << c.raw;
    }
}

} // namespace
