#pragma once

#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>

/// The sub-tabs of the maps page: each as wide as its caption with a little room, drawn by
/// the bar itself with the caption centred, so that all of them stand whole side by side
/// above the chart at the program's own window size (the style's own tabs keep more room
/// than that width leaves).
class TMapTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override {
        return {fontMetrics().horizontalAdvance(tabText(index)) + kRoom, QTabBar::tabSizeHint(index).height()};
    }
    [[nodiscard]] QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            const QString caption = option.text;
            option.text.clear();
            style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);
            painter.setPen(palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled,
                                           QPalette::WindowText));
            painter.drawText(option.rect, Qt::AlignCenter, caption);
        }
    }

private:
    static constexpr int kRoom = 18;
};
