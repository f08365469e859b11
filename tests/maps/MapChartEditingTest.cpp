// The multiplier curve and the rpm correction map on the map-chart frame, on a model answered
// by the simulated controller: loading the controller's values, editing, the write-back one
// second after the last change, echoes, colours and the live cursor on the surface.

#include "ChartLabelTexts.h"
#include "LivePace.h"
#include "MapChartFrameRig.h"
#include "RealLogicCreatorV4.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"
#include "TQtChartSeries.h"

#include <QImage>
#include <QLabel>
#include <QXYSeries>
#include <QtDataVisualization/QSurface3DSeries>

namespace {

using namespace chart;

class MapChartEditing : public MapChartFrame {
protected:
    void SetUp() override {
        MapChartFrame::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Logic().AllowWriting();
        // A curve at 1.00 with support points at 5.0 and 10.0 ms; a flat correction map.
        TBytes points(10, 0);
        points[0] = 50;
        points[1] = 100;
        ControllerSettings(kPointsAt, points);
        ControllerSettings(kMultiplierAt, TBytes(256, 100));
        ControllerSettings(kCorrectionAt, TBytes(338, 128));
        RunFor(1200);
        port->ClearLog();
    }
    [[nodiscard]] TLibPunktNaLinii* Point(int i) const {
        return Chart().MultiplierPoints[static_cast<std::size_t>(i)].get();
    }
    [[nodiscard]] TLibLinia& Curve() const { return Chart().GetMultiplierCurve(); }
    [[nodiscard]] TEditableMap_v2& Map() const { return *Chart().GetEditableMap(); }
    void Key(int key, bool shift = false, bool ctrl = false) { Chart().OnMapKeyDown(key, shift, ctrl); }
    // The program's refreshes of the frame nobody sees, in ticks of 20 ms with the live data
    // read every 100 ms.
    void ProgramRunFor(TMillis ms) { RunFor(ms, true); }
    // The controller's settings bytes changed and read again, the frame nobody sees refreshed
    // by the program meanwhile.
    void ControllerSettingsUnseen(std::size_t offset, const TBytes& bytes) {
        sim.SetImageBytes(offset, bytes);
        (void)model->GetSettingsReadPacket()->Enqueue();
        ProgramRunFor(500);
    }
    // Raises the cell by one step the way an edit does: value, then the map's notification.
    void EditCell(int index, double value) {
        Chart().GetCorrectionMapPoints()[static_cast<std::size_t>(index)]->SetValue(value);
        Map().NotifyAll();
    }
    // Ticks and refreshes until the chart has written parameter `number`, stopping before the
    // model's next cycle, which reports the write's echo.
    void RunUntilWritten(int number) {
        for (int i = 0; i < 100 && !Par(number).IsTransferRequested(); ++i) {
            Tick(20);
            frame->Process();
        }
        ASSERT_TRUE(Par(number).IsTransferRequested());
    }
};

TEST_F(MapChartEditing, TheControllersCurveAndPointsAreLoaded) {
    EXPECT_NEAR(Curve().GetValue(0), 1.0, 1e-9);
    EXPECT_NEAR(Curve().GetValue(255), 1.0, 1e-9);
    EXPECT_TRUE(Point(2)->IsOnLine());
    EXPECT_NEAR(Point(2)->GetX(), 5.0, 1e-9);
    EXPECT_NEAR(Point(3)->GetX(), 10.0, 1e-9);
    EXPECT_FALSE(Point(4)->IsOnLine());
    EXPECT_EQ(Chart().ActiveMultiplierPoint, Point(3)) << "the point nearest 12.5 ms";
    EXPECT_EQ(Chart().WykresMnoznik->GetCount(), 256);
    EXPECT_EQ(Chart().WykresPunktyMnoznika->GetCount(), 12);
    EXPECT_EQ(frame->LebelPozycjaWskX->text(), "10,0") << "the program's decimal comma";
    EXPECT_EQ(frame->LebelPozycjaWskY->text(), "1,00");
    EXPECT_EQ(FramesOfCommand(kMultiplierRequest) + FramesOfCommand(kPointsRequest), 0)
        << "loading writes nothing";
}

TEST_F(MapChartEditing, KeysHeldOnAPointWriteTheCurveOnceASecondAfterTheLast) {
    for (int i = 0; i < 5; ++i) {
        Key(kUp);
        RunFor(200);
    }
    EXPECT_EQ(FramesOfCommand(kMultiplierRequest), 0);
    RunFor(900);
    EXPECT_EQ(FramesOfCommand(kMultiplierRequest), 1);
    EXPECT_GT(Curve().GetValue(100), 1.04);
    const double edited = Curve().GetValue(100);
    RunFor(2000);
    EXPECT_EQ(FramesOfCommand(kMultiplierRequest), 1);
    EXPECT_DOUBLE_EQ(Curve().GetValue(100), edited) << "the echo does not reload";
    EXPECT_FALSE(Chart().CurveWritten);
}

TEST_F(MapChartEditing, ThePointsOfTheControllerAreFollowedWhicheverOfTheTenChanged) {
    ControllerSettings(kPointsAt, {0, 75});
    EXPECT_FALSE(Point(2)->IsOnLine());
    EXPECT_NEAR(Point(3)->GetX(), 7.5, 1e-9);
    ControllerSettings(kPointsAt + 1, {120}); // 451 alone
    EXPECT_NEAR(Point(3)->GetX(), 12.0, 1e-9);
    RunFor(1200);
    EXPECT_EQ(FramesOfCommand(kPointsRequest), 0) << "a load is no edit";
}

TEST_F(MapChartEditing, MovedPointsAreWrittenAndTheirEchoIsNotLoaded) {
    Key(kRight, true); // point 3 to 11.0
    RunFor(1100);
    EXPECT_EQ(FramesOfCommand(kPointsRequest), 1);
    EXPECT_EQ(sim.ImageByte(kPointsAt + 1), 110);
    RunFor(500);
    EXPECT_NEAR(Point(3)->GetX(), 11.0, 1e-9);
    EXPECT_FALSE(Chart().PointsWritten);
}

TEST_F(MapChartEditing, AnEditBetweenAWriteAndItsEchoIsWrittenInTurn) {
    const struct {
        const char* table;
        int param;
        std::uint8_t request;
        std::size_t at;
        std::function<void(int)> edit; // the first edit, then the second
        std::uint8_t firstByte;
        std::uint8_t secondByte;
    } cases[] = {
        {"cell 100 to 5 %, then 8 %", 1210, kCorrectionRequest, kCorrectionAt + 100,
         [this](int n) { EditCell(100, n == 0 ? 5.0 : 8.0); }, 134, 138},
        {"the curve at 10.0 ms up a step twice", 405, kMultiplierRequest, kMultiplierAt + 100,
         [this](int) { Key(kUp); }, 101, 102},
        {"the point at 10.0 ms right a step twice", 451, kPointsRequest, kPointsAt + 1,
         [this](int) { Key(kRight); }, 101, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        port->ClearLog();
        c.edit(0);
        RunUntilWritten(c.param);
        c.edit(1); // before the echo is seen
        RunFor(300);
        EXPECT_EQ(sim.ImageByte(c.at), c.firstByte);
        RunFor(1000);
        EXPECT_EQ(FramesOfCommand(c.request), 2);
        EXPECT_EQ(sim.ImageByte(c.at), c.secondByte) << "the controller holds what the chart shows";
        RunFor(1500);
        EXPECT_EQ(FramesOfCommand(c.request), 2) << "the second echo ends it";
    }
    EXPECT_EQ(Chart().GetCorrectionMapPoints()[100]->GetValue(), 138 * 0.78125 - 99.955)
        << "what the byte stands for";
    EXPECT_NEAR(Curve().GetValue(100), 1.0201, 1e-3);
    EXPECT_NEAR(Point(3)->GetX(), 10.2, 1e-9);
}

TEST_F(MapChartEditing, SelectionKeysAndTheirLimits) {
    Key(kLeft, false, true); // Ctrl+Left from 10.0: the point at 5.0
    EXPECT_EQ(Chart().ActiveMultiplierPoint, Point(2));
    Chart().ActiveMultiplierPoint = Point(0);
    Key(kDelete);
    EXPECT_TRUE(Point(0)->IsOnLine()) << "an end of the curve stays";
    EXPECT_EQ(Chart().ActiveMultiplierPoint, Point(2));

    ASSERT_TRUE(Point(3)->MoveTo(25.0));
    Chart().ActiveMultiplierPoint = Point(3);
    Key(kInsert);
    EXPECT_EQ(Chart().ActiveMultiplierPoint, nullptr) << "26.0 ms lies outside the curve";
    for (int i = 4; i < 12; ++i) {
        ASSERT_TRUE(Point(i)->MoveTo(11.0 + i));
    }
    Chart().ActiveMultiplierPoint = Point(2);
    Key(kInsert);
    EXPECT_EQ(Chart().ActiveMultiplierPoint, nullptr) << "all ten are in use";

    Point(11)->Detach();
    Key(kInsert); // none active: the point at 12.5, or a free one attached there
    ASSERT_NE(Chart().ActiveMultiplierPoint, nullptr);
    EXPECT_NEAR(Chart().ActiveMultiplierPoint->GetX(), 12.5, 1e-9);
}

TEST_F(MapChartEditing, ClicksSelectAndAttachPoints) {
    Chart().OnChartClickBackground(false, 7.0);
    EXPECT_EQ(Chart().ActiveMultiplierPoint, nullptr);
    Chart().OnChartClickBackground(true, 7.0);
    ASSERT_NE(Chart().ActiveMultiplierPoint, nullptr);
    EXPECT_NEAR(Chart().ActiveMultiplierPoint->GetX(), 7.0, 1e-9);
    Chart().OnChartClickSeries(Chart().WykresPunktyMnoznika, 2, false, 5.0);
    EXPECT_EQ(Chart().ActiveMultiplierPoint, Point(2));
}

TEST_F(MapChartEditing, ACorrectionEditIsWrittenOnceASecondAfterTheLastChange) {
    for (int i = 0; i < 10; ++i) {
        EditCell(100, 1.0 + i);
        RunFor(300);
    }
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 0);
    RunFor(800);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
    RunFor(1500);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
    EXPECT_NEAR(Chart().GetCorrectionMapPoints()[100]->GetValue(), 10.0, 0.5) << "the echo does not reload";
    EXPECT_FALSE(Chart().CorrectionEchoExpected);
}

TEST_F(MapChartEditing, ACurveReportDoesNotLoseAPendingCorrectionEdit) {
    EditCell(40, 12.0);
    RunFor(500);
    ControllerSettings(kMultiplierAt, TBytes(256, 110)); // 405 changed in the controller
    EXPECT_NEAR(Curve().GetValue(0), 1.1, 1e-9);
    RunFor(1300);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
}

TEST_F(MapChartEditing, AControllerChangeReloadsTheCellsAndAGreyedSurfaceStaysGreyed) {
    ASSERT_FALSE(Chart().SurfaceGreying.IsActive()) << "the surface starts greyed";
    TBytes cells(338, 128);
    cells[5] = 160; // +25 %
    ControllerSettings(kCorrectionAt, cells);
    EXPECT_NEAR(Chart().GetCorrectionMapPoints()[5]->GetValue(), 25.0, 0.5);
    EXPECT_NEAR(Chart().GetCorrectionMapPoints()[6]->GetValue(), 0.0, 0.5);
    EXPECT_FALSE(Chart().SurfaceGreying.IsActive());
    RunFor(1200);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 0) << "a reload is no edit";
}

// The controller's map changed elsewhere (a loaded settings file) while an edit waits: the
// edited cell keeps the edit, every other cell takes the new value, and the write carries both.
TEST_F(MapChartEditing, AChangeOfTheMapWhileAnEditWaitsKeepsTheEditedCells) {
    EditCell(7, 10.0);
    RunFor(300);
    TBytes cells(338, 128);
    cells[5] = 160; // +25 %
    ControllerSettings(kCorrectionAt, cells);
    EXPECT_NEAR(Chart().GetCorrectionMapPoints()[5]->GetValue(), 25.0, 0.5);
    EXPECT_NEAR(Chart().GetCorrectionMapPoints()[7]->GetValue(), 10.0, 0.5) << "the edit stays";
    RunFor(1200);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
    EXPECT_EQ(sim.ImageByte(kCorrectionAt + 5), 160);
    EXPECT_NE(sim.ImageByte(kCorrectionAt + 7), 128) << "the edit reached the controller";
    (void)model->GetSettingsReadPacket()->Enqueue();
    RunFor(500);
    EXPECT_NEAR(Chart().GetCorrectionMapPoints()[7]->GetValue(), 10.0, 0.5);
}

// The binding's reason says whether an edit on its way is kept: the same model again (a change
// of language or theme) and a recording shown or left keep it, with the cells and the curve as
// edited, although the binding has every parameter report a change; another controller's model
// starts anew, without the edit meant for the one before.
TEST_F(MapChartEditing, APendingWriteIsKeptUnlessAnotherControllerIsBound) {
    const struct {
        TBindReason reason;
        int frames;
    } cases[] = {{TBindReason::SameModel, 1}, {TBindReason::Recording, 1}, {TBindReason::Controller, 0}};
    double value = 5.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        port->ClearLog();
        EditCell(7, value);
        Key(kRight);
        Key(kUp);
        const double curve = Curve().GetValue(110);
        RunFor(300);
        // As the application binds every window.
        model->RefreshAllParams();
        frame->SetVirtualVark(Shared(), c.reason);
        model->RefreshAllParams();
        RunFor(100);
        if (c.frames > 0) {
            EXPECT_NEAR(Chart().GetCorrectionMapPoints()[7]->GetValue(), value, 0.5) << "the cell as edited";
            EXPECT_DOUBLE_EQ(Curve().GetValue(110), curve) << "the curve as edited";
        }
        RunFor(800);
        EXPECT_EQ(FramesOfCommand(kCorrectionRequest), c.frames);
        EXPECT_EQ(FramesOfCommand(kPointsRequest), c.frames);
        EXPECT_EQ(FramesOfCommand(kMultiplierRequest), c.frames);
        RunFor(1300);
        value += 5.0;
    }
}

TEST_F(MapChartEditing, TheSurfaceCursorStartsAtTenMillisecondsAnd3000RpmAndStaysOnTheMap) {
    EXPECT_DOUBLE_EQ(Map().GetCursorX(), 10.0);
    EXPECT_DOUBLE_EQ(Map().GetCursorZ(), 3000.0);
    sim.SetLiveByte(6, 400 & 0xFF); // 40.0 ms
    sim.SetLiveByte(7, 400 >> 8);
    sim.SetLiveByte(38, 0x80); // 8000 rpm
    sim.SetLiveByte(39, 0x00);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    const TMapChartSeries* cursor = Chart().GetChart().FindSeriesByName("Wykres3DWskaznik");
    EXPECT_DOUBLE_EQ(cursor->GetX(0), 25.0);
    EXPECT_DOUBLE_EQ(cursor->GetZ(0), 6000.0);
    EXPECT_NEAR(cursor->GetY(0), Map().GetOutputAt(25.0, 6000.0) + 0.001, 1e-9);
}

TEST_F(MapChartEditing, AQuadTakesTheColourOfTheMeanOfItsCorners) {
    Chart().SurfaceGreying.Activate();
    auto* surface = dynamic_cast<TValueColorSeries*>(Chart().Wykres3DMapaKorekcji);
    ASSERT_NE(surface, nullptr);
    const std::vector<TColor>& palette = Chart().GetCorrectionPalette();
    EditCell(26, 1.0); // one corner one step up: mean 0.25
    Chart().RecolourCorrectionSurface();
    EXPECT_EQ(surface->GetValueColor(26), palette[14]);
    EditCell(26, 0.0);
    EditCell(27, 0.0);
    EditCell(0, -1.0); // mean -0.25 below point 26
    Chart().RecolourCorrectionSurface();
    EXPECT_EQ(surface->GetValueColor(26), palette[12]);
    EditCell(0, 0.0);
    Chart().RecolourCorrectionSurface();
    EXPECT_EQ(surface->GetValueColor(26), palette[13]);
    EXPECT_EQ(surface->GetValueColor(0), palette[13]) << "the first row keeps the neutral colour";
}

TEST_F(MapChartEditing, TheSelectionOutlineIsDrawnAsLinesAroundTheSelectedCells) {
    const TQtSurfaceSeries& surface =
        dynamic_cast<TQtSurfaceSeries&>(*frame->ChartMap->FindSeriesByName("Wykres3DMapaKorekcji"));
    // The texture spans 0..25 ms and 0..6000 rpm, the largest rpm at its top.
    const auto colourAt = [&surface](double ms, double rpm) {
        const QRectF area = TQtSurfaceSeries::TextureRect();
        return surface.PaintTexture().pixelColor(static_cast<int>(ms / 25.0 * area.width()),
                                                 static_cast<int>((6000.0 - rpm) / 6000.0 * area.height()));
    };
    const QColor line(0, 0, 255);
    Chart().SetEditMode(TGuiWykresMap::emCells);
    Map().SetCursorAt(10.0, 3000.0); // columns 10..12, rows 6..7
    Map().BeginRectangleSelection();
    Map().CursorNextColumn();
    Map().CursorNextColumn();
    Map().CursorNextRow();
    Chart().RedrawSelectionOutline();
    const struct {
        double ms;
        double rpm;
        bool onLine;
    } cases[] = {
        {11.0, 3000.0, true},  {11.0, 3500.0, true},  {10.0, 3250.0, true},  {12.0, 3250.0, true},
        {10.0, 3000.0, true},  {12.0, 3500.0, true},  {11.0, 3250.0, false}, {14.0, 3250.0, false},
        {11.0, 4000.0, false}, {11.0, 2500.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms " << c.rpm << " rpm");
        EXPECT_EQ(colourAt(c.ms, c.rpm) == line, c.onLine);
    }
    // One cell: a small square around its point, not a line through its neighbours.
    Map().EndRectangleSelection();
    Map().SetCursorAt(0.0, 6000.0);
    Chart().RedrawSelectionOutline();
    EXPECT_EQ(colourAt(0.0, 6000.0), line) << "kept inside the texture at its corner";
    EXPECT_NE(colourAt(11.0, 3000.0), line) << "the former outline is gone";
    EXPECT_NE(colourAt(1.0, 6000.0), line);
    // Leaving cell editing hides the outline.
    Chart().SetEditMode(TGuiWykresMap::emRotation);
    EXPECT_NE(colourAt(0.0, 6000.0), line);
}

// A cell shows what the controller holds, also beyond the range an edit can reach; the first
// edit of it starts from the range's end.
TEST_F(MapChartEditing, ControllerValuesOutOfRangeAreShownAsHeldAndNotWrittenBack) {
    ControllerSettings(kCorrectionAt, TBytes(338, 0)); // -99.955 %
    EXPECT_EQ(Chart().GetCorrectionMapPoints()[0]->GetValue(), -99.955);
    EXPECT_EQ(Chart().GetCorrectionMapPoints()[0]->GetRequestedValue(), -50.0);
    RunFor(1500);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 0);
    EXPECT_EQ(sim.ImageByte(kCorrectionAt), 0) << "the controller keeps its own value";
}

TEST(MapChartGeneration4, TheControllersAxesPlaceTheSurfaceAndTheCursor) {
    RealLogicCreatorV4 creator;
    auto model = std::make_shared<TVark_v4>(nullptr, "");
    model->Initialize(nullptr);
    auto& logic = dynamic_cast<TKontrolerVark_v4&>(*model->GetControllerLogic());
    logic.AllowWriting();
    std::vector<double> times;
    for (int j = 0; j < 26; ++j) {
        times.push_back(j < 10 ? 0.5 * j : 5.0 + 1.2 * (j - 10)); // denser at short times
    }
    std::vector<double> rpm;
    for (int i = 0; i < 13; ++i) {
        rpm.push_back(i < 4 ? 300.0 * i : 900.0 + 400.0 * (i - 3));
    }
    logic.SetInjectionTimeAxis(times);
    logic.SetRpmAxis(rpm);
    model->Process();
    const std::vector<double> xs = logic.GetInjectionTimeAxis();
    const std::vector<double> zs = logic.GetRpmAxis();

    TGuiWykresMap chart;
    chart.SetVirtualVark(model);
    const TMapChartSeries* surface = chart.GetChart().FindSeriesByName("Wykres3DMapaKorekcji");
    ASSERT_EQ(surface->GetCount(), 338);
    for (const int index : {0, 9, 25, 26 * 4 + 12, 337}) {
        SCOPED_TRACE(index);
        EXPECT_DOUBLE_EQ(surface->GetX(index), xs[static_cast<std::size_t>(index % 26)]);
        EXPECT_DOUBLE_EQ(surface->GetZ(index), zs[static_cast<std::size_t>(index / 26)]);
        EXPECT_DOUBLE_EQ(chart.GetCorrectionMapPoints()[static_cast<std::size_t>(index)]->GetX(),
                         xs[static_cast<std::size_t>(index % 26)]);
    }
    // The cursor goes to the cell nearest to 10.0 ms and 3000 rpm on these axes.
    EXPECT_NEAR(chart.GetEditableMap()->GetCursorX(), 9.8, 1e-9);
    EXPECT_NEAR(chart.GetEditableMap()->GetCursorZ(), 2900.0, 1e-9);
}

TEST_F(MapChartEditing, UnseenTheChartRestsAndOnceSeenShowsTheCurrentValues) {
    const TMapChartSeries* cursor3D = Chart().GetChart().FindSeriesByName("Wykres3DWskaznik");
    const double before = Chart().WykresWskaznik->GetY(0);
    const double before3D = cursor3D->GetZ(0);
    sim.SetLiveByte(42, 0);
    sim.SetLiveByte(43, 45);   // 0.45 bar
    sim.SetLiveByte(38, 0x80); // 8000 rpm
    sim.SetLiveByte(39, 0x00);
    ProgramRunFor(300);
    EXPECT_DOUBLE_EQ(Chart().WykresWskaznik->GetY(0), before) << "its logic is left out";
    EXPECT_DOUBLE_EQ(cursor3D->GetZ(0), before3D);
    // The engine becomes turbocharged: the pressure axis reaches 255 kPa once seen.
    ControllerSettingsUnseen(image::kSwitches,
                             {static_cast<std::uint8_t>(sim.ImageByte(image::kSwitches) | 0x08)});
    ASSERT_DOUBLE_EQ(Par(173).GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(Axis(Qt::AlignRight)->max(), 100.0);
    // The controller's curve changes: the calibration works on it, so it is loaded unseen.
    ControllerSettingsUnseen(kMultiplierAt, TBytes(256, 110));
    EXPECT_NEAR(Curve().GetValue(0), 1.1, 1e-9);
    EXPECT_DOUBLE_EQ(Chart().WykresWskaznik->GetY(0), before) << "the drawing waits to be seen";

    frame->show();
    ProgramRunFor(0);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 45.0, 1e-6);
    EXPECT_NEAR(Chart().WykresWskaznikX->GetY(0), 45.0, 1e-6);
    EXPECT_DOUBLE_EQ(cursor3D->GetZ(0), 6000.0);
    EXPECT_DOUBLE_EQ(Axis(Qt::AlignRight)->max(), 255.0);
}

// Seen again, the chart draws the cursor at once, and that is the beat's drawing: a change
// later in the same beat waits for the next beat, as the live values beside it do.
TEST_F(MapChartEditing, OnceSeenTheCursorDrawnAtOnceIsThatBeatsMove) {
    auto* cursor = dynamic_cast<TQtChartSeries*>(Chart().WykresWskaznik);
    ASSERT_NE(cursor, nullptr);
    int moves = 0;
    QObject::connect(cursor->GetQtSeries(), &QXYSeries::pointReplaced, [&moves] { ++moves; });
    sim.SetLiveByte(42, 0);
    sim.SetLiveByte(43, 45); // 0.45 bar
    ProgramRunFor(300);
    ASSERT_EQ(moves, 0) << "its logic is left out";

    clock.Set((clock.NowMs() / kLivePaceMs + 1) * kLivePaceMs);
    frame->show();
    ProgramRunFor(0);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 45.0, 1e-6);
    EXPECT_EQ(moves, 1);
    sim.SetLiveByte(43, 50);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    ASSERT_LT(clock.NowMs() % kLivePaceMs, kLivePaceMs / 2) << "still the beat it was seen in";
    ASSERT_NEAR(Par(1051).GetValue() * 100.0, 50.0, 1e-6);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 45.0, 1e-6);
    EXPECT_EQ(moves, 1);

    clock.Set((clock.NowMs() / kLivePaceMs + 1) * kLivePaceMs);
    frame->Process();
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 50.0, 1e-6);
    EXPECT_EQ(moves, 2);
}

TEST_F(MapChartEditing, UnseenTheChartWritesAWaitingEditAndFollowsTheTablesOthersTakeFromIt) {
    EditCell(100, 10.0);
    Key(kRight); // point 3 moved
    ProgramRunFor(1100);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
    EXPECT_EQ(FramesOfCommand(kPointsRequest), 1);
    EXPECT_EQ(sim.ImageByte(kPointsAt + 1), 101);
    ProgramRunFor(1000);
    // The rpm grid edits the chart's correction map and the calibration reshapes its curve.
    TBytes cells(338, 128);
    cells[5] = 160; // +25 %
    ControllerSettingsUnseen(kCorrectionAt, cells);
    ControllerSettingsUnseen(kPointsAt, {0, 75});
    EXPECT_NEAR(Chart().GetCorrectionMapPoints()[5]->GetValue(), 25.0, 0.5);
    EXPECT_FALSE(Point(2)->IsOnLine());
    EXPECT_NEAR(Point(3)->GetX(), 7.5, 1e-9);
    ProgramRunFor(1200);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1) << "a load is no edit";
    EXPECT_EQ(FramesOfCommand(kPointsRequest), 1);
}

TEST_F(MapChartEditing, TheAxesShowTheirNumbersWithTheDecimalComma) {
    frame->show();
    const QStringList texts = ChartTexts(*frame->ChartMap->Chart2D());
    EXPECT_FALSE(DecimalNumbers(texts, QLatin1Char(',')).isEmpty()) << texts.join(' ').toStdString();
    EXPECT_TRUE(DecimalNumbers(texts, QLatin1Char('.')).isEmpty()) << texts.join(' ').toStdString();
}

} // namespace
