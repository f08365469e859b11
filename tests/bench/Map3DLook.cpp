// What the map chart's 3D look costs the program and what it gives back, on software OpenGL
// under an X server: the resident memory and the threads before the 3D look is first shown,
// while it is shown and after it is left, over a few rounds of showing and leaving it (the
// memory must not grow round by round); and the time one frame takes when the camera turns,
// at a small chart and at a large one. A measuring tool, run by hand:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/bench/map_3d_look [frames] [rounds]
// Defaults: 40 frames, 3 rounds. The program chooses the renderer's thread count as the
// program itself does; LP_NUM_THREADS set by hand overrides it.

#include "SoftwareRendererThreads.h"
#include "TGuiWykresMap.h"
#include "TQtMapChart.h"
#include "ProcessStatus.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtDataVisualization/Q3DSurface>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

void PrintMemory(const char* what) {
    std::printf("%-22s %4ld MB resident (%3ld MB anonymous, %3ld MB of files), %2ld threads\n", what,
                StatusNumber("VmRSS") / 1024, StatusNumber("RssAnon") / 1024, StatusNumber("RssFile") / 1024,
                StatusNumber("Threads"));
}

/// Resident kB of each mapped file ("[heap]", "[anonymous]" and the like for the rest), and
/// of its anonymous pages (a library's relocated data among them).
struct TResident {
    long rss = 0;
    long anonymous = 0;
};
std::map<QString, TResident> ResidentByMapping() {
    std::map<QString, TResident> resident;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return resident;
    }
    QString name;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            name = fields.size() >= 6 ? QFileInfo(QString::fromLocal8Bit(fields[5])).fileName()
                                      : QStringLiteral("[anonymous]");
            if (name.isEmpty()) {
                name = QString::fromLocal8Bit(fields[5]);
            }
        } else if (fields.size() >= 2 && fields[0] == "Rss:") {
            resident[name].rss += fields[1].toLong();
        } else if (fields.size() >= 2 && fields[0] == "Anonymous:") {
            resident[name].anonymous += fields[1].toLong();
        }
    }
    return resident;
}

/// What stays after the 3D look is left, against before it was first shown: the mappings
/// grown by 1 MB or more and the threads added.
void PrintKept(const std::map<QString, TResident>& before, const std::map<QString, int>& threadsBefore) {
    for (const auto& [name, now] : ResidentByMapping()) {
        const auto was = before.find(name);
        const long grown = now.rss - (was != before.end() ? was->second.rss : 0);
        if (grown >= 1024) {
            const long anonymous = now.anonymous - (was != before.end() ? was->second.anonymous : 0);
            std::printf("    kept: %-26s %5.1f MB (%.1f MB anonymous)\n", qPrintable(name), grown / 1024.0,
                        anonymous / 1024.0);
        }
    }
    for (const auto& [name, count] : ThreadNames()) {
        const auto was = threadsBefore.find(name);
        const int added = count - (was != threadsBefore.end() ? was->second : 0);
        if (added > 0) {
            std::printf("    kept: %d thread%s \"%s\"\n", added, added > 1 ? "s" : "", qPrintable(name));
        }
    }
}

void Settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// Median wall time of one frame drawn for a turn of the camera, in ms.
double FrameMs(TQtMapChart& chart, int frames) {
    std::vector<double> times;
    TMapCamera camera = chart.GetCamera();
    for (int i = 0; i < frames; ++i) {
        camera.Rotation = 300.0 + (i % 40);
        chart.SetCamera(camera);
        QEvent request(QEvent::UpdateRequest);
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(chart.Graph3D(), &request);
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    LimitSoftwareRendererThreads();
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    TQtMapChart chart;
    TGuiWykresMap logic;
    logic.SetChart(&chart);
    logic.SetVirtualVark(nullptr);
    chart.resize(700, 420);
    chart.show();
    Settle();
    std::printf("map_3d_look: %s, LP_NUM_THREADS %s\n", qPrintable(QGuiApplication::platformName()),
                qEnvironmentVariableIsSet("LP_NUM_THREADS") ? qgetenv("LP_NUM_THREADS").constData()
                                                            : "unset");
    PrintMemory("before the 3D look");
    const std::map<QString, TResident> residentBefore = ResidentByMapping();
    const std::map<QString, int> threadsBefore = ThreadNames();
    for (int round = 1; round <= rounds; ++round) {
        chart.SetView3D(true);
        Settle();
        if (chart.Graph3D() == nullptr || !chart.Graph3D()->hasContext()) {
            std::fprintf(stderr, "no OpenGL context for the 3D graph\n");
            return 1;
        }
        const double small = FrameMs(chart, frames);
        chart.resize(1240, 900);
        Settle();
        const double large = FrameMs(chart, frames);
        chart.resize(700, 420);
        Settle();
        std::printf("round %d: one frame %.1f ms at 700x420, %.1f ms at 1240x900\n", round, small, large);
        PrintMemory("  3D look shown");
        QElapsedTimer leaving;
        leaving.start();
        chart.SetView3D(false);
        const double leftMs = static_cast<double>(leaving.nsecsElapsed()) / 1e6;
        Settle();
        PrintMemory("  3D look left");
        std::printf("  left in %.1f ms (the graph deleted, its memory given back)\n", leftMs);
    }
    PrintKept(residentBefore, threadsBefore);
    return 0;
}
