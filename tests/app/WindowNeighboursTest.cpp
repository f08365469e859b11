// The windows meet only where the program builds them: each reaches the neighbours it was
// handed there. A recording opened in the main window's oscilloscope reaches the injection
// times, the map chart and the adaptation window, and closing it takes them back to live data.

#include "MainWindowRig.h"
#include "ProgramForms.h"
#include "TFormAutoAdaptacja.h"
#include "TFrameOscyloskop.h"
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

TEST_F(MainWindow, ARecordingTheOscilloscopeOpensReachesTheWindowsHandedIt) {
    CreateProgramForms(*form);
    TGuiOscyloskop& view = form->Oscilloscope()->GetGuiLogic();
    view.SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    const TFrameWskaznikiCzasuWtr* times = nullptr;
    for (QWidget* child : form->findChildren<QWidget*>()) {
        times = times != nullptr ? times : dynamic_cast<TFrameWskaznikiCzasuWtr*>(child);
    }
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

} // namespace
} // namespace mainwindow
