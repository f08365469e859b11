// A viewing tool: the simulated controller of one generation on a pseudo-terminal, for looking
// at the program's windows by hand. It prints the device and answers until it is ended:
//   build/tests/tools/sim_on_pty [generation] [corrections] [obd] [state] [segments] &
//   ZEMO_SERIAL_PORTS=/dev/pts/N build/src/app/zemo
// With a second argument of 1 the controller is the variant with the temperature and rpm
// corrections. With a third argument of 1 (generation 4 and later) the car's OBD link is up,
// its adapter holds trouble codes of long descriptions (more pending ones than the window
// shows at once), and from generation 7 the petrol map is collected in part. The engine runs,
// so the live values move, and the controller has learnt its petrol and gas maps (generation 7
// and later also the 3D maps), so that every view of the map chart has something to show.
// A fourth argument tells the controller's state: 0 (the default) the engine runs; 1 the
// controller waits in its bootloader, as after an update that broke off, and an upload of three
// segments (816 bytes) starts it again with firmware <generation>.12 and its factory settings;
// 2 the ignition is on and the engine stopped, as for a firmware update, which restarts it the
// same way. A fifth argument gives the segments of that upload in place of three.
// SIGUSR1 silences the controller (a controller that stops answering) and a second SIGUSR1
// lets it answer again; SIGUSR2 pulls the cable (the line hangs up for good); SIGINT or SIGTERM
// ends the tool.

#include "PtySimulator.h"
#include "SimulatedVarkV2.h"
#include "SimulatedVarkV7Part.h"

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

// The learnt maps as a controller before generation 7 reports them: a window of five cells (manifold pressure
// in kPa) of both maps in every live block, the raw injection times in 0.1 ms, gas a little longer.
void ReportMapWindow(SimulatedVarkV2& sim, int step) {
    constexpr int kFirst = 20;
    constexpr int kLast = 95;
    // 21 windows over the map: an odd count, so that reading every second one
    // still reads them all.
    const int offset = 1 + 5 * (step % 21); // the map counts as learnt anew from offset 1 to 4
    sim.SetLiveByte(56, static_cast<std::uint8_t>(offset));
    for (int i = 0; i < 5; ++i) {
        const int cell = offset + i;
        const int petrol = cell >= kFirst && cell <= kLast ? 10 + cell : 0;
        sim.SetLiveByte(static_cast<std::size_t>(57 + i), static_cast<std::uint8_t>(petrol));
        sim.SetLiveByte(static_cast<std::size_t>(62 + i), static_cast<std::uint8_t>(petrol + petrol / 8));
    }
    sim.SetLiveByte(67, 0x03); // both maps may be fitted
}

// The 3D maps: the lower eight of the twelve rows learnt, gas a little above petrol.
void Learn3DMaps(SimulatedVarkV2& sim) {
    for (const int which : {SimulatedVarkV7Part::kPetrol, SimulatedVarkV7Part::kGas}) {
        sim.SetMap3D(which, SimulatedVarkV7Part::LearntMapImage(which));
        sim.SetMap3DStatus(which, true, true);
    }
    sim.SetAdaptationMapLimits(TBytes(SimulatedVarkV7Part::kLimitsSize, 0x40));
}

} // namespace

int main(int argc, char** argv) {
    const int generation = argc > 1 ? std::atoi(argv[1]) : 2;
    const bool corrections = argc > 2 && std::atoi(argv[2]) != 0;
    const bool obd = argc > 3 && std::atoi(argv[3]) != 0;
    const int state = argc > 4 ? std::atoi(argv[4]) : 0;
    const int segments = argc > 5 ? std::atoi(argv[5]) : 3;
    const bool bootloader = state == 1;
    const bool engineStopped = state == 2;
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
    if (generation >= 7) {
        Learn3DMaps(sim);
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
    sim.SetRunningEngine(!bootloader && !engineStopped);
    if (engineStopped) {
        sim.SetLiveByte(1, 0x01);
    }
    if (bootloader) {
        sim.EnterBootloader();
    }
    if ((bootloader || engineStopped) && segments > 0) {
        sim.ExpectFirmware(static_cast<std::size_t>(segments) * SimulatedVarkV2::kSegmentLength,
                           static_cast<std::uint8_t>(generation), 12);
    }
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
    for (int step = 0; stopRequested == 0; ++step) {
        if (generation < 7) { // later ones stream chunks of their 3D maps in those bytes
            ReportMapWindow(sim, step);
        }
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
