// The injector-corrections window on models answered by the simulated controller: its width by
// the bank parameters, the rows by the cylinder count, and the bank switches.

#include "TFormKorekcjeWtr.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkRXSpinEdit.h"
#include "Translate.h"
#include "WindowOnSimulatorRig.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Runs the corrections form against a simulated controller of two generations: settings go into
// the simulator, Refresh carries them through the model to the form, and the tests read the
// widgets. The second generation has no bank controls, while on the fourth a click must travel the
// other way, into the simulator's memory image. The fixture creates the form after the base has
// set up the model and destroys it before the translation hook is cleared.
constexpr std::size_t kBankBitsAt = 1343;
constexpr std::uint8_t kBankRequest = 81;

template <class TModel, int kGeneration>
class InjectorWindowOn : public WindowOnSimulator<TModel, kGeneration> {
protected:
    void SetUp() override {
        WindowOnSimulator<TModel, kGeneration>::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the form would be built on a rig that is not ready.
        if (this->HasFatalFailure()) {
            return;
        }
        // Only the bank word gets a readable text; other keys come back in brackets. This is where
        // the "Bank1 / Bank2" checked below comes from.
        SetTranslateHook(
            [](const std::string& key) { return key == "1915_1" ? std::string("Bank") : "[" + key + "]"; });
        this->Logic().AllowWriting();
        form = std::make_unique<TFormKorekcjeWtr>(nullptr);
        form->SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/English.lng");
        form->SetVirtualVark(this->Shared());
        this->Refresh();
    }
    void TearDown() override {
        // The form goes while its hook still answers; clearing the hook then keeps it out of later
        // tests.
        form.reset();
        SetTranslateHook({});
    }
    void ProcessWindows() override {
        // The form stays unshown in most tests, so the full Process is the default here; the flag
        // selects the call that leaves unseen controls out.
        if (programRefresh) {
            (void)form->ProcessLeavingUnseenControls();
        } else {
            form->Process();
        }
    }

    /// The form refreshed as the program does it, leaving it out while nobody sees it.
    bool programRefresh = false;

    std::unique_ptr<TFormKorekcjeWtr> form;
};

class InjectorWindowV2 : public InjectorWindowOn<TVark_v2, 2> {};
class InjectorWindowV4 : public InjectorWindowOn<TVark_v4, 4> {};

TEST_F(InjectorWindowV2, NarrowWithoutBanksAndRowsFollowTheCylinders) {
    EXPECT_EQ(form->width(), 201);
    EXPECT_TRUE(form->IlxVarkGroupBox2->isHidden());
    EXPECT_FALSE(form->windowTitle().contains("Err")) << form->windowTitle().toStdString();
    ControllerSettings(image::kCylinders, {1}); // two cylinders
    EXPECT_FALSE(form->IlxVarkRXSpinEdits[2]->isEnabled());
    ControllerSettings(image::kCylinders, {3}); // four
    // The stored setting is one less than the cylinder count, so 3 reads as 4.0. Stopping here
    // keeps a model fault from showing up as eight wrong rows.
    ASSERT_DOUBLE_EQ(Par(102).GetValue(), 4.0);
    for (std::size_t k = 0; k < 8; ++k) {
        const bool on = k < 4;
        EXPECT_EQ(form->IlxVarkLabels[k]->isEnabled(), on) << k;
        EXPECT_EQ(form->IlxVarkRXSpinEdits[k]->isEnabled(), on) << k;
        EXPECT_EQ(form->LabelProcent[k]->isEnabled(), on) << k;
    }
    EXPECT_DOUBLE_EQ(form->IlxVarkRXSpinEdits[0]->minimum(), -25.0);
    // Row 7 is disabled with four cylinders, yet its limits must be set.
    EXPECT_DOUBLE_EQ(form->IlxVarkRXSpinEdits[7]->maximum(), 25.0);
}

TEST_F(InjectorWindowV2, UnseenItRestsButItsRowsFollowTheCylinders) {
    programRefresh = true;
    ControllerSettings(image::kCylinders, {1}); // two cylinders
    EXPECT_FALSE(form->IlxVarkRXSpinEdits[2]->isEnabled());
    EXPECT_TRUE(form->IlxVarkRXSpinEdits[1]->isEnabled());
    // Going from two cylinders up to four shows that rows are enabled again as well as disabled:
    // row 2 comes back, row 4 stays off.
    ControllerSettings(image::kCylinders, {3}); // four
    EXPECT_TRUE(form->IlxVarkRXSpinEdits[2]->isEnabled());
    EXPECT_FALSE(form->IlxVarkRXSpinEdits[4]->isEnabled());
}

TEST_F(InjectorWindowV4, WideWithBanksWhoseSwitchesMoveTheInjector) {
    EXPECT_EQ(form->width(), 320);
    EXPECT_FALSE(form->IlxVarkGroupBox2->isHidden());
    EXPECT_EQ(form->Label1->text(), "Bank1 / Bank2");
    Par(2013).SetValue(1); // injector 3 to bank 1
    Refresh();
    ASSERT_DOUBLE_EQ(Par(2013).GetValue(), 1.0);
    // The pictures are compared as QImage, whose equality looks at the pixels.
    const auto shows = [](const TIlxVarkImageSwitch* image, const QPixmap& picture) {
        return image->GetPicture().toImage() == picture.toImage();
    };
    EXPECT_TRUE(shows(form->Bank1Switches[2], form->Bank1Switches[2]->GetValue1Picture()));
    EXPECT_TRUE(shows(form->Bank2Switches[2], form->Bank2Switches[2]->GetValue2Picture()));
    // Guards the checks above: if both pictures were the same image, they would pass whatever the
    // switch showed.
    EXPECT_FALSE(shows(form->Bank2Switches[2], form->Bank2Switches[2]->GetValue1Picture()));
    // Injector 1 sits in bank 1 as the controller holds it (the binding draws what it holds,
    // though it did not change since): its left picture is lit, its right one dark.
    ASSERT_DOUBLE_EQ(Par(2011).GetValue(), 1.0);
    EXPECT_TRUE(shows(form->Bank1Switches[0], form->Bank1Switches[0]->GetValue1Picture()));
    EXPECT_TRUE(shows(form->Bank2Switches[0], form->Bank2Switches[0]->GetValue2Picture()));
    // Drops the frames sent so far, so the count below covers the click alone.
    port->ClearLog();
    form->Bank2Switches[2]->OnClickEvent();
    Refresh();
    EXPECT_EQ(FramesOfCommand(kBankRequest), 1);
    // Injector 3 has index 2, hence bit 1 << 2 = 0x04; a cleared bit means bank 2 and reads as
    // 0.0.
    EXPECT_EQ(sim.ImageByte(kBankBitsAt) & 0x04, 0);
    EXPECT_DOUBLE_EQ(Par(2013).GetValue(), 0.0);
    // The form has to be visible first, or isHidden would hold without the button doing anything.
    form->show();
    form->ButtonClose->click();
    EXPECT_TRUE(form->isHidden());
}

} // namespace
