// The service-interval window: the service time computed from the gas time, the distance
// and the kilometres per hour, the cases that give no result, the key filters, and what
// "Set" writes to the controller.

#include "TFormUstawCzas.h"
#include "TIlxVarkBitBtn.h"
#include "Translate.h"
#include "ViewsRig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <string>

namespace {

// Byte offsets into the simulated controller's settings image; the two times take four bytes each,
// 46 to 49 and 58 to 61.
constexpr std::size_t kGasTimeAt = 46;     // 32 bits, half seconds, lowest byte first
constexpr std::size_t kServiceTimeAt = 58; // likewise
constexpr std::size_t kServiceOnAt = 183;  // bit 0x01

// Doubling turns seconds into the stored unit, and each cast keeps the low eight bits of its
// shift: 3600 s becomes 7200, or 0x1C20, stored as 20 1C 00 00. The product is 32 bits wide, so
// seconds from 2^31 up would wrap.
TBytes HalfSeconds(std::uint32_t seconds) {
    const std::uint32_t raw = seconds * 2;
    return {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
            static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 24)};
}

class ServiceWindow : public DialogRig<TFormUstawCzas> {
protected:
    // Changing the image alone does not reach the model; the settings read that follows carries
    // the new time over and refreshes the window until the queues are empty.
    void ControllerHasRunOnGas(std::uint32_t seconds) {
        sim.SetImageBytes(kGasTimeAt, HalfSeconds(seconds));
        ReadSettingsLive();
    }
    // The user's distance and speed, then a key-up in the distance.
    void Enter(const QString& distance, const QString& kmPerHour) {
        form->EditKilometry->setText(kmPerHour);
        form->ComboBox1->setEditText(distance);
        // A release without a press types nothing, so the distance stays as set while the window
        // still gets its key event.
        QTest::keyRelease(form->ComboBox1->lineEdit(), Qt::Key_0);
    }
    [[nodiscard]] std::string Shown() const {
        return (form->LabelH->text() + "|" + form->LabelM->text() + "|" + form->LabelS->text()).toStdString();
    }
    [[nodiscard]] QString NoService() const { return form->ComboBox1->itemText(0); }
};

TEST_F(ServiceWindow, ServiceTimeIsTheGasTimePlusTheDistanceAtTheSpeed) {
    struct Case {
        std::uint32_t gasSeconds;
        const char* distance;
        const char* kmPerHour;
        const char* shown;
        bool valid;
    };
    // First row: 10000 / 50 is 200 h, plus 100 h of gas time. Last row: 1 / 360 h is 10 s, and
    // 3599 + 10 = 3609 s, which is 1 h 0 min 9 s.
    const Case cases[] = {
        {100 * 3600, "10000", "50", "300 H|0 M|0 S", true},
        // 1000 / 7 h is 514285.71 s: the fraction of a second goes before the split.
        {0, "1000", "7", "142 H|51 M|25 S", true},
        {3599, "1", "360", "1 H|0 M|9 S", true}, // the seconds carry into the hours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ControllerHasRunOnGas(c.gasSeconds);
        Enter(c.distance, c.kmPerHour);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(form->GetGuiLogic().GetResult().valid, c.valid);
    }
}

TEST_F(ServiceWindow, WhatGivesNoServiceTimeClearsTheResult) {
    struct Case {
        const char* what;
        QString distance;
        QString kmPerHour;
        bool backToNoService;
    };
    const Case cases[] = {
        {"the no-service entry", "", "50", false},
        {"an empty distance", "", "50", false},
        {"a speed of 0", "5000", "0", true},
        {"a pasted speed that is no whole number", "5000", "5a", true},
        {"a pasted distance that is no number", "12x", "50", true},
    };
    ControllerHasRunOnGas(3600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a valid result, so an invalid one afterwards comes from the
        // case's own input and not from the row before.
        Enter("10000", "50");
        ASSERT_TRUE(form->GetGuiLogic().GetResult().valid);
        // The first row's empty distance is only a placeholder; the entry's real text is taken
        // from the list here, which sets it apart from the second row.
        Enter(std::string(c.what) == "the no-service entry" ? NoService() : c.distance, c.kmPerHour);
        EXPECT_FALSE(form->GetGuiLogic().GetResult().valid);
        EXPECT_EQ(Shown(), " H| M| S");
        if (c.backToNoService) {
            EXPECT_EQ(form->ComboBox1->currentText(), NoService());
        }
    }
}

TEST_F(ServiceWindow, AnEmptySpeedLeavesTheResultAsItWas) {
    ControllerHasRunOnGas(0);
    Enter("1000", "10");
    // The 100 h from 1000 / 10 must survive, unlike with a speed of 0, which clears the result.
    Enter("2000", "");
    EXPECT_EQ(Shown(), "100 H|0 M|0 S");
}

TEST_F(ServiceWindow, OnlyDigitsCanBeTyped) {
    form->EditKilometry->clear();
    QTest::keyClicks(form->EditKilometry, "4x5.");
    EXPECT_EQ(form->EditKilometry->text(), "45");
    QTest::keyClick(form->EditKilometry, Qt::Key_Backspace);
    EXPECT_EQ(form->EditKilometry->text(), "4");

    form->ComboBox1->setEditText("");
    QTest::keyClicks(form->ComboBox1->lineEdit(), "1a0-0");
    EXPECT_EQ(form->ComboBox1->currentText(), "100");
    EXPECT_EQ(form->EditKilometry->text(), "4") << "a whole speed stays";

    // setText sends no key events, so the comma gets past the key filter.
    form->EditKilometry->setText("4,"); // pasted
    QTest::keyClicks(form->ComboBox1->lineEdit(), "0");
    EXPECT_EQ(form->EditKilometry->text(), "") << "typing a distance empties a speed that is no whole number";
}

TEST_F(ServiceWindow, TheNoServiceEntryShowsWholeAndADistanceTakesSixDigits) {
    // The hook has to be in place before the model is set again, so that the lookup can give the
    // longer text. At 18 characters it would be cut if the six-digit limit applied to the entry
    // too.
    SetTranslateHook(
        [](const std::string& key) { return key == "1202" ? std::string("No service planned") : key; });
    form->SetVirtualVark(Shared());
    form->ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(form->ComboBox1->lineEdit()->text().toStdString(), "No service planned");
    form->ComboBox1->setEditText("");
    QTest::keyClicks(form->ComboBox1->lineEdit(), "12345678");
    EXPECT_EQ(form->ComboBox1->currentText().toStdString(), "123456");
    // The hook outlives the form and TearDown leaves it alone, so it is reset here for the tests
    // that follow.
    SetTranslateHook({});
}

TEST_F(ServiceWindow, ShowingResetsTheChoiceAndTheLabels) {
    // Gives the window a choice and a result, so that showing it has something to reset.
    Enter("5000", "50");
    form->show();
    EXPECT_EQ(form->ComboBox1->currentText(), NoService());
    EXPECT_EQ(Shown(), "--- H|--- M|--- S");
    form->hide();
}

TEST_F(ServiceWindow, SetWritesTheServiceTimeAndSwitchesTheReminder) {
    // The controller holds a reminder that "Set" replaces.
    sim.SetImageBytes(kServiceTimeAt, HalfSeconds(7 * 3600 + 8 * 60 + 9));
    sim.SetImageByte(kServiceOnAt, static_cast<std::uint8_t>(sim.ImageByte(kServiceOnAt) | 0x01));
    // Reads the settings after both reminder writes above, so the model takes in the old reminder
    // along with the gas time.
    ControllerHasRunOnGas(100 * 3600);

    form->show();
    form->UstawButton->click();
    Refresh();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(sim.ImageBytes(kServiceTimeAt, 4), HalfSeconds(0)) << "right after opening: no service";
    EXPECT_EQ(sim.ImageByte(kServiceOnAt) & 0x01, 0);

    form->show();
    Enter("10000", "50");
    form->UstawButton->click();
    Refresh();
    // 300 h is 1080000 s, stored as 2160000 half seconds: 80 F5 20 00.
    EXPECT_EQ(sim.ImageBytes(kServiceTimeAt, 4), HalfSeconds(300 * 3600));
    EXPECT_EQ(sim.ImageByte(kServiceOnAt) & 0x01, 1);
}

} // namespace
