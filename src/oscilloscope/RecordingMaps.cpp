/*
 * Finds a layout's map vectors by its dynamic type and copies them out by index, so both functions
 * must keep one order: petrol X, petrol Y, gas X, gas Y.
 */
#include "RecordingMaps.h"

#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v2.h"
#include "TStrukturaPlikuOscyloskopu_v1_13.h"

std::array<std::vector<double>*, 4> MapVectorsOf(TStrukturaPlikuOscyloskopu& layout) {
    // The first generation from version 13 on and every second-generation layout.
    if (auto* first = dynamic_cast<TStrukturaPlikuOscyloskopu_v1_13*>(&layout)) {
        // These point into the layout itself: writing through them changes it, and they dangle
        // once it is destroyed.
        return {&first->PetrolMapX, &first->PetrolMapY, &first->GasMapX, &first->GasMapY};
    }
    if (auto* second = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v2*>(&layout)) {
        return {&second->PetrolMapX, &second->PetrolMapY, &second->GasMapX, &second->GasMapY};
    }
    return {};
}

TRecordingMaps RecordingMapsOf(TStrukturaPlikuOscyloskopu& layout) {
    const std::array<std::vector<double>*, 4> vectors = MapVectorsOf(layout);
    TRecordingMaps maps;
    // The four pointers are set or null together, so testing the first covers every dereference
    // below.
    if (vectors[0] == nullptr) {
        return maps;
    }
    maps.carried = true;
    maps.petrolTimes = *vectors[0];
    maps.petrolPressures = *vectors[1];
    maps.gasTimes = *vectors[2];
    maps.gasPressures = *vectors[3];
    return maps;
}
