// A viewing tool: the simulated controller of one generation on a pseudo-terminal, for looking
// at the program's windows by hand. It prints the device and answers until it is ended:
//   build/tests/tools/sim_on_pty [generation] [corrections] [obd] &
//   ZEMO_SERIAL_PORTS=/dev/pts/N build/src/app/zemo
// With a second argument of 1 the controller is the variant with the temperature and rpm
// corrections. With a third argument of 1 (generation 4 and later) the car's OBD link is up,
// its adapter holds trouble codes of long descriptions (more pending ones than the window
// shows at once), and from generation 7 the petrol map is collected in part. The engine runs,
// so the live values move. SIGUSR1 silences the controller (a controller that stops answering)
// and a second SIGUSR1 lets it answer again; SIGUSR2 pulls the cable (the line hangs up for
// good); SIGINT or SIGTERM ends the tool.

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
    const bool obd = argc > 3 && std::atoi(argv[3]) != 0;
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
    if (obd && generation >= 4) {
        // The OBD link flag and the new-frame flag: byte 69 up to generation 6, 67 from 7 on.
        const std::size_t flags = generation >= 7 ? 67 : 69;
        sim.SetLiveByte(flags, static_cast<std::uint8_t>(sim.LiveByte(flags) | 0x03));
        // P2757 to P2762, P2431, P2436, P2626, P2629, P2237, P2240: long texts alike at their start.
        sim.Adapter().SetStoredCodes({0x43, 0x27, 0x57, 0x27, 0x58, 0x27, 0x59, 0x27, 0x60,
                                      0x27, 0x61, 0x27, 0x62, 0x24, 0x31, 0x24, 0x36, 0x26,
                                      0x26, 0x26, 0x29, 0x22, 0x37, 0x22, 0x40});
        // P0130 to P0139 and P0150 to P0155: the oxygen sensors of both banks.
        TBytes pending{0x47};
        for (const std::uint8_t code : {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x50,
                                        0x51, 0x52, 0x53, 0x54, 0x55}) {
            pending.insert(pending.end(), {0x01, code});
        }
        sim.Adapter().SetPendingCodes(pending);
        if (generation >= 7) {
            sim.SetMap3DStatus(0, true, false);
        }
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
