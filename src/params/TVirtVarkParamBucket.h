#pragma once

#include "TVirtualVarkEvent.h"

#include <cstdint>
#include <string>
#include <vector>

class TAVirtualVark;
class TVirtualVarkInternalParam;

/// The state of one number in the registry. The registry sets only `Free` and
/// `Registered`; a lookup treats `PreRegistered` like `Registered`.
enum class EParamBucketInfo : std::uint8_t {
    Free = 0,
    Registered = 1,
    PreRegistered = 2,
    Deleted = 3,
};

/// The registry of one controller model: parameter and command objects by number, the
/// name each was registered under, which of them may be handed out, and the processing
/// cycle over all of them in the order they were registered.
///
/// The objects are borrowed: the model owns them and the registry, and all die together.
class TVirtVarkParamBucket {
public:
    /// The capacity every controller model uses.
    static constexpr std::uint32_t kModelCapacity = 10000;

    /// Numbers 0 .. capacity - 1 can be registered; a capacity of 0 is taken as 1.
    explicit TVirtVarkParamBucket(std::uint32_t capacity);
    TVirtVarkParamBucket(const TVirtVarkParamBucket&) = delete;
    TVirtVarkParamBucket& operator=(const TVirtVarkParamBucket&) = delete;
    /// Destroys no object.
    virtual ~TVirtVarkParamBucket();

    /// Registers the object under the number (overwriting what was there) and makes it
    /// available. An object already in the cycle is not added to it again. Raises
    /// std::out_of_range for a number at or above the capacity and std::invalid_argument
    /// for no object.
    void RegisterParam(TVirtualVarkInternalParam* object, std::uint32_t number, const std::string& name);
    /// The object of a registered number whose object is available; marks the number as
    /// requested. False and null otherwise; never raises.
    [[nodiscard]] bool FindParam(std::uint32_t number, TVirtualVarkInternalParam*& object);
    /// The raw entry of a number, whatever the object's available flag; beyond the
    /// capacity: no object, state `Free`, empty name, not requested.
    void GetEntry(std::uint32_t number, TVirtualVarkInternalParam*& object, EParamBucketInfo& state,
                  std::string& name, bool& requested) const;
    /// The highest number registered so far; 0 while nothing is registered.
    [[nodiscard]] std::uint32_t GetMaxNumber() const;
    /// Only the object's own available flag changes; the number is not consulted.
    void DisableParam(TVirtualVarkInternalParam* object, std::uint32_t number);
    void EnableParam(TVirtualVarkInternalParam* object, std::uint32_t number);
    /// `BeginCycle` on every registered object, disabled ones too, in registration order.
    void BeginCycleAll();
    void AttachAll(TAVirtualVark* controller);
    /// `DecodeBytes` on every registered object in registration order, then
    /// `OnParamsConverted` once. True when every object is settled afterwards.
    bool ConvertAll();
    /// The model's periodic cycle: `BeginCycleAll` and the decoding of `ConvertAll`, left out
    /// while it would change nothing: the last one left every object settled and nothing has
    /// been counted (`ParamChangeCount`), registered or connected since it began. While every
    /// change counted since the last cycle ended came from this registry's objects, each
    /// naming itself (`TVirtualVarkInternalParam::CountOwnChange`), and nothing was registered
    /// or connected, only those objects and the ones that cycle left unsettled take part, in
    /// the cycle's order (with any object further on that changes while they are decoded): the
    /// others are settled and nothing has reached them. Then `OnParamsConverted` in every case.
    void CycleAll(bool connected);
    /// An object of this registry counted a change of its state (see `CycleAll`).
    void NoteChanged(TVirtualVarkInternalParam* object);
    /// No object's change state can be on: the last cycle of `CycleAll` left every object
    /// settled and nothing has been counted (`ParamChangeCount`) or registered since it began.
    [[nodiscard]] bool HoldsNoChange() const;
    /// `CycleAll` with this link state would only fire `OnParamsConverted`.
    [[nodiscard]] bool IsSettledFor(bool connected) const {
        return HoldsNoChange() && connected == settledConnected_;
    }
    /// Cycles `CycleAll` ran in full.
    [[nodiscard]] std::uint64_t GetFullCycleCount() const { return fullCycles_; }
    /// Cycles `CycleAll` ran over some objects alone (see there).
    [[nodiscard]] std::uint64_t GetPartialCycleCount() const { return partialCycles_; }
    /// The objects by number, capacity entries, null where nothing is registered.
    [[nodiscard]] std::vector<TVirtualVarkInternalParam*> GetAllParams() const;

    TVirtualVarkEvent OnParamsConverted;

private:
    std::uint32_t capacity_;
    std::uint32_t highestNumber_ = 0;
    std::vector<TVirtualVarkInternalParam*> objects_;
    std::vector<EParamBucketInfo> states_;
    std::vector<std::string> names_;
    std::vector<bool> requested_;
    std::vector<TVirtualVarkInternalParam*> cycle_;
    // What the last full cycle of `CycleAll` began with, and whether it ended settled.
    bool settled_ = false;
    bool settledConnected_ = false;
    std::uint64_t settledCount_ = 0;
    std::size_t settledObjects_ = 0;
    std::uint64_t fullCycles_ = 0;
    std::uint64_t partialCycles_ = 0;
    /// Every change counted since the counts given came with a note of its object.
    [[nodiscard]] bool AllCountedWereNoted(std::uint64_t count, std::uint64_t noted) const;
    /// Sorts the objects in the order of the cycle, each once.
    static void InCycleOrder(std::vector<TVirtualVarkInternalParam*>& objects);

    // The objects the last cycle left unsettled, in cycle order, and the counts it ended at.
    std::vector<TVirtualVarkInternalParam*> unsettled_;
    bool unsettledKnown_ = false;
    std::uint64_t endCount_ = 0;
    std::uint64_t notedAtEnd_ = 0;
    // The objects that noted a change since, and how many notes there were in all.
    std::vector<TVirtualVarkInternalParam*> noted_;
    std::uint64_t notedCount_ = 0;
    bool notesLost_ = false;
    // The objects a cycle over some of them visits.
    std::vector<TVirtualVarkInternalParam*> visits_;
};
