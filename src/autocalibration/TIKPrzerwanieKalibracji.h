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

    /// Every request the step sent (the write backs, the switch to petrol, the abort request)
    /// has had its outcome.
    [[nodiscard]] bool HasEveryOutcome() const;
    /// Done, with every request it sent confirmed by the controller: the controller is on
    /// petrol with its settings from before the run, and out of the calibration.
    [[nodiscard]] bool HasRestored() const;
    /// The step told the user that the controller did not take the settings back.
    [[nodiscard]] bool HasToldFailure() const { return ToldFailure; }

private:
    void Await(TVirtualVarkTransmissionPacket* packet);
    /// Follows a request whose outcome the step itself does not wait for: one that ends the
    /// program or binds another controller must.
    void Follow(TVirtualVarkTransmissionPacket* packet);

    TColor Colour;
    std::vector<std::unique_ptr<TAwaitedRequest>> WritesBack;
    std::vector<std::unique_ptr<TAwaitedRequest>> Followed;
    bool ToldFailure = false;
    TTimeCounter WriteBackCounter;
};
