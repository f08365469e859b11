#pragma once

// The simulated controller at the far end of a converter on the fake FTDI driver: it answers
// every whole request the port has written so far, and the application connects to it.

#include "FakeFtdiDriver.h"
#include "SimulatedVarkV2.h"
#include "TCommPort_FTDI.h"
#include "TKontrolerAplikacji.h"

#include <cstddef>
#include <optional>

inline void ServeFtdiFarEnd(FakeFtdiDriver& driver, SimulatedVarkV2& sim, TBytes& pending) {
    const TBytes written = driver.FarEndReceives();
    pending.insert(pending.end(), written.begin(), written.end());
    while (pending.size() >= 2) {
        const std::optional<std::size_t> length = sim.RequestLengthOf(pending);
        if (pending[0] != SimulatedVarkV2::kStartByte || !length) {
            if (pending[0] == SimulatedVarkV2::kStartByte && pending.size() < 4 &&
                pending[1] == SimulatedVarkV2::kAdapterTunnel && sim.Generation() >= 4) {
                break; // the tunnel's length is still on its way
            }
            pending.erase(pending.begin());
            continue;
        }
        if (pending.size() < *length) {
            break;
        }
        const TBytes frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(*length));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(*length));
        if (const std::optional<TBytes> answer = sim.Answer(frame)) {
            driver.FarEndSends(*answer);
        }
    }
}

/// The application connects to the simulated controller behind the one converter "FT0001" and
/// identifies it, within the tick that starts it.
inline void ConnectOverFtdi(TKontrolerAplikacji& app, FakeFtdiDriver& driver, TCommPort_FTDI& ftdi,
                            SimulatedVarkV2& sim) {
    driver.converters = {{"FT0001", "FT232R USB UART"}};
    app.SelectFTDIPort();
    ftdi.SetDeviceIdentifier("FT0001");
    // Heard at the third write of the probe only, as on a real line: three answers would leave
    // two images for the model's first exchanges to meet.
    sim.AnswerOnlyOnTry(3);
    app.Connect();
    app.Process();
    sim.AnswerNormally();
}
