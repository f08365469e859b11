#pragma once

#include "TAVirtualVarkParamWithDisable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/// A one-byte converter whose controller byte either holds a value or, when it holds one of a
/// few reserved raw codes, says that the function is switched off. `TBase` is the converter
/// of the value (it keeps its limits, resolution and encoding).
///
/// Enabled follows the controller: every decoded byte sets it anew (a code: disabled,
/// anything else: enabled). While disabled the parameter reports its current code as its
/// value and drops every edit. `SetEnabled(false)` writes the current code; `SetEnabled(true)`
/// writes back the last value read or set while enabled. A failed write rolls the byte back,
/// and the next decode puts the state back with it.
template <class TBase> class TVVParWithDisableCodes : public TBase, public TAVirtualVarkParamWithDisable {
public:
    using TBase::TBase;

    /// The code written when the program disables the parameter; it is recognised too.
    virtual void SetDisableCode(std::uint8_t code) {
        currentCode_ = code;
        codes_.push_back(code);
    }
    /// One more code that means disabled; the first code of the list becomes the one written.
    virtual void AddDisableCode(std::uint8_t code) {
        codes_.push_back(code);
        currentCode_ = codes_.front();
    }
    void SetEnabled(bool on) override {
        if (on == enabled_) {
            return;
        }
        enabled_ = on;
        if (on) {
            this->SetValue(savedValue_);
            return;
        }
        this->BeginWrite();
        this->Bytes()[0] = currentCode_;
        this->RequestTransfer();
    }
    [[nodiscard]] bool IsEnabled() const override { return enabled_; }
    /// A received byte, stored as it came (ignored while a write locks the parameter).
    virtual void SetControllerByte(unsigned index, std::uint8_t raw) { this->SetByte(index, raw); }

    /// While disabled: the current code as a plain number, whatever the index.
    [[nodiscard]] double GetValueAt(unsigned index) const override {
        if (!enabled_) {
            return currentCode_;
        }
        savedValue_ = TBase::GetValue();
        return TBase::GetValueAt(index);
    }
    [[nodiscard]] double GetValue() const override { return GetValueAt(0); }
    /// While disabled: nothing at all.
    void SetValueAt(unsigned index, double value) override {
        if (!enabled_) {
            return;
        }
        TBase::SetValueAt(index, value);
        savedValue_ = TBase::GetValue();
    }
    void SetValue(double value) override { SetValueAt(0, value); }
    void StepUp() override {
        if (enabled_) {
            TBase::StepUp();
            savedValue_ = TBase::GetValue();
        }
    }
    void StepDown() override {
        if (enabled_) {
            TBase::StepDown();
            savedValue_ = TBase::GetValue();
        }
    }
    void DecodeBytes() override {
        if (this->IsBytesChanged()) {
            enabled_ = std::find(codes_.begin(), codes_.end(), this->Bytes()[0]) == codes_.end();
        }
        TBase::DecodeBytes();
    }
    /// Disabled: the current code goes into the byte, replacing another recognised code.
    void EncodeValues() override {
        if (enabled_ || !this->IsReEncode()) {
            TBase::EncodeValues();
            return;
        }
        this->SetReEncode(false);
        this->Bytes()[0] = currentCode_;
    }

private:
    bool enabled_ = true;
    // Tracks value 0 while enabled; a read refreshes it too, hence mutable.
    mutable double savedValue_ = 0.0;
    std::uint8_t currentCode_ = 0;
    std::vector<std::uint8_t> codes_;
};
