/*
 * Picks one of two pictures by comparing a parameter's value with a threshold; each setter redraws
 * at once, so they may be called in any order.
 */
#include "TIlxVarkImage.h"

TIlxVarkImage::TIlxVarkImage(QWidget* parent) : TIlxVarkScalarBound(parent) {}

void TIlxVarkImage::Initialize() {
    LookUpScalar();
    TranslateHint(this, true);
}

void TIlxVarkImage::Przerysuj() {
    TakeParamValue();
    // With a switch value of 5, 5.0 shows the above picture.
    ShowPicture(vvParameterValue_ >= vvSwitchValue_ ? vvAbovePicture_ : vvBelowPicture_);
}

void TIlxVarkImage::SetSwitchValue(double value) {
    vvSwitchValue_ = value;
    Przerysuj();
}

void TIlxVarkImage::SetAbovePicture(const QPixmap& picture) {
    vvAbovePicture_ = picture;
    Przerysuj();
}

void TIlxVarkImage::SetBelowPicture(const QPixmap& picture) {
    vvBelowPicture_ = picture;
    Przerysuj();
}
