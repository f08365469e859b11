#pragma once

#include <QColor>
#include <QWidget>

/// A painted shape: a circle filled with its brush colour and drawn with a thin dark pen,
/// as large as the control allows (the lamps of the switch panel and its pictures).
class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent = nullptr);

    void SetBrushColor(const QColor& color);
    [[nodiscard]] const QColor& GetBrushColor() const { return brushColor_; }
    /// The outline; black and one pixel wide unless set (width 0 draws the thinnest line).
    void SetPen(const QColor& color, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor brushColor_ = Qt::white;
    QColor penColor_ = Qt::black;
    int penWidth_ = 1;
};
