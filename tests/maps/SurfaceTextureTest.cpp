// The texture of a hatched surface (the collection state's allowed cells) as the 3D graph draws
// it at the chart's smallest place, a third of its size: a hatched cell keeps its colour.

#include "TQtSurfaceSeries.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The mean colour of the image over a box given in shares of its width and height.
QColor MeanOver(const QImage& image, double left, double top, double right, double bottom) {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    int count = 0;
    for (int y = static_cast<int>(top * image.height()); y < static_cast<int>(bottom * image.height()); ++y) {
        for (int x = static_cast<int>(left * image.width()); x < static_cast<int>(right * image.width());
             ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++count;
        }
    }
    return count > 0
               ? QColor(static_cast<int>(r / count), static_cast<int>(g / count), static_cast<int>(b / count))
               : QColor();
}

TEST(SurfaceTexture, AHatchedCellKeepsItsColourWhereTheGraphDrawsItSmall) {
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::yellow)}) {
        SCOPED_TRACE(colour.name().toStdString());
        // Two rows of three points: two cells, the first hatched.
        TQtSurfaceSeries series("hatched", false);
        series.Hatch = static_cast<TColor>(colour.red() | colour.green() << 8 | colour.blue() << 16);
        for (const double z : {0.0, 1.0}) {
            for (const double x : {0.0, 1.0, 2.0}) {
                series.AddXYZ(x, 0.0, z);
            }
        }
        for (int i = 0; i < series.GetCount(); ++i) {
            series.SetValueColor(i, i == 3 ? kColorAuto : kColorNone);
        }
        const QImage texture = series.PaintTexture();
        ASSERT_FALSE(texture.isNull());
        const QImage shown =
            texture.scaled(texture.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QColor hatched = MeanOver(shown, 0.05, 0.05, 0.45, 0.95);
        const QColor plain = MeanOver(shown, 0.55, 0.05, 0.95, 0.95);
        EXPECT_EQ(plain, QColor(Qt::white));
        // The colour's missing channels fall well below the white around the cell.
        for (const auto& [channel, wanted] :
             {std::pair{hatched.red(), colour.red()}, std::pair{hatched.green(), colour.green()},
              std::pair{hatched.blue(), colour.blue()}}) {
            if (wanted == 0) {
                EXPECT_LE(channel, 160) << hatched.name().toStdString();
            } else {
                EXPECT_GE(channel, 240) << hatched.name().toStdString();
            }
        }
    }
}

} // namespace
