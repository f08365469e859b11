#pragma once

#include "TAVirtualVark2DParam.h"
#include "TVirtualVarkHardParameter.h"

#include <memory>
#include <string>
#include <vector>

/// The base of converters of two parallel series (X along an axis, Y the values): the
/// two-series interface on one face, the controller bytes on the other, and the same
/// per-cycle change state as the scalar parameter. It converts nothing and writes nothing
/// to the controller; a converter sizes the series and rows and maps between them.
class TVirtualVark2DParam : public TAVirtualVark2DParam, public TVirtualVarkHardParameter {
public:
    explicit TVirtualVark2DParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet = nullptr);
    ~TVirtualVark2DParam() override;

    [[nodiscard]] bool IsChanged() const override;
    /// Nothing changed, asked or waiting to be decoded.
    [[nodiscard]] bool IsSettled() const override {
        return !changed_ && !transferRequested_ && !IsBytesChanged();
    }
    [[nodiscard]] bool IsTransferRequested() const override;
    /// Only from another two-series parameter of this class family with series of the
    /// same lengths: every X, then every Y, through the setters.
    [[nodiscard]] bool CopyValuesFrom(TAVirtualVarkParamHandler* other) override;
    [[nodiscard]] double GetX(unsigned index) const override;
    /// Stores the value; nothing else here.
    void SetX(unsigned index, double value) override;
    [[nodiscard]] double GetY(unsigned index) const override;
    void SetY(unsigned index, double value) override;

    void BeginCycle() override;
    void AttachController(TAVirtualVark* controller) override;
    [[nodiscard]] std::string GetClassName() const override;
    /// Announces changed bytes, as the scalar parameter does.
    void DecodeBytes() override;
    void EncodeValues() override;

protected:
    [[nodiscard]] std::vector<double>& X() { return x_; }
    [[nodiscard]] const std::vector<double>& X() const { return x_; }
    [[nodiscard]] std::vector<double>& Y() { return y_; }
    [[nodiscard]] const std::vector<double>& Y() const { return y_; }
    void SetChanged(bool value) {
        changed_ = value;
        if (value) {
            CountOwnChange();
        }
    }

private:
    std::vector<double> x_;
    std::vector<double> y_;
    bool changed_ = true;
    bool transferRequested_ = false;
};
