#pragma once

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
    /// The outcome of one request that carries settings back; only an answer to a request
    /// sent after it was awaited counts as success.
    class TAwaitedWrite {
    public:
        explicit TAwaitedWrite(std::shared_ptr<TVirtualVarkTransmissionPacket> packet);
        ~TAwaitedWrite();
        TAwaitedWrite(const TAwaitedWrite&) = delete;
        TAwaitedWrite& operator=(const TAwaitedWrite&) = delete;

        [[nodiscard]] bool IsWaiting() const { return !succeeded_ && !failed_; }
        [[nodiscard]] bool HasFailed() const { return failed_; }

    private:
        void OnSent() { sent_ = true; }
        void OnSucceeded();
        void OnFailed() { failed_ = true; }

        std::shared_ptr<TVirtualVarkTransmissionPacket> packet_;
        bool sent_ = false;
        bool succeeded_ = false;
        bool failed_ = false;
    };

    void Await(TVirtualVarkTransmissionPacket* packet);

    TColor Colour;
    std::vector<std::unique_ptr<TAwaitedWrite>> WritesBack;
    TTimeCounter WriteBackCounter;
};
