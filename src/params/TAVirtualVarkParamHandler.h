#pragma once

#include "TVirtualVarkEvent.h"

#include <atomic>
#include <cstdint>

/// What every value-holding parameter shows to windows and the controller logic: its
/// change state within the current processing cycle, and copying values from another
/// parameter of the same kind.
class TAVirtualVarkParamHandler {
public:
    TAVirtualVarkParamHandler() = default;
    TAVirtualVarkParamHandler(const TAVirtualVarkParamHandler&) = delete;
    TAVirtualVarkParamHandler& operator=(const TAVirtualVarkParamHandler&) = delete;
    virtual ~TAVirtualVarkParamHandler() = default;

    /// The value changed in the current processing cycle.
    [[nodiscard]] virtual bool IsChanged() const = 0;
    /// A write to the controller was requested since the current cycle began.
    [[nodiscard]] virtual bool IsTransferRequested() const = 0;
    /// Copies every value from a parameter of the same kind and size, each through the
    /// setter (so each is clamped and written); false, changing nothing, otherwise.
    [[nodiscard]] virtual bool CopyValuesFrom(TAVirtualVarkParamHandler* other) = 0;
    /// Every time this parameter's change state turns on, it adds to `ParamChangeCount`:
    /// whoever saw the same count before need not ask it again.
    [[nodiscard]] virtual bool CountsItsChanges() const { return false; }

    /// New controller bytes have been turned into values.
    TVirtualVarkEvent OnValueChanged;
    /// A write of the parameter to the controller was requested.
    TVirtualVarkEvent OnTransferRequested;
};

/// The program-wide count of parameters' change states turning on (and of writes asked for),
/// kept by the parameters that count their changes. Bound controls refresh every 20 ms:
/// when the count has not moved since they last looked, none of them has anything to redraw.
[[nodiscard]] inline std::atomic<std::uint64_t>& ParamChangeCounter() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}
[[nodiscard]] inline std::uint64_t ParamChangeCount() {
    return ParamChangeCounter().load(std::memory_order_relaxed);
}
inline void CountParamChange() {
    ParamChangeCounter().fetch_add(1, std::memory_order_relaxed);
}
/// No parameter, or one whose change state turns on only with a count (`CountsItsChanges`).
[[nodiscard]] inline bool ChangesCounted(const TAVirtualVarkParamHandler* param) {
    return param == nullptr || param->CountsItsChanges();
}

/// A moment of the count of changes (`ParamChangeCount`): while the count still stands where
/// it was marked, no parameter that counts its changes has turned its change state on since.
class TParamChangeMark {
public:
    void Mark() {
        known_ = true;
        at_ = ParamChangeCount();
    }
    void Forget() { known_ = false; }
    [[nodiscard]] bool Holds() const { return known_ && ParamChangeCount() == at_; }

private:
    bool known_ = false;
    std::uint64_t at_ = 0;
};
