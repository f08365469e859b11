// The whole program on the simulated controller, as a technician works it: after a settings
// file (chosen from the menu, or written back as an update's restore writes its backup), a
// reconnection or another controller, every map editor shows what the connected controller
// holds, byte for byte, whether a recording is shown or not. An edit still on its way when a
// settings file comes gives way to the file; one the lost link takes away is told.

#include "MessageBoxFlags.h"
#include "ProgramRig.h"
#include "SteadyRecording.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TFormKorekcjeWtr.h"
#include "TFrameKorekcjaOdCisnienia.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TFrameKorekcjaOdTemperatury.h"
#include "TFrameOscyloskop.h"
#include "TFrameWykresMap.h"
#include "TGuiKorekcjaOdObrotow.h"
#include "TGuiOscyloskop.h"
#include "TGuiWykresMap.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TQtMapChart.h"
#include "TSerializacjaDanych.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"
#include "TVVTransmissionCombinedPacket_v2.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTabBar>
#include <QTableWidget>

#include <cmath>
#include <functional>
#include <sstream>
#include <tuple>

namespace program {
namespace {

// The controller's tables in its image, and what a byte of each stands for.
constexpr std::size_t kCorrectionAt = 647;         // 1210: 26 x 13 cells, the column fastest
constexpr std::size_t kCurveAt = 374;              // 405: 256 nodes from 0.0 ms
constexpr std::size_t kCurvePointsAt = 364;        // 450..459
constexpr std::size_t kTemperatureAt = 985;        // 1211: 26 nodes from -30 °C
constexpr std::size_t kTemperaturePointsAt = 1011; // 1215
constexpr std::size_t kInjectorsAt = 634;          // 300..307
constexpr std::size_t kPressureAt = 1429;          // 1216: 126 nodes from 0.5 bar
constexpr std::size_t kPressurePointsAt = 1555;    // 1217
constexpr std::uint8_t kCorrectionWrite = 0x3E;
constexpr std::uint8_t kCurveWrite = 0x0B;
constexpr std::uint8_t kCurvePointsWrite = 0x20;
constexpr std::uint8_t kTemperatureWrite = 0x3F;
constexpr std::uint8_t kSettingsWrite = 0x1A;

double Correction(std::uint8_t byte) {
    return byte * 0.78125 - 99.955;
}
double Multiplier(std::uint8_t byte) {
    return byte * 0.01;
}
double CurvePoint(std::uint8_t byte) {
    return byte * 0.1;
}
double Offset128(std::uint8_t byte) {
    return static_cast<double>(byte) - 128.0;
}
double PressureCorrection(std::uint8_t byte) {
    return byte * 0.78125 - 100.0;
}
double PressurePoint(std::uint8_t byte) {
    return byte * 0.02;
}
double InjectorCorrection(std::uint8_t byte) {
    return (static_cast<double>(byte) - 128.0) * 0.787;
}
/// A grid cell's text: the correction rounded, halves away from zero.
QString GridText(std::uint8_t byte) {
    return QString::number(std::lround(Correction(byte)));
}

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

/// Where the screen differs from the controller, one line each (at most a few per editor).
class Differences {
public:
    void Note(const std::string& editor, int at, double shown, double held) {
        if (++counts_[editor] <= 3) {
            std::ostringstream line;
            line << editor << " [" << at << "] shows " << shown << ", the controller holds " << held;
            lines_.push_back(line.str());
        }
    }
    void Check(const std::string& editor, int at, double shown, double held) {
        if (!Near(shown, held)) {
            Note(editor, at, shown, held);
        }
    }
    [[nodiscard]] std::string Text() const {
        std::string text;
        for (const std::string& line : lines_) {
            text += line + "\n";
        }
        return text;
    }

private:
    std::map<std::string, int> counts_;
    std::vector<std::string> lines_;
};

QXYSeries* CurveSeries(QWidget* frame, const char* name) {
    auto* view = frame->findChild<QChartView*>(QStringLiteral("ChartView"));
    if (view == nullptr) {
        return nullptr;
    }
    for (QAbstractSeries* series : view->chart()->series()) {
        if (series->objectName() == QLatin1String(name)) {
            return qobject_cast<QXYSeries*>(series);
        }
    }
    return nullptr;
}

/// A correction-curve frame against its curve and points in the controller.
struct TCurveFrame {
    const char* name;
    std::size_t curveAt;
    unsigned nodes;
    double (*curveValue)(std::uint8_t);
    std::size_t pointsAt;
    unsigned points;
    double (*pointValue)(std::uint8_t);
    /// A point stands on the curve above this value, between the curve's two ends (which
    /// have points of their own).
    double attachedAbove;
    double first;
    double last;
};

void CompareCurveFrame(QWidget* frame, const TCurveFrame& table, const SimulatedVarkV2& controller,
                       Differences& differences) {
    const QXYSeries* curve = CurveSeries(frame, "WykresMnoznik");
    const QXYSeries* points = CurveSeries(frame, "WykresPunktyMnoznika");
    if (curve == nullptr || points == nullptr || curve->count() != static_cast<int>(table.nodes)) {
        differences.Note(table.name, -1, curve != nullptr ? curve->count() : -1, table.nodes);
        return;
    }
    for (unsigned i = 0; i < table.nodes; ++i) {
        differences.Check(table.name, static_cast<int>(i), curve->at(static_cast<int>(i)).y(),
                          table.curveValue(controller.ImageByte(table.curveAt + i)));
    }
    for (unsigned k = 0; k < table.points; ++k) {
        const double held = table.pointValue(controller.ImageByte(table.pointsAt + k));
        // A point not on the curve is drawn off the chart.
        const double shown = points->at(static_cast<int>(k) + 2).x();
        const bool onTheCurve = held > table.attachedAbove && held > table.first && held < table.last;
        differences.Check(std::string(table.name) + " point", static_cast<int>(k), shown,
                          onTheCurve ? held : -100.0);
    }
}

/// Every map editor of the program against the controller's bytes.
std::string ScreenAgainst(const ProgramRig& rig, const SimulatedVarkV2& controller) {
    Differences differences;
    TFrameKorekcjaOdObrotow* grid = rig.form->RpmCorrection();
    TGuiWykresMap& chart = rig.form->MapChart()->GetGuiLogic();
    for (int cell = 0; cell < 338; ++cell) {
        const std::uint8_t byte = controller.ImageByte(kCorrectionAt + static_cast<std::size_t>(cell));
        // The grid shows the highest speed on top, the map counts its rows from the bottom.
        const int c = cell % 26 + 1;
        const int r = 13 - cell / 26;
        const QString text = grid->StringGrid->item(r, c)->text();
        if (text != GridText(byte)) {
            differences.Note("rpm grid", cell, text.toDouble(), std::lround(Correction(byte)));
        }
        // What the 3D correction surface draws (its redraw follows them within 110 ms).
        differences.Check("3D correction map", cell, chart.GetCorrectionMapPoints()[cell]->GetValue(),
                          Correction(byte));
    }
    const TMapChartSeries* curve = chart.WykresMnoznik;
    for (int i = 0; i < 256; ++i) {
        differences.Check("multiplier curve", i, curve->GetY(i),
                          Multiplier(controller.ImageByte(kCurveAt + static_cast<std::size_t>(i))));
    }
    for (int k = 0; k < 10; ++k) {
        const double held = CurvePoint(controller.ImageByte(kCurvePointsAt + static_cast<std::size_t>(k)));
        differences.Check("multiplier point", k, chart.WykresPunktyMnoznika->GetX(k + 2),
                          held > 0.0 ? held : -1.0);
    }
    const std::vector<TFormMain::ETabControlMapyType>& kinds = rig.form->MapTabKinds();
    const auto has = [&kinds](TFormMain::ETabControlMapyType kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    if (has(TFormMain::tcmKorekcjaOdTemperatury)) {
        CompareCurveFrame(rig.form->TemperatureCorrection(),
                          {"temperature correction", kTemperatureAt, 26, Offset128, kTemperaturePointsAt, 5,
                           Offset128, -128.0, -30.0, 95.0},
                          controller, differences);
    }
    if (has(TFormMain::tcmKorekcjaOdCisnienia)) {
        CompareCurveFrame(rig.form->PressureCorrection(),
                          {"pressure correction", kPressureAt, 126, PressureCorrection, kPressurePointsAt, 10,
                           PressurePoint, 0.0, 0.5, 3.0},
                          controller, differences);
    }
    if (auto* injectors = dynamic_cast<TFormKorekcjeWtr*>(FindProgramWindow("TFormKorekcjeWtr"))) {
        for (std::size_t k = 0; k < 8; ++k) {
            const TIlxVarkRXSpinEdit* edit = injectors->IlxVarkRXSpinEdits[k];
            const double held = InjectorCorrection(controller.ImageByte(kInjectorsAt + k));
            if (edit->text() != static_cast<const QDoubleSpinBox*>(edit)->textFromValue(held)) {
                differences.Note("injector correction", static_cast<int>(k), edit->value(), held);
            }
        }
    }
    return differences.Text();
}

/// A technician at the program's maps, on a controller of the generation.
class EditorsOfTheProgram : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rig.StartAndConnect());
        ASSERT_TRUE(rig.form->SelectPage(rig.form->TabMapa));
        // The injector corrections are open beside the maps.
        FindProgramWidget("TFormKorekcjeWtr")->show();
        ASSERT_TRUE(ShowMapTab(TFormMain::tcmKorekcjaOdObrotow));
        Grid().CheckBoxZmieniajSasiednie->setChecked(false);
        recording = rig.DataFile("steady.osc");
        ASSERT_NO_FATAL_FAILURE(SaveSteadyRecording(rig.Model(), 3, recording));
        settings = rig.DataFile("car.ust");
        // The file holds one cell at 4 %, and one step above its 0 % is known.
        ControllerHolds(kFourPercentCell, 133);
        rig.chooser->AnswerFile(settings);
        rig.brand->SaveSettingsFileWithDialog();
        fileImage = rig.sim.Image();
        ASSERT_NO_FATAL_FAILURE(RaiseCell(10, 13));
        rig.RunFor(2000);
        raisedOnce_ = rig.sim.ImageByte(CellAt(10, 13));
        ASSERT_GT(raisedOnce_, fileImage[CellAt(10, 13)]);
        ControllerHolds(CellAt(10, 13), fileImage[CellAt(10, 13)]);
        rig.presenter->boxes.clear();
        rig.sim.ClearRequests();
    }
    void TearDown() override { FindProgramWidget("TFormKorekcjeWtr")->hide(); }

    /// The image offset of grid cell (c, r).
    static std::size_t CellAt(int c, int r) {
        return kCorrectionAt + static_cast<std::size_t>((13 - r) * 26 + c - 1);
    }
    /// The controller's byte changed behind the program, which reads its settings again.
    void ControllerHolds(std::size_t at, std::uint8_t byte) {
        rig.sim.SetImageByte(at, byte);
        (void)rig.Model()->GetSettingsReadPacket()->Enqueue();
        rig.RunFor(1000);
    }
    [[nodiscard]] TFrameKorekcjaOdObrotow& Grid() const { return *rig.form->RpmCorrection(); }
    [[nodiscard]] TGuiWykresMap& Chart() const { return rig.form->MapChart()->GetGuiLogic(); }
    [[nodiscard]] TGuiOscyloskop& Oscilloscope() const { return rig.form->Oscilloscope()->GetGuiLogic(); }
    [[nodiscard]] bool Has(TFormMain::ETabControlMapyType kind) const {
        const auto& kinds = rig.form->MapTabKinds();
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }
    bool ShowMapTab(TFormMain::ETabControlMapyType kind) {
        const auto& kinds = rig.form->MapTabKinds();
        const auto at = std::find(kinds.begin(), kinds.end(), kind);
        if (at == kinds.end()) {
            return false;
        }
        rig.form->TabControlMapy->setCurrentIndex(static_cast<int>(at - kinds.begin()));
        return true;
    }
    static void Key(QObject* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
    }
    /// Ctrl+Up on grid cell (c, r), raising it by one step.
    void RaiseCell(int c, int r) {
        ASSERT_TRUE(ShowMapTab(TFormMain::tcmKorekcjaOdObrotow));
        Grid().GetGuiLogic().SetSelection({c, r, c, r});
        Key(Grid().StringGrid, Qt::Key_Up, Qt::ControlModifier);
    }
    /// Up on the flat map chart: the active support point, or the whole curve, one step up.
    void RaiseCurve() {
        ASSERT_TRUE(ShowMapTab(TFormMain::tcmMapa));
        ASSERT_EQ(Chart().GetEditMode(), TGuiWykresMap::emCurve);
        Key(rig.form->MapChart()->ChartMap->ChartView(), Qt::Key_Up);
    }
    /// Up on the temperature correction with no point active: the whole curve one step up.
    void RaiseTemperatureCurve() {
        ASSERT_TRUE(ShowMapTab(TFormMain::tcmKorekcjaOdTemperatury));
        Key(rig.form->TemperatureCorrection()->findChild<QLineEdit*>(QStringLiteral("KlawiaturaWykresuMapa")),
            Qt::Key_Up);
    }
    /// Every edit the technician makes on the maps: a cell, the multiplier curve and the
    /// temperature correction where there is one.
    void EditEveryMap(int row) {
        ASSERT_NO_FATAL_FAILURE(RaiseCell(10, row));
        ASSERT_NO_FATAL_FAILURE(RaiseCurve());
        if (Has(TFormMain::tcmKorekcjaOdTemperatury)) {
            ASSERT_NO_FATAL_FAILURE(RaiseTemperatureCurve());
        }
    }
    [[nodiscard]] int MapWrites(const SimulatedVarkV2& controller) const {
        int count = 0;
        for (const TBytes& request : controller.Requests()) {
            const std::uint8_t command = request.size() > 1 ? request[1] : 0;
            count += command == kCorrectionWrite || command == kCurveWrite || command == kCurvePointsWrite ||
                             command == kTemperatureWrite
                         ? 1
                         : 0;
        }
        return count;
    }
    /// The controller's image as it was when the file was saved, over the tables the editors
    /// edit.
    void ExpectControllerHoldsTheFile() const {
        for (const auto& [at, count] : std::vector<std::pair<std::size_t, std::size_t>>{
                 {kCorrectionAt, 338}, {kCurveAt, 256}, {kCurvePointsAt, 10}, {kTemperatureAt, 31}}) {
            EXPECT_EQ(rig.sim.ImageBytes(at, count),
                      TBytes(fileImage.begin() + static_cast<std::ptrdiff_t>(at),
                             fileImage.begin() + static_cast<std::ptrdiff_t>(at + count)))
                << "the table at " << at;
        }
    }
    /// The tables the editors edit that the controller holds otherwise than the file.
    [[nodiscard]] std::vector<std::string> TablesOffTheFile() const {
        std::vector<std::string> off;
        for (const auto& [name, at, count] : std::vector<std::tuple<const char*, std::size_t, std::size_t>>{
                 {"correction map", kCorrectionAt, 338},
                 {"multiplier curve", kCurveAt, 256},
                 {"temperature correction", kTemperatureAt, 26}}) {
            if (rig.sim.ImageBytes(at, count) !=
                TBytes(fileImage.begin() + static_cast<std::ptrdiff_t>(at),
                       fileImage.begin() + static_cast<std::ptrdiff_t>(at + count))) {
                off.emplace_back(name);
            }
        }
        return off;
    }
    [[nodiscard]] std::vector<std::string> EditedTables() const {
        std::vector<std::string> edited = {"correction map", "multiplier curve"};
        if (Has(TFormMain::tcmKorekcjaOdTemperatury)) {
            edited.emplace_back("temperature correction");
        }
        return edited;
    }
    void LoadTheFileFromTheMenu() {
        rig.chooser->AnswerFile(settings);
        rig.brand->LoadSettingsFileWithDialog();
    }
    /// The file written back as an update's restore writes its settings backup: straight into
    /// the model, past the menu.
    void WriteTheFileBackAsARestore() {
        TSerializacjaDanych stream;
        ASSERT_TRUE(stream.LoadFromFile(settings));
        ASSERT_TRUE(rig.Model()->LoadSettings(stream));
    }

    /// The controller's tables are other than the program last read: a few cells, the curve
    /// and the temperature correction.
    static void TablesChangeIn(SimulatedVarkV2& controller, int row) {
        controller.SetImageBytes(CellAt(5, row), {120, 121, 140});
        controller.SetImageBytes(kCurveAt + 100, {90, 91, 92, 93});
        controller.SetImageBytes(kTemperatureAt + 10, {118, 140});
    }

    static inline const std::size_t kFourPercentCell = CellAt(4, 7);
    /// Controllers plugged in after the rig's own; they outlive the rig's ticks.
    std::vector<std::unique_ptr<SimulatedVarkV2>> controllers_;
    ProgramRig rig{GetParam()};
    std::string recording;
    std::string settings;
    TBytes fileImage;
    std::uint8_t raisedOnce_ = 0;
};

// A settings file saved before the edits, loaded once they were written or while they wait
// for their write, from the menu or as an update's restore, with a recording shown or not: the
// file's bytes reach the controller and stay there, and every editor shows them, also after
// a change of tabs and of language; the next edit starts from the file's values.
TEST_P(EditorsOfTheProgram, AfterASettingsFileShowWhatTheControllerHolds) {
    const std::function<void()> fromTheMenu = [this] { LoadTheFileFromTheMenu(); };
    const std::function<void()> asARestore = [this] { WriteTheFileBackAsARestore(); };
    const struct {
        const char* how;
        bool written;
        bool recordingShown;
        std::function<void()> load;
    } cases[] = {
        {"edits written, the file from the menu", true, false, fromTheMenu},
        {"edits waiting, the file from the menu", false, false, fromTheMenu},
        {"edits waiting, the file written back by a restore", false, false, asARestore},
        {"edits written, a recording shown, the file from the menu", true, true, fromTheMenu},
        {"edits waiting, a recording shown, the file written back by a restore", false, true, asARestore},
    };
    int row = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ++row;
        // The cell the file holds at 4 % shows 0 where the controller holds 0: the other way
        // round of the edited one.
        ControllerHolds(kFourPercentCell, 128);
        ASSERT_EQ(ScreenAgainst(rig, rig.sim), "");

        ASSERT_NO_FATAL_FAILURE(EditEveryMap(row));
        rig.RunFor(c.written ? 2000 : 400);
        if (c.written) {
            ASSERT_EQ(TablesOffTheFile(), EditedTables()) << "the edits were written";
        } else {
            ASSERT_NE(ScreenAgainst(rig, rig.sim), "") << "the edits wait for their write";
        }
        if (c.recordingShown) {
            ASSERT_TRUE(Oscilloscope().OpenFile(recording));
        }
        rig.sim.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(c.load());
        rig.RunFor(2500);
        EXPECT_GE(rig.RequestsOf(kSettingsWrite), 1) << "the file went to the controller";
        EXPECT_EQ(MapWrites(rig.sim), 0) << "nothing was written over the file";
        ExpectControllerHoldsTheFile();
        EXPECT_EQ(ScreenAgainst(rig, rig.sim), "");
        ASSERT_TRUE(ShowMapTab(TFormMain::tcmMapa));
        rig.ChooseLanguage(Translate("Language") == "Polski" ? "English" : "Polski");
        rig.RunFor(200);
        ASSERT_TRUE(ShowMapTab(TFormMain::tcmKorekcjaOdObrotow));
        rig.RunFor(200);
        EXPECT_EQ(ScreenAgainst(rig, rig.sim), "") << "through a change of tabs and of language";
        if (Oscilloscope().IsFileMode()) {
            Oscilloscope().CloseFile();
            rig.RunFor(200);
            EXPECT_EQ(ScreenAgainst(rig, rig.sim), "") << "the recording left";
        }
        // The next edit starts from the file's value.
        ASSERT_NO_FATAL_FAILURE(RaiseCell(10, row));
        rig.RunFor(2000);
        EXPECT_EQ(rig.sim.ImageByte(CellAt(10, row)), raisedOnce_) << "one step above the file's byte";
        EXPECT_EQ(ScreenAgainst(rig, rig.sim), "");
    }
    EXPECT_TRUE(rig.presenter->boxes.empty()) << rig.presenter->boxes.front().text;
}

// The cells the technician selected on the correction map stay selected through every binding
// of the same controller, a settings file's and a restore's among them, which take only the
// controller's values anew: the cursor stays on the same cell, and the keys go on at it.
TEST_P(EditorsOfTheProgram, TheSelectedCellsStayThroughEveryBindingOfTheSameController) {
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"a change of language",
         [this] { rig.ChooseLanguage(Translate("Language") == "Polski" ? "English" : "Polski"); }},
        {"a settings file from the menu", [this] { LoadTheFileFromTheMenu(); }},
        {"a settings file written back by a restore", [this] { WriteTheFileBackAsARestore(); }},
        {"a recording shown", [this] { ASSERT_TRUE(Oscilloscope().OpenFile(recording)); }},
        {"the recording left", [this] { Oscilloscope().CloseFile(); }},
    };
    TEditableMap_v2& map = *Chart().GetEditableMap();
    int row = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++row;
        // The map counts its rows from 0 rpm, one every 500.
        map.SetCursorAt(12.0, 500.0 * row);
        const std::vector<TEditableMapPoint*> selected = map.GetSelectedPoints();
        ASSERT_EQ(selected.size(), 1u);
        ASSERT_NO_FATAL_FAILURE(c.act());
        rig.RunFor(2500);
        EXPECT_EQ(map.GetSelectedPoints(), selected);
        EXPECT_EQ(map.GetCursorX(), 12.0);
        EXPECT_EQ(map.GetCursorZ(), 500.0 * row);
    }
}

// The map chart on screen beside the oscilloscope: a recording that carries maps is painted by
// the oscilloscope first, and the map chart shows its maps once the rest of the show is done,
// whatever comes between (the program's refresh, a change of language, a settings file, the
// same controller connected again), its editors the controller's all the while; once the
// recording is left, the live maps again.
TEST_P(EditorsOfTheProgram, TheMapChartShowsARecordingsMapsOnceItsChartIsPaintedAndTheLiveOnesOnceItIsLeft) {
    const std::string withMaps = rig.DataFile("maps.osc");
    {
        TOscyloskopCore recorder;
        ASSERT_TRUE(recorder.Bind(rig.Model()));
        for (int i = 0; i < 3; ++i) {
            recorder.AddSample();
        }
        TStrukturaPlikuOscyloskopu_VarkOscV2_v14& layout = recorder.LiveRecording;
        for (std::vector<double>* map :
             {&layout.PetrolMapX, &layout.PetrolMapY, &layout.GasMapX, &layout.GasMapY}) {
            map->assign(256, 0.0);
        }
        // Five points of each map, at 3.0 to 3.4 ms: slot j holds j x 0.1.
        for (std::size_t j = 30; j < 35; ++j) {
            layout.PetrolMapX[j] = layout.GasMapX[j] = static_cast<double>(j) * 0.1;
            layout.PetrolMapY[j] = 10.0 + static_cast<double>(j);
            layout.GasMapY[j] = 20.0 + static_cast<double>(j);
        }
        ASSERT_TRUE(layout.SaveToFile(withMaps));
    }
    const auto points = [](const TMapChartSeries* series) {
        std::vector<std::pair<double, double>> all;
        for (int i = 0; i < series->GetCount(); ++i) {
            all.emplace_back(series->GetX(i), series->GetY(i));
        }
        return all;
    };
    const struct {
        const char* what;
        std::function<void()> meanwhile;
    } cases[] = {
        {"nothing", [] {}},
        {"the program's refresh", [this] { rig.RunFor(200); }},
        {"a change of language",
         [this] { rig.ChooseLanguage(Translate("Language") == "Polski" ? "English" : "Polski"); }},
        {"a settings file", [this] { LoadTheFileFromTheMenu(); }},
        {"the same controller connected again",
         [this] {
             rig.app->Disconnect();
             rig.RunFor(100);
             rig.app->Connect();
             rig.RunFor(3000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ShowMapTab(TFormMain::tcmMapa));
        QApplication::processEvents();
        ASSERT_TRUE(rig.form->Oscilloscope()->ChartOscyloskop->isVisible());
        const std::vector<std::pair<double, double>> live = points(Chart().WykresMapaBenz);
        ASSERT_TRUE(Oscilloscope().OpenFile(withMaps));
        EXPECT_TRUE(Oscilloscope().IsShowWaiting()) << "the oscilloscope's chart is painted first";
        EXPECT_FALSE(Chart().FileMode);
        EXPECT_EQ(points(Chart().WykresMapaBenz), live);
        ASSERT_NO_FATAL_FAILURE(c.meanwhile());
        QApplication::processEvents();
        rig.RunFor(200);
        EXPECT_FALSE(Oscilloscope().IsShowWaiting());
        ASSERT_TRUE(rig.Model()->IsConnected());
        EXPECT_TRUE(Chart().FileMode) << "the recording's maps";
        EXPECT_EQ(points(Chart().WykresMapaBenz),
                  (std::vector<std::pair<double, double>>{
                      {3.0, 40.0}, {3.1, 41.0}, {3.2, 42.0}, {3.3, 43.0}, {3.4, 44.0}}));
        EXPECT_EQ(Chart().WykresMapaGaz->GetCount(), 5);
        EXPECT_EQ(ScreenAgainst(rig, rig.sim), "") << "the editors the controller's";

        Oscilloscope().CloseFile();
        rig.RunFor(200);
        EXPECT_FALSE(Chart().FileMode);
        EXPECT_EQ(points(Chart().WykresMapaBenz), live) << "the live maps again";
        EXPECT_EQ(ScreenAgainst(rig, rig.sim), "");
    }
}

// The multiplier curve written while a recording was being shown, left, edited again and a
// settings file loaded within the second: the curve the file brings is not taken for the echo
// of the first write, and the edit is not written over it.
TEST_P(EditorsOfTheProgram, ACurveEditAtALoadGivesWayToTheFileAfterARecordingWasShown) {
    ASSERT_NO_FATAL_FAILURE(RaiseCurve());
    rig.RunFor(980);
    // The recording is shown in the tick of the write, before its echo comes back.
    for (int tick = 0; tick < 10 && !Chart().CurveWritten; ++tick) {
        rig.RunFor(20);
    }
    ASSERT_TRUE(Chart().CurveWritten) << "the curve was written";
    ASSERT_TRUE(Oscilloscope().OpenFile(recording));
    rig.RunFor(1000);
    ASSERT_EQ(rig.RequestsOf(kCurveWrite), 1) << "the curve went out";
    Oscilloscope().CloseFile();
    rig.RunFor(200);
    ASSERT_NO_FATAL_FAILURE(RaiseCurve());
    rig.RunFor(300);
    rig.sim.ClearRequests();
    LoadTheFileFromTheMenu();
    rig.RunFor(2500);
    EXPECT_EQ(rig.RequestsOf(kCurveWrite), 0) << "no curve after the file's";
    ExpectControllerHoldsTheFile();
    EXPECT_EQ(ScreenAgainst(rig, rig.sim), "");
}

// A reconnection of the same controller, whose tables changed meanwhile, or another controller
// plugged in after the cable was pulled, with a recording shown or not: every editor shows the
// connected controller's tables, and shows them still when the recording is left.
TEST_P(EditorsOfTheProgram, AfterAReconnectionOrAnotherControllerShowWhatItHolds) {
    const struct {
        const char* what;
        bool another;
        bool recordingShown;
    } cases[] = {
        {"the same controller again", false, false},
        {"the same controller again, a recording shown", false, true},
        {"another controller", true, false},
        {"another controller, a recording shown", true, true},
    };
    SimulatedVarkV2* connected = &rig.sim;
    int generation = GetParam();
    int row = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++row;
        ASSERT_NO_FATAL_FAILURE(EditEveryMap(row));
        rig.RunFor(2000);
        if (c.recordingShown) {
            ASSERT_TRUE(Oscilloscope().OpenFile(recording));
        }
        if (c.another) {
            // Pulled out: the link is lost and told; then another controller of another
            // generation, which holds other tables, is plugged in.
            rig.Unplug();
            rig.RunFor(5000);
            generation = generation == 2 ? 4 : (generation == 4 ? 8 : 2);
            controllers_.push_back(std::make_unique<SimulatedVarkV2>(generation));
            connected = controllers_.back().get();
            TablesChangeIn(*connected, row);
            rig.PlugIn(*connected);
            ASSERT_TRUE(rig.Model() && rig.Model()->IsConnected());
        } else {
            // Another PC changed the tables meanwhile.
            TablesChangeIn(*connected, row);
            rig.app->Disconnect();
            rig.RunFor(100);
            rig.app->Connect();
            rig.RunFor(3000);
            ASSERT_TRUE(rig.Model() && rig.Model()->IsConnected());
        }
        EXPECT_EQ(Oscilloscope().IsFileMode(), c.recordingShown);
        EXPECT_EQ(ScreenAgainst(rig, *connected), "");
        if (c.recordingShown) {
            Oscilloscope().CloseFile();
            rig.RunFor(200);
            EXPECT_EQ(ScreenAgainst(rig, *connected), "") << "the recording left";
        }
    }
}

// The link goes while an edit of a map waits for its write (made less than a second before),
// or after its write went out unanswered: the technician is told, after the lost link and in
// one box however many editors lost an edit, which changes were not written; each editor shows
// what the controller holds, and still does when the same controller comes back, which never
// took the edit.
TEST_P(EditorsOfTheProgram, AnEditTheLostLinkTakesAwayIsToldAndShowsWhatTheControllerHolds) {
    const std::function<void()> raiseCell = [this] { RaiseCell(10, 6); };
    const std::function<void()> raiseCurve = [this] { RaiseCurve(); };
    const std::function<void()> raiseTemperature = [this] { RaiseTemperatureCurve(); };
    const std::function<void()> raiseEveryMap = [this] { EditEveryMap(6); };
    const struct {
        const char* what;
        std::function<void()> edit;
        /// The changes told of (the temperature correction's where the controller has one).
        std::vector<std::string> nameKeys;
        /// The cable is pulled while the write waits; otherwise the controller falls silent
        /// (it resets, say) and the write goes out unanswered before the link is given up.
        bool pulled;
    } cases[] = {
        {"a cell, the cable pulled", raiseCell, {"488_1"}, true},
        {"a cell, the controller silent", raiseCell, {"488_1"}, false},
        {"the multiplier curve, the cable pulled", raiseCurve, {"488_2"}, true},
        {"the multiplier curve, the controller silent", raiseCurve, {"488_2"}, false},
        {"the temperature correction, the cable pulled", raiseTemperature, {"488_3"}, true},
        {"the temperature correction, the controller silent", raiseTemperature, {"488_3"}, false},
        {"every map, the cable pulled", raiseEveryMap, {"488_1", "488_2", "488_3"}, true},
        {"every map, the controller silent", raiseEveryMap, {"488_1", "488_2", "488_3"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> told = c.nameKeys;
        if (!Has(TFormMain::tcmKorekcjaOdTemperatury)) {
            std::erase(told, "488_3");
        }
        if (told.empty()) {
            continue;
        }
        ASSERT_EQ(ScreenAgainst(rig, rig.sim), "");
        rig.presenter->boxes.clear();
        rig.sim.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(c.edit());
        ASSERT_NE(ScreenAgainst(rig, rig.sim), "") << "the edit is shown";
        rig.RunFor(400);
        if (c.pulled) {
            rig.Unplug();
        } else {
            rig.sim.SetSilent(true);
        }
        rig.RunFor(8000);
        EXPECT_EQ(MapWrites(rig.sim) > 0, !c.pulled) << "the write went out only to a silent controller";
        ASSERT_FALSE(rig.Model()->IsConnected()) << "the link is lost";
        EXPECT_EQ(ScreenAgainst(rig, rig.sim), "") << "what the controller holds, not the edit";
        std::vector<std::string> texts;
        for (const RecordingDialogPresenter::Box& box : rig.presenter->boxes) {
            texts.push_back(box.text);
        }
        ASSERT_EQ(texts.size(), 2u) << testing::PrintToString(texts);
        EXPECT_EQ(texts[0], Translate("801")) << "the lost link first";
        for (const char* key : {"488_1", "488_2", "488_3", "488_4"}) {
            const bool lost = std::find(told.begin(), told.end(), key) != told.end();
            EXPECT_EQ(texts[1].find(Translate(key)) != std::string::npos, lost)
                << key << (lost ? " is told" : " is no change lost") << ": " << texts[1];
        }

        rig.presenter->boxes.clear();
        rig.sim.AnswerNormally();
        if (c.pulled) {
            rig.PlugIn(rig.sim);
        } else {
            rig.app->Connect();
            rig.RunFor(3000);
        }
        ASSERT_TRUE(rig.Model()->IsConnected());
        EXPECT_TRUE(rig.presenter->boxes.empty()) << rig.presenter->boxes.front().text;
        EXPECT_EQ(ScreenAgainst(rig, rig.sim), "") << "the same controller back";
        if (c.pulled) {
            EXPECT_EQ(MapWrites(rig.sim), 0) << "nothing of the edit went out later";
        }
        ExpectControllerHoldsTheFile();
    }
}

// Quitting the program while an edit of a map waits for its write (made less than a second
// before) asks first, in one question naming every change on its way, No the default: No keeps
// the program, and the edits go out; once written and confirmed, quitting asks nothing.
TEST_P(EditorsOfTheProgram, QuittingWithAnEditOnItsWayAsksFirst) {
    ASSERT_EQ(ScreenAgainst(rig, rig.sim), "");
    rig.presenter->boxes.clear();
    rig.sim.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(EditEveryMap(6));
    rig.RunFor(400);
    rig.presenter->Answer(IDNO);
    EXPECT_FALSE(rig.brand->OnMainFormCloseQuery()) << "No keeps the program";
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    const RecordingDialogPresenter::Box& question = rig.presenter->boxes.front();
    EXPECT_NE(question.flags & MB_DEFBUTTON2, 0) << "No is the default";
    std::vector<std::string> told = {"488_1", "488_2"};
    if (Has(TFormMain::tcmKorekcjaOdTemperatury)) {
        told.emplace_back("488_3");
    }
    for (const std::string& key : told) {
        EXPECT_NE(question.text.find(Translate(key)), std::string::npos) << key << ": " << question.text;
    }
    EXPECT_EQ(MapWrites(rig.sim), 0) << "nothing written yet";
    rig.RunFor(3000);
    EXPECT_GT(MapWrites(rig.sim), 0) << "the edits went out";
    rig.presenter->boxes.clear();
    EXPECT_TRUE(rig.brand->OnMainFormCloseQuery()) << "nothing on its way: no question";
    EXPECT_TRUE(rig.presenter->boxes.empty()) << rig.presenter->boxes.front().text;

    // Yes quits, with the edit not written.
    ASSERT_NO_FATAL_FAILURE(RaiseCell(10, 6));
    rig.RunFor(400);
    rig.presenter->Answer(IDYES);
    EXPECT_TRUE(rig.brand->OnMainFormCloseQuery()) << "Yes quits";
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    EXPECT_NE(rig.presenter->boxes.front().text.find(Translate("488_1")), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Generations, EditorsOfTheProgram, testing::Values(2, 4, 8),
                         [](const testing::TestParamInfo<int>& generation) {
                             return "Generation" + std::to_string(generation.param);
                         });

} // namespace
} // namespace program
