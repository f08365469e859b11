/*
 * Advances an owned sequence of steps as a state machine: a tick runs at most one phase of the
 * current step, and the state left behind picks the phase of the next tick. A jump rewrites index
 * and state at once, even from inside a phase, and its flag keeps the tick from laying its own
 * transition over them. Process alone calls into the phases.
 */
#include "TListaInstrukcji.h"

#include "TScopeGuard.h"

#include <utility>

TListaInstrukcji::~TListaInstrukcji() {
    Steps.clear();
}

void TListaInstrukcji::AddStep(std::unique_ptr<TInstrukcja> step) {
    if (step) {
        Steps.push_back(std::move(step));
    }
}

void TListaInstrukcji::Clear() {
    Steps.clear();
    CurrentIndex = 0;
    State = Starting;
    Busy = false;
    Jumped = false;
}

TInstrukcja* TListaInstrukcji::GetCurrentStep() const {
    return GetStep(CurrentIndex);
}

TInstrukcja* TListaInstrukcji::GetStep(unsigned index) const {
    return Steps.at(index).get();
}

void TListaInstrukcji::StartAt(unsigned index) {
    CurrentIndex = index;
    State = Starting;
    Jumped = true;
}

void TListaInstrukcji::Process() {
    if (Steps.empty() || Busy) {
        return;
    }
    Busy = true;
    // A phase that throws leaves the program where it was, ready for the next tick.
    const TScopeGuard notBusy([this] { Busy = false; });
    // Forgets a jump made between ticks; left set, it would hold the target in Starting and start
    // it again on every tick.
    Jumped = false;
    // The step stays alive through its phase even when the phase appends steps.
    TInstrukcja* step = nullptr;
    if (State != Finished) {
        step = GetCurrentStep();
    }
    switch (State) {
    case Starting:
        step->Start();
        if (!Jumped) {
            State = Executing;
        }
        break;
    case Executing:
        step->Execute();
        if (!Jumped && step->IsDone()) {
            State = Finishing;
        }
        break;
    case Finishing:
        step->Finish();
        if (!Jumped) {
            State = Starting;
            ++CurrentIndex;
            if (CurrentIndex >= Steps.size()) {
                State = Finished;
                // Goes back onto the last step, from 3 to 2 with three steps, so that
                // GetCurrentStep still works after the end.
                CurrentIndex = static_cast<unsigned>(Steps.size()) - 1;
            }
        }
        break;
    case Finished:
        break;
    }
}
