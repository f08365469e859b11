// What the 3D map's texts cost the program when the operating point moves (about twelve times a
// second with a running engine), on the copy of the graph the camera fit works on: laying every
// text out again (the axes' labels and titles and the rpm labels, weighed against the surfaces,
// walls and floor), against weighing the moved marks alone (the operating point's marker and
// guide lines) against the texts as they were laid out. The petrol map's view maximised on a full-HD screen,
// its map collected in part and every cell marked by a sign. Instruction counts under callgrind are
// repeatable:
//   valgrind --tool=callgrind build/tests/bench/map_text_layout_bench --benchmark_min_time=0.2

#include "TGraphFit.h"
#include "TQt3DPointSeries.h"

#include "QtBenchmarkMain.h"

#include <QFont>

#include <algorithm>

namespace {

// The two series of marks: who says which moved.
const char kMapPoints[] = "the map's points";
const char kOperatingPoint[] = "the operating point";

// The chart's place maximised, its graph set up as the chart sets it for the petrol map.
TGraphFit::TScene PetrolMapScene() {
    TGraphFit::TScene scene;
    TGraphScreen::TSetup& setup = scene.setup;
    setup.place = QSizeF(1285.0, 642.0);
    setup.aspectRatio = std::clamp(1.15 * setup.place.width() / setup.place.height(), 0.8, 3.0);
    setup.horizontalAspectRatio = 1.8;
    setup.xRotation = -25.0;
    setup.yRotation = 50.0;
    setup.zoomLevel = 105.0;
    setup.target = QVector3D(0.0f, -0.3f, -0.2f);
    setup.x = {10.0, 100.0};
    setup.y = {0.0, 25.5};
    setup.z = {0.0, 6000.0};
    QFont font(QStringLiteral("Sans"));
    font.setPointSizeF(11.7);
    setup.font = font;
    scene.room = QRectF(QPointF(), setup.place).adjusted(10.0, 10.0, -10.0, -10.0);
    for (int i = 0; i <= 5; ++i) {
        scene.valueTexts.push_back(
            QString::number(25.5 * i / 5, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
        scene.bottomTexts.push_back(
            QString::number(10.0 + 18.0 * i, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    scene.valueTitle = QStringLiteral("Czas wtrysku [ms]");
    scene.bottomTitle = QStringLiteral("Ciśnienie w kolektorze [kPa]");
    scene.depthTitle = QStringLiteral("Obroty silnika [obr/min]");
    for (const double rpm : {0.0, 500.0, 1500.0, 2500.0, 3500.0, 4500.0, 5500.0, 6000.0}) {
        scene.rpmLabels.push_back({rpm, rpm == 0.0 || rpm == 6000.0 ? QString() : QString::number(rpm)});
    }
    // The lower eight of twelve rows collected, rising with rpm and pressure.
    TGraphScreen::TSurface map;
    map.columns = 19;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < map.columns; ++column) {
            const float y = row < 8 ? (30.0f + 6.0f * row + 4.0f * column) / 10.0f : 0.0f;
            map.points.emplace_back(10.0f + 5.0f * column, y, 500.0f + 500.0f * row);
        }
    }
    scene.surfaces.push_back(map);
    scene.markRadius = TQt3DPointSeries::MarkRadius(font);
    // The map's points, and the operating point's marker and guide lines: two series.
    scene.marks = {{kMapPoints, map.points}, {kOperatingPoint, {}}};
    return scene;
}

// The operating point's marker and guide lines moved a little.
void MoveOperatingPoint(TGraphFit::TScene& scene, int step) {
    std::vector<QVector3D>& marks = scene.marks.back().points;
    marks.clear();
    const auto rpm = static_cast<float>(1000 + 50 * (step % 40));
    for (const QVector3D& mark :
         {QVector3D(55.0f, 6.0f, rpm), QVector3D(10.0f, 6.0f, rpm), QVector3D(100.0f, 6.0f, rpm),
          QVector3D(55.0f, 0.0f, rpm), QVector3D(55.0f, 25.5f, rpm), QVector3D(55.0f, 6.0f, 0.0f),
          QVector3D(55.0f, 6.0f, 6000.0f)}) {
        marks.push_back(mark);
    }
}

// As every move of the operating point did: every text laid out anew.
void EveryTextLaidOutAgain(benchmark::State& state) {
    TGraphFit::TScene scene = PetrolMapScene();
    TGraphFit layout;
    layout.AskCamera(-25.0f, 50.0f, 105.0f);
    (void)layout.LayOut(scene);
    int step = 0;
    for (auto _ : state) {
        MoveOperatingPoint(scene, ++step);
        layout.TextsChanged();
        benchmark::DoNotOptimize(layout.LayOut(scene));
    }
}
BENCHMARK(EveryTextLaidOutAgain)->Unit(benchmark::kMicrosecond);

// As a move of the operating point does now: the marks alone weighed against the texts laid out,
// on a scene of the set-up and the marks.
void TheMovedMarksWeighedAlone(benchmark::State& state) {
    TGraphFit::TScene scene = PetrolMapScene();
    TGraphFit layout;
    layout.AskCamera(-25.0f, 50.0f, 105.0f);
    (void)layout.LayOut(scene);
    TGraphFit::TScene marks;
    marks.setup = scene.setup;
    marks.markRadius = scene.markRadius;
    marks.marks = scene.marks;
    int step = 0;
    for (auto _ : state) {
        MoveOperatingPoint(marks, ++step);
        layout.MarksMoved(kOperatingPoint);
        benchmark::DoNotOptimize(layout.LayOut(marks));
    }
}
BENCHMARK(TheMovedMarksWeighedAlone)->Unit(benchmark::kMicrosecond);

// A camera turned: fitted into the place and every text laid out.
void ACameraFittedAndLaidOut(benchmark::State& state) {
    const TGraphFit::TScene scene = PetrolMapScene();
    TGraphFit layout;
    int step = 0;
    for (auto _ : state) {
        layout.AskCamera(-25.0f - static_cast<float>(++step % 10), 50.0f, 105.0f);
        benchmark::DoNotOptimize(layout.LayOut(scene));
    }
}
BENCHMARK(ACameraFittedAndLaidOut)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
