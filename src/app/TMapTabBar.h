#pragma once

#include <QTabBar>

/// The sub-tabs of the maps page: each as wide as its caption with a little room, so that
/// all of them stand whole side by side above the chart at the program's own window size.
class TMapTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override {
        return {fontMetrics().horizontalAdvance(tabText(index)) + kRoom, QTabBar::tabSizeHint(index).height()};
    }

private:
    static constexpr int kRoom = 16;
};
