/*
 * Greys a chart series by overwriting its series-wide colours, and later writes the saved ones
 * back. `SetSeries` finds out which colour interfaces the series offers, and the other methods
 * work through whichever pointers are set. `greyed_` keeps a second `Deactivate` from saving the
 * greys over the originals.
 */
#include "T3DChartSeriesObiektSzarujacy.h"

void T3DChartSeriesObiektSzarujacy::SplitColor(TColor color, unsigned char& red, unsigned char& green,
                                               unsigned char& blue) const {
    // Red sits in the lowest byte: 0x336699 gives red 0x99, green 0x66, blue 0x33. Bits above the
    // third byte are dropped.
    red = static_cast<unsigned char>(color & 0xFFu);
    green = static_cast<unsigned char>((color >> 8) & 0xFFu);
    blue = static_cast<unsigned char>((color >> 16) & 0xFFu);
}

TColor T3DChartSeriesObiektSzarujacy::MakeColor(unsigned char red, unsigned char green,
                                                unsigned char blue) const {
    return static_cast<TColor>(red) + static_cast<TColor>(green) * 256u + static_cast<TColor>(blue) * 65536u;
}

// The weights add up to 10, so the level never exceeds 2550 / 10 = 255 and fits a byte. Pure red
// gives 765 / 10 = 76, hence 0x4C4C4C.
TColor T3DChartSeriesObiektSzarujacy::GreyOf(TColor color) const {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    SplitColor(color, red, green, blue);
    // In tenths, so whole sums (white, greys) keep their level exactly.
    const auto level = static_cast<unsigned char>((3u * red + 6u * green + 1u * blue) / 10u);
    return MakeColor(level, level, level);
}

// A cast yields null for a null series or a kind it lacks. The pointers are not owned, so the
// series must outlive its use here.
void T3DChartSeriesObiektSzarujacy::SetSeries(TChartSeriesColors* series) {
    pointSeries_ = dynamic_cast<TPoint3DSeriesColors*>(series);
    surfaceSeries_ = dynamic_cast<TSurfaceSeriesColors*>(series);
    SaveColors();
}

void T3DChartSeriesObiektSzarujacy::SaveColors() {
    if (pointSeries_ != nullptr) {
        seriesColor_ = pointSeries_->GetSeriesColor();
        lineColor_ = pointSeries_->GetLinePenColor();
    }
    if (surfaceSeries_ != nullptr) {
        startColor_ = surfaceSeries_->GetStartColor();
        midColor_ = surfaceSeries_->GetMidColor();
        endColor_ = surfaceSeries_->GetEndColor();
    }
}

void T3DChartSeriesObiektSzarujacy::Deactivate() {
    if (greyed_) {
        return;
    }
    // Saved again here because the colours may have changed since `SetSeries`.
    SaveColors();
    greyed_ = true;
    if (pointSeries_ != nullptr) {
        pointSeries_->SetSeriesColor(GreyOf(seriesColor_));
        pointSeries_->SetLinePenColor(GreyOf(lineColor_));
    }
    if (surfaceSeries_ != nullptr) {
        surfaceSeries_->SetStartColor(GreyOf(startColor_));
        surfaceSeries_->SetMidColor(GreyOf(midColor_));
        surfaceSeries_->SetEndColor(GreyOf(endColor_));
    }
}

// Without a preceding `Deactivate` this still writes the last saved colours, undoing changes made
// to the series since then.
void T3DChartSeriesObiektSzarujacy::Activate() {
    if (pointSeries_ != nullptr) {
        pointSeries_->SetSeriesColor(seriesColor_);
        pointSeries_->SetLinePenColor(lineColor_);
    }
    if (surfaceSeries_ != nullptr) {
        surfaceSeries_->SetStartColor(startColor_);
        surfaceSeries_->SetMidColor(midColor_);
        surfaceSeries_->SetEndColor(endColor_);
    }
    greyed_ = false;
}
