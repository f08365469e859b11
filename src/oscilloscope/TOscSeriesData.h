#pragma once

#include "TAOscSeries.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// The points of one chart line kept in memory; the chart's drawing reads them straight
/// from the arrays. A series filled whole from a recording shares its x values (and, without
/// gaps, its gap marks) with the other series of that recording, and takes its own copy the
/// first time it is changed point by point.
class TOscSeriesData final : public TAOscSeries {
public:
    TOscSeriesData() = default;

    void Add(double x, double y) override;
    void AddGap(double x, double y) override;
    void Assign(std::vector<double> ys, std::vector<std::uint8_t> gaps) override;
    void Clear() override;
    void Reserve(std::size_t count) override;
    [[nodiscard]] std::size_t Count() const override { return y_.size(); }
    [[nodiscard]] double GetX(std::size_t index) const override { return Xs()[Checked(index)]; }
    [[nodiscard]] double GetY(std::size_t index) const override { return y_.at(index); }
    [[nodiscard]] bool IsGap(std::size_t index) const override { return Gaps()[Checked(index)] != 0; }
    void ScrollLeft() override;

    /// Keeps only the count points from first on.
    void Keep(std::size_t first, std::size_t count);
    /// Appends every point of the other series.
    void Append(const TOscSeriesData& other);

    void SetActive(bool active) override { active_ = active; }
    [[nodiscard]] bool IsActive() const override { return active_; }
    void SetColor(TColor color) override { color_ = color; }
    [[nodiscard]] TColor GetColor() const override { return color_; }

    [[nodiscard]] std::span<const double> Xs() const {
        return sharedX_ ? std::span<const double>(sharedX_->data(), y_.size()) : std::span<const double>(x_);
    }
    [[nodiscard]] std::span<const double> Ys() const { return y_; }
    [[nodiscard]] std::span<const std::uint8_t> Gaps() const {
        return sharedGaps_ ? std::span<const std::uint8_t>(sharedGaps_->data(), y_.size())
                           : std::span<const std::uint8_t>(gap_);
    }

private:
    /// index, or std::out_of_range when there is no point there.
    [[nodiscard]] std::size_t Checked(std::size_t index) const;
    /// Copies shared x values and gap marks into the series' own arrays before a change.
    void Own();

    /// When set, the x values are its first Count() elements and x_ is empty.
    std::shared_ptr<const std::vector<double>> sharedX_;
    /// When set, the gap marks are its first Count() elements and gap_ is empty.
    std::shared_ptr<const std::vector<std::uint8_t>> sharedGaps_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<std::uint8_t> gap_;
    bool active_ = true;
    TColor color_ = 0;
};
