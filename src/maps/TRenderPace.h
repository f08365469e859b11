#pragma once

#include <cstdint>

/// The pace of a drawing that is costly to make (the map chart's 3D graph, drawn by a software
/// renderer at a cost that grows with its area): a change of what it shows is drawn no sooner
/// than `kShortestGapMs` after the last drawing began, and where drawing costs more, after a
/// gap of `kCostShare` times what drawing takes now, so that drawing for moving values keeps
/// to one `kCostShare`-th of the time whatever the size of the drawing and the speed of the
/// machine; but never later than `kLongestGapMs` after it, so that the drawing keeps up with
/// the values.
class TRenderPace {
public:
    static constexpr std::int64_t kShortestGapMs = 200;
    static constexpr std::int64_t kLongestGapMs = 1000;
    static constexpr int kCostShare = 40;

    /// A drawing began at `startMs` and took `costMs`.
    void Drawn(std::int64_t startMs, double costMs);
    /// Milliseconds from `nowMs` until a change may be drawn; 0: at once.
    [[nodiscard]] std::int64_t WaitMs(std::int64_t nowMs) const;
    /// The gap between the drawings of changes, from what drawing costs now.
    [[nodiscard]] std::int64_t GapMs() const;
    /// What a drawing costs now: the recent drawings' mean, in ms (0 before the first).
    [[nodiscard]] double CostMs() const { return costMs_; }

private:
    std::int64_t lastMs_ = -1;
    double costMs_ = 0.0;
    bool measured_ = false;
};
