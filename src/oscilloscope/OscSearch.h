#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TAVirtualVark;
class TOpiekunWykresu;

/// The rules of the oscilloscope's search, apart from its window.
namespace oscsearch {

/// Equal within this much; greater and less by more than this.
inline constexpr double kTolerance = 0.00001;
/// The operators a condition offers, in list order.
inline const std::vector<std::string> kOperators = {">", "=", "<"};

/// One condition's test: an unchecked one always holds; an unknown operator never does.
[[nodiscard]] bool Holds(bool checked, const std::string& op, double value, double limit);

/// A condition as the search reads it.
struct TCondition {
    bool checked = true;
    std::string op;
    double limit = 0.0;
    /// The signal's keeper; null while none is chosen.
    const TOpiekunWykresu* keeper = nullptr;
};
/// The checked conditions all hold (`andMode`), or one of them does, at the sample loaded.
/// With none checked: true when all must hold, false when one must.
[[nodiscard]] bool ConditionsMet(bool andMode, const std::vector<TCondition>& conditions);

/// How the number of a condition is entered for a signal of that resolution: decimals and
/// the step of the arrows (a power of ten).
struct TValueFormat {
    int decimals = 0;
    double step = 1.0;
};
[[nodiscard]] TValueFormat FormatFor(double resolution);

/// The signals a search can use: the searchable keepers in list order, named by their
/// caption ("???" without one). Empty for a model older than generation 7, or none: such a
/// model leaves a condition's lists as they were.
struct TSignalList {
    std::vector<int> keeperIndices;
    std::vector<std::string> names;
};
[[nodiscard]] bool OffersSignals(const std::shared_ptr<TAVirtualVark>& model);
[[nodiscard]] TSignalList SignalsOf(const std::vector<TOpiekunWykresu*>& keepers);

/// A stretch of consecutive matching samples: from its first sample to the first sample
/// after it.
using TRun = std::pair<int, int>;

/// The stretches of samples 0 .. count - 1 where `met` holds after `load` of that sample;
/// `progress` hears of every eleventh sample, and of count at the end.
[[nodiscard]] std::vector<TRun> FindRuns(int count, const std::function<void(int)>& load,
                                         const std::function<bool()>& met,
                                         const std::function<void(int)>& progress = {});

/// The text a result is listed under: "s - e".
[[nodiscard]] std::string RunText(const TRun& run);

} // namespace oscsearch
