/*
 * Writes a preset value to a parameter on a click and shows by picture whether the parameter holds
 * it.
 */
#include "TIlxVarkImageSetSwitch.h"

TIlxVarkImageSetSwitch::TIlxVarkImageSetSwitch(QWidget* parent) : TIlxVarkScalarBound(parent) {}

void TIlxVarkImageSetSwitch::Initialize() {
    LookUpScalar();
    TranslateHint(this);
}

void TIlxVarkImageSetSwitch::Przerysuj() {
    if (handler_ != nullptr) {
        ShowPicture(ParamValue() == vvValue_ ? vvPictureWhenEqualValue_ : vvPictureWhenNotEqualValue_);
    } else if (vvVirtualVarkSource_ != nullptr) {
        ShowPicture(vvPictureWhenNotEqualValue_);
    }
}

void TIlxVarkImageSetSwitch::OnClickEvent() {
    if (OnClickVV) {
        OnClickVV(this);
    }
    bool allowChange = true;
    if (vvOnValueSet) {
        // The handler gets `vvValue_` itself by reference, so a replacement lasts for later clicks
        // and redraws, even when this write is vetoed.
        vvOnValueSet(this, allowChange, vvValue_);
    }
    if (!allowChange) {
        Przerysuj();
        return;
    }
    if (vvSetValueOnClick_) {
        // The qualified name is needed: plain `SetValue` would only store the switch's own value
        // and redraw.
        TIlxVarkScalarBound::SetValue(vvValue_);
    }
}

void TIlxVarkImageSetSwitch::SetValue(double value) {
    vvValue_ = value;
    Przerysuj();
}

void TIlxVarkImageSetSwitch::SetPictureWhenEqualValue(const QPixmap& picture) {
    vvPictureWhenEqualValue_ = picture;
    Przerysuj();
}

void TIlxVarkImageSetSwitch::SetPictureWhenNotEqualValue(const QPixmap& picture) {
    vvPictureWhenNotEqualValue_ = picture;
    Przerysuj();
}
