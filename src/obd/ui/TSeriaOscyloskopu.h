#pragma once

#include "TGuiOscyloskop.h"
#include "TSeriaWykresu.h"

#include <array>

/// One of the live oscilloscope's single series, shown, hidden and coloured through the
/// oscilloscope's own setters; the series keeps its colour while it is shown or hidden.
class TSeriaOscyloskopu final : public TSeriaWykresu {
public:
    TSeriaOscyloskopu(TGuiOscyloskop& oscilloscope, TGuiOscyloskop::TSeries series)
        : oscilloscope_(oscilloscope), series_(series) {}

    void SetActive(bool active) override { Apply(active, oscilloscope_.GetWykresColor(series_)); }
    void SetSeriesColor(TColor color) override { Apply(oscilloscope_.IsWykresActive(series_), color); }

private:
    void Apply(bool active, TColor color) {
        using TSetter = void (TGuiOscyloskop::*)(bool, TColor);
        static constexpr std::array<TSetter, TGuiOscyloskop::SeriesCount> kSetters = {
            &TGuiOscyloskop::SetWykresCisnGazu,     &TGuiOscyloskop::SetWykresCisnMAP,
            &TGuiOscyloskop::SetWykresLambda1,      &TGuiOscyloskop::SetWykresLambda2,
            &TGuiOscyloskop::SetWykresZasilanie,    &TGuiOscyloskop::SetWykresRPM,
            &TGuiOscyloskop::SetWykresObciazenie,   &TGuiOscyloskop::SetWykresTempGazu,
            &TGuiOscyloskop::SetWykresTempReduktora};
        (oscilloscope_.*kSetters[series_])(active, color);
    }

    TGuiOscyloskop& oscilloscope_;
    TGuiOscyloskop::TSeries series_;
};
