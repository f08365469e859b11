// The generation-3 model and logic: what generation 3 adds over generation 2 (the model
// version, two injector types shown by their literal names, and their timing presets), the
// logic it creates, and the same additions against a simulated generation-3 controller.

#include "KontrolerVark_v2TestRig.h"
#include "RealLogicCreatorV3.h"
#include "TKontrolerVark_v3.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVark_v3.h"
#include "TVirtualVarkParamWithString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<double, std::string>> OptionsOf(const TVark_v2& model, int number) {
    std::vector<double> values;
    std::vector<std::string> texts;
    dynamic_cast<TVirtualVarkParamWithString&>(*model.GetParamObject(number)).GetOptions(values, texts);
    std::vector<std::pair<double, std::string>> options;
    for (std::size_t i = 0; i < values.size(); ++i) {
        options.emplace_back(values[i], texts[i]);
    }
    return options;
}

// The four timing parameters an injector type presets.
struct TTiming {
    double opening, limitationStart, duty, heating;
};

void ExpectTiming(const TVark_v2& model, const TTiming& t) {
    EXPECT_NEAR(ScalarOf(model, 111).GetValue(), t.opening, 1e-9);
    EXPECT_NEAR(ScalarOf(model, 116).GetValue(), t.limitationStart, 1e-9);
    // The duty is kept in steps of 0.392 %.
    EXPECT_NEAR(ScalarOf(model, 119).GetValue(), t.duty, 0.392 / 2);
    EXPECT_NEAR(ScalarOf(model, 226).GetValue(), t.heating, 1e-9);
}

// An offline generation-3 model with the real logic and writing allowed: every write is
// confirmed unsent.
class OfflineV3 : public testing::Test {
protected:
    void SetUp() override {
        model.Initialize(nullptr);
        LogicOf(model).AllowWriting();
        model.Process();
    }
    [[nodiscard]] TAVirtualVarkScalarParam& Par(int number) const { return ScalarOf(model, number); }
    void SetTiming(const TTiming& t) const {
        Par(111).SetValue(t.opening);
        Par(116).SetValue(t.limitationStart);
        Par(119).SetValue(t.duty);
        Par(226).SetValue(t.heating);
    }

    RealLogicCreator creator;
    RealLogicCreatorV3 creatorV3;
    TVark_v3 model{nullptr, ""};
};

TEST_F(OfflineV3, TheModelIsVersionThreeWithTwoMoreInjectorTypesAfterThoseOfGenerationTwo) {
    EXPECT_DOUBLE_EQ(Par(1).GetValue(), 3.0);
    const std::vector<std::pair<int, double>> codes = CodesOf(model, 112);
    ASSERT_EQ(codes.size(), 14U);
    for (int type = 0; type < 14; ++type) {
        EXPECT_EQ(codes[static_cast<std::size_t>(type)], (std::pair<int, double>{type, type}));
    }
    const auto options = OptionsOf(model, 112);
    ASSERT_EQ(options.size(), 14U);
    EXPECT_EQ(options[12], (std::pair<double, std::string>{12.0, "RAIL HORIZON 2 Ohm"}));
    EXPECT_EQ(options[13], (std::pair<double, std::string>{13.0, "RAIL HORIZON 2.8 Ohm"}));
    // The generation-2 model is left as it was.
    TVark_v2 older{nullptr, ""};
    EXPECT_EQ(OptionsOf(older, 112).size(), 12U);
    EXPECT_DOUBLE_EQ(ScalarOf(older, 1).GetValue(), 2.0);

    // The literal names stay when the language changes.
    model.SetLanguageFile("");
    EXPECT_EQ(OptionsOf(model, 112)[13].second, "RAIL HORIZON 2.8 Ohm");
}

TEST_F(OfflineV3, TheModelOwnsOneGenerationThreeLogicWhateverTimesItIsInitialised) {
    TAKontrolerVark_v2* logic = model.GetControllerLogic();
    ASSERT_NE(dynamic_cast<TKontrolerVark_v3*>(logic), nullptr);
    model.Initialize(nullptr);
    EXPECT_EQ(model.GetControllerLogic(), logic);

    // Without a generation-3 creator the generation-2 hook decides.
    SetKontrolerVark_v3Creator({});
    TVark_v3 plain{nullptr, ""};
    plain.Initialize(nullptr);
    EXPECT_NE(dynamic_cast<TKontrolerVark_v2*>(plain.GetControllerLogic()), nullptr);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v3*>(plain.GetControllerLogic()), nullptr);
}

TEST_F(OfflineV3, ChoosingAnInjectorTypeSetsItsTiming) {
    struct TCase {
        int type;
        TTiming timing;
    };
    const TCase cases[] = {
        {12, {0.6, 2.5, 40.0, 2.0}},
        {13, {0.6, 3.0, 50.0, 2.0}},
        // The types of generation 2 keep their presets.
        {3, {0.9, 4.8, 50, 2.0}},
        {11, {0.9, 4.5, 50, 2.0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Start from values no preset gives, so that every one must be written.
        SetTiming({7, 7, 70, 7});
        Par(112).SetValue(c.type == 0 ? 1 : 0);
        Par(112).SetValue(c.type);
        model.Process();
        EXPECT_DOUBLE_EQ(Par(112).GetValue(), c.type);
        ExpectTiming(model, c.timing);
    }
    // A type no generation offers is refused and changes nothing.
    SetTiming({7, 7, 70, 7});
    Par(112).SetValue(14);
    model.Process();
    EXPECT_DOUBLE_EQ(Par(112).GetValue(), 11);
    ExpectTiming(model, {7, 7, 70, 7});
}

// Connected to a simulated generation-3 controller, the image read and the connection
// recorded; the fake clock moves only when a test steps it.
class ConnectedV3 : public ConnectedAndRecorded<TVark_v3, 3> {
protected:
    RealLogicCreatorV3 creatorV3;
};

constexpr std::size_t kInjectorTypeAt = 363;

TEST_F(ConnectedV3, AReadInjectorTypeOfGenerationThreeIsShownAndPresetsNothing) {
    ASSERT_NE(dynamic_cast<TKontrolerVark_v3*>(model->GetControllerLogic()), nullptr);
    EXPECT_DOUBLE_EQ(Par(41).GetValue(), 3.0);
    const TTiming before{Par(111).GetValue(), Par(116).GetValue(), Par(119).GetValue(), Par(226).GetValue()};
    for (const std::uint8_t type : {12, 13}) {
        SCOPED_TRACE(type);
        sim.SetImageByte(kInjectorTypeAt, type);
        ReadImage();
        EXPECT_DOUBLE_EQ(Par(112).GetValue(), type);
        ExpectTiming(*model, before);
    }
    // Nothing but the reads went out.
    for (const TBytes& frame : Wire()) {
        EXPECT_EQ(frame[1], 0x0C);
    }
}

TEST_F(ConnectedV3, ChoosingAnInjectorTypeWritesItAndItsTimingToTheController) {
    Logic().AllowWriting();
    Par(112).SetValue(13);
    RunUntilIdle();
    EXPECT_EQ(sim.ImageByte(kInjectorTypeAt), 13);
    EXPECT_EQ(sim.ImageByte(362), 6);   // 0.6 ms in steps of 0.1
    EXPECT_EQ(sim.ImageByte(632), 30);  // 3.0 ms
    EXPECT_EQ(sim.ImageByte(644), 128); // 50 % in steps of 0.392
    EXPECT_EQ(sim.ImageByte(1020), 20); // 2.0 s

    // What went out comes back as it was sent.
    ReadImage();
    EXPECT_DOUBLE_EQ(Par(112).GetValue(), 13);
    ExpectTiming(*model, {0.6, 3.0, 50.0, 2.0});
}

} // namespace
