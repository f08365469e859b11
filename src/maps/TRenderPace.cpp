#include "TRenderPace.h"

#include <algorithm>
#include <cmath>

void TRenderPace::Drawn(std::int64_t startMs, double costMs) {
    lastMs_ = startMs;
    // A mean over the last few drawings: one drawing slowed by the rest of the machine
    // neither stalls the next ones nor is forgotten at once.
    costMs_ = measured_ ? costMs_ + (std::max(costMs, 0.0) - costMs_) / 4.0 : std::max(costMs, 0.0);
    measured_ = true;
}

std::int64_t TRenderPace::GapMs() const {
    const auto gap = static_cast<std::int64_t>(std::llround(costMs_ * kCostShare));
    return std::clamp(gap, kShortestGapMs, kLongestGapMs);
}

std::int64_t TRenderPace::WaitMs(std::int64_t nowMs) const {
    return lastMs_ < 0 ? 0 : std::max<std::int64_t>(0, lastMs_ + GapMs() - nowMs);
}
