// The windows meet only where the program builds them: each reaches the neighbours it was
// handed there. A recording opened in the main window's oscilloscope reaches the injection
// times, the map chart and the adaptation window, and closing it takes them back to live data;
// the buttons that open another window open the program's one.

#include "MainWindowRig.h"
#include "ProgramForms.h"
#include "TFormAutoAdaptacja.h"
#include "TFrameCentralka.h"
#include "TFrameOscyloskop.h"
#include "TFrameTabParametryZemo.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TFrameWykresMap.h"
#include "TGuiOscyloskop.h"
#include "TGuiWykresMap.h"
#include "TProgramWindow.h"

#include <QTemporaryDir>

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
    rig.brandController->SetVirtualVark(shared);

    TOscyloskopCore recording;
    (void)recording.Bind(shared);
    for (int i = 0; i < 3; ++i) {
        recording.AddSample();
    }
    QTemporaryDir folder;
    const std::string file = folder.filePath("r.osc").toStdString();
    ASSERT_TRUE(recording.LiveRecording.SaveToFile(file));
    ASSERT_TRUE(view.OpenFile(file));
    const std::shared_ptr<TAVirtualVark> shown = view.GetFileModel();
    EXPECT_TRUE(times->IsFileMode()) << "the injection times show the recording";
    EXPECT_TRUE(maps.FileMode) << "the map chart shows the recording's maps";
    EXPECT_EQ(adaptation->GetKeptModel(), shown) << "the adaptation window shows the recording";

    view.CloseFile();
    EXPECT_FALSE(times->IsFileMode());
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

} // namespace
} // namespace mainwindow
