#pragma once

#include <cstdint>

/// What identifies a controller's hardware and firmware, as the model factory, the
/// settings-file reader and the controller logic pass it between them. Only the first four
/// fields decide the hardware variant.
struct THardwareIdentityRecord {
    std::int32_t controllerModel = 0;
    std::int32_t controllerType = 0;
    std::int32_t boardVersion = 0;
    std::int32_t cylinderCapability = 0;
    std::int32_t firmwareMajorVersion = 0;
    std::int32_t firmwareMinorVersion = 0;
    std::int32_t buildYear = 0;
    std::int32_t buildMonth = 0;
    std::int32_t buildDay = 0;
    std::int32_t buildHour = 0;
    std::int32_t buildMinute = 0;
    std::int32_t buildSecond = 0;
};
