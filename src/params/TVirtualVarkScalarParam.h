#pragma once

#include "TAVirtualVarkScalarParam.h"
#include "TVirtualVarkHardParameter.h"

#include <memory>
#include <string>
#include <vector>

/// The base of every converter of numeric values: the value interface on one face, the
/// controller bytes on the other, the values kept as doubles, and the change state of the
/// current processing cycle that lets windows redraw only what changed. It converts
/// nothing; a converter sizes the values and rows, sets the limits and maps between them.
///
/// A cycle is `BeginCycle` then `DecodeBytes` on every parameter: afterwards `IsChanged`
/// is true when a transfer was requested since the previous cycle, when the bytes changed
/// (an answer, a local write, attaching, `MarkChanged`), or when the parameter was
/// attached or marked after this cycle began.
class TVirtualVarkScalarParam : public TAVirtualVarkScalarParam, public TVirtualVarkHardParameter {
public:
    explicit TVirtualVarkScalarParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet = nullptr);
    ~TVirtualVarkScalarParam() override;

    [[nodiscard]] bool IsChanged() const override;
    [[nodiscard]] bool CountsItsChanges() const override { return true; }
    /// Nothing changed, asked or waiting to be decoded.
    [[nodiscard]] bool IsSettled() const override {
        return !changed_ && !transferRequested_ && !IsBytesChanged();
    }
    [[nodiscard]] bool IsTransferRequested() const override;
    [[nodiscard]] bool CopyValuesFrom(TAVirtualVarkParamHandler* other) override;
    [[nodiscard]] double GetValueAt(unsigned index) const override;
    [[nodiscard]] double GetValue() const override;
    /// Here: keeps the roll-back copy, stores the value, writes the low 8 bits of value 0
    /// (truncated toward zero) into byte 0 and requests a transfer. No clamping, no scaling.
    void SetValueAt(unsigned index, double value) override;
    void SetValue(double value) override;
    [[nodiscard]] int GetCount() const override;
    /// Nothing here; converters step value 0 by their resolution.
    void StepUp() override;
    void StepDown() override;
    [[nodiscard]] double GetMax() const override;
    [[nodiscard]] double GetMin() const override;

    void BeginCycle() override;
    void AttachController(TAVirtualVark* controller) override;
    [[nodiscard]] std::string GetClassName() const override;
    /// Marks the transfer requested and sends, unless the next transfer was suppressed:
    /// then only the pending state ends. `OnTransferRequested` fires last in both cases.
    void RequestTransfer() override;
    /// Announces changed bytes: clears the bytes-changed flag, sets changed and fires
    /// `OnValueChanged`. Converters turn the bytes into values first, then call this.
    void DecodeBytes() override;
    void EncodeValues() override;

    /// The next transfer request sends nothing and only ends the pending write.
    virtual void SuppressNextTransfer();
    /// The value of one raw step; 1.0 here.
    [[nodiscard]] virtual double GetResolution() const;
    /// Has the next cycle decode and announce the parameter again.
    virtual void MarkChanged();
    /// For a write made after the current cycle's decoding, from values that cycle decoded:
    /// the written bytes are decoded and announced in the current cycle, which the write then
    /// belongs to, so the next cycle finds nothing left of it to announce.
    void ConvertWriteNow();

protected:
    [[nodiscard]] std::vector<double>& Values() { return values_; }
    [[nodiscard]] const std::vector<double>& Values() const { return values_; }
    void SetMin(double value) { min_ = value; }
    void SetMax(double value) { max_ = value; }
    void SetChanged(bool value) {
        changed_ = value;
        if (value) {
            CountOwnChange();
            TParamChangeJournal::Note(this);
        }
    }
    /// New limits for later writes; the bytes are decoded again at the next cycle. The
    /// shared body of the converters' `SetLimits`.
    void ReplaceLimits(double min, double max) {
        min_ = min;
        max_ = max;
        SetBytesChanged(true);
    }
    /// Writes the value moved by step: the shared body of the converters' steps.
    void StepBy(double step) { SetValue(GetValue() + step); }

private:
    std::vector<double> values_;
    double min_ = 0.0;
    double max_ = 0.0;
    bool changed_ = true;
    bool transferRequested_ = false;
    bool suppressNextTransfer_ = false;
};
