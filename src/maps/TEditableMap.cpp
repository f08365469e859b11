/*
 * Keeps a grid of cells in row-major order and runs selection, edits and position lookups over it.
 * The resolutions have to be set first, because a cell takes its value range from the map and its
 * row and column from the column count when it is made. Moving a cell marks the maxima stale and
 * rebuilds the sorted axis lists, which FindPoint uses to turn a position into a cell index. Edits
 * change the cells silently, and the map then fires one list for the whole batch.
 */
#include "TEditableMap.h"

#include "Exception.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Positions up to this far apart count as the same column or row.
constexpr double kAxisTolerance = 0.001;
constexpr int kNeighbourRadius = 2;

bool HoldsNear(const std::vector<double>& values, double v) {
    return std::any_of(values.begin(), values.end(),
                       [v](double held) { return std::fabs(held - v) <= kAxisTolerance; });
}

// The position of the last entry not greater than v; entries before the first count as it.
int LastNotGreater(const std::vector<double>& ascending, double v) {
    // For 0, 10, 20 and v = 15 the loop stops at 2 and the result is 1; v = -5 and an empty list
    // both give 0.
    std::size_t position = 0;
    while (position < ascending.size() && !(ascending[position] > v)) {
        ++position;
    }
    return position == 0 ? 0 : static_cast<int>(position - 1);
}

// Left squared, so it stays an exact integer: two columns and one row apart gives 5.
int SquaredGridDistance(const TEditableMapPoint& a, const TEditableMapPoint& b) {
    const int dc = a.GetColumn() - b.GetColumn();
    const int dr = a.GetRow() - b.GetRow();
    return dc * dc + dr * dr;
}
} // namespace

TEditableMap::TEditableMap() = default;

TEditableMap::~TEditableMap() {
    // These are plain pointers to the cells that owned_ deletes, so they go first and none dangles
    // while the cells are destroyed.
    cells_.clear();
    owned_.clear();
}

// Existing cells keep the row, column and value range they worked out from the old settings, so a
// later change would leave them out of step with the map.
void TEditableMap::RequireNoCells(const char* operation) const {
    if (!cells_.empty()) {
        throw Exception(std::string("error! TEditableMap@") + operation +
                        ". You have points on map - you can't change resolution now");
    }
}

void TEditableMap::SetResolutionX(double min, double max, int count) {
    RequireNoCells("SetResolutionX");
    xMin_ = min;
    xMax_ = max;
    columnCount_ = count;
}

void TEditableMap::SetResolutionZ(double min, double max, int count) {
    RequireNoCells("SetResolutionZ");
    zMin_ = min;
    zMax_ = max;
    rowCount_ = count;
}

void TEditableMap::SetResolutionY(double min, double max) {
    RequireNoCells("SetResolutionY");
    valueMin_ = min;
    valueMax_ = max;
}

// Runs inside the cell's constructor, which derives row and column from the returned index: with 4
// columns, index 6 is row 1, column 2. A new cell lies at (0, 0) and so cannot raise maxima that
// start from 0; the axis lists pick it up at the next SetX or SetZ.
int TEditableMap::AddPoint(TEditableMapPoint* point) {
    owned_.emplace_back(point);
    cells_.push_back(point);
    point->OnXChanged.AddSimple(this, &TEditableMap::InvalidateMaxima);
    point->OnXChanged.AddSimple(this, &TEditableMap::RebuildAxisValues);
    point->OnZChanged.AddSimple(this, &TEditableMap::InvalidateMaxima);
    point->OnZChanged.AddSimple(this, &TEditableMap::RebuildAxisValues);
    return static_cast<int>(cells_.size()) - 1;
}

std::vector<TEditableMapPoint*> TEditableMap::GetSelectedPoints() const {
    std::vector<TEditableMapPoint*> selected;
    std::copy_if(cells_.begin(), cells_.end(), std::back_inserter(selected),
                 [](const TEditableMapPoint* p) { return p->IsSelected(); });
    return selected;
}

// Bounds are inclusive and must be ordered, as col1 > col2 matches nothing. Cells selected earlier
// stay selected, so a caller wanting only this rectangle calls ClearSelection first.
void TEditableMap::SelectRange(int col1, int row1, int col2, int row2) {
    for (TEditableMapPoint* p : cells_) {
        if (p->GetColumn() >= col1 && p->GetColumn() <= col2 && p->GetRow() >= row1 && p->GetRow() <= row2) {
            p->Select();
        }
    }
    OnSelectionChanged.Fire(nullptr);
}

void TEditableMap::ClearSelection() {
    for (TEditableMapPoint* p : cells_) {
        p->Deselect();
    }
    OnSelectionChanged.Fire(nullptr);
}

void TEditableMap::SetSelectedValue(double value) {
    for (TEditableMapPoint* p : GetSelectedPoints()) {
        p->SetValue(value);
    }
    // Cells announce no value changes themselves, so listeners hear of the batch once, after the
    // last cell is set.
    OnValuesChanged.Fire(nullptr);
}

void TEditableMap::IncreaseSelected(double d) {
    for (TEditableMapPoint* p : GetSelectedPoints()) {
        p->StepValue(d);
    }
    OnValuesChanged.Fire(nullptr);
}

void TEditableMap::DecreaseSelected(double d) {
    for (TEditableMapPoint* p : GetSelectedPoints()) {
        p->StepValue(-d);
    }
    OnValuesChanged.Fire(nullptr);
}

void TEditableMap::IncreaseSelectedWithNeighbours(double d) {
    IncreaseSelected(d);
    EditWithNeighbours(d, 1.0);
}

void TEditableMap::DecreaseSelectedWithNeighbours(double d) {
    DecreaseSelected(d);
    EditWithNeighbours(d, -1.0);
}

// Steps the unselected cells around the selection, less with growing squared distance. With d = 8
// a cell at distance 1 moves by 7, one at distance 4 by 4, and one at distance 8 gets a zero step
// and stays as it is.
void TEditableMap::EditWithNeighbours(double d, double sign) {
    struct Neighbour {
        TEditableMapPoint* cell;
        int distance;
    };
    // Every unselected cell near the edge, once, with its smallest distance to the edge.
    std::vector<Neighbour> neighbours;
    for (const TEditableMapPoint* edge : GetSelectionBorder()) {
        for (TEditableMapPoint* cell : GetPointsNear(edge->GetX(), edge->GetZ(), kNeighbourRadius)) {
            // Selected cells have already taken the full step.
            if (cell->IsSelected()) {
                continue;
            }
            const int distance = SquaredGridDistance(*edge, *cell);
            // A cell can lie near several edge cells; one entry with the smallest distance makes
            // it move once, by its largest step.
            auto known = std::find_if(neighbours.begin(), neighbours.end(),
                                      [cell](const Neighbour& n) { return n.cell == cell; });
            if (known == neighbours.end()) {
                neighbours.push_back({cell, distance});
            } else if (distance < known->distance) {
                known->distance = distance;
            }
        }
    }
    // This is 8, the squared distance of a cell two columns and two rows away, where the step has
    // fallen to zero.
    const double spread = 2.0 * kNeighbourRadius * kNeighbourRadius;
    for (const Neighbour& n : neighbours) {
        const double step = d - d * (static_cast<double>(n.distance) / spread);
        n.cell->StepValue(sign * step);
    }
    OnValuesChanged.Fire(nullptr);
}

double TEditableMap::GetValueAt(double x, double z) const {
    return FindPoint(x, z)->GetValue();
}

double TEditableMap::GetValueByIndex(unsigned index) const {
    return cells_.at(index)->GetValue();
}

TEditableMapPoint* TEditableMap::FindPointByXZ(double x, double z) const {
    for (TEditableMapPoint* p : cells_) {
        if (std::fabs(p->GetX() - x) <= kAxisTolerance && std::fabs(p->GetZ() - z) <= kAxisTolerance) {
            return p;
        }
    }
    return nullptr;
}

TEditableMapPoint* TEditableMap::GetPoint(int col, int row) const {
    // Both axes need the check: with 4 columns, column 4 of row 0 would otherwise give index 4,
    // the first cell of row 1. Inside the grid, a cell not yet created makes at() throw.
    if (col < 0 || col >= columnCount_ || row < 0 || row >= rowCount_) {
        return nullptr;
    }
    return cells_.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(columnCount_) +
                     static_cast<std::size_t>(col));
}

// Takes the cell at or before (x, z) on both axes as base and compares it with the next one along
// X, along Z and along both. Positions in the sorted axis lists serve as column and row numbers,
// so X must rise with the column and Z with the row.
TEditableMapPoint* TEditableMap::FindPoint(double x, double z) const {
    const int base = LastNotGreater(zValues_, z) * columnCount_ + LastNotGreater(xValues_, x);
    TEditableMapPoint* best = cells_.at(static_cast<std::size_t>(base));
    auto distance = [x, z](const TEditableMapPoint* p) {
        return (p->GetX() - x) * (p->GetX() - x) + (p->GetZ() - z) * (p->GetZ() - z);
    };
    double bestDistance = distance(best);
    // In the last column base + 1 wraps to the first cell of the next row; on a regular grid it
    // never beats base + columnCount_, which lies in that same row.
    for (const int candidate : {base + 1, base + columnCount_, base + columnCount_ + 1}) {
        if (candidate < CellCount()) {
            TEditableMapPoint* p = cells_[static_cast<std::size_t>(candidate)];
            const double dist = distance(p);
            if (dist < bestDistance) {
                best = p;
                bestDistance = dist;
            }
        }
    }
    return best;
}

std::vector<TEditableMapPoint*> TEditableMap::GetPointsNear(double x, double z, int radius) const {
    std::vector<TEditableMapPoint*> near;
    const TEditableMapPoint* centre = FindPointByXZ(x, z);
    if (centre == nullptr) {
        return near;
    }
    for (int col = centre->GetColumn() - radius; col <= centre->GetColumn() + radius; ++col) {
        for (int row = centre->GetRow() - radius; row <= centre->GetRow() + radius; ++row) {
            // Null results trim the square at the map's edge: on a large enough grid, radius 2
            // around a corner cell gives 9 cells, not 25.
            if (TEditableMapPoint* p = GetPoint(col, row)) {
                near.push_back(p);
            }
        }
    }
    return near;
}

std::vector<TEditableMapPoint*> TEditableMap::GetSelectionBorder() const {
    // The limits start outside the grid on the opposite side, so the first selected cell replaces
    // all four.
    int minCol = columnCount_;
    int minRow = rowCount_;
    int maxCol = -1;
    int maxRow = -1;
    const std::vector<TEditableMapPoint*> selected = GetSelectedPoints();
    for (const TEditableMapPoint* p : selected) {
        minCol = std::min(minCol, p->GetColumn());
        maxCol = std::max(maxCol, p->GetColumn());
        minRow = std::min(minRow, p->GetRow());
        maxRow = std::max(maxRow, p->GetRow());
    }
    std::vector<TEditableMapPoint*> border;
    std::copy_if(selected.begin(), selected.end(), std::back_inserter(border),
                 [&](const TEditableMapPoint* p) {
                     return p->GetColumn() == minCol || p->GetColumn() == maxCol || p->GetRow() == minRow ||
                            p->GetRow() == maxRow;
                 });
    return border;
}

std::vector<TEditableMapPoint*> TEditableMap::GetSelectionOutline() const {
    std::vector<TEditableMapPoint*> remaining = GetSelectionBorder();
    std::vector<TEditableMapPoint*> chain;
    if (remaining.empty()) {
        return chain;
    }
    // For 3 columns by 2 rows the chain starts at (0, 0), where (1, 0) and (0, 1) tie. The later
    // one, (0, 1), wins, and (1, 1), (2, 1), (2, 0) and (1, 0) follow.
    TEditableMapPoint* current = remaining.front();
    while (current != nullptr) {
        chain.push_back(current);
        remaining.erase(std::find(remaining.begin(), remaining.end(), current));
        TEditableMapPoint* next = nullptr;
        // Has to exceed every squared grid distance in the border, since a farther cell would not
        // be picked and the chain would end early.
        double best = 10000000.0;
        for (TEditableMapPoint* p : remaining) {
            // Ties go to the later cell, so the chain runs round the rectangle.
            const double dist = SquaredGridDistance(*current, *p);
            if (dist <= best) {
                best = dist;
                next = p;
            }
        }
        current = next;
    }
    return chain;
}

double TEditableMap::GetMaxX() const {
    if (maximaStale_) {
        RecomputeMaxima();
    }
    return largestX_;
}

double TEditableMap::GetMaxZ() const {
    if (maximaStale_) {
        RecomputeMaxima();
    }
    return largestZ_;
}

void TEditableMap::NotifyAll() {
    OnSelectionChanged.Fire(nullptr);
    OnValuesChanged.Fire(nullptr);
    OnMapReloaded.Fire(nullptr);
}

// Only marks the maxima, so placing a whole grid costs one scan at the next GetMaxX or GetMaxZ
// instead of one per move.
void TEditableMap::InvalidateMaxima() {
    maximaStale_ = true;
}

// Starts from nothing because a move may leave an old position without cells. X values 10 and
// 10.0005 share one entry, the one met first. The final sort is what LastNotGreater relies on.
void TEditableMap::RebuildAxisValues() {
    xValues_.clear();
    zValues_.clear();
    for (const TEditableMapPoint* p : cells_) {
        if (!HoldsNear(xValues_, p->GetX())) {
            xValues_.push_back(p->GetX());
        }
        if (!HoldsNear(zValues_, p->GetZ())) {
            zValues_.push_back(p->GetZ());
        }
    }
    std::sort(xValues_.begin(), xValues_.end());
    std::sort(zValues_.begin(), zValues_.end());
}

void TEditableMap::RecomputeMaxima() const {
    largestX_ = 0.0;
    largestZ_ = 0.0;
    for (const TEditableMapPoint* p : cells_) {
        largestX_ = std::max(largestX_, p->GetX());
        largestZ_ = std::max(largestZ_, p->GetZ());
    }
    maximaStale_ = false;
}
