// The gas/petrol switch key pressed in the main window, with a generation-2 model on the
// simulated controller bound to the brand controller: one valve write per key-down. Escape,
// which closes windows, never switches: not taken in the program options, which it closes, and
// not read from an ini an older run wrote it to.

#include "BrandRig.h"
#include "KontrolerVark_v2TestRig.h"
#include "TFormOpcjeProgramu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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

    /// The keys the ini file holds now.
    [[nodiscard]] QVariant IniValue(const char* key) const {
        return QSettings(rig.IniPath(), QSettings::IniFormat).value(key);
    }

    brand::BrandRig rig;
    QLineEdit* edit = nullptr;
    std::shared_ptr<TVark_v2> shared;
};

/// The same with an ini file of an older run that took Escape for the switch key.
class GasPetrolKeyAfterAnOldRun : public GasPetrolKey {
protected:
    void SetUp() override {
        {
            QSettings old(rig.IniPath(), QSettings::IniFormat);
            old.setValue("ProgramOptions/GasPetrolSwitchKey", 27);
            old.setValue("ProgramOptions/GasPetrolSwitchKey_String", "Esc (27)");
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

TEST_F(GasPetrolKey, EscapeInTheProgramOptionsClosesThemAndLeavesTheKeyAsItWas) {
    auto* options = new TFormOpcjeProgramu(rig.mainWindow.get());
    options->SetVirtualVark(nullptr);
    options->ShowWindow();
    // The window opens with the focus in the key edit.
    options->EditKlawiszPrzelaczeniaGazBenzyna->setFocus();
    Press(options->EditKlawiszPrzelaczeniaGazBenzyna, Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), 192);
    EXPECT_EQ(options->EditKlawiszPrzelaczeniaGazBenzyna->text(), "` (192)");
    EXPECT_EQ(FramesOfCommand(0x03), 0);

    rig.mainWindow->show();
    rig.app->SaveSettings();
    EXPECT_EQ(IniValue("ProgramOptions/GasPetrolSwitchKey").toInt(), 192);
    EXPECT_EQ(IniValue("ProgramOptions/GasPetrolSwitchKey_String").toString(), "` (192)");

    // Escape in the main window, where it closes windows, switches nothing; the key does.
    edit->setFocus();
    Press(edit, Qt::Key_Escape, "\x1b");
    Press(rig.mainWindow.get(), Qt::Key_Escape, "\x1b");
    EXPECT_EQ(FramesOfCommand(0x03), 0);
    Press(edit, Qt::Key_QuoteLeft, "`");
    EXPECT_EQ(FramesOfCommand(0x03), 1);
    delete options;
}

TEST_F(GasPetrolKeyAfterAnOldRun, EscapeStoredAsTheKeyReadsAsTheDefault) {
    EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), 192);
    edit->setFocus();
    Press(edit, Qt::Key_Escape, "\x1b");
    EXPECT_EQ(FramesOfCommand(0x03), 0);
    Press(edit, Qt::Key_QuoteLeft, "`");
    EXPECT_EQ(FramesOfCommand(0x03), 1);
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
