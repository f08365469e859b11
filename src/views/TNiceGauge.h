#pragma once

#include "TNotifyEvent.h"

#include <QColor>
#include <QWidget>

/// The engine-load gauge: a horizontal bar from `MinValue` to `MaxValue` (0..100 unless set)
/// in the fore colour over the back colour, with the percentage written across it. A click
/// calls `OnClick`.
class TNiceGauge : public QWidget {
public:
    explicit TNiceGauge(QWidget* parent = nullptr);

    /// Clamped to the gauge's range.
    void SetProgress(int progress);
    [[nodiscard]] int GetProgress() const { return progress_; }
    void SetRange(int minValue, int maxValue);
    /// The filled share, 0..100 whole percent.
    [[nodiscard]] int GetPercentDone() const;
    /// Without a current value the gauge shows only its background, no bar and no text.
    void SetNoCurrentValue(bool none);
    [[nodiscard]] bool HasNoCurrentValue() const { return noCurrentValue_; }
    void SetForeColor(const QColor& color);
    [[nodiscard]] const QColor& GetForeColor() const { return foreColor_; }
    void SetBackColor(const QColor& color);
    [[nodiscard]] const QColor& GetBackColor() const { return backColor_; }

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
    bool noCurrentValue_ = false;
    QColor foreColor_ = Qt::black;
    QColor backColor_ = Qt::white;
};
