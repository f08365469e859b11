#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TAVirtualVark;
class TAVirtualVarkScalarParam;
class TOpiekunWykresu;
class TOscyloskopCore;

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

/// A search of the recording the view shows, done a piece at a time so that the program goes
/// on serving the link and the windows in between. Every condition is compiled once into the
/// array of the values it compares, one per sample. Where the recording's model would only
/// hand back the recorded value held to the parameter's limits (an oscilloscope file), the
/// values come straight from the channels in memory. Sample by sample through the model
/// only where its decoding is needed: every signal of a recorder file (the model decodes its
/// records), and a parameter that keeps or converts what is written into it. The outcome is
/// that of `FindRuns` over `TOscyloskopCore::LoadSample` and `ConditionsMet`.
class TSearch {
public:
    /// The conditions as they stand now; the search reads `view`'s samples and keepers,
    /// which must outlive it. A view that shows no recording has no samples to search.
    TSearch(TOscyloskopCore& view, bool andMode, const std::vector<TCondition>& conditions,
            int chunk = kDefaultChunk);
    ~TSearch();
    TSearch(const TSearch&) = delete;
    TSearch& operator=(const TSearch&) = delete;

    /// Samples done between two questions to `more`.
    static constexpr int kDefaultChunk = 4096;

    /// Searches on, a chunk of samples at a time, while `more` says so (asked after every
    /// chunk); true once every sample is done.
    bool Run(const std::function<bool()>& more);
    [[nodiscard]] bool IsDone() const { return next_ >= count_; }
    /// The samples searched so far, of `Count`.
    [[nodiscard]] int Done() const { return next_; }
    [[nodiscard]] int Count() const { return count_; }
    /// The stretches found (complete once done).
    [[nodiscard]] const std::vector<TRun>& Runs() const { return runs_; }
    /// How many of the compiled conditions' signals are read through the model.
    [[nodiscard]] int ThroughModel() const;

private:
    struct TSource;
    struct TCompiled;
    void Compile(const std::vector<TCondition>& conditions);
    TSource& SourceOf(const TOpiekunWykresu* keeper);
    /// The decoded arrays of a recorder file's signals are held; false, and those signals
    /// read through the shown model, when they cannot be.
    bool HoldRecorderChannels();
    void Fill(int from, int to);
    void Match(int from, int to);

    TOscyloskopCore& view_;
    bool andMode_;
    int chunk_;
    int count_ = 0;
    int next_ = 0;
    bool running_ = false;
    int start_ = 0;
    std::vector<std::unique_ptr<TSource>> sources_;
    std::vector<int> recorderNumbers_;
    std::vector<TCompiled> compiled_;
    std::vector<std::uint8_t> met_;
    std::vector<std::uint8_t> holds_;
    std::vector<TRun> runs_;
};

/// The text a result is listed under: "s - e".
[[nodiscard]] std::string RunText(const TRun& run);

} // namespace oscsearch
