#include "TMyHintWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

// The application's style with the hint delay of the program.
class THintDelayStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return TMyHintWindow::kHintPauseMs;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TMyHintWindow::TMyHintWindow() {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setStyle(new THintDelayStyle);
        application->installEventFilter(this);
    }
}

TMyHintWindow::~TMyHintWindow() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

int TMyHintWindow::HintWidth(int maxWidth, const QFontMetrics& metrics) {
    return std::min(maxWidth, metrics.horizontalAdvance(QString::fromLatin1(kReferenceText)));
}

QString TMyHintWindow::WrapHint(const QString& hint, int width, const QFontMetrics& metrics) {
    QStringList lines;
    for (const QString& paragraph : hint.split('\n')) {
        QString line;
        for (const QString& word : paragraph.split(' ')) {
            const QString longer = line.isEmpty() ? word : line + ' ' + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines.append(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines.append(line);
    }
    return lines.join('\n');
}

void TMyHintWindow::ShowHint(QWidget* widget, const QPoint& globalPos) {
    const QFontMetrics metrics(QToolTip::font());
    const QScreen* screen = widget->screen();
    const int available = screen != nullptr ? screen->availableGeometry().width() : 1 << 16;
    const QString text = WrapHint(widget->toolTip(), HintWidth(available, metrics), metrics);
    QToolTip::showText(globalPos, text, widget, {}, kHintHidePauseMs);
}

bool TMyHintWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->toolTip().isEmpty()) {
        return false;
    }
    ShowHint(widget, static_cast<QHelpEvent*>(event)->globalPos());
    return true;
}
