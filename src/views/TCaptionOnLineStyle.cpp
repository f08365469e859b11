/*
 * Draws group boxes with the caption sitting on the frame line and passes other controls on to the
 * base style. The geometry lives in subControlRect; drawComplexControl paints from those same
 * rectangles, and sizeFromContents adds the same margins back, so the three must change together.
 * ContentsTop is the link between them: it decides where the rows start for both the layout and
 * the size.
 */
#include "TCaptionOnLineStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace {

/// Where the frame line runs below the box's top: through the caption's middle.
constexpr int kFrameTop = 6;
constexpr int kBorder = 1;
/// Between the frame line and the first row, at the least.
constexpr int kPaddingTop = 3;
constexpr int kCaptionLeft = 6;
/// The frame line stops this far either side of the caption.
constexpr int kCaptionGap = 4;
constexpr qreal kCornerRadius = 1.5;

/// Where the rows start below the box's top: under the frame line, and under the whole caption,
/// whose brackets and descenders a row drawn over them would cut.
int ContentsTop(const QStyleOption* option) {
    // 6 + 1 + 3 = 10. A caption font 16 high moves the rows down to 16, while one 8 high leaves
    // them at 10.
    const int underLine = kFrameTop + kBorder + kPaddingTop;
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    return box == nullptr || box->text.isEmpty() ? underLine : std::max(underLine, box->fontMetrics.height());
}

} // namespace

void TCaptionOnLineStyle::Apply(QGroupBox& box) {
    // The application deletes the style as its child. The guarded pointer then turns null, so a
    // later application object gets a new style instead of a dangling one.
    static QPointer<TCaptionOnLineStyle> shared;
    if (shared.isNull()) {
        shared = new TCaptionOnLineStyle;
        shared->setParent(QCoreApplication::instance());
    }
    // setStyle does not take ownership, which is why the parent is set above.
    box.setStyle(shared);
}

QRect TCaptionOnLineStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                          SubControl subControl, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    const QRect& whole = box->rect;
    switch (subControl) {
    case SC_GroupBoxFrame:
        // Starting 6 lower puts the line at about the middle of a caption that begins at the box's
        // top.
        return whole.adjusted(0, kFrameTop, 0, 0);
    case SC_GroupBoxContents:
        return whole.adjusted(kBorder, ContentsTop(box), -kBorder, -kBorder);
    case SC_GroupBoxLabel:
        if (box->text.isEmpty()) {
            return {};
        }
        // The gap is part of the label's rectangle: a text 50 wide gives 58, from 6 to 64. The
        // text is drawn centred in it, which leaves 4 free on either side.
        return {whole.left() + kCaptionLeft, whole.top(),
                box->fontMetrics.horizontalAdvance(box->text) + 2 * kCaptionGap, box->fontMetrics.height()};
    case SC_GroupBoxCheckBox:
        // The column's groups are never checkable.
        return {};
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void TCaptionOnLineStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The same rectangle cuts the line and places the text, so the gap fits the caption. It is
    // empty when there is no text, and the line then runs unbroken.
    const QRect caption = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
    if ((box->subControls & SC_GroupBoxFrame) != 0) {
        painter->save();
        // The line stops either side of the caption.
        if (!caption.isEmpty()) {
            // The caption's area is cut out of the clip rather than painted over, so whatever
            // background lies behind the text stays visible.
            painter->setClipRegion(QRegion(box->rect) - QRegion(caption));
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(box->palette.color(QPalette::Mid), kBorder));
        painter->setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so the path moves in by half a pixel to cover whole
        // pixels and stay inside the box. A box of 100 by 50 has its frame at (0, 6) sized 100 by
        // 44, and the path at (0.5, 6.5) sized 99 by 43.
        const QRectF frame = QRectF(subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget))
                                 .adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0);
        painter->drawRoundedRect(frame, kCornerRadius, kCornerRadius);
        painter->restore();
    }
    if ((box->subControls & SC_GroupBoxLabel) != 0 && !caption.isEmpty()) {
        QPalette palette = box->palette;
        // Without a valid colour of its own the caption keeps the palette's.
        if (box->textColor.isValid()) {
            palette.setColor(QPalette::WindowText, box->textColor);
        }
        // The ampersand is always read as a shortcut mark. When the style hint says not to
        // underline, the mark is still taken out of the text and only the underline is left off.
        int alignment = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (styleHint(SH_UnderlineShortcut, box, widget, nullptr) == 0) {
            alignment |= Qt::TextHideMnemonic;
        }
        drawItemText(painter, caption, alignment, palette, (box->state & State_Enabled) != 0, box->text,
                     QPalette::WindowText);
    }
}

QSize TCaptionOnLineStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                            const QSize& contentsSize, const QWidget* widget) const {
    if (type != CT_GroupBox) {
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    }
    // The reverse of the contents rectangle: rows of 100 by 40 under a top of 16 ask for 102 by
    // 57, and subControlRect takes the same 1, 16, 1 and 1 off again.
    return contentsSize + QSize(2 * kBorder, ContentsTop(option) + kBorder);
}

int TCaptionOnLineStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const {
    QStyle* application = QApplication::style();
    // Were this style the application's own, asking it would call this method again without end,
    // so that case goes to the base class.
    if (application != nullptr && application != this) {
        return application->styleHint(hint, option, widget, returnData);
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
