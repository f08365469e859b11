// The 3D graph's camera fit and the layout of its texts (the value axis's labels, the titles and
// the rpm labels), worked out on a copy of the graph's set-up without a graph: for each view of the map
// chart, at the program's own size and maximised, in both languages, at the default camera and turned as far
// as the technician can turn it. (That the boxes match what the graph draws is checked on a real graph in
// MapChart3DTest and MapChartViewButtonsTest.)

#include "TGraphFit.h"

#include <QFont>
#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The chart's place in the map frame at the program's own size (975 x 592) and maximised on a
// 1920 x 1080 screen.
const QSizeF kPlaces[] = {QSizeF(340.0, 311.0), QSizeF(1285.0, 642.0)};

struct TView {
    const char* name;
    TGraphScreen::TRange x, y;
    QStringList titles[2]; // value, bottom, depth: Polish, English
    double rpmX, rpmY;     // where the rpm labels stand
    bool fromAbove;
};

const TView kViews[] = {
    {"correction map",
     {0.0, 25.5},
     {0.0, 2.55},
     {{"Mnożnik", "Czas wtrysku [ms]", "Obroty silnika [obr/min]"},
      {"Multiplier", "Injection time [ms]", "Engine speed [rpm]"}},
     25.0,
     1.3,
     false},
    {"petrol map",
     {10.0, 100.0},
     {0.0, 25.5},
     {{"Czas wtrysku [ms]", "Ciśnienie w kolektorze [kPa]", "Obroty silnika [obr/min]"},
      {"Injection time [ms]", "Manifold pressure [kPa]", "Engine speed [rpm]"}},
     100.0,
     0.0,
     false},
    {"deviation",
     {10.0, 100.0},
     {-50.0, 50.0},
     {{"Odchyłka [%]", "Ciśnienie w kolektorze [kPa]", "Obroty silnika [obr/min]"},
      {"Deviation [%]", "Manifold pressure [kPa]", "Engine speed [rpm]"}},
     100.0,
     0.0,
     false},
    {"collection state",
     {10.0, 100.0},
     {0.0, 1.0},
     {{"Czas wtrysku [ms]", "Ciśnienie w kolektorze [kPa]", "Obroty silnika [obr/min]"},
      {"Injection time [ms]", "Manifold pressure [kPa]", "Engine speed [rpm]"}},
     100.0,
     0.0,
     true},
};

// The labels the graph writes along an axis: five segments, two decimals, decimal comma.
std::vector<QString> Labels(const TGraphScreen::TRange& range) {
    std::vector<QString> texts;
    for (int i = 0; i <= 5; ++i) {
        texts.push_back(QString::number(range.min + (range.max - range.min) * i / 5, 'f', 2)
                            .replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    return texts;
}

// The scene as the chart sets the graph up for its place and the chart's camera (elevation,
// rotation, zoom), with the rpm labels at 0, 500, 1500 ... 5500 and 6000 (the ends without text).
struct TAsked {
    TGraphFit::TScene scene;
    float xRotation, yRotation, zoom;
};

TAsked SceneOf(const TView& view, int language, const QSizeF& place, double elevation, double rotation) {
    TGraphFit::TScene scene;
    TGraphScreen::TSetup& setup = scene.setup;
    setup.place = place;
    setup.aspectRatio = std::clamp(1.15 * place.width() / place.height(), 0.8, 3.0);
    setup.horizontalAspectRatio = view.fromAbove ? std::clamp(place.width() / place.height(), 1.0, 1.8) : 1.8;
    setup.ortho = view.fromAbove;
    setup.x = view.x;
    setup.y = view.y;
    setup.z = {0.0, 6000.0};
    QFont font(QStringLiteral("Sans"));
    font.setPointSizeF(std::clamp(7500.0 / std::min(place.width(), place.height()), 10.0, 30.0));
    setup.font = font;
    const double margin = std::max(6.0, 0.015 * std::min(place.width(), place.height()));
    scene.room = QRectF(QPointF(), place).adjusted(margin, margin, -margin, -margin);
    scene.valueTexts = Labels(view.y);
    scene.bottomTexts = Labels(view.x);
    scene.valueTitle = view.titles[language][0];
    scene.bottomTitle = view.titles[language][1];
    scene.depthTitle = view.titles[language][2];
    scene.rpmFont = font;
    for (const double rpm : {0.0, 500.0, 1500.0, 2500.0, 3500.0, 4500.0, 5500.0, 6000.0}) {
        const bool end = rpm == 0.0 || rpm == 6000.0;
        scene.rpmLabels.push_back(
            {QVector3D(static_cast<float>(view.rpmX), static_cast<float>(view.rpmY), static_cast<float>(rpm)),
             end ? QString() : QString::number(rpm)});
    }
    const double narrow = std::max(1.0, 1.35 * place.height() / place.width());
    return {scene, static_cast<float>(rotation - 360.0), static_cast<float>(360.0 - elevation),
            static_cast<float>((view.fromAbove ? 80.0 : 80.0) * 1.9 * narrow)};
}

// The screen box of the whole plate of rpm label `index` at place `place`.
QRectF PlateOf(const TGraphFit::TScene& scene, std::size_t index, int place) {
    const TQt3DPointSeries::TTextPlace at = TGraphFit::kRpmLabelPlaces[place];
    const QVector3D point =
        TQt3DPointSeries::PlacedPosition(scene.rpmLabels[index].point, scene.rpmFont, at,
                                         scene.setup.aspectRatio, scene.setup.y.min, scene.setup.y.max);
    return TGraphScreen(scene.setup)
        .FacingPlateBox(point, scene.rpmLabels[index].text, scene.rpmFont, TQt3DPointSeries::kTextScale,
                        at.beside, at.left);
}

// A map as the petrol and gas views show it, half collected: 5 ms over its first six rows
// (500 to 3000 rpm), nothing beyond, over 10 to 100 kPa.
TGraphScreen::TSurface PetrolMap() {
    TGraphScreen::TSurface map;
    map.columns = 19;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < map.columns; ++column) {
            map.points.emplace_back(10.0f + 5.0f * static_cast<float>(column), row < 6 ? 5.0f : 0.0f,
                                    500.0f + 500.0f * static_cast<float>(row));
        }
    }
    return map;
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
         Column({0, 12, 30, 48, 60}),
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

struct TCameraCase {
    double elevation, rotation;
};
// The default camera first, then as far as the technician can turn it.
const TCameraCase kCameras[] = {{310.0, 335.0}, {350.0, 355.0}, {330.0, 340.0}, {300.0, 320.0},
                                {275.0, 275.0}, {359.0, 359.0}, {275.0, 359.0}, {359.0, 275.0}};

// A text's name in the messages of these tests.
std::string Name(const TGraphFit::TTextId& id) {
    using K = TGraphFit::TTextKind;
    const char* kinds[] = {"bottom label", "value label", "bottom title",
                           "value title",  "depth title", "rpm label"};
    std::string name = kinds[static_cast<int>(id.kind)];
    if (id.kind == K::BottomLabel || id.kind == K::ValueLabel || id.kind == K::RpmLabel) {
        name += " " + std::to_string(id.index);
    }
    if (id.side != 0) {
        name += id.side < 0 ? " (left)" : " (right)";
    }
    return name;
}

std::string Describe(const std::vector<std::pair<TGraphFit::TTextId, TGraphFit::TTextId>>& pairs) {
    std::string text;
    for (const auto& [a, b] : pairs) {
        text += Name(a) + " / " + Name(b) + "; ";
    }
    return text;
}

bool IsRpmLabel(const TGraphFit::TShownText& text) {
    return text.id.kind == TGraphFit::TTextKind::RpmLabel;
}

// At every view, size, language and camera the graph is fitted into its room, no two texts
// it draws meet, and the rpm labels shown each stand at their own row with their own number.
// At the default camera every title is shown, every value of the value and bottom axes is told,
// and every rpm row is labelled.
TEST(GraphFit, EveryTextStandsWithinTheRoomAndClearOfEveryOther) {
    for (const TView& view : kViews) {
        for (const QSizeF& place : kPlaces) {
            for (int language = 0; language < 2; ++language) {
                for (const TCameraCase& turn : kCameras) {
                    const bool defaultCamera = &turn == &kCameras[0];
                    if (view.fromAbove && !defaultCamera) {
                        continue; // the collection state looks straight down, and cannot be turned
                    }
                    const double elevation = view.fromAbove ? 270.0 : turn.elevation;
                    const double rotation = view.fromAbove ? 360.0 : turn.rotation;
                    SCOPED_TRACE(testing::Message()
                                 << view.name << ", " << place.width() << " x " << place.height()
                                 << (language == 0 ? ", Polish" : ", English") << ", elevation " << elevation
                                 << ", rotation " << rotation);
                    const TAsked asked = SceneOf(view, language, place, elevation, rotation);
                    const TGraphFit::TCamera camera =
                        TGraphFit::Fit(asked.scene, asked.xRotation, asked.yRotation, asked.zoom);
                    EXPECT_FLOAT_EQ(camera.xRotation, asked.xRotation);
                    EXPECT_FLOAT_EQ(camera.yRotation, asked.yRotation);
                    EXPECT_LE(camera.zoom, asked.zoom) << "never nearer than the chart asks";
                    const TGraphFit::TScene seen = TGraphFit::Seen(asked.scene, camera);
                    const TGraphFit::TLayout layout = TGraphFit::LayOut(seen);
                    const std::vector<TGraphFit::TShownText> texts = TGraphFit::ShownTexts(seen, layout);
                    EXPECT_EQ(Describe(TGraphFit::Overlaps(texts)), "");
                    const QRectF within = asked.scene.room.adjusted(-1.0, -1.0, 1.0, 1.0);
                    std::set<int> rpms;
                    for (const TGraphFit::TShownText& text : texts) {
                        EXPECT_TRUE(within.contains(text.box)) << Name(text.id) << " outside the room";
                        if (IsRpmLabel(text)) {
                            EXPECT_TRUE(rpms.insert(text.id.index).second) << Name(text.id) << " twice";
                        }
                    }
                    if (defaultCamera) {
                        EXPECT_EQ(rpms.size(), 6u) << "every rpm row is labelled at the default camera";
                    }
                    for (std::size_t i = 0; i < layout.rpmPlaces.size(); ++i) {
                        if (layout.rpmPlaces[i] >= 0) {
                            EXPECT_EQ(seen.rpmLabels[i].text.trimmed().toDouble(),
                                      seen.rpmLabels[i].point.z())
                                << "an rpm label stands at its own row";
                            for (const TGraphFit::TShownText& text : texts) {
                                // The graph draws its rpm labels farthest first, its axes' texts
                                // after them: a plate hides those behind it.
                                EXPECT_TRUE(IsRpmLabel(text) ||
                                            !PlateOf(seen, i, layout.rpmPlaces[i]).intersects(text.box))
                                    << seen.rpmLabels[i].text.toStdString() << "'s plate hides "
                                    << Name(text.id);
                            }
                        }
                    }
                    if (defaultCamera && !view.fromAbove) {
                        EXPECT_TRUE(layout.valueTitle && layout.bottomTitle && layout.depthTitle)
                            << "every title at the default camera";
                        // Every value of the value and bottom axes is told.
                        for (const auto& [kind, labels] :
                             {std::pair{TGraphFit::TTextKind::ValueLabel, seen.valueTexts},
                              std::pair{TGraphFit::TTextKind::BottomLabel, seen.bottomTexts}}) {
                            for (std::size_t i = 0; i < labels.size(); ++i) {
                                EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                                        [&](const TGraphFit::TShownText& text) {
                                                            return text.id.kind == kind &&
                                                                   text.id.index == static_cast<int>(i);
                                                        }))
                                    << Name({kind, static_cast<int>(i), 0}) << " (" << labels[i].toStdString()
                                    << ") is told at the default camera";
                            }
                        }
                    }
                    // Fitted again from what it chose, the camera stays: one fit per change.
                    const TGraphFit::TCamera again =
                        TGraphFit::Fit(seen, camera.xRotation, camera.yRotation, camera.zoom);
                    EXPECT_NEAR(again.zoom, camera.zoom, 0.01f * camera.zoom);
                }
            }
        }
    }
}

// A title that has no place clear of the other texts and within the room is left out, and the
// texts left are clear of each other.
TEST(GraphFit, ATitleWithoutAClearPlaceIsLeftOut) {
    const TAsked asked = SceneOf(kViews[2], 0, kPlaces[0], 300.0, 280.0);
    TGraphFit::TScene seen = TGraphFit::Seen(
        asked.scene, TGraphFit::Fit(asked.scene, asked.xRotation, asked.yRotation, asked.zoom));
    // A depth title longer than the place is wide or high, at the camera fitted for the usual one.
    seen.depthTitle = QString(90, QLatin1Char('W'));
    const TGraphFit::TLayout layout = TGraphFit::LayOut(seen);
    EXPECT_FALSE(layout.depthTitle);
    EXPECT_TRUE(layout.valueTitle);
    EXPECT_EQ(Describe(TGraphFit::Overlaps(TGraphFit::ShownTexts(seen, layout))), "");
}

// A map as the correction view shows it untouched: 1.30 everywhere (the multiplier's), over its
// 26 columns from 0 to 25 ms and its 13 rows from 0 to 6000 rpm.
TGraphScreen::TSurface CorrectionMap() {
    TGraphScreen::TSurface map;
    map.columns = 26;
    for (int row = 0; row < 13; ++row) {
        for (int column = 0; column < map.columns; ++column) {
            map.points.emplace_back(static_cast<float>(column), 1.3f, 500.0f * static_cast<float>(row));
        }
    }
    return map;
}

// The map nearer the camera rises in front of texts that stand by it: the rpm labels of the
// petrol and gas views at floor level beside the right edge of the plot, the rpm labels and the
// value axis's labels at the height of the correction map. A text no part of which the map
// hides takes its place; one the map would hide in part takes another place or is left out.
TEST(GraphFit, NoTextStandsBehindTheMap) {
    const struct {
        const TView* view;
        TGraphScreen::TSurface map;
    } maps[] = {{&kViews[1], PetrolMap()}, {&kViews[0], CorrectionMap()}};
    for (const auto& [view, map] : maps) {
        for (const QSizeF& place : kPlaces) {
            for (int language = 0; language < 2; ++language) {
                for (const TCameraCase& turn : kCameras) {
                    SCOPED_TRACE(testing::Message()
                                 << view->name << ", " << place.width() << " x " << place.height()
                                 << (language == 0 ? ", Polish" : ", English") << ", elevation "
                                 << turn.elevation << ", rotation " << turn.rotation);
                    TAsked asked = SceneOf(*view, language, place, turn.elevation, turn.rotation);
                    asked.scene.surfaces.push_back(map);
                    const TGraphFit::TScene seen =
                        TGraphFit::Seen(asked.scene, TGraphFit::Fit(asked.scene, asked.xRotation,
                                                                    asked.yRotation, asked.zoom));
                    const TGraphScreen screen(seen.setup);
                    // A pixel or two of a text's edge blends with what lies beside it.
                    const auto covered = [&](const QRectF& box, double depth) {
                        return screen.Covers(seen.surfaces[0], box.adjusted(1.5, 1.5, -1.5, -1.5), depth);
                    };
                    const auto hidden = [&](const TGraphFit::TLayout& layout) {
                        std::vector<std::string> behind;
                        for (std::size_t i = 0; i < layout.rpmPlaces.size(); ++i) {
                            if (layout.rpmPlaces[i] < 0) {
                                continue;
                            }
                            const TQt3DPointSeries::TTextPlace at =
                                TGraphFit::kRpmLabelPlaces[layout.rpmPlaces[i]];
                            const QVector3D point = TQt3DPointSeries::PlacedPosition(
                                seen.rpmLabels[i].point, seen.rpmFont, at, seen.setup.aspectRatio,
                                seen.setup.y.min, seen.setup.y.max);
                            const QString& text = seen.rpmLabels[i].text;
                            const QRectF box =
                                at.beside ? screen.FacingLabelBoxBeside(point, text, seen.rpmFont,
                                                                        TQt3DPointSeries::kTextScale, at.left)
                                          : screen.FacingLabelBox(point, text, seen.rpmFont,
                                                                  TQt3DPointSeries::kTextScale);
                            if (covered(box, screen.Depth(point))) {
                                behind.push_back(text.toStdString());
                            }
                        }
                        for (const TGraphFit::TChartText& text : layout.texts) {
                            if (text.shown && covered(text.placed.box, text.placed.depth)) {
                                behind.push_back(Name(text.id));
                            }
                        }
                        return behind;
                    };
                    EXPECT_EQ(hidden(TGraphFit::LayOut(seen)), std::vector<std::string>());
                    if (view == &kViews[1] && &turn == &kCameras[1] && place == kPlaces[1]) {
                        // Seen from low, without the map in the scene the labels would stand
                        // behind it.
                        TGraphFit::TScene bare = seen;
                        bare.surfaces.clear();
                        EXPECT_NE(hidden(TGraphFit::LayOut(bare)), std::vector<std::string>());
                    }
                }
            }
        }
    }
}

// A point's sign stands on a plate that hides every text behind it: a mark whose plate would
// meet an axis label, a title or an rpm label shown is left out, and every other is shown.
TEST(GraphFit, AMarkOnATextIsLeftOut) {
    TAsked asked = SceneOf(kViews[1], 0, kPlaces[0], 310.0, 335.0);
    const TGraphFit::TScene fitted = TGraphFit::Seen(
        asked.scene, TGraphFit::Fit(asked.scene, asked.xRotation, asked.yRotation, asked.zoom));
    TGraphFit::TScene seen = fitted;
    seen.markRadius = TQt3DPointSeries::MarkRadius(seen.rpmFont);
    // The map's points, the right edge's at the floor among them, where the rpm labels and the
    // value axis's lowest labels stand.
    for (const QVector3D& point : PetrolMap().points) {
        seen.marks.push_back(point);
    }
    for (const float rpm : {500.0f, 1500.0f, 2500.0f, 3500.0f, 4500.0f, 5500.0f}) {
        seen.marks.emplace_back(100.0f, 0.0f, rpm);
    }
    const TGraphFit::TLayout layout = TGraphFit::LayOut(seen);
    ASSERT_EQ(layout.marksShown.size(), seen.marks.size());
    const std::vector<TGraphFit::TShownText> texts = TGraphFit::ShownTexts(seen, layout);
    const TGraphScreen screen(seen.setup);
    int leftOut = 0;
    for (std::size_t i = 0; i < seen.marks.size(); ++i) {
        const QRectF plate = screen.FacingPlateBox(seen.marks[i], QSizeF(seen.markRadius, seen.markRadius));
        const bool onText =
            std::any_of(texts.begin(), texts.end(),
                        [&plate](const TGraphFit::TShownText& text) { return plate.intersects(text.box); });
        if (onText) {
            EXPECT_FALSE(layout.marksShown[i]) << "mark " << i << " on a text";
        }
        leftOut += layout.marksShown[i] ? 0 : 1;
    }
    EXPECT_GT(leftOut, 0) << "some marks stand on texts here";
    EXPECT_LT(leftOut, static_cast<int>(seen.marks.size()) / 4) << "the map's own marks stay";
    // The texts do not give way to the marks: marks that moved (the operating point) are weighed
    // against the texts as they were laid out, as a whole new layout would weigh them.
    TGraphFit::TScene moved = seen;
    for (QVector3D& mark : moved.marks) {
        mark += QVector3D(3.0f, 0.0f, 250.0f);
    }
    const TGraphFit::TLayout again = TGraphFit::LayOut(moved);
    EXPECT_EQ(again.shownBoxes, layout.shownBoxes);
    EXPECT_EQ(TGraphFit::MarksShown(moved, layout.shownBoxes), again.marksShown);
    EXPECT_NE(again.marksShown, layout.marksShown) << "the moved marks stand elsewhere";
}

} // namespace
