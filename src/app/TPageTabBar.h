#pragma once

#include <QColor>
#include <QTabBar>

#include <functional>

class QPainter;

/// The page buttons of the main window: 30 high, each filled with the colour its window
/// gives it and captioned in the middle. While the window refuses page changes, clicks,
/// keys and the mouse wheel leave the page as it is.
class TPageTabBar : public QTabBar {
public:
    static constexpr int kTabHeight = 30;

    explicit TPageTabBar(QWidget* parent = nullptr);

    /// The colour of the button at an index; without it every button has the brush colour.
    std::function<QColor(int index)> TabColour;
    /// Whether the user may change the page now; without it he always may.
    std::function<bool()> AllowChange;

    /// Writes the text in the middle of the rectangle, clipped to it.
    static void DrawCentredText(QPainter& painter, const QString& text, const QRect& rect);

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    [[nodiscard]] bool ChangeAllowed() const { return !AllowChange || AllowChange(); }
};
