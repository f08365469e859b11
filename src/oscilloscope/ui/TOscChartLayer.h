#pragma once

#include <QGraphicsEffect>

/// Paints the chart's own items (background, grid, axes, numbers, title) from one picture of
/// them, made again only when one of them changes. The live traces lie over the chart as
/// items of their own and change five times a second; without the picture every change of
/// theirs would paint every grid line and number beneath them anew.
class TOscChartLayer : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    /// How often the picture was made.
    [[nodiscard]] int Pictures() const { return pictures_; }

protected:
    void draw(QPainter* painter) override;

private:
    qint64 pictureKey_ = 0;
    int pictures_ = 0;
};
