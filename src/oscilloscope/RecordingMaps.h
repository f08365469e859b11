#pragma once

#include <array>
#include <vector>

class TStrukturaPlikuOscyloskopu;

/// The petrol and gas map points that an oscilloscope recording carries: the map chart's four
/// map vectors as they were when it was saved, slot j of a times vector holding j x 0.1 where
/// the recorded pressure at slot j is above 0.01.
struct TRecordingMaps {
    /// The recording's layout carries maps at all: a first-generation layout before version 13
    /// has none, and the vectors are then empty.
    bool carried = false;
    std::vector<double> petrolTimes;
    std::vector<double> petrolPressures;
    std::vector<double> gasTimes;
    std::vector<double> gasPressures;
};

/// The four map vectors of a layout that carries them (petrol times, petrol pressures, gas
/// times, gas pressures); four nulls for one that does not.
[[nodiscard]] std::array<std::vector<double>*, 4> MapVectorsOf(TStrukturaPlikuOscyloskopu& layout);
/// A copy of the maps the layout carries.
[[nodiscard]] TRecordingMaps RecordingMapsOf(TStrukturaPlikuOscyloskopu& layout);
