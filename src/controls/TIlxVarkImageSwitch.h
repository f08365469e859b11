#pragma once

#include "TIlxVarkBound.h"
#include "TIlxVarkKitEvents.h"
#include "TIlxVarkPictureLabel.h"

/// A picture that toggles one value of a parameter between two values: picture 1 for value
/// 1, picture 2 for value 2 (picture 2 when both are equal); a click writes the other value.
class TIlxVarkImageSwitch : public TIlxVarkScalarBound<TIlxVarkImageSwitch, TIlxVarkPictureLabel> {
public:
    explicit TIlxVarkImageSwitch(QWidget* parent = nullptr);

    void Initialize();
    /// Shows the picture of the parameter's value; a value equal to neither leaves it.
    void Przerysuj();

    void SetValue1(double value);
    void SetValue2(double value);
    void SetValue1Picture(const QPixmap& picture);
    void SetValue2Picture(const QPixmap& picture);
    [[nodiscard]] const QPixmap& GetValue1Picture() const { return vvValue1Picture_; }
    [[nodiscard]] const QPixmap& GetValue2Picture() const { return vvValue2Picture_; }

    /// Without a current value (a lost link, no live answer yet) the switch shows no picture
    /// and a click writes nothing: what it would switch from is not known.
    void SetNoCurrentValue(bool none);
    [[nodiscard]] bool HasNoCurrentValue() const { return noCurrentValue_; }

    /// A click: the parameter at value 1 gets value 2 and the other way round; at neither
    /// value, or unbound, nothing is written.
    void OnClickEvent();

    TVarkValueSetEvent vvOnValueSet;
    TNotifyEvent OnClickVV;

protected:
    void Clicked() override { OnClickEvent(); }

private:
    double vvValue1_ = 0;
    double vvValue2_ = 0;
    QPixmap vvValue1Picture_;
    QPixmap vvValue2Picture_;
    bool noCurrentValue_ = false;
};
