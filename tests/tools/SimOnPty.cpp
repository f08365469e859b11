// A viewing tool: the simulated controller of one generation on a pseudo-terminal, for looking
// at the program's windows by hand. It prints the device and answers until it is ended:
//   build/tests/tools/sim_on_pty [generation] [corrections] &
//   ZEMO_SERIAL_PORTS=/dev/pts/N build/src/app/zemo
// With a second argument of 1 the controller is the variant with the temperature and rpm
// corrections. The engine runs, so the live values move. SIGUSR1 silences the controller (a
// controller that stops answering) and a second SIGUSR1 lets it answer again; SIGUSR2 pulls
// the cable (the line hangs up for good); SIGINT or SIGTERM ends the tool.

#include "PtySimulator.h"
#include "SimulatedVarkV2.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t silenceToggles = 0;
volatile std::sig_atomic_t cablePulled = 0;

extern "C" void OnSignal(int signal) {
    if (signal == SIGUSR1) {
        silenceToggles = silenceToggles + 1;
    } else if (signal == SIGUSR2) {
        cablePulled = 1;
    } else {
        stopRequested = 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    const int generation = argc > 1 ? std::atoi(argv[1]) : 2;
    const bool corrections = argc > 2 && std::atoi(argv[2]) != 0;
    if (generation < 2 || generation > 10) {
        std::fprintf(stderr, "generation must be 2 to 10\n");
        return 2;
    }
    SimulatedVarkV2 sim(generation);
    if (generation >= 10) {
        sim.SetImageByte(1, 1); // 10.2 and later may only be updated
    }
    if (corrections) {
        // Controller model 3 of type 0: the variant with the temperature and rpm corrections.
        sim.SetImageByte(21, 3);
        sim.SetImageByte(22, 0);
    }
    sim.SetRunningEngine(true);
    PtySimulator pty(sim);
    // About the pace of a 9600-baud line: 12 bytes every 12 ms.
    pty.SplitAnswer(12);
    pty.SetPieceGap(12);

    for (int signal : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) {
        std::signal(signal, OnSignal);
    }
    std::printf("%s\n", pty.SlavePath().c_str());
    std::fflush(stdout);

    int silenceSeen = 0;
    while (stopRequested == 0) {
        if (silenceSeen != silenceToggles) {
            silenceSeen = silenceToggles;
            sim.SetSilent(silenceSeen % 2 == 1);
        }
        if (cablePulled != 0 && pty.IsLineUp()) {
            pty.PullCable();
        }
        ::usleep(50000);
    }
    return 0;
}
