#include "OscSearch.h"

#include "TOpiekunWykresu.h"
#include "TOpiekunWykresuOBD.h"
#include "TOpiekunWykresuUVO2.h"
#include "TOscSeriesData.h"
#include "TOscyloskopCore.h"
#include "TRecorderChannels.h"
#include "TVVPar_Rounding.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_template1BitParamWithRemoteSetValue.h"
#include "TVVPar_template1BitStringParam.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVPar_template1ByteWithOffsetParam.h"
#include "TVVPar_template1ByteZnakParam.h"
#include "TVVPar_template2ByteBCDParam.h"
#include "TVVPar_template2ByteParam.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVPar_templateMultiBitParam.h"
#include "TVVPar_templateMultiBitValueParam.h"
#include "TVVPar_templateMultiBitWithOffsetParam.h"
#include "TVVPar_templateMultiByteParam.h"
#include "TVVPar_templateMultiByteWithOffsetParam.h"
#include "TVark_v2.h"
#include "TVark_v7.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeindex>
#include <typeinfo>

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

namespace {

/// The parameters that keep exactly what is written into them, held to their limits, and
/// give it back as it is: a recorded value read through one of them is the channel's value
/// held to the parameter's limits. Exact classes only: a derived one may convert.
bool KeepsWhatIsWritten(const TAVirtualVarkScalarParam& param) {
    static const std::type_index kinds[] = {
        typeid(TVVPar_template1ByteParam),         typeid(TVVPar_template1ByteWithOffsetParam),
        typeid(TVVPar_template1ByteZnakParam),     typeid(TVVPar_template2ByteParam),
        typeid(TVVPar_template2ByteBCDParam),      typeid(TVVPar_template4ByteParam),
        typeid(TVVPar_templateMultiByteParam),     typeid(TVVPar_templateMultiByteWithOffsetParam),
        typeid(TVVPar_templateMultiBitValueParam), typeid(TVVPar_templateMultiBitWithOffsetParam),
    };
    const std::type_index kind(typeid(param));
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

/// An on/off signal's parameter takes only the values of its list and refuses any other,
/// keeping the value it had: a flag 0 and 1, a choice stored in bits the values of its codes.
/// False for a parameter that is not such a one, or that may show something else than what
/// is written (a flag forced to one state).
bool TakesOnlyListed(const TAVirtualVarkScalarParam& param, bool connected, std::vector<double>& listed) {
    const std::type_index kind(typeid(param));
    if (kind == typeid(TVVPar_template1BitParam) || kind == typeid(TVVPar_template1BitStringParam) ||
        kind == typeid(TVVPar_template1BitParamWithRemoteSetValue)) {
        const auto& flag = dynamic_cast<const TVVPar_template1BitParam&>(param);
        // Connected, a remotely set flag shows what the controller reported, not what is
        // written; a recording's model has no link.
        if (flag.IsForced() || (kind == typeid(TVVPar_template1BitParamWithRemoteSetValue) && connected)) {
            return false;
        }
        listed = {0.0, 1.0};
        return true;
    }
    if (kind == typeid(TVVPar_templateMultiBitParam)) {
        std::vector<std::int8_t> codes;
        dynamic_cast<const TVVPar_templateMultiBitParam&>(param).GetCodes(codes, listed);
        return true;
    }
    return false;
}

/// Keepers whose value at a sample is the series' point there (0.0 at a gap of a gated one).
bool ReadsItsSeries(const TOpiekunWykresu& keeper) {
    const std::type_index kind(typeid(keeper));
    return kind == typeid(TOpiekunWykresu) || kind == typeid(TOpiekunWykresuOBD) ||
           kind == typeid(TOpiekunWykresuUVO2);
}

/// The time base puts point i at x = i: the point nearest to sample i is point i. A series
/// filled from a recording (the only kind a shown recording has) holds its points at
/// x = 0, 1, 2, ...; its ends and size tell it from another.
bool CountsSamples(const TAOscSeries* timeBase, int count) {
    const auto* series = dynamic_cast<const TOscSeriesData*>(timeBase);
    if (series == nullptr || count <= 0 || series->Count() != static_cast<std::size_t>(count)) {
        return false;
    }
    const TOscSeriesData::TXs xs = series->Xs();
    return xs.front() == 0.0 && xs.back() == static_cast<double>(count - 1);
}

enum class TOp { Greater, Equal, Less, Never };

TOp OpOf(const std::string& op) {
    if (op == ">") {
        return TOp::Greater;
    }
    if (op == "=") {
        return TOp::Equal;
    }
    if (op == "<") {
        return TOp::Less;
    }
    return TOp::Never;
}

/// The value the keeper writes into its parameter at samples from .. to - 1, held to the
/// parameter's limits, as `TOpiekunWykresu::WriteValueAt` and the parameter would make it.
template <bool kScaled, bool kCheckGaps, class TRecorded>
void ChannelValues(const TOscSeriesData::TYs& ys, TRecorded recorded, std::size_t have, bool gated,
                   double offset, double scale, double min, double max, std::size_t from, std::size_t to,
                   double* out) {
    const std::size_t end = std::min(to, std::max(from, have));
    std::size_t i = from;
    for (; i < end; ++i) {
        double value;
        if (kCheckGaps && ys.gaps[i] != 0) {
            value = gated ? 0.0 : (0.0 - offset) / scale;
        } else {
            double y = recorded(i);
            if constexpr (kScaled) {
                y = y * ys.scale + ys.offset;
            }
            value = (y - offset) / scale;
        }
        *out++ = TVVParRounding::ClampToLimits(value, min, max);
    }
    // A series shorter than the recording (a channel cut short) has no point there.
    for (; i < to; ++i) {
        *out++ = TVVParRounding::ClampToLimits(0.0, min, max);
    }
}

} // namespace

/// Where a condition's values come from.
struct TSearch::TSource {
    /// The keeper whose value the condition compares.
    const TOpiekunWykresu* keeper = nullptr;
    /// Read sample by sample through the model; else straight from the series of `writer`.
    bool viaModel = true;
    /// Through the model of an oscilloscope file: the keepers that write the parameter, in
    /// list order, as `TOscyloskopCore::LoadSample` writes them.
    std::vector<TOpiekunWykresu*> writers;
    /// From the channel: the keeper that writes the parameter last, its series, its gate,
    /// and the parameter's limits.
    const TOpiekunWykresu* writer = nullptr;
    const TOscSeriesData* series = nullptr;
    bool gated = false;
    double min = 0.0;
    double max = 0.0;
    /// An on/off signal's parameter: the values it takes (it keeps its value at any other),
    /// and the value it holds after the samples searched so far.
    bool listedOnly = false;
    std::vector<double> listed;
    bool heldKnown = false;
    double held = 0.0;
    /// A recorder file's parameter of this number, from its decoded array.
    bool fromRecorder = false;
    int number = 0;
    /// The values of the chunk being searched.
    std::vector<double> values;
    const double* chunk = nullptr;
};

struct TSearch::TCompiled {
    /// Index into the sources; -1 for a condition whose outcome is the same at every sample.
    int source = -1;
    TOp op = TOp::Never;
    double limit = 0.0;
    bool always = false;
};

TSearch::TSearch(TOscyloskopCore& view, bool andMode, const std::vector<TCondition>& conditions, int chunk)
    : view_(view), andMode_(andMode), chunk_(std::max(1, chunk)), count_(std::max(0, view.GetSampleCount())) {
    Compile(conditions);
    met_.resize(static_cast<std::size_t>(std::min(chunk_, std::max(count_, 1))));
    holds_.resize(met_.size());
}

TSearch::~TSearch() = default;

TSearch::TSource& TSearch::SourceOf(const TOpiekunWykresu* keeper) {
    for (const std::unique_ptr<TSource>& source : sources_) {
        if (source->keeper == keeper) {
            return *source;
        }
    }
    auto source = std::make_unique<TSource>();
    source->keeper = keeper;
    source->values.resize(static_cast<std::size_t>(std::min(chunk_, std::max(count_, 1))));
    const TAVirtualVarkScalarParam* param = keeper->FileBound ? keeper->FileParam : nullptr;
    // A recorder file's records are decoded by its model: its signals come from arrays that
    // a model of their own decoded.
    auto* recorderModel = dynamic_cast<TVark_v2*>(view_.GetFileModel().get());
    if (param != nullptr && view_.IsRecorderFile() && recorderModel != nullptr &&
        TRecorderChannels::Decodable(*recorderModel, keeper->ParameterNumber)) {
        source->viaModel = false;
        source->fromRecorder = true;
        source->number = keeper->ParameterNumber;
    }
    if (param != nullptr && !view_.IsRecorderFile()) {
        for (TOpiekunWykresu* other : view_.Keepers) {
            if (other->FileBound && other->FileParam == param) {
                source->writers.push_back(other);
            }
        }
        const TOpiekunWykresu* writer = source->writers.empty() ? nullptr : source->writers.back();
        const auto* series = writer != nullptr ? dynamic_cast<const TOscSeriesData*>(writer->Series) : nullptr;
        const bool channel =
            series != nullptr && ReadsItsSeries(*writer) && CountsSamples(writer->TimeBaseSeries, count_);
        const bool connected = keeper->FileVark && keeper->FileVark->IsConnected();
        if (channel && KeepsWhatIsWritten(*param)) {
            source->viaModel = false;
            source->min = param->GetMin();
            source->max = param->GetMax();
        } else if (channel && source->writers.size() == 1 &&
                   TakesOnlyListed(*param, connected, source->listed)) {
            // Written as it is, or refused: the parameter's limits hold nothing back.
            source->viaModel = false;
            source->listedOnly = true;
            source->min = -std::numeric_limits<double>::infinity();
            source->max = std::numeric_limits<double>::infinity();
        }
        if (!source->viaModel) {
            source->writer = writer;
            source->series = series;
            source->gated = dynamic_cast<const TOpiekunWykresuOBD*>(writer) != nullptr;
        }
    }
    sources_.push_back(std::move(source));
    return *sources_.back();
}

bool TSearch::HoldRecorderChannels() {
    if (recorderNumbers_.empty()) {
        return true;
    }
    TRecorderChannels* channels = view_.RecorderChannels();
    if (channels != nullptr && channels->Hold(recorderNumbers_)) {
        return true;
    }
    // Without a model of its own the file is read through the shown one.
    for (const std::unique_ptr<TSource>& source : sources_) {
        if (source->fromRecorder) {
            source->fromRecorder = false;
            source->viaModel = true;
        }
    }
    recorderNumbers_.clear();
    return false;
}

void TSearch::Compile(const std::vector<TCondition>& conditions) {
    for (const TCondition& condition : conditions) {
        if (!condition.checked) {
            continue;
        }
        TCompiled compiled;
        compiled.op = OpOf(condition.op);
        compiled.limit = condition.limit;
        if (compiled.op == TOp::Never) {
            compiled.always = false;
        } else if (condition.keeper == nullptr ||
                   (condition.keeper->FileBound && condition.keeper->FileParam == nullptr)) {
            // No parameter behind the signal: it reads 0 at every sample.
            compiled.always = Holds(true, condition.op, 0.0, condition.limit);
        } else {
            const TSource& source = SourceOf(condition.keeper);
            const auto at = std::find_if(sources_.begin(), sources_.end(),
                                         [&source](const auto& s) { return s.get() == &source; });
            compiled.source = static_cast<int>(at - sources_.begin());
        }
        compiled_.push_back(compiled);
    }
    for (const std::unique_ptr<TSource>& source : sources_) {
        if (source->fromRecorder) {
            recorderNumbers_.push_back(source->number);
        }
    }
    (void)HoldRecorderChannels();
}

int TSearch::ThroughModel() const {
    return static_cast<int>(
        std::count_if(sources_.begin(), sources_.end(), [](const auto& source) { return source->viaModel; }));
}

void TSearch::Fill(int from, int to) {
    const auto first = static_cast<std::size_t>(from);
    const auto last = static_cast<std::size_t>(to);
    bool modelNeeded = false;
    // Another search may have let this one's arrays go meanwhile.
    TRecorderChannels* channels = HoldRecorderChannels() ? view_.RecorderChannels() : nullptr;
    if (channels != nullptr) {
        channels->DecodeUpTo(to);
    }
    for (const std::unique_ptr<TSource>& source : sources_) {
        source->chunk = source->values.data();
        if (source->viaModel) {
            modelNeeded = true;
            continue;
        }
        if (source->fromRecorder) {
            const double* values = channels != nullptr ? channels->Values(source->number) : nullptr;
            if (values != nullptr && channels->Decoded() >= to) {
                source->chunk = values + first;
                continue;
            }
            // Not decoded: read through the shown model from here on.
            source->fromRecorder = false;
            source->viaModel = true;
            modelNeeded = true;
            continue;
        }
        const TOscSeriesData::TYs ys = source->series->Ys();
        const std::size_t have = source->series->Count();
        const double offset = source->writer->Offset;
        const double scale = source->writer->Scale;
        double* out = source->values.data();
        const bool gaps = source->gated || ys.scaled;
        // The way the values are kept is asked once for the whole chunk.
        ys.VisitRecorded([&](auto recorded) {
            using TRecorded = decltype(recorded);
            if (!ys.scaled) {
                (gaps ? ChannelValues<false, true, TRecorded>
                      : ChannelValues<false, false, TRecorded>)(ys, recorded, have, source->gated, offset,
                                                                scale, source->min, source->max, first, last,
                                                                out);
            } else {
                ChannelValues<true, true>(ys, recorded, have, source->gated, offset, scale, source->min,
                                          source->max, first, last, out);
            }
        });
        if (source->listedOnly) {
            if (!source->heldKnown) {
                source->held = source->keeper->GetRawValue();
                source->heldKnown = true;
            }
            const std::vector<double>& listed = source->listed;
            double held = source->held;
            for (std::size_t i = 0; i < last - first; ++i) {
                if (std::find(listed.begin(), listed.end(), out[i]) != listed.end()) {
                    held = out[i];
                }
                out[i] = held;
            }
            source->held = held;
        }
    }
    if (!modelNeeded) {
        return;
    }
    const bool load = view_.IsRecorderFile();
    for (int i = from; i < to; ++i) {
        if (load) {
            view_.LoadSample(i);
        }
        for (const std::unique_ptr<TSource>& source : sources_) {
            if (!source->viaModel) {
                continue;
            }
            for (TOpiekunWykresu* writer : source->writers) {
                writer->WriteValueAt(i);
            }
            source->values[static_cast<std::size_t>(i - from)] = source->keeper->GetRawValue();
        }
    }
}

void TSearch::Match(int from, int to) {
    const auto n = static_cast<std::size_t>(to - from);
    std::uint8_t* met = met_.data();
    std::fill(met, met + n, static_cast<std::uint8_t>(andMode_));
    std::uint8_t* holds = holds_.data();
    for (const TCompiled& compiled : compiled_) {
        if (compiled.source < 0) {
            if (compiled.always != andMode_) {
                // One condition decides every sample: none meets all, or each meets one.
                std::fill(met, met + n, static_cast<std::uint8_t>(compiled.always));
            }
            continue;
        }
        const double* v = sources_[static_cast<std::size_t>(compiled.source)]->chunk;
        const double x = compiled.limit;
        switch (compiled.op) {
        case TOp::Greater: {
            const double above = x + kTolerance;
            for (std::size_t i = 0; i < n; ++i) {
                holds[i] = v[i] > above;
            }
            break;
        }
        case TOp::Less: {
            const double below = x - kTolerance;
            for (std::size_t i = 0; i < n; ++i) {
                holds[i] = v[i] < below;
            }
            break;
        }
        case TOp::Equal:
            for (std::size_t i = 0; i < n; ++i) {
                holds[i] = std::fabs(v[i] - x) <= kTolerance;
            }
            break;
        case TOp::Never:
            std::fill(holds, holds + n, std::uint8_t{0});
            break;
        }
        if (andMode_) {
            for (std::size_t i = 0; i < n; ++i) {
                met[i] &= holds[i];
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                met[i] |= holds[i];
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int sample = from + static_cast<int>(i);
        if (met[i] != 0) {
            if (!running_) {
                start_ = sample;
                running_ = true;
            }
        } else if (running_) {
            runs_.emplace_back(start_, sample);
            running_ = false;
        }
    }
}

bool TSearch::Run(const std::function<bool()>& more) {
    while (next_ < count_) {
        const int to = std::min(count_, next_ + chunk_);
        Fill(next_, to);
        Match(next_, to);
        next_ = to;
        if (next_ >= count_) {
            if (running_) {
                runs_.emplace_back(start_, count_);
                running_ = false;
            }
            break;
        }
        if (more && !more()) {
            return false;
        }
    }
    return true;
}

std::string RunText(const TRun& run) {
    return std::to_string(run.first) + " - " + std::to_string(run.second);
}

} // namespace oscsearch
