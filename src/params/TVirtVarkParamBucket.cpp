#include "TVirtVarkParamBucket.h"

#include "TAVirtualVarkParamHandler.h"
#include "TVirtualVarkInternalParam.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

TVirtVarkParamBucket::TVirtVarkParamBucket(std::uint32_t capacity)
    : capacity_(capacity == 0 ? 1 : capacity) {}

TVirtVarkParamBucket::~TVirtVarkParamBucket() = default;

void TVirtVarkParamBucket::RegisterParam(TVirtualVarkInternalParam* object, std::uint32_t number,
                                         const std::string& name) {
    if (number >= capacity_) {
        throw std::out_of_range("TVirtVarkParamBucket::RegisterParam: number " + std::to_string(number) +
                                " beyond the capacity");
    }
    if (object == nullptr) {
        throw std::invalid_argument("TVirtVarkParamBucket::RegisterParam: no object");
    }
    // The entries reach as far as the highest number registered, not the whole capacity: a
    // model numbers under two and a half thousand of its ten thousand, and every model (the
    // shown recording's too) would carry the empty rest.
    if (number >= objects_.size()) {
        objects_.resize(number + 1, nullptr);
        states_.resize(number + 1, EParamBucketInfo::Free);
        names_.resize(number + 1);
        requested_.resize(number + 1, false);
    }
    objects_[number] = object;
    states_[number] = EParamBucketInfo::Registered;
    names_[number] = name;
    requested_[number] = false;
    object->SetNumber(static_cast<std::int32_t>(number), name);
    object->SetAvailable(true);
    // A second BeginCycle within one cycle would turn the object's change signal off again
    // before anyone saw it, so every object takes part in the cycle exactly once.
    if (std::find(cycle_.begin(), cycle_.end(), object) == cycle_.end()) {
        object->registry_ = this;
        object->cycleIndex_ = cycle_.size();
        cycle_.push_back(object);
    }
    highestNumber_ = std::max(highestNumber_, number);
}

bool TVirtVarkParamBucket::FindParam(std::uint32_t number, TVirtualVarkInternalParam*& object) {
    object = nullptr;
    if (number >= objects_.size()) {
        return false;
    }
    const EParamBucketInfo state = states_[number];
    if (state != EParamBucketInfo::Registered && state != EParamBucketInfo::PreRegistered) {
        return false;
    }
    TVirtualVarkInternalParam* candidate = objects_[number];
    if (candidate == nullptr || !candidate->IsAvailable()) {
        return false;
    }
    object = candidate;
    requested_[number] = true;
    return true;
}

void TVirtVarkParamBucket::GetEntry(std::uint32_t number, TVirtualVarkInternalParam*& object,
                                    EParamBucketInfo& state, std::string& name, bool& requested) const {
    if (number >= objects_.size()) {
        object = nullptr;
        state = EParamBucketInfo::Free;
        name.clear();
        requested = false;
        return;
    }
    object = objects_[number];
    state = states_[number];
    name = names_[number];
    requested = requested_[number];
}

std::uint32_t TVirtVarkParamBucket::GetMaxNumber() const {
    return highestNumber_;
}

void TVirtVarkParamBucket::DisableParam(TVirtualVarkInternalParam* object, std::uint32_t /*number*/) {
    if (object != nullptr) {
        object->SetAvailable(false);
    }
}

void TVirtVarkParamBucket::EnableParam(TVirtualVarkInternalParam* object, std::uint32_t /*number*/) {
    if (object != nullptr) {
        object->SetAvailable(true);
    }
}

void TVirtVarkParamBucket::BeginCycleAll() {
    // By index: a handler reached from here may register further objects.
    for (std::size_t i = 0; i < cycle_.size(); ++i) {
        cycle_[i]->BeginCycle();
    }
}

void TVirtVarkParamBucket::AttachAll(TAVirtualVark* controller) {
    for (std::size_t i = 0; i < cycle_.size(); ++i) {
        cycle_[i]->AttachController(controller);
    }
}

bool TVirtVarkParamBucket::ConvertAll() {
    bool settled = true;
    for (std::size_t i = 0; i < cycle_.size(); ++i) {
        cycle_[i]->DecodeBytes();
        settled = settled && cycle_[i]->IsSettled();
    }
    OnParamsConverted.Fire();
    return settled;
}

void TVirtVarkParamBucket::NoteChanged(TVirtualVarkInternalParam* object) {
    ++notedCount_;
    // Beyond as many notes as there are objects, a cycle over all of them is as cheap.
    if (noted_.size() < std::max<std::size_t>(cycle_.size(), 64)) {
        noted_.push_back(object);
    } else {
        notesLost_ = true;
    }
}

bool TVirtVarkParamBucket::AllCountedWereNoted(std::uint64_t count, std::uint64_t noted) const {
    // Each note comes with its count: as many counts as notes were all of them.
    return !notesLost_ && ParamChangeCount() - count == notedCount_ - noted;
}

void TVirtVarkParamBucket::InCycleOrder(std::vector<TVirtualVarkInternalParam*>& objects) {
    std::sort(objects.begin(), objects.end(),
              [](const TVirtualVarkInternalParam* a, const TVirtualVarkInternalParam* b) {
                  return a->cycleIndex_ < b->cycleIndex_;
              });
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

void TVirtVarkParamBucket::CycleAll(bool connected) {
    // Walking every object twice on each 20 ms tick was much of what a waiting program cost.
    if (HoldsNoChange() && connected == settledConnected_) {
        OnParamsConverted.Fire();
        return;
    }
    // Every change counted since the last cycle ended was one of this registry's objects and
    // named it: only those and the ones the last cycle left unsettled can change (an answer's
    // parameters, and in the cycle after it the ones whose change states it ends); every other
    // one was settled then and nothing has reached it since.
    const bool onlySome = unsettledKnown_ && connected == settledConnected_ &&
                          cycle_.size() == settledObjects_ && AllCountedWereNoted(endCount_, notedAtEnd_);
    // Anything counted from here on, by the cycle itself or by whoever hears of it, makes
    // the next cycle run again.
    const std::uint64_t start = ParamChangeCount();
    const std::uint64_t notedAtStart = notedCount_;
    settledCount_ = start;
    settledConnected_ = connected;
    settledObjects_ = cycle_.size();
    if (onlySome) {
        ++partialCycles_;
        visits_ = unsettled_;
        visits_.insert(visits_.end(), noted_.begin(), noted_.end());
        noted_.clear();
        InCycleOrder(visits_);
        for (std::size_t i = 0; i < visits_.size(); ++i) {
            visits_[i]->BeginCycle();
        }
        std::size_t seen = 0;
        for (std::size_t i = 0; i < visits_.size(); ++i) {
            visits_[i]->DecodeBytes();
            // An object further on in the cycle that changes while this one is decoded is
            // decoded in this cycle too, as a cycle over every object would decode it.
            for (std::size_t k = seen; k < noted_.size(); ++k) {
                TVirtualVarkInternalParam* changed = noted_[k];
                if (changed->cycleIndex_ > visits_[i]->cycleIndex_) {
                    const auto at = std::lower_bound(
                        visits_.begin() + static_cast<std::ptrdiff_t>(i) + 1, visits_.end(), changed,
                        [](const TVirtualVarkInternalParam* a, const TVirtualVarkInternalParam* b) {
                            return a->cycleIndex_ < b->cycleIndex_;
                        });
                    if (at == visits_.end() || *at != changed) {
                        visits_.insert(at, changed);
                    }
                }
            }
            seen = noted_.size();
        }
        OnParamsConverted.Fire();
    } else {
        ++fullCycles_;
        noted_.clear();
        BeginCycleAll();
        (void)ConvertAll();
    }
    // What the next cycle has to visit: the objects not settled now. A change counted during
    // this cycle without its object may have reached any object, and then every one is asked.
    if (onlySome && AllCountedWereNoted(start, notedAtStart)) {
        visits_.insert(visits_.end(), noted_.begin(), noted_.end());
        InCycleOrder(visits_);
        unsettled_.clear();
        std::copy_if(visits_.begin(), visits_.end(), std::back_inserter(unsettled_),
                     [](const TVirtualVarkInternalParam* object) { return !object->IsSettled(); });
    } else {
        unsettled_.clear();
        std::copy_if(cycle_.begin(), cycle_.end(), std::back_inserter(unsettled_),
                     [](const TVirtualVarkInternalParam* object) { return !object->IsSettled(); });
    }
    noted_.clear();
    notesLost_ = false;
    settled_ = unsettled_.empty();
    unsettledKnown_ = true;
    endCount_ = ParamChangeCount();
    notedAtEnd_ = notedCount_;
}

bool TVirtVarkParamBucket::HoldsNoChange() const {
    // A change state turns on only with a count, and the last cycle ended with all off.
    return settled_ && ParamChangeCount() == settledCount_ && cycle_.size() == settledObjects_;
}

std::vector<TVirtualVarkInternalParam*> TVirtVarkParamBucket::GetAllParams() const {
    std::vector<TVirtualVarkInternalParam*> all(capacity_, nullptr);
    std::copy(objects_.begin(), objects_.end(), all.begin());
    return all;
}
