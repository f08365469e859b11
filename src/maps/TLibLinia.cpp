/*
 * Holds a curve as values on evenly spaced X nodes, shaped by points lying on it. When a point
 * reports a change of Y, OnPointMoved redraws the straight stretches to its nearest neighbours on
 * the line and announces the new values. Whole-curve changes go through SetValues or the shifts
 * instead. Both grids need setting beforehand, as node positions, limits and shift sizes come from
 * them.
 */
#include "TLibLinia.h"

#include "Exception.h"
#include "TLibPunktNaLinii.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
const char* const kCurveError = "Error in TLibLinia";
}

int LibLiniaNearestNode(double x, double step, double xmin) {
    if (step == 0.0) {
        return 0;
    }
    // Rounds to the nearest node, halves upwards: with step 10 and xmin 0, x = 14 gives 1 and x =
    // 15 gives 2.
    const double index = std::floor((x - xmin) / step + 0.5);
    // Casting a double outside the int range is undefined, so both ends are cut off first. The
    // negated test also catches NaN, which gives INT_MIN.
    if (!(index > static_cast<double>(INT_MIN))) {
        return INT_MIN;
    }
    if (!(index < static_cast<double>(INT_MAX))) {
        return INT_MAX;
    }
    return static_cast<int>(index);
}

void TLibLinia::SetXGrid(unsigned n, double xmin, double xmax) {
    if (n < 2) {
        throw Exception(kCurveError);
    }
    xMin_ = xmin;
    xMax_ = xmax;
    nodeCount_ = n;
    // n nodes have n - 1 gaps: 11 nodes from 0 to 100 lie 10 apart. A single node would divide by
    // zero.
    xStep_ = (xmax - xmin) / static_cast<double>(n - 1);
    values_.resize(n, 0.0);
}

void TLibLinia::SetYGrid(unsigned n, double ymin, double ymax) {
    if (n < 2) {
        throw Exception(kCurveError);
    }
    yMin_ = ymin;
    yMax_ = ymax;
    yStep_ = (ymax - ymin) / static_cast<double>(n - 1);
}

void TLibLinia::AddPoint(TLibPunktNaLinii* point) {
    points_.push_back(point);
    point->SetLineSource(this);
    point->OnYRaised.Add(this, &TLibLinia::OnPointMoved);
    point->OnYChanged.Add(this, &TLibLinia::OnPointMoved);
}

void TLibLinia::RemovePoint(TLibPunktNaLinii* point) {
    // Only the list changes; the curve keeps the shape the point gave it.
    std::erase(points_, point);
}

double TLibLinia::IndexToX(unsigned i) const {
    return LibLiniaNodeX(static_cast<int>(i), xStep_, xMin_);
}

int TLibLinia::XToIndex(double x) const {
    return LibLiniaNearestNode(x, xStep_, xMin_);
}

void TLibLinia::SetValues(const std::vector<double>& values) {
    if (values.size() != nodeCount_) {
        throw Exception(kCurveError);
    }
    values_ = values;
    for (double& v : values_) {
        v = std::max(std::min(v, yMax_), yMin_);
    }
    OnValuesChanged.Fire(this);
    // Fired only when the whole curve is set or shifted; a moved point fires OnValuesChanged
    // alone.
    OnValuesReplaced.Fire(this);
}

// Finds the two nodes around x and reads the line through them. With step 10 from 0, both x = 14
// (nearest node 1) and x = 16 (nearest node 2) use nodes 1 and 2; values 5 and 7 there give 5.8 at
// x = 14.
double TLibLinia::Interpolate(double x) const {
    const int i = XToIndex(x);
    int a = i;
    int b = i + 1;
    if (LibLiniaNodeX(i, xStep_, xMin_) >= x) {
        a = i - 1;
        b = i;
    }
    const int last = static_cast<int>(nodeCount_) - 1;
    // Beyond either end of the grid the outermost segment is extended in a straight line.
    if (b > last) {
        a = last - 1;
        b = last;
    }
    if (a < 0) {
        a = 0;
        b = 1;
    }
    const double x0 = LibLiniaNodeX(a, xStep_, xMin_);
    const double x1 = LibLiniaNodeX(b, xStep_, xMin_);
    const double y0 = values_.at(static_cast<std::size_t>(a));
    const double y1 = values_.at(static_cast<std::size_t>(b));
    return y0 + (x - x0) * ((y1 - y0) / (x1 - x0));
}

void TLibLinia::Shift(double delta) {
    for (double& v : values_) {
        v += delta;
    }
    OnValuesChanged.Fire(this);
    OnValuesReplaced.Fire(this);
}

void TLibLinia::ShiftUp(unsigned n) {
    const double delta = static_cast<double>(n) * yStep_;
    // The shift is all or nothing, so the curve keeps its shape instead of flattening at the
    // limit; reaching yMax_ exactly is allowed.
    if (std::all_of(values_.begin(), values_.end(), [&](double v) { return v + delta <= yMax_; })) {
        Shift(delta);
    }
}

void TLibLinia::ShiftDown(unsigned n) {
    const double delta = static_cast<double>(n) * yStep_;
    if (std::all_of(values_.begin(), values_.end(), [&](double v) { return v - delta >= yMin_; })) {
        Shift(-delta);
    }
}

TLibPunktNaLinii* TLibLinia::FindPointAt(double x) const {
    const double nodeX = LibLiniaNodeX(XToIndex(x), xStep_, xMin_);
    for (TLibPunktNaLinii* p : points_) {
        // The comparison is exact, so a point matches only if its X equals the computed node
        // position to the last bit.
        if (p->IsOnLine() && p->GetX() == nodeX) {
            return p;
        }
    }
    return nullptr;
}

TLibPunktNaLinii* TLibLinia::FindPointLeftOf(double x) {
    SortPoints();
    TLibPunktNaLinii* found = nullptr;
    for (TLibPunktNaLinii* p : points_) {
        if (p->IsOnLine() && p->GetX() < x) {
            // The list is sorted, so the last match is the closest one.
            found = p;
        }
    }
    return found;
}

TLibPunktNaLinii* TLibLinia::FindPointRightOf(double x) {
    SortPoints();
    for (TLibPunktNaLinii* p : points_) {
        if (p->IsOnLine() && p->GetX() > x) {
            return p;
        }
    }
    return nullptr;
}

TLibPunktNaLinii* TLibLinia::FindNearestPoint(double x) {
    if (TLibPunktNaLinii* p = FindPointAt(x)) {
        return p;
    }
    TLibPunktNaLinii* left = FindPointLeftOf(x);
    TLibPunktNaLinii* right = FindPointRightOf(x);
    if (left == nullptr || right == nullptr) {
        return left != nullptr ? left : right;
    }
    // A tie goes to the right: between points at 10 and 20, x = 15 gives the one at 20.
    return (x - left->GetX() < right->GetX() - x) ? left : right;
}

TLibPunktNaLinii* TLibLinia::AttachFreePointAt(double x) {
    // A copy: a successful move sorts the list.
    const std::vector<TLibPunktNaLinii*> candidates = points_;
    for (TLibPunktNaLinii* p : candidates) {
        if (!p->IsOnLine() && p->MoveTo(x)) {
            OnPointAttached.Fire(nullptr);
            return p;
        }
    }
    return nullptr;
}

void TLibLinia::SortPoints() {
    std::stable_sort(
        points_.begin(), points_.end(),
        [](const TLibPunktNaLinii* a, const TLibPunktNaLinii* b) { return a->GetX() < b->GetX(); });
}

void TLibLinia::InterpolateBetween(const TLibPunktNaLinii* a, const TLibPunktNaLinii* b) {
    const int ia = XToIndex(a->GetX());
    const int ib = XToIndex(b->GetX());
    // Points on the same node would divide by zero below.
    if (ib <= ia) {
        return;
    }
    // Node 2 at 10 and node 6 at 18 give a step of 2, so nodes 2 to 6 become 10, 12, 14, 16, 18.
    const double step = (b->GetY() - a->GetY()) / static_cast<double>(ib - ia);
    double v = a->GetY();
    for (int k = ia; k <= ib; ++k) {
        values_.at(static_cast<std::size_t>(k)) = v;
        v += step;
    }
}

void TLibLinia::OnPointMoved(void* sender) {
    SortPoints();
    // The cast is unchecked, so the point's events must pass the point itself as sender.
    auto* point = static_cast<TLibPunktNaLinii*>(sender);
    // Both searches compare strictly and so skip the point itself. Without a neighbour on one
    // side, the values there stay as they were.
    if (TLibPunktNaLinii* left = FindPointLeftOf(point->GetX())) {
        InterpolateBetween(left, point);
    }
    if (TLibPunktNaLinii* right = FindPointRightOf(point->GetX())) {
        InterpolateBetween(point, right);
    }
    OnValuesChanged.Fire(this);
}
