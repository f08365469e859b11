#pragma once

#include "TAVirtualVarkScalarParam.h"
#include "TIlxVarkBinding.h"
#include "TIlxVarkKitEvents.h"

#include <QSignalBlocker>

/// What the bound check box and radio button share: a button bound to one value of a
/// parameter, checked for its checked value and cleared for its unchecked value. The
/// redraw blocks the button's signals, so only the user or code writes.
template <class TButton> class TIlxVarkTwoState : public TButton, public TIlxVarkBinding {
public:
    void Initialize() {
        handler_ = FindScalar(vvParameterNumber_, vvParameterScalarIndex_);
        availability_.Apply(this, vvParameterNumber_, handler_ != nullptr);
        QString text;
        if (Translation(vvCaptionTranslate_, text)) {
            this->setText(text);
        }
        if (Translation(vvHintTranslate_, text)) {
            this->setToolTip(text);
        }
    }

    void Process() {
        if (handler_ != nullptr && handler_->IsChanged()) {
            Przerysuj();
        }
    }

    /// Checks the button for the checked value, then clears it for the unchecked value (so
    /// equal values show it cleared); a value equal to neither leaves it as it is.
    void Przerysuj() {
        const QSignalBlocker blocker(this);
        if (handler_ != nullptr) {
            vvParameterValue_ = handler_->GetValueAt(static_cast<unsigned>(vvParameterScalarIndex_));
        }
        if (vvParameterValue_ == vvCheckedValue_) {
            this->setChecked(true);
        }
        if (vvParameterValue_ == vvUnCheckedValue_) {
            this->setChecked(false);
        }
    }

    /// The state changed other than by a redraw: writes the value of the new state unless
    /// `vvOnValueSet` vetoes it, which puts the display back.
    void OnClickEvent() {
        if (OnClickVV) {
            OnClickVV(this);
        }
        double newValue = this->isChecked() ? vvCheckedValue_ : vvUnCheckedValue_;
        bool allowChange = true;
        if (vvOnValueSet) {
            vvOnValueSet(this, allowChange, newValue);
        }
        if (!allowChange) {
            Przerysuj();
            return;
        }
        SetValue(newValue);
    }

    void SetLang(TIlxVarkLangTranslator* translator) {
        vvLangTranslator_ = translator;
        Initialize();
    }
    void SetCaptionTranslate(const std::string& key) {
        vvCaptionTranslate_ = key;
        if (!key.empty()) {
            Initialize();
        }
    }
    void SetHintTranslate(const std::string& key) {
        vvHintTranslate_ = key;
        if (!key.empty()) {
            Initialize();
        }
    }
    void SetParameterNumber(int number) {
        if (number >= 0) {
            vvParameterNumber_ = number;
            Initialize();
            Przerysuj();
        }
    }
    void SetParameterScalarIndex(int index) {
        if (index >= 0) {
            vvParameterScalarIndex_ = index;
            Initialize();
            Przerysuj();
        }
    }
    /// Writes the value to the parameter when bound; an unbound button ignores it.
    void SetValue(double value) {
        if (handler_ != nullptr) {
            handler_->SetValueAt(static_cast<unsigned>(vvParameterScalarIndex_), value);
        }
    }
    void SetOnValue(double value) {
        vvCheckedValue_ = value;
        ValuesChanged();
    }
    void SetOffValue(double value) {
        vvUnCheckedValue_ = value;
        ValuesChanged();
    }

    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    [[nodiscard]] int GetParameterScalarIndex() const { return vvParameterScalarIndex_; }
    [[nodiscard]] double GetValue() const { return vvParameterValue_; }
    [[nodiscard]] double GetOnValue() const { return vvCheckedValue_; }
    [[nodiscard]] double GetOffValue() const { return vvUnCheckedValue_; }
    [[nodiscard]] bool IsBound() const { return handler_ != nullptr; }

    TVarkValueSetEvent vvOnValueSet;
    TNotifyEvent OnClickVV;

protected:
    TIlxVarkTwoState(QWidget* parent, double checkedValue, bool valuesInitialize)
        : TButton(parent), vvCheckedValue_(checkedValue), valuesInitialize_(valuesInitialize) {}

private:
    void ValuesChanged() {
        if (valuesInitialize_) {
            Initialize();
        }
        Przerysuj();
    }

    TAVirtualVarkScalarParam* handler_ = nullptr;
    int vvParameterNumber_ = 0;
    int vvParameterScalarIndex_ = 0;
    double vvParameterValue_ = 0;
    double vvCheckedValue_;
    double vvUnCheckedValue_ = 0;
    bool valuesInitialize_;
    TIlxVarkAvailability availability_;
};
