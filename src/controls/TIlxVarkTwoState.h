#pragma once

#include "TIlxVarkBound.h"
#include "TIlxVarkKitEvents.h"

#include <QSignalBlocker>

/// What the bound check box and radio button share: a button bound to one value of a
/// parameter, checked for its checked value and cleared for its unchecked value. The
/// redraw blocks the button's signals, so only the user or code writes.
template <class TControl, class TButton>
class TIlxVarkTwoState : public TIlxVarkScalarBound<TControl, TButton> {
public:
    void Initialize() {
        this->LookUpScalar();
        QString text;
        if (this->Translation(this->vvCaptionTranslate_, text)) {
            this->setText(text);
        }
        this->TranslateHint(this);
    }

    /// Checks the button for the checked value, then clears it for the unchecked value (so
    /// equal values show it cleared); a value equal to neither leaves it as it is.
    void Przerysuj() {
        const QSignalBlocker blocker(this);
        this->TakeParamValue();
        if (this->vvParameterValue_ == vvCheckedValue_) {
            this->setChecked(true);
        }
        if (this->vvParameterValue_ == vvUnCheckedValue_) {
            this->setChecked(false);
        }
    }

    /// The state changed other than by a redraw: writes the value of the new state unless
    /// `vvOnValueSet` vetoes it, which puts the display back.
    void OnClickEvent() {
        if (OnClickVV) {
            OnClickVV(this);
        }
        this->AskAndWrite(vvOnValueSet, IsFullyChecked() ? vvCheckedValue_ : vvUnCheckedValue_);
    }

    void SetOnValue(double value) {
        vvCheckedValue_ = value;
        ValuesChanged();
    }
    void SetOffValue(double value) {
        vvUnCheckedValue_ = value;
        ValuesChanged();
    }
    [[nodiscard]] double GetOnValue() const { return vvCheckedValue_; }
    [[nodiscard]] double GetOffValue() const { return vvUnCheckedValue_; }

    TVarkValueSetEvent vvOnValueSet;
    TNotifyEvent OnClickVV;

protected:
    TIlxVarkTwoState(QWidget* parent, double checkedValue, bool valuesInitialize)
        : TIlxVarkScalarBound<TControl, TButton>(parent), vvCheckedValue_(checkedValue),
          valuesInitialize_(valuesInitialize) {}

private:
    /// Checked, and not grey: a grey check box counts as checked to Qt but stands for neither.
    [[nodiscard]] bool IsFullyChecked() const {
        if constexpr (requires { this->checkState(); }) {
            return this->checkState() == Qt::Checked;
        } else {
            return this->isChecked();
        }
    }
    void ValuesChanged() {
        if (valuesInitialize_) {
            Initialize();
        }
        Przerysuj();
    }

    double vvCheckedValue_;
    double vvUnCheckedValue_ = 0;
    bool valuesInitialize_;
};
