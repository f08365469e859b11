#pragma once

#include "TIlxVarkCheckBox.h"

/// A check box that keeps the state the user gave it while it is disabled: disabling shows
/// it unchecked, enabling shows the remembered state again. The injection-time columns use
/// it for cylinders 2..8, whose series all hide while box 1 of the column is grey.
class TZmienionyCheckBox : public TIlxVarkCheckBox {
public:
    explicit TZmienionyCheckBox(QWidget* parent = nullptr);

    /// An enabled box first remembers its state; then the box shows the remembered state
    /// when enabled and unchecked when disabled. A change of state takes the click path.
    virtual void SetEnabled(bool value);
    [[nodiscard]] virtual Qt::CheckState GetRememberedState() const { return remembered_; }
    /// Stores the state, and shows it at once when the box is enabled.
    virtual void SetRememberedState(Qt::CheckState state);

private:
    Qt::CheckState remembered_ = Qt::Unchecked;
};
