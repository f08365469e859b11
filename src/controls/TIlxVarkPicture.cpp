/*
 * Hands the label its pixmap, replaces an existing tooltip with its translation and turns mouse
 * releases into Clicked calls.
 */
#include "TIlxVarkPicture.h"

#include <QMouseEvent>

TIlxVarkPicture::TIlxVarkPicture(QWidget* parent) : QLabel(parent) {}

void TIlxVarkPicture::ShowPicture(const QPixmap& picture) {
    picture_ = picture;
    setPixmap(picture_);
}

void TIlxVarkPicture::TranslateHint() {
    QString text;
    if (!toolTip().isEmpty() && Translation(vvHintTranslate_, text)) {
        setToolTip(text);
    }
}

void TIlxVarkPicture::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released there does not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Clicked();
    }
}
