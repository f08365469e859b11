#include "TOscSeriesData.h"

#include <algorithm>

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

void TOscSeriesData::Reserve(std::size_t count) {
    x_.reserve(count);
    y_.reserve(count);
    gap_.reserve(count);
}

void TOscSeriesData::ScrollLeft() {
    if (x_.empty()) {
        return;
    }
    y_.erase(y_.begin());
    gap_.erase(gap_.begin());
    x_.pop_back();
}

void TOscSeriesData::Keep(std::size_t first, std::size_t count) {
    const auto trim = [first, count](auto& values) {
        const std::size_t end = std::min(values.size(), first + count);
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(end), values.end());
        values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(std::min(first, values.size())));
    };
    trim(x_);
    trim(y_);
    trim(gap_);
}

void TOscSeriesData::Append(const TOscSeriesData& other) {
    x_.insert(x_.end(), other.x_.begin(), other.x_.end());
    y_.insert(y_.end(), other.y_.begin(), other.y_.end());
    gap_.insert(gap_.end(), other.gap_.begin(), other.gap_.end());
}
