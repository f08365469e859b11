// The layout of the 3D graph's texts as an object on its own, on copies of the graph's set-up
// without a graph: what it works out for which change, how a family's texts along a line are
// chosen, a title without a clear place, texts kept off a surface that rises in front of them,
// and marks kept off the texts. (Every view on the simulated controller's maps is laid out in
// MapTextLayoutTest; that the graph draws the texts where they are laid out is checked on a real
// graph in MapChart3DTest and MapChartViewButtonsTest.)

#include "TGraphFit.h"
#include "TQt3DPointSeries.h"
#include "TQtMapChart.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using TKind = TGraphFit::TTextKind;

const QSize kSmall(340, 311);
const QSize kLarge(1285, 642);
const TMapCamera kDefaultCamera{310.0, 335.0, 80.0, 100.0};

// The petrol map's view as the chart sets its graph up, with the rpm labels at 0, 500, 1500 ...
// 5500 and 6000 (the ends without text).
TGraphFit::TScene PetrolView(const QSize& place, const TMapCamera& camera) {
    TGraphFit::TScene scene;
    scene.setup = TQtMapChart::GraphSetup(place, camera, QApplication::font());
    scene.setup.x = {10.0, 100.0};
    scene.setup.y = {0.0, 25.5};
    scene.setup.z = {0.0, 6000.0};
    scene.room = TQtMapChart::RoomOf(place);
    for (int i = 0; i <= 5; ++i) {
        scene.valueTexts.push_back(QString::number(25.5 * i / 5, 'f', 2).replace('.', ','));
        scene.bottomTexts.push_back(QString::number(10.0 + 18.0 * i, 'f', 2).replace('.', ','));
    }
    scene.valueTitle = QStringLiteral("Czas wtrysku [ms]");
    scene.bottomTitle = QStringLiteral("Ciśnienie w kolektorze [kPa]");
    scene.depthTitle = QStringLiteral("Obroty silnika [obr/min]");
    for (const double rpm : {0.0, 500.0, 1500.0, 2500.0, 3500.0, 4500.0, 5500.0, 6000.0}) {
        scene.rpmLabels.push_back({rpm, rpm == 0.0 || rpm == 6000.0 ? QString() : QString::number(rpm)});
    }
    scene.markRadius = TQt3DPointSeries::MarkRadius(scene.setup.font);
    return scene;
}

// A layout asked for the chart's camera in that place.
struct TAskedLayout {
    TGraphFit fit;
    explicit TAskedLayout(const QSize& place, const TMapCamera& camera = kDefaultCamera) {
        const TGraphFit::TCamera asked = TQtMapChart::AskedCamera(place, camera);
        fit.AskCamera(asked.xRotation, asked.yRotation, asked.zoom);
    }
};

std::string Describe(const std::vector<std::pair<TGraphFit::TTextId, TGraphFit::TTextId>>& pairs) {
    std::string text;
    for (const auto& [a, b] : pairs) {
        text += std::to_string(static_cast<int>(a.kind)) + "/" + std::to_string(a.index) + " meets " +
                std::to_string(static_cast<int>(b.kind)) + "/" + std::to_string(b.index) + "; ";
    }
    return text;
}

// Boxes of texts 10 px high along a line, one place each unless said otherwise.
std::vector<std::vector<QRectF>> Column(const std::vector<double>& tops) {
    std::vector<std::vector<QRectF>> places;
    for (const double top : tops) {
        places.push_back({QRectF(100.0, top, 40.0, 10.0)});
    }
    return places;
}

TEST(GraphFit, TextsThatWouldMeetAnotherTextAreLeftOutOrMovedAside) {
    const struct {
        const char* what;
        std::vector<std::vector<QRectF>> places;
        std::vector<QRectF> obstacles;
        std::vector<int> chosen;
    } cases[] = {
        {"all stand clear", Column({0, 30, 60}), {}, {0, 0, 0}},
        {"crowded: the two ends, and of those between the ones clear of both",
         Column({0, 11, 30, 41, 60}),
         {},
         {0, -1, 0, -1, 0}},
        {"an end on an axis label: the next text stands in for it",
         Column({0, 30, 60, 90}),
         {QRectF(100.0, 95.0, 40.0, 10.0)},
         {0, 0, 0, -1}},
        {"an empty place is no place", {{QRectF()}, {QRectF(100.0, 30.0, 40.0, 10.0)}}, {}, {-1, 0}},
        {"the first place meets an axis label: the next one is taken",
         {{QRectF(100.0, 0.0, 40.0, 10.0)},
          {QRectF(100.0, 30.0, 40.0, 10.0), QRectF(160.0, 30.0, 40.0, 10.0)}},
         {QRectF(120.0, 32.0, 30.0, 6.0)},
         {0, 1}},
        {"nowhere to go", Column({0}), {QRectF(90.0, 0.0, 60.0, 10.0)}, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TGraphFit::ChooseClear(c.places, c.obstacles), c.chosen);
    }
}

// The layout works out only what is due: a camera asked for is fitted once and the texts laid out
// once for it, however often it is asked for the layout; a changed surface or text lays the texts
// out again at the camera fitted, without fitting it again; moved marks are weighed again alone;
// and with nothing due the last layout stands.
TEST(GraphFit, TheLayoutWorksOutOnlyWhatIsDue) {
    TAskedLayout asked(kSmall);
    TGraphFit& fit = asked.fit;
    TGraphFit::TScene scene = PetrolView(kSmall, kDefaultCamera);
    EXPECT_EQ(fit.Due(), TGraphFit::TDue::Texts) << "a camera asked for";
    const TGraphFit::TLayout first = fit.LayOut(scene);
    EXPECT_EQ(fit.GetLayoutCount(), 1);
    EXPECT_EQ(fit.Due(), TGraphFit::TDue::Nothing);
    (void)fit.LayOut(scene);
    EXPECT_EQ(fit.GetLayoutCount(), 1) << "nothing due";

    // A mark put on the first rpm label, the other series' mark off every text: only the series
    // that moved is weighed again.
    const TGraphFit::TChartText* label = first.Find({TKind::RpmLabel, 1});
    ASSERT_NE(label, nullptr);
    const char operatingPoint[] = "the operating point";
    const char mapPoints[] = "the map's points";
    const auto centre = [&](const TGraphFit::TChartText& text) {
        // The text's absolute place in axis values.
        const QVector3D a = text.placed.absolute;
        const auto value = [](float at, const TGraphScreen::TRange& range) {
            return static_cast<float>(range.min + (at + 1.0) / 2.0 * (range.max - range.min));
        };
        return QVector3D(value(a.x(), scene.setup.x), value(a.y(), scene.setup.y),
                         value(a.z(), scene.setup.z));
    };
    TGraphFit::TScene marksOnly;
    marksOnly.setup = scene.setup;
    marksOnly.markRadius = scene.markRadius;
    marksOnly.marks = {{mapPoints, {QVector3D(55.0f, 10.0f, 3000.0f)}}, {operatingPoint, {centre(*label)}}};
    fit.MarksMoved(operatingPoint);
    EXPECT_EQ(fit.Due(), TGraphFit::TDue::Marks);
    const std::vector<TGraphFit::TMarksShown> shown = fit.LayOut(marksOnly).marks;
    EXPECT_EQ(fit.GetLayoutCount(), 1) << "the texts stay where they stand";
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].shown, std::vector<bool>{true}) << "a series not weighed before is weighed";
    EXPECT_EQ(shown[1].shown, std::vector<bool>{false}) << "the moved mark on a text is left out";
    // The map's point moved onto the label too, but only the operating point is said to have moved:
    // the map's point stands as it was weighed.
    marksOnly.marks[0].points = {centre(*label)};
    marksOnly.marks[1].points = {QVector3D(55.0f, 10.0f, 3000.0f)};
    fit.MarksMoved(operatingPoint);
    const std::vector<TGraphFit::TMarksShown> moved = fit.LayOut(marksOnly).marks;
    EXPECT_EQ(moved[0].shown, std::vector<bool>{true});
    EXPECT_EQ(moved[1].shown, std::vector<bool>{true});
    fit.MarksMoved(mapPoints);
    EXPECT_EQ(fit.LayOut(marksOnly).marks[0].shown, std::vector<bool>{false});
    EXPECT_EQ(fit.GetLayoutCount(), 1);

    // A surface changed: the texts again, at the same camera.
    scene.surfaces.push_back({{QVector3D(10.0f, 1.0f, 0.0f), QVector3D(100.0f, 1.0f, 0.0f),
                               QVector3D(10.0f, 1.0f, 6000.0f), QVector3D(100.0f, 1.0f, 6000.0f)},
                              2});
    fit.TextsChanged();
    const TGraphFit::TLayout& again = fit.LayOut(scene);
    EXPECT_EQ(fit.GetLayoutCount(), 2);
    EXPECT_EQ(again.camera.zoom, first.camera.zoom) << "not fitted again";
    EXPECT_EQ(again.camera.target, first.camera.target);

    // The camera asked for again, in a larger place: fitted anew.
    const TGraphFit::TCamera larger = TQtMapChart::AskedCamera(kLarge, kDefaultCamera);
    fit.AskCamera(larger.xRotation, larger.yRotation, larger.zoom);
    const TGraphFit::TLayout& fitted = fit.LayOut(PetrolView(kLarge, kDefaultCamera));
    EXPECT_EQ(fit.GetLayoutCount(), 3);
    EXPECT_NE(fitted.camera.target, first.camera.target);
    // Fitted again from what it chose, the camera stays: one fit per change.
    const TGraphFit::TCamera refit =
        TGraphFit::Fit(PetrolView(kLarge, kDefaultCamera), fitted.camera.xRotation, fitted.camera.yRotation,
                       fitted.camera.zoom);
    EXPECT_NEAR(refit.zoom, fitted.camera.zoom, 0.01f * fitted.camera.zoom);

    // The graph went: the next one is laid out whole.
    fit.Forget();
    EXPECT_EQ(fit.Due(), TGraphFit::TDue::Texts);
}

// A title that has no place clear of the other texts and within the room is left out, and the
// texts left are clear of each other.
TEST(GraphFit, ATitleWithoutAClearPlaceIsLeftOut) {
    TAskedLayout asked(kSmall);
    TGraphFit::TScene scene = PetrolView(kSmall, kDefaultCamera);
    (void)asked.fit.LayOut(scene);
    // A depth title longer than the place is wide or high, at the camera fitted for the usual one.
    scene.depthTitle = QString(90, QLatin1Char('W'));
    asked.fit.TextsChanged();
    const TGraphFit::TLayout& layout = asked.fit.LayOut(scene);
    EXPECT_EQ(layout.Find({TKind::DepthTitle, 0}), nullptr);
    EXPECT_NE(layout.Find({TKind::ValueTitle, 0}), nullptr);
    EXPECT_NE(layout.Find({TKind::BottomTitle, 0}), nullptr);
    EXPECT_EQ(Describe(TGraphFit::Overlaps(TGraphFit::ShownTexts(layout))), "");
}

// A map raised along the plot's right edge, seen from nearly straight above, stands in the lens
// nearer the camera, and wider, than the floor under it: over the place beside the floor's edge
// where the rpm labels stand. Their column stands beyond what the map reaches there, every label
// still shown, and no text over the map.
TEST(GraphFit, TheRpmLabelsStandBeyondAMapRaisedAtTheirEdge) {
    const TMapCamera high{271.0, 335.0, 80.0, 100.0};
    const TGraphFit::TScene bare = PetrolView(kLarge, high);
    TGraphFit::TScene raised = bare;
    TGraphScreen::TSurface map;
    map.columns = 19;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < map.columns; ++column) {
            map.points.emplace_back(10.0f + 5.0f * static_cast<float>(column), column >= 17 ? 25.4f : 0.0f,
                                    500.0f + 500.0f * static_cast<float>(row));
        }
    }
    raised.surfaces.push_back(map);
    TAskedLayout asked(kLarge, high);
    const TGraphFit::TLayout with = asked.fit.LayOut(raised);
    // The map gone again, at the camera fitted for it.
    asked.fit.TextsChanged();
    const TGraphFit::TLayout without = asked.fit.LayOut(bare);
    ASSERT_EQ(without.camera.zoom, with.camera.zoom);
    const TGraphScreen screen(TGraphFit::Seen(raised, with.camera).setup);
    const TGraphScreen::TSeenSurface seen = screen.See(map);
    for (const TGraphFit::TChartText& text : with.texts) {
        if (text.shown) {
            EXPECT_FALSE(screen.Covers(seen, text.placed.plate.adjusted(0.5, 0.5, -0.5, -0.5), 1e300))
                << text.text.toStdString() << " over the map";
        }
    }
    for (int i = 1; i <= 6; ++i) {
        const TGraphFit::TChartText* moved = with.Find({TKind::RpmLabel, i});
        const TGraphFit::TChartText* still = without.Find({TKind::RpmLabel, i});
        ASSERT_NE(moved, nullptr) << "rpm label " << i << " shown beside the raised map";
        ASSERT_NE(still, nullptr);
        EXPECT_GT(moved->placed.box.left(), still->placed.box.left() + 2.0) << "rpm label " << i;
    }
}

// A point's ball drawn over a text would hide part of it: a mark that would meet a text shown is
// left out, and every other is shown. The texts do not give way to the marks: marks that moved (the
// operating point) are weighed against the texts as they were laid out, as a whole new layout
// would weigh them.
TEST(GraphFit, AMarkOnATextIsLeftOut) {
    TAskedLayout asked(kSmall);
    TGraphFit::TScene scene = PetrolView(kSmall, kDefaultCamera);
    const TGraphFit::TLayout bare = asked.fit.LayOut(scene);
    // A mark on every text shown facing the camera (at its absolute place, turned back into axis
    // values), and marks over the map well inside the plot.
    const char onTexts[] = "on the texts";
    const char onTheMap[] = "on the map";
    scene.marks = {{onTexts, {}}, {onTheMap, {}}};
    for (const TGraphFit::TChartText& text : bare.texts) {
        if (text.shown && !text.placed.upright) {
            const QVector3D a = text.placed.absolute;
            const auto value = [](float at, const TGraphScreen::TRange& range) {
                return static_cast<float>(range.min + (at + 1.0) / 2.0 * (range.max - range.min));
            };
            scene.marks[0].points.emplace_back(value(a.x(), scene.setup.x), value(a.y(), scene.setup.y),
                                               value(a.z(), scene.setup.z));
        }
    }
    for (int column = 2; column < 18; column += 3) {
        scene.marks[1].points.emplace_back(10.0f + 5.0f * static_cast<float>(column), 5.0f, 3000.0f);
    }
    ASSERT_GT(scene.marks[0].points.size(), 10u);
    asked.fit.MarksMoved(onTexts);
    asked.fit.MarksMoved(onTheMap);
    const std::vector<TGraphFit::TMarksShown> shown = asked.fit.LayOut(scene).marks;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].shown, std::vector<bool>(scene.marks[0].points.size(), false))
        << "every mark on a text left out";
    EXPECT_EQ(shown[1].shown, std::vector<bool>(scene.marks[1].points.size(), true))
        << "the map's own marks stay";
    TGraphFit whole;
    const TGraphFit::TCamera camera = TQtMapChart::AskedCamera(kSmall, kDefaultCamera);
    whole.AskCamera(camera.xRotation, camera.yRotation, camera.zoom);
    const std::vector<TGraphFit::TMarksShown> wholeMarks = whole.LayOut(scene).marks;
    ASSERT_EQ(wholeMarks.size(), 2u);
    EXPECT_EQ(wholeMarks[0].shown, shown[0].shown) << "as a whole layout weighs them";
    EXPECT_EQ(wholeMarks[1].shown, shown[1].shown);
}

} // namespace
