#include "TIlxVarkCheckBox.h"

TIlxVarkCheckBox::TIlxVarkCheckBox(QWidget* parent) : TIlxVarkTwoState<QCheckBox>(parent, 1, true) {
    connect(this, &QCheckBox::stateChanged, this, [this](int) { OnClickEvent(); });
}
