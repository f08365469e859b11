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

void TVirtVarkParamBucket::CycleAll(bool connected) {
    // Walking every object twice on each 20 ms tick was much of what a waiting program cost.
    if (HoldsNoChange() && connected == settledConnected_) {
        OnParamsConverted.Fire();
        return;
    }
    // Nothing counted since the last cycle ended: only the objects it left unsettled can
    // change (the ones an answer just changed, whose change states this cycle ends); every
    // other one was settled then and nothing has reached it since.
    const bool onlyUnsettled = unsettledKnown_ && ParamChangeCount() == endCount_ &&
                               connected == settledConnected_ && cycle_.size() == settledObjects_;
    // Anything counted from here on, by the cycle itself or by whoever hears of it, makes
    // the next cycle run in full.
    const std::uint64_t start = ParamChangeCount();
    settledCount_ = start;
    settledConnected_ = connected;
    settledObjects_ = cycle_.size();
    if (onlyUnsettled) {
        ++partialCycles_;
        for (std::size_t i = 0; i < unsettled_.size(); ++i) {
            unsettled_[i]->BeginCycle();
        }
        for (std::size_t i = 0; i < unsettled_.size(); ++i) {
            unsettled_[i]->DecodeBytes();
        }
        OnParamsConverted.Fire();
    } else {
        ++fullCycles_;
        BeginCycleAll();
        (void)ConvertAll();
    }
    // What the next cycle has to visit: the objects not settled now. A count during this
    // cycle may have reached any object, and then every one is asked.
    if (onlyUnsettled && ParamChangeCount() == start) {
        std::erase_if(unsettled_,
                      [](const TVirtualVarkInternalParam* object) { return object->IsSettled(); });
    } else {
        unsettled_.clear();
        std::copy_if(cycle_.begin(), cycle_.end(), std::back_inserter(unsettled_),
                     [](const TVirtualVarkInternalParam* object) { return !object->IsSettled(); });
    }
    settled_ = unsettled_.empty();
    unsettledKnown_ = true;
    endCount_ = ParamChangeCount();
}

bool TVirtVarkParamBucket::HoldsNoChange() const {
    // A change state turns on only with a count, and the last full cycle ended with all off.
    return settled_ && ParamChangeCount() == settledCount_ && cycle_.size() == settledObjects_;
}

std::vector<TVirtualVarkInternalParam*> TVirtVarkParamBucket::GetAllParams() const {
    std::vector<TVirtualVarkInternalParam*> all(capacity_, nullptr);
    std::copy(objects_.begin(), objects_.end(), all.begin());
    return all;
}
