// The whole program on the simulated controller, with the map chart's 3D look on an X server:
// a correction raised with Ctrl+Shift+Up on the 3D correction view, and still waiting to be
// written, reaches the controller through a change of language made within the write's second,
// with the cell and its text as they were shown.

#include "ProgramRig.h"
#include "RunEventsUntil.h"
#include "TEditableMapPoint.h"
#include "TFrameWykresMap.h"
#include "TGuiWykresMap.h"
#include "TQtMapChart.h"
#include "TVVTransmissionCombinedPacket_v2.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QCustom3DLabel>

namespace program {
namespace {

constexpr std::size_t kCorrectionAt = 647; // 1210, 338 cells, the column running fastest
constexpr std::uint8_t kCorrectionRequest = 0x3E;
// The cell the surface's cursor starts on: 10.0 ms and 3000 rpm.
constexpr int kCursorCell = 6 * 26 + 10;

class CorrectionViewOfTheProgram : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs on an X server (xvfb-run)";
        ASSERT_NO_FATAL_FAILURE(rig.StartAndConnect());
        rig.form->resize(975, 592);
        ASSERT_TRUE(rig.form->SelectPage(rig.form->TabMapa));
        rig.form->TabControlMapy->setCurrentIndex(0);
        Frame().Button3DView->click();
        rig.RunFor(1500); // the swing into 3D
        ASSERT_TRUE(Chart().GetViewChanger().Is3DView());
        ASSERT_NE(Frame().ChartMap->Graph3D(), nullptr);
        // Tab: from the curve to the cells.
        Key(Qt::Key_Tab, Qt::NoModifier);
        ASSERT_EQ(Chart().GetEditMode(), TGuiWykresMap::emCells);
        rig.sim.ClearRequests();
    }

    [[nodiscard]] TFrameWykresMap& Frame() const { return *rig.form->MapChart(); }
    [[nodiscard]] TGuiWykresMap& Chart() const { return Frame().GetGuiLogic(); }
    [[nodiscard]] double Cell() const { return Chart().GetCorrectionMapPoints()[kCursorCell]->GetValue(); }
    /// The texts of the 3D graph that give a cell's correction in percent.
    [[nodiscard]] std::string PercentTexts() const {
        QCoreApplication::processEvents();
        QStringList texts;
        for (QCustom3DItem* item : Frame().ChartMap->Graph3D()->customItems()) {
            if (const auto* label = qobject_cast<QCustom3DLabel*>(item);
                label != nullptr && label->isVisible()) {
                if (label->text().endsWith(QStringLiteral("[%]"))) {
                    texts << label->text();
                }
            }
        }
        return texts.join(QStringLiteral(" | ")).toStdString();
    }
    /// A key pressed on the 3D graph.
    void Key(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(Frame().ChartMap->Graph3D(), &event);
    }

    ProgramRig rig{GetParam()};
};

TEST_P(CorrectionViewOfTheProgram, ARaisedCellReachesTheControllerThroughAChangeOfLanguage) {
    const std::uint8_t byte = rig.sim.ImageByte(kCorrectionAt + kCursorCell);
    Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NEAR(Cell(), 10.0, 0.5);
    rig.RunFor(100);
    const std::string shown = PercentTexts();
    ASSERT_NE(shown.find("10,0[ms] 3000[rpm] 10[%]"), std::string::npos) << shown;
    rig.RunFor(300);
    rig.ChooseLanguage("English");
    rig.RunFor(100);
    EXPECT_NEAR(Cell(), 10.0, 0.5) << "the cell as raised";
    EXPECT_EQ(PercentTexts(), shown) << "the cell's text as before";
    rig.RunFor(1500);
    EXPECT_EQ(rig.RequestsOf(kCorrectionRequest), 1);
    EXPECT_NE(rig.sim.ImageByte(kCorrectionAt + kCursorCell), byte) << "the controller holds the edit";
    (void)rig.Model()->GetSettingsReadPacket()->Enqueue();
    rig.RunFor(1000);
    EXPECT_NEAR(Cell(), 10.0, 0.5) << "as the controller holds it";
}

// A cell the technician moved the selection to (a row up, 3500 rpm) stays selected through a
// change of language: the same cell, its text as before, and the keys go on raising it without a
// click on the surface, although the Language menu took the keyboard from the graph's window and
// left the program's window with it and no widget to give it to.
TEST_P(CorrectionViewOfTheProgram, TheSelectionAndItsKeysSurviveAChangeOfLanguage) {
    constexpr int kRowUp = kCursorCell + 26;
    const auto cell = [this](int index) { return Chart().GetCorrectionMapPoints()[index]->GetValue(); };
    const std::uint8_t byte = rig.sim.ImageByte(kCorrectionAt + kRowUp);
    // The graph's window has the keyboard, as a click on the surface gives it.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(Frame().ChartMap->Graph3D(), &focus);
    Key(Qt::Key_Up, Qt::NoModifier);
    Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NEAR(cell(kRowUp), 20.0, 0.5);
    // The outline's text is drawn anew once the burst of changes is over.
    const std::string shown = "10,0[ms] 3500[rpm] 20[%]";
    ASSERT_TRUE(RunEventsUntil([&] { return PercentTexts() == shown; }, [this] { rig.clock.Advance(2); },
                               std::chrono::seconds(2)))
        << PercentTexts();
    rig.ChooseLanguage("English");
    // The menu closed: the keyboard is the program's window's, and no widget of it has it.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    rig.RunFor(100);
    EXPECT_EQ(PercentTexts(), shown) << "the same cell selected, its text as before";
    EXPECT_EQ(Chart().GetEditMode(), TGuiWykresMap::emCells) << "the keys still edit the cells";
    QKeyEvent raise(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(rig.form->window()->windowHandle(), nullptr);
    QApplication::sendEvent(rig.form->window()->windowHandle(), &raise);
    EXPECT_NEAR(cell(kRowUp), 30.0, 0.5) << "a further step raises the same cell";
    EXPECT_NEAR(cell(kCursorCell), 0.0, 0.5) << "and no other";
    EXPECT_TRUE(RunEventsUntil([this] { return PercentTexts() == "10,0[ms] 3500[rpm] 30[%]"; },
                               [this] { rig.clock.Advance(2); }, std::chrono::seconds(2)))
        << PercentTexts();
    rig.RunFor(1500);
    EXPECT_GE(rig.RequestsOf(kCorrectionRequest), 1);
    EXPECT_NE(rig.sim.ImageByte(kCorrectionAt + kRowUp), byte) << "the controller holds the edit";
    (void)rig.Model()->GetSettingsReadPacket()->Enqueue();
    rig.RunFor(1000);
    EXPECT_NEAR(cell(kRowUp), 30.0, 0.5) << "as the controller holds it";
    EXPECT_NEAR(cell(kCursorCell), 0.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Generations, CorrectionViewOfTheProgram, testing::Values(2, 4),
                         [](const testing::TestParamInfo<int>& generation) {
                             return "Generation" + std::to_string(generation.param);
                         });

} // namespace
} // namespace program
