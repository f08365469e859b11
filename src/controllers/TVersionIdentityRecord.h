#pragma once

#include <cstdint>

/// The firmware version and hardware codes of the controller identified last, as read from
/// its settings image. The major firmware version chooses the generation of the model.
struct TVersionIdentityRecord {
    std::int32_t majorFirmwareVersion = 0;
    std::int32_t minorFirmwareVersion = 0;
    std::int32_t controllerModel = 0;
    std::int32_t controllerType = 0;
    std::int32_t boardVersion = 0;

    friend bool operator==(const TVersionIdentityRecord&, const TVersionIdentityRecord&) = default;
};
