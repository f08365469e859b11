#pragma once

#include "TAwaitedRequest.h"
#include "TColorHls.h"
#include "TInstrukcja_v2.h"
#include "TTimeCounter.h"

#include <memory>
#include <vector>

class TVirtualVarkTransmissionPacket;

/// The abort step: back to petrol, the settings the run changed back as they were before
/// START (the gas injector switches and the calibration values), and the abort request to the
/// controller. It runs no common check, so nothing can end it. It is done at its first tick
/// when it wrote nothing back; otherwise once the controller has taken the settings back, or
/// when that write failed or went unconfirmed for `kWriteBackSeconds`, which it tells the
/// user.
class TIKPrzerwanieKalibracji : public TInstrukcja_v2 {
public:
    static constexpr double kWriteBackSeconds = 15.0;

    explicit TIKPrzerwanieKalibracji(TColor colour);
    ~TIKPrzerwanieKalibracji() override;

    void Start() override;
    void Execute() override;
    void Finish() override;

private:
    void Await(TVirtualVarkTransmissionPacket* packet);

    TColor Colour;
    std::vector<std::unique_ptr<TAwaitedRequest>> WritesBack;
    TTimeCounter WriteBackCounter;
};
