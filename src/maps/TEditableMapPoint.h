#pragma once

#include "TNotifyEventList.h"

class TEditableMap;

/// One cell of an editable map. A cell registers itself with its map when it is made and
/// the map owns it from then on: create cells with `new TEditableMapPoint(&map)` in index
/// order and let the map delete them.
class TEditableMapPoint {
public:
    /// Registers the cell with the map; throws when the map has no columns yet, before the
    /// map holds it.
    explicit TEditableMapPoint(TEditableMap* map);
    TEditableMapPoint(const TEditableMapPoint&) = delete;
    TEditableMapPoint& operator=(const TEditableMapPoint&) = delete;
    virtual ~TEditableMapPoint() = default;

    [[nodiscard]] int GetIndex() const { return index_; }
    [[nodiscard]] int GetColumn() const { return column_; }
    [[nodiscard]] int GetRow() const { return row_; }
    void GetColumnRow(int& column, int& row) const {
        column = column_;
        row = row_;
    }

    void SetX(double x);
    [[nodiscard]] double GetX() const { return x_; }
    void SetZ(double z);
    [[nodiscard]] double GetZ() const { return z_; }
    /// Clamps into the cell's value range; anything strictly between -0.501 and 0.501
    /// becomes 0. The cell then holds what its map's rounding keeps of that value. Fires
    /// nothing: the map user announces the change.
    void SetValue(double value);
    /// A value the map's table holds already (as read from it): kept exactly, so that it
    /// goes back as it came; later edits step from it within the cell's range.
    void SetHeldValue(double value);
    /// What the cell holds: the value shown and written.
    [[nodiscard]] double GetValue() const { return value_; }
    /// The value the edits asked for, before the map's rounding. Steps go on from it, so
    /// that the rounding of one step never eats the next.
    [[nodiscard]] double GetRequestedValue() const { return requested_; }
    /// Moves the requested value by d (the cell value rule applies). A step moves the value
    /// it holds its own way or not at all: a zero step, or one that cannot take a value held
    /// beyond the range further out, leaves the cell exactly as it was.
    void StepValue(double d);

    void Select() { selected_ = true; }
    void Deselect() { selected_ = false; }
    [[nodiscard]] bool IsSelected() const { return selected_; }

    TNotifyEventList OnXChanged;
    TNotifyEventList OnZChanged;

private:
    [[nodiscard]] double InRange(double value) const;

    TEditableMap* map_;
    int index_ = 0;
    int column_ = 0;
    int row_ = 0;
    bool selected_ = false;
    double x_ = 0.0;
    double value_ = 0.0;
    double requested_ = 0.0;
    double z_ = 0.0;
    double valueMax_;
    double valueMin_;
};
