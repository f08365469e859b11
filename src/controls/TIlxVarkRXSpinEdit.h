#pragma once

#include "TIlxVarkBound.h"
#include "TIlxVarkKitEvents.h"

#include <QDoubleSpinBox>

/// A numeric editor bound to one value of a parameter. The editor has its own limits
/// (`MinValue`, `MaxValue`; equal limits mean none) and step (`Increment`); every button and
/// key ends with the display redrawn from the parameter, clamped to the editor's limits, and
/// a shown value that differs from the parameter's written back to it. A value is never
/// written when it equals the parameter's, so a key that changes nothing leaves the
/// controller's setting alone.
///
/// The editor holds the parameter's exact value (`GetValue`) and steps from it; the text
/// shows it rounded to `Decimal` places, or to as many as the parameter's resolution needs
/// when that is more, with the decimal comma (a typed point is taken as a comma). Enter
/// writes only a value the user typed: the text shown is a rounding, never a setting.
class TIlxVarkRXSpinEdit : public TIlxVarkScalarBound<TIlxVarkRXSpinEdit, QDoubleSpinBox> {
public:
    // Any number and index are taken; a change of language also redraws.
    static constexpr bool kAcceptsNegativeNumbers = true;
    static constexpr bool kRedrawOnLang = true;

    explicit TIlxVarkRXSpinEdit(QWidget* parent = nullptr);

    void Initialize();
    /// Shows the parameter's value (the stored value when unbound), clamped to the limits.
    void Przerysuj();

    // The editor's own settings.
    void SetMinValue(double value);
    void SetMaxValue(double value);
    [[nodiscard]] double GetMinValue() const { return minValue_; }
    [[nodiscard]] double GetMaxValue() const { return maxValue_; }
    void SetIncrement(double increment) { setSingleStep(increment); }
    [[nodiscard]] double GetIncrement() const { return singleStep(); }
    /// The decimals shown at the least; a finer parameter resolution shows more.
    void SetDecimal(int decimals);
    [[nodiscard]] int GetDecimal() const { return decimal_; }
    /// Whether text may be typed; the buttons and keys work either way.
    void SetEditorEnabled(bool enabled);
    [[nodiscard]] bool GetEditorEnabled() const;

    /// Up, down and the page keys move the parameter by its own step instead of the editor's.
    void SetIncrementByVark(bool byVark);
    void SetPageUpDownIncrement(double increment) { vvPageUpDownIncrement_ = increment; }

    [[nodiscard]] bool GetIncrementByVark() const { return vvIncrementByVark_; }
    [[nodiscard]] double GetPageUpDownIncrement() const { return vvPageUpDownIncrement_; }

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
    [[nodiscard]] QString textFromValue(double value) const override;
    [[nodiscard]] double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    /// The wheel steps only the editor that has the focus; over any other it scrolls the window.
    void wheelEvent(QWheelEvent* event) override;

private:
    void ApplyRange();
    /// The decimals of the text: the window's, or more where the parameter's resolution needs them.
    void ApplyDecimals();
    /// The held value moved by the editor's step, within the editor's limits.
    [[nodiscard]] double Stepped(double by) const;
    /// A button: `editorValue` is the held value moved by the editor's step.
    void ButtonClick(bool up, double editorValue);
    void StepByVark(bool up, int times);
    void WriteIfDifferent(double value);
    /// What every button and key ends with: the veto, the redraw and the write-back.
    void FinishWrite(double old);

    double minValue_ = 0;
    double maxValue_ = 0;
    bool vvIncrementByVark_ = false;
    double vvPageUpDownIncrement_ = 10;
    int decimal_ = 0;
    /// The user typed into the text since the last redraw.
    bool typed_ = false;
};
