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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor brushColor_ = Qt::white;
};
