// A number drawn glyph by glyph puts the very pixels on screen that QPainter::drawText puts
// there, in every alignment, font and place tried; and where it cannot be sure of that it
// draws nothing and says so.

#include "TNumberGlyphs.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

QImage Blank() {
    QImage image(90, 34, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 220));
    return image;
}

/// Draws through the glyphs, or (without them) as drawText does; whether the glyphs drew.
bool DrawInto(QImage& image, const QFont& font, const QRect& area, int flags, const QString& text,
              TNumberGlyphs* glyphs, const std::function<void(QPainter&)>& prepare = {}) {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    if (prepare) {
        prepare(painter);
    }
    if (glyphs != nullptr) {
        return glyphs->Draw(painter, area, flags, text);
    }
    painter.drawText(area, flags, text);
    return true;
}

QFont FontOf(const char* family, int pixels, int points, bool bold) {
    QFont font(QString::fromLatin1(family));
    if (pixels > 0) {
        font.setPixelSize(pixels);
    } else {
        font.setPointSize(points);
    }
    font.setBold(bold);
    return font;
}

TEST(NumberGlyphs, ANumberLooksAsDrawTextDrawsIt) {
    const std::vector<QFont> fonts = {
        FontOf("DejaVu Sans", 13, 0, false), FontOf("DejaVu Sans", 17, 0, true),
        FontOf("DejaVu Sans", 0, 9, false),  FontOf("DejaVu Sans Mono", 15, 0, false),
        FontOf("Nimbus Roman", 0, 11, true), FontOf("Nimbus Sans", 12, 0, false)};
    const char* texts[] = {"0",     "7",    "-12,5", "1234", "0,00", "99,9",
                           "-0,01", "12.5", "100%",  "3/4",  "(-5)", "x10"};
    const int alignments[] = {Qt::AlignRight | Qt::AlignVCenter,
                              Qt::AlignLeft | Qt::AlignVCenter,
                              Qt::AlignHCenter | Qt::AlignTop,
                              Qt::AlignRight | Qt::AlignBottom,
                              Qt::AlignCenter,
                              Qt::AlignLeft | Qt::AlignTop};
    // Places that hold the line, and ones it overflows, where drawText clips it: some by far,
    // some by less than the line's height over its digits' (where the digits may fit whole),
    // some across the digits themselves.
    const QRect areas[] = {QRect(3, 2, 70, 19), QRect(4, 3, 71, 20), QRect(0, 0, 75, 23),
                           QRect(5, 4, 43, 12), QRect(2, 1, 16, 16), QRect(-5, -3, 20, 14),
                           QRect(3, 2, 70, 14), QRect(1, 3, 64, 11), QRect(2, 2, 70, 9),
                           QRect(4, 0, 12, 17), QRect(0, 5, 70, 7)};
    int drawn = 0;
    for (const QFont& font : fonts) {
        TNumberGlyphs glyphs;
        for (const char* text : texts) {
            // And places cut to the text's own width and its digits' height, or a pixel or two
            // less, where the outermost pixels of the glyphs lie on the place's edges.
            std::vector<QRect> places(std::begin(areas), std::end(areas));
            const QFontMetricsF metrics(font);
            const int width =
                static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromLatin1(text))));
            const int height = static_cast<int>(std::ceil(metrics.ascent()));
            for (int less = 0; less <= 2; ++less) {
                places.emplace_back(2, 3, width - less, height - less);
                places.emplace_back(1, 2, width - less, height + less);
            }
            for (const int alignment : alignments) {
                for (const QRect& area : places) {
                    const int flags = alignment | Qt::TextForceLeftToRight;
                    QImage fast = Blank();
                    QImage plain = Blank();
                    // Placed as a widget in its window is placed: by whole pixels.
                    const auto placed = [](QPainter& painter) { painter.translate(3.0, 2.0); };
                    const bool byGlyphs =
                        DrawInto(fast, font, area, flags, QString::fromLatin1(text), &glyphs, placed);
                    (void)DrawInto(plain, font, area, flags, QString::fromLatin1(text), nullptr, placed);
                    drawn += byGlyphs ? 1 : 0;
                    if (byGlyphs) {
                        EXPECT_EQ(fast, plain)
                            << font.family().toStdString() << " " << font.pixelSize() << "px " << text
                            << " alignment " << alignment << " at " << area.y();
                    } else {
                        EXPECT_EQ(fast, Blank()) << "nothing drawn when it says so: " << text;
                    }
                }
            }
        }
    }
    // The plain texts of the program's own fonts are drawn glyph by glyph.
    EXPECT_GT(drawn, static_cast<int>(std::size(texts) * std::size(alignments) * std::size(areas)) * 3);
}

TEST(NumberGlyphs, OutsideThePlainCaseItLeavesTheTextToDrawText) {
    const QFont font = FontOf("DejaVu Sans", 13, 0, false);
    QFont underlined = font;
    underlined.setUnderline(true);
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    const struct {
        const char* what;
        QFont font;
        QString text;
        QRect area;
        int flags;
        std::function<void(QPainter&)> prepare;
    } cases[] = {
        {"a character beyond plain ASCII",
         font,
         QStringLiteral("85\u00B0"),
         QRect(0, 0, 80, 20),
         Qt::AlignRight,
         {}},
        {"Arabic digits", font, QStringLiteral("\u0661\u0662"), QRect(0, 0, 80, 20), Qt::AlignRight, {}},
        {"a space", font, QStringLiteral("1 2"), QRect(0, 0, 80, 20), Qt::AlignRight, {}},
        {"an underlined font", underlined, QStringLiteral("12"), QRect(0, 0, 80, 20), Qt::AlignRight, {}},
        {"letter spacing", spaced, QStringLiteral("12"), QRect(0, 0, 80, 20), Qt::AlignRight, {}},
        {"justified", font, QStringLiteral("12"), QRect(0, 0, 80, 20), Qt::AlignJustify, {}},
        {"a mnemonic",
         font,
         QStringLiteral("12"),
         QRect(0, 0, 80, 20),
         Qt::AlignRight | Qt::TextShowMnemonic,
         {}},
        {"a painter placed between pixels", font, QStringLiteral("12"), QRect(0, 0, 40, 15), Qt::AlignRight,
         [](QPainter& painter) { painter.translate(0.5, 0.0); }},
        {"a scaled painter", font, QStringLiteral("12"), QRect(0, 0, 40, 15), Qt::AlignRight,
         [](QPainter& painter) { painter.scale(2.0, 2.0); }},
        {"a painter laying out right to left", font, QStringLiteral("-12"), QRect(0, 0, 80, 20),
         Qt::AlignLeft, [](QPainter& painter) { painter.setLayoutDirection(Qt::RightToLeft); }},
        {"a large font",
         FontOf("DejaVu Sans", 60, 0, false),
         QStringLiteral("1"),
         QRect(0, 0, 80, 30),
         Qt::AlignLeft,
         {}},
    };
    for (const auto& c : cases) {
        TNumberGlyphs glyphs;
        QImage image = Blank();
        EXPECT_FALSE(DrawInto(image, c.font, c.area, c.flags, c.text, &glyphs, c.prepare)) << c.what;
        EXPECT_EQ(image, Blank()) << c.what;
    }
    // An empty text draws nothing, as drawText draws nothing.
    TNumberGlyphs glyphs;
    QImage image = Blank();
    EXPECT_TRUE(DrawInto(image, font, QRect(0, 0, 80, 20), Qt::AlignRight, QString(), &glyphs));
    EXPECT_EQ(image, Blank());
}

} // namespace
