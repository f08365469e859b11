#pragma once

#include "TAOscSeries.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// The points of one chart line kept in memory; the chart's drawing reads them straight
/// from the arrays. A series filled whole from a recording keeps no x values (a point's x is
/// its index) and shares its gap marks with the other series of that recording that have the
/// same, and takes its own copies the first time it is changed point by point; and it keeps
/// the recorded values (as doubles, bytes, or the fields as the file stores them), working out
/// and scaling a point's y when it is read, so that a long recording is neither walked through
/// nor widened at its opening. Recorded bytes that are all 0 are not kept twice either.
class TOscSeriesData final : public TAOscSeries {
public:
    TOscSeriesData() = default;

    void Add(double x, double y) override;
    void AddGap(double x, double y) override;
    void Assign(std::vector<double> values, std::vector<std::uint8_t> gaps, double scale,
                double offset) override;
    void AssignBytes(std::vector<std::uint8_t> values, std::vector<std::uint8_t> gaps, double scale,
                     double offset) override;
    void AssignGated(std::vector<double> values, std::span<const std::uint8_t> activity, double scale,
                     double offset) override;
    void AssignBytesGated(std::vector<std::uint8_t> values, std::span<const std::uint8_t> activity,
                          double scale, double offset) override;
    void AssignStored(TOscStoredColumn values, std::vector<std::uint8_t> gaps, double scale,
                      double offset) override;
    void AssignStoredGated(TOscStoredColumn values, std::span<const std::uint8_t> activity, double scale,
                           double offset) override;
    void Clear() override;
    void Reserve(std::size_t count) override;
    [[nodiscard]] std::size_t Count() const override {
        return fromStored_ ? StoredBytes().size() / stored_.width : y_.size() - head_;
    }
    [[nodiscard]] double GetX(std::size_t index) const override { return Xs()[Checked(index)]; }
    [[nodiscard]] double GetY(std::size_t index) const override { return Y(Checked(index)); }
    [[nodiscard]] bool IsGap(std::size_t index) const override { return Gaps()[Checked(index)] != 0; }
    void ScrollLeft() override;

    /// Keeps only the count points from first on.
    void Keep(std::size_t first, std::size_t count);
    /// Appends every point of the other series.
    void Append(const TOscSeriesData& other);
    /// Moves every point into `to`, which lets its own go, and keeps none; the looks of both
    /// stay as they are.
    void HandOverPoints(TOscSeriesData& to);

    void SetActive(bool active) override { active_ = active; }
    [[nodiscard]] bool IsActive() const override { return active_; }
    void SetColor(TColor color) override { color_ = color; }
    [[nodiscard]] TColor GetColor() const override { return color_; }

    /// The x values as read: x[i] for a point i of the series.
    struct TXs {
        /// The x values, unless `indexed`.
        std::span<const double> stored;
        std::size_t count = 0;
        /// A point's x is its index.
        bool indexed = false;
        [[nodiscard]] double operator[](std::size_t index) const {
            return indexed ? static_cast<double>(index) : stored[index];
        }
        [[nodiscard]] std::size_t size() const { return count; }
        [[nodiscard]] bool empty() const { return count == 0; }
        [[nodiscard]] double front() const { return (*this)[0]; }
        [[nodiscard]] double back() const { return (*this)[count - 1]; }
        /// The first point whose x is not below x, and the first whose x is above it (as
        /// std::lower_bound and std::upper_bound find them).
        [[nodiscard]] std::size_t LowerBound(double x) const;
        [[nodiscard]] std::size_t UpperBound(double x) const;
    };
    [[nodiscard]] TXs Xs() const { return {x_, Count(), indexX_}; }
    /// The y values as read: y[i] for a point i of the series.
    struct TYs {
        std::span<const double> stored;
        std::span<const std::uint8_t> gaps;
        /// The recorded values as the file stores them, when `fromStored`.
        std::span<const std::uint8_t> storedBytes;
        TOscFieldFormat storedFormat;
        bool scaled = false;
        bool fromStored = false;
        double scale = 1.0;
        double offset = 0.0;
        /// The recorded value of the point at index (before scale and offset), when `fromStored`.
        [[nodiscard]] double Recorded(std::size_t index) const {
            return osc::StoredValue(storedBytes.data() + index * storedFormat.width, storedFormat);
        }
        [[nodiscard]] double operator[](std::size_t index) const {
            if (!scaled) {
                return stored[index];
            }
            if (gaps[index] != 0) {
                return 0.0;
            }
            const double value = fromStored ? Recorded(index) : stored[index];
            return value * scale + offset;
        }
        [[nodiscard]] std::size_t size() const { return gaps.size(); }
        /// Calls `use` with a reader of the recorded values (index to the value before scale
        /// and offset: of `stored`, or worked out of `storedBytes`) made for the way they are
        /// kept, so that a loop over many points does not ask at every point.
        template <class TUse> void VisitRecorded(TUse&& use) const {
            if (!fromStored) {
                use([this](std::size_t index) { return stored[index]; });
                return;
            }
            osc::WithStoredDecoder(storedFormat, [&](auto decode) {
                const std::uint8_t* bytes = storedBytes.data();
                const std::size_t width = storedFormat.width;
                use([bytes, width, decode](std::size_t index) { return decode(bytes + index * width); });
            });
        }
        /// Calls `use` with a reader of the y values (index to y, as `operator[]`) made for the
        /// way they are kept, so that a loop over many points does not ask at every point.
        template <class TUse> void Visit(TUse&& use) const {
            if (!scaled) {
                use([this](std::size_t index) { return stored[index]; });
                return;
            }
            VisitRecorded([&](auto recorded) {
                use([this, recorded](std::size_t index) {
                    return gaps[index] != 0 ? 0.0 : recorded(index) * scale + offset;
                });
            });
        }
    };
    [[nodiscard]] TYs Ys() const {
        return {std::span<const double>(y_).subspan(head_),
                Gaps(),
                StoredBytes(),
                stored_,
                scaled_,
                fromStored_,
                scale_,
                offset_};
    }
    /// The y value of the point at index, which must be one of the series'.
    [[nodiscard]] double Y(std::size_t index) const { return Ys()[index]; }
    [[nodiscard]] std::span<const std::uint8_t> Gaps() const {
        return sharedGaps_ ? std::span<const std::uint8_t>(sharedGaps_->data(), Count())
                           : std::span<const std::uint8_t>(gap_).subspan(head_);
    }

private:
    /// The recorded values of a series filled from stored values.
    [[nodiscard]] std::span<const std::uint8_t> StoredBytes() const {
        return zeroBytes_ ? std::span<const std::uint8_t>(*zeroBytes_)
                          : std::span<const std::uint8_t>(storedY_);
    }
    /// index, or std::out_of_range when there is no point there.
    [[nodiscard]] std::size_t Checked(std::size_t index) const;
    /// Writes the x values and copies shared gap marks into the series' own arrays, and
    /// scales the recorded values, before a change.
    void Own();
    /// The x values and gap marks of a series filled whole with count points.
    void ShareOrTake(std::size_t count, std::vector<std::uint8_t> gaps);
    /// The same, the gap marks those of the activity flags (one per point).
    void ShareGate(std::size_t count, std::span<const std::uint8_t> activity);
    /// The recorded values of a series filled whole, its x values and gap marks set.
    void TakeValues(std::vector<double> values, double scale, double offset);
    void TakeStored(TOscStoredColumn values, double scale, double offset);

    /// When set, a point's x is its index and x_ is empty.
    bool indexX_ = false;
    /// When set, the gap marks are its first Count() elements and gap_ is empty.
    std::shared_ptr<const std::vector<std::uint8_t>> sharedGaps_;
    /// When set, y_ (storedY_ when fromStored_ is set too) holds recorded values and a point's
    /// y is value * scale_ + offset_, or 0.0 at a gap.
    bool scaled_ = false;
    bool fromStored_ = false;
    /// The recorded values as stored, in the format stored_: recorded bytes (the format of a
    /// byte), or a channel's fields as the recording's file stores them.
    std::vector<std::uint8_t> storedY_;
    TOscFieldFormat stored_;
    /// When set, the recorded values are bytes that are all 0 and these are they, shared with
    /// the gap marks of the series without gaps (the time base and an unused flag channel are
    /// zeros throughout); storedY_ is empty then.
    std::shared_ptr<const std::vector<std::uint8_t>> zeroBytes_;
    double scale_ = 1.0;
    double offset_ = 0.0;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<std::uint8_t> gap_;
    /// The points scrolled out at the front of y_ and gap_ and not yet removed from them (only
    /// while the series holds its own points): a live series scrolls by a point with every
    /// sample, and moving its whole window down each time cost more than the rest of the
    /// sample.
    std::size_t head_ = 0;
    /// Removes the points scrolled out from y_ and gap_.
    void DropScrolledOut();
    bool active_ = true;
    TColor color_ = 0;
};
