#pragma once

#include "TIlxVarkKitEvents.h"
#include "TIlxVarkPicture.h"

/// A picture that sets one value of a parameter to its own value on a click, and shows
/// whether the parameter holds that value.
class TIlxVarkImageSetSwitch : public TIlxVarkPicture {
public:
    explicit TIlxVarkImageSetSwitch(QWidget* parent = nullptr);

    void Initialize();
    void Process();
    /// The equal picture when the parameter holds the value, else the not-equal picture;
    /// unbound with a source, the not-equal picture; without a source, nothing changes.
    void Przerysuj();

    void SetLang(TIlxVarkLangTranslator* translator);
    void SetHintTranslate(const std::string& key);
    void SetParameterNumber(int number);
    void SetParameterScalarIndex(int index);
    /// The switch's own value; writes nothing.
    void SetValue(double value);
    void SetValueOnClick(bool set) { vvSetValueOnClick_ = set; }
    void SetPictureWhenEqualValue(const QPixmap& picture);
    void SetPictureWhenNotEqualValue(const QPixmap& picture);

    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    [[nodiscard]] double GetValue() const { return vvValue_; }
    [[nodiscard]] bool GetValueOnClick() const { return vvSetValueOnClick_; }
    [[nodiscard]] bool IsBound() const { return handler_ != nullptr; }

    /// A click: `vvOnValueSet` may veto or replace the value (a replacement becomes the
    /// switch's own value), then the value is written.
    void OnClickEvent();

    TVarkValueSetEvent vvOnValueSet;
    TNotifyEvent OnClickVV;

protected:
    void Clicked() override { OnClickEvent(); }

private:
    TAVirtualVarkScalarParam* handler_ = nullptr;
    int vvParameterNumber_ = 0;
    int vvParameterScalarIndex_ = 0;
    bool vvSetValueOnClick_ = true;
    double vvValue_ = 0;
    QPixmap vvPictureWhenEqualValue_;
    QPixmap vvPictureWhenNotEqualValue_;
    TIlxVarkAvailability availability_;
};
