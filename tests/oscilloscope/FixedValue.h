/*
 * Stands in for a model's scalar parameter and hands back exactly the number last stored, without
 * clamping or rounding, so a test can feed in values out of range.
 */
#pragma once

#include "TAVirtualVarkScalarParam.h"

/// A parameter whose value the test sets, whatever range a real one would keep it in.
struct FixedValue final : TAVirtualVarkScalarParam {
    explicit FixedValue(double v = 0.0) : value(v) {}
    double value;
    bool IsChanged() const override { return false; }
    bool IsTransferRequested() const override { return false; }
    bool CopyValuesFrom(TAVirtualVarkParamHandler*) override { return false; }
    // The index is ignored here and in SetValueAt, in line with a count of 1.
    double GetValueAt(unsigned) const override { return value; }
    double GetValue() const override { return value; }
    void SetValueAt(unsigned, double v) override { value = v; }
    void SetValue(double v) override { value = v; }
    int GetCount() const override { return 1; }
    void StepUp() override {}
    void StepDown() override {}
    double GetMax() const override { return 0.0; }
    double GetMin() const override { return 0.0; }
};
