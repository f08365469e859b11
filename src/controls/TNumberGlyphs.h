#pragma once

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;

/// Draws a short text of plain characters (a number, its sign and separator) glyph by glyph,
/// as `QPainter::drawText(rect, flags, text)` draws it, without laying the text out and shaping
/// it anew each time: a live value's label draws a new number five times a second, and most
/// of that went into the text engine. Each character's glyph and advance, and each pair of
/// characters, are taken from Qt's own shaping once and checked: where Qt's shaping would
/// place or pick the glyphs otherwise (kerning, a glyph from another font, a ligature), or the
/// painter or text is out of the plain case, it draws nothing and says so, and the caller
/// draws the text as ever.
class TNumberGlyphs {
public:
    /// Draws `text` in the painter's font and pen; false, drawing nothing, when it cannot be
    /// sure to draw the same pixels as `drawText`. `bounds`, when given, is where the painter
    /// draws at all already (a widget's own rectangle in its paint event): a line that overflows
    /// `area` is clipped to it only where `area` does not hold `bounds`.
    [[nodiscard]] bool Draw(QPainter& painter, const QRect& area, int flags, const QString& text,
                            const QRect& bounds = QRect());

private:
    struct TGlyph {
        quint32 index = 0;
        qreal advance = 0.0;
        bool plain = false;
    };
    /// What is known of one font, shared by every number drawn in it (the labels of a window
    /// share their font, and each would otherwise learn its glyphs and pairs anew).
    struct TFontGlyphs {
        QFont font;
        int pixelSize = 0;
        bool usable = false;
        QRawFont rawFont;
        qreal ascent = 0.0;
        qreal height = 0.0;
        QHash<QChar, TGlyph> glyphs;
        QHash<quint32, bool> pairs;
    };
    /// Takes up what is known of the font, learning it when nobody knows it yet.
    void KnowFont(const QFont& font);
    [[nodiscard]] const TGlyph& GlyphOf(QChar c);
    /// Qt's shaping of the two characters one after the other places their own glyphs at
    /// their own advances.
    [[nodiscard]] bool IsPlainPair(QChar first, QChar second);

    std::shared_ptr<TFontGlyphs> font_;
};
