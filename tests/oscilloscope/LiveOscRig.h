#pragma once

// What the live-oscilloscope tests share: an offline generation-10 model (also one that reports
// itself connected), its parameters by number, and a parameter that holds any value.

#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVark_v10.h"

#include <gtest/gtest.h>

#include <memory>

namespace liveosc {

/// A model without a port that has every parameter the oscilloscope binds.
inline std::shared_ptr<TVark_v10> OfflineModel() {
    auto model = std::make_shared<TVark_v10>(nullptr, "");
    model->Initialize(nullptr);
    return model;
}

/// The model without a port reporting itself connected, as a model is while its live answers
/// come: nothing then redraws the traces for a lost link.
class ConnectedModel final : public TVark_v10 {
public:
    using TVark_v10::TVark_v10;
    [[nodiscard]] bool IsConnected() override { return true; }
};

inline std::shared_ptr<TVark_v10> OnlineModel() {
    auto model = std::make_shared<ConnectedModel>(nullptr, "");
    model->Initialize(nullptr);
    return model;
}

inline TAVirtualVarkScalarParam& Param(TAVirtualVark& model, int number) {
    TAVirtualVarkScalarParam* param = nullptr;
    EXPECT_TRUE(model.GetScalarParam(number, param)) << number;
    return *param;
}

/// A parameter whose value the test sets, whatever range a real one would keep it in.
struct FixedValue final : TAVirtualVarkScalarParam {
    explicit FixedValue(double v = 0.0) : value(v) {}
    double value;
    bool IsChanged() const override { return false; }
    bool IsTransferRequested() const override { return false; }
    bool CopyValuesFrom(TAVirtualVarkParamHandler*) override { return false; }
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

} // namespace liveosc
