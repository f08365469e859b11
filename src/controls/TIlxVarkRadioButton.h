#pragma once

#include "TIlxVarkTwoState.h"

#include <QRadioButton>

/// A radio button bound to one value of a parameter (checked value 0 unless set). The
/// buttons of a group each carry their own checked value; only the button that becomes
/// checked writes, its own value.
class TIlxVarkRadioButton : public TIlxVarkTwoState<TIlxVarkRadioButton, QRadioButton> {
public:
    explicit TIlxVarkRadioButton(QWidget* parent = nullptr);
};
