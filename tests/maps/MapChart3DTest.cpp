// The map chart's 3D look on a real Q3DSurface (needs an X server): the swing from the flat
// camera to the 3D one as the graph's camera sees it, turning by keys on the graph, the way
// back to the flat chart, and picking a cell with the mouse.

#include "DrawnShare.h"
#include "LivePace.h"
#include "MapChartFrameRig.h"
#include "MapGraph3DModule.h"
#include "SoftwareRendererThreads.h"
#include "TMapChartLegend.h"
#include "TQtChartSeries.h"

#include "ProcessStatus.h"
#include "TColorQt.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TLibLinia.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QXYSeries>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QAbstract3DAxis>
#include <QtDataVisualization/QCustom3DLabel>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// As the program does before its application object exists; a number the user chose for
// the renderer stays, and the thread check below is then left out.
const bool userChoseRendererThreads = [] {
    const bool chosen = std::getenv("LP_NUM_THREADS") != nullptr;
    LimitSoftwareRendererThreads();
    return chosen;
}();
// The map-chart frame on screen in its flat look.
class MapChart3DModule : public MapChartFrame {
protected:
    void SetUp() override {
        MapChartFrame::SetUp();
        if (!HasFatalFailure()) {
            frame->show();
        }
    }
};

// The 3D graph lives in a module beside the program: when it cannot be loaded the technician
// is told why, once each time the 3D look is chosen, and the chart stays exactly the flat view
// it was: its button, series, live cursor and buttons as they were.
TEST_F(MapChart3DModule, AMissing3DModuleIsReportedAndTheChartStaysTheFlatViewItWas) {
    SetTranslateHook([](const std::string& key) {
        return key == "Map3D_ModuleNotLoaded" ? std::string("no 3D: %NAME% (%REASON%)") : "[" + key + "]";
    });
    SetMapGraph3DModulePath("/nonexistent/libzemo_map3d.so");
    struct TRestore {
        ~TRestore() { SetMapGraph3DModulePath({}); }
    } restore;
    const auto flat = [this] {
        EXPECT_FALSE(frame->ChartMap->IsView3D());
        EXPECT_EQ(frame->ChartMap->Graph3D(), nullptr);
        EXPECT_EQ(frame->ChartMap->currentIndex(), 0) << "the flat chart stays in its place";
        EXPECT_TRUE(frame->ChartMap->ChartView()->isVisibleTo(frame->ChartMap));
        EXPECT_EQ(frame->Button3DView->text(), "[425_V1]");
        EXPECT_TRUE(frame->Button3DView->isEnabled());
        for (const TMapChartSeries* series :
             {Chart().WykresMapaBenz, Chart().WykresMapaGaz, Chart().WykresWskaznik, Chart().WykresWskaznikX,
              Chart().WykresWskaznikY, Chart().WykresMnoznik}) {
            EXPECT_TRUE(series->IsActive());
        }
        EXPECT_FALSE(Chart().GetChart().FindSeriesByName("Wykres3DMapaKorekcji")->IsActive());
        EXPECT_FALSE(frame->ButtonKasujMapeBenz->isHidden());
        EXPECT_FALSE(frame->ButtonKasujMapeGaz->isHidden());
        EXPECT_TRUE(frame->ButtonKasujMapeOdObrotow->isHidden()) << "no clearing of a map not shown";
        EXPECT_FALSE(Chart().GetViewChanger().IsGoing3D());
        auto* legend = frame->findChild<TMapChartLegend*>(QStringLiteral("Wykres3DLegenda"));
        ASSERT_NE(legend, nullptr);
        EXPECT_TRUE(legend->isHidden()) << "no legend of 3D axes beside the flat chart";
    };

    frame->Button3DView->click();
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].text,
              "no 3D: libzemo_map3d.so (/nonexistent/libzemo_map3d.so: [Map3D_NotFound])");
    EXPECT_NE(presenter->boxes[0].flags & MB_ICONERROR, 0);
    for (int i = 0; i < 7; ++i) { // the swing's ticks, had it started
        clock.Advance(41);
        frame->Process();
    }
    flat();
    EXPECT_EQ(presenter->boxes.size(), 1u) << "told once for one choice of the 3D look";

    Chart().ShowCollectionState(); // as the adaptation window asks
    EXPECT_EQ(presenter->boxes.size(), 2u) << "told again when the 3D look is asked for again";
    EXPECT_FALSE(Chart().GetViewChanger().IsCollectionStateView());
    flat();

    // The module back in its place: the 3D look comes.
    SetMapGraph3DModulePath({});
    Chart().GetViewChanger().SwitchTo3D(true);
    EXPECT_NE(frame->ChartMap->Graph3D(), nullptr);
    EXPECT_EQ(frame->ChartMap->currentIndex(), 1);
    EXPECT_EQ(presenter->boxes.size(), 2u);
    auto* legend = frame->findChild<TMapChartLegend*>(QStringLiteral("Wykres3DLegenda"));
    EXPECT_FALSE(legend->isHidden()) << "the 3D look has its legend again";
}
// A module file that is no module, or no file at all (a pipe the loader would wait on for
// ever), is reported like a missing one: the flat chart stays, and no graph is half made.
TEST_F(MapChart3DModule, ABrokenOrNonFileModuleIsReportedAndTheFlatLooksGoOn) {
    SetTranslateHook([](const std::string& key) {
        return key == "Map3D_ModuleNotLoaded" ? std::string("%REASON%") : "[" + key + "]";
    });
    struct TRestore {
        ~TRestore() { SetMapGraph3DModulePath({}); }
    } restore;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("libzemo_map3d.so"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("not a library\n"), 14);
    }
    const QString pipe = dir.filePath(QStringLiteral("pipe.so"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A library, but not the module.
    const QString qtCore =
        QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    ASSERT_TRUE(QFileInfo(qtCore).isFile()) << qtCore.toStdString();

    const struct {
        QString file;
        std::string reason; // a part of the reason told
    } cases[] = {{garbage, garbage.toStdString() + ": [Map3D_NotALibrary]"},
                 {pipe, pipe.toStdString() + ": [Map3D_NotAFile]"},
                 {qtCore, qtCore.toStdString() + ": [Map3D_NotTheModule]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        presenter->boxes.clear();
        SetMapGraph3DModulePath(c.file);
        Chart().GetViewChanger().SwitchTo3D(true);
        EXPECT_EQ(frame->ChartMap->Graph3D(), nullptr);
        EXPECT_EQ(frame->ChartMap->currentIndex(), 0) << "the flat chart stays in its place";
        ASSERT_EQ(presenter->boxes.size(), 1u);
        // Told whole in the program's words: the loader's English stays in the log.
        EXPECT_EQ(presenter->boxes[0].text, c.reason);
        auto* legend = frame->findChild<TMapChartLegend*>(QStringLiteral("Wykres3DLegenda"));
        ASSERT_NE(legend, nullptr);
        EXPECT_TRUE(legend->isHidden());
        Chart().GetViewChanger().SwitchTo2D(true);
        EXPECT_EQ(frame->ChartMap->currentIndex(), 0);
        EXPECT_TRUE(frame->ChartMap->ChartView()->isVisibleTo(frame->ChartMap));
    }
}

class MapChart3D : public MapChartFrame {
protected:
    void SetUp() override {
        MapChartFrame::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        frame->show();
        QApplication::processEvents();
    }
    // One 40 ms tick of the swing, as the chart's refresh finds it overdue (the timer's own
    // ticks may also come while events are processed: only end states are checked).
    void SwingTick() {
        clock.Advance(41);
        frame->Process();
        QApplication::processEvents();
    }
    [[nodiscard]] Q3DCamera* Camera() const { return frame->ChartMap->Graph3D()->scene()->activeCamera(); }
};

TEST_F(MapChart3D, TheSwingEndsOnThe3DCameraOfTheGraph) {
    frame->Button3DView->click();
    EXPECT_FALSE(frame->Button3DView->isEnabled()) << "disabled while it swings";
    EXPECT_EQ(frame->Button3DView->text(), "[425_V2]");
    SwingTick();
    ASSERT_NE(frame->ChartMap->Graph3D(), nullptr) << "made at the swing's first step";
    EXPECT_EQ(frame->ChartMap->currentIndex(), 1);
    for (int i = 0; i < 6; ++i) {
        SwingTick();
    }
    EXPECT_TRUE(frame->Button3DView->isEnabled());
    // Elevation 310 and rotation 335 of the chart: 50 degrees up, 25 to the left.
    EXPECT_FLOAT_EQ(Camera()->yRotation(), 50.0f);
    EXPECT_FLOAT_EQ(Camera()->xRotation(), -25.0f);
    // The chart's zoom 80, on Qt's scale where the graph leaves room around it.
    EXPECT_GE(Camera()->zoomLevel(), 150.0f);
    EXPECT_FALSE(frame->ChartMap->Graph3D()->isOrthoProjection());

    EXPECT_EQ(Chart().GetEditMode(), TGuiWykresMap::emCurve);
    for (int i = 0; i < 3; ++i) { // Tab on to the rotation: cells, cells with neighbours, rotation
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(frame->ChartMap->Graph3D(), &tab);
    }
    ASSERT_EQ(Chart().GetEditMode(), TGuiWykresMap::emRotation);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(frame->ChartMap->Graph3D(), &right);
    SwingTick();
    EXPECT_FLOAT_EQ(Camera()->xRotation(), -28.0f);

    frame->Button3DView->click();
    for (int i = 0; i < 7; ++i) {
        SwingTick();
    }
    EXPECT_FALSE(frame->ChartMap->IsView3D());
    EXPECT_EQ(frame->ChartMap->currentIndex(), 0);
    EXPECT_EQ(frame->Button3DView->text(), "[425_V1]");
    EXPECT_EQ(Chart().GetViewChanger().Get3DCamera().Rotation, 332.0) << "the user's camera is kept";
}

TEST_F(MapChart3D, TheCollectionStateLooksStraightDownWithoutPerspective) {
    Chart().GetViewChanger().ShowCollectionStateView();
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(Camera()->yRotation(), 90.0f);
    EXPECT_FLOAT_EQ(Camera()->xRotation(), 0.0f);
    EXPECT_TRUE(frame->ChartMap->Graph3D()->isOrthoProjection());
}

// Every 3D view gives each axis of the graph a range it can draw: the collection state's
// emptied value axis among them, with no warning of the graph's about a range it had to mend.
TEST_F(MapChart3D, EveryViewGivesTheGraphAxesItCanDraw) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
            if (type == QtWarningMsg && message.contains(QLatin1String("range"))) {
                warnings << message;
            }
        });
    T3DViewChanger& views = Chart().GetViewChanger();
    views.SwitchTo3D(true);
    views.ShowCollectionStateView();
    QApplication::processEvents();
    ASSERT_NE(frame->ChartMap->Graph3D(), nullptr);
    const QValue3DAxis* value = frame->ChartMap->Graph3D()->axisY();
    EXPECT_FLOAT_EQ(value->min(), 0.0f);
    EXPECT_FLOAT_EQ(value->max(), 1.0f) << "an empty axis spans one unit from its minimum";
    views.ShowPetrolMap3D(true);
    views.ShowGasMap3D(true);
    views.ShowDeviation3D(true);
    views.ShowCollectionStateView();
    views.ShowCorrectionMap3D();
    views.SwitchTo2D(true);
    views.ShowCollectionStateView();
    QApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MapChart3D, AClickOnTheSurfacePicksTheCellUnderThePointer) {
    Chart().GetViewChanger().SwitchTo3D(true);
    Chart().GetChart().SetCamera({290.0, 360.0, 100.0, 0.0}); // from well above: the surface fills the middle
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    int picked = -2;
    double pickedX = 0.0;
    double pickedZ = 0.0;
    const auto pick = frame->ChartMap->OnSurfacePick;
    frame->ChartMap->OnSurfacePick = [&](const std::string& series, int index, double x, double z) {
        picked = index;
        pickedX = x;
        pickedZ = z;
        pick(series, index, x, z);
    };
    // The middle of the graph lies on the surface seen from the 3D camera.
    Q3DSurface* graph = frame->ChartMap->Graph3D();
    const QPointF middle(graph->width() / 2.0, graph->height() / 2.0 + 20.0);
    QMouseEvent press(QEvent::MouseButtonPress, middle, graph->mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(graph, &press);
    for (int i = 0; i < 200 && picked == -2; ++i) {
        graph->renderToImage(); // a render answers the selection query
        QApplication::processEvents();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, middle, graph->mapToGlobal(middle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(graph, &release);
    ASSERT_GE(picked, 0) << "a cell of the surface was found";
    EXPECT_TRUE(Chart().GetEditMode() == TGuiWykresMap::emNeighbours ||
                Chart().GetEditMode() == TGuiWykresMap::emCells);
    // The place on the surface lies beside the point the surface found, and the cursor is on
    // the cell nearest to that place (default axes: 1 ms and 500 rpm apart).
    const TEditableMapPoint* found = Chart().GetCorrectionMapPoints()[static_cast<std::size_t>(picked)];
    ASSERT_FALSE(std::isnan(pickedX) || std::isnan(pickedZ));
    EXPECT_LE(std::abs(pickedX - found->GetX()), 1.0);
    EXPECT_LE(std::abs(pickedZ - found->GetZ()), 500.0);
    EXPECT_DOUBLE_EQ(Chart().GetEditableMap()->GetCursorX(), std::round(pickedX));
    EXPECT_DOUBLE_EQ(Chart().GetEditableMap()->GetCursorZ(), 500.0 * std::round(pickedZ / 500.0));
}

// The readout box that follows the pointer over the correction surface keeps off the selected
// cell's text: with the pointer just above that text, the box stands below the text, not over it.
TEST_F(MapChart3D, TheReadoutBoxKeepsOffTheSelectedCellsText) {
    frame->resize(1400, 900);
    Chart().GetViewChanger().SwitchTo3D(true);
    Chart().GetChart().SetCamera({290.0, 360.0, 100.0, 0.0}); // from well above: the surface fills the middle
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    Q3DSurface* graph = frame->ChartMap->Graph3D();
    ASSERT_NE(graph, nullptr);
    int picked = -2;
    const auto pick = frame->ChartMap->OnSurfacePick;
    frame->ChartMap->OnSurfacePick = [&](const std::string& series, int index, double x, double z) {
        picked = index;
        pick(series, index, x, z);
    };
    const auto wait = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    const auto answered = [&] {
        for (int i = 0; i < 200 && picked == -2; ++i) {
            graph->renderToImage(); // a render answers the pointer's query
            QApplication::processEvents();
        }
    };
    // A click on a cell selects it; its text is drawn at it once the outline follows.
    const QPointF middle(graph->width() / 2.0, graph->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, middle, graph->mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(graph, &press);
    answered();
    QMouseEvent release(QEvent::MouseButtonRelease, middle, graph->mapToGlobal(middle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(graph, &release);
    ASSERT_GE(picked, 0);
    // The outline follows the selection on the program's clock.
    for (int i = 0; i < 5; ++i) {
        clock.Advance(50);
        frame->Process();
        wait(20);
    }
    QCustom3DLabel* selected = nullptr;
    for (QCustom3DItem* item : graph->customItems()) {
        auto* label = qobject_cast<QCustom3DLabel*>(item);
        if (label != nullptr && label->isVisible() && label->text().endsWith(QLatin1String("[%]"))) {
            selected = label;
        }
    }
    ASSERT_NE(selected, nullptr) << "the selected cell's text";
    const QSize size = frame->ChartMap->currentWidget()->size();
    const QImage with = graph->renderToImage(0, size);
    selected->setVisible(false);
    const QRect text = ChangedBox(with, graph->renderToImage(0, size));
    selected->setVisible(true);
    ASSERT_FALSE(text.isEmpty());
    // The pointer a little above the text, over the surface still.
    picked = -2;
    const QPointF above(text.center().x(), text.top() - 10);
    QMouseEvent move(QEvent::MouseMove, above, graph->mapToGlobal(above), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(graph, &move);
    answered();
    ASSERT_GE(picked, 0) << "a cell under the pointer";
    QApplication::processEvents();
    const QLabel* readout = frame->Readout;
    ASSERT_TRUE(readout->isVisible());
    const QRect box(frame->ChartMap->mapFromGlobal(readout->pos()), readout->size());
    EXPECT_FALSE(box.intersects(text))
        << "the box " << box.x() << "," << box.y() << " " << box.width() << " x " << box.height()
        << " over the text " << text.x() << "," << text.y() << " " << text.width() << " x " << text.height();
}

TEST_F(MapChart3D, TheMultiplierCurveAndItsPointsStandAtTheFrontOfTheCorrectionMap) {
    Chart().GetViewChanger().SwitchTo3D(true);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    Q3DSurface* graph = frame->ChartMap->Graph3D();
    ASSERT_NE(graph, nullptr);
    QSurface3DSeries* ridge = nullptr;
    for (QSurface3DSeries* series : graph->seriesList()) {
        if (series->objectName() == "WykresMnoznik") {
            ridge = series;
        }
    }
    ASSERT_NE(ridge, nullptr) << "the curve is in the graph";
    Chart().WykresMnoznik->SetColor(0x0000FF);
    Chart().GetMultiplierCurve().ShiftUp(10);
    EXPECT_TRUE(ridge->isVisible());
    EXPECT_EQ(ridge->baseColor(), QColor(Qt::red));
    const QSurfaceDataProxy* proxy = ridge->dataProxy();
    ASSERT_EQ(proxy->columnCount(), 256);
    const TLibLinia& curve = Chart().GetMultiplierCurve();
    for (const int node : {0, 100, 255}) {
        SCOPED_TRACE(node);
        const QVector3D at = proxy->itemAt(0, node)->position();
        EXPECT_NEAR(at.x(), curve.IndexToX(static_cast<unsigned>(node)), 1e-4);
        EXPECT_NEAR(at.y(), curve.GetValue(static_cast<unsigned>(node)), 1e-4);
        EXPECT_EQ(at.z(), 0.0f) << "at the front edge, the smallest rpm";
    }
    // The curve's end points stand on it as signs.
    const auto signsAtTheEnds = [graph, &curve] {
        int count = 0;
        for (const QCustom3DItem* item : graph->customItems()) {
            const QVector3D at = item->position();
            count += item->isVisible() && at.z() == 0.0f && (at.x() == 0.0f || at.x() == 25.5f) &&
                     std::abs(at.y() - curve.GetValue(0)) < 1e-4;
        }
        return count;
    };
    EXPECT_EQ(signsAtTheEnds(), 2);
    // The curve greys with the other edits and goes with the petrol map's view.
    Chart().SetEditMode(TGuiWykresMap::emCells);
    EXPECT_EQ(ridge->baseColor(), ToQColor(Chart().WykresMnoznik->GetColor()));
    EXPECT_NE(ridge->baseColor(), QColor(Qt::red));
    Chart().GetViewChanger().ShowPetrolMap3D(true);
    QApplication::processEvents();
    EXPECT_FALSE(ridge->isVisible());
    EXPECT_EQ(signsAtTheEnds(), 0);
    // Back on the correction map the ridge is as high as a hundredth of its value axis, not of
    // the petrol map's ten times longer one: a thin line, not a band over the map.
    Chart().GetViewChanger().ShowCorrectionMap3D();
    QApplication::processEvents();
    EXPECT_TRUE(ridge->isVisible());
    EXPECT_NEAR(proxy->itemAt(1, 100)->position().y() - proxy->itemAt(0, 100)->position().y(), 0.0255f, 1e-4);
}

// At a small window, the window's own size and a large screen, the flat chart and the
// correction map's 3D look fill most of the chart's place with the plot and its axes, not a
// small picture in the middle.
TEST_F(MapChart3D, TheFlatAndTheCorrectionMapLooksFillTheChart) {
    for (const QSize size : {QSize(640, 420), QSize(800, 600), QSize(900, 900)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        frame->resize(size);
        Chart().GetViewChanger().SwitchTo2D(true);
        EXPECT_GE(DrawnShare(RenderedChart(*frame->ChartMap)), 0.6) << "flat";
        Chart().GetViewChanger().SwitchTo3D(true);
        EXPECT_GE(DrawnShare(RenderedChart(*frame->ChartMap)), 0.6) << "correction map";
    }
    EXPECT_EQ(frame->ChartMap->Graph3D()->locale().decimalPoint(), ",")
        << "axis labels with the decimal comma";
}

// The 3D graph (its GL context, textures and series) exists only while the 3D look is shown:
// nothing of it before the look is first chosen, nothing after it is left or its page is
// hidden, and a graph made again shows what the chart kept.
TEST_F(MapChart3D, TheGraphIsMadeForThe3DLookAndLetGoWhenItIsLeft) {
    const auto graphWindows = [] {
        int count = 0;
        for (QWindow* window : QGuiApplication::allWindows()) {
            count += qobject_cast<Q3DSurface*>(window) != nullptr;
        }
        return count;
    };
    const auto qtSeries = [this] {
        int count = 0;
        for (const std::string& name : MapChartSeriesNames3D()) {
            if (const auto* surface =
                    dynamic_cast<const TQtSurfaceSeries*>(frame->ChartMap->FindSeriesByName(name))) {
                count += surface->GetQtSeries() != nullptr;
            }
        }
        return count;
    };
    const auto letGo = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    EXPECT_EQ(frame->ChartMap->Graph3D(), nullptr);
    EXPECT_EQ(graphWindows(), 0);
    EXPECT_EQ(qtSeries(), 0) << "no graph series before the 3D look";

    Chart().GetViewChanger().SwitchTo3D(true);
    QPointer<Q3DSurface> first = frame->ChartMap->Graph3D();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(qtSeries(), 6);
    // The graph's own GL context and the widget that holds the graph in the chart.
    QPointer<QOpenGLContext> context = first->findChild<QOpenGLContext*>();
    ASSERT_FALSE(context.isNull());
    QPointer<QWidget> container = frame->ChartMap->currentWidget();
    ASSERT_TRUE(container->inherits("QWindowContainer"));

    Chart().GetViewChanger().SwitchTo2D(true);
    letGo();
    EXPECT_EQ(frame->ChartMap->Graph3D(), nullptr);
    EXPECT_TRUE(first.isNull()) << "the graph is deleted with the flat look";
    EXPECT_TRUE(context.isNull()) << "its context with it";
    EXPECT_TRUE(container.isNull()) << "and the widget that held it";
    EXPECT_EQ(graphWindows(), 0);
    EXPECT_EQ(qtSeries(), 0);

    // Made again, the graph shows the correction map the chart kept: 13 rows of 26 cells.
    Chart().GetViewChanger().SwitchTo3D(true);
    ASSERT_NE(frame->ChartMap->Graph3D(), nullptr);
    const auto* correction =
        dynamic_cast<const TQtSurfaceSeries*>(frame->ChartMap->FindSeriesByName("Wykres3DMapaKorekcji"));
    ASSERT_NE(correction->GetQtSeries(), nullptr);
    EXPECT_EQ(correction->GetQtSeries()->dataProxy()->rowCount(), 13);
    EXPECT_EQ(correction->GetQtSeries()->dataProxy()->columnCount(), 26);
    EXPECT_FALSE(correction->GetQtSeries()->texture().isNull());

    // Another page: no graph while the chart cannot be seen, the 3D look again when it can.
    frame->hide();
    letGo();
    EXPECT_EQ(frame->ChartMap->Graph3D(), nullptr);
    EXPECT_EQ(graphWindows(), 0);
    frame->show();
    ASSERT_NE(frame->ChartMap->Graph3D(), nullptr);
    EXPECT_EQ(frame->ChartMap->currentIndex(), 1);
}

// What the software renderer allocated for the graph (its frame buffers, compiled shaders,
// the scene) goes back to the system when the 3D look is left, not only to the allocator:
// what stays is the renderer's own code and relocated data, loaded once for the display.
// The sanitizers bring an allocator of their own, which keeps freed memory by design.
TEST_F(MapChart3D, LeavingThe3DLookGivesTheGraphsMemoryBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory";
#endif
#endif
    const auto anonymousKb = [] { return StatusNumber("RssAnon"); };
    // Shown and drawn, its memory measured (RssAnon, kB), then left.
    const auto showAndLeave = [&](long& shown) {
        Chart().GetViewChanger().SwitchTo3D(true);
        for (const double rotation : {300.0, 320.0, 340.0}) {
            Chart().GetChart().SetCamera({330.0, rotation, 100.0, 100.0});
            QEvent render(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(frame->ChartMap->Graph3D(), &render);
        }
        shown = anonymousKb();
        Chart().GetViewChanger().SwitchTo2D(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    frame->resize(1240, 900);
    QApplication::processEvents();
    // The first graph of the program loads the renderer, which stays.
    long shown = 0;
    showAndLeave(shown);
    const long before = anonymousKb();
    ASSERT_GT(before, 0);
    showAndLeave(shown);
    const long left = anonymousKb();
    SCOPED_TRACE(testing::Message() << "anonymous memory before " << before << " kB, shown " << shown
                                    << " kB, left " << left << " kB");
    EXPECT_GT(shown - left, 10 * 1024) << "what the graph took is given back";
    EXPECT_LT(left - before, 4 * 1024) << "nothing of a second graph stays";
}

// The software renderer draws in the thread that renders: the 3D look starts none of its
// rasteriser threads ("llvmpipe-N") nor its compute threads (which carry the program's own
// name), which would stay for the rest of the session. A number the user chose stays his.
TEST_F(MapChart3D, TheSoftwareRendererStartsNoThreadsOfItsOwn) {
    if (userChoseRendererThreads) {
        GTEST_SKIP() << "LP_NUM_THREADS was set for the test";
    }
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString program = QString::fromLocal8Bit(comm.readAll().trimmed());
    Chart().GetViewChanger().SwitchTo3D(true);
    QEvent render(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(frame->ChartMap->Graph3D(), &render);
    const std::map<QString, int> threads = ThreadNames();
    QStringList seen;
    int rasterisers = 0;
    for (const auto& [name, count] : threads) {
        seen << QStringLiteral("%1 x%2").arg(name).arg(count);
        rasterisers += name.startsWith(QStringLiteral("llvmpipe-")) ? count : 0;
    }
    SCOPED_TRACE(seen.join(QStringLiteral(", ")).toStdString());
    EXPECT_EQ(rasterisers, 0);
    const auto named = threads.find(program);
    EXPECT_EQ(named != threads.end() ? named->second : 0, 1) << "the main thread only";

    // Before the application object, as the program: a number the user chose is kept.
    const char* const set = std::getenv("LP_NUM_THREADS");
    const std::optional<std::string> was = set != nullptr ? std::optional<std::string>(set) : std::nullopt;
    for (const char* chosen : {static_cast<const char*>(nullptr), "3", ""}) {
        if (chosen != nullptr) {
            ::setenv("LP_NUM_THREADS", chosen, 1);
        } else {
            ::unsetenv("LP_NUM_THREADS");
        }
        LimitSoftwareRendererThreads();
        const char* const now = std::getenv("LP_NUM_THREADS");
        EXPECT_STREQ(now != nullptr ? now : "(not set)", chosen != nullptr ? chosen : "0");
    }
    if (was) {
        ::setenv("LP_NUM_THREADS", was->c_str(), 1);
    } else {
        ::unsetenv("LP_NUM_THREADS");
    }
}

// Live blocks that change nothing the 3D look shows leave the graph alone: no new grid, no
// new texture, no render. A moving engine moves the cursor, rendered at the pace its renders
// allow (at most once every `kShortestGapMs`), however often the controller answers, and lays
// no text out again.
TEST_F(MapChart3D, AnUnchangedLiveBlockLeavesTheGraphAloneAndTheCursorMovesAtABoundedPace) {
    Chart().GetViewChanger().SwitchTo3D(true);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    int grids = 0;
    int textures = 0;
    for (QSurface3DSeries* series : frame->ChartMap->Graph3D()->seriesList()) {
        QObject::connect(series->dataProxy(), &QSurfaceDataProxy::arrayReset, [&grids] { ++grids; });
        QObject::connect(series, &QSurface3DSeries::textureChanged, [&textures] { ++textures; });
    }
    const int rendersBefore = frame->ChartMap->GetRenderCount();
    RunFor(2000); // twenty live blocks, all alike
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    EXPECT_EQ(grids, 0);
    EXPECT_EQ(textures, 0);
    EXPECT_EQ(frame->ChartMap->GetRenderCount(), rendersBefore) << "nothing changed, nothing drawn";
    Chart().RecolourCorrectionSurface(); // the same colours again
    EXPECT_EQ(grids, 0);
    EXPECT_EQ(textures, 0);

    // The engine speeds up with every answer: the cursor follows at the bounded pace, and the
    // texts stay where they were laid out (the cursor's sign gives way to them, not they to it).
    const TMillis startedAt = clock.NowMs();
    const int rendersAtStart = frame->ChartMap->GetRenderCount();
    const int layouts = frame->ChartMap->GetTextLayoutCount();
    const double cursorAt = Chart().GetChart().FindSeriesByName("Wykres3DWskaznik")->GetZ(0);
    for (int rpm = 1000; rpm < 3000; rpm += 100) {
        sim.SetLiveByte(38, static_cast<std::uint8_t>(rpm / 100)); // rpm: hundreds, then the rest
        sim.SetLiveByte(39, static_cast<std::uint8_t>(rpm % 100));
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
        QApplication::processEvents();
    }
    const TMillis ms = clock.NowMs() - startedAt; // the pace's own clock
    EXPECT_LE(frame->ChartMap->GetRenderCount() - rendersAtStart, 1 + ms / TRenderPace::kShortestGapMs);
    EXPECT_GT(frame->ChartMap->GetRenderPace().CostMs(), 0.0) << "every render is timed for the pace";
    EXPECT_EQ(grids, 0) << "the surface stays as it was";
    EXPECT_NE(Chart().GetChart().FindSeriesByName("Wykres3DWskaznik")->GetZ(0), cursorAt)
        << "the cursor moved";
    EXPECT_EQ(frame->ChartMap->GetTextLayoutCount(), layouts) << "no text laid out again for it";
}

// The 3D views leave the flat cursor out: a running engine does not move it there (each move
// would have the hidden flat chart work its geometry out), and the flat view comes back with it
// at the operating point of the moment, before the swing's first step. What the 3D view takes
// from it, the multiplier point Space picks, is the present one's.
TEST_F(MapChart3D, TheFlatCursorStandsStillIn3DAndComesBackAtTheOperatingPoint) {
    SetManifoldPressure(30);
    Chart().GetViewChanger().SwitchTo3D(true);
    ASSERT_TRUE(frame->ChartMap->IsView3D());
    int moves = 0;
    for (TMapChartSeries* series :
         {Chart().WykresWskaznik, Chart().WykresWskaznikX, Chart().WykresWskaznikY}) {
        auto* flat = dynamic_cast<TQtChartSeries*>(series);
        ASSERT_NE(flat, nullptr);
        QObject::connect(flat->GetQtSeries(), &QXYSeries::pointReplaced, [&moves] { ++moves; });
    }
    sim.SetRunningEngine(true);
    RunFor(2000);
    sim.SetRunningEngine(false);
    EXPECT_EQ(moves, 0);
    // Space on the multiplier curve picks the point nearest the cursor: the cursor is brought
    // to the present values for it.
    const double now = Chart().ParPetrolTime->GetValue();
    ASSERT_NE(Chart().WykresWskaznik->GetX(0), now) << "the engine moved";
    ASSERT_EQ(Chart().GetEditMode(), TGuiWykresMap::emCurve);
    frame->ChartMap->OnKey3D(chart::kSpace, false, false);
    EXPECT_NEAR(Chart().WykresWskaznik->GetX(0), now, 1e-6);
    EXPECT_EQ(Chart().ActiveMultiplierPoint, Chart().GetMultiplierCurve().FindNearestPoint(now));

    SetManifoldPressure(55);
    const double time = Chart().ParPetrolTime->GetValue();
    Chart().GetViewChanger().SwitchTo2D(false);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 55.0, 1e-6);
    EXPECT_NEAR(Chart().WykresWskaznik->GetX(0), time, 1e-6);
    EXPECT_NEAR(Chart().WykresWskaznikX->GetY(1), 55.0, 1e-6);
    EXPECT_NEAR(Chart().WykresWskaznikY->GetX(1), time, 1e-6);
    // After the swing the cursor follows the live values again.
    for (int i = 0; i < 7; ++i) {
        SwingTick();
    }
    ASSERT_FALSE(frame->ChartMap->IsView3D());
    clock.Advance(kLivePaceMs);
    SetManifoldPressure(65);
    EXPECT_NEAR(Chart().WykresWskaznik->GetY(0), 65.0, 1e-6);
}

// While the moving cursor's render waits for the pace, a click of the technician's (here on
// the frame) lets it through at once, with whatever the click changed.
TEST_F(MapChart3D, AClickIsDrawnAtOnceWhileTheCursorWaitsForThePace) {
    Chart().GetViewChanger().SwitchTo3D(true);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    TQtMapChart& chart = *frame->ChartMap;
    const auto moveCursor = [this](int rpm) {
        sim.SetLiveByte(38, static_cast<std::uint8_t>(rpm / 100));
        sim.SetLiveByte(39, static_cast<std::uint8_t>(rpm % 100));
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
        QApplication::processEvents();
    };
    moveCursor(1500);
    chart.SetCamera(chart.GetCamera()); // drawn at once: the pace starts from here
    for (int i = 0; i < 100 && chart.GetRenderCount() == 0; ++i) {
        QEventLoop shown;
        QTimer::singleShot(10, &shown, &QEventLoop::quit);
        shown.exec();
    }
    ASSERT_GT(chart.GetRenderCount(), 0) << "the graph is drawn";
    const int drawn = chart.GetRenderCount();
    // The pace counts on the program's clock, which stands still here however slow the
    // machine: the cursor's render waits for it until the click.
    moveCursor(2500);
    ASSERT_EQ(chart.GetRenderCount(), drawn) << "the cursor waits for the pace";
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &release);
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    EXPECT_EQ(chart.GetRenderCount(), drawn + 1) << "the click is drawn at once";
}

// Watches what the graph holds each time it draws. The graph's renderer knows its items by
// their addresses, and learns which went only when it next draws: an item that took the memory
// of one held at the last drawing, deleted since, would be drawn as that one (its text, its
// size).
class TDrawnItemsWatch final : public QObject {
public:
    TDrawnItemsWatch(Q3DSurface& graph, const TQtMapChart& chart) : graph_(graph), chart_(chart) {
        graph.installEventFilter(this); // after the chart's: it sees the render the chart lets through
    }
    int draws = 0;
    int reused = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const bool letThrough =
            event->type() == QEvent::UpdateRequest && chart_.GetRenderCount() != rendersSeen_;
        if ((letThrough || event->type() == QEvent::Expose) && graph_.isExposed()) {
            rendersSeen_ = chart_.GetRenderCount();
            ++draws;
            std::map<const void*, QPointer<QCustom3DItem>> now;
            for (QCustom3DItem* item : graph_.customItems()) {
                const auto was = held_.find(item);
                reused += was != held_.end() && was->second.isNull();
                now.emplace(item, item);
            }
            held_ = std::move(now);
        }
        return false;
    }

private:
    Q3DSurface& graph_;
    const TQtMapChart& chart_;
    int rendersSeen_ = -1;
    std::map<const void*, QPointer<QCustom3DItem>> held_;
};

// The rpm labels are made anew whenever their text or font changes (a new look, a new size):
// switching between the collection state and another map view and changing the chart's size
// back and forth never has the graph draw a label as another one that went before it (an rpm
// band twice, or a marker's sign as a number), and every shown rpm label stands at its own row
// with its own number.
TEST_F(MapChart3D, TheRpmLabelsMadeAnewAreNeverDrawnAsTheOnesBeforeThem) {
    Chart().GetViewChanger().SwitchTo3D(true);
    QApplication::processEvents();
    Q3DSurface* graph = frame->ChartMap->Graph3D();
    ASSERT_NE(graph, nullptr);
    TDrawnItemsWatch watch(*graph, *frame->ChartMap);
    const auto settle = [] {
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
        }
    };
    const QSize small(975, 592);
    const QSize large(1600, 1000);
    T3DViewChanger& views = Chart().GetViewChanger();
    for (int round = 0; round < 2; ++round) {
        frame->resize(small);
        views.ShowDeviation3D(true);
        settle();
        views.ShowCollectionStateView();
        settle();
        frame->resize(large);
        settle();
        frame->resize(small);
        settle();
    }
    ASSERT_EQ(frame->ChartMap->Graph3D(), graph) << "one graph throughout";
    EXPECT_GE(watch.draws, 8);
    EXPECT_EQ(watch.reused, 0);
    std::vector<int> rpms;
    for (const QCustom3DItem* item : graph->customItems()) {
        const auto* label = qobject_cast<const QCustom3DLabel*>(item);
        // The rpm labels are whole numbers; the axes' labels have decimals.
        bool number = false;
        const int rpm = label != nullptr ? label->text().trimmed().toInt(&number) : 0;
        if (label != nullptr && label->isVisible() && number) {
            if (!label->isPositionAbsolute()) { // one beside its point stands where the camera puts it
                EXPECT_FLOAT_EQ(label->position().z(), static_cast<float>(rpm))
                    << "rpm " << rpm << " at its row";
            }
            rpms.push_back(rpm);
        }
    }
    EXPECT_GE(rpms.size(), 2u);
    std::sort(rpms.begin(), rpms.end());
    EXPECT_EQ(std::adjacent_find(rpms.begin(), rpms.end()), rpms.end()) << "no rpm shown twice";
}

// The box on the rendered graph of each rpm label shown along the depth axis, found by
// rendering the graph with that label alone and without it, in label order (500 rpm first).
std::vector<QRect> RpmLabelBoxes(Q3DSurface& graph, const QSize& size) {
    std::vector<QCustom3DLabel*> labels;
    for (QCustom3DItem* item : graph.customItems()) {
        auto* label = qobject_cast<QCustom3DLabel*>(item);
        if (label == nullptr || !label->isVisible()) {
            continue;
        }
        // The rpm labels are whole numbers; the value axis's labels have decimals.
        bool number = false;
        (void)label->text().toInt(&number);
        if (number) {
            labels.push_back(label);
        }
    }
    std::sort(labels.begin(), labels.end(), [](const QCustom3DLabel* a, const QCustom3DLabel* b) {
        return a->text().toInt() < b->text().toInt();
    });
    for (QCustom3DLabel* label : labels) {
        label->setVisible(false);
    }
    const QImage without = graph.renderToImage(0, size);
    std::vector<QRect> boxes;
    for (QCustom3DLabel* label : labels) {
        label->setVisible(true);
        const QImage with = graph.renderToImage(0, size);
        label->setVisible(false);
        boxes.push_back(ChangedBox(with, without));
    }
    for (QCustom3DLabel* label : labels) {
        label->setVisible(true);
    }
    return boxes;
}

// The pixels of the axes' labels and titles the chart writes on the graph: every text shown but
// the rpm labels (whole numbers).
QImage AxisTextInk(Q3DSurface& graph, const QSize& size) {
    std::vector<QCustom3DLabel*> texts;
    for (QCustom3DLabel* label : ShownTexts(graph)) {
        bool number = false;
        (void)label->text().toInt(&number);
        if (!number) {
            texts.push_back(label);
        }
    }
    return InkOf(graph, size, texts);
}

// Making the graph, and resizing it, set its axes, font and camera one by one: the texts'
// places are worked out once for the whole change, not once for each of them. A surface whose
// points change may hide a text now, or leave one free: the texts are laid out again for it, and
// not for a surface handed the points it has.
TEST_F(MapChart3D, TheTextsAreLaidOutOnceWhenTheGraphIsMadeOnceForAResizeAndForAChangedSurface) {
    Chart().GetViewChanger().SwitchTo3D(true);
    QApplication::processEvents();
    ASSERT_NE(frame->ChartMap->Graph3D(), nullptr);
    EXPECT_EQ(frame->ChartMap->GetTextLayoutCount(), 1) << "made";
    frame->resize(frame->size() + QSize(160, 120));
    QApplication::processEvents();
    EXPECT_EQ(frame->ChartMap->GetTextLayoutCount(), 2) << "resized";
    TMapChartSeries* map = frame->ChartMap->FindSeriesByName("Wykres3DMapaKorekcji");
    ASSERT_NE(map, nullptr);
    map->Commit();
    QApplication::processEvents();
    EXPECT_EQ(frame->ChartMap->GetTextLayoutCount(), 2) << "the same points";
    map->SetXYZ(0, map->GetX(0), map->GetY(0) + 0.5, map->GetZ(0));
    map->Commit();
    QApplication::processEvents();
    EXPECT_EQ(frame->ChartMap->GetTextLayoutCount(), 3) << "a point raised";
}

// The rpm labels along the depth axis stand clear of each other at the default camera (50
// degrees up) and when the technician turns the chart, at a small window, the program's own
// size and a large screen: at least the two ends are shown, no two shown labels overlap, and
// none lies on the axes' labels and titles; and no title shown lies on or beside an axis label.
TEST_F(MapChart3D, TheRpmLabelsAlongTheDepthAxisDoNotOverlap) {
    Chart().GetViewChanger().SwitchTo3D(true);
    for (const QSize size : {QSize(640, 420), QSize(800, 600), QSize(1100, 860)}) {
        frame->resize(size);
        static const TMapCamera kCameras[] = {
            {310.0, 335.0, 80.0, 100.0}, {350.0, 355.0, 80.0, 100.0}, {300.0, 320.0, 80.0, 100.0}};
        for (const TMapCamera& camera : kCameras) {
            SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height() << ", elevation "
                                            << camera.Elevation << ", rotation " << camera.Rotation);
            Chart().GetChart().SetCamera(camera);
            QApplication::processEvents();
            Q3DSurface* graph = frame->ChartMap->Graph3D();
            ASSERT_NE(graph, nullptr);
            const QSize place = frame->ChartMap->currentWidget()->size();
            const std::vector<QRect> boxes = RpmLabelBoxes(*graph, place);
            const QImage axisTexts = AxisTextInk(*graph, place);
            EXPECT_EQ(TitlePixelsOnAxisLabels(*frame->ChartMap, place), 0) << "a title lies on an axis label";
            EXPECT_GT(PixelsOnOrBeside(axisTexts, axisTexts), 0) << "the axes' labels are drawn";
            EXPECT_GE(boxes.size(), 2u);
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_FALSE(boxes[i].isEmpty()) << "label " << i << " is drawn";
                if (i > 0) {
                    EXPECT_FALSE(boxes[i].intersects(boxes[i - 1])) << "labels " << i - 1 << " and " << i;
                }
                int onLabel = 0;
                for (int y = boxes[i].top(); y <= boxes[i].bottom(); ++y) {
                    for (int x = boxes[i].left(); x <= boxes[i].right(); ++x) {
                        onLabel += axisTexts.pixelIndex(x, y);
                    }
                }
                EXPECT_EQ(onLabel, 0) << "label " << i << " lies on an axis's text";
            }
        }
    }
}

} // namespace
