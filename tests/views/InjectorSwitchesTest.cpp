// The gas-injector switches of the indicators column: the columns shown by the cylinder
// count and hidden while bound to a recording, the heater's flashing every 700 ms of the
// program's clock, and a click that switches an injector at the controller.

#include "IndicatorsRig.h"
#include "TColorQt.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkPanel.h"

#include <QTest>

#include <vector>

namespace {

constexpr std::size_t kCylinderCodeAt = 340; // code 3: four cylinders
constexpr std::size_t kHeaterAt = 3;         // live byte, bit 0x01
constexpr std::size_t kInjectorActivityAt = 4;
constexpr std::size_t kValveAt = 2; // live byte, bit 0x01

std::vector<bool> Columns(const TFrameWskazniki& frame) {
    std::vector<bool> shown;
    for (const TIlxVarkPanel* column : frame.IlxVarkPanelWtr) {
        shown.push_back(!column->isHidden());
    }
    return shown;
}

class Switches : public Indicators {
protected:
    // The cylinder count of the controller, read from its settings.
    void Cylinders(std::uint8_t code) {
        sim.SetImageByte(kCylinderCodeAt, code);
        ReadSettingsLive();
    }
    // The clock moves on by the period, and the column refreshes.
    void Blink(TMillis ms) {
        clock.Advance(ms);
        frame->Process();
    }
    [[nodiscard]] bool ShowsCaption(const char* key, bool bold, TColor color) const {
        const TIlxVarkGroupBox& group = *frame->GroupBoxAktyWtr;
        return group.title().toStdString() == frame->GetLangTranslator().Translate(key) &&
               group.font().bold() == bold && FontColorOf(group) == color;
    }
};

TEST_F(Switches, ColumnsFollowTheCylinderCountAtTheNextRefresh) {
    Cylinders(3);
    ASSERT_DOUBLE_EQ(Par(102).GetValue(), 4.0);
    EXPECT_EQ(Columns(*frame), (std::vector<bool>{true, true, true, true, false, false, false, false}));
    // Six cylinders on a controller made for eight.
    sim.SetImageByte(image::kCylinderCapability, 8);
    sim.SetImageByte(kCylinderCodeAt, 5);
    (void)model->GetSettingsReadPacket()->Enqueue();
    // The model takes the new count in; the column follows at its next refresh.
    for (int i = 0; i < 100 && Par(102).GetValue() == 4.0; ++i) {
        Tick();
    }
    ASSERT_DOUBLE_EQ(Par(102).GetValue(), 6.0);
    EXPECT_EQ(Columns(*frame).at(4), false) << "nothing before the refresh";
    frame->Process();
    EXPECT_EQ(Columns(*frame), (std::vector<bool>{true, true, true, true, true, true, false, false}));
}

// The column nobody sees (the main window minimised): the program's refreshes are left out,
// and the first one once it is seen shows the count it missed the change of.
TEST_F(Switches, AnUnseenColumnRestsAndFollowsTheCylinderCountWhenSeenAgain) {
    Cylinders(3);
    ASSERT_FALSE(frame->isVisible());
    sim.SetImageByte(image::kCylinderCapability, 8);
    sim.SetImageByte(kCylinderCodeAt, 5);
    (void)model->GetSettingsReadPacket()->Enqueue();
    for (int i = 0; i < 100 && Par(102).GetValue() == 4.0; ++i) {
        frame->ProcessLeavingUnseenControls();
        Tick();
    }
    ASSERT_DOUBLE_EQ(Par(102).GetValue(), 6.0);
    for (int i = 0; i < 5; ++i) {
        frame->ProcessLeavingUnseenControls();
        Tick();
    }
    EXPECT_EQ(Columns(*frame).at(4), false) << "nobody sees it: it rests";

    frame->show();
    frame->ProcessLeavingUnseenControls();
    EXPECT_EQ(Columns(*frame), (std::vector<bool>{true, true, true, true, true, true, false, false}));
}

// Bound to the recording the oscilloscope shows, the column has no injector to show; bound to
// the live model again, it has the controller's.
TEST_F(Switches, ARecordingHidesEveryColumnUntilItIsLeft) {
    Cylinders(3);
    oscilloscope->SetFileModel(Shared());
    Bind(Shared(), TBindReason::Recording);
    EXPECT_EQ(Columns(*frame), std::vector<bool>(8, false));
    oscilloscope->SetFileModel({});
    Bind(Shared(), TBindReason::Recording);
    EXPECT_EQ(Columns(*frame), (std::vector<bool>{true, true, true, true, false, false, false, false}));
}

TEST_F(Switches, TheHeaterFlashesEverySevenHundredMilliseconds) {
    using D = TGuiPrzelacznikiWtryskiwaczy;
    const TColor plain = FontColorOf(*frame->GroupBoxAktyWtr);
    ASSERT_TRUE(ShowsCaption("650", false, plain));
    const D& logic = frame->GetPrzelaczniki();
    Live(kHeaterAt, {0x01});
    Blink(701); // a tick, whatever the phase was
    D::TDisplay last = logic.GetDisplay();
    Blink(300);
    EXPECT_EQ(logic.GetDisplay(), last) << "no tick before the period is over";
    for (int i = 0; i < 4; ++i) {
        Blink(401);
        const D::TDisplay now = logic.GetDisplay();
        EXPECT_NE(now, last) << i;
        if (now == D::Heater) {
            EXPECT_TRUE(ShowsCaption("651", true, D::kHeaterColor)) << i;
            EXPECT_EQ(frame->IlxVarkImageSwitchWtr[0]->GetValue1Picture().toImage(),
                      frame->SwitchWtrPodgrzewanyWzor->GetValue2Picture().toImage());
        } else {
            EXPECT_EQ(now, D::Normal);
            EXPECT_TRUE(ShowsCaption("650", false, plain)) << i;
        }
        last = now;
        Blink(300);
    }
    // The heater stops: plain from the next tick on, and it stays so.
    Live(kHeaterAt, {0x00});
    for (int i = 0; i < 3; ++i) {
        Blink(701);
        EXPECT_EQ(logic.GetDisplay(), D::Normal) << i;
    }
    EXPECT_TRUE(ShowsCaption("650", false, plain));
    EXPECT_EQ(frame->IlxVarkImageSwitchWtr[0]->GetValue1Picture().toImage(),
              frame->SwitchWtrPodgrzewanyWzor->GetValue1Picture().toImage());
}

// Seen, the column may be left out of the program's refreshes while they would change
// nothing, but never while the heater flashes: that is paced by the clock.
TEST_F(Switches, ASeenColumnRestsOnlyWhileNothingFlashes) {
    using D = TGuiPrzelacznikiWtryskiwaczy;
    frame->show();
    Live(kHeaterAt, {0x00});
    Blink(701);
    Blink(701);
    EXPECT_TRUE(frame->IsRestingSeen()) << "nothing flashes";
    Live(kHeaterAt, {0x01});
    for (int i = 0; i < 4; ++i) {
        // Between two flashes too, the next one is due by the clock alone.
        Blink(701);
        Blink(50);
        Blink(50);
        EXPECT_FALSE(frame->IsRestingSeen()) << i;
    }
    Live(kHeaterAt, {0x00});
    Blink(701);
    Blink(701);
    EXPECT_EQ(frame->GetPrzelaczniki().GetDisplay(), D::Normal);
    EXPECT_TRUE(frame->IsRestingSeen()) << "the heater stopped";
    frame->hide();
    EXPECT_FALSE(frame->IsRestingSeen()) << "hidden, it rests unseen or works";
}

TEST_F(Switches, AClickSwitchesTheInjectorAtTheController) {
    Cylinders(3);
    sim.SetLiveByte(kValveAt, 0x01); // the injectors follow the controller while on gas
    Live(kInjectorActivityAt, {0x0F});
    ASSERT_DOUBLE_EQ(Par(1061).GetValue(), 1.0);
    QTest::mouseClick(frame->IlxVarkImageSwitchWtr[0], Qt::LeftButton);
    Refresh();
    EXPECT_EQ(sim.LiveByte(kInjectorActivityAt), 0x0E);
    Live(kInjectorActivityAt, {0x0E});
    QTest::mouseClick(frame->IlxVarkImageSwitchWtr[0], Qt::LeftButton);
    Refresh();
    EXPECT_EQ(sim.LiveByte(kInjectorActivityAt), 0x0F);
}

} // namespace
