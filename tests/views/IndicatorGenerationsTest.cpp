// What the indicators column shows by what the controller's model has: the engine-load gauge
// of generation 4, the second lambda row of a variant without it, and the lambda emulation
// and the reducer's pressure emptying of later generations (a generation-4 model that
// registers those two parameters with their converters and places).

#include "IndicatorsRig.h"
#include "RealLogicCreatorV4.h"
#include "TColorQt.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TNiceGauge.h"
#include "TVVPar_template1BitStringParam.h"

#include <vector>

namespace {

// The byte is the load in percent as it stands, with no scaling: 77 is shown as 77.
constexpr std::size_t kLoadAt = 68;
constexpr std::size_t kValveAt = 2;       // live byte, bit 0x01
constexpr std::size_t kStatusAt = 3;      // live byte: 0x01 heater, 0x10 pressure emptying (generation 7)
constexpr std::size_t kEmulationAt = 630; // image byte, bit 0x80 (generation 6)

template <class TModel> class ConnectedGeneration4 : public ConnectedAndRecorded<TModel, 4> {
protected:
    RealLogicCreatorV4 creatorV4;
};

using IndicatorsV4 = IndicatorsOn<ConnectedGeneration4<TVark_v4>>;

TEST_F(IndicatorsV4, TheLoadGaugeShowsTheEngineLoad) {
    EXPECT_FALSE(frame->GaugeOwner->isHidden());
    EXPECT_EQ(frame->GaugeObciazenia->toolTip(), "T661_H");
    // 200 lies above the gauge's range and must show as 100 percent, and the closing 0 shows that
    // the gauge also comes back down from full.
    const std::pair<std::uint8_t, int> cases[] = {{77, 77}, {100, 100}, {200, 100}, {0, 0}};
    for (const auto& [load, percent] : cases) {
        Live(kLoadAt, {load});
        // The cast makes a failure print the byte as a number; a plain uint8_t would be streamed
        // as a character.
        EXPECT_EQ(frame->GaugeObciazenia->GetPercentDone(), percent) << int(load);
    }
}

TEST_F(Indicators, SecondLambdaRowIsGreyedOnTheVariantWithoutIt) {
    struct Case {
        std::uint8_t controllerModel; // type 0: model 8 is variant 5
        bool enabled;
    };
    // The greyed variant comes first, so the second case also proves that binding again enables a
    // row that was disabled before. Only the model byte differs between the two; the type stays 0.
    for (const Case& c : {Case{8, false}, Case{1, true}}) {
        sim.SetImageByte(image::kBootloaderModel, c.controllerModel);
        sim.SetImageByte(image::kBootloaderType, 0);
        // The image bytes set above reach the model through this settings read, so it has to come
        // before the bind that has the column look at the variant.
        ReadSettingsLive();
        Bind(Shared());
        // Caption and font size are the same in both cases: the variant changes only whether the
        // row is enabled.
        EXPECT_EQ(frame->LabelNapiecieLambda2->text(), "T632");
        EXPECT_EQ(frame->LabelNapiecieLambda2->isEnabled(), c.enabled) << int(c.controllerModel);
        EXPECT_EQ(frame->LabelValueNapiecieLambda2->isEnabled(), c.enabled);
        EXPECT_EQ(frame->LabelNapiecieLambda2->font().pixelSize(), 17);
    }
}

// A generation-4 model that also has the lambda emulation (900, a settings bit) and the
// pressure emptying (1340, a live bit), as the later generations register them.
class EmulatingVark : public TVark_v4 {
public:
    EmulatingVark(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
        : TVark_v4(std::move(port), languageFile) {
        // Both parameters are created here, so the pointers that the decoders use without a null
        // check are set before any answer can arrive.
        emulation_ = Add(900, "Par_Sonda_EmulacjaLambdaWlaczona");
        emptying_ = Add(1340, "Par_Reduktor_TrwaOproznianieCisnieniaGazu");
    }
    bool DecodeSettingsImage(const TBytes& payload) override {
        const bool decoded = TVark_v4::DecodeSettingsImage(payload);
        // A payload the base class refuses leaves the emulation bit at its last value. An accepted
        // one must hold at least 631 bytes, as index 630 is read.
        if (decoded) {
            emulation_->SetBitFromByte(0, payload.at(kEmulationAt), 0x80);
        }
        return decoded;
    }
    void DecodeLiveData(const TBytes& payload) override {
        TVark_v4::DecodeLiveData(payload);
        emptying_->SetBitFromByte(0, payload.at(kStatusAt), 0x10);
    }

private:
    // The registry and the caller get plain pointers that own nothing. They stay valid only while
    // the shared pointer handed to AddOwnedParam is kept, so that call must not be dropped.
    TVVPar_template1BitStringParam* Add(int number, const char* name) {
        auto object = std::make_shared<TVVPar_template1BitStringParam>(nullptr, false, &GetTranslator());
        GetRegistry().RegisterParam(object.get(), static_cast<std::uint32_t>(number), name);
        AddOwnedParam(number, object);
        return object.get();
    }

    TVVPar_template1BitStringParam* emulation_ = nullptr;
    TVVPar_template1BitStringParam* emptying_ = nullptr;
};

using IndicatorsWithEmulation = IndicatorsOn<ConnectedGeneration4<EmulatingVark>>;

TEST_F(IndicatorsWithEmulation, TheEmulatedLambdaRowCountsOnlyWhileEmulatingOnGas) {
    EXPECT_EQ(frame->LabelNapiecieLambda2->text(), "T631/E");
    EXPECT_EQ(frame->LabelNapiecieLambda2->font().pixelSize(), TGuiWskazniki::kEmulationFontPixels);
    struct Case {
        bool emulation, valve, enabled;
    };
    // The row is enabled only when both bits are set. The first case is repeated after two
    // disabled ones to show that the row comes back.
    const Case cases[] = {{true, true, true},
                          {true, false, false},
                          {false, true, false},
                          {true, true, true},
                          {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emulation << c.valve);
        sim.SetImageByte(kEmulationAt, c.emulation ? 0x80 : 0x00);
        ReadSettingsLive();
        Live(kValveAt, {static_cast<std::uint8_t>(c.valve ? 0x01 : 0x00)});
        EXPECT_EQ(frame->LabelNapiecieLambda2->isEnabled(), c.enabled);
        EXPECT_EQ(frame->LabelValueNapiecieLambda2->isEnabled(), c.enabled);
    }
}

TEST_F(IndicatorsWithEmulation, HeaterAndEmptyingTakeTurnsWithThePlainGroup) {
    using D = TGuiPrzelacznikiWtryskiwaczy;
    struct Case {
        std::uint8_t status;
        std::vector<D::TDisplay> displays;
    };
    // Each list runs through its cycle twice, so the return to the start is covered: two displays
    // in turn for 0x10, three for 0x11, where the heater comes before the emptying.
    const Case cases[] = {
        {0x10, {D::Emptying, D::Normal, D::Emptying, D::Normal}},
        {0x11, {D::Heater, D::Emptying, D::Normal, D::Heater, D::Emptying, D::Normal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        // With both status bits clear, three turns bring the group back to its plain display, so a
        // case does not depend on where the previous one stopped.
        Live(kStatusAt, {0x00});
        for (int i = 0; i < 3; ++i) {
            clock.Advance(701);
            frame->Process();
        }
        ASSERT_EQ(frame->GetPrzelaczniki().GetDisplay(), D::Normal);
        Live(kStatusAt, {c.status});
        std::vector<D::TDisplay> seen;
        for (std::size_t i = 0; i < c.displays.size(); ++i) {
            // One advance and one Process must move the display by exactly one turn, which is why
            // the loop runs once for each expected entry.
            clock.Advance(701);
            frame->Process();
            seen.push_back(frame->GetPrzelaczniki().GetDisplay());
            if (seen.back() == D::Emptying) {
                EXPECT_EQ(frame->GroupBoxAktyWtr->title().toStdString(),
                          frame->GetLangTranslator().Translate("652"));
                EXPECT_EQ(FontColorOf(*frame->GroupBoxAktyWtr), D::kEmptyingColor);
                EXPECT_TRUE(frame->GroupBoxAktyWtr->font().bold());
            }
        }
        EXPECT_EQ(seen, c.displays);
    }
}

} // namespace
