#pragma once

#include <vector>

class TOpiekunWykresu;
class TStrukturaPlikuOscyloskopu;

/// What filling the chart from a recording found out.
struct TOscFileFill {
    /// The number of samples of the recording; -1 for a layout without channels (a recorder
    /// file, whose records are read window by window).
    int samples = -1;
    /// The recording carries OBD adaptation data worth showing.
    bool adaptationData = false;
};

/// Fills the keepers' series from the recording's channels: every channel up to the layout's
/// own version, each into the series of its name; from version 6 on the OBD channels with a
/// gap wherever the OBD was not active, the UVO II channels wherever the 3D-map adaptation
/// was off. A gate shorter than its channel ends that channel's fill where the gate ends
/// (a file cut inside a record), so the chart shows what the file holds in full. The layout's
/// channels of values (or their stored columns) pass to the series and are left empty; its
/// byte channels stay.
[[nodiscard]] TOscFileFill FillFromRecording(TStrukturaPlikuOscyloskopu& layout,
                                             const std::vector<TOpiekunWykresu*>& keepers);
