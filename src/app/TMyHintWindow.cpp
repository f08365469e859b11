#include "TMyHintWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

// An icon whose image is asked of the style only when the icon is first measured or drawn.
class TOnDemandIconEngine final : public QIconEngine {
public:
    explicit TOnDemandIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // As a pixmap icon paints itself: its pixmap for the field in device pixels, drawn over it.
        const QPaintDevice* device = painter->device();
        const qreal ratio = device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The icon's own pixmap for a size is its actual size for that size, in device pixels
        // as this engine is asked.
        return Icon().pixmap(size, 1.0, mode, state).size();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("TOnDemandIconEngine"); }
    QIconEngine* clone() const override { return new TOnDemandIconEngine(*this); }

private:
    const QIcon& Icon() {
        if (!icon_) {
            icon_ = make_();
        }
        return *icon_;
    }

    std::function<QIcon()> make_;
    std::optional<QIcon> icon_;
};

// The application's style with the hint delay of the program.
class THintDelayStyle final : public QProxyStyle {
public:
    // Every menu bar makes its overflow button with this icon, though the button shows only
    // when the menus do not fit; reading the icon's image would make the main window wait
    // for the image format plugins, which a thread loads while the window is built.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
        if (icon != SP_ToolBarHorizontalExtensionButton || option != nullptr) {
            return QProxyStyle::standardIcon(icon, option, widget);
        }
        const QPointer<const QProxyStyle> style(this);
        const QPointer<const QWidget> owner(widget);
        return QIcon(new TOnDemandIconEngine([style, owner, icon] {
            return style ? style->QProxyStyle::standardIcon(icon, nullptr, owner) : QIcon();
        }));
    }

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
        QApplication::setStyle(MakeStyle());
        application->installEventFilter(this);
    }
}

TMyHintWindow::~TMyHintWindow() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

QStyle* TMyHintWindow::MakeStyle() {
    return new THintDelayStyle;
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
