#include "TNumberGlyphs.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// Printable ASCII without the space: characters that no shaping of a font reorders or joins
/// by script rules, and that no trailing or leading space rule of a line touches.
bool IsPlainCharacter(QChar c) {
    return c.unicode() > 0x20 && c.unicode() < 0x7F;
}

/// Numbers are drawn glyph by glyph below this pixel size only. Qt's raster engine draws a glyph
/// from its glyph cache while its pixel size is at most 64 (QT_MAX_CACHED_GLYPH_SIZE in the
/// environment sets another) and as a path beyond; from 48 pixels on a number is left to drawText,
/// well inside the cached sizes (the live values' labels are far smaller).
constexpr int kCachedGlyphsBelow = 48;

/// The text laid out as one line the way `drawText` lays out a single line.
struct TShaped {
    QList<QGlyphRun> runs;
    qreal advance = 0.0;
    qreal ascent = 0.0;
    qreal height = 0.0;
    bool valid = false;
};

/// The font is the painter's, made for its device already.
TShaped Shape(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    TShaped shaped;
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        shaped.advance = line.horizontalAdvance();
        shaped.ascent = line.ascent();
        // As drawText places the line: by its ascent and descent, not by `height`, which
        // rounds them up to whole pixels.
        shaped.height = line.ascent() + line.descent();
        shaped.valid = !layout.createLine().isValid();
    }
    layout.endLayout();
    shaped.runs = layout.glyphRuns();
    return shaped;
}

} // namespace

void TNumberGlyphs::KnowFont(const QFont& font) {
    // The same request at another resolution (another screen) is another font.
    const int pixelSize = QFontInfo(font).pixelSize();
    if (font_ && font_->font == font && font_->pixelSize == pixelSize) {
        return;
    }
    // The fonts numbers are drawn in, on the program's one thread: a few, kept while it runs
    // and never destroyed, since their glyphs belong to Qt's font engines, which are gone
    // before static objects are.
    static auto& known = *new std::vector<std::shared_ptr<TFontGlyphs>>;
    constexpr std::size_t kFontsKept = 16;
    const auto found =
        std::find_if(known.begin(), known.end(), [&](const std::shared_ptr<TFontGlyphs>& entry) {
            return entry->font == font && entry->pixelSize == pixelSize;
        });
    if (found != known.end()) {
        font_ = *found;
        return;
    }
    auto learnt = std::make_shared<TFontGlyphs>();
    learnt->font = font;
    learnt->pixelSize = pixelSize;
    // What the text engine adds to the glyphs of a plain line: decorations and spacing.
    learnt->usable = !font.underline() && !font.overline() && !font.strikeOut() &&
                     font.capitalization() == QFont::MixedCase && font.wordSpacing() == 0.0 &&
                     (font.letterSpacingType() == QFont::PercentageSpacing
                          ? font.letterSpacing() == 100.0 || font.letterSpacing() == 0.0
                          : font.letterSpacing() == 0.0);
    if (known.size() >= kFontsKept) {
        known.erase(known.begin());
    }
    known.push_back(learnt);
    font_ = std::move(learnt);
}

const TNumberGlyphs::TGlyph& TNumberGlyphs::GlyphOf(QChar c) {
    TFontGlyphs& font = *font_;
    const auto found = font.glyphs.constFind(c);
    if (found != font.glyphs.constEnd()) {
        return *found;
    }
    TGlyph glyph;
    if (font.usable && IsPlainCharacter(c)) {
        const TShaped shaped = Shape(font.font, QString(c));
        if (shaped.valid && shaped.runs.size() == 1 && shaped.runs.front().glyphIndexes().size() == 1) {
            const QGlyphRun& run = shaped.runs.front();
            if (!font.rawFont.isValid()) {
                font.rawFont = run.rawFont();
                font.ascent = shaped.ascent;
                font.height = shaped.height;
            }
            // One font for every character: the line's ascent and height are that font's.
            glyph.plain =
                run.rawFont() == font.rawFont && shaped.ascent == font.ascent && shaped.height == font.height;
            glyph.index = run.glyphIndexes().front();
            glyph.advance = shaped.advance;
        }
    }
    return *font.glyphs.insert(c, glyph);
}

bool TNumberGlyphs::IsPlainPair(QChar first, QChar second) {
    TFontGlyphs& font = *font_;
    const quint32 key = (static_cast<quint32>(first.unicode()) << 16U) | second.unicode();
    const auto found = font.pairs.constFind(key);
    if (found != font.pairs.constEnd()) {
        return *found;
    }
    // Copies: learning the second glyph may grow the table and move the first.
    const TGlyph a = GlyphOf(first);
    const TGlyph b = GlyphOf(second);
    const TShaped shaped = Shape(font.font, QString(first) + second);
    bool plain = a.plain && b.plain && shaped.valid && shaped.runs.size() == 1 &&
                 shaped.advance == a.advance + b.advance;
    if (plain) {
        const QGlyphRun& run = shaped.runs.front();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        plain = run.rawFont() == font.rawFont && indexes.size() == 2 && indexes[0] == a.index &&
                indexes[1] == b.index && positions.size() == 2 &&
                positions[1].x() - positions[0].x() == a.advance && positions[1].y() == positions[0].y();
    }
    return *font.pairs.insert(key, plain);
}

bool TNumberGlyphs::Draw(QPainter& painter, const QRect& area, int flags, const QString& text,
                         const QRect& bounds) {
    if (text.isEmpty()) {
        return true; // drawText draws nothing either
    }
    // Only a painter placed on whole pixels and unscaled: a scaled one has Qt draw text
    // otherwise, and one placed between pixels would have it round the places otherwise.
    const QTransform& device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || device.dx() != std::trunc(device.dx()) ||
        device.dy() != std::trunc(device.dy())) {
        return false;
    }
    constexpr int kHorizontal = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignAbsolute;
    constexpr int kVertical = Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;
    if ((flags & ~(kHorizontal | kVertical | Qt::TextForceLeftToRight)) != 0) {
        return false;
    }
    // A painter laying out right to left has drawText mirror the alignment and order the
    // characters by their direction, unless the text is forced left to right.
    if ((flags & Qt::TextForceLeftToRight) == 0 && painter.layoutDirection() == Qt::RightToLeft) {
        return false;
    }
    KnowFont(painter.font());
    if (!font_->usable || font_->pixelSize >= kCachedGlyphsBelow) {
        return false;
    }
    QVarLengthArray<quint32, 16> indexes;
    QVarLengthArray<QPointF, 16> positions;
    qreal advance = 0.0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const TGlyph& glyph = GlyphOf(text[i]);
        if (!glyph.plain || (i > 0 && !IsPlainPair(text[i - 1], text[i]))) {
            return false;
        }
        indexes.append(glyph.index);
        positions.append(QPointF(advance, 0.0));
        advance += glyph.advance;
    }
    // Where drawText puts the line: aligned in the rectangle by its advance and height, and
    // clipped to the rectangle where it does not fit.
    const QRectF rect(area);
    qreal yoff = 0.0;
    if ((flags & Qt::AlignBottom) != 0) {
        yoff = rect.height() - font_->height;
    } else if ((flags & Qt::AlignVCenter) != 0) {
        yoff = (rect.height() - font_->height) / 2;
    }
    qreal xoff = 0.0;
    if ((flags & Qt::AlignRight) != 0) {
        xoff = rect.width() - advance;
    } else if ((flags & Qt::AlignHCenter) != 0) {
        xoff = (rect.width() - advance) / 2;
    }
    // A clip of the painter's own costs it a clip mask the height of the whole window; where
    // the painter draws nowhere outside the rectangle anyway, the clip would cut nothing.
    const bool clip = !rect.contains(QRectF(rect.x() + xoff, rect.y() + yoff, advance, font_->height)) &&
                      (bounds.isEmpty() || !area.contains(bounds));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    QGlyphRun run;
    run.setRawFont(font_->rawFont);
    run.setGlyphIndexes(QList<quint32>(indexes.cbegin(), indexes.cend()));
    run.setPositions(QList<QPointF>(positions.cbegin(), positions.cend()));
    // The text engine takes the line's place to its 64ths of a pixel, toward zero, before it
    // adds the glyphs' advances: taken so here, every glyph lands where it lands there.
    const auto inSixtyFourths = [](qreal value) { return std::trunc(value * 64.0) / 64.0; };
    painter.drawGlyphRun(
        QPointF(inSixtyFourths(rect.x() + xoff), inSixtyFourths(rect.y() + yoff) + font_->ascent), run);
    if (clip) {
        painter.restore();
    }
    return true;
}
