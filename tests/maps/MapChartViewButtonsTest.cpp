// The view buttons of the map chart's 3D look (needs an X server: the 3D graph is made when the
// chart first turns to 3D).

#include "DrawnShare.h"
#include "MapChartMapsRig.h"

#include "TMapChartLegend.h"
#include "TQtMapChart.h"

#include <QApplication>

#include <QImage>
#include <QLocale>
#include <QToolButton>
#include <array>
#include <map>
#include <set>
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
    /// Shows one view of the 3D look, by the name the tests give it, through its button as the
    /// technician does.
    void ShowView(const std::string& view) {
        TFrameWykresMap& f = *this->frame;
        QToolButton* button = view == "correction map" ? f.ButtonShowMapa
                              : view == "petrol"       ? f.ButtonShowBenz
                              : view == "gas"          ? f.ButtonShowGaz
                              : view == "deviation"    ? f.ButtonShowOdchylka
                                                       : f.ButtonShowStan;
        ASSERT_TRUE(view == "collection state" || button != f.ButtonShowStan) << view;
        button->click();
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

// The collection state's range bars stand beside the first column while the controller has not
// reported a half of its collection range (here the upper half, the map collected in part), each
// only beside the rows of its range where its surface has a cell in which collection is allowed:
// no yellow bar marks a row while the limits allow no top cell in it.
TYPED_TEST(ViewButtons, ARangeBarStandsOnlyWhereItsSurfaceHasAnAllowedCell) {
    this->frame->show();
    this->sim.SetMap3DStatus(SimulatedVarkV7Part::kPetrol, true, false);
    this->CollectSixRows();
    this->Chart().ShowCollectionState();
    ASSERT_TRUE(this->Chart().ParPetrolMap3D->GetStatusA());
    ASSERT_FALSE(this->Chart().ParPetrolMap3D->GetStatusB());
    TMapChartSeries& bottom = this->Series("WykresMapaWarunkowZebraniaBottom_3Dsurface");
    const auto& top =
        dynamic_cast<const TValueColorSeries&>(this->Series("WykresMapaWarunkowZebraniaTop_3Dsurface"));
    // The operating point's lines well away from the first column and the bar's rows.
    TMapChartSeries& marker = this->Series("WykresMapaBenz_3Dwskaznik");
    marker.SetXYZ(0, 80.0, marker.GetY(0), 1000.0);
    const int columns = this->Chart().ParPetrolMap3D->GetColumnCount();
    // The share of the yellow bar's place (first column, rows 6 to 9) drawn yellow.
    const auto yellowBar = [&] {
        this->Chart().RedrawCollectionState();
        const QImage texture = dynamic_cast<TQtSurfaceSeries&>(bottom).GetQtSeries()->texture();
        const QRectF all = TQtSurfaceSeries::TextureRect();
        const double x0 = bottom.GetX(0);
        const double x1 = bottom.GetX(columns - 1);
        const double z0 = bottom.GetZ(0);
        const double z1 = bottom.GetZ(bottom.GetCount() - 1);
        const double dx = (bottom.GetX(1) - x0) / (x1 - x0) * all.width();
        const auto py = [&](double z) { return (z1 - z) / (z1 - z0) * all.height(); };
        const QRect place = QRectF(QPointF(0.0, py(bottom.GetZ(9 * columns))),
                                   QPointF(0.1 * dx, py(bottom.GetZ(6 * columns))))
                                .toAlignedRect()
                                .adjusted(0, 1, 0, -1);
        int yellow = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                const QColor c = texture.pixelColor(x, y);
                yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80 ? 1 : 0;
            }
        }
        return static_cast<double>(yellow) / (place.width() * place.height());
    };
    const auto anyTop = [&] {
        for (int k = 0; k < top.GetCount(); ++k) {
            if (top.GetValueColor(k) != kColorNone) {
                return true;
            }
        }
        return false;
    };
    // The row limit keeps every row among the lower ones: no top cell is allowed.
    ASSERT_FALSE(anyTop());
    EXPECT_EQ(yellowBar(), 0.0);
    // Top cells allowed: in every row, beyond the bar's rows alone (the last two), and in the last
    // of the bar's three rows and beyond. The bar stands beside the rows of its range that have one.
    const struct {
        double rowLimit;
        double low, high; // the share of the bar's place drawn yellow
    } limits[] = {{0.0, 0.9, 1.0}, {9.0, 0.0, 0.0}, {7.0, 0.25, 0.4}};
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.rowLimit);
        this->Chart().ParCollectRowLimit->SetValue(limit.rowLimit);
        this->Chart().RefreshCollectionCells();
        ASSERT_TRUE(anyTop());
        const double share = yellowBar();
        EXPECT_GE(share, limit.low);
        EXPECT_LE(share, limit.high);
    }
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
                EXPECT_EQ(TitlePixelsOnAxisLabels(chart, chart.currentWidget()->size()), 0);
            }
        }
    }
}

// The colour the graph draws a text in: of the pixels the label alone draws, the one that differs
// most from what lies behind it.
QColor InkColour(Q3DSurface& graph, const QSize& size, QCustom3DLabel* label) {
    const QImage ink = InkOf(graph, size, {label});
    const THiddenWhileHeld<QSurface3DSeries> surfaces(graph.seriesList());
    const THiddenWhileHeld<QCustom3DItem> items(graph.customItems());
    const QImage bare = graph.renderToImage(0, size);
    label->setVisible(true);
    const QImage with = graph.renderToImage(0, size);
    label->setVisible(false);
    QRgb strongest = 0;
    int most = -1;
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            if (ink.pixelIndex(x, y) == 1) {
                const QRgb drawn = with.pixel(x, y);
                const QRgb behind = bare.pixel(x, y);
                const int differs = std::abs(qRed(drawn) - qRed(behind)) +
                                    std::abs(qGreen(drawn) - qGreen(behind)) +
                                    std::abs(qBlue(drawn) - qBlue(behind));
                if (differs > most) {
                    most = differs;
                    strongest = drawn;
                }
            }
        }
    }
    return QColor(strongest);
}

// Which of the colours a text may be written in a colour drawn is nearest to: the graph blends
// the pixels of small texts with what lies behind them.
QColor NearestOf(const QColor& drawn, const std::vector<QColor>& colours) {
    const auto distance = [&drawn](const QColor& colour) {
        return std::abs(drawn.red() - colour.red()) + std::abs(drawn.green() - colour.green()) +
               std::abs(drawn.blue() - colour.blue());
    };
    return *std::min_element(colours.begin(), colours.end(),
                             [&](const QColor& a, const QColor& b) { return distance(a) < distance(b); });
}

// Every view writes the value axis's labels in its own colour, whatever view came before, as
// the flat chart and the legend show it: black over the correction map, blue over the petrol and
// gas maps, orange over the deviation; so does the legend's row of that axis. The colours are
// those the graph draws, at the default camera and turned so that both outer edges carry labels.
TYPED_TEST(ViewButtons, EveryViewWritesTheValueAxisInItsOwnColourWhateverCameBefore) {
    this->ShownIn3D();
    TQtMapChart& chart = *this->frame->ChartMap;
    PlaceChart(*this->frame, chart, kChartPlaces[2]);
    auto* legend = this->frame->template findChild<TMapChartLegend*>(QStringLiteral("Wykres3DLegenda"));
    ASSERT_NE(legend, nullptr);
    const QColor black(0, 0, 0);
    const QColor blue(0, 0, 255);
    const QColor orange(255, 128, 0);
    const struct {
        const char* view;
        QColor colour;
    } sequence[] = {
        {"deviation", orange}, {"correction map", black}, {"petrol", blue}, {"correction map", black},
        {"gas", blue},         {"deviation", orange},     {"petrol", blue}};
    for (const TMapCamera& camera : {chart.GetCamera(), TMapCamera{330.0, 290.0, 80.0, 100.0}}) {
        chart.SetCamera(camera);
        for (const auto& [view, colour] : sequence) {
            SCOPED_TRACE(testing::Message()
                         << view << " at elevation " << camera.Elevation << ", rotation " << camera.Rotation);
            this->ShowView(view);
            if (chart.GetCamera().Rotation != camera.Rotation) {
                chart.SetCamera(camera);
            }
            for (int i = 0; i < 3; ++i) {
                QApplication::processEvents();
            }
            Q3DSurface* graph = chart.Graph3D();
            ASSERT_NE(graph, nullptr);
            const QSize size = chart.currentWidget()->size();
            // The value axis's labels are the texts with a decimal comma that do not stand below
            // the floor with the bottom axis's (the floor stands a margin below the axis's minimum).
            const std::vector<QString> values = [&] {
                std::vector<QString> texts;
                const double min = chart.GetAxisMinimum(TMapAxis::Left);
                const double max = chart.GetAxisMaximum(TMapAxis::Left);
                for (int i = 0; i <= 5; ++i) {
                    texts.push_back(QLocale(QLocale::Polish).toString(min + (max - min) * i / 5, 'f', 2));
                }
                return texts;
            }();
            int checked = 0;
            for (QCustom3DLabel* label : ShownTexts(*graph)) {
                if (std::find(values.begin(), values.end(), label->text()) == values.end() ||
                    label->position().y() < -1.1f) {
                    continue;
                }
                const QColor drawn = InkColour(*graph, size, label);
                EXPECT_EQ(NearestOf(drawn, {black, blue, orange}), colour)
                    << label->text().toStdString() << " drawn in " << drawn.name().toStdString();
                ++checked;
            }
            EXPECT_GE(checked, 6) << "every value told";
            // The legend's row of the value axis: its line in the axis's colour.
            const QImage drawnLegend = legend->grab().toImage();
            const int top = TMapChartLegend::RowTops(5, legend->height())[0] + 7;
            EXPECT_EQ(drawnLegend.pixelColor(15, top * drawnLegend.height() / legend->height()), colour)
                << "the legend's value row";
        }
    }
}

// The operating point moving over the petrol map with a running engine lays no text out again:
// its marker and guide lines move, and the marker's sign is weighed against the texts as they
// were laid out; a turn of the camera lays them out again.
TYPED_TEST(ViewButtons, AMovingOperatingPointLaysNoTextOutAgain) {
    this->ShownIn3D();
    this->ShowView("petrol");
    TQtMapChart& chart = *this->frame->ChartMap;
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
    const TMapChartSeries& marker = this->Series("WykresMapaBenz_3Dwskaznik");
    const double from = marker.GetZ(0);
    const int layouts = chart.GetTextLayoutCount();
    for (int rpm = 1000; rpm < 3000; rpm += 150) {
        this->sim.SetLiveByte(38, static_cast<std::uint8_t>(rpm / 100)); // rpm: hundreds, then the rest
        this->sim.SetLiveByte(39, static_cast<std::uint8_t>(rpm % 100));
        ASSERT_TRUE(this->model->RequestLiveData());
        this->Refresh();
        QApplication::processEvents();
    }
    EXPECT_NE(marker.GetZ(0), from) << "the operating point moved";
    EXPECT_EQ(chart.GetTextLayoutCount(), layouts);
    chart.SetCamera({330.0, 340.0, 80.0, 100.0});
    QApplication::processEvents();
    EXPECT_EQ(chart.GetTextLayoutCount(), layouts + 1) << "a new camera";
}

// The petrol map's cells are marked by balls of one colour, not by labels with a picture each: the
// graph holds a few dozen labels (the texts) beside hundreds of marks. A view left keeps its marks
// hidden and the view shown again takes them up: after the first round of views (correction,
// petrol, collection state, correction) nothing of them is made anew, however often the
// technician goes round.
TYPED_TEST(ViewButtons, TheMapsMarksAreKeptThroughTheViewsAndHoldNoPictures) {
    this->frame->show();
    this->CollectEightRisingRows();
    this->Chart().GetViewChanger().SwitchTo3D(true);
    TQtMapChart& chart = *this->frame->ChartMap;
    PlaceChart(*this->frame, chart, kChartPlaces[2]);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    };
    const auto round = [&] {
        for (const char* view : {"correction map", "petrol", "collection state", "correction map"}) {
            this->ShowView(view);
            settle();
        }
    };
    // The graph's items that are no labels, and how many of them and of the labels are shown.
    struct TItems {
        std::set<const QCustom3DItem*> marks;
        int labelsShown = 0;
        int marksShown = 0;
    };
    const auto items = [&] {
        TItems seen;
        for (const QCustom3DItem* item : chart.Graph3D()->customItems()) {
            if (qobject_cast<const QCustom3DLabel*>(item) != nullptr) {
                seen.labelsShown += item->isVisible() ? 1 : 0;
            } else {
                seen.marks.insert(item);
                seen.marksShown += item->isVisible() ? 1 : 0;
            }
        }
        return seen;
    };
    round();
    this->ShowView("petrol");
    settle();
    const TItems petrol = items();
    EXPECT_GE(petrol.marksShown, 8 * 19) << "every collected cell marked";
    EXPECT_LT(petrol.labelsShown, 40) << "the texts alone are labels";
    this->ShowView("correction map");
    settle();
    for (int i = 0; i < 3; ++i) {
        round();
    }
    this->ShowView("petrol");
    settle();
    const TItems again = items();
    EXPECT_EQ(again.marks, petrol.marks) << "the marks of the first round, none made anew";
    EXPECT_EQ(again.marksShown, petrol.marksShown);
}

// The rpm labels shown on the graph (its whole numbers), smallest first.
std::string RpmLabelsShown(Q3DSurface& graph) {
    std::vector<int> rpms;
    for (const QCustom3DLabel* label : ShownTexts(graph)) {
        bool number = false;
        const int rpm = label->text().toInt(&number);
        if (number) {
            rpms.push_back(rpm);
        }
    }
    std::sort(rpms.begin(), rpms.end());
    std::string shown;
    for (const int rpm : rpms) {
        shown += (shown.empty() ? "" : " ") + std::to_string(rpm);
    }
    return shown;
}

// At the default camera of every view, in the places the program gives the chart at its own size
// and maximised, with the axis titles of either language, on the look tool's maps, whatever view
// came before, every rpm row is labelled and every text is drawn whole: no label hides anything
// beside its text (a label's whole plate hides what lies behind it), no label is hidden in part
// behind a surface or the floor, and no two texts meet.
TYPED_TEST(ViewButtons, EveryTextIsDrawnWholeAtTheDefaultCamera) {
    // Maps that stand high at their far corner, as the simulated controller has them.
    this->frame->show();
    this->CollectEightRisingRows();
    this->Chart().GetViewChanger().SwitchTo3D(true);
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
    // The places the program gives the chart, at its own size and maximised, in Polish and in
    // English: the correction view's, and the map views' beside their wider legend.
    const auto placeOf = [](bool maximised, int language, const std::string& view) {
        const bool maps = view != "correction map";
        const QSize own[2][2] = {{QSize(335, 311), QSize(309, 311)}, {QSize(363, 311), QSize(340, 311)}};
        const QSize large[2][2] = {{QSize(1280, 639), QSize(1254, 639)},
                                   {QSize(1308, 642), QSize(1285, 642)}};
        return (maximised ? large : own)[language][maps ? 1 : 0];
    };
    for (const bool maximised : {false, true}) {
        // Each view after the one before it in the list, and after the one after it.
        for (const bool backwards : {false, true}) {
            for (std::size_t v = 0; v < std::size(shows); ++v) {
                const auto& [view, titles] = shows[backwards ? std::size(shows) - 1 - v : v];
                for (int language = 0; language < 2; ++language) {
                    const QSize place = placeOf(maximised, language, view);
                    SCOPED_TRACE(testing::Message()
                                 << view << " at " << place.width() << " x " << place.height()
                                 << (language == 0 ? ", Polish" : ", English")
                                 << (backwards ? ", the views backwards" : ""));
                    this->ShowView(view);
                    chart.SetAxisTitle(TMapAxis::Left, titles[language][0]);
                    chart.SetAxisTitle(TMapAxis::Bottom, titles[language][1]);
                    chart.SetAxisTitle(TMapAxis::Depth, titles[language][2]);
                    // The legend beside the chart takes the titles' width: the chart is given its
                    // place with them, and its texts are laid out for that place.
                    PlaceChart(*this->frame, chart, place);
                    ASSERT_EQ(chart.size(), place);
                    for (int i = 0; i < 3; ++i) {
                        QApplication::processEvents();
                    }
                    Q3DSurface* graph = chart.Graph3D();
                    ASSERT_NE(graph, nullptr);
                    const QSize size = chart.currentWidget()->size();
                    EXPECT_EQ(RpmLabelsShown(*graph), "500 1500 2500 3500 4500 5500");
                    const std::vector<TLabelInk> inks = LabelInks(*graph, size);
                    for (std::size_t i = 0; i < inks.size(); ++i) {
                        for (std::size_t k = i + 1; k < inks.size(); ++k) {
                            EXPECT_FALSE(inks[i].alone.intersects(inks[k].alone))
                                << inks[i].text.toStdString() << " meets " << inks[k].text.toStdString();
                        }
                    }
                    for (const TLabelInk& ink : inks) {
                        EXPECT_FALSE(ink.alone.isEmpty()) << ink.text.toStdString();
                        EXPECT_EQ(ink.hiddenPixels, 0) << ink.text.toStdString() << " is hidden in part";
                        EXPECT_EQ(ink.hidingPixels, 0)
                            << ink.text.toStdString() << " hides what lies beside it";
                    }
                }
            }
        }
    }
}

} // namespace
