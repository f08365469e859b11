#pragma once

#include "TAVirtualVarkParamHandler.h"

/// A parameter of two parallel number series, X and Y, as windows and the controller
/// logic see it. Indexes outside a series raise std::out_of_range.
class TAVirtualVark2DParam : public TAVirtualVarkParamHandler {
public:
    [[nodiscard]] virtual double GetX(unsigned index) const = 0;
    virtual void SetX(unsigned index, double value) = 0;
    [[nodiscard]] virtual double GetY(unsigned index) const = 0;
    virtual void SetY(unsigned index, double value) = 0;
};
