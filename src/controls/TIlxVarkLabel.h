#pragma once

#include "TIlxVarkBound.h"

#include <QLabel>

/// A label whose caption and hint come from text keys; it binds no parameter.
class TIlxVarkLabel : public TIlxVarkBound<TIlxVarkLabel, QLabel> {
public:
    explicit TIlxVarkLabel(QWidget* parent = nullptr);

    /// Translates the caption key; the hint key only when the label shows hints of its own.
    void Initialize();
    void Process() {}

    /// The label shows a hint of its own (off by default: a label keeps its designed hint).
    void SetShowHint(bool show) { showHint_ = show; }
    [[nodiscard]] bool GetShowHint() const { return showHint_; }

private:
    bool showHint_ = false;
};
