#pragma once

#include "TEditableMapPoint.h"
#include "TNotifyEventList.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

/// An editable grid of values over two axes: columns along X, rows along Z, one cell per
/// grid position in row-major order. Offers rectangular selection, edits of the selected
/// cells (optionally spread to their neighbours), lookup of the nearest cell and ordered
/// views of the selection's edge.
///
/// Use: construct; set the three resolutions; create column count x row count cells in
/// index order; set their X, Z and values; `NotifyAll`. Callers that change cells directly
/// fire the matching list themselves. Every list is fired with a null sender.
class TEditableMap {
public:
    TEditableMap();
    TEditableMap(const TEditableMap&) = delete;
    TEditableMap& operator=(const TEditableMap&) = delete;
    virtual ~TEditableMap();

    /// Refused with a thrown text once the map holds a cell; the map is then unchanged.
    virtual void SetResolutionX(double min, double max, int count);
    virtual void SetResolutionZ(double min, double max, int count);
    virtual void SetResolutionY(double min, double max);
    [[nodiscard]] int GetResolutionX() const { return columnCount_; }
    [[nodiscard]] double GetYMax() const { return valueMax_; }
    [[nodiscard]] double GetYMin() const { return valueMin_; }

    /// What a cell holds of a value it is given. A map that mirrors a controller's table holds
    /// only what the table's bytes can carry, so that it shows what the controller holds; by
    /// default a cell holds the value itself. Applies to values given from then on.
    using TValueRounding = std::function<double(double)>;
    void SetValueRounding(TValueRounding rounding) { rounding_ = std::move(rounding); }
    [[nodiscard]] double RoundedValue(double value) const { return rounding_ ? rounding_(value) : value; }

    /// Takes ownership of the cell and returns its index. Only the cell's constructor calls it.
    virtual int AddPoint(TEditableMapPoint* point);

    [[nodiscard]] std::vector<TEditableMapPoint*> GetPoints() const { return cells_; }
    [[nodiscard]] std::vector<TEditableMapPoint*> GetSelectedPoints() const;

    void SelectRange(int col1, int row1, int col2, int row2);
    void ClearSelection();
    void SetSelectedValue(double value);
    void IncreaseSelected(double d);
    void DecreaseSelected(double d);
    /// Adds d to the selected cells and a step falling with grid distance, d x (1 - dmin / 8),
    /// to the unselected cells within two columns and rows of the selection's edge. Fires
    /// `OnValuesChanged` twice, also when nothing is selected.
    virtual void IncreaseSelectedWithNeighbours(double d);
    virtual void DecreaseSelectedWithNeighbours(double d);

    [[nodiscard]] double GetValueAt(double x, double z) const;
    /// Throws std::out_of_range past the last cell.
    [[nodiscard]] double GetValueByIndex(unsigned index) const;
    /// The first cell within 0.001 of (x, z) on both axes; null when none is.
    [[nodiscard]] TEditableMapPoint* FindPointByXZ(double x, double z) const;
    /// Null outside the grid.
    [[nodiscard]] TEditableMapPoint* GetPoint(int col, int row) const;
    /// The cell nearest to (x, z) on a regular grid; positions before the first column or
    /// row count as the first one. Ties keep the lower column and row. Throws
    /// std::out_of_range on a map without cells.
    [[nodiscard]] TEditableMapPoint* FindPoint(double x, double z) const;
    /// The cells within `radius` columns and rows of the cell at (x, z), column by column.
    [[nodiscard]] std::vector<TEditableMapPoint*> GetPointsNear(double x, double z, int radius) const;
    /// The selected cells on the edges of the selection's bounding rectangle, in index order.
    [[nodiscard]] std::vector<TEditableMapPoint*> GetSelectionBorder() const;
    /// The border cells as a chain for drawing, each followed by its nearest remaining one.
    [[nodiscard]] std::vector<TEditableMapPoint*> GetSelectionOutline() const;
    /// The largest X (Z) over all cells, never below 0.
    [[nodiscard]] double GetMaxX() const;
    [[nodiscard]] double GetMaxZ() const;

    /// Fires `OnSelectionChanged`, `OnValuesChanged`, then `OnMapReloaded`.
    void NotifyAll();

    TNotifyEventList OnSelectionChanged;
    TNotifyEventList OnValuesChanged;
    TNotifyEventList OnMapReloaded;

protected:
    [[nodiscard]] int RowCount() const { return rowCount_; }
    [[nodiscard]] int CellCount() const { return static_cast<int>(cells_.size()); }

private:
    void RequireNoCells(const char* operation) const;
    void InvalidateMaxima();
    void RebuildAxisValues();
    void RecomputeMaxima() const;
    void EditWithNeighbours(double d, double sign);

    double xMin_ = 0.0;
    double xMax_ = 999999.0;
    double zMin_ = 0.0;
    double zMax_ = 999999.0;
    double valueMin_ = 0.0;
    double valueMax_ = 999999.0;
    int columnCount_ = 0;
    int rowCount_ = 0;
    std::vector<TEditableMapPoint*> cells_;
    std::vector<std::unique_ptr<TEditableMapPoint>> owned_;
    mutable double largestX_ = 0.0;
    mutable double largestZ_ = 0.0;
    mutable bool maximaStale_ = true;
    std::vector<double> xValues_;
    std::vector<double> zValues_;
    TValueRounding rounding_;
};
