#pragma once

#include "TEditableMap.h"

#include <utility>
#include <vector>

using ColRow = std::pair<int, int>;

/// The (column, row) of each cell, in order.
inline std::vector<ColRow> ColumnsRows(const std::vector<TEditableMapPoint*>& cells) {
    std::vector<ColRow> out;
    for (const TEditableMapPoint* p : cells) {
        out.emplace_back(p->GetColumn(), p->GetRow());
    }
    return out;
}

/// Fills a map with columns x rows cells at X = column and Z = row, all values 0 and the
/// value range -50..50, as its users build it.
inline void BuildGrid(TEditableMap& map, int columns, int rows) {
    map.SetResolutionX(0, columns - 1, columns);
    map.SetResolutionZ(0, rows - 1, rows);
    map.SetResolutionY(-50, 50);
    for (int i = 0; i < columns * rows; ++i) {
        auto* cell = new TEditableMapPoint(&map); // the map owns its cells
        cell->SetX(cell->GetColumn());
        cell->SetZ(cell->GetRow());
    }
    map.NotifyAll();
}
