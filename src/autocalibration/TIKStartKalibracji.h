#pragma once

#include "TColorHls.h"
#include "TInstrukcja_v2.h"

#include <memory>

class TVVTransmissionCombinedPacket_v2;

/// Starts the calibration on the controller: the model holds the multiplier 1.28 without
/// sending it, and the start command goes out. The step is done when the controller has
/// confirmed the start. An engine at rest ends the calibration with "202_1" and sends
/// nothing; a start command that fails for good ends it with "801".
class TIKStartKalibracji : public TInstrukcja_v2 {
public:
    explicit TIKStartKalibracji(TColor colour);
    ~TIKStartKalibracji() override;

    void Start() override;
    void Execute() override;
    void Finish() override;

    /// The multiplier the model holds while the controller calibrates.
    static constexpr double kStartMultiplier = 1.28;

private:
    void OnStartConfirmed();
    void OnStartFailed();
    void Unsubscribe();

    TColor Colour;
    TAVirtualVarkScalarParam* ParMultiplier = nullptr;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> Packet;
};
