#pragma once

#include "TEditableMap.h"

#include <vector>

/// An editable map of percentage corrections of a per-column reference: every cell has an
/// output = reference + 0.01 x value x reference, recomputed whenever the map announces
/// changed values. Adds a cursor cell with an anchor for rectangular selection, and limits
/// the step of an edit with neighbours to the room the first selected cell has left.
class TEditableMap_v2 : public TEditableMap {
public:
    TEditableMap_v2();
    ~TEditableMap_v2() override;

    /// Also sizes the references to `count` (new ones 0).
    void SetResolutionX(double min, double max, int count) override;
    int AddPoint(TEditableMapPoint* point) override;
    void IncreaseSelectedWithNeighbours(double d) override;
    void DecreaseSelectedWithNeighbours(double d) override;

    /// Throws a text unless there is one reference per column; then nothing changes.
    void SetReferencePoints(const std::vector<double>& references);
    /// Recomputes every output, then fires `OnOutputChanged`. On a map that is not yet
    /// complete it throws std::out_of_range and keeps the previous outputs.
    void RecomputeOutput();
    [[nodiscard]] double GetOutputByIndex(unsigned index) const;
    [[nodiscard]] double GetOutputAt(double x, double z) const;

    void SetCursorAt(double x, double z);
    /// Moves the cursor (kept inside the grid) and selects from the anchor.
    void SetCursor(int col, int row);
    [[nodiscard]] double GetCursorX() const;
    [[nodiscard]] double GetCursorZ() const;
    void CursorPrevColumn();
    void CursorNextColumn();
    void CursorPrevRow();
    void CursorNextRow();
    /// While on, the anchor stays put when the cursor moves.
    void BeginRectangleSelection() { rectangleMode_ = true; }
    void EndRectangleSelection() { rectangleMode_ = false; }
    /// Selects the rectangle between the anchor and the cursor (the cursor alone when the
    /// rectangle mode is off).
    void SelectFromAnchor();

    TNotifyEventList OnOutputChanged;

private:
    [[nodiscard]] double LimitedStep(double d, bool increase) const;
    [[nodiscard]] const TEditableMapPoint* CursorCell() const;
    void MoveCursorBy(int dc, int dr);

    int cursorColumn_ = 0;
    int cursorRow_ = 0;
    int anchorColumn_ = 0;
    int anchorRow_ = 0;
    bool rectangleMode_ = false;
    std::vector<double> references_;
    std::vector<double> outputs_;
};
