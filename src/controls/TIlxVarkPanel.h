#pragma once

#include "TIlxVarkContainer.h"
#include "TPanel.h"

/// A panel that shows its contents only when the model has its parameter (when told to
/// hide without it).
class TIlxVarkPanel : public TIlxVarkContainer<TIlxVarkPanel, TPanel> {
public:
    explicit TIlxVarkPanel(QWidget* parent = nullptr) : TIlxVarkContainer(parent) {}

protected:
    void ApplyCaption(const QString& caption) override { SetCaption(caption); }
};
