// The program options: the ini section and its defaults, the choices reaching the map
// chart's view at once, a rebind keeping the theme, and the switch key named and handed to
// the brand controller; a key windows use for themselves, or one pressed with a modifier held,
// doing in the key edit what it does in every window instead.

#include "FakeKontrolerAplikacjiMarki.h"
#include "TCustomIniFile.h"
#include "TFormOpcjeProgramu.h"
#include "TGuiWykresMap.h"
#include "TIlxVarkBitBtn.h"
#include "TProgramWindow.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// X11 scan codes of the keyboard's left and right modifiers, and of the key left of 1.
constexpr quint32 kLeftShiftScan = 50;
constexpr quint32 kRightControlScan = 105;
constexpr quint32 kRightAltScan = 108;
constexpr quint32 kQuoteLeftScan = 49;
constexpr quint32 kAScan = 38;

class ProgramOptions : public testing::Test {
protected:
    void SetUp() override {
        SetKontrolerAplikacjiMarki(&brand);
        GuiLogicOf<TGuiWykresMap>() = chart;
        form.SetVirtualVark(nullptr);
    }
    void TearDown() override {
        SetKontrolerAplikacjiMarki(nullptr);
        GuiLogicOf<TGuiWykresMap>().reset();
    }

    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scan,
             const QString& text = {}) {
        QKeyEvent event(type, key, modifiers, scan, 0, 0, text);
        QApplication::sendEvent(form.EditKlawiszPrzelaczeniaGazBenzyna, &event);
    }
    [[nodiscard]] T3DViewChanger& View() const { return chart->GetViewChanger(); }
    [[nodiscard]] QString KeyText() const { return form.EditKlawiszPrzelaczeniaGazBenzyna->text(); }

    FakeKontrolerAplikacjiMarki brand;
    std::shared_ptr<TGuiWykresMap> chart = std::make_shared<TGuiWykresMap>();
    TFormOpcjeProgramu form{nullptr};
    TCustomIniFile ini;
};

TEST_F(ProgramOptions, AnEmptySectionGivesTheDefaultsAndAppliesThem) {
    View().SetShowMapCursor(true);
    View().SetShowMouseCursor(false);
    View().SetShowLegend(false);
    FindProgramWindow("TGuiOpcjeProgramu")->LoadSettings(ini);
    EXPECT_EQ(form.ListaSkorek->currentRow(), 0);
    EXPECT_EQ(View().GetTheme(), "THEME_0");
    EXPECT_FALSE(View().GetShowMapCursor());
    EXPECT_TRUE(View().GetShowMouseCursor());
    EXPECT_TRUE(View().GetShowLegend());
    EXPECT_EQ(KeyText(), "` (192)");
}

TEST_F(ProgramOptions, ChoicesApplyAtOnceAndGoToTheIniSection) {
    FindProgramWindow("TGuiOpcjeProgramu")->LoadSettings(ini);
    form.ListaSkorek->setCurrentRow(3);
    EXPECT_EQ(View().GetTheme(), "THEME_3");
    form.CheckBoxPozycjaNadKursoremMapy->click();
    form.CheckBoxPozycjaPodKursoremMyszki->click();
    form.CheckBoxPokarzLegende->click();
    EXPECT_TRUE(View().GetShowMapCursor());
    EXPECT_FALSE(View().GetShowMouseCursor());
    EXPECT_FALSE(View().GetShowLegend());
    Key(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, 71);

    FindProgramWindow("TGuiOpcjeProgramu")->SaveSettings(ini);
    EXPECT_EQ(ini.value("ProgramOptions/ThemeId").toInt(), 3);
    EXPECT_TRUE(ini.value("ProgramOptions/ShowMapCursor").toBool());
    EXPECT_FALSE(ini.value("ProgramOptions/ShowMouseCursor").toBool());
    EXPECT_FALSE(ini.value("ProgramOptions/ShowLegend").toBool());
    EXPECT_EQ(ini.value("ProgramOptions/GasPetrolSwitchKey_String").toString(), "F5 (116)");

    TFormOpcjeProgramu again(nullptr); // the next run of the program
    again.SetVirtualVark(nullptr);
    FindProgramWindow("TGuiOpcjeProgramu")->LoadSettings(ini);
    EXPECT_EQ(again.ListaSkorek->currentRow(), 3);
    EXPECT_TRUE(again.CheckBoxPozycjaNadKursoremMapy->isChecked());
    EXPECT_FALSE(again.CheckBoxPokarzLegende->isChecked());
    EXPECT_EQ(again.EditKlawiszPrzelaczeniaGazBenzyna->text(), "F5 (116)");
}

TEST_F(ProgramOptions, AThemeIdOutsideTheListLoadsNoTheme) {
    ini.setValue("ProgramOptions/ThemeId", 7);
    FindProgramWindow("TGuiOpcjeProgramu")->LoadSettings(ini);
    EXPECT_EQ(View().GetTheme(), "");
    EXPECT_EQ(form.ListaSkorek->count(), 5);
}

TEST_F(ProgramOptions, ARebindKeepsTheTheme) {
    form.ListaSkorek->setCurrentRow(2);
    form.SetVirtualVark(nullptr);
    EXPECT_EQ(form.ListaSkorek->count(), 5);
    EXPECT_EQ(form.ListaSkorek->currentRow(), 2);
    EXPECT_EQ(View().GetTheme(), "THEME_2");
    EXPECT_EQ(form.BitBtnOK->text().toStdString(), "err") << "captions come from the texts";
}

TEST_F(ProgramOptions, TheSwitchKeyIsNamedAndHandedToTheBrand) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scan;
        QString text;
        QString shown;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"the key left of 1", Qt::Key_QuoteLeft, Qt::NoModifier, kQuoteLeftScan, "`", "` (192)", 192},
        {"a letter", Qt::Key_A, Qt::NoModifier, kAScan, "a", "A (65)", 65},
        {"a function key", Qt::Key_F5, Qt::NoModifier, 71, {}, "F5 (116)", 116},
        {"a key of the keypad", Qt::Key_5, Qt::KeypadModifier, 84, "5", "5 (101)", 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Key(QEvent::KeyPress, c.key, c.modifiers, c.scan, c.text);
        Key(QEvent::KeyRelease, c.key, c.modifiers, c.scan, c.text);
        EXPECT_EQ(KeyText(), c.shown);
        EXPECT_EQ(brand.switchKey, c.code);
    }
}

// A key windows use for themselves, or any key with a modifier held, pressed in the key edit
// (where the window opens with the focus) does what it does in every window, and the edit
// keeps the key it had.
TEST_F(ProgramOptions, AKeyOfTheWindowsOwnDoesWhatItDoesInEveryWindowAndIsNeverTheSwitchKey) {
    for (const TWindowKey& c : WindowKeys()) {
        SCOPED_TRACE(c.what);
        form.show();
        form.EditKlawiszPrzelaczeniaGazBenzyna->setFocus();
        ASSERT_TRUE(form.isVisible());
        PressStrokes(form.EditKlawiszPrzelaczeniaGazBenzyna, c.strokes);
        if (c.byTheWindowManager) {
            (void)form.close();
        }
        EXPECT_EQ(brand.Count("SetGasPetrolSwitchKey"), 0);
        EXPECT_EQ(KeyText(), "` (192)");
        EXPECT_EQ(form.isVisible(), c.effect != TWindowKeyEffect::Closes);
        EXPECT_EQ(form.focusWidget() == form.EditKlawiszPrzelaczeniaGazBenzyna,
                  c.effect != TWindowKeyEffect::MovesTheFocus);
        form.hide();
    }

    // Nor is such a key taken when it comes from elsewhere.
    for (const std::uint16_t code : kWindowKeyCodes) {
        EXPECT_FALSE(form.GetGuiLogic().OnSwitchKeyDown(code, nullptr)) << code;
    }
    EXPECT_EQ(brand.Count("SetGasPetrolSwitchKey"), 0);
    EXPECT_EQ(KeyText(), "` (192)");
}

TEST_F(ProgramOptions, AStoredTextNamingAKeyOfTheWindowsOwnShowsTheDefaultKey) {
    std::vector<std::pair<QString, QString>> cases = {
        {"Escape (27)", "` (192)"}, {"F5 (116)", "F5 (116)"}, {"anything", "anything"}};
    for (const TWindowKey& key : WindowKeys()) {
        cases.emplace_back(key.stored, "` (192)");
    }
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored.toStdString());
        ini.setValue("ProgramOptions/GasPetrolSwitchKey_String", stored);
        FindProgramWindow("TGuiOpcjeProgramu")->LoadSettings(ini);
        EXPECT_EQ(KeyText(), shown);
    }
}

} // namespace
