// What the simulated controller does as generation 7 where it differs from generation 4.

#include "SimulatedVarkV2.h"

namespace {
using V7 = SimulatedVarkV7Part;
constexpr std::uint8_t kLiveData = 0x01;
constexpr std::uint8_t kClearMaps = 0x2A;
constexpr std::uint8_t kAdaptationFlags = 0x4D;
} // namespace

// Takes no lock although it changes live_, image_ and v7_, so the caller must already hold mutex_;
// the locking accessors below would deadlock if called from here.
std::optional<TBytes> SimulatedVarkV2::ExecuteV7(std::uint8_t command, const TBytes& data) {
    switch (command) {
    case kLiveData:
        // Must run before the return copies live_, so that this answer already carries the chunk.
        v7_.StreamChunk(live_);
        return live_;
    case kClearMaps: // bit 0x01 clears the learned petrol map, bit 0x02 the gas map
        // The bits are tested separately: 0x03 clears both maps, 0x00 clears neither and is still
        // acknowledged.
        if ((data.at(0) & 0x01U) != 0) {
            v7_.ClearMap(V7::kPetrol);
        }
        if ((data.at(0) & 0x02U) != 0) {
            v7_.ClearMap(V7::kGas);
        }
        // An empty payload is a value and means handled, unlike no value, which leaves the request
        // to the generation-4 code.
        return TBytes{};
    case kAdaptationFlags:
        V7::WriteAdaptationFlags(data, image_);
        return TBytes{};
    default:
        return v7_.Execute(command, data, image_);
    }
}

bool SimulatedVarkV2::TakesDataV7(const TBytes& request) const {
    if (generation_ < 7) {
        return true;
    }
    const std::optional<V7::TCommandInfo> info = V7::Command(request.at(1));
    // Data is what lies between command and sum: F0 2A 03 1D gives 03. The frame needs at least
    // three bytes, and a command without an entry passes.
    return !info || V7::TakesData(*info, TBytes(request.begin() + 2, request.end() - 1));
}

TBytes SimulatedVarkV2::Map3D(int which) const {
    const std::lock_guard lock(mutex_);
    return v7_.Map(which);
}

void SimulatedVarkV2::SetMap3D(int which, const TBytes& image) {
    const std::lock_guard lock(mutex_);
    v7_.SetMap(which, image);
}

void SimulatedVarkV2::SetMap3DStatus(int which, bool statusA, bool statusB) {
    const std::lock_guard lock(mutex_);
    v7_.SetMapStatus(which, statusA, statusB);
}

// Reading the index does not advance it; only a live-data request streams a chunk.
std::uint8_t SimulatedVarkV2::NextMapChunk() const {
    const std::lock_guard lock(mutex_);
    return v7_.NextChunk();
}

std::uint8_t SimulatedVarkV2::EmergencyStartCount() const {
    const std::lock_guard lock(mutex_);
    return v7_.StartCount();
}

void SimulatedVarkV2::SetEmergencyStartCount(std::uint8_t count) {
    const std::lock_guard lock(mutex_);
    v7_.SetStartCount(count);
}

TBytes SimulatedVarkV2::AdaptationMapLimits() const {
    const std::lock_guard lock(mutex_);
    return v7_.Limits();
}

void SimulatedVarkV2::SetAdaptationMapLimits(const TBytes& limits) {
    const std::lock_guard lock(mutex_);
    v7_.SetLimits(limits);
}
