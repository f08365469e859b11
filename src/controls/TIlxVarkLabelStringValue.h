#pragma once

#include "TIlxVarkBound.h"

#include <QLabel>

class TAVirtualVarkParamHandler;
class TAVirtualVarkParamWithString;

/// A label that shows the text of a parameter's current value.
class TIlxVarkLabelStringValue : public TIlxVarkBound<TIlxVarkLabelStringValue, QLabel> {
public:
    explicit TIlxVarkLabelStringValue(QWidget* parent = nullptr);

    void Initialize();
    void Process();
    /// The parameter whose change `Process` redraws on; null when bound to nothing.
    [[nodiscard]] const TAVirtualVarkParamHandler* WatchedParam() const { return changeHandler_; }
    /// Redraws the current text, changed or not, when bound.
    void Redraw();
    /// Shows the parameter's text; unbound, the caption stays as it is.
    void Przerysuj();

    void SetParameterNumber(int number);
    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    [[nodiscard]] bool IsBound() const { return textHandler_ != nullptr; }

private:
    TAVirtualVarkParamWithString* textHandler_ = nullptr;
    TAVirtualVarkParamHandler* changeHandler_ = nullptr;
    int vvParameterNumber_ = 0;
    TIlxVarkAvailability availability_;
};
