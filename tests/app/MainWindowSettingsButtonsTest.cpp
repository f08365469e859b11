// The main window hosts the parameters tab on its first page, and the tab takes the clicks of
// the window's three settings buttons: the open and save dialogs and the factory question.

#include "MainWindowRig.h"

#include "MessageBoxFlags.h"
#include "ScriptedChoicePresenter.h"
#include "TFrameTabParametryZemo.h"
#include "TIlxVarkBitBtn.h"
#include "TProgramWindow.h"

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

using MainWindowParameters = MainWindowFixture;

TEST_F(MainWindowParameters, TheTabIsHostedAndTakesTheSettingsButtons) {
    TFrameTabParametryZemo* tab = form->ParametersTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->parentWidget(), form->TabParametry);
    EXPECT_EQ(FindProgramWidget("TFrameTabParametryZemo"), tab) << "the brand controller binds it";

    auto owned = std::make_unique<ScriptedChoicePresenter>();
    ScriptedChoicePresenter* chooser = owned.get();
    rig.brandController->SetChoicePresenter(std::move(owned));
    form->ButtonOdczytUstawien->click();
    form->ButtonZapisUstawien->click();
    ASSERT_EQ(chooser->questions.size(), 2u);
    EXPECT_EQ(chooser->questions[0].kind, "open");
    EXPECT_EQ(chooser->questions[1].kind, "save");

    rig.presenter->Answer(IDNO);
    form->ButtonUstawieniaFabryczne->click();
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    EXPECT_EQ(rig.presenter->boxes[0].text, Translate("92_V1"));
}

} // namespace
} // namespace mainwindow
