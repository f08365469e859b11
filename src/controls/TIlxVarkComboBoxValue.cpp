/*
 * Takes the combo box's font and text colour at construction, so later changes to the box do not
 * reach existing items.
 */
#include "TIlxVarkComboBoxValue.h"

#include "TIlxVarkComboBox_2wer.h"

#include <utility>

TIlxVarkComboBoxValue::TIlxVarkComboBoxValue(TIlxVarkComboBox_2wer* owner, TAVirtualVarkScalarParam* handler,
                                             QString text, double value)
    : Font(owner->font()), FontColor(owner->palette().color(QPalette::Text)), owner_(owner),
      handler_(handler), text_(std::move(text)), value_(value) {}
