#pragma once

/// One step of a step program: started once, executed on every tick until it reports itself
/// done, then finished once. A step object runs once; nothing resets its done flag.
class TInstrukcja {
public:
    TInstrukcja() = default;
    TInstrukcja(const TInstrukcja&) = delete;
    TInstrukcja& operator=(const TInstrukcja&) = delete;
    virtual ~TInstrukcja() = default;

    /// Called once when the program reaches the step.
    virtual void Start() = 0;
    /// Called on every tick while the step is current and not done.
    virtual void Execute() = 0;
    /// Called once, on the tick after the step reported done.
    virtual void Finish() = 0;

    [[nodiscard]] bool IsDone() const { return Done; }
    /// The step's work is over; a step calls it from any of its phases.
    void SetDone() { Done = true; }

private:
    bool Done = false;
};
