#pragma once

#include "TVirtualVarkEvent.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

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

/// The latest parameters whose change state turned on or whose write was asked for, in the
/// order it happened, each under a program-wide sequence number. A window's refresh reads the
/// entries since its last one and redraws only the controls of those parameters, instead of
/// asking every control of the window. Only the newest `kCapacity` entries are held: a reader
/// that fell further behind cannot know what it missed and asks every control again.
/// Parameters change on the program's main thread only, as do the windows that read this.
class TParamChangeJournal {
public:
    static constexpr std::uint64_t kCapacity = 1024;

    static void Note(const TAVirtualVarkParamHandler* param) {
        TParamChangeJournal& journal = Get();
        journal.entries_[journal.end_ % kCapacity] = param;
        ++journal.end_;
    }
    /// The sequence number the next entry will get.
    [[nodiscard]] static std::uint64_t End() { return Get().end_; }
    /// Every entry from `from` to the end is still held.
    [[nodiscard]] static bool Holds(std::uint64_t from) {
        const std::uint64_t end = Get().end_;
        return from <= end && end - from <= kCapacity;
    }
    /// The parameter of a held entry.
    [[nodiscard]] static const TAVirtualVarkParamHandler* At(std::uint64_t sequence) {
        return Get().entries_[sequence % kCapacity];
    }

private:
    [[nodiscard]] static TParamChangeJournal& Get() {
        static TParamChangeJournal journal;
        return journal;
    }

    const TAVirtualVarkParamHandler* entries_[kCapacity] = {};
    std::uint64_t end_ = 0;
};

/// A change of a parameter that windows show: counted, and noted in the journal so that only
/// its controls are asked.
inline void CountParamChange(const TAVirtualVarkParamHandler* param) {
    CountParamChange();
    TParamChangeJournal::Note(param);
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

/// A moment of the journal of changes (`TParamChangeJournal`) for a few parameters that count
/// their changes: while it holds, none of them has turned its change state on or been asked
/// to write since it was marked, whatever other parameters did. Each entry of the journal is
/// looked at once: a look that finds none of them moves the mark up to the end.
class TParamChangeWatch {
public:
    /// The parameters watched from now on (nulls are left out); forgets the mark.
    void Watch(std::vector<const TAVirtualVarkParamHandler*> params) {
        std::erase(params, nullptr);
        std::sort(params.begin(), params.end());
        params_ = std::move(params);
        known_ = false;
    }
    void Mark() {
        known_ = true;
        at_ = TParamChangeJournal::End();
    }
    void Forget() { known_ = false; }
    [[nodiscard]] bool Holds() const {
        if (!known_ || !TParamChangeJournal::Holds(at_)) {
            return false;
        }
        const std::uint64_t end = TParamChangeJournal::End();
        for (std::uint64_t entry = at_; entry < end; ++entry) {
            if (std::binary_search(params_.begin(), params_.end(), TParamChangeJournal::At(entry))) {
                return false;
            }
        }
        at_ = end;
        return true;
    }

private:
    std::vector<const TAVirtualVarkParamHandler*> params_;
    bool known_ = false;
    mutable std::uint64_t at_ = 0;
};
