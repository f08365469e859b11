#pragma once

#include "TIlxVarkBound.h"
#include "TIlxVarkPictureLabel.h"

/// A picture that shows whether one value of a parameter has reached a threshold: the above
/// picture from the switch value on, the below picture under it.
class TIlxVarkImage : public TIlxVarkScalarBound<TIlxVarkImage, TIlxVarkPictureLabel> {
public:
    explicit TIlxVarkImage(QWidget* parent = nullptr);

    void Initialize();
    void Przerysuj();

    void SetSwitchValue(double value);
    void SetAbovePicture(const QPixmap& picture);
    void SetBelowPicture(const QPixmap& picture);
    [[nodiscard]] double GetSwitchValue() const { return vvSwitchValue_; }

private:
    double vvSwitchValue_ = 0;
    QPixmap vvAbovePicture_;
    QPixmap vvBelowPicture_;
};
