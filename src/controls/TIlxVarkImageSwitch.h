#pragma once

#include "TIlxVarkKitEvents.h"
#include "TIlxVarkPicture.h"

/// A picture that toggles one value of a parameter between two values: picture 1 for value
/// 1, picture 2 for value 2 (picture 2 when both are equal); a click writes the other value.
class TIlxVarkImageSwitch : public TIlxVarkPicture {
public:
    explicit TIlxVarkImageSwitch(QWidget* parent = nullptr);

    void Initialize();
    void Process();
    /// Shows the picture of the parameter's value; a value equal to neither leaves it.
    void Przerysuj();

    void SetLang(TIlxVarkLangTranslator* translator);
    void SetHintTranslate(const std::string& key);
    void SetParameterNumber(int number);
    void SetParameterScalarIndex(int index);
    /// Writes the value to the parameter when bound; an unbound switch ignores it.
    void SetValue(double value);
    void SetValue1(double value);
    void SetValue2(double value);
    void SetValue1Picture(const QPixmap& picture);
    void SetValue2Picture(const QPixmap& picture);

    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    [[nodiscard]] double GetValue() const { return vvParameterValue_; }
    [[nodiscard]] bool IsBound() const { return handler_ != nullptr; }

    /// A click: the parameter at value 1 gets value 2 and the other way round; at neither
    /// value nothing is written.
    void OnClickEvent();

    TVarkValueSetEvent vvOnValueSet;
    TNotifyEvent OnClickVV;

protected:
    void Clicked() override { OnClickEvent(); }

private:
    TAVirtualVarkScalarParam* handler_ = nullptr;
    int vvParameterNumber_ = 0;
    int vvParameterScalarIndex_ = 0;
    double vvParameterValue_ = 0;
    double vvValue1_ = 0;
    double vvValue2_ = 0;
    QPixmap vvValue1Picture_;
    QPixmap vvValue2Picture_;
    TIlxVarkAvailability availability_;
};
