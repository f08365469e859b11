#include "TZmienionyCheckBox.h"

namespace {

// The box's own enabled state: a box inside a disabled window still counts as enabled.
bool OwnEnabled(const QWidget& box) {
    return !box.testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

TZmienionyCheckBox::TZmienionyCheckBox(QWidget* parent) : TIlxVarkCheckBox(parent) {}

void TZmienionyCheckBox::SetEnabled(bool value) {
    if (OwnEnabled(*this)) {
        remembered_ = checkState();
    }
    setEnabled(value);
    setCheckState(value ? remembered_ : Qt::Unchecked);
}

void TZmienionyCheckBox::SetRememberedState(Qt::CheckState state) {
    remembered_ = state;
    if (OwnEnabled(*this)) {
        setCheckState(state);
    }
}
