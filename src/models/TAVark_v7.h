#pragma once

#include <memory>

class TVVTransmissionCombinedPacket_v2;

/// What the windows reach of a generation-7 (or later) model beyond the generation-2 face. A
/// window finds it by a checked cast of the model; a model of an earlier generation is not one.
class TAVark_v7 {
public:
    virtual ~TAVark_v7() = default;

    /// The request that resets the controller's count of starts made in limp-home mode; the
    /// count parameter follows once the controller has answered it.
    [[nodiscard]] virtual std::shared_ptr<TVVTransmissionCombinedPacket_v2>
    GetEmergencyStartResetRequest() const = 0;

protected:
    TAVark_v7() = default;
    TAVark_v7(const TAVark_v7&) = default;
    TAVark_v7& operator=(const TAVark_v7&) = default;
};
