/*
 * Writes through OnClickEvent only on becoming checked; the button being cleared stays silent.
 */
#include "TIlxVarkRadioButton.h"

TIlxVarkRadioButton::TIlxVarkRadioButton(QWidget* parent) : TIlxVarkTwoState(parent, 0, false) {
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            OnClickEvent();
        }
    });
}
