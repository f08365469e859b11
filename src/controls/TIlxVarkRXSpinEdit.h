#pragma once

#include "TIlxVarkBinding.h"
#include "TIlxVarkKitEvents.h"

#include <QDoubleSpinBox>

/// A numeric editor bound to one value of a parameter. The editor has its own limits
/// (`MinValue`, `MaxValue`; equal limits mean none) and step (`Increment`); every button and
/// key ends with the display redrawn from the parameter, clamped to the editor's limits, and
/// a shown value that differs from the parameter's written back to it. A value is never
/// written when it equals the parameter's, so a key that changes nothing leaves the
/// controller's setting alone.
class TIlxVarkRXSpinEdit : public QDoubleSpinBox, public TIlxVarkBinding {
public:
    explicit TIlxVarkRXSpinEdit(QWidget* parent = nullptr);

    void Initialize();
    void Process();
    /// Shows the parameter's value (the stored value when unbound), clamped to the limits.
    void Przerysuj();

    // The editor's own settings.
    void SetMinValue(double value);
    void SetMaxValue(double value);
    [[nodiscard]] double GetMinValue() const { return minValue_; }
    [[nodiscard]] double GetMaxValue() const { return maxValue_; }
    void SetIncrement(double increment) { setSingleStep(increment); }
    [[nodiscard]] double GetIncrement() const { return singleStep(); }
    void SetDecimal(int decimals) { setDecimals(decimals); }
    /// Whether text may be typed; the buttons and keys work either way.
    void SetEditorEnabled(bool enabled);
    [[nodiscard]] bool GetEditorEnabled() const;

    // Binding.
    void SetLang(TIlxVarkLangTranslator* translator);
    void SetHintTranslate(const std::string& key);
    void SetParameterNumber(int number);
    void SetParameterScalarIndex(int index);
    /// Writes the value to the parameter when bound; an unbound editor ignores it.
    void SetValue(double value);
    /// Up, down and the page keys move the parameter by its own step instead of the editor's.
    void SetIncrementByVark(bool byVark);
    void SetPageUpDownIncrement(double increment) { vvPageUpDownIncrement_ = increment; }

    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    [[nodiscard]] int GetParameterScalarIndex() const { return vvParameterScalarIndex_; }
    [[nodiscard]] double GetValue() const { return vvParameterValue_; }
    [[nodiscard]] bool GetIncrementByVark() const { return vvIncrementByVark_; }
    [[nodiscard]] double GetPageUpDownIncrement() const { return vvPageUpDownIncrement_; }
    [[nodiscard]] bool IsBound() const { return handler_ != nullptr; }

    /// The up button, after the editor has added its step.
    void OnTopClickEvent();
    /// The down button, after the editor has taken its step off.
    void OnBottomClickEvent();
    /// Any key the editor receives, before the editor handles it (Qt key codes).
    void OnKeyDownEvent(int key);

    TVarkValueSetEvent vvOnValueSet;
    TNotifyEvent OnKeyDownVV;
    TNotifyEvent OnTopClickVV;
    TNotifyEvent OnBottomClickVV;

protected:
    void stepBy(int steps) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyRange();
    void ButtonClick(bool up);
    void StepByVark(bool up, int times);
    [[nodiscard]] double ParamValue() const;
    void WriteIfDifferent(double value);
    /// What every button and key ends with: the veto, the redraw and the write-back.
    void FinishWrite(double old);

    double minValue_ = 0;
    double maxValue_ = 0;
    int vvParameterNumber_ = 0;
    int vvParameterScalarIndex_ = 0;
    double vvParameterValue_ = 0;
    bool vvIncrementByVark_ = false;
    double vvPageUpDownIncrement_ = 10;
    TAVirtualVarkScalarParam* handler_ = nullptr;
    TIlxVarkAvailability availability_;
};
