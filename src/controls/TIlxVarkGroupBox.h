#pragma once

#include "TIlxVarkContainer.h"

#include <QGroupBox>

/// A group box that shows its contents only when the model has its parameter (when told
/// to hide without it).
class TIlxVarkGroupBox : public TIlxVarkContainer<TIlxVarkGroupBox, QGroupBox> {
public:
    explicit TIlxVarkGroupBox(QWidget* parent = nullptr) : TIlxVarkContainer(parent) {}

    /// Stores any number; a negative one is never found.
    void SetParameterNumber(int number) { StoreParameterNumber(number); }

protected:
    void ApplyCaption(const QString& caption) override { setTitle(caption); }
};
