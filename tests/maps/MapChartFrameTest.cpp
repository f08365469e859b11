// The map-chart frame on a generation-2 model answered by the simulated controller: the
// collected maps with their fitted curves, the deviation view, the live cursor, the axes on
// the Qt chart, the edit indicators and the rpm-map clear.

#include "LivePace.h"
#include "MapChartFrameRig.h"
#include "TQtChartSeries.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QXYSeries>

namespace {

TEST_F(MapChartFrame, BindingShowsTheFlatMapsWithTheirAxes) {
    EXPECT_FALSE(frame->ChartMap->IsView3D());
    EXPECT_EQ(frame->ChartMap->currentIndex(), 0);
    EXPECT_EQ(frame->ChartMap->Graph3D(), nullptr) << "the 3D graph comes when first needed";
    EXPECT_EQ(Axis(Qt::AlignLeft)->titleText(), "[411]");
    EXPECT_EQ(Axis(Qt::AlignBottom)->titleText(), "[412]");
    EXPECT_EQ(Axis(Qt::AlignRight)->titleText(), "[413]");
    EXPECT_EQ(Chart().GetChart().GetAxisTitle(TMapAxis::Depth), "[414]");
    EXPECT_EQ(Axis(Qt::AlignLeft)->max(), 2.55);
    EXPECT_EQ(Axis(Qt::AlignBottom)->max(), 25.5);
    const double turbo = Par(173).GetValue();
    EXPECT_EQ(Axis(Qt::AlignRight)->max(), turbo != 0.0 ? 255.0 : 100.0);
    EXPECT_TRUE(frame->Button3DView->isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->Button3DView->isEnabled());
    EXPECT_EQ(frame->Button3DView->text(), "[425_V1]");
    EXPECT_FALSE(Chart().IsDeviationView());
}

TEST_F(MapChartFrame, CollectedMapsAreDrawnFittedAndGiveTheDeviation) {
    EXPECT_FALSE(Chart().ShowDeviationView()) << "no fitted curve yet";
    CollectMaps(0x00);
    ASSERT_EQ(Chart().WykresMapaBenz->GetCount(), 40);
    EXPECT_DOUBLE_EQ(Chart().WykresMapaBenz->GetX(0), 2.0);
    EXPECT_DOUBLE_EQ(Chart().WykresMapaBenz->GetY(0), 20.0);
    EXPECT_EQ(Chart().WykresMapaBenzAproksymacja->GetCount(), 0) << "the controller does not allow the fit";
    EXPECT_FALSE(Chart().ShowDeviationView());

    CollectMaps(0x03);
    // Petrol 2.0 .. 5.9 ms: grid indices 20 .. 58 drawn; gas 3.0 .. 6.9 ms: 30 .. 68.
    const TMapChartSeries* petrol = Chart().WykresMapaBenzAproksymacja;
    const TMapChartSeries* gas = Chart().WykresMapaGazAproksymacja;
    ASSERT_EQ(petrol->GetCount(), 39);
    ASSERT_EQ(gas->GetCount(), 39);
    EXPECT_NEAR(petrol->GetX(0), 2.0, 1e-9);
    // The points lie on the line p = 10 t: the cubic through them is that line.
    EXPECT_NEAR(petrol->GetY(10), 30.0, 1e-6);
    EXPECT_NEAR(gas->GetY(0), 20.0, 1e-6);
    // Both cover 30 .. 59: (g - p) / g with g = 10 (t - 1), p = 10 t.
    const TMapChartSeries* deviation = Chart().WykresOdchylka;
    ASSERT_EQ(deviation->GetCount(), 30);
    EXPECT_NEAR(deviation->GetX(0), 3.0, 1e-9);
    EXPECT_NEAR(deviation->GetY(0), -50.0, 1e-6);

    ASSERT_TRUE(Chart().ShowDeviationView());
    EXPECT_TRUE(Chart().IsDeviationView());
    EXPECT_EQ(Axis(Qt::AlignRight)->titleText(), "[443]");
    EXPECT_EQ(Axis(Qt::AlignRight)->min(), -30.0);
    EXPECT_EQ(Axis(Qt::AlignRight)->max(), 30.0);
    EXPECT_EQ(Axis(Qt::AlignRight)->tickInterval(), 5.0);
    EXPECT_FALSE(Chart().WykresMapaBenz->IsActive());
    EXPECT_EQ(Chart().WykresOsOdchylki->GetCount(), 2);

    Chart().ShowMapsView();
    EXPECT_FALSE(Chart().IsDeviationView());
    EXPECT_TRUE(Chart().WykresMapaBenz->IsActive());
    EXPECT_EQ(Axis(Qt::AlignRight)->min(), 0.0);
}

// The texts the flat chart draws right of its plot: the right axis's labels and title.
QStringList RightAxisTexts(QChart& chart) {
    QApplication::processEvents();
    QStringList texts;
    for (QGraphicsItem* item : chart.scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text != nullptr && text->isVisible() &&
            text->mapRectToScene(text->boundingRect()).left() >= chart.plotArea().right()) {
            texts << text->toPlainText();
        }
    }
    texts.sort();
    return texts;
}
std::string Joined(const QStringList& texts) {
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// The deviation's scale reads -30 to 30 under its own title, every label whole, at the frame's
// size in the main window at the program's own size and maximised on a full-HD screen, and
// a new binding (as a change of language makes) keeps the view, its scale and its title.
TEST_F(MapChartFrame, TheDeviationScaleIsWholeAtEverySizeAndThroughANewLanguage) {
    CollectMaps(0x03);
    frame->show();
    ASSERT_TRUE(Chart().ShowDeviationView());
    QChart& chart = *frame->ChartMap->Chart2D();
    const auto expected = [&chart](const char* title) {
        QStringList texts{QString::fromLatin1(title)};
        for (int value = -30; value <= 30; value += 5) {
            texts << chart.locale().toString(static_cast<double>(value), 'f', 1);
        }
        texts.sort();
        return texts;
    };
    for (const QSize size : {QSize(610, 330), QSize(1550, 660)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        frame->resize(size);
        SetTranslateHook([](const std::string& key) { return "[" + key + "]"; });
        Chart().BindFor(Shared(), TBindReason::SameModel);
        EXPECT_EQ(Joined(RightAxisTexts(chart)), Joined(expected("[443]")));
        SetTranslateHook([](const std::string& key) { return "{" + key + "}"; });
        Chart().BindFor(Shared(), TBindReason::SameModel);
        EXPECT_TRUE(Chart().IsDeviationView());
        EXPECT_EQ(Joined(RightAxisTexts(chart)), Joined(expected("{443}")));
    }
}

TEST_F(MapChartFrame, TheLiveCursorStopsAtTheTopOfThePressureAxis) {
    const double top = Axis(Qt::AlignRight)->max();
    SetManifoldPressure(static_cast<int>(top) + 20); // 1.2 bar on a 100 kPa axis
    ASSERT_NEAR(Par(1051).GetValue() * 100.0, top + 20.0, 1e-6);
    EXPECT_DOUBLE_EQ(Chart().WykresWskaznik->GetY(0), top);
    EXPECT_DOUBLE_EQ(Chart().WykresWskaznikX->GetY(0), top);
    EXPECT_DOUBLE_EQ(Chart().WykresWskaznikX->GetX(1), 25.5);
    SetManifoldPressure(45);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 45.0, 1e-6);
}

// Above the axis the cursor stands at its top: a pressure that is still above it moves nothing.
TEST_F(MapChartFrame, APressureStillAboveThePressureAxisLeavesTheCursorWhereItStands) {
    const double top = Axis(Qt::AlignRight)->max();
    SetManifoldPressure(static_cast<int>(top) + 20);
    ASSERT_DOUBLE_EQ(Chart().WykresWskaznik->GetY(0), top);
    auto* cursor = dynamic_cast<TQtChartSeries*>(Chart().WykresWskaznik);
    ASSERT_NE(cursor, nullptr);
    int moves = 0;
    QObject::connect(cursor->GetQtSeries(), &QXYSeries::pointReplaced, [&moves] { ++moves; });
    clock.Advance(kLivePaceMs);
    SetManifoldPressure(static_cast<int>(top) + 30);
    frame->Process();
    ASSERT_NEAR(Par(1051).GetValue() * 100.0, top + 30.0, 1e-6);
    EXPECT_EQ(moves, 0);
    EXPECT_DOUBLE_EQ(Chart().WykresWskaznik->GetY(0), top);
}

// A running engine changes the operating point with every live answer, more often than the
// eye follows it: the cursor moves at the live values' pace, each move a repaint of the chart.
TEST_F(MapChartFrame, TheLiveCursorMovesAtTheLivePaceOfFiveTimesASecond) {
    auto* cursor = dynamic_cast<TQtChartSeries*>(Chart().WykresWskaznik);
    ASSERT_NE(cursor, nullptr);
    int moves = 0;
    QObject::connect(cursor->GetQtSeries(), &QXYSeries::pointReplaced, [&moves] { ++moves; });
    const auto pressure = [this] { return Par(1051).GetValue() * 100.0; };
    SetManifoldPressure(30);
    // From the start of a beat: the first change in it is shown at once.
    clock.Set((clock.NowMs() / kLivePaceMs + 1) * kLivePaceMs);
    moves = 0;
    sim.SetLiveByte(43, 40);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    ASSERT_LT(clock.NowMs() % kLivePaceMs, kLivePaceMs / 2);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 40.0, 1e-6);
    EXPECT_EQ(moves, 1);
    // A second change in the same beat waits for the next one, and is then shown with no
    // further answer.
    sim.SetLiveByte(43, 50);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    ASSERT_NEAR(pressure(), 50.0, 1e-6);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 40.0, 1e-6);
    EXPECT_EQ(moves, 1);
    clock.Set((clock.NowMs() / kLivePaceMs + 1) * kLivePaceMs);
    frame->Process();
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 50.0, 1e-6);
    EXPECT_EQ(moves, 2);

    // Ten answers a second, each with another operating point: the cursor moves with the
    // beats, and ends on the last answer's point.
    sim.SetRunningEngine(true);
    moves = 0;
    RunFor(2000);
    sim.SetRunningEngine(false);
    EXPECT_GE(moves, 8);
    EXPECT_LE(moves, 11);
    clock.Advance(kLivePaceMs);
    frame->Process();
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), pressure(), 1e-6);
}

// The operating point is the engine's now: a lost link takes it and its guide lines off the
// chart until the controller answers a live read again.
TEST_F(MapChartFrame, TheLiveCursorIsGoneFromALostLinkUntilTheNextLiveAnswer) {
    // The flat cursor and its guide lines, the 3D look's cursor on the correction surface,
    // the markers on the 3D maps and their three guide lines.
    const auto counts = [this] {
        std::vector<int> all{Chart().WykresWskaznik->GetCount(), Chart().WykresWskaznikX->GetCount(),
                             Chart().WykresWskaznikY->GetCount()};
        for (const char* name :
             {"Wykres3DWskaznik", "WykresMapaBenz_3Dwskaznik", "WykresMapaGaz_3Dwskaznik",
              "WykresMapa_3DwskaznikX", "WykresMapa_3DwskaznikY", "WykresMapa_3DwskaznikZ"}) {
            all.push_back(frame->ChartMap->FindSeriesByName(name)->GetCount());
        }
        return all;
    };
    const std::vector<int> drawn{1, 2, 2, 1, 1, 1, 2, 2, 2};
    const std::vector<int> none(9, 0);
    SetManifoldPressure(45);
    ASSERT_EQ(counts(), drawn);

    ASSERT_FALSE(model->Disconnect()); // as the controller logic does when the link is lost
    frame->Process();
    EXPECT_EQ(counts(), none);
    frame->Process();
    EXPECT_EQ(counts(), none);

    // The application connects again: a new model, bound to the window.
    std::unique_ptr<TVark_v2> lost = std::move(model);
    port = std::make_shared<InMemoryPort>();
    model = ConnectedModel(port, sim);
    ASSERT_NE(model, nullptr);
    frame->SetVirtualVark(Shared());
    frame->Process();
    EXPECT_EQ(counts(), none) << "a new connection before its first live answer";
    SetManifoldPressure(60);
    ASSERT_EQ(counts(), drawn);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 60.0, 1e-6);
    Close(); // before the lost model it was bound to
}

TEST_F(MapChartFrame, IndicatorsFollowTheChartWidth) {
    frame->show();
    frame->ChartMap->resize(800, 400);
    for (QLabel* image : {frame->ImageRotateIndicator, frame->ImageLineEditionIndicator,
                          frame->ImageSurfaceEditionIndicator, frame->ImageSurfaceEditionIndicator_2}) {
        EXPECT_EQ(image->size(), QSize(60, 60));
        EXPECT_EQ(image->x(), 725);
        EXPECT_TRUE(image->isHidden());
    }
}

TEST_F(MapChartFrame, ClearingTheRpmMapAsksFirstAndNoKeepsIt) {
    presenter->Answer(IDNO);
    frame->ButtonKasujMapeOdObrotow->setChecked(true);
    frame->ButtonKasujMapeOdObrotow->click();
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].text, "[486]");
    EXPECT_EQ(presenter->boxes[0].flags & MB_YESNO, MB_YESNO);
    EXPECT_EQ(presenter->boxes[0].flags & MB_DEFBUTTON2, MB_DEFBUTTON2) << "No is the default";
    EXPECT_FALSE(frame->ButtonKasujMapeOdObrotow->isChecked());
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x3E), 0);

    Logic().AllowWriting();
    presenter->Answer(IDYES);
    frame->ButtonKasujMapeOdObrotow->click();
    RunUntilIdle();
    for (int i = 0; i < 338; ++i) {
        ASSERT_NEAR(Par(1210).GetValueAt(static_cast<unsigned>(i)), 0.0, 0.5) << i;
    }
}

TEST_F(MapChartFrame, TheMultiplierCurveAndCorrectionMapAreBuilt) {
    EXPECT_EQ(Chart().GetMultiplierCurve().GetCount(), 256u);
    EXPECT_EQ(Chart().MultiplierPoints.size(), 12u);
    EXPECT_EQ(Chart().GetCorrectionMapPoints().size(), 338u);
    const std::vector<TColor>& palette = Chart().GetCorrectionPalette();
    ASSERT_EQ(palette.size(), 27u);
    EXPECT_EQ(palette[0], 0x6C6C6Cu) << "the correction surface starts greyed, its palette with it";
    Chart().SurfaceGreying.Activate();
    EXPECT_EQ(palette[0], 0x00B400u);
    EXPECT_EQ(palette[13], 0xFAFAFAu);
    EXPECT_EQ(palette[26], 0x0000B4u);
}

TEST_F(MapChartFrame, BothChartKindsCanBeGreyed) {
    TMapChartSeries* curve = Chart().WykresMnoznik;
    curve->SetColor(0x0000FF); // red
    T3DChartSeriesObiektSzarujacy greying;
    greying.SetSeries(dynamic_cast<TChartSeriesColors*>(curve));
    greying.Deactivate();
    EXPECT_EQ(curve->GetColor(), 0x4C4C4Cu);
    greying.Activate();
    EXPECT_EQ(curve->GetColor(), 0x0000FFu);

    auto* surface =
        dynamic_cast<TQtSurfaceSeries*>(Chart().GetChart().FindSeriesByName("WykresMapaGaz_3Dsurface"));
    ASSERT_NE(surface, nullptr);
    surface->SetEndColor(0xFF0000); // blue
    greying.SetSeries(surface);
    greying.Deactivate();
    EXPECT_EQ(surface->GetEndColor(), 0x191919u);
    const QGradientStops stops = surface->Gradient().stops();
    EXPECT_EQ(stops.back().second, QColor(25, 25, 25));
    greying.Activate();
    EXPECT_EQ(surface->GetEndColor(), 0xFF0000u);
}

class MapChartFrameWithoutRpm : public MapChartFrame {
protected:
    MapChartFrameWithoutRpm() : MapChartFrame(false) {}
};

TEST_F(MapChartFrameWithoutRpm, ANewBindingKeepsTheDeviationView) {
    CollectMaps(0x03);
    ASSERT_TRUE(Chart().ShowDeviationView());
    Chart().SetVirtualVark(Shared());
    EXPECT_TRUE(Chart().IsDeviationView());
    EXPECT_FALSE(Chart().WykresMapaBenz->IsActive());
    EXPECT_EQ(Axis(Qt::AlignRight)->titleText(), "[443]");
    EXPECT_EQ(Axis(Qt::AlignRight)->min(), -30.0);
    EXPECT_EQ(Axis(Qt::AlignRight)->max(), 30.0);
}

TEST_F(MapChartFrameWithoutRpm, StaysFlatWithoutThe3DButton) {
    EXPECT_FALSE(frame->Button3DView->isVisibleTo(frame.get()));
    EXPECT_TRUE(Chart().GetViewChanger().IsLocked());
    Chart().GetViewChanger().SwitchTo3D(true);
    EXPECT_FALSE(frame->ChartMap->IsView3D());
    EXPECT_EQ(frame->ChartMap->Graph3D(), nullptr);
}

} // namespace
