#pragma once

#include "TInstrukcja.h"

#include <cstdint>
#include <memory>
#include <vector>

/// A program of steps run one after another on a tick that the owner supplies. Each step
/// takes at least three ticks (start, one execute, finish); the next step starts on the tick
/// after the previous one finished. The program knows nothing of what its steps do.
///
/// A phase may jump (`StartAt`), also through a handler that it fires: the program then goes
/// on from the jump target, which is started on the next tick. A tick delivered while a
/// phase still runs (a step showing a modal box) is turned away.
class TListaInstrukcji {
public:
    /// Phases of the current step; `Finished` is the whole program.
    enum TState : std::int32_t { Starting = 0, Executing = 1, Finishing = 2, Finished = 3 };

    TListaInstrukcji() = default;
    TListaInstrukcji(const TListaInstrukcji&) = delete;
    TListaInstrukcji& operator=(const TListaInstrukcji&) = delete;
    virtual ~TListaInstrukcji();

    /// Appends the step; the program owns it. An empty pointer is ignored.
    void AddStep(std::unique_ptr<TInstrukcja> step);
    /// Deletes every step and returns to an empty program at index 0, state starting. Never
    /// call it from inside a step's phase: the running step would be deleted under itself.
    virtual void Clear();
    /// One tick.
    void Process();
    /// Jumps: the step at the index is started on the next tick. Called from inside a phase
    /// it only records the jump; the phase's own transition is then skipped, and ticks stay
    /// turned away until that phase has returned.
    void StartAt(unsigned index);
    /// The current step; raises std::out_of_range for an index outside the steps.
    [[nodiscard]] TInstrukcja* GetCurrentStep() const;
    /// The step at the index; raises std::out_of_range outside the steps.
    [[nodiscard]] TInstrukcja* GetStep(unsigned index) const;
    [[nodiscard]] unsigned GetStepCount() const { return static_cast<unsigned>(Steps.size()); }
    [[nodiscard]] unsigned GetCurrentIndex() const { return CurrentIndex; }
    [[nodiscard]] TState GetState() const { return State; }
    [[nodiscard]] bool IsFinished() const { return State == Finished; }
    /// True while a phase of a step runs.
    [[nodiscard]] bool IsBusy() const { return Busy; }

private:
    std::vector<std::unique_ptr<TInstrukcja>> Steps;
    unsigned CurrentIndex = 0;
    TState State = Starting;
    bool Busy = false;
    // Set by every jump; a phase that set it keeps the program where the jump left it.
    bool Jumped = false;
};
