#pragma once

#include "TDraw3D.h"
#include "TIlxVarkContainer.h"

/// A 3-D drawing surface that shows only when the model has its parameter (when told to
/// hide without it). No binding source collects it: whoever places one initialises and
/// processes it.
class TIlxVarkDraw3D : public TIlxVarkContainer<TIlxVarkDraw3D, TDraw3D> {
public:
    explicit TIlxVarkDraw3D(QWidget* parent = nullptr) : TIlxVarkContainer(parent) {}

protected:
    void ApplyCaption(const QString& caption) override { setWindowTitle(caption); }
};
