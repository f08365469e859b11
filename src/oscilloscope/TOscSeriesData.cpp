#include "TOscSeriesData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace {

/// count gap marks that are all 0, shared by every series filled from the same recording: the
/// chart keeps some fifty series of one length, and one copy is enough; recorded bytes that
/// are all 0 are these too. The chart lives in the GUI thread, and so does this.
std::shared_ptr<const std::vector<std::uint8_t>> NoGaps(std::size_t count) {
    static std::weak_ptr<const std::vector<std::uint8_t>> last;
    if (std::shared_ptr<const std::vector<std::uint8_t>> shared = last.lock();
        shared && shared->size() == count) {
        return shared;
    }
    // Not made together with its count (std::make_shared): the remembered weak pointer would
    // keep the marks' memory after the last series let them go.
    std::shared_ptr<const std::vector<std::uint8_t>> shared(new std::vector<std::uint8_t>(count, 0));
    last = shared;
    return shared;
}

/// The gap marks of the gated series filled last, while a series holds them.
std::weak_ptr<const std::vector<std::uint8_t>>& LastGaps() {
    static std::weak_ptr<const std::vector<std::uint8_t>> last;
    return last;
}

/// The gap marks of a gated series filled whole: the same as those of the series filled just
/// before it when both follow the same activity flags (a recording gates a dozen OBD series
/// by one flag and the UVO II series by another), and then one copy serves them all.
std::shared_ptr<const std::vector<std::uint8_t>> SharedGaps(std::vector<std::uint8_t> gaps) {
    if (std::shared_ptr<const std::vector<std::uint8_t>> shared = LastGaps().lock();
        shared && *shared == gaps) {
        return shared;
    }
    // As the marks without gaps, not made together with its count.
    std::shared_ptr<const std::vector<std::uint8_t>> shared(new std::vector<std::uint8_t>(std::move(gaps)));
    LastGaps() = shared;
    return shared;
}

/// Whether `marks` (as many as the flags) are the gap marks of the activity flags: 1 where a flag
/// is not 1, 0 where it is. Eight at a time: a recording's dozen gated OBD series each compare
/// hundreds of thousands of flags, which one by one took most of the time of filling the chart.
bool AreGapMarksOf(std::span<const std::uint8_t> activity, const std::vector<std::uint8_t>& marks) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::size_t count = activity.size();
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= count; i += sizeof(std::uint64_t)) {
        std::uint64_t flags = 0;
        std::uint64_t expected = 0;
        std::memcpy(&flags, activity.data() + i, sizeof flags);
        std::memcpy(&expected, marks.data() + i, sizeof expected);
        // A byte of x is 0 exactly where its flag is 1; its top bit is then set exactly where
        // it is not 0, and brought down to 1 it is that flag's gap mark.
        const std::uint64_t x = flags ^ kOnes;
        const std::uint64_t gaps = (((x & kLow7) + kLow7) | x) >> 7U & kOnes;
        if (gaps != expected) {
            return false;
        }
    }
    for (; i < count; ++i) {
        if (static_cast<std::uint8_t>(activity[i] != 1) != marks[i]) {
            return false;
        }
    }
    return true;
}

/// The gap marks of activity flags, shared as `SharedGaps` shares them; the flags are only
/// compared with the last marks, so that a dozen series gated by one flag channel make its
/// marks once.
std::shared_ptr<const std::vector<std::uint8_t>> GateGaps(std::span<const std::uint8_t> activity) {
    const auto gap = [](std::uint8_t active) { return static_cast<std::uint8_t>(active != 1); };
    if (std::shared_ptr<const std::vector<std::uint8_t>> shared = LastGaps().lock();
        shared && shared->size() == activity.size() && AreGapMarksOf(activity, *shared)) {
        return shared;
    }
    std::vector<std::uint8_t> gaps(activity.size());
    std::transform(activity.begin(), activity.end(), gaps.begin(), gap);
    std::shared_ptr<const std::vector<std::uint8_t>> shared(new std::vector<std::uint8_t>(std::move(gaps)));
    LastGaps() = shared;
    return shared;
}

/// Points scrolled out of a live series before they are removed from its arrays at once.
constexpr std::size_t kScrolledBeforeRemoval = 256;

/// The format of recorded bytes: a byte's value is the byte.
constexpr TOscFieldFormat kByte{0, 1, TOscStorage::Byte, 1.0, TOscWriteRule::AsIs};

} // namespace

std::size_t TOscSeriesData::Checked(std::size_t index) const {
    if (index >= Count()) {
        throw std::out_of_range("TOscSeriesData: no point at that index");
    }
    return index;
}

void TOscSeriesData::Own() {
    if (scaled_) {
        if (fromStored_) {
            y_.assign(Count(), 0.0);
        }
        const TYs ys = Ys();
        for (std::size_t i = 0; i < ys.size(); ++i) {
            y_[i] = ys[i];
        }
        scaled_ = false;
        fromStored_ = false;
        std::vector<std::uint8_t>().swap(storedY_);
        zeroBytes_.reset();
    }
    if (indexX_) {
        x_.resize(y_.size());
        std::iota(x_.begin(), x_.end(), 0.0);
        indexX_ = false;
    }
    if (sharedGaps_) {
        gap_.assign(sharedGaps_->begin(), sharedGaps_->begin() + static_cast<std::ptrdiff_t>(y_.size()));
        sharedGaps_.reset();
    }
}

void TOscSeriesData::Add(double x, double y) {
    Own();
    x_.push_back(x);
    y_.push_back(y);
    gap_.push_back(0);
}

void TOscSeriesData::AddGap(double x, double y) {
    Own();
    x_.push_back(x);
    y_.push_back(y);
    gap_.push_back(1);
}

void TOscSeriesData::ShareOrTake(std::size_t count, std::vector<std::uint8_t> gaps) {
    if (!gaps.empty() && gaps.size() != count) {
        throw std::invalid_argument("TOscSeriesData: a gap mark for every point");
    }
    x_.clear();
    gap_.clear();
    head_ = 0;
    indexX_ = true;
    sharedGaps_ = gaps.empty() ? NoGaps(count) : SharedGaps(std::move(gaps));
}

void TOscSeriesData::ShareGate(std::size_t count, std::span<const std::uint8_t> activity) {
    if (activity.size() != count) {
        throw std::invalid_argument("TOscSeriesData: an activity flag for every point");
    }
    if (count == 0) {
        ShareOrTake(0, {});
        return;
    }
    x_.clear();
    gap_.clear();
    head_ = 0;
    indexX_ = true;
    sharedGaps_ = GateGaps(activity);
}

void TOscSeriesData::Assign(std::vector<double> values, std::vector<std::uint8_t> gaps, double scale,
                            double offset) {
    ShareOrTake(values.size(), std::move(gaps));
    TakeValues(std::move(values), scale, offset);
}

void TOscSeriesData::AssignBytes(std::vector<std::uint8_t> values, std::vector<std::uint8_t> gaps,
                                 double scale, double offset) {
    ShareOrTake(values.size(), std::move(gaps));
    TakeStored(TOscStoredColumn{kByte, std::move(values)}, scale, offset);
}

void TOscSeriesData::AssignGated(std::vector<double> values, std::span<const std::uint8_t> activity,
                                 double scale, double offset) {
    ShareGate(values.size(), activity);
    TakeValues(std::move(values), scale, offset);
}

void TOscSeriesData::AssignBytesGated(std::vector<std::uint8_t> values,
                                      std::span<const std::uint8_t> activity, double scale, double offset) {
    ShareGate(values.size(), activity);
    TakeStored(TOscStoredColumn{kByte, std::move(values)}, scale, offset);
}

void TOscSeriesData::AssignStored(TOscStoredColumn values, std::vector<std::uint8_t> gaps, double scale,
                                  double offset) {
    ShareOrTake(values.Count(), std::move(gaps));
    TakeStored(std::move(values), scale, offset);
}

void TOscSeriesData::AssignStoredGated(TOscStoredColumn values, std::span<const std::uint8_t> activity,
                                       double scale, double offset) {
    ShareGate(values.Count(), activity);
    TakeStored(std::move(values), scale, offset);
}

void TOscSeriesData::TakeValues(std::vector<double> values, double scale, double offset) {
    y_ = std::move(values);
    head_ = 0;
    std::vector<std::uint8_t>().swap(storedY_);
    zeroBytes_.reset();
    fromStored_ = false;
    scaled_ = true;
    scale_ = scale;
    offset_ = offset;
}

void TOscSeriesData::TakeStored(TOscStoredColumn values, double scale, double offset) {
    if (values.format.width == 0) {
        throw std::invalid_argument("TOscSeriesData: stored values without a width");
    }
    stored_ = values.format;
    std::vector<std::uint8_t>& bytes = values.stored;
    if (stored_.storage == TOscStorage::Byte && !bytes.empty() &&
        std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t v) { return v == 0; })) {
        zeroBytes_ = NoGaps(bytes.size());
        std::vector<std::uint8_t>().swap(storedY_);
    } else {
        zeroBytes_.reset();
        storedY_ = std::move(bytes);
    }
    std::vector<double>().swap(y_);
    head_ = 0;
    fromStored_ = true;
    scaled_ = true;
    scale_ = scale;
    offset_ = offset;
}

void TOscSeriesData::Clear() {
    scaled_ = false;
    fromStored_ = false;
    storedY_.clear();
    zeroBytes_.reset();
    indexX_ = false;
    sharedGaps_.reset();
    x_.clear();
    y_.clear();
    gap_.clear();
    head_ = 0;
}

void TOscSeriesData::Reserve(std::size_t count) {
    Own();
    x_.reserve(count);
    y_.reserve(count);
    gap_.reserve(count);
}

void TOscSeriesData::ScrollLeft() {
    if (Count() == 0) {
        return;
    }
    Own();
    // The first point leaves; the others keep their x values, the last x goes.
    ++head_;
    x_.pop_back();
    if (head_ >= kScrolledBeforeRemoval) {
        DropScrolledOut();
    }
}

void TOscSeriesData::DropScrolledOut() {
    const auto dropped = static_cast<std::ptrdiff_t>(head_);
    y_.erase(y_.begin(), y_.begin() + dropped);
    gap_.erase(gap_.begin(), gap_.begin() + dropped);
    head_ = 0;
}

void TOscSeriesData::Keep(std::size_t first, std::size_t count) {
    Own();
    DropScrolledOut();
    const auto trim = [first, count](auto& values) {
        const std::size_t end = std::min(values.size(), first + count);
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(end), values.end());
        values.erase(values.begin(),
                     values.begin() + static_cast<std::ptrdiff_t>(std::min(first, values.size())));
    };
    trim(x_);
    trim(y_);
    trim(gap_);
}

void TOscSeriesData::Append(const TOscSeriesData& other) {
    Own();
    const TXs xs = other.Xs();
    const std::span<const std::uint8_t> gaps = other.Gaps();
    x_.reserve(x_.size() + xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        x_.push_back(xs[i]);
    }
    const TYs ys = other.Ys();
    y_.reserve(y_.size() + ys.size());
    for (std::size_t i = 0; i < ys.size(); ++i) {
        y_.push_back(ys[i]);
    }
    gap_.insert(gap_.end(), gaps.begin(), gaps.end());
}

void TOscSeriesData::HandOverPoints(TOscSeriesData& to) {
    to.indexX_ = indexX_;
    to.sharedGaps_ = std::move(sharedGaps_);
    to.scaled_ = scaled_;
    to.fromStored_ = fromStored_;
    to.storedY_ = std::move(storedY_);
    to.stored_ = stored_;
    to.zeroBytes_ = std::move(zeroBytes_);
    to.scale_ = scale_;
    to.offset_ = offset_;
    to.x_ = std::move(x_);
    to.y_ = std::move(y_);
    to.gap_ = std::move(gap_);
    to.head_ = head_;
    Clear();
}

std::size_t TOscSeriesData::TXs::LowerBound(double x) const {
    if (!indexed) {
        return static_cast<std::size_t>(std::lower_bound(stored.begin(), stored.end(), x) - stored.begin());
    }
    // Not a number is below no point, as std::lower_bound finds.
    if (!(x > 0.0)) {
        return 0;
    }
    return x >= static_cast<double>(count) ? count : static_cast<std::size_t>(std::ceil(x));
}

std::size_t TOscSeriesData::TXs::UpperBound(double x) const {
    if (!indexed) {
        return static_cast<std::size_t>(std::upper_bound(stored.begin(), stored.end(), x) - stored.begin());
    }
    // Not a number is above no point, as std::upper_bound finds.
    if (std::isnan(x)) {
        return count;
    }
    if (x < 0.0) {
        return 0;
    }
    return x >= static_cast<double>(count) ? count : static_cast<std::size_t>(std::floor(x)) + 1;
}
