#include "TGuiOscyloskop.h"

void TGuiOscyloskop::AddSample() {
    // The chart keeps no samples yet.
}

void TGuiOscyloskop::SetInjectorSeries(TInjectorLooks& looks, const std::vector<bool>& active, TColor color) {
    const std::vector<TColor> shades = LighterShades(color, kInjectorSeries);
    for (std::size_t k = 0; k < looks.size(); ++k) {
        looks[k] = {k < active.size() && active[k], shades[k]};
    }
}

std::vector<TColor> TGuiOscyloskop::ColorsOf(const TInjectorLooks& looks) {
    std::vector<TColor> colors;
    colors.reserve(looks.size());
    for (const TSeriesLook& look : looks) {
        colors.push_back(look.color);
    }
    return colors;
}

std::vector<bool> TGuiOscyloskop::ActiveOf(const TInjectorLooks& looks) {
    std::vector<bool> active;
    active.reserve(looks.size());
    for (const TSeriesLook& look : looks) {
        active.push_back(look.active);
    }
    return active;
}

void TGuiOscyloskop::SetWykresyCzasBenz(const std::vector<bool>& active, TColor color) {
    SetInjectorSeries(petrol_, active, color);
}

void TGuiOscyloskop::SetWykresyCzasGaz(const std::vector<bool>& active, TColor color) {
    SetInjectorSeries(gas_, active, color);
}

std::vector<TColor> TGuiOscyloskop::GetWykresyCzasBenzColors() const {
    return ColorsOf(petrol_);
}

std::vector<TColor> TGuiOscyloskop::GetWykresyCzasGazColors() const {
    return ColorsOf(gas_);
}
