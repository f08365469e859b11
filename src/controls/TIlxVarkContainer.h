#pragma once

#include "TAVirtualVark.h"
#include "TIlxVarkBound.h"
#include "TNotifyEvent.h"

class TAVirtualVarkParamHandler;

/// What the bound containers share: whether the model has a parameter decides whether the
/// container is shown (when it hides without one) and whether its windows' per-refresh work
/// runs (`vvOnProcess`, only while the parameter exists).
template <class TControl, class TBase> class TIlxVarkContainer : public TIlxVarkBound<TControl, TBase> {
public:
    void Initialize() {
        found_ = false;
        handler_ = nullptr;
        if (TAVirtualVark* model = this->Model()) {
            found_ = model->GetParamHandler(vvParameterNumber_, handler_);
            if (vvOnInitialize) {
                vvOnInitialize(this);
            }
        }
        if (vvHideIfParamNotAvaible_) {
            this->setVisible(found_);
        }
        QString text;
        if (this->Translation(this->vvCaptionTranslate_, text)) {
            ApplyCaption(text);
        }
        this->TranslateHint(this);
    }

    void Process() {
        if (found_ && vvOnProcess) {
            vvOnProcess(this);
        }
    }

    /// Stores the number and looks it up again. A negative number is ignored, except by a
    /// container that keeps any number (and then never finds it).
    void SetParameterNumber(int number) {
        if constexpr (!requires { TControl::kKeepsNegativeNumbers; }) {
            if (number < 0) {
                return;
            }
        }
        vvParameterNumber_ = number;
        Initialize();
    }
    void SetHideIfParamNotAvaible(bool hide) { vvHideIfParamNotAvaible_ = hide; }
    [[nodiscard]] bool GetHideIfParamNotAvaible() const { return vvHideIfParamNotAvaible_; }
    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    /// The model had the parameter at the last `Initialize`.
    [[nodiscard]] bool IsParamFound() const { return found_; }

    TNotifyEvent vvOnInitialize;
    TNotifyEvent vvOnProcess;

protected:
    explicit TIlxVarkContainer(QWidget* parent) : TIlxVarkBound<TControl, TBase>(parent) {}

    virtual void ApplyCaption(const QString& caption) = 0;

private:
    TAVirtualVarkParamHandler* handler_ = nullptr;
    bool vvHideIfParamNotAvaible_ = false;
    bool found_ = false;
    int vvParameterNumber_ = 0;
};
