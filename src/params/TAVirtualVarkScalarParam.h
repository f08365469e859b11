#pragma once

#include "TAVirtualVarkParamHandler.h"

/// A parameter of one or more numbers, as windows and the controller logic see it.
/// Indexes outside the values raise std::out_of_range.
class TAVirtualVarkScalarParam : public TAVirtualVarkParamHandler {
public:
    [[nodiscard]] virtual double GetValueAt(unsigned index) const = 0;
    /// Value 0.
    [[nodiscard]] virtual double GetValue() const = 0;
    virtual void SetValueAt(unsigned index, double value) = 0;
    virtual void SetValue(double value) = 0;
    [[nodiscard]] virtual int GetCount() const = 0;
    /// Moves value 0 one step of the parameter's resolution up.
    virtual void StepUp() = 0;
    virtual void StepDown() = 0;
    [[nodiscard]] virtual double GetMax() const = 0;
    [[nodiscard]] virtual double GetMin() const = 0;
    /// What a value keeps of `value` once it is written and its bytes are read back: what
    /// the controller then holds. Here the value itself; converters whose bytes carry fewer
    /// values give the one their bytes stand for.
    [[nodiscard]] virtual double HeldValueOf(double value) const { return value; }
};
