// The view buttons of the map chart's 3D look (needs an X server: the 3D graph is made when the
// chart first turns to 3D).

#include "DrawnShare.h"
#include "MapChartMapsRig.h"

#include "TQtMapChart.h"

#include <QApplication>

#include <QImage>
#include <QToolButton>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

template <class TRig> class ViewButtons : public CollectedMaps<TRig> {
protected:
    /// The frame shown with six rows of both maps collected, its chart in the 3D look.
    T3DViewChanger& ShownIn3D() {
        this->frame->show();
        this->CollectSixRows();
        T3DViewChanger& views = this->Chart().GetViewChanger();
        views.SwitchTo3D(true);
        return views;
    }
    /// Shows one view of the 3D look, by the name the tests give it.
    void ShowView(const std::string& view) {
        T3DViewChanger& views = this->Chart().GetViewChanger();
        if (view == "correction map") {
            views.ShowCorrectionMap3D();
        } else if (view == "petrol") {
            views.ShowPetrolMap3D(true);
        } else if (view == "gas") {
            views.ShowGasMap3D(true);
        } else if (view == "deviation") {
            views.ShowDeviation3D(true);
        } else {
            ASSERT_EQ(view, "collection state");
            this->Chart().ShowCollectionState();
        }
    }
};
const std::vector<TGraphAxis3D> kAllTitles = {TGraphAxis3D::Bottom, TGraphAxis3D::Left, TGraphAxis3D::Depth};
TYPED_TEST_SUITE(ViewButtons, CollectedGenerations);

// Generation 4: no collected maps

class MapChartV4 : public MapChartOn<TVark_v4, 4> {};

TEST_F(MapChartV4, WithoutTheCollectedMapsThereIsNo3DMapSeriesAndNoViewButton) {
    for (const char* name : {"WykresMapaBenz_3Dsurface", "WykresMapaGaz_3Dsurface", "WykresMapaBenz_3Dpoint",
                             "WykresMapaOdchylka_3Dsurface", "WykresMapaWarunkowZebraniaBottom_3Dsurface"}) {
        EXPECT_EQ(Series(name).GetCount(), 0) << name;
    }
    Chart().GetViewChanger().SwitchTo3D(true);
    for (QToolButton* button : {frame->ButtonShowMapa, frame->ButtonShowBenz, frame->ButtonShowGaz,
                                frame->ButtonShowOdchylka, frame->ButtonShowStan}) {
        EXPECT_TRUE(button->isHidden()) << button->objectName().toStdString();
    }
    EXPECT_FALSE(frame->ButtonKasujMapeOdObrotow->isHidden()) << "the correction map is shown";
}

TYPED_TEST(ViewButtons, TheViewButtonsShowWithBothMapsAndTheStateButtonAlsoWith3DAdaptation) {
    TFrameWykresMap& f = *this->frame;
    const auto shown = [&f] {
        return std::vector<bool>{!f.ButtonShowMapa->isHidden(), !f.ButtonShowBenz->isHidden(),
                                 !f.ButtonShowGaz->isHidden(), !f.ButtonShowOdchylka->isHidden(),
                                 !f.ButtonShowStan->isHidden()};
    };
    EXPECT_EQ(shown(), std::vector<bool>(5, false)) << "none in the flat view";
    this->Chart().GetViewChanger().SwitchTo3D(true);
    EXPECT_EQ(shown(), std::vector<bool>(5, true));
    EXPECT_TRUE(f.ButtonShowMapa->isChecked());
    EXPECT_EQ(f.ButtonShowStan->toolTip(), "[434_H]");
    EXPECT_EQ(f.ButtonShowBenz->text(), "[") << "the first character of the text";

    auto* legend = f.findChild<TMapChartLegend*>(QStringLiteral("Wykres3DLegenda"));
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->isHidden()) << "the 3D look has its legend";

    f.ButtonShowGaz->click();
    EXPECT_TRUE(this->Chart().GetViewChanger().IsGasMapView());
    EXPECT_TRUE(f.ButtonShowGaz->isChecked());
    EXPECT_FALSE(f.ButtonShowMapa->isChecked());
    EXPECT_TRUE(f.ButtonKasujMapeOdObrotow->isHidden());
    f.ButtonShowMapa->click();
    EXPECT_TRUE(this->Chart().GetViewChanger().IsCorrectionSurfaceShown());
    EXPECT_FALSE(f.ButtonKasujMapeOdObrotow->isHidden());

    int requests = 0;
    struct Counter {
        int* count;
        void Hit(void*) { ++*count; }
    } counter{&requests};
    this->Chart().OnShowRequest.Add(&counter, &Counter::Hit);
    f.ButtonShowStan->click();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(f.ButtonShowStan->isChecked());
    this->Chart().OnShowRequest.Remove(&counter, &Counter::Hit);

    this->Chart().ParAdaptation3DOn = nullptr;
    this->Chart().UpdateViewButtons();
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true, false})) << "without 1232";
    this->Chart().ParGasMap3D = nullptr;
    this->Chart().UpdateViewButtons();
    EXPECT_EQ(shown(), std::vector<bool>(5, false)) << "with one map only";
}

TYPED_TEST(ViewButtons, TheCollectionStateHatchesTheAllowedCellsAndMarksTheOperatingPoint) {
    this->frame->show();
    this->CollectSixRows();
    this->Chart().ShowCollectionState();
    QApplication::processEvents();
    const auto colours = [this](const char* name) {
        const QImage texture = dynamic_cast<TQtSurfaceSeries&>(this->Series(name)).GetQtSeries()->texture();
        EXPECT_FALSE(texture.isNull());
        std::map<QRgb, int> counts;
        for (int y = 0; y < texture.height(); ++y) {
            for (int x = 0; x < texture.width(); ++x) {
                ++counts[texture.pixel(x, y) | 0xFF000000u];
            }
        }
        return counts;
    };
    const std::map<QRgb, int> bottom = colours("WykresMapaWarunkowZebraniaBottom_3Dsurface");
    const QRgb red = qRgb(255, 0, 0);
    const QRgb yellow = qRgb(255, 255, 0);
    EXPECT_GT(bottom.count(red) ? bottom.at(red) : 0, 0) << "hatched cells or the range bar";
    EXPECT_GT(bottom.count(yellow) ? bottom.at(yellow) : 0, 0) << "the operating point";
    const QRgb collected = qRgb(200, 215, 255);
    EXPECT_GT(bottom.count(collected) ? bottom.at(collected) : 0, 0) << "the cells the map holds";
    EXPECT_FALSE(this->Series("WykresMapaBenz_3Dsurface").IsActive()) << "painted with the cells instead";
    EXPECT_TRUE(this->frame->ButtonShowStan->isChecked());
}

// A change of language binds the chart to its model again: the collection state seen from
// above stays as it was, its collected cells drawn and no point of the petrol map standing
// over it.
TYPED_TEST(ViewButtons, TheCollectionStateLooksTheSameAfterAChangeOfLanguage) {
    this->frame->show();
    this->CollectSixRows();
    this->Chart().ShowCollectionState();
    TQtMapChart& chart = *this->frame->ChartMap;
    const QImage before = RenderedChart(chart);
    this->frame->SetVirtualVark(this->Shared(), TBindReason::SameModel);
    ASSERT_TRUE(this->Chart().GetViewChanger().IsCollectionStateView());
    const QImage after = RenderedChart(chart);
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            differing += Differs(after.pixel(x, y), before.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_LE(differing, after.width() * after.height() / 1000);
}

// The places the chart has in the main window with the program's own size (975 x 592), at
// 1280 x 1024 and maximised on a full-HD screen (1920 x 1061), as the 3D views leave it beside
// their buttons and legend; and a tall one.
const QSize kChartPlaces[] = {QSize(340, 311), QSize(645, 616), QSize(1285, 642), QSize(760, 860)};

// The collection state answers which cells are collected at every size of the chart: the
// graph draws the cells the map holds, the hatched ones and the operating point in their own
// colours, not washed out to white by the light that shades the 3D views.
TYPED_TEST(ViewButtons, TheCollectionStateShowsItsColoursAtEverySize) {
    this->frame->show();
    this->CollectSixRows();
    this->Chart().ShowCollectionState();
    TQtMapChart& chart = *this->frame->ChartMap;
    // Colours as the graph draws them small: blended with what lies beside them, never white.
    const auto blue = [](QRgb p) { return qBlue(p) > 235 && qRed(p) < 225 && qGreen(p) < 235; };
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 150 && qBlue(p) < 150; };
    const auto yellow = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 120; };
    for (const QSize place : {kChartPlaces[0], kChartPlaces[2]}) {
        SCOPED_TRACE(testing::Message() << place.width() << " x " << place.height());
        PlaceChart(*this->frame, chart, place);
        const QImage image = RenderedChart(chart);
        int collected = 0;
        int hatched = 0;
        int point = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                collected += blue(pixel) ? 1 : 0;
                hatched += red(pixel) ? 1 : 0;
                point += yellow(pixel) ? 1 : 0;
            }
        }
        const int pixels = image.width() * image.height();
        EXPECT_GT(collected, pixels / 50) << "the cells the map holds";
        EXPECT_GT(hatched, pixels / 1000) << "the hatched cells";
        EXPECT_GT(point, pixels / 1000) << "the operating point";
    }
}

// Every view of the 3D look, the collection state seen from above among them, fills most of
// the chart's place, draws nothing at its edges (so that no axis label, title or part of the
// plot is cut) and shows each of its axis titles.
TYPED_TEST(ViewButtons, EveryViewFillsTheChartWithEveryTextWhole) {
    T3DViewChanger& views = this->ShownIn3D();
    const struct {
        const char* view;
        std::vector<TGraphAxis3D> titles; // those the camera sees
    } shows[] = {
        {"correction map", kAllTitles},
        {"petrol", kAllTitles},
        {"gas", kAllTitles},
        {"deviation", kAllTitles},
        // From straight above the value axis stands edge-on.
        {"collection state", {TGraphAxis3D::Bottom, TGraphAxis3D::Depth}},
    };
    TQtMapChart& chart = *this->frame->ChartMap;
    for (const QSize place : kChartPlaces) {
        for (const auto& [view, titles] : shows) {
            SCOPED_TRACE(testing::Message() << view << " at " << place.width() << " x " << place.height());
            this->ShowView(view);
            PlaceChart(*this->frame, chart, place);
            ASSERT_EQ(chart.size(), place);
            const QImage image = RenderedChart(chart);
            EXPECT_GE(DrawnShare(image), 0.6);
            EXPECT_EQ(DrawnNearTheEdge(image), 0) << "something is cut at the edge";
            for (const TGraphAxis3D axis : titles) {
                EXPECT_FALSE(TitleInk(chart, axis, image).isEmpty())
                    << "the title of axis " << static_cast<int>(axis);
            }
        }
        views.SwitchTo2D(true);
        views.SwitchTo3D(true);
    }
}

// Turned as far as the technician can turn it, at the program's own size and maximised, no
// axis title the map views show lies on or beside an axis label: a title that would is left
// out at that camera.
TYPED_TEST(ViewButtons, NoTitleLiesOnAnAxisLabelAtAnyCamera) {
    this->ShownIn3D();
    TQtMapChart& chart = *this->frame->ChartMap;
    for (const QSize place : {kChartPlaces[0], kChartPlaces[2]}) {
        for (const char* view : {"petrol", "deviation"}) {
            this->ShowView(view);
            PlaceChart(*this->frame, chart, place);
            for (const TMapCamera& camera :
                 {TMapCamera{330.0, 340.0, 80.0, 100.0}, TMapCamera{300.0, 320.0, 80.0, 100.0},
                  TMapCamera{280.0, 300.0, 80.0, 100.0}, TMapCamera{275.0, 275.0, 80.0, 100.0},
                  TMapCamera{355.0, 290.0, 80.0, 100.0}}) {
                SCOPED_TRACE(testing::Message()
                             << view << " at " << place.width() << " x " << place.height() << ", elevation "
                             << camera.Elevation << ", rotation " << camera.Rotation);
                chart.SetCamera(camera);
                QApplication::processEvents();
                ASSERT_NE(chart.Graph3D(), nullptr);
                EXPECT_EQ(TitlePixelsOnAxisLabels(*chart.Graph3D(), chart.currentWidget()->size()), 0);
            }
        }
    }
}

// At the default camera of every view, at the program's own size and maximised, with the
// axis titles of either language, every text is drawn whole: no label hides anything beside
// its text (a label's whole plate hides what lies behind it, the plate of a point's sign too),
// no label is hidden in part behind a surface or the floor, and no label hides a pixel of the
// graph's own axis labels and title.
TYPED_TEST(ViewButtons, EveryTextIsDrawnWholeAtTheDefaultCamera) {
    this->ShownIn3D();
    // The value, bottom and depth axes' titles, Polish and English.
    using TTitles = std::array<const char*, 3>;
    const TTitles petrol[2] = {
        {"Czas wtrysku [ms]", "Ciśnienie w kolektorze [kPa]", "Obroty silnika [obr/min]"},
        {"Injection time [ms]", "Manifold pressure [kPa]", "Engine speed [rpm]"}};
    const struct {
        const char* view;
        TTitles titles[2];
    } shows[] = {
        {"correction map",
         {{"Mnożnik", "Czas wtrysku [ms]", "Obroty silnika [obr/min]"},
          {"Multiplier", "Injection time [ms]", "Engine speed [rpm]"}}},
        {"petrol", {petrol[0], petrol[1]}},
        {"gas", {petrol[0], petrol[1]}},
        {"deviation",
         {{"Odchyłka [%]", "Ciśnienie w kolektorze [kPa]", "Obroty silnika [obr/min]"},
          {"Deviation [%]", "Manifold pressure [kPa]", "Engine speed [rpm]"}}},
        {"collection state", {petrol[0], petrol[1]}},
    };
    TQtMapChart& chart = *this->frame->ChartMap;
    for (const QSize place : {kChartPlaces[0], kChartPlaces[2]}) {
        for (const auto& [view, titles] : shows) {
            for (int language = 0; language < 2; ++language) {
                SCOPED_TRACE(testing::Message() << view << " at " << place.width() << " x " << place.height()
                                                << (language == 0 ? ", Polish" : ", English"));
                this->ShowView(view);
                PlaceChart(*this->frame, chart, place);
                chart.SetAxisTitle(TMapAxis::Left, titles[language][0]);
                chart.SetAxisTitle(TMapAxis::Bottom, titles[language][1]);
                chart.SetAxisTitle(TMapAxis::Depth, titles[language][2]);
                chart.SetCamera(chart.GetCamera()); // fitted anew for these titles
                // The legend beside the chart takes the titles' width: the chart's texts are
                // laid out again for the chart's new size.
                for (int i = 0; i < 3; ++i) {
                    QApplication::processEvents();
                }
                Q3DSurface* graph = chart.Graph3D();
                ASSERT_NE(graph, nullptr);
                const QSize size = chart.currentWidget()->size();
                EXPECT_EQ(AxisTextPixelsHiddenByLabels(*graph, size), 0);
                EXPECT_EQ(AxisTextPixelsHiddenBySurfaces(*graph, size), 0);
                for (const TLabelInk& ink : LabelInks(*graph, size)) {
                    EXPECT_FALSE(ink.alone.isEmpty()) << ink.text.toStdString();
                    // A pixel or two of the text's edge blends with what lies behind it.
                    EXPECT_TRUE(ink.alone.adjusted(-2, -2, 2, 2).contains(ink.inScene) &&
                                ink.inScene.adjusted(-2, -2, 2, 2).contains(ink.alone))
                        << ink.text.toStdString() << ": alone " << ink.alone.x() << "," << ink.alone.y()
                        << " " << ink.alone.width() << " x " << ink.alone.height() << ", in the scene "
                        << ink.inScene.x() << "," << ink.inScene.y() << " " << ink.inScene.width() << " x "
                        << ink.inScene.height();
                }
            }
        }
    }
}

} // namespace
