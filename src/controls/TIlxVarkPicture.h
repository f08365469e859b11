#pragma once

#include "TIlxVarkBinding.h"

#include <QLabel>
#include <QPixmap>

/// What the bound pictures share: a label that shows one of its own pictures and reports a
/// click of the left mouse button.
class TIlxVarkPicture : public QLabel, public TIlxVarkBinding {
public:
    /// The picture shown now.
    [[nodiscard]] const QPixmap& GetPicture() const { return picture_; }

protected:
    explicit TIlxVarkPicture(QWidget* parent);

    void ShowPicture(const QPixmap& picture);
    /// Translates the hint key when the picture already has a hint.
    void TranslateHint();
    virtual void Clicked() {}
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
};
