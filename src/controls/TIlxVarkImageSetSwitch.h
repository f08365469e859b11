#pragma once

#include "TIlxVarkBound.h"
#include "TIlxVarkKitEvents.h"
#include "TIlxVarkPictureLabel.h"

/// A picture that sets one value of a parameter to its own value on a click, and shows
/// whether the parameter holds that value.
class TIlxVarkImageSetSwitch : public TIlxVarkScalarBound<TIlxVarkImageSetSwitch, TIlxVarkPictureLabel> {
public:
    explicit TIlxVarkImageSetSwitch(QWidget* parent = nullptr);

    void Initialize();
    /// The equal picture when the parameter holds the value, else the not-equal picture;
    /// unbound with a source, the not-equal picture; without a source, nothing changes.
    void Przerysuj();

    /// The switch's own value; unlike the other controls' `SetValue` it writes nothing.
    void SetValue(double value);
    [[nodiscard]] double GetValue() const { return vvValue_; }
    void SetValueOnClick(bool set) { vvSetValueOnClick_ = set; }
    [[nodiscard]] bool GetValueOnClick() const { return vvSetValueOnClick_; }
    void SetPictureWhenEqualValue(const QPixmap& picture);
    void SetPictureWhenNotEqualValue(const QPixmap& picture);

    /// A click: `vvOnValueSet` may veto or replace the value (a replacement becomes the
    /// switch's own value), then the value is written.
    void OnClickEvent();

    TVarkValueSetEvent vvOnValueSet;
    TNotifyEvent OnClickVV;

protected:
    void Clicked() override { OnClickEvent(); }

private:
    bool vvSetValueOnClick_ = true;
    double vvValue_ = 0;
    QPixmap vvPictureWhenEqualValue_;
    QPixmap vvPictureWhenNotEqualValue_;
};
