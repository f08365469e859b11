// The in-car switch panel on a generation-2 controller: the fuel LED and the gas-level LEDs'
// pattern by ignition, valve and automatic change-over (all dark from a lost link until the
// next live answer), the blinking while connected, the "B/G" button that changes the fuel at
// the controller, and the LEDs that open the LED-threshold window.

#include "TColorQt.h"
#include "TFormUstawienieLED.h"
#include "TFrameCentralka.h"
#include "TGuiUstawienieLED.h"
#include "TIlxVarkImage.h"
#include "TIlxVarkLabel.h"
#include "TShape.h"
#include "ViewsRig.h"

#include <QTest>

#include <array>

namespace {

constexpr std::size_t kIgnitionAt = 1; // live byte 1 bit 0x01
constexpr std::size_t kValveAt = 2;    // live byte 2: bit 0x01 valve open, bit 0x02 automatic
constexpr std::size_t kLevelAt = 52;

class InCarPanel : public DialogRig<TFrameCentralka> {
protected:
    void SetUp() override {
        DialogRig<TFrameCentralka>::SetUp();
        // As the main window hands the panel the LED-threshold window, whenever that exists.
        form->GetGuiLogic().SetShowLedWindow([] {
            if (const std::shared_ptr<TGuiUstawienieLED>& led = GuiLogicOf<TGuiUstawienieLED>()) {
                led->ShowWindow();
            }
        });
    }
    void Car(bool ignition, bool valve, bool automatic, std::uint8_t level = 2) {
        sim.SetLiveByte(kIgnitionAt, ignition ? 0x01 : 0x00);
        sim.SetLiveByte(kValveAt,
                        static_cast<std::uint8_t>((valve ? 0x01 : 0x00) | (automatic ? 0x02 : 0x00)));
        sim.SetLiveByte(kLevelAt, level);
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
    }
    [[nodiscard]] TColor FuelLed() const { return ToTColor(form->LedRodzajPaliwa->GetBrushColor()); }
    [[nodiscard]] std::array<double, 5> SwitchValues() const {
        std::array<double, 5> values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = form->Leds[i]->GetSwitchValue();
        }
        return values;
    }
};

TEST_F(InCarPanel, TheLedsFollowIgnitionValveAndAutomaticChangeOver) {
    using G = TGuiCentralka;
    const TColor green = G::kGreen;
    struct Case {
        bool ignition, valve, automatic;
        TColor led;
        bool blinking;
        std::array<double, 5> switchValues;
    };
    const Case cases[] = {
        {false, true, true, 0, false, G::kFixedSwitchValues},
        {true, false, false, 0, false, G::kFixedSwitchValues},
        {true, false, true, 0, true, G::kLevelSwitchValues}, // waits to change over: blinks
        {true, true, true, green, false, G::kLevelSwitchValues},
        {true, false, true, green, true, G::kLevelSwitchValues},
        {true, true, false, green, false, G::kLevelSwitchValues},
        {false, false, false, 0, false, G::kFixedSwitchValues},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ignition << c.valve << c.automatic);
        Car(c.ignition, c.valve, c.automatic);
        EXPECT_EQ(FuelLed(), c.led);
        EXPECT_EQ(form->GetGuiLogic().IsBlinking(), c.blinking);
        EXPECT_EQ(SwitchValues(), c.switchValues);
    }
}

TEST_F(InCarPanel, TheFuelLedBlinksOnlyWhileConnected) {
    Car(false, false, false);
    Car(true, false, true);
    ASSERT_TRUE(form->GetGuiLogic().IsBlinking());
    const TColor first = FuelLed();
    form->GetGuiLogic().OnBlinkTimer();
    EXPECT_NE(FuelLed(), first);
    form->GetGuiLogic().OnBlinkTimer();
    EXPECT_EQ(FuelLed(), first);

    TVark_v2 offline(nullptr, "");
    offline.Initialize(nullptr);
    form->SetVirtualVark({std::shared_ptr<void>(), &offline});
    form->GetGuiLogic().OnBlinkTimer();
    EXPECT_EQ(FuelLed(), first);
    form->SetVirtualVark(Shared());
}

TEST_F(InCarPanel, EveryLedIsDarkFromALostLinkUntilTheNextLiveAnswer) {
    Car(false, false, false);
    Car(true, false, true);
    ASSERT_TRUE(form->GetGuiLogic().IsBlinking());
    ASSERT_FALSE(model->Disconnect()); // as the controller logic does when the link is lost
    form->Process();
    EXPECT_FALSE(form->GetGuiLogic().IsBlinking());
    EXPECT_EQ(FuelLed(), TGuiCentralka::kDark);
    EXPECT_EQ(SwitchValues(), TGuiCentralka::kNoStateSwitchValues);

    // The application connects again and binds the new model; its first live answer counts.
    std::unique_ptr<TVark_v2> lost = std::move(model);
    port = std::make_shared<InMemoryPort>();
    model = ConnectedModel(port, sim);
    ASSERT_NE(model, nullptr);
    form->SetVirtualVark(Shared());
    form->Process();
    EXPECT_EQ(SwitchValues(), TGuiCentralka::kNoStateSwitchValues);
    Car(true, true, false);
    EXPECT_EQ(FuelLed(), TGuiCentralka::kGreen);
    EXPECT_EQ(SwitchValues(), TGuiCentralka::kLevelSwitchValues);
    form.reset(); // before the lost model it was bound to
}

// On a panel nobody sees the program's refreshes are left out; the first one after it is
// shown again draws the car as it is now, though the change that led there was not seen.
TEST_F(InCarPanel, AnUnseenPanelRestsAndShowsTheCurrentStateWhenSeenAgain) {
    Car(true, true, true);
    ASSERT_EQ(FuelLed(), TGuiCentralka::kGreen);
    const auto programTicks = [this](int n) {
        for (int i = 0; i < n; ++i) {
            form->ProcessLeavingUnseenControls();
            Tick();
        }
    };
    sim.SetLiveByte(kIgnitionAt, 0x00);
    ASSERT_TRUE(model->RequestLiveData());
    for (int i = 0; i < 500 && model->GetMainQueue().HasPendingPackets(); ++i) {
        programTicks(1);
    }
    programTicks(3);
    ASSERT_FALSE(form->isVisible());
    EXPECT_EQ(FuelLed(), TGuiCentralka::kGreen) << "nobody sees it: it rests";
    EXPECT_EQ(SwitchValues(), TGuiCentralka::kLevelSwitchValues);

    form->show();
    programTicks(1);
    EXPECT_EQ(FuelLed(), TGuiCentralka::kDark);
    EXPECT_EQ(SwitchValues(), TGuiCentralka::kFixedSwitchValues);
}

TEST_F(InCarPanel, PressingTheButtonOrItsLabelChangesTheFuelAtTheController) {
    Car(true, false, false);
    QTest::mousePress(form->PrzyciskNadrukLabel, Qt::LeftButton);
    Refresh();
    EXPECT_EQ(sim.LiveByte(kValveAt) & 0x01, 0x01);
    Car(true, true, false);
    EXPECT_EQ(FuelLed(), TGuiCentralka::kGreen);
    QTest::mousePress(form->PrzyciskShape, Qt::LeftButton);
    Refresh();
    EXPECT_EQ(sim.LiveByte(kValveAt) & 0x01, 0x00);
}

TEST_F(InCarPanel, ALedClickOpensTheLedWindowWhenItExists) {
    QTest::mouseClick(form->Leds[2], Qt::LeftButton); // no window: nothing happens
    TFormUstawienieLED ledWindow(nullptr);
    ASSERT_FALSE(ledWindow.isVisible());
    QTest::mouseClick(form->Leds[2], Qt::LeftButton);
    EXPECT_TRUE(ledWindow.isVisible());
    ledWindow.hide();
}

} // namespace
