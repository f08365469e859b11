#pragma once

#include "TPageTabBar.h"

#include <QKeyEvent>
#include <QTabWidget>

/// The main window's page control: a tab widget over the painted page buttons, whose
/// keyboard page switching obeys the buttons' permission too.
class TPageControl : public QTabWidget {
public:
    explicit TPageControl(QWidget* parent = nullptr) : QTabWidget(parent), bar_(new TPageTabBar(this)) {
        setTabBar(bar_);
    }

    [[nodiscard]] TPageTabBar* PageTabBar() const { return bar_; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (bar_->AllowChange && !bar_->AllowChange()) {
            event->ignore();
            return;
        }
        QTabWidget::keyPressEvent(event);
    }

private:
    TPageTabBar* bar_;
};
