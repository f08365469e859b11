#include "TOscChartLayer.h"

#include "AfterPaints.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <utility>

namespace {

/// Room in Qt's pixmap cache for the style's own small pixmaps beside the picture (Qt's own
/// default limit).
constexpr int kStyleRoomKb = 10240;

} // namespace

void TOscChartLayer::sourceChanged(ChangeFlags flags) {
    if (flags & (SourceInvalidated | SourceBoundingRectChanged)) {
        changed_ = true;
    }
}

void TOscChartLayer::draw(QPainter* painter) {
    if (changed_) {
        if (!picture_.isNull()) {
            RunAfterPaints(this, [old = std::exchange(picture_, QPixmap())] {});
        }
        changed_ = false;
        ++paintsWithoutPicture_;
        drawSource(painter);
        return;
    }
    // In the device's own pixels, so that the picture is the very one the items paint.
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    picture_ = picture;
    if (picture.cacheKey() != pictureKey_) {
        pictureKey_ = picture.cacheKey();
        ++pictures_;
        // Qt keeps the picture in its pixmap cache, which drops what does not fit: a picture
        // of a large chart would be made anew for every paint of the traces.
        const qint64 pictureKb =
            static_cast<qint64>(picture.width()) * picture.height() * picture.depth() / 8 / 1024;
        if (QPixmapCache::cacheLimit() < pictureKb + kStyleRoomKb) {
            QPixmapCache::setCacheLimit(static_cast<int>(pictureKb + kStyleRoomKb));
        }
    }
    const QTransform transform = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(offset, picture);
    painter->setWorldTransform(transform);
}
