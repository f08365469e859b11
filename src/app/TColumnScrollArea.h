#pragma once

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

/// A column that scrolls up and down where the window is too low for it, and is as wide as
/// its content plus the scroll bar while it is too low, so that the bar never covers or cuts
/// the column's content.
class TColumnScrollArea : public QScrollArea {
public:
    explicit TColumnScrollArea(QWidget* parent = nullptr) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    /// The column's content; its width follows the content's as the language or the model
    /// changes it.
    void SetColumn(QWidget* content) {
        setWidget(content);
        content->installEventFilter(this);
    }

    [[nodiscard]] QSize sizeHint() const override { return {ColumnWidth(), QScrollArea::sizeHint().height()}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {ColumnWidth(), 0}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        if (TooLow() != tooLow_) {
            tooLow_ = TooLow();
            updateGeometry();
        }
    }

private:
    [[nodiscard]] bool TooLow() const {
        return widget() != nullptr && widget()->minimumSizeHint().height() > height() - 2 * frameWidth();
    }

    [[nodiscard]] int ColumnWidth() const {
        const int content =
            widget() != nullptr ? widget()->sizeHint().expandedTo(widget()->minimumSize()).width() : 0;
        return content + 2 * frameWidth() + (tooLow_ ? verticalScrollBar()->sizeHint().width() : 0);
    }

    bool tooLow_ = false;
};
