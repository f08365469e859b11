// The gas/petrol switch key pressed in the main window, with a generation-2 model on the
// simulated controller bound to the brand controller: one valve write per key-down. A key
// windows use for themselves (Return, Escape, Tab, a modifier alone, the Windows and menu keys)
// never switches: pressed in the program options it does there what it does in every window,
// it is not read from an ini an older run wrote it to, and in the main window it writes
// nothing to the controller.

#include "BrandRig.h"
#include "KontrolerVark_v2TestRig.h"
#include "TFormOpcjeProgramu.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

class GasPetrolKey : public ConnectedV2 {
protected:
    void SetUp() override {
        ConnectedV2::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Logic().AllowWriting();
        edit = new QLineEdit(rig.mainWindow.get());
        rig.mainWindow->setCentralWidget(edit);
        rig.brandController->Start();
        // The fixture owns the model; the brand only looks at it.
        shared = std::shared_ptr<TVark_v2>(model.get(), [](TVark_v2*) {});
        rig.brandController->SetVirtualVark(shared, TBindReason::Controller);
        port->ClearLog();
    }

    // Presses the key at the widget as the window system does, and lets the model write.
    void Press(QWidget* target, int key, const QString& text, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(target, &press);
        RunUntilIdle();
    }
    // Presses the keys at the widget one after another, lets them go again and lets the model
    // write.
    void Press(QWidget* target, const std::vector<TStroke>& strokes) {
        PressStrokes(target, strokes);
        RunUntilIdle();
    }

    /// The keys the ini file holds now.
    [[nodiscard]] QVariant IniValue(const char* key) const {
        return QSettings(rig.IniPath(), QSettings::IniFormat).value(key);
    }

    brand::BrandRig rig;
    QLineEdit* edit = nullptr;
    std::shared_ptr<TVark_v2> shared;
};

/// The same with an ini file of an older run that took a key of the windows' own for the
/// switch key (an index into `WindowKeys`).
class GasPetrolKeyAfterAnOldRun : public GasPetrolKey, public testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        {
            QSettings old(rig.IniPath(), QSettings::IniFormat);
            old.setValue("ProgramOptions/GasPetrolSwitchKey", WindowKeys().at(GetParam()).code);
            old.setValue("ProgramOptions/GasPetrolSwitchKey_String", WindowKeys().at(GetParam()).stored);
        }
        GasPetrolKey::SetUp();
        if (!HasFatalFailure()) {
            rig.app->LoadSettings();
        }
    }
};

TEST_F(GasPetrolKey, EveryKeyDownTogglesOnceAndTheKeyStillReachesTheControl) {
    const struct {
        const char* name;
        bool focusOnEdit;
        int key;
        const char* text;
        bool autoRepeat;
        int writes;
    } cases[] = {
        {"backquote in the focused edit", true, Qt::Key_QuoteLeft, "`", false, 1},
        {"its auto-repeat", true, Qt::Key_QuoteLeft, "`", true, 1},
        {"another key", true, Qt::Key_A, "a", false, 0},
        {"backquote with nothing focused", false, Qt::Key_QuoteLeft, "`", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port->ClearLog();
        if (c.focusOnEdit) {
            edit->setFocus();
        } else {
            edit->clearFocus();
        }
        Press(c.focusOnEdit ? static_cast<QWidget*>(edit) : rig.mainWindow.get(), c.key, c.text,
              c.autoRepeat);
        EXPECT_EQ(FramesOfCommand(0x03), c.writes);
    }
    EXPECT_EQ(edit->text(), "``a");
}

// Each key windows use for themselves, pressed where the program options open with the focus:
// it does there what it does in every window and the key stays as it was; the ini keeps it, and
// the key pressed in the main window writes nothing to the controller, where the switch key
// still does.
TEST_F(GasPetrolKey, AKeyOfTheWindowsOwnInTheProgramOptionsDoesItsOwnAndNeverSwitchesTheCar) {
    for (const TWindowKey& c : WindowKeys()) {
        SCOPED_TRACE(c.what);
        auto options = std::make_unique<TFormOpcjeProgramu>(rig.mainWindow.get());
        options->SetVirtualVark(nullptr);
        options->ShowWindow();
        QLineEdit* field = options->EditKlawiszPrzelaczeniaGazBenzyna;
        field->setFocus();
        Press(field, c.strokes);
        if (c.byTheWindowManager) {
            (void)options->close();
        }
        EXPECT_EQ(options->isVisible(), c.effect != TWindowKeyEffect::Closes);
        EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), 192);
        EXPECT_EQ(field->text(), "` (192)");
        EXPECT_EQ(FramesOfCommand(0x03), 0);

        rig.mainWindow->show();
        rig.app->SaveSettings();
        EXPECT_EQ(IniValue("ProgramOptions/GasPetrolSwitchKey").toInt(), 192);
        EXPECT_EQ(IniValue("ProgramOptions/GasPetrolSwitchKey_String").toString(), "` (192)");

        edit->setFocus();
        Press(edit, c.strokes);
        Press(rig.mainWindow.get(), c.strokes);
        EXPECT_EQ(FramesOfCommand(0x03), 0);
        Press(edit, Qt::Key_QuoteLeft, "`");
        EXPECT_EQ(FramesOfCommand(0x03), 1);
        port->ClearLog();
    }
}

TEST_P(GasPetrolKeyAfterAnOldRun, AKeyOfTheWindowsOwnStoredAsTheKeyReadsAsTheDefault) {
    EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), 192);
    edit->setFocus();
    Press(edit, WindowKeys().at(GetParam()).strokes);
    EXPECT_EQ(FramesOfCommand(0x03), 0);
    Press(edit, Qt::Key_QuoteLeft, "`");
    EXPECT_EQ(FramesOfCommand(0x03), 1);
}

INSTANTIATE_TEST_SUITE_P(WindowKeys, GasPetrolKeyAfterAnOldRun,
                         testing::Range<std::size_t>(0, WindowKeys().size()),
                         [](const testing::TestParamInfo<std::size_t>& key) {
                             std::string name;
                             for (const char c : std::string(WindowKeys().at(key.param).what)) {
                                 if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

// Pressed with Ctrl, Alt or a Windows key held, the switch key is a combination the windows
// use for themselves (Alt+P opens the program options from the menu bar): it never switches
// the car as well. Shift only changes the character the key types.
TEST_F(GasPetrolKey, TheSwitchKeyWithCtrlAltOrAWindowsKeyHeldIsTheWindowsOwn) {
    rig.brandController->SetGasPetrolSwitchKey(80); // P
    const struct {
        const char* what;
        std::vector<TStroke> strokes;
        int writes;
    } cases[] = {
        {"Alt+P, the program options' letter",
         {{Qt::Key_Alt, Qt::AltModifier, 64, {}}, {Qt::Key_P, Qt::AltModifier, 33, "p"}},
         0},
        {"Ctrl+P",
         {{Qt::Key_Control, Qt::ControlModifier, 37, {}}, {Qt::Key_P, Qt::ControlModifier, 33, "\x10"}},
         0},
        {"the Windows key and P",
         {{Qt::Key_Super_L, Qt::MetaModifier, 133, {}}, {Qt::Key_P, Qt::MetaModifier, 33, "p"}},
         0},
        {"Shift+P", {{Qt::Key_Shift, Qt::ShiftModifier, 50, {}}, {Qt::Key_P, Qt::ShiftModifier, 33, "P"}}, 1},
        {"P alone", {{Qt::Key_P, Qt::NoModifier, 33, "p"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port->ClearLog();
        edit->setFocus();
        Press(edit, c.strokes);
        EXPECT_EQ(FramesOfCommand(0x03), c.writes);
    }
}

TEST_F(GasPetrolKey, TheStoredKeyIsTheOneThatCounts) {
    rig.brandController->SetGasPetrolSwitchKey(112); // F1
    edit->setFocus();
    Press(edit, Qt::Key_QuoteLeft, "`");
    EXPECT_EQ(FramesOfCommand(0x03), 0);
    Press(edit, Qt::Key_F1, "");
    EXPECT_EQ(FramesOfCommand(0x03), 1);
}

} // namespace
