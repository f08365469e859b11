#pragma once

#include "OscFieldTable.h"
#include "TColorHls.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

/// One line of the oscilloscope chart as the keepers see it: points in ascending x, some of
/// them gaps (drawn as a break in the line), shown or hidden, in one colour. The chart
/// draws what the series holds; the series knows nothing of the chart.
class TAOscSeries {
public:
    TAOscSeries() = default;
    TAOscSeries(const TAOscSeries&) = delete;
    TAOscSeries& operator=(const TAOscSeries&) = delete;
    virtual ~TAOscSeries() = default;

    virtual void Add(double x, double y) = 0;
    /// A point that is not drawn: the line breaks there. Its y value is kept.
    virtual void AddGap(double x, double y) = 0;
    /// Replaces every point by values[i] * scale + offset at x = i, a gap wherever gaps holds 1
    /// (with y 0.0); no gaps when gaps is empty, else it has one mark per value.
    virtual void Assign(std::vector<double> values, std::vector<std::uint8_t> gaps, double scale, double offset) = 0;
    /// As `Assign`, from values recorded as bytes.
    virtual void AssignBytes(std::vector<std::uint8_t> values, std::vector<std::uint8_t> gaps, double scale,
                             double offset) = 0;
    /// As `Assign`, with a gap wherever the activity flag of that point is not 1; activity has
    /// one flag per value.
    virtual void AssignGated(std::vector<double> values, std::span<const std::uint8_t> activity, double scale,
                             double offset) = 0;
    /// As `AssignGated`, from values recorded as bytes.
    virtual void AssignBytesGated(std::vector<std::uint8_t> values, std::span<const std::uint8_t> activity,
                                  double scale, double offset) = 0;
    /// As `Assign`, from values kept as the recording's file stores them.
    virtual void AssignStored(TOscStoredColumn values, std::vector<std::uint8_t> gaps, double scale,
                              double offset) = 0;
    /// As `AssignGated`, from values kept as the recording's file stores them.
    virtual void AssignStoredGated(TOscStoredColumn values, std::span<const std::uint8_t> activity,
                                   double scale, double offset) = 0;
    virtual void Clear() = 0;
    /// Room for count points, so that a long fill does not grow the series step by step.
    virtual void Reserve(std::size_t count) = 0;
    [[nodiscard]] virtual std::size_t Count() const = 0;
    [[nodiscard]] virtual double GetX(std::size_t index) const = 0;
    [[nodiscard]] virtual double GetY(std::size_t index) const = 0;
    [[nodiscard]] virtual bool IsGap(std::size_t index) const = 0;
    /// Moves every y value and gap mark one point to the left and drops the last point: the
    /// x values stay where they were, so a full window scrolls under a fixed axis.
    virtual void ScrollLeft() = 0;

    virtual void SetActive(bool active) = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;
    virtual void SetColor(TColor color) = 0;
    [[nodiscard]] virtual TColor GetColor() const = 0;
};
