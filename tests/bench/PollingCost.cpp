// What a connected generation-2 model costs while it polls live data the way the application
// does: the processing step every 20 ms, a live read every 100 ms and the serial port's own
// timer, over a pseudo-terminal to the simulated controller at 9600 baud. Also what one
// blocking settings read costs. A measuring tool, run by hand:
//   build/tests/bench/polling_cost [seconds]
// It prints the share of one core that the program's thread used.

#include "FakeKontrolerVark_v2.h"
#include "PtySimulator.h"
#include "SimulatedVarkV2.h"
#include "TAKontrolerVark_v2.h"
#include "TCommPort_RS232.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Counter {
    void Hit() { ++count; }
    int count = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    SimulatedVarkV2 sim;
    PtySimulator pty(sim);
    // About the pace of a 9600-baud line: 12 bytes every 12 ms.
    pty.SplitAnswer(12);
    pty.SetPieceGap(12);
    SetKontrolerVark_v2Creator([] { return std::make_unique<FakeKontrolerVark_v2>(); });
    auto port = std::make_shared<TCommPort_RS232>();
    port->SetPortName(pty.SlavePath());
    if (!port->Open()) {
        std::fprintf(stderr, "cannot open %s\n", pty.SlavePath().c_str());
        return 1;
    }
    {
        TVark_v2 model(port, "");
        model.Initialize(nullptr);
        if (model.Connect()) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }

        double cpu = ThreadCpuMs();
        double wall = WallMs();
        const bool read = model.ReadSettings();
        std::printf("settings read: %s, %.0f ms, %.1f ms of the thread's CPU (%.1f %%)\n",
                    read ? "answered" : "FAILED", WallMs() - wall, ThreadCpuMs() - cpu,
                    100.0 * (ThreadCpuMs() - cpu) / (WallMs() - wall));

        Counter answers;
        model.GetLiveDataPacket()->OnSucceeded.Add(&answers, &Counter::Hit);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            model.Process();
            if (++ticks % 5 == 0) {
                (void)model.RequestLiveData();
            }
        });
        tick.start(20);
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        cpu = ThreadCpuMs();
        wall = WallMs();
        QCoreApplication::exec();
        const double usedCpu = ThreadCpuMs() - cpu;
        const double usedWall = WallMs() - wall;
        std::printf("live polling: %d answers in %.1f s, %.1f ms of the thread's CPU: %.2f %% of one core\n",
                    answers.count, usedWall / 1000.0, usedCpu, 100.0 * usedCpu / usedWall);
        model.GetLiveDataPacket()->OnSucceeded.Remove(&answers, &Counter::Hit);
        (void)model.Disconnect();
    }
    SetKontrolerVark_v2Creator({});
    return 0;
}
