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

    /// Room for the whole caption at the panel's font, besides what the panel holds.
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QSize WithCaption(QSize size) const;

    QString caption_;
};
