#pragma once

#include <QGraphicsEffect>
#include <QPixmap>

/// Paints the chart's own items (background, grid, axes, numbers, title) from one picture of
/// them, made again only when one of them changes. The live traces lie over the chart as
/// items of their own and change five times a second; without the picture every change of
/// theirs would paint every grid line and number beneath them anew. The first paint after a
/// change of the chart itself paints its items straight onto the screen's image instead:
/// a picture of a large chart is megabytes of memory taken afresh, which made the first
/// paint of a recording just opened wait twice as long; the next paint makes the picture.
class TOscChartLayer : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    /// How often the picture was made.
    [[nodiscard]] int Pictures() const { return pictures_; }
    /// How often the chart's items were painted without the picture, after a change of theirs.
    [[nodiscard]] int PaintsWithoutPicture() const { return paintsWithoutPicture_; }

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    /// The last picture made: Qt's cache drops it as soon as the chart changes, and handing its
    /// megabytes back to the system took as long as laying out the chart anew. Kept here, it
    /// goes once the paint of what replaced it is done.
    QPixmap picture_;
    qint64 pictureKey_ = 0;
    int pictures_ = 0;
    int paintsWithoutPicture_ = 0;
    /// The chart's items changed since they were last painted.
    bool changed_ = true;
};
