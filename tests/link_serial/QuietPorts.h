/*
 * Lets tests drive the serial and FTDI ports without real delays: overridden hooks append to
 * public vectors, which a test compares afterwards with the waits and statuses it expects.
 */
#pragma once

#include "TCommPort_FTDI.h"
#include "TCommPort_RS232.h"

#include <memory>
#include <utility>
#include <vector>

// The real ports with their pauses recorded instead of waited for.

class QuietRS232Port final : public TCommPort_RS232 {
public:
    using TCommPort_RS232::TCommPort_RS232;
    std::vector<TMillis> pauses;

protected:
    void Pause(TMillis ms) override { pauses.push_back(ms); }
};

class QuietFtdiPort final : public TCommPort_FTDI {
public:
    using TCommPort_FTDI::TCommPort_FTDI;
    using TCommPort_FTDI::OnOwnTimer;
    std::vector<TMillis> pauses;
    std::vector<TFtdiDriver::TStatus> statuses;

    // Takes the place of the base class's handling, so a failing status is only noted here.
    void OnDriverStatus(TFtdiDriver::TStatus status) override { statuses.push_back(status); }

protected:
    void Pause(TMillis ms) override { pauses.push_back(ms); }
};
