#pragma once

#include "TIlxVarkPicture.h"

/// A picture that shows whether one value of a parameter has reached a threshold: the above
/// picture from the switch value on, the below picture under it.
class TIlxVarkImage : public TIlxVarkPicture {
public:
    explicit TIlxVarkImage(QWidget* parent = nullptr);

    void Initialize();
    void Process();
    void Przerysuj();

    void SetLang(TIlxVarkLangTranslator* translator);
    void SetHintTranslate(const std::string& key);
    void SetParameterNumber(int number);
    void SetParameterScalarIndex(int index);
    /// Writes the value to the parameter when bound; an unbound picture ignores it.
    void SetValue(double value);
    void SetSwitchValue(double value);
    void SetAbovePicture(const QPixmap& picture);
    void SetBelowPicture(const QPixmap& picture);

    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    [[nodiscard]] double GetValue() const { return vvParameterValue_; }
    [[nodiscard]] double GetSwitchValue() const { return vvSwitchValue_; }
    [[nodiscard]] bool IsBound() const { return handler_ != nullptr; }

private:
    TAVirtualVarkScalarParam* handler_ = nullptr;
    int vvParameterNumber_ = 0;
    int vvParameterScalarIndex_ = 0;
    double vvParameterValue_ = 0;
    double vvSwitchValue_ = 0;
    QPixmap vvAbovePicture_;
    QPixmap vvBelowPicture_;
    TIlxVarkAvailability availability_;
};
