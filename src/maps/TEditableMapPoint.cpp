#include "TEditableMapPoint.h"

#include "Exception.h"
#include "TEditableMap.h"

namespace {
TEditableMap* RequireColumns(TEditableMap* map) {
    if (map == nullptr || map->GetResolutionX() <= 0) {
        throw Exception("error! TEditableMapPoint: the map has no columns yet");
    }
    return map;
}
} // namespace

TEditableMapPoint::TEditableMapPoint(TEditableMap* map)
    : map_(RequireColumns(map)), valueMax_(map->GetYMax()), valueMin_(map->GetYMin()) {
    index_ = map_->AddPoint(this);
    const int columns = map_->GetResolutionX();
    row_ = index_ / columns;
    column_ = index_ - row_ * columns;
}

void TEditableMapPoint::SetX(double x) {
    x_ = x;
    OnXChanged.Fire(nullptr);
}

void TEditableMapPoint::SetZ(double z) {
    z_ = z;
    OnZChanged.Fire(nullptr);
}

double TEditableMapPoint::InRange(double value) const {
    if (value >= valueMax_) {
        value = valueMax_;
    }
    if (value <= valueMin_) {
        value = valueMin_;
    }
    // A value this close to zero is a rounding left-over of an edit, not a correction.
    return (value > -0.501 && value < 0.501) ? 0.0 : value;
}

void TEditableMapPoint::SetValue(double value) {
    requested_ = InRange(value);
    value_ = map_->RoundedValue(requested_);
}

void TEditableMapPoint::SetHeldValue(double value) {
    requested_ = InRange(value);
    value_ = value;
}

void TEditableMapPoint::StepValue(double d) {
    if (d == 0.0) {
        return;
    }
    // A value held beyond the range (as a controller may hold it) would otherwise come back to
    // the range's end, against the step's direction: the decrease key would raise it.
    const double requested = InRange(requested_ + d);
    const double value = map_->RoundedValue(requested);
    if ((d > 0.0 && value < value_) || (d < 0.0 && value > value_)) {
        return;
    }
    requested_ = requested;
    value_ = value;
}
