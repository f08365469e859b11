#include "SimulatedVarkV5V6.h"

namespace simulated_v5v6 {

namespace {

constexpr std::size_t kThresholdAt = 1346;
constexpr std::size_t kEmulationThresholdAt = 1347;
constexpr std::size_t kTargetBank1At = 1348;
constexpr std::size_t kTargetBank2At = 1349;
// Bit 0x80 of this byte is the emulation switch from generation 6 on.
constexpr std::size_t kSwitchesAt = 630;
constexpr std::uint8_t kEmulationBit = 0x80;

} // namespace

std::size_t ImageSize(int generation) {
    if (generation >= 6) {
        return 1350;
    }
    if (generation == 5) {
        return 1347;
    }
    return generation == 4 ? 1346 : 1021;
}

std::optional<std::size_t> DataLength(std::uint8_t command, int generation) {
    if (command == 0x55 && generation >= 5) {
        return 1;
    }
    if ((command == 0x58 || command == 0x59) && generation >= 6) {
        return 2;
    }
    return std::nullopt;
}

void FillDefaultImage(TBytes& image, int generation) {
    if (generation >= 5) {
        image[kThresholdAt] = 4; // 3.1 %
    }
    if (generation >= 6) {
        image[kEmulationThresholdAt] = 102; // 0.5 V, emulation off
        image[kTargetBank1At] = 128;        // both targets 0 %
        image[kTargetBank2At] = 128;
    }
}

bool Execute(std::uint8_t command, const TBytes& data, TBytes& image, int generation) {
    if (!DataLength(command, generation)) {
        return false;
    }
    switch (command) {
    case 0x55:
        image[kThresholdAt] = data[0];
        return true;
    case 0x58: {
        image[kEmulationThresholdAt] = data[0];
        const auto others = static_cast<std::uint8_t>(image[kSwitchesAt] & ~kEmulationBit);
        image[kSwitchesAt] = static_cast<std::uint8_t>(others | (data[1] & kEmulationBit));
        return true;
    }
    case 0x59:
        image[kTargetBank1At] = data[0];
        image[kTargetBank2At] = data[1];
        return true;
    default:
        return false;
    }
}

TBytes CalibrationEndAnswer(const TBytes& image, int generation) {
    if (generation < 6) {
        return {};
    }
    return {image[kTargetBank1At], image[kTargetBank2At]};
}

} // namespace simulated_v5v6
