// What the simulated controller does as generation 8 (and 9 and 10) where it differs from
// generation 7.

#include "SimulatedVarkV2.h"

namespace {
constexpr std::uint8_t kCalibrationEnd = 0x02;
} // namespace

std::optional<TBytes> SimulatedVarkV2::ExecuteV8(std::uint8_t command, const TBytes& data) {
    if (command == kCalibrationEnd) {
        // The manifold pressure comes last; the rest is generation 7's.
        image_.at(SimulatedVarkV8Part::kManifoldPressure) = data.at(5);
        return std::nullopt;
    }
    return v8_.Execute(command, data, image_, generation_);
}

TBytes SimulatedVarkV2::OpenLoopMap() const {
    const std::lock_guard lock(mutex_);
    return v8_.OpenLoopMap();
}

void SimulatedVarkV2::SetOpenLoopMap(const TBytes& map) {
    const std::lock_guard lock(mutex_);
    v8_.SetOpenLoopMap(map);
}

void SimulatedVarkV2::SetInjectorCharacteristics(const TBytes& characteristics) {
    const std::lock_guard lock(mutex_);
    v8_.SetCharacteristics(characteristics);
}

void SimulatedVarkV2::SetMaxInjectorIndex(std::uint8_t index) {
    const std::lock_guard lock(mutex_);
    v8_.SetMaxInjectorIndex(index);
}
