#pragma once

#include "TNotifyEventList.h"

#include <vector>

class TLibPunktNaLinii;

/// A curve sampled on a regular x grid, one value per node, with a value range and a y step.
/// Points added to it are its control points: raising or lowering one redraws the curve as
/// straight segments to its attached neighbours. The curve neither owns nor detaches its
/// points; owners destroy the points first and the curve last.
///
/// Senders: `OnValuesChanged` and `OnValuesReplaced` pass the curve, `OnPointAttached` null.
class TLibLinia {
public:
    TLibLinia() = default;
    TLibLinia(const TLibLinia&) = delete;
    TLibLinia& operator=(const TLibLinia&) = delete;
    virtual ~TLibLinia() = default;

    /// n nodes from xmin to xmax; existing values stay, new nodes get 0. Fewer than two
    /// nodes make no grid: a thrown text, and nothing changes.
    void SetXGrid(unsigned n, double xmin, double xmax);
    /// Value range ymin..ymax in n levels: y step = (ymax - ymin) / (n - 1).
    void SetYGrid(unsigned n, double ymin, double ymax);
    /// Binds the point to this curve (it copies the grid now) and follows its y moves.
    void AddPoint(TLibPunktNaLinii* point);
    void RemovePoint(TLibPunktNaLinii* point);

    [[nodiscard]] double GetXMin() const { return xMin_; }
    [[nodiscard]] double GetXMax() const { return xMax_; }
    [[nodiscard]] double GetYMin() const { return yMin_; }
    [[nodiscard]] double GetYMax() const { return yMax_; }
    [[nodiscard]] unsigned GetCount() const { return nodeCount_; }
    [[nodiscard]] double GetXStep() const { return xStep_; }
    [[nodiscard]] double GetYStep() const { return yStep_; }
    [[nodiscard]] double IndexToX(unsigned i) const;
    /// The nearest node, halves rounding up; may lie outside the nodes for x outside the range.
    [[nodiscard]] int XToIndex(double x) const;
    /// Throws std::out_of_range at or past the node count.
    [[nodiscard]] double GetValue(unsigned i) const { return values_.at(i); }
    /// Replaces every value (clamped into the range), then fires `OnValuesChanged` and
    /// `OnValuesReplaced`. A count other than the node count throws a text; nothing changes.
    void SetValues(const std::vector<double>& values);
    /// The value at any x; beyond the ends the end segments are extended.
    [[nodiscard]] double Interpolate(double x) const;
    /// Shifts the whole curve by n y steps when all of it stays in range, else does nothing.
    void ShiftUp(unsigned n);
    void ShiftDown(unsigned n);

    [[nodiscard]] TLibPunktNaLinii* FindPointAt(double x) const;
    [[nodiscard]] TLibPunktNaLinii* FindPointLeftOf(double x);
    [[nodiscard]] TLibPunktNaLinii* FindPointRightOf(double x);
    /// The point on the node nearest x, else the nearer of the attached points either side
    /// (the right one on a tie).
    [[nodiscard]] TLibPunktNaLinii* FindNearestPoint(double x);
    /// Puts the first detached point that can go there on the node nearest x; null when none can.
    TLibPunktNaLinii* AttachFreePointAt(double x);
    void SortPoints();
    /// Writes the straight line from a to b into the nodes between them.
    void InterpolateBetween(const TLibPunktNaLinii* a, const TLibPunktNaLinii* b);

    TNotifyEventList OnPointAttached;
    TNotifyEventList OnValuesChanged;
    TNotifyEventList OnValuesReplaced;

private:
    void OnPointMoved(void* sender);
    void Shift(double delta);

    double xMin_ = 0.0;
    double xMax_ = 0.0;
    double yMin_ = 0.0;
    double yMax_ = 0.0;
    unsigned nodeCount_ = 0;
    double xStep_ = 0.0;
    double yStep_ = 0.0;
    std::vector<TLibPunktNaLinii*> points_;
    std::vector<double> values_;
};

/// The x of node i of a grid starting at xmin with the given step. Curve and points
/// compute node positions only through this, so an attached point's x compares exactly.
[[nodiscard]] inline double LibLiniaNodeX(int i, double step, double xmin) {
    return static_cast<double>(i) * step + xmin;
}

/// The node nearest x on such a grid, halves rounding up; 0 without a grid.
[[nodiscard]] int LibLiniaNearestNode(double x, double step, double xmin);
