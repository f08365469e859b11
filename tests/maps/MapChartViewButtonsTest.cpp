// The view buttons of the map chart's 3D look (needs an X server: the 3D graph is made when the
// chart first turns to 3D).

#include "DrawnShare.h"
#include "MapChartMapsRig.h"

#include "TQtMapChart.h"

#include <QApplication>

#include <functional>
#include <map>
#include <QImage>
#include <QToolButton>

namespace {

template <class TRig> class ViewButtons : public CollectedMaps<TRig> {};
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

// Each 3D map view, the collection state seen from above among them, fills most of the
// chart's place at a small window and on a large screen.
TYPED_TEST(ViewButtons, EveryMapViewFillsTheChart) {
    this->frame->show();
    this->CollectSixRows();
    T3DViewChanger& views = this->Chart().GetViewChanger();
    views.SwitchTo3D(true);
    const std::pair<const char*, std::function<void()>> shows[] = {
        {"petrol", [&views] { views.ShowPetrolMap3D(true); }},
        {"gas", [&views] { views.ShowGasMap3D(true); }},
        {"deviation", [&views] { views.ShowDeviation3D(true); }},
        {"collection state", [this] { this->Chart().ShowCollectionState(); }},
    };
    for (const QSize size : {QSize(640, 420), QSize(900, 900)}) {
        this->frame->resize(size);
        for (const auto& [view, show] : shows) {
            SCOPED_TRACE(testing::Message() << view << " at " << size.width() << " x " << size.height());
            show();
            EXPECT_GE(DrawnShare(RenderedChart(*this->frame->ChartMap)), 0.6);
        }
        views.SwitchTo2D(true);
        views.SwitchTo3D(true);
    }
}

} // namespace
