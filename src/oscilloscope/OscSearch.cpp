#include "OscSearch.h"

#include "TOpiekunWykresu.h"
#include "TVark_v7.h"

#include <cmath>

namespace oscsearch {

bool Holds(bool checked, const std::string& op, double value, double limit) {
    if (!checked) {
        return true;
    }
    if (op == "=") {
        return std::fabs(value - limit) <= kTolerance;
    }
    if (op == ">") {
        return value > limit + kTolerance;
    }
    if (op == "<") {
        return value < limit - kTolerance;
    }
    return false;
}

bool ConditionsMet(bool andMode, const std::vector<TCondition>& conditions) {
    for (const TCondition& c : conditions) {
        if (!c.checked) {
            continue;
        }
        const bool holds = Holds(true, c.op, c.keeper != nullptr ? c.keeper->GetRawValue() : 0.0, c.limit);
        if (andMode && !holds) {
            return false;
        }
        if (!andMode && holds) {
            return true;
        }
    }
    return andMode;
}

TValueFormat FormatFor(double resolution) {
    const int exponent = resolution == 0.0 ? 0 : static_cast<int>(std::nearbyint(std::log10(std::fabs(resolution))));
    return {exponent < 0 ? -exponent : 0, std::pow(10.0, exponent)};
}

bool OffersSignals(const std::shared_ptr<TAVirtualVark>& model) {
    return ModelAs<TVark_v7>(model.get()) != nullptr;
}

TSignalList SignalsOf(const std::vector<TOpiekunWykresu*>& keepers) {
    TSignalList list;
    for (std::size_t i = 0; i < keepers.size(); ++i) {
        if (keepers[i]->Searchable) {
            list.keeperIndices.push_back(static_cast<int>(i));
            list.names.push_back(keepers[i]->Caption.empty() ? "???" : keepers[i]->Caption);
        }
    }
    return list;
}

std::vector<TRun> FindRuns(int count, const std::function<void(int)>& load, const std::function<bool()>& met,
                           const std::function<void(int)>& progress) {
    constexpr int kProgressEvery = 11;
    std::vector<TRun> runs;
    bool running = false;
    int start = 0;
    int ticks = 0;
    for (int i = 0; i < count; ++i) {
        if (++ticks >= kProgressEvery) {
            ticks = 0;
            if (progress) {
                progress(i);
            }
        }
        load(i);
        if (met()) {
            if (!running) {
                start = i;
            }
            running = true;
        } else if (running) {
            runs.emplace_back(start, i);
            running = false;
        }
    }
    if (running) {
        runs.emplace_back(start, count);
    }
    if (progress) {
        progress(count);
    }
    return runs;
}

std::string RunText(const TRun& run) {
    return std::to_string(run.first) + " - " + std::to_string(run.second);
}

} // namespace oscsearch
