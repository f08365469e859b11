#pragma once

#include <QFrame>
#include <QString>

/// A panel: a raised frame that holds other controls and shows a caption in its middle.
class TPanel : public QFrame {
    Q_OBJECT

public:
    explicit TPanel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    [[nodiscard]] const QString& GetCaption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};
