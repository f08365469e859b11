#pragma once

#include <QObject>
#include <QString>

class QFontMetrics;
class QPoint;
class QStyle;
class QWidget;

/// The program's hints: every tool tip is shown for 8 s and wrapped at the width of a
/// reference text of five ten-digit groups, so long hints stay readable; the wake-up delay
/// is 800 ms. Lives as an event filter of the application while it exists.
class TMyHintWindow final : public QObject {
public:
    static constexpr int kHintHidePauseMs = 8000;
    static constexpr int kHintPauseMs = 800;
    static constexpr const char* kReferenceText = "1234567890 1234567890 1234567890 1234567890 1234567890";

    TMyHintWindow();
    ~TMyHintWindow() override;
    TMyHintWindow(const TMyHintWindow&) = delete;
    TMyHintWindow& operator=(const TMyHintWindow&) = delete;

    /// The program's style, which the hint window makes the application's.
    [[nodiscard]] static QStyle* MakeStyle();
    /// The width a hint wraps at: the smaller of the given maximum and the reference text.
    [[nodiscard]] static int HintWidth(int maxWidth, const QFontMetrics& metrics);
    /// The hint broken into lines of at most the width, at blanks; a word longer than the
    /// width keeps a line of its own. Line breaks of the text stay.
    [[nodiscard]] static QString WrapHint(const QString& hint, int width, const QFontMetrics& metrics);
    /// Shows the widget's hint at the position, wrapped, for the hide pause.
    static void ShowHint(QWidget* widget, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
