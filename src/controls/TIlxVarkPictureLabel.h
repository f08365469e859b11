#pragma once

#include <QLabel>
#include <QPixmap>

/// The Qt base of the bound pictures: a label that shows one picture and reports a click of
/// the left mouse button.
class TIlxVarkPictureLabel : public QLabel {
public:
    /// The picture shown now.
    [[nodiscard]] const QPixmap& GetPicture() const { return picture_; }

protected:
    explicit TIlxVarkPictureLabel(QWidget* parent) : QLabel(parent) {}

    void ShowPicture(const QPixmap& picture);
    virtual void Clicked() {}
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
};
