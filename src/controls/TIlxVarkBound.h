#pragma once

#include "TAVirtualVarkScalarParam.h"
#include "TIlxVarkBinding.h"
#include "TIlxVarkKitEvents.h"

#include <string>

class QWidget;

/// The setters every bound control shares, on top of its Qt base. Each setter stores its
/// value and then runs the control's own `Initialize` (and, where the control wants it, its
/// redraw), so a control follows a change of language, key or number at once.
template <class TControl, class TBase> class TIlxVarkBound : public TBase, public TIlxVarkBinding {
public:
    void SetLang(TIlxVarkLangTranslator* translator) {
        vvLangTranslator_ = translator;
        Self().Initialize();
        if constexpr (requires { TControl::kRedrawOnLang; }) {
            Self().Przerysuj();
        }
    }
    void SetHintTranslate(const std::string& key) {
        vvHintTranslate_ = key;
        if (!key.empty()) {
            Self().Initialize();
        }
    }
    void SetCaptionTranslate(const std::string& key) {
        vvCaptionTranslate_ = key;
        if (!key.empty()) {
            Self().Initialize();
        }
    }

protected:
    explicit TIlxVarkBound(QWidget* parent) : TBase(parent) {}

    [[nodiscard]] TControl& Self() { return static_cast<TControl&>(*this); }
};

/// A bound control that shows, and may write, one value of a scalar parameter: its number,
/// the index of the value, the value last shown and the parameter found by `Initialize`.
/// A control bound to a number the model lacks is disabled (see `TIlxVarkAvailability`).
template <class TControl, class TBase> class TIlxVarkScalarBound : public TIlxVarkBound<TControl, TBase> {
public:
    /// Redraws when the parameter changed in the model's last cycle.
    void Process() {
        if (handler_ != nullptr && handler_->IsChanged()) {
            this->Self().Przerysuj();
        }
    }
    /// What it redraws on is counted in `ParamChangeCount` (or it is bound to nothing).
    [[nodiscard]] bool CountsItsChanges() const { return handler_ == nullptr || handler_->CountsItsChanges(); }
    /// The parameter whose change `Process` redraws on; null when bound to nothing.
    [[nodiscard]] const TAVirtualVarkParamHandler* WatchedParam() const { return handler_; }
    /// Redraws the current value, changed or not, when bound.
    void Redraw() {
        if (handler_ != nullptr) {
            this->Self().Przerysuj();
        }
    }

    /// A negative number is ignored unless the control accepts one.
    void SetParameterNumber(int number) {
        if (number >= 0 || AcceptsNegative()) {
            vvParameterNumber_ = number;
            this->Self().Initialize();
            this->Self().Przerysuj();
        }
    }
    void SetParameterScalarIndex(int index) {
        if (index >= 0 || AcceptsNegative()) {
            vvParameterScalarIndex_ = index;
            this->Self().Initialize();
            this->Self().Przerysuj();
        }
    }
    /// Writes the value to the parameter when bound; an unbound control ignores it.
    void SetValue(double value) {
        if (handler_ != nullptr) {
            handler_->SetValueAt(static_cast<unsigned>(vvParameterScalarIndex_), value);
        }
    }

    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    [[nodiscard]] int GetParameterScalarIndex() const { return vvParameterScalarIndex_; }
    [[nodiscard]] double GetValue() const { return vvParameterValue_; }
    [[nodiscard]] bool IsBound() const { return handler_ != nullptr; }

protected:
    explicit TIlxVarkScalarBound(QWidget* parent) : TIlxVarkBound<TControl, TBase>(parent) {}

    /// Looks the parameter up and disables the control when it is bound to nothing.
    void LookUpScalar() {
        handler_ = this->FindScalar(vvParameterNumber_, vvParameterScalarIndex_);
        availability_.Apply(this, vvParameterNumber_, handler_ != nullptr);
    }
    /// The parameter's value at the control's index; only while bound.
    [[nodiscard]] double ParamValue() const {
        return handler_->GetValueAt(static_cast<unsigned>(vvParameterScalarIndex_));
    }
    /// The end of a user's action: `onValueSet` may veto the value, which puts the display
    /// back, or replace it; otherwise the value is written (when bound). True when allowed.
    bool AskAndWrite(const TVarkValueSetEvent& onValueSet, double newValue) {
        bool allowChange = true;
        if (onValueSet) {
            onValueSet(this, allowChange, newValue);
        }
        if (!allowChange) {
            this->Self().Przerysuj();
            return false;
        }
        SetValue(newValue);
        return true;
    }
    /// Takes the parameter's value into the value last shown, when bound.
    void TakeParamValue() {
        if (handler_ != nullptr) {
            vvParameterValue_ = ParamValue();
        }
    }

    TAVirtualVarkScalarParam* handler_ = nullptr;
    int vvParameterNumber_ = 0;
    int vvParameterScalarIndex_ = 0;
    double vvParameterValue_ = 0;
    TIlxVarkAvailability availability_;

private:
    static constexpr bool AcceptsNegative() {
        if constexpr (requires { TControl::kAcceptsNegativeNumbers; }) {
            return TControl::kAcceptsNegativeNumbers;
        } else {
            return false;
        }
    }
};
