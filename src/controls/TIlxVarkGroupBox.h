#pragma once

#include "TIlxVarkContainer.h"

#include <QGroupBox>

/// A group box that shows its contents only when the model has its parameter (when told
/// to hide without it). It keeps any number it is given, a negative one included.
class TIlxVarkGroupBox : public TIlxVarkContainer<TIlxVarkGroupBox, QGroupBox> {
public:
    static constexpr bool kKeepsNegativeNumbers = true;

    explicit TIlxVarkGroupBox(QWidget* parent = nullptr) : TIlxVarkContainer(parent) {}

protected:
    void ApplyCaption(const QString& caption) override { setTitle(caption); }
};
