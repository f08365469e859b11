#include "TIlxVarkLabelValue.h"

#include "FormatFloat.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>

#include <cmath>

namespace {

// As Qt fills an automatically filled background: each rectangle of the region to paint.
void FillBackground(QPainter& painter, const QWidget& widget, const QPaintEvent& event) {
    const QBrush& brush = widget.palette().brush(widget.backgroundRole());
    for (const QRect& rect : event.region()) {
        painter.fillRect(rect, brush);
    }
}

} // namespace

TIlxVarkLabelValue::TIlxVarkLabelValue(QWidget* parent) : TIlxVarkScalarBound(parent) {}

void TIlxVarkLabelValue::Initialize() {
    LookUpScalar();
    if (IsBound() || vvParameterNumber_ == 0) {
        lost_ = false;
        shownModel_ = IsBound() ? Model() : nullptr;
    } else if (shownModel_ != nullptr && shownModel_ != Model()) {
        // The number shown was another model's: the model now bound has no such value. (A
        // parameter its own model withdrew keeps its last value, greyed.)
        vvParameterValue_ = 0.0;
        lost_ = true;
        shownModel_ = nullptr;
    }
    if (lost_) {
        ShowText(QString());
    }
    TranslateHint(this, true);
}

void TIlxVarkLabelValue::Przerysuj() {
    waiting_ = false;
    if (pace_ > 0) {
        shownBeat_ = Beat();
    }
    TakeParamValue();
    ShowText(noCurrentValue_ || lost_
                 ? QString()
                 : QString::fromStdString(FormatFloat(vvFloatFormat_, vvParameterValue_)));
}

void TIlxVarkLabelValue::Process() {
    if (handler_ != nullptr && handler_->IsChanged()) {
        waiting_ = true;
    }
    ShowIfDue();
}

void TIlxVarkLabelValue::ShowIfDue() {
    if (waiting_ && (pace_ <= 0 || Beat() != shownBeat_)) {
        Przerysuj();
    }
}

void TIlxVarkLabelValue::SetPace(int milliseconds) {
    pace_ = std::max(0, milliseconds);
    shownBeat_ = -1;
    ShowIfDue();
}

void TIlxVarkLabelValue::ShowText(const QString& shown) {
    if (shown == text()) {
        return;
    }
    setText(shown);
    if (steady_) {
        KeepTextWhole();
    }
}

void TIlxVarkLabelValue::SetNoCurrentValue(bool none) {
    if (none != noCurrentValue_) {
        noCurrentValue_ = none;
        Przerysuj();
    }
}

void TIlxVarkLabelValue::SetFloatFormat(const std::string& format) {
    vvFloatFormat_ = format;
    Przerysuj();
}

QSize TIlxVarkLabelValue::RoomFor(const QString& sample) const {
    // As the label measures its text, with its margins.
    const QSize text = fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::TextSingleLine, sample).size();
    const QMargins margins = contentsMargins();
    return text + QSize(margins.left() + margins.right() + 2 * margin(),
                        margins.top() + margins.bottom() + 2 * margin());
}

void TIlxVarkLabelValue::SetSteadySize(QSize size) {
    steady_ = true;
    setFixedSize(size);
    KeepTextWhole();
}

void TIlxVarkLabelValue::KeepTextWhole() {
    // Most texts fit: the sum of their characters' advances (kept per character, which costs
    // no shaping) with half a pixel to spare tells so. Only a text that may not fit is
    // measured as the label itself measures it.
    qreal estimate = 0.5;
    for (const QChar c : text()) {
        auto found = advances_.constFind(c);
        if (found == advances_.constEnd()) {
            found = advances_.insert(c, QFontMetricsF(font()).horizontalAdvance(c));
        }
        estimate += *found;
    }
    const QMargins margins = contentsMargins();
    const int room = minimumWidth() - margins.left() - margins.right() - 2 * margin();
    if (std::ceil(estimate) <= room) {
        return;
    }
    // The label's own size hint, for the text now shown: the width its layout would have
    // given it. The height stays as its place has it.
    const int needed = sizeHint().width();
    if (needed > minimumWidth()) {
        setFixedWidth(needed);
    }
}

void TIlxVarkLabelValue::SetOpaqueBackground() {
    opaqueBackground_ = true;
    setAutoFillBackground(true);
    KeepOpaqueBackground();
}

void TIlxVarkLabelValue::KeepOpaqueBackground() {
    // Qt fills an automatically filled background in a painter of its own before the paint
    // event; for a number redrawn five times a second that second painter costs more than
    // the fill. A brush with holes, or a styled background, is left to Qt.
    setAttribute(Qt::WA_OpaquePaintEvent, opaqueBackground_ && palette().brush(backgroundRole()).isOpaque() &&
                                              !testAttribute(Qt::WA_StyledBackground));
}

void TIlxVarkLabelValue::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (opaqueBackground_ &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) {
        KeepOpaqueBackground();
    }
    if (event->type() == QEvent::FontChange) {
        advances_.clear();
        if (steady_) {
            KeepTextWhole();
        }
    }
}

void TIlxVarkLabelValue::paintEvent(QPaintEvent* event) {
    const bool ownBackground = opaqueBackground_ && testAttribute(Qt::WA_OpaquePaintEvent);
    if (frameShape() != QFrame::NoFrame || indent() > 0 ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) != 0 ||
        (textFormat() != Qt::PlainText && textFormat() != Qt::AutoText) || Qt::mightBeRichText(text())) {
        if (ownBackground) {
            QPainter background(this);
            FillBackground(background, *this, *event);
        }
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (ownBackground) {
        FillBackground(painter, *this, *event);
    }
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = QStyle::visualAlignment(direction, alignment()) |
                      (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    const QPalette::ColorRole textRole = foregroundRole();
    if (isEnabled() && textRole != QPalette::NoRole) {
        // As the style draws an enabled item's text: in the pen of its palette's role.
        const QPen pen = painter.pen();
        painter.setPen(QPen(palette().brush(textRole), pen.widthF()));
        // The paint event draws nowhere outside the label.
        const bool drawn = numberGlyphs_.Draw(painter, area, flags, text(), rect());
        painter.setPen(pen);
        if (drawn) {
            return;
        }
    }
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), text(), textRole);
}
