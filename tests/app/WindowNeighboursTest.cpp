// The windows meet only where the program builds them: each reaches the neighbours it was
// handed there. A recording opened in the main window's oscilloscope reaches the injection
// times, the map chart and the adaptation window, and closing it takes them back to live data;
// the buttons that open another window open the program's one, the OBD windows hand their
// language on, and the adaptation's notices reach the program's map box.

#include "MainWindowRig.h"
#include "ParamNumbers.h"
#include "ProgramForms.h"
#include "TAVirtualVarkScalarParam.h"
#include "TFormAutoAdaptacja.h"
#include "TFormBledyOBD.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TFormRamkaZamrozona.h"
#include "TFrameCentralka.h"
#include "TFrameOscyloskop.h"
#include "TFrameRejestrator.h"
#include "TFrameTabParametryZemo.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TFrameWykresMap.h"
#include "TGuiOscyloskop.h"
#include "TGuiWykresMap.h"
#include "TProgramWindow.h"
#include "TVark_v7.h"

#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

using MainWindow = MainWindowFixture;

template <class TFrame> TFrame* FrameOf(QWidget& form) {
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (auto* frame = dynamic_cast<TFrame*>(child)) {
            return frame;
        }
    }
    return nullptr;
}

TEST_F(MainWindow, ARecordingTheOscilloscopeOpensReachesTheWindowsHandedIt) {
    CreateProgramForms(*form);
    TGuiOscyloskop& view = form->Oscilloscope()->GetGuiLogic();
    view.SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    const auto* times = FrameOf<TFrameWskaznikiCzasuWtr>(*form);
    const TGuiWykresMap& maps = form->MapChart()->GetGuiLogic();
    auto* adaptation = dynamic_cast<TFormAutoAdaptacja*>(FindProgramWindow("TFormAutoAdaptacja"));
    ASSERT_NE(times, nullptr);
    ASSERT_NE(adaptation, nullptr);
    // The brand controller binds every window of the program, as on a connection.
    rig.brandController->SetVirtualVark(shared, TBindReason::Controller);

    ASSERT_NO_FATAL_FAILURE(OpenRecording(view));
    const std::shared_ptr<TAVirtualVark> shown = view.GetFileModel();
    EXPECT_TRUE(times->ShowsRecording()) << "the injection times show the recording";
    EXPECT_TRUE(maps.FileMode) << "the map chart shows the recording's maps";
    EXPECT_EQ(adaptation->GetKeptModel(), shown) << "the adaptation window shows the recording";

    view.CloseFile();
    EXPECT_FALSE(times->ShowsRecording());
    EXPECT_FALSE(maps.FileMode);
    EXPECT_NE(adaptation->GetKeptModel(), shown);
}

TEST_F(MainWindow, TheButtonsThatOpenAnotherWindowOpenTheProgramsOne) {
    CreateProgramForms(*form);
    auto* parameters = FrameOf<TFrameTabParametryZemo>(*form);
    auto* inCarPanel = FrameOf<TFrameCentralka>(*form);
    QWidget* led = FindProgramWidget("TFormUstawienieLED");
    QWidget* corrections = FindProgramWidget("TFormKorekcjeWtr");
    ASSERT_NE(parameters, nullptr);
    ASSERT_NE(inCarPanel, nullptr);
    ASSERT_NE(led, nullptr);
    ASSERT_NE(corrections, nullptr);

    parameters->GetGuiLogic().OnLevelIndicatorClick();
    EXPECT_TRUE(led->isVisible()) << "the level indicator's button";
    led->hide();
    inCarPanel->GetGuiLogic().OnLedClick();
    EXPECT_TRUE(led->isVisible()) << "a LED of the in-car panel";
    led->hide();
    parameters->GetGuiLogic().OnInjectorCorrectionsClick();
    EXPECT_TRUE(corrections->isVisible()) << "the injector corrections button";
    corrections->hide();
}

TEST_F(MainWindow, TheObdWindowsReachTheProgramsTroubleCodeAndFreezeFrameWindows) {
    CreateProgramForms(*form);
    auto* adaptation = dynamic_cast<TFormAutoAdaptacja*>(FindProgramWindow("TFormAutoAdaptacja"));
    auto* codes = dynamic_cast<TFormBledyOBD*>(FindProgramWindow("TFormBledyOBD"));
    auto* freeze = dynamic_cast<TFormRamkaZamrozona*>(FindProgramWindow("TFormRamkaZamrozona"));
    ASSERT_NE(adaptation, nullptr);
    ASSERT_NE(codes, nullptr);
    ASSERT_NE(freeze, nullptr);

    // The brand controller leaves the OBD windows' language to the adaptation window.
    const std::string polish = rig.LangFile("Polish.lng");
    adaptation->SetLanguageFileName(polish);
    EXPECT_EQ(codes->GetLangTranslator().GetLanguageFileName(), polish);
    EXPECT_EQ(freeze->LanguageFileName, "Polish.lng");

    adaptation->ButtonPokarzBledyOBDClick();
    EXPECT_TRUE(codes->isVisible()) << "the adaptation window's trouble-codes button";
    bool modal = false;
    QTimer::singleShot(0, freeze, [&] {
        modal = freeze->isVisible() && freeze->isModal();
        freeze->close();
    });
    codes->ButtonRamkaZamrozonaClick();
    EXPECT_TRUE(modal) << "the trouble-code window's freeze-frame button";
    codes->hide();
}

TEST_F(MainWindow, TheAdaptationNoticesReachTheProgramsMapBox) {
    CreateProgramForms(*form);
    auto* adaptation = dynamic_cast<TFormAutoAdaptacja*>(FindProgramWindow("TFormAutoAdaptacja"));
    auto* mapBox = dynamic_cast<TFormMsgBoxMapaNieZebrana*>(FindProgramWindow("TFormMsgBoxMapaNieZebrana"));
    ASSERT_NE(adaptation, nullptr);
    ASSERT_NE(mapBox, nullptr);
    // A generation-7 controller with the UVO II adaptation on and a petrol map not collected.
    auto v7 = std::make_shared<TVark_v7>(nullptr, "");
    v7->Initialize(nullptr);
    TAVirtualVarkScalarParam* uvo2 = nullptr;
    ASSERT_TRUE(v7->GetScalarParam(Par_Mapa_Adaptacja3dWlaczona, uvo2) && uvo2 != nullptr);
    uvo2->SetValue(1.0);
    adaptation->SetVirtualVark(v7);
    mapBox->SetVirtualVark(v7);

    // After a connection, switching the assistant on tells which part of the petrol map is missing.
    adaptation->GetGuiLogic().OnConnected();
    adaptation->GetGuiLogic().OnAssistantValueSet(1.0);
    EXPECT_TRUE(mapBox->isVisible());
    EXPECT_FALSE(mapBox->RichEdit1->toPlainText().isEmpty());
    mapBox->close();
}

TEST_F(MainWindow, TheRecorderTabsUpdateButtonOpensTheProgramsUpdateWindow) {
    CreateProgramForms(*form);
    QWidget* update = FindProgramWidget("TFormAktualizacjaRejestratora");
    ASSERT_NE(form->Recorder(), nullptr);
    ASSERT_NE(update, nullptr);
    bool modal = false;
    QTimer::singleShot(0, update, [&] {
        modal = update->isVisible() && update->isModal();
        update->close();
    });
    form->Recorder()->ButtonAktualizacjaClick();
    EXPECT_TRUE(modal);
}

} // namespace
} // namespace mainwindow
