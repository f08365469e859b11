#pragma once

#include "TIlxVarkTwoState.h"

#include <QCheckBox>

/// A check box bound to one value of a parameter (checked value 1, unchecked 0 unless set).
/// Every change of state that is not its own redraw, by a click or by code, writes; the grey
/// state of a box that allows it writes the unchecked value.
class TIlxVarkCheckBox : public TIlxVarkTwoState<TIlxVarkCheckBox, QCheckBox> {
public:
    explicit TIlxVarkCheckBox(QWidget* parent = nullptr);
};
