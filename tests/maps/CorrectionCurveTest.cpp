// The correction-curve editors on a model answered by the simulated controller: the temperature
// editor on generation 2, the pressure editor on generation 8. Binding, loading, the write of
// curve and points one second after the last change, keys, mouse and the live cursor.

#include "ChartLabelTexts.h"
#include "LivePace.h"
#include "TFrameKorekcjaOdCisnienia.h"
#include "TFrameKorekcjaOdTemperatury.h"
#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"
#include "Translate.h"
#include "WindowOnSimulatorRig.h"

#include <QChart>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kInsert = 45;
constexpr int kDelete = 46;

// Settings-image offsets of the curve and its points, the request that writes them, and the
// live byte of the gas temperature.
constexpr std::size_t kTemperatureCurveAt = 985;
constexpr std::size_t kTemperaturePointsAt = 1011;
constexpr std::uint8_t kTemperatureRequest = 0x3F;
constexpr std::size_t kPressureCurveAt = 1429;
constexpr std::size_t kPressurePointsAt = 1555;
constexpr std::uint8_t kPressureRequest = 115;
constexpr std::size_t kGasTemperatureLive = 45;

template <class TFrame, class TModel, int kGeneration>
class CurveEditorOn : public WindowOnSimulator<TModel, kGeneration> {
protected:
    void SetUp() override {
        WindowOnSimulator<TModel, kGeneration>::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        SetTranslateHook([](const std::string& key) { return "[" + key + "]"; });
        this->Logic().AllowWriting();
        frame = std::make_unique<TFrame>(nullptr);
        frame->resize(600, 400);
        frame->SetVirtualVark(this->Shared());
        this->Refresh();
        this->port->ClearLog();
    }
    void TearDown() override {
        frame.reset();
        SetTranslateHook({});
    }
    [[nodiscard]] TCorrectionCurveEditor& Editor() const { return frame->GetGuiLogic(); }
    [[nodiscard]] TLibLinia& Curve() const { return Editor().GetCurve(); }
    [[nodiscard]] TLibPunktNaLinii* Point(unsigned i) const { return Editor().GetPoint(i); }
    void Key(int key, bool shift = false, bool ctrl = false) { Editor().OnKeyEditKeyDown(key, shift, ctrl); }
    void ProcessWindows() override { frame->Process(); }
    void RunFor(TMillis ms) {
        for (TMillis t = 0; t < ms; t += 20) {
            frame->Process();
            this->Tick(20);
        }
        this->Refresh();
    }
    // The program's refreshes, in ticks of 20 ms with the live data read every 100 ms.
    void ProgramRunFor(TMillis ms) {
        for (TMillis t = 0; t < ms; t += 20) {
            if (t % 100 == 0) {
                (void)this->model->RequestLiveData();
            }
            frame->ProcessLeavingUnseenControls();
            this->Tick(20);
        }
        frame->ProcessLeavingUnseenControls();
    }
    // The live cursor and its guide line are drawn after a live answer, gone from a lost link
    // on, and back with the next live answer of a new connection.
    void ExpectTheLiveCursorOnlyWithCurrentValues() {
        const auto counts = [this] {
            return std::vector<qsizetype>{Series<QScatterSeries>("WykresWskaznik")->count(),
                                          Series<QLineSeries>("WykresWskaznikY")->count()};
        };
        const std::vector<qsizetype> drawn{1, 2};
        const std::vector<qsizetype> none{0, 0};
        ASSERT_TRUE(this->model->RequestLiveData());
        this->Refresh();
        ASSERT_EQ(counts(), drawn);

        ASSERT_FALSE(this->model->Disconnect()); // as the controller logic does when the link is lost
        frame->Process();
        EXPECT_EQ(counts(), none);

        auto lost = std::move(this->model);
        this->port = std::make_shared<InMemoryPort>();
        this->model = ConnectedModel<TModel>(this->port, this->sim);
        ASSERT_NE(this->model, nullptr);
        frame->SetVirtualVark(this->Shared());
        frame->Process();
        EXPECT_EQ(counts(), none) << "a new connection before its first live answer";
        ASSERT_TRUE(this->model->RequestLiveData());
        this->Refresh();
        EXPECT_EQ(counts(), drawn);
        frame.reset(); // before the lost model it was bound to
    }
    // A running engine moves the cursor's value with every live answer, more often than the
    // eye follows it: the cursor moves at the live values' pace, each move a repaint of the
    // chart, and ends on the last answer's value.
    void ExpectTheLiveCursorToMoveWithTheBeats() {
        auto* cursor = Series<QScatterSeries>("WykresWskaznik");
        int moves = 0;
        QObject::connect(cursor, &QXYSeries::pointsReplaced, [&moves] { ++moves; });
        this->sim.SetRunningEngine(true);
        // Ten answers a second for two seconds, the window refreshed every 20 ms.
        for (TMillis t = 0; t < 2000; t += 20) {
            if (t % 100 == 0) {
                (void)this->model->RequestLiveData();
            }
            frame->Process();
            this->Tick(20);
        }
        this->sim.SetRunningEngine(false);
        EXPECT_GE(moves, 8);
        EXPECT_LE(moves, 11);
        this->Refresh();
        this->clock.Advance(kLivePaceMs);
        frame->Process();
        const double value = this->Par(Editor().Settings().cursorParam).GetValue();
        EXPECT_DOUBLE_EQ(cursor->at(0).x(),
                         std::clamp(value, Editor().Settings().xMin, Editor().Settings().xMax));
    }
    // Closing the program destroys the frame as it stands: shown, a point chosen, the keys on
    // the chart. Its key edit loses the focus after the editor has gone.
    void ExpectToGoWhileShownWithTheKeyboardFocusOnTheChart() {
        frame->show();
        frame->activateWindow();
        auto* keys = frame->template findChild<QLineEdit*>("KlawiaturaWykresuMapa");
        ASSERT_NE(keys, nullptr);
        keys->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(keys->hasFocus());
        Editor().SetActivePoint(Point(0));
        ASSERT_NE(Editor().GetActivePoint(), nullptr);
        frame.reset();
    }
    template <class TSeries> TSeries* Series(const char* name) const {
        return frame->template findChild<TCorrectionCurveView*>("ChartView")
            ->chart()
            ->template findChild<TSeries*>(QLatin1String(name));
    }

    std::unique_ptr<TFrame> frame;
};

class TemperatureEditor : public CurveEditorOn<TFrameKorekcjaOdTemperatury, TVark_v2, 2> {
protected:
    void SetUp() override {
        CurveEditorOn::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // A flat curve at 0 % with points at 20 and 50 °C.
        TBytes points(5, 0);
        points[0] = 128 + 20;
        points[1] = 128 + 50;
        // Bound after the first read, the editor learns the curve from the next change.
        ControllerSettings(kTemperatureCurveAt, TBytes(26, 127));
        ControllerSettings(kTemperatureCurveAt, TBytes(26, 128));
        ControllerSettings(kTemperaturePointsAt, points);
        RunFor(1200);
        port->ClearLog();
    }
};

TEST_F(TemperatureEditor, BindingAndLoadingWriteNothing) {
    EXPECT_TRUE(Point(0)->IsOnLine());
    EXPECT_DOUBLE_EQ(Point(1)->GetX(), 95.0);
    EXPECT_DOUBLE_EQ(Point(2)->GetX(), 20.0);
    EXPECT_DOUBLE_EQ(Point(3)->GetX(), 50.0);
    EXPECT_FALSE(Point(4)->IsOnLine());
    frame->SetVirtualVark(Shared());
    RunFor(2000);
    EXPECT_EQ(FramesOfCommand(kTemperatureRequest), 0);
    EXPECT_EQ(Series<QLineSeries>("WykresMnoznik")->count(), 26);
    const QList<QAbstractAxis*> axes = Series<QLineSeries>("WykresMnoznik")->attachedAxes();
    ASSERT_EQ(axes.size(), 2);
    EXPECT_EQ(axes.at(0)->titleText(), "[472]");
    EXPECT_EQ(axes.at(1)->titleText(), "[471]");
}

TEST_F(TemperatureEditor, GoesWhileShownWithTheKeyboardFocusOnTheChart) {
    ExpectToGoWhileShownWithTheKeyboardFocusOnTheChart();
}

TEST_F(TemperatureEditor, RaisingAPointWritesOnlyTheCurveASecondAfterTheLastKey) {
    Editor().SetActivePoint(Point(2));
    Key(kUp);
    RunFor(600);
    Key(kUp, true); // four steps in all
    RunFor(600);
    EXPECT_EQ(FramesOfCommand(kTemperatureRequest), 0);
    RunFor(600);
    EXPECT_EQ(FramesOfCommand(kTemperatureRequest), 1);
    // 20 °C is node 10; four steps of 100/99 % stand at about 4 % (byte 132).
    EXPECT_EQ(sim.ImageByte(kTemperatureCurveAt + 10), 132);
    EXPECT_EQ(sim.ImageBytes(kTemperaturePointsAt, 2), (TBytes{148, 178})) << "the points as they were";
    RunFor(2000);
    EXPECT_EQ(FramesOfCommand(kTemperatureRequest), 1) << "the echo is loaded, not written again";
    EXPECT_NEAR(Curve().GetValue(10), 4.0, 0.6);
    EXPECT_EQ(frame->findChild<QLabel*>("LebelPozycjaWskX")->text(), "20");
}

TEST_F(TemperatureEditor, AnEditBetweenAWriteAndItsEchoIsWrittenInTurn) {
    Editor().SetActivePoint(Point(3)); // 50 °C, node 16
    const struct {
        const char* table;
        int param;
        int key;
        std::size_t at;
        std::uint8_t firstByte;
        std::uint8_t secondByte;
    } cases[] = {
        {"the curve at 50 °C up a step twice", 1211, kUp, kTemperatureCurveAt + 16, 129, 130},
        {"the point at 50 °C right twice", 1215, kRight, kTemperaturePointsAt + 1, 128 + 55, 128 + 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Key(c.key);
        // Ticks until the editor has written, stopping before the cycle that reports the echo.
        for (int i = 0; i < 100 && !Par(c.param).IsTransferRequested(); ++i) {
            Tick(20);
            frame->Process();
        }
        ASSERT_TRUE(Par(c.param).IsTransferRequested());
        Key(c.key); // before the echo is seen
        RunFor(300);
        EXPECT_EQ(sim.ImageByte(c.at), c.firstByte);
        RunFor(1000);
        EXPECT_EQ(sim.ImageByte(c.at), c.secondByte) << "the controller holds what the editor shows";
    }
    EXPECT_DOUBLE_EQ(Point(3)->GetX(), 60.0);
}

TEST_F(TemperatureEditor, ARightClickAttachesAPointAndWritesOnlyThePoints) {
    Editor().OnChartClickBackground(true, 71.0); // the node at 70
    EXPECT_EQ(Editor().GetActivePoint(), Point(4));
    RunFor(1200);
    EXPECT_EQ(FramesOfCommand(kTemperatureRequest), 1);
    EXPECT_EQ(sim.ImageBytes(kTemperaturePointsAt, 5), (TBytes{148, 178, 198, 0, 0}));
    EXPECT_EQ(sim.ImageBytes(kTemperatureCurveAt, 26), TBytes(26, 128));
}

TEST_F(TemperatureEditor, DeleteParksThePointAndWritesTheEmptySlotMark) {
    Editor().SetActivePoint(Point(2));
    Key(kDelete);
    EXPECT_EQ(Editor().GetActivePoint(), Point(3));
    RunFor(1200);
    EXPECT_EQ(sim.ImageByte(kTemperaturePointsAt), 0);
    // The right end point stays, with no selection after it.
    Editor().SetActivePoint(Point(1));
    Key(kDelete);
    EXPECT_TRUE(Point(1)->IsOnLine());
    EXPECT_EQ(Editor().GetActivePoint(), nullptr);
}

TEST_F(TemperatureEditor, CtrlLeftWalksFromTheRightEndAndWrapsAround) {
    std::vector<TLibPunktNaLinii*> walk;
    for (int i = 0; i < 5; ++i) {
        Key(kLeft, false, true);
        walk.push_back(Editor().GetActivePoint());
    }
    EXPECT_EQ(walk, (std::vector<TLibPunktNaLinii*>{Point(1), Point(3), Point(2), Point(0), nullptr}));
    Key(kRight, false, true);
    EXPECT_EQ(Editor().GetActivePoint(), Point(0));
    Editor().SetActivePoint(Point(3));
    Key(kInsert);
    EXPECT_DOUBLE_EQ(Editor().GetActivePoint()->GetX(), 55.0);
    Editor().OnKeyEditExit();
    EXPECT_EQ(Editor().GetActivePoint(), nullptr);
}

TEST_F(TemperatureEditor, ControllerValuesOutsideTheRangeAreShownClampedAndNotWritten) {
    ControllerSettings(kTemperatureCurveAt, {128 + 80});
    EXPECT_DOUBLE_EQ(Curve().GetValue(0), 50.0);
    // 100 °C lies beyond the chart: point 4 stays parked.
    ControllerSettings(kTemperaturePointsAt + 2, {228});
    EXPECT_FALSE(Point(4)->IsOnLine());
    RunFor(1500);
    EXPECT_EQ(FramesOfCommand(kTemperatureRequest), 0);
}

TEST_F(TemperatureEditor, TheLiveCursorIsGoneFromALostLinkUntilTheNextLiveAnswer) {
    ExpectTheLiveCursorOnlyWithCurrentValues();
}

// The first change of a beat moves the cursor at once; a second change in the same beat waits
// for the next one and is then shown with no further answer.
TEST_F(TemperatureEditor, TheLiveCursorMovesAtTheLivePaceOfFiveTimesASecond) {
    const auto cursorX = [this] { return Series<QScatterSeries>("WykresWskaznik")->at(0).x(); };
    clock.Set((clock.NowMs() / kLivePaceMs + 1) * kLivePaceMs);
    sim.SetLiveByte(kGasTemperatureLive, 30);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    ASSERT_LT(clock.NowMs() % kLivePaceMs, kLivePaceMs / 2);
    EXPECT_DOUBLE_EQ(cursorX(), 30.0);
    sim.SetLiveByte(kGasTemperatureLive, 40);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    ASSERT_DOUBLE_EQ(Par(1111).GetValue(), 40.0);
    EXPECT_DOUBLE_EQ(cursorX(), 30.0);
    clock.Set((clock.NowMs() / kLivePaceMs + 1) * kLivePaceMs);
    frame->Process();
    EXPECT_DOUBLE_EQ(cursorX(), 40.0);

    ExpectTheLiveCursorToMoveWithTheBeats();
}

TEST_F(TemperatureEditor, TheCursorStandsAtTheChartEdgeOnTheExtendedCurve) {
    // A rising last segment: 90 °C at 0, 95 °C at about 10 %.
    Editor().SetActivePoint(Point(1));
    for (int i = 0; i < 10; ++i) {
        Key(kUp);
    }
    sim.SetLiveByte(kGasTemperatureLive, 110);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    const QPointF cursor = Series<QScatterSeries>("WykresWskaznik")->at(0);
    EXPECT_DOUBLE_EQ(cursor.x(), 95.0);
    EXPECT_NEAR(cursor.y(), Curve().Interpolate(110.0), 1e-9);
    EXPECT_GT(cursor.y(), Curve().GetValue(25));
    const QLineSeries* line = Series<QLineSeries>("WykresWskaznikY");
    EXPECT_DOUBLE_EQ(line->at(0).x(), 95.0);
    EXPECT_DOUBLE_EQ(line->at(1).y(), 50.0);
}

TEST_F(TemperatureEditor, UnseenItRestsYetWritesAWaitingEditAndFollowsTheController) {
    const auto cursorX = [this] { return Series<QScatterSeries>("WykresWskaznik")->at(0).x(); };
    ASSERT_NE(cursorX(), 95.0);
    sim.SetLiveByte(kGasTemperatureLive, 110);
    ProgramRunFor(300);
    EXPECT_NE(cursorX(), 95.0) << "its logic is left out";
    frame->show();
    ProgramRunFor(0);
    EXPECT_DOUBLE_EQ(cursorX(), 95.0) << "seen, the cursor stands at the present temperature";

    frame->hide();
    Editor().SetActivePoint(Point(2));
    Key(kUp);
    ProgramRunFor(1100);
    EXPECT_EQ(FramesOfCommand(kTemperatureRequest), 1) << "the edit waiting went out";
    EXPECT_EQ(sim.ImageByte(kTemperatureCurveAt + 10), 129);
    ProgramRunFor(1000);
    sim.SetImageBytes(kTemperaturePointsAt, {128 + 30});
    (void)model->GetSettingsReadPacket()->Enqueue();
    ProgramRunFor(500);
    EXPECT_DOUBLE_EQ(Point(2)->GetX(), 30.0) << "the controller's change is loaded";
    EXPECT_EQ(FramesOfCommand(kTemperatureRequest), 1);
}

TEST_F(TemperatureEditor, ClicksOnThePointsSelectThem) {
    frame->show();
    auto* view = frame->findChild<TCorrectionCurveView*>("ChartView");
    ASSERT_NE(view, nullptr);
    QChart* chart = view->chart();
    auto* points = Series<QScatterSeries>("WykresPunktyMnoznika");
    const QPointF at = view->mapFromScene(chart->mapToScene(chart->mapToPosition(points->at(3), points)));
    view->ClickAt(at, false);
    EXPECT_EQ(Editor().GetActivePoint(), Point(3));
    const QPointF empty =
        view->mapFromScene(chart->mapToScene(chart->mapToPosition(QPointF(70, 20), points)));
    view->ClickAt(empty, false);
    EXPECT_EQ(Editor().GetActivePoint(), nullptr);
    view->ClickAt(empty, true);
    ASSERT_NE(Editor().GetActivePoint(), nullptr);
    EXPECT_DOUBLE_EQ(Editor().GetActivePoint()->GetX(), 70.0);
}

class PressureEditor : public CurveEditorOn<TFrameKorekcjaOdCisnienia, TVark_v8, 8> {
protected:
    void SetUp() override {
        CurveEditorOn::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // A flat curve at 0 % (byte 128) with one point at 1.00 bar.
        TBytes points(10, 0);
        points[0] = 50;
        ControllerSettings(kPressureCurveAt, TBytes(126, 127));
        ControllerSettings(kPressureCurveAt, TBytes(126, 128));
        ControllerSettings(kPressurePointsAt, points);
        RunFor(1200);
        port->ClearLog();
    }
};

TEST_F(PressureEditor, TheLiveCursorIsGoneFromALostLinkUntilTheNextLiveAnswer) {
    ExpectTheLiveCursorOnlyWithCurrentValues();
}

TEST_F(PressureEditor, TheLiveCursorMovesAtTheLivePaceOfFiveTimesASecond) {
    ExpectTheLiveCursorToMoveWithTheBeats();
}

TEST_F(PressureEditor, LoadsRaisesAndInsertsOnItsOwnGrid) {
    EXPECT_DOUBLE_EQ(Point(0)->GetX(), 0.5);
    EXPECT_NEAR(Point(2)->GetX(), 1.0, 1e-9);
    EXPECT_FALSE(Point(3)->IsOnLine());
    EXPECT_EQ(FramesOfCommand(kPressureRequest), 0);
    Editor().SetActivePoint(Point(2));
    EXPECT_EQ(frame->findChild<QLabel*>("LebelPozycjaWskX")->text(), "1,00");
    Key(kUp, true);
    RunFor(1200);
    EXPECT_EQ(FramesOfCommand(kPressureRequest), 1);
    EXPECT_GT(sim.ImageByte(kPressureCurveAt + 25), 128);
    EXPECT_EQ(sim.ImageByte(kPressurePointsAt), 50);
    Key(kInsert);
    ASSERT_NE(Editor().GetActivePoint(), nullptr);
    EXPECT_NEAR(Editor().GetActivePoint()->GetX(), 1.08, 1e-9);
    RunFor(1200);
    EXPECT_EQ(sim.ImageBytes(kPressurePointsAt, 2), (TBytes{50, 54}));
}

TEST_F(PressureEditor, ThePressureAxisShowsItsNumbersWithTheDecimalComma) {
    frame->show();
    QChart* chart = frame->findChild<TCorrectionCurveView*>("ChartView")->chart();
    const QStringList texts = ChartTexts(*chart);
    EXPECT_FALSE(DecimalNumbers(texts, QLatin1Char(',')).isEmpty()) << texts.join(' ').toStdString();
    EXPECT_TRUE(DecimalNumbers(texts, QLatin1Char('.')).isEmpty()) << texts.join(' ').toStdString();
    frame->hide(); // while the editor is still bound: hiding moves the keyboard focus
}

TEST_F(PressureEditor, GoesWhileShownWithTheKeyboardFocusOnTheChart) {
    ExpectToGoWhileShownWithTheKeyboardFocusOnTheChart();
}

} // namespace
