/*
 * Keeps an output beside each cell, computed from the cell's value and its column's reference, and
 * a cursor that drives the selection. Value changes announced by the base class lead to
 * RecomputeOutput, and new references call it directly. Cursor moves that are accepted end in
 * SelectFromAnchor, which replaces the selection.
 */
#include "TEditableMap_v2.h"

#include "Exception.h"

#include <algorithm>

TEditableMap_v2::TEditableMap_v2() {
    OnValuesChanged.AddSimple(this, &TEditableMap_v2::RecomputeOutput);
}

TEditableMap_v2::~TEditableMap_v2() = default;

void TEditableMap_v2::SetResolutionX(double min, double max, int count) {
    // The base call comes first because it throws once cells exist, and references_ then keeps its
    // size.
    TEditableMap::SetResolutionX(min, max, count);
    references_.resize(static_cast<std::size_t>(std::max(count, 0)), 0.0);
}

int TEditableMap_v2::AddPoint(TEditableMapPoint* point) {
    // Grows with the cells, so one index serves both lists.
    outputs_.push_back(0.0);
    return TEditableMap::AddPoint(point);
}

// With a maximum of 50, a requested value of 47 and d = 5, the step becomes 3 for selected cells
// and neighbours alike. Cells are tried in index order, so a later one with less room does not
// shorten the step further; its own range clamps it.
double TEditableMap_v2::LimitedStep(double d, bool increase) const {
    // The first selected cell that would leave the range sets how far the neighbours move.
    // The room is that of the value the edits asked for: what the cell holds of it may lie
    // a rounding beyond the range.
    for (const TEditableMapPoint* p : GetSelectedPoints()) {
        const double value = p->GetRequestedValue();
        if (increase && value + d > GetYMax()) {
            return std::min(99999.0, GetYMax() - value);
        }
        if (!increase && value - d < GetYMin()) {
            return std::min(99999.0, value - GetYMin());
        }
    }
    return d;
}

void TEditableMap_v2::IncreaseSelectedWithNeighbours(double d) {
    TEditableMap::IncreaseSelectedWithNeighbours(LimitedStep(d, true));
}

void TEditableMap_v2::DecreaseSelectedWithNeighbours(double d) {
    TEditableMap::DecreaseSelectedWithNeighbours(LimitedStep(d, false));
}

void TEditableMap_v2::SetReferencePoints(const std::vector<double>& references) {
    if (static_cast<int>(references.size()) != GetResolutionX()) {
        throw Exception("error! TEditableMap_v2@SetReferencePoints");
    }
    references_ = references;
    RecomputeOutput();
}

void TEditableMap_v2::RecomputeOutput() {
    const auto columns = static_cast<std::size_t>(GetResolutionX());
    const auto rows = static_cast<std::size_t>(std::max(RowCount(), 0));
    // Computed aside first, so an incomplete map leaves the outputs as they were.
    std::vector<double> outputs = outputs_;
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < columns; ++j) {
            const double reference = references_.at(j);
            const double value = GetValueByIndex(static_cast<unsigned>(i * columns + j));
            // The value is a percentage: reference 200 and value 10 give 220.
            outputs.at(i * columns + j) = reference + (0.01 * value) * reference;
        }
    }
    // Stored before the event fires, so listeners read the new outputs.
    outputs_ = std::move(outputs);
    OnOutputChanged.Fire(nullptr);
}

double TEditableMap_v2::GetOutputByIndex(unsigned index) const {
    return outputs_.at(index);
}

double TEditableMap_v2::GetOutputAt(double x, double z) const {
    return outputs_.at(static_cast<std::size_t>(FindPoint(x, z)->GetIndex()));
}

void TEditableMap_v2::SetCursorAt(double x, double z) {
    const TEditableMapPoint* p = FindPoint(x, z);
    SetCursor(p->GetColumn(), p->GetRow());
}

void TEditableMap_v2::SetCursor(int col, int row) {
    // Without columns the upper bound would be -1, and std::clamp needs it to be no lower than 0.
    cursorColumn_ = std::clamp(col, 0, std::max(GetResolutionX() - 1, 0));
    cursorRow_ = std::clamp(row, 0, std::max(RowCount() - 1, 0));
    SelectFromAnchor();
}

const TEditableMapPoint* TEditableMap_v2::CursorCell() const {
    // Only the list is a copy; the returned pointer refers to a cell the map owns.
    const std::vector<TEditableMapPoint*> cells = GetPoints();
    return cells.at(static_cast<std::size_t>(cursorRow_) * static_cast<std::size_t>(GetResolutionX()) +
                    static_cast<std::size_t>(cursorColumn_));
}

double TEditableMap_v2::GetCursorX() const {
    return CursorCell()->GetX();
}

double TEditableMap_v2::GetCursorZ() const {
    return CursorCell()->GetZ();
}

void TEditableMap_v2::MoveCursorBy(int dc, int dr) {
    const int col = cursorColumn_ + dc;
    const int row = cursorRow_ + dr;
    // A move off the grid is dropped whole, leaving the selection untouched, whereas SetCursor
    // clamps and reselects.
    if (col < 0 || col >= GetResolutionX() || row < 0 || row >= RowCount()) {
        return;
    }
    cursorColumn_ = col;
    cursorRow_ = row;
    SelectFromAnchor();
}

void TEditableMap_v2::CursorPrevColumn() {
    MoveCursorBy(-1, 0);
}
void TEditableMap_v2::CursorNextColumn() {
    MoveCursorBy(1, 0);
}
void TEditableMap_v2::CursorPrevRow() {
    MoveCursorBy(0, -1);
}
void TEditableMap_v2::CursorNextRow() {
    MoveCursorBy(0, 1);
}

void TEditableMap_v2::SelectFromAnchor() {
    // Outside rectangle mode the anchor follows the cursor, so a rectangle begins at the cell
    // where the mode is switched on.
    if (!rectangleMode_) {
        anchorColumn_ = cursorColumn_;
        anchorRow_ = cursorRow_;
    }
    // SelectRange only adds cells, so the old selection goes first; listeners are called twice and
    // see an empty selection in between.
    ClearSelection();
    // The cursor may lie on either side of the anchor: anchor (3, 2) and cursor (1, 4) select
    // columns 1 to 3 and rows 2 to 4.
    SelectRange(std::min(cursorColumn_, anchorColumn_), std::min(cursorRow_, anchorRow_),
                std::max(cursorColumn_, anchorColumn_), std::max(cursorRow_, anchorRow_));
}
