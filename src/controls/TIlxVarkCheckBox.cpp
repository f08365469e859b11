/*
 * Routes each stateChanged signal, whatever the new state, into the shared two-state handling.
 */
#include "TIlxVarkCheckBox.h"

TIlxVarkCheckBox::TIlxVarkCheckBox(QWidget* parent) : TIlxVarkTwoState(parent, 1, true) {
    connect(this, &QCheckBox::stateChanged, this, [this](int) { OnClickEvent(); });
}
