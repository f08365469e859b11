// The rpm-correction grid on a model answered by the simulated controller, as a view of the map
// chart's correction map: texts, colours, axes, cursor, deviation view and its editing (keys,
// clipboard, axis editor, lock menu).

#include "LivePace.h"
#include "MessageBoxFlags.h"
#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TGuiWykresMap.h"
#include "TKontrolerVark_v4.h"
#include "TRpmGridText.h"
#include "TVark_v7.h"
#include "Translate.h"
#include "WindowOnSimulatorRig.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Offsets into the simulated controller's memory image. The map has 13 rows of 26 cells, 338 in
// all: the correction takes one byte per cell, the lock map one bit per cell, so 43 bytes (338 / 8
// rounded up).
constexpr std::size_t kCorrectionAt = 647; // 1210, 338 values
constexpr std::size_t kLockMapAt = 1350;   // 1230, 338 bits
// Request codes by which FramesOfCommand() counts the writes of each map; the tests use them to
// tell one write of a whole map from several, or from none.
constexpr std::uint8_t kLockMapRequest = 95;
constexpr std::uint8_t kCorrectionRequest = 0x3E;

TEST(RpmGridArithmetic, CursorCellsOnTheDefaultAxes) {
    std::vector<double> times;
    for (int i = 0; i < 26; ++i) {
        times.push_back(i);
    }
    std::vector<double> speeds;
    for (int k = 0; k < 13; ++k) {
        speeds.push_back(500.0 * k);
    }
    // Column 0 holds the labels, so point i lies in column i + 1 and a result of 0 means no cell.
    // A value just below a point already counts as that point: 2.96 is taken as 3 and gives column
    // 4, 2.94 is not and gives column 3. Times beyond the last point stay in column 26.
    const std::vector<std::pair<double, int>> columns = {
        {3.0, 4}, {2.96, 4}, {2.94, 3}, {30.0, 26}, {0.0, 0}};
    for (const auto& [t, column] : columns) {
        EXPECT_EQ(rpmgrid::CursorColumn(t, times), column) << t;
    }
    // The rows run downwards from the highest speed, so point k lies in row 13 - k. 800 rpm lies
    // between 500 and 1000 and belongs to the lower point, k = 1, hence row 12; 6500 stays in the
    // top row, and a standing engine gives 0, no row.
    EXPECT_EQ(rpmgrid::CursorRow(800.0, speeds), 12);
    EXPECT_EQ(rpmgrid::CursorRow(6500.0, speeds), 1);
    EXPECT_EQ(rpmgrid::CursorRow(0.0, speeds), 0);
    EXPECT_EQ(rpmgrid::FirstColumnWidth(599), 66);
    EXPECT_EQ(rpmgrid::FirstColumnWidth(500), 60);
}

TEST(RpmGridArithmetic, NumbersUseTheGridsCommaOnly) {
    EXPECT_EQ(rpmgrid::Format(12.5, 1), "12,5");
    // A small negative value that rounds to zero must not appear as "-0".
    EXPECT_EQ(rpmgrid::Format(-0.4, 0), "0");
    EXPECT_EQ(rpmgrid::Parse("0,3"), 0.3);
    EXPECT_EQ(rpmgrid::Parse("70"), 70.0);
    // A dot is refused although Format() and Parse() work on doubles: the comma is the one decimal
    // sign here, whatever the locale. The other texts are a word, an empty text, a second comma
    // and a sign without digits.
    for (const char* bad : {"abc", "1.5", "", "1,2,3", "-"}) {
        EXPECT_FALSE(rpmgrid::Parse(bad).has_value()) << bad;
    }
    EXPECT_EQ(QLocale().decimalPoint(), QLocale::system().decimalPoint())
        << "the program's locale is untouched";
    // Tabs and spaces both separate fields, and neither a run of them nor one at the start or end
    // of a line makes an empty field. Quotes keep the space in "3 4" together, and a doubled quote
    // inside quotes stands for one.
    const std::vector<QStringList> lines = rpmgrid::SplitBlock("1\t2\t\r\n \"3 4\"  \"a\"\"b\"\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (QStringList{"1", "2"}));
    EXPECT_EQ(lines[1], (QStringList{"3 4", "a\"b"}));
}

// Puts the chart and the grid on one simulated controller, so that an edit in the grid can be
// followed through the chart's map to the controller's bytes and back. The base depends on the
// template parameters, so its members must be reached through this-> or they are not found.
template <class TModel, int kGeneration> class RpmGridOn : public WindowOnSimulator<TModel, kGeneration> {
protected:
    void SetUp() override {
        WindowOnSimulator<TModel, kGeneration>::SetUp();
        // An ASSERT that fails in the base's SetUp() leaves just that function, so without this
        // check the windows would be built on a model that never got ready.
        if (this->HasFatalFailure()) {
            return;
        }
        // Texts become their key in brackets, so a test can recognise a message without its
        // wording. Key 487 gets a placeholder instead, which shows what the program fills in.
        SetTranslateHook(
            [](const std::string& key) { return key == "487" ? std::string("bad %1") : "[" + key + "]"; });
        // The dialog box takes over the presenter; the raw pointer is kept to prepare answers and
        // read the recorded boxes, and must not be used once TearDown() has replaced the dialog
        // box.
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        this->Logic().AllowWriting();
        // The pointer handed to the grid below points at the chart's map but shares ownership of
        // the chart, so the map cannot disappear while the grid holds it.
        chart = std::make_shared<TGuiWykresMap>(false);
        frame = std::make_unique<TFrameKorekcjaOdObrotow>(nullptr);
        // As the main window hands the grid the chart's correction map.
        frame->GetGuiLogic().SetCorrectionMap(
            [this] { return std::shared_ptr<TEditableMap_v2>(chart, chart->GetEditableMap()); });
        frame->resize(640, 360);
        frame->SetVirtualVark(this->Shared());
        chart->SetVirtualVark(this->Shared());
        // A flat map that the controller then reports with a few values.
        TBytes cells(338, 128);
        // Byte 128 stands for 128 × 0.78125 - 99.955 = 0.045 %, which the grid shows as 0. The log
        // is cleared afterwards so that a test counts just the frames it causes itself.
        this->ControllerSettings(kCorrectionAt, cells);
        this->port->ClearLog();
    }
    // The frame goes before the chart whose map it edits. The dialog box and the translation hook
    // are shared by the whole program, so they are put back for the tests that follow.
    void TearDown() override {
        frame.reset();
        chart.reset();
        SetDialogBox(nullptr);
        SetTranslateHook({});
    }
    void ProcessWindows() override {
        chart->Process();
        // Most tests never show the frame, and this way of refreshing would then leave its logic
        // out; they use the plain Process() below instead.
        if (programRefresh) {
            (void)frame->ProcessLeavingUnseenControls();
        } else {
            frame->Process();
        }
    }
    [[nodiscard]] TGuiKorekcjaOdObrotow& Grid() const { return frame->GetGuiLogic(); }
    [[nodiscard]] TEditableMap_v2& Map() const { return *chart->GetEditableMap(); }
    // Takes the column first, as the grid's own methods do, while QTableWidget takes the row
    // first. A cell that has no item reads as an empty text.
    [[nodiscard]] QString Text(int c, int r) const {
        const QTableWidgetItem* item = frame->StringGrid->item(r, c);
        return item != nullptr ? item->text() : QString();
    }
    /// What the edits asked of a grid cell (the cell holds what its byte will stand for).
    [[nodiscard]] double Cell(int c, int r) const {
        // The map counts its cells from the lowest rpm, the grid's bottom row. Grid cell (1, 13)
        // is map cell 0, (10, 5) is 8 × 26 + 9 = 217 and (26, 1) is 337. Labels, column 0 or row
        // 0, have no map cell and must not be passed.
        return Map().GetPoints()[static_cast<std::size_t>((13 - r) * 26 + c - 1)]->GetRequestedValue();
    }
    // Sets the point without telling the map's listeners; a test that looks at texts or colours
    // calls Map().NotifyAll() afterwards. Several cells can so be set with one notification.
    void SetCell(int c, int r, double value) {
        Map().GetPoints()[static_cast<std::size_t>((13 - r) * 26 + c - 1)]->SetValue(value);
    }
    // sendEvent() delivers at once, so the edit has been made when this returns; writing it to the
    // controller still needs ticks.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(frame->StringGrid, &event);
    }
    // Application ticks of 20 ms for the given time, the windows refreshed before each.
    void RunFor(TMillis ms) {
        // Runs ms / 20 ticks, rounded up: 1300 ms give 65. The windows are refreshed once more
        // after the last tick so that they show what it brought.
        for (TMillis t = 0; t < ms; t += 20) {
            ProcessWindows();
            this->Tick(20);
        }
        ProcessWindows();
    }

    /// The frame refreshed as the program does it, leaving it out while nobody sees it.
    bool programRefresh = false;
    RecordingDialogPresenter* presenter = nullptr;
    std::shared_ptr<TGuiWykresMap> chart;
    std::unique_ptr<TFrameKorekcjaOdObrotow> frame;
};

// TEST_F builds names from the fixture's name, so the template needs a plain class for each
// generation.
class RpmGridV2 : public RpmGridOn<TVark_v2, 2> {};

TEST_F(RpmGridV2, ShowsTheDefaultAxesAndTheMapsValuesInPaletteColours) {
    EXPECT_EQ(Text(0, 0), "RPM\\[ms]");
    EXPECT_EQ(Text(1, 0), "0");
    EXPECT_EQ(Text(26, 0), "25");
    EXPECT_EQ(Text(0, 1), "6000");
    EXPECT_EQ(Text(0, 13), "0");
    // Index 13 is zero, with 13 colours on either side for 50 %, about 3.85 % each. A step that
    // has begun counts in full: 1 gives 13 + 1, 4 gives 13 + 2 and 50 gives 13 + 13.
    const std::vector<std::pair<double, int>> cases = {{-50, 0}, {-1, 12}, {0, 13},
                                                       {1, 14},  {4, 15},  {50, 26}};
    int c = 1;
    for (const auto& [value, index] : cases) {
        SetCell(c++, 5, value);
    }
    Map().NotifyAll();
    c = 1;
    for (const auto& [value, index] : cases) {
        EXPECT_EQ(Grid().CellColour(c, 5), Grid().Palette()[static_cast<std::size_t>(index)]) << value;
        EXPECT_EQ(Text(c, 5), QString::number(value));
        ++c;
    }
    EXPECT_EQ(Grid().Palette().size(), 27u);
}

TEST_F(RpmGridV2, ColoursComeFromThePaletteItselfAtEveryBindWhileTheChartsSurfaceIsGreyed) {
    // The palette's own values (red, green, blue), green through near-white to red.
    const int rgb[27][3] = {
        {0, 180, 0},     {0, 210, 0},     {0, 230, 0},     {0, 250, 0},     {25, 250, 25},   {50, 250, 50},
        {75, 250, 75},   {100, 250, 100}, {125, 250, 125}, {150, 250, 150}, {175, 250, 175}, {200, 250, 200},
        {225, 250, 225}, {250, 250, 250}, {250, 225, 225}, {250, 200, 200}, {250, 175, 175}, {250, 150, 150},
        {250, 125, 125}, {250, 100, 100}, {250, 75, 75},   {250, 50, 50},   {250, 25, 25},   {250, 0, 0},
        {230, 0, 0},     {210, 0, 0},     {180, 0, 0}};
    // TColor holds red in the lowest byte, then green, then blue: entry 20, (250, 75, 75), becomes
    // 0x4B4BFA.
    const auto colour = [&rgb](int index) {
        return static_cast<TColor>(rgb[index][0] | rgb[index][1] << 8 | rgb[index][2] << 16);
    };
    // Bound twice, because a palette altered by the first bind would show up only in the colours
    // after the second.
    for (int bind = 1; bind <= 2; ++bind) {
        SCOPED_TRACE(testing::Message() << "bind " << bind);
        // A new connection binds every window; the chart's surface stays greyed meanwhile.
        frame->SetVirtualVark(Shared());
        chart->SetVirtualVark(Shared());
        ASSERT_FALSE(chart->SurfaceGreying.IsActive());
        SetCell(3, 4, 25.0);
        SetCell(4, 4, -25.0);
        SetCell(5, 4, 0.0);
        Map().NotifyAll();
        EXPECT_EQ(Grid().CellColour(3, 4), colour(20)) << "250,75,75";
        EXPECT_EQ(Grid().CellColour(4, 4), colour(6));
        EXPECT_EQ(Grid().CellColour(5, 4), colour(13));
        ASSERT_EQ(Grid().Palette().size(), 27u);
        for (int i = 0; i < 27; ++i) {
            EXPECT_EQ(Grid().Palette()[static_cast<std::size_t>(i)], colour(i)) << i;
        }
    }
}

TEST_F(RpmGridV2, AnEditBetweenTheChartsWriteAndItsEchoIsWrittenInTurn) {
    frame->CheckBoxZmieniajSasiednie->setChecked(false);
    Grid().SetSelection({10, 5, 10, 5}); // map cell 8 × 26 + 9
    Press(Qt::Key_Up, Qt::ControlModifier);
    // Until the chart has written, stopping before the cycle that reports the echo.
    for (int i = 0; i < 100 && !Par(1210).IsTransferRequested(); ++i) {
        // The tick comes before the refresh, the other way round than in RunFor(), so the loop
        // ends right after the chart has asked for the transfer and before a tick can bring the
        // echo. It gives up after 100 rounds, 2 s; the ASSERT below catches that.
        Tick(20);
        ProcessWindows();
    }
    ASSERT_TRUE(Par(1210).IsTransferRequested());
    Press(Qt::Key_Up, Qt::ControlModifier);
    RunFor(1300);
    // One frame for each edit: the echo of the first, which still holds 1 %, must neither put the
    // cell back nor count as the answer to the second.
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 2);
    // (2 + 99.955) / 0.78125 is 130.5024, which rounds to byte 131. That byte stands for 2.39 %,
    // shown as 2.
    EXPECT_EQ(sim.ImageByte(kCorrectionAt + 8 * 26 + 9), 128 + 3) << "2 %, as the grid shows";
    EXPECT_EQ(Text(10, 5), "2");
}

// Every cell shows the value the controller holds for it, the one its byte stands for: after
// edits that spread to the neighbours, while their write waits, once it is written and after
// a reconnection. Bytes beyond the cells' range that no edit touched go back as they came.
TEST_F(RpmGridV2, EveryCellShowsTheValueItsByteStandsFor) {
    const auto texts = [this] {
        QStringList all;
        for (int r = 1; r < 14; ++r) {
            for (int c = 1; c < 27; ++c) {
                all << Text(c, r);
            }
        }
        return all.join(' ').toStdString();
    };
    // The cells that show anything else than what the controller holds for them.
    const auto notAsHeld = [this] {
        // Compares with the simulator's image rather than the model, so a value that exists in the
        // program alone is found too. It gathers all differing cells in one text, empty when there
        // are none, so that a failure names each of them.
        std::string found;
        for (int r = 1; r < 14; ++r) {
            for (int c = 1; c < 27; ++c) {
                const std::uint8_t byte =
                    sim.ImageByte(kCorrectionAt + static_cast<std::size_t>((13 - r) * 26 + c - 1));
                const QString held = rpmgrid::Format(byte * 0.78125 - 99.955, 0);
                if (Text(c, r) != held) {
                    found += QString("(%1, %2) shows %3 for %4; ")
                                 .arg(c)
                                 .arg(r)
                                 .arg(Text(c, r), held)
                                 .toStdString();
                }
            }
        }
        return found;
    };
    TBytes cells(338, 128);
    // Both corner bytes stand for values outside the ±50 % that an edit can reach, and both lie
    // far from the edited cell. If the whole map were limited when it is written, they would
    // change.
    cells[0] = 40;    // -68.7 %
    cells[337] = 200; // 56.3 %
    ControllerSettings(kCorrectionAt, cells);
    EXPECT_EQ(notAsHeld(), "");
    EXPECT_EQ(Text(1, 13), "-69");

    ASSERT_TRUE(frame->CheckBoxZmieniajSasiednie->isChecked());
    Grid().SetSelection({10, 5, 10, 5}); // map cell 8 × 26 + 9
    for (int i = 0; i < 3; ++i) {
        Press(Qt::Key_Up, Qt::ControlModifier);
    }
    // Taken before any tick, while the edit still waits, to show that writing and reading back
    // does not alter a text the user has already seen.
    const std::string edited = texts();
    RunFor(1300);
    EXPECT_EQ(sim.ImageByte(kCorrectionAt + 8 * 26 + 9), 132) << "3 %";
    EXPECT_EQ(sim.ImageByte(kCorrectionAt + 8 * 26 + 8), 131) << "3 x 0.875 %";
    EXPECT_EQ(sim.ImageByte(kCorrectionAt + 0), 40);
    EXPECT_EQ(sim.ImageByte(kCorrectionAt + 337), 200);
    EXPECT_EQ(Text(10, 5), "3");
    // The neighbour was asked for 2.625 %, which would show as 3, but its byte 131 stands for 2.39
    // %; the grid has to show the latter.
    EXPECT_EQ(Text(9, 5), "2");
    EXPECT_EQ(notAsHeld(), "") << "written";
    EXPECT_EQ(texts(), edited) << "the texts before the write were those";

    // After the new connection the image is read again and both windows are bound again, so the
    // texts compared below come from what the controller kept.
    model->Disconnect();
    Connect();
    ReadImage();
    frame->SetVirtualVark(Shared());
    chart->SetVirtualVark(Shared());
    Refresh();
    EXPECT_EQ(notAsHeld(), "") << "after a reconnection";
    EXPECT_EQ(texts(), edited);
}

// Ctrl+Up and Ctrl+Down (with Shift: by 10), alone and with "change neighbouring cells", on a
// map the controller holds beyond the edit range everywhere: a step that cannot take a cell
// further out leaves its byte as it came, a neighbour whose share is 0 keeps its byte, and
// keys that changed nothing write nothing.
TEST_F(RpmGridV2, StepsLeaveTheBytesOfValuesHeldBeyondTheRangeUnlessTheyMoveThemTheirOwnWay) {
    constexpr std::size_t kCentre = 8 * 26 + 9;   // grid cell (10, 5)
    constexpr std::size_t kNear = 8 * 26 + 10;    // (11, 5): a share of 0.875
    constexpr std::size_t kCorner = 10 * 26 + 11; // (12, 3): two columns and rows away, a share of 0
    // One key press on a map filled with a single byte, and the bytes expected once it has been
    // written.
    struct Case {
        std::uint8_t held; // every cell's byte
        int key;
        bool shift;
        int centre; // bytes afterwards
        int near;   // with neighbours; alone it keeps its byte
    };
    // A value beyond the range counts as the nearest limit before the step. Byte 40 is -68.7 %: Up
    // starts from -50 and gives -49 %, (-49 + 99.955) / 0.78125 = 65.2, byte 65. With Shift the
    // centre goes to -40 %, byte 77, and the neighbour by 0.875 × 10 to -41.25 %, byte 75. Down
    // would lead further out, so byte 40 stays; it is not pulled to the limit.
    const Case cases[] = {
        {40, Qt::Key_Up, false, 65, 65},      {40, Qt::Key_Up, true, 77, 75},
        {40, Qt::Key_Down, false, 40, 40},    {40, Qt::Key_Down, true, 40, 40},
        {200, Qt::Key_Up, false, 200, 200},   {200, Qt::Key_Up, true, 200, 200},
        {200, Qt::Key_Down, false, 191, 191}, {200, Qt::Key_Down, true, 179, 181},
        {250, Qt::Key_Up, false, 250, 250},   {250, Qt::Key_Up, true, 250, 250},
        {250, Qt::Key_Down, false, 191, 191}, {250, Qt::Key_Down, true, 179, 181},
    };
    for (const bool neighbours : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "byte " << int{c.held} << " Ctrl+" << (c.shift ? "Shift+" : "")
                                            << (c.key == Qt::Key_Up ? "Up" : "Down")
                                            << (neighbours ? " with neighbours" : " alone"));
            // The whole map is filled anew and the log cleared for each case, so neither bytes nor
            // frames carry over from the case before.
            ControllerSettings(kCorrectionAt, TBytes(338, c.held));
            port->ClearLog();
            frame->CheckBoxZmieniajSasiednie->setChecked(neighbours);
            Grid().SetSelection({10, 5, 10, 5});
            Press(c.key, Qt::ControlModifier | (c.shift ? Qt::ShiftModifier : Qt::NoModifier));
            RunFor(1300);
            EXPECT_EQ(sim.ImageByte(kCorrectionAt + kCentre), c.centre);
            EXPECT_EQ(sim.ImageByte(kCorrectionAt + kNear), neighbours ? c.near : c.held);
            EXPECT_EQ(sim.ImageByte(kCorrectionAt + kCorner), c.held);
            EXPECT_EQ(sim.ImageByte(kCorrectionAt + 0), c.held);
            EXPECT_EQ(Text(10, 5), rpmgrid::Format(c.centre * 0.78125 - 99.955, 0));
            // The centre alone decides whether a frame is due: in no case listed does the
            // neighbour change while the centre stays.
            const bool changed = c.centre != c.held;
            EXPECT_EQ(FramesOfCommand(kCorrectionRequest), changed ? 1 : 0);
        }
    }
}

// The operating point is marked only while the live values are the engine's: a lost link or
// a disconnection takes it away, and the first live answer of a new connection brings it back.
TEST_F(RpmGridV2, NoOperatingPointIsMarkedWithoutTheController) {
    // The cursor's column and row are 0 when there is no cell, so both must be above 0 for a mark.
    const auto marked = [this] { return Grid().CursorColumn() > 0 && Grid().CursorRow() > 0; };
    // Byte 6 carries tenths of a millisecond and byte 38 hundreds of rpm. After the answer a whole
    // beat is let pass, because the cursor may hold a change back until the next beat.
    const auto liveAnswer = [this] {
        sim.SetLiveByte(6, 30);  // 3.0 ms of petrol
        sim.SetLiveByte(38, 20); // 2000 rpm
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
        Tick(kLivePaceMs);
        ProcessWindows();
    };
    // Both ways of losing the controller must clear the mark at the next refresh, without waiting
    // for a beat.
    for (const char* how : {"disconnected", "the cable pulled"}) {
        SCOPED_TRACE(how);
        liveAnswer();
        ASSERT_TRUE(marked());
        if (std::string(how) == "disconnected") {
            model->Disconnect();
        } else {
            port->Close();
        }
        ProcessWindows();
        EXPECT_FALSE(marked());
        // The model may still hold the injection time and rpm of the old connection, so a new
        // connection and newly bound windows are not enough to mark a cell; an answer has to come
        // first.
        Connect();
        frame->SetVirtualVark(Shared());
        chart->SetVirtualVark(Shared());
        ProcessWindows();
        EXPECT_FALSE(marked()) << "the last live values are not the engine's yet";
    }
    liveAnswer();
    EXPECT_TRUE(marked());
}

// A running engine changes the operating point with every live answer, more often than the
// eye follows it: the cursor's cell follows at the live values' pace. The first change of a
// beat moves it at once; a second change in the same beat waits for the next one and is then
// shown with no further answer.
TEST_F(RpmGridV2, TheLiveCursorMovesAtTheLivePaceOfFiveTimesASecond) {
    const auto cell = [this] { return std::pair{Grid().CursorColumn(), Grid().CursorRow()}; };
    // Lets the simulated engine report a speed in hundreds of rpm, 8 for 800, and brings the
    // answer into the model and the windows.
    const auto rpm = [this](int hundreds) {
        sim.SetLiveByte(38, static_cast<std::uint8_t>(hundreds));
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
    };
    sim.SetLiveByte(6, 30); // 3.0 ms of petrol
    rpm(8);
    // Nothing waits any more.
    Tick(kLivePaceMs);
    ProcessWindows();
    // Moves the clock to the start of the next beat. With beats of 200 ms, a time of 450 gives (2
    // + 1) × 200 = 600.
    clock.Set((clock.NowMs() / kLivePaceMs + 1) * kLivePaceMs);
    rpm(20);
    // Makes sure the refresh has not used up the beat; otherwise the next change would fall into a
    // new one and be drawn at once, for the wrong reason.
    ASSERT_LT(clock.NowMs() % kLivePaceMs, kLivePaceMs / 2);
    // The row the present rpm calls for, worked out apart from the cursor, so that the two can
    // differ while a change waits.
    const auto row = [this] { return rpmgrid::CursorRow(Par(1030).GetValue(), Grid().RpmAxis()); };
    ASSERT_GT(Grid().CursorColumn(), 0);
    const int rowOf2000 = row();
    EXPECT_EQ(Grid().CursorRow(), rowOf2000) << Par(1030).GetValue();
    rpm(40);
    // The new speed must belong to another row, or the check that the cursor stayed put would
    // prove nothing.
    ASSERT_NE(row(), rowOf2000);
    EXPECT_EQ(Grid().CursorRow(), rowOf2000);
    // Nothing but the clock moves on here, no new answer is requested: the waiting change has to
    // appear by itself.
    clock.Set((clock.NowMs() / kLivePaceMs + 1) * kLivePaceMs);
    ProcessWindows();
    EXPECT_EQ(Grid().CursorRow(), row()) << Par(1030).GetValue();

    sim.SetRunningEngine(true);
    int moves = 0;
    // Twenty answers are requested in 2 s, while the windows are refreshed a hundred times.
    // Comparing the cell before and after each refresh counts the moves that a user could see.
    for (TMillis t = 0; t < 2000; t += 20) {
        if (t % 100 == 0) {
            (void)model->RequestLiveData();
        }
        const auto before = cell();
        ProcessWindows();
        moves += cell() != before ? 1 : 0;
        Tick(20);
    }
    sim.SetRunningEngine(false);
    // At five beats a second, 2 s touch at most 11 beats when the run starts in the middle of one,
    // and each beat allows one move.
    EXPECT_LE(moves, 11);
    // And it ends on the last answer's cell.
    Refresh();
    // A change from the last answer may still be waiting; a full beat later it has to be shown, or
    // the cursor would stop on an older cell.
    clock.Advance(kLivePaceMs);
    ProcessWindows();
    EXPECT_EQ(Grid().CursorRow(), row());
    EXPECT_EQ(Grid().CursorColumn(), rpmgrid::CursorColumn(Par(1010).GetValue(), Grid().InjectionTimeAxis()));
}

TEST_F(RpmGridV2, CopiesBlocksWithTabsAndLineEnds) {
    SetCell(2, 1, 1);
    SetCell(3, 1, -2);
    SetCell(4, 2, 7);
    Map().NotifyAll();
    Grid().SetSelection({2, 1, 4, 2});
    Press(Qt::Key_C, Qt::ControlModifier);
    // A tab follows each cell and the line ends after it, top row first.
    EXPECT_EQ(QApplication::clipboard()->text(), "1\t-2\t0\t\r\n0\t0\t7\t\r\n");
    // A block that reaches the grid's last column, 26, has no tab before its line ends.
    Grid().SetSelection({24, 1, 26, 1});
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "0\t0\t0\r\n");
}

TEST_F(RpmGridV2, PasteTakesTheWholeBlockOrNothing) {
    int notified = 0;
    // Counts the map's change notifications: a paste of many cells should give one, a refused
    // paste none.
    struct Counter {
        int* count;
        void Hit(void*) { ++*count; }
    } counter{&notified};
    Map().OnOutputChanged.Add(&counter, &Counter::Hit);
    SetCell(8, 3, 9);
    Grid().SetSelection({5, 3, 5, 3});
    // The single selected cell is the top left corner; the block's own size, three columns by two
    // rows, decides how far the paste reaches. 70 is limited to 50, and 0,3 comes out as 0.
    QApplication::clipboard()->setText("70\t0,3\t-4\r\n1\t2\t3\r\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(notified, 1);
    EXPECT_DOUBLE_EQ(Cell(5, 3), 50.0);
    EXPECT_DOUBLE_EQ(Cell(6, 3), 0.0);
    EXPECT_DOUBLE_EQ(Cell(7, 3), -4.0);
    EXPECT_DOUBLE_EQ(Cell(7, 4), 3.0);
    EXPECT_DOUBLE_EQ(Cell(8, 3), 9.0) << "a cell outside the block keeps its value";
    EXPECT_EQ(Text(5, 3), "50");

    // The first line is valid and must still not be applied, so the whole text has to be read
    // before the first cell is changed. The space separates two fields, which is why the message
    // names "word" alone.
    QApplication::clipboard()->setText("5\t6\r\n7 word\r\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(notified, 1);
    EXPECT_DOUBLE_EQ(Cell(5, 3), 50.0) << "nothing changed";
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].text, "bad word");
    // The map outlives this local counter and holds its address, so the counter has to be taken
    // off before it goes out of scope.
    Map().OnOutputChanged.Remove(&counter, &Counter::Hit);
}

TEST_F(RpmGridV2, KeyEditsActOnTheGridSelectionAndKeepTheChartsOwn) {
    Map().ClearSelection();
    // Gives the chart a selection of its own, map cell 0, well away from the cells edited through
    // the grid; it is checked again after the key presses.
    Map().SelectRange(0, 0, 0, 0);
    frame->CheckBoxZmieniajSasiednie->setChecked(false);
    Grid().SetSelection({10, 5, 12, 5});
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Cell(10, 5), 1.0);
    EXPECT_DOUBLE_EQ(Cell(12, 5), 1.0);
    EXPECT_DOUBLE_EQ(Cell(13, 5), 0.0);
    EXPECT_DOUBLE_EQ(Cell(10, 4), 0.0);
    Press(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    // The cell stood at 1 after the first key, and Shift makes the step 10: 1 - 10 = -9.
    EXPECT_DOUBLE_EQ(Cell(11, 5), -9.0);
    frame->CheckBoxZmieniajSasiednie->setChecked(true);
    // The row above was still 0, as edits without neighbours had left it alone, so a value above 0
    // there can come only from this step's share.
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_GT(Cell(11, 4), 0.0) << "the neighbours follow";
    Press(Qt::Key_Delete);
    EXPECT_DOUBLE_EQ(Cell(11, 5), 0.0);
    const auto selected = Map().GetSelectedPoints();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->GetIndex(), 0);
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Grid().Selection().Right, 26);
    EXPECT_EQ(Grid().Selection().Bottom, 13);
}

TEST_F(RpmGridV2, LabelsHaveNoEditorAndTheRightButtonNoMenu) {
    // A return of true means the press has been dealt with and the grid must not select a cell;
    // false leaves it to the grid. The arguments are column, row, right button and position.
    EXPECT_TRUE(Grid().OnGridMouseDown(0, 5, false, {}));
    EXPECT_TRUE(Grid().AxisEditor()->isHidden()) << "generation 2 has fixed axes";
    EXPECT_TRUE(Grid().OnGridMouseDown(5, 5, true, QPoint(10, 10)));
    EXPECT_FALSE(Grid().LockMenu()->isVisible());
    EXPECT_FALSE(Grid().OnGridMouseDown(5, 5, false, {})) << "a data cell is the grid's to select";
}

TEST_F(RpmGridV2, BoxesAreKeptInTheSettingsFileAndHideOnlyTheNumbers) {
    QTemporaryDir folder;
    QSettings ini(folder.filePath("zemo.ini"), QSettings::IniFormat);
    frame->CheckBoxZmieniajSasiednie->setChecked(false);
    frame->CheckBoxWyswietlWartosci->setChecked(false);
    // The file has no values yet, so loading has to switch on both boxes that were just cleared,
    // instead of leaving them as they are.
    Grid().LoadSettings(ini);
    EXPECT_TRUE(frame->CheckBoxZmieniajSasiednie->isChecked()) << "both default to on";
    EXPECT_TRUE(frame->CheckBoxWyswietlWartosci->isChecked());
    frame->CheckBoxWyswietlWartosci->setChecked(false);
    Grid().SaveSettings(ini);
    EXPECT_EQ(ini.value("FormRPMCorrection/ShowValues").toBool(), false);
    EXPECT_EQ(ini.value("FormRPMCorrection/ChangeNeighbour").toBool(), true);
    // Set against the saved state, so that the second load can pass only by really reading the
    // file.
    frame->CheckBoxWyswietlWartosci->setChecked(true);
    Grid().LoadSettings(ini);
    EXPECT_FALSE(Grid().ShowsValues());
    EXPECT_EQ(Text(0, 1), "6000") << "the labels stay";
}

// A controller that holds its own axes. Point i of the injection times is in column i + 1, point k
// of the speeds in row 13 - k, so the 2000 rpm label is row 9. One time, 12.5, has a fraction, to
// bring out the comma.
class RpmGridV4 : public RpmGridOn<TVark_v4, 4> {
protected:
    void SetUp() override {
        RpmGridOn::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::vector<double> times;
        for (int i = 0; i < 26; ++i) {
            times.push_back(i);
        }
        times[3] = 3.0;
        times[4] = 4.0;
        times[5] = 5.0;
        times[12] = 12.5;
        V4().SetInjectionTimeAxis(times);
        std::vector<double> speeds;
        for (int k = 0; k < 13; ++k) {
            speeds.push_back(500.0 * k);
        }
        V4().SetRpmAxis(speeds);
        // The axes are taken and reported back before the log is cleared, so the tests do not
        // count the frames that set them.
        Refresh();
        port->ClearLog();
    }
    // The cast is to a reference, so a model of another generation throws std::bad_cast here
    // instead of giving a null.
    [[nodiscard]] TKontrolerVark_v4& V4() const { return dynamic_cast<TKontrolerVark_v4&>(Logic()); }
    void Type(const QString& text) {
        QLineEdit* editor = Grid().AxisEditor();
        editor->clear();
        for (const QChar ch : text) {
            QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            if (!QApplication::sendEvent(editor, &event) || event.isAccepted()) {
                // typed
            }
        }
    }
};

TEST_F(RpmGridV4, ShowsTheControllersAxesWithACommaAndPlacesTheCursorOnThem) {
    EXPECT_EQ(Text(13, 0), "12,5");
    EXPECT_EQ(Text(0, 1), "6000");
    // The values go straight into the parameters and the cursor is updated directly, without a
    // live answer or a beat to wait for.
    Par(1010).SetValue(12.47);
    Par(1030).SetValue(800);
    Grid().UpdateCursor();
    EXPECT_EQ(Grid().CursorColumn(), 13) << "12.47 ms counts as the point 12.5";
    EXPECT_EQ(Grid().CursorRow(), 12) << "800 rpm";
}

TEST_F(RpmGridV4, UnseenItReadsTheControllersAxesAndOnceSeenPlacesTheCursor) {
    programRefresh = true;
    std::vector<double> times = V4().GetInjectionTimeAxis();
    times[12] = 12.2;
    V4().SetInjectionTimeAxis(times);
    Refresh();
    EXPECT_EQ(Text(13, 0), "12,2") << "the axis editor works from the axes";
    Par(1010).SetValue(12.47);
    Par(1030).SetValue(800);
    // The frame has not been shown yet, so this refresh must leave the cursor alone; after show()
    // the same call places it.
    ProcessWindows();
    EXPECT_NE(Grid().CursorColumn(), 13) << "its logic is left out";
    frame->show();
    ProcessWindows();
    EXPECT_EQ(Grid().CursorColumn(), 13);
    EXPECT_EQ(Grid().CursorRow(), 12);
}

TEST_F(RpmGridV4, AxisEditorLimitsThePointByItsNeighbours) {
    frame->show();
    EXPECT_TRUE(Grid().OnGridMouseDown(5, 0, false, {}));
    ASSERT_FALSE(Grid().AxisEditor()->isHidden());
    EXPECT_EQ(Grid().AxisEditor()->text(), "4,0");
    // Column 5 is point 4, between 3,0 and 5,0. A typed value has to stay 0,1 away from its
    // neighbours, so 9 becomes 4,9.
    Grid().AxisEditor()->setText("9");
    Grid().CommitAxisEditor(false);
    EXPECT_EQ(Text(5, 0), "4,9") << "the label shows the point the axis holds at once";
    Refresh();
    EXPECT_NEAR(V4().GetInjectionTimeAxis()[4], 4.9, 1e-9);
    EXPECT_EQ(Text(5, 0), "4,9");

    // rpm label of 2000 between 2500 and 1500.
    Grid().ShowAxisEditor(0, 9);
    // Here the distance to a neighbour is 100 rpm: 1550 is too near to 1500 and becomes 1600.
    Grid().AxisEditor()->setText("1550");
    Grid().CommitAxisEditor(false);
    Refresh();
    EXPECT_DOUBLE_EQ(V4().GetRpmAxis()[4], 1600.0);

    // The same value again: leaving writes nothing, Enter writes.
    port->ClearLog();
    Grid().ShowAxisEditor(0, 9);
    // True stands for leaving the editor, false for Enter. Leaving with an unchanged value must
    // send nothing, while Enter sends it again, which the number of frames shows.
    Grid().CommitAxisEditor(true);
    Refresh();
    const auto afterLeaving = port->WrittenFrames().size();
    Grid().ShowAxisEditor(0, 9);
    Grid().CommitAxisEditor(false);
    Refresh();
    EXPECT_GT(port->WrittenFrames().size(), afterLeaving);

    // Empty keeps the label; the first and last points have no editor.
    Grid().ShowAxisEditor(0, 9);
    Grid().AxisEditor()->setText("");
    Grid().CommitAxisEditor(false);
    EXPECT_EQ(Text(0, 9), "1600");
    // The press on an end point still counts as dealt with, so the grid selects nothing, but no
    // editor opens.
    EXPECT_TRUE(Grid().OnGridMouseDown(0, 13, false, {}));
    EXPECT_TRUE(Grid().AxisEditor()->isHidden());
    EXPECT_TRUE(Grid().OnGridMouseDown(26, 0, false, {}));
    EXPECT_TRUE(Grid().AxisEditor()->isHidden());
}

TEST_F(RpmGridV4, AxisEditorTakesDigitsAndOneCommaOnly) {
    frame->show();
    Grid().ShowAxisEditor(5, 0);
    QLineEdit* editor = Grid().AxisEditor();
    editor->clear();
    // Sent one key at a time, since the filter works on typed keys: the second comma, the minus,
    // the dot and the x are dropped, and 1 , 2 3 remain.
    for (const char ch : std::string("1,2,-.3x")) {
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
        QApplication::sendEvent(editor, &event);
    }
    EXPECT_EQ(editor->text(), "1,23");
    // setText() goes round the key filter, so a text that is no number can reach the commit, where
    // it must be refused and the label kept.
    editor->setText(",");
    Grid().CommitAxisEditor(false);
    ASSERT_EQ(presenter->boxes.size(), 1u) << "not a number: one error";
    EXPECT_EQ(Text(5, 0), "4,0");
}

TEST_F(RpmGridV4, AfterAnyEditTheLabelsShowWhatTheAxisHolds) {
    frame->show();
    // 9 typed at 4,0 is written as 4.9; typed again and left by a click, it writes nothing.
    for (const bool byLeaving : {false, true}) {
        SCOPED_TRACE(byLeaving ? "left by a click" : "Enter");
        port->ClearLog();
        Grid().ShowAxisEditor(5, 0);
        Grid().AxisEditor()->setText("9");
        Grid().CommitAxisEditor(byLeaving);
        EXPECT_EQ(Text(5, 0), "4,9");
        Refresh();
        EXPECT_EQ(port->WrittenFrames().empty(), byLeaving);
        EXPECT_NEAR(V4().GetInjectionTimeAxis()[4], 4.9, 1e-9);
        EXPECT_EQ(Text(5, 0), "4,9");
    }
    // The next label lies between 4,9 and 6,0.
    Grid().ShowAxisEditor(6, 0);
    // Leaving does write when the limited value differs from the held one: 7 becomes 6,0 - 0,1 =
    // 5,9, and the point was 5,0.
    Grid().AxisEditor()->setText("7");
    Grid().CommitAxisEditor(true);
    EXPECT_EQ(Text(6, 0), "5,9");
    Refresh();
    EXPECT_NEAR(V4().GetInjectionTimeAxis()[5], 5.9, 1e-9);
    EXPECT_EQ(Text(6, 0), "5,9");
}

TEST_F(RpmGridV4, ACellEditStillWaitingWhenAnAxisPointIsWrittenReachesTheController) {
    frame->show();
    frame->CheckBoxZmieniajSasiednie->setChecked(false);
    Grid().SetSelection({10, 5, 10, 5}); // map cell 8 × 26 + 9
    Press(Qt::Key_Up, Qt::ControlModifier);
    // The axis is written while the cell's edit is still waiting; the controller's report of the
    // axis must not reset the map to what the controller holds and lose the edit.
    Grid().ShowAxisEditor(5, 0);
    Grid().AxisEditor()->setText("4,5");
    Grid().CommitAxisEditor(false);
    Refresh(); // the controller takes the axis and reports it
    EXPECT_EQ(Text(5, 0), "4,5");
    RunFor(1300);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
    // (1 + 99.955) / 0.78125 = 129.2 gives byte 129, which stands for 0.83 % and is shown as 1.
    EXPECT_EQ(sim.ImageByte(kCorrectionAt + 8 * 26 + 9), 128 + 1) << "1 %, as the grid shows";
    EXPECT_EQ(Text(10, 5), "1");
}

TEST_F(RpmGridV4, WhatIsNotAFiniteNumberIsRefusedWithOneErrorAndChangesNothing) {
    frame->show();
    // Common number parsers accept these words, and 1e999 is too large for a double. A NaN fails
    // every comparison, so limiting a value to its range need not stop it; it has to be refused
    // when read.
    for (const char* bad : {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999"}) {
        SCOPED_TRACE(bad);
        // Cleared for each text, so the counts 1, 2 and 3 below belong to the paste, the time
        // label and the rpm label in turn.
        presenter->boxes.clear();
        Grid().SetSelection({5, 3, 5, 3});
        // The valid 7 in front shows that one bad field refuses the whole block: its cell stays 0.
        QApplication::clipboard()->setText(QString("7\t%1\r\n").arg(QLatin1String(bad)));
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(presenter->boxes.size(), 1u) << "pasted";
        EXPECT_DOUBLE_EQ(Cell(5, 3), 0.0);
        EXPECT_DOUBLE_EQ(Cell(6, 3), 0.0);

        Grid().ShowAxisEditor(5, 0);
        Grid().AxisEditor()->setText(QLatin1String(bad));
        Grid().CommitAxisEditor(false);
        EXPECT_EQ(presenter->boxes.size(), 2u) << "typed";
        EXPECT_EQ(Text(5, 0), "4,0");
        Grid().ShowAxisEditor(0, 9);
        Grid().AxisEditor()->setText(QLatin1String(bad));
        Grid().CommitAxisEditor(false);
        EXPECT_EQ(presenter->boxes.size(), 3u) << "typed on an rpm label";
        EXPECT_EQ(Text(0, 9), "2000");
    }
    Refresh();
    EXPECT_TRUE(port->WrittenFrames().empty()) << "nothing reaches the controller";
    EXPECT_NEAR(V4().GetInjectionTimeAxis()[4], 4.0, 1e-9);
    EXPECT_NEAR(V4().GetRpmAxis()[4], 2000.0, 1e-9);
    for (int i = 0; i < 338; ++i) {
        EXPECT_TRUE(std::isfinite(Par(1210).GetValueAt(static_cast<unsigned>(i)))) << i;
    }
}

class RpmGridV7 : public RpmGridOn<TVark_v7, 7> {};

TEST_F(RpmGridV7, TheLockMenuWaitsForTheControllerAndWritesAllFlags) {
    // Until the controller has reported its lock map the item stays off, since a write carries the
    // flags of all cells and would replace those not yet known.
    EXPECT_FALSE(Grid().TurnOffItem()->isEnabled());
    TBytes locks(43, 0);
    locks[0] = 0x01; // cell 0 locked
    ControllerSettings(kLockMapAt, locks);
    ASSERT_TRUE(Grid().TurnOffItem()->isEnabled());
    EXPECT_TRUE(Grid().IsLocked(1, 13));
    port->ClearLog();
    // The selection's corners are left, top, right and bottom. Row 13 is the map's first row,
    // giving 0 × 26 + 2 and + 3; row 12 gives 1 × 26 + 2 and + 3.
    Grid().SetSelection({3, 12, 4, 13}); // map cells 2, 3, 28, 29
    Grid().TurnOffItem()->trigger();
    Refresh();
    EXPECT_EQ(FramesOfCommand(kLockMapRequest), 1);
    const TBytes written = sim.ImageBytes(kLockMapAt, 43);
    for (int i = 0; i < 338; ++i) {
        // Cell i is bit i % 8 of byte i / 8, lowest bit first: cell 28 is bit 4 of byte 3. Cell 0
        // was locked before and lies outside the selection; it must stay locked although all bytes
        // are written.
        const bool locked = (written[static_cast<std::size_t>(i / 8)] >> (i % 8) & 1) != 0;
        EXPECT_EQ(locked, i == 0 || i == 2 || i == 3 || i == 28 || i == 29) << i;
    }
    EXPECT_EQ(Text(0, 0), "RPM\\[ms]");
}

TEST_F(RpmGridV7, ClearingAsksFirstAndNoKeepsTheMap) {
    // The answer is prepared before the click, because the question is asked and answered within
    // click() itself.
    presenter->Answer(IDNO);
    SetCell(1, 1, 5);
    Map().NotifyAll();
    frame->ButtonKasujMape->click();
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].text, "[486]");
    // The second button is the default, so pressing Enter without reading does not clear the map.
    EXPECT_TRUE((presenter->boxes[0].flags & MB_DEFBUTTON2) != 0);
    Refresh();
    EXPECT_DOUBLE_EQ(Cell(1, 1), 5.0);
}

TEST_F(RpmGridV7, HomeShowsTheLimitedDeviationOnItsColour) {
    // On gas with a valid deviation of 100 % (the most the parameter holds).
    sim.SetLiveByte(2, 0x01); // the gas valve open
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    // Put in after the live answer has been taken in, so that the refresh cannot replace them. The
    // two ASSERTs below make sure that the conditions for a valid deviation hold before the key is
    // tried.
    Par(808).SetValue(1);
    Par(807).SetValue(100);
    Par(1030).SetValue(800);
    Par(1010).SetValue(3.0);
    Grid().UpdateCursor();
    ASSERT_DOUBLE_EQ(Par(808).GetValue(), 1.0);
    ASSERT_DOUBLE_EQ(Par(1310).GetValue(), 1.0);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    // Sent to the frame and not to the table, unlike the editing keys: holding Home switches the
    // whole view.
    QApplication::sendEvent(frame.get(), &home);
    ProcessWindows();
    EXPECT_TRUE(Grid().DeviationHeld());
    // The shown deviation stops at 99 although the parameter holds 100. It is still beyond the
    // colours' limit of 50, so it takes the last colour, 26.
    EXPECT_DOUBLE_EQ(Grid().Deviation(), 99.0);
    EXPECT_EQ(TGuiWykresMap::ColourIndexOfValue(Grid().Palette(), Grid().Deviation(), 50, -50), 26);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &release);
    ProcessWindows();
    EXPECT_FALSE(Grid().DeviationHeld());
}

} // namespace
