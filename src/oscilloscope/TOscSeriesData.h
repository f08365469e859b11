#pragma once

#include "TAOscSeries.h"

#include <cstdint>
#include <span>
#include <vector>

/// The points of one chart line kept in memory; the chart's drawing reads them straight
/// from the arrays.
class TOscSeriesData final : public TAOscSeries {
public:
    TOscSeriesData() = default;

    void Add(double x, double y) override;
    void AddGap(double x, double y) override;
    void Clear() override;
    void Reserve(std::size_t count) override;
    [[nodiscard]] std::size_t Count() const override { return x_.size(); }
    [[nodiscard]] double GetX(std::size_t index) const override { return x_.at(index); }
    [[nodiscard]] double GetY(std::size_t index) const override { return y_.at(index); }
    [[nodiscard]] bool IsGap(std::size_t index) const override { return gap_.at(index) != 0; }
    void ScrollLeft() override;

    /// Keeps only the count points from first on.
    void Keep(std::size_t first, std::size_t count);
    /// Appends every point of the other series.
    void Append(const TOscSeriesData& other);

    void SetActive(bool active) override { active_ = active; }
    [[nodiscard]] bool IsActive() const override { return active_; }
    void SetColor(TColor color) override { color_ = color; }
    [[nodiscard]] TColor GetColor() const override { return color_; }

    [[nodiscard]] std::span<const double> Xs() const { return x_; }
    [[nodiscard]] std::span<const double> Ys() const { return y_; }
    [[nodiscard]] std::span<const std::uint8_t> Gaps() const { return gap_; }

private:
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<std::uint8_t> gap_;
    bool active_ = true;
    TColor color_ = 0;
};
