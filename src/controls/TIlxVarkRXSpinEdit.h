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
    void SetDecimal(int decimals) { setDecimals(decimals); }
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
    void keyPressEvent(QKeyEvent* event) override;
    /// The wheel steps only the editor that has the focus; over any other it scrolls the window.
    void wheelEvent(QWheelEvent* event) override;

private:
    void ApplyRange();
    void ButtonClick(bool up);
    void StepByVark(bool up, int times);
    void WriteIfDifferent(double value);
    /// What every button and key ends with: the veto, the redraw and the write-back.
    void FinishWrite(double old);

    double minValue_ = 0;
    double maxValue_ = 0;
    bool vvIncrementByVark_ = false;
    double vvPageUpDownIncrement_ = 10;
};
