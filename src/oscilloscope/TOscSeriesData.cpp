#include "TOscSeriesData.h"

void TOscSeriesData::Add(double x, double y) {
    x_.push_back(x);
    y_.push_back(y);
    gap_.push_back(0);
}

void TOscSeriesData::AddGap(double x, double y) {
    x_.push_back(x);
    y_.push_back(y);
    gap_.push_back(1);
}

void TOscSeriesData::Clear() {
    x_.clear();
    y_.clear();
    gap_.clear();
}

void TOscSeriesData::ScrollLeft() {
    if (x_.empty()) {
        return;
    }
    y_.erase(y_.begin());
    gap_.erase(gap_.begin());
    x_.pop_back();
}
