/*
 * Draws the pixmap it is given and calls Clicked for a left release that ends inside the label.
 */
#include "TIlxVarkPictureLabel.h"

#include <QMouseEvent>

void TIlxVarkPictureLabel::ShowPicture(const QPixmap& picture) {
    picture_ = picture;
    setPixmap(picture_);
}

void TIlxVarkPictureLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Clicked();
    }
}
