#pragma once

#include "TIlxVarkBinding.h"

#include <QLabel>

/// A label that shows one value of a parameter as a number, formatted by a three-section
/// pattern ("0.00;-0.00;0.00" unless set).
class TIlxVarkLabelValue : public QLabel, public TIlxVarkBinding {
public:
    explicit TIlxVarkLabelValue(QWidget* parent = nullptr);

    void Initialize();
    /// Redraws when the parameter changed in the model's last cycle.
    void Process();
    /// Shows the parameter's value, or the stored value when unbound.
    void Przerysuj();

    void SetLang(TIlxVarkLangTranslator* translator);
    void SetHintTranslate(const std::string& key);
    void SetParameterNumber(int number);
    void SetParameterScalarIndex(int index);
    /// Writes the value to the parameter when bound; an unbound label ignores it.
    void SetValue(double value);
    void SetFloatFormat(const std::string& format);

    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    [[nodiscard]] int GetParameterScalarIndex() const { return vvParameterScalarIndex_; }
    [[nodiscard]] double GetValue() const { return vvParameterValue_; }
    [[nodiscard]] const std::string& GetFloatFormat() const { return vvFloatFormat_; }
    [[nodiscard]] bool IsBound() const { return handler_ != nullptr; }

private:
    std::string vvFloatFormat_ = "0.00;-0.00;0.00";
    int vvParameterNumber_ = 0;
    int vvParameterScalarIndex_ = 0;
    double vvParameterValue_ = 0;
    TAVirtualVarkScalarParam* handler_ = nullptr;
    TIlxVarkAvailability availability_;
};
