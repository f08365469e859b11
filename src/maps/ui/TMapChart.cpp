/*
 * Holds a chart's series as a list of names and owned objects, and supplies the fixed name lists
 * for the flat and the 3D look. The stored chart fills itself from both lists on construction,
 * flat names first, so each listed name can be found in it. Looking up any other name gives null,
 * which callers must check.
 */
#include "TMapChart.h"

TMapChartSeries* TMapChart::FindSeriesByName(const std::string& name) const {
    for (const auto& [seriesName, series] : series_) {
        if (seriesName == name) {
            return series.get();
        }
    }
    return nullptr;
}

TMapChartSeries* TMapChart::AddSeries(const std::string& name, std::unique_ptr<TMapChartSeries> series) {
    series_.emplace_back(name, std::move(series));
    // The pointer stays valid when the list grows, because the vector moves only the owning
    // pointers and not the series. The chart remains the owner.
    return series_.back().second.get();
}

const std::vector<std::string>& MapChartSeriesNames2D() {
    static const std::vector<std::string> names = {
        "WykresMapaBenz",
        "WykresMapaGaz",
        "WykresMapaBenzAproksymacja",
        "WykresMapaGazAproksymacja",
        "WykresOsOdchylki",
        "WykresOdchylka",
        "WykresMnoznik",
        "WykresPunktyMnoznika",
        "WykresPunktMnoznikaAktywny",
        "WykresWskaznikX",
        "WykresWskaznikY",
        "WykresWskaznik",
    };
    return names;
}

const std::vector<std::string>& MapChartSeriesNames3D() {
    static const std::vector<std::string> names = {
        "Wykres3DMapaKorekcji",
        "Wykres3DWskaznik",
        "Wykres3DOsZLabel",
        "Wykres3DOsZLinia",
        "Wykres3DZaznaczenie",
        "WykresMapaBenz_3Dpoint",
        "WykresMapaGaz_3Dpoint",
        "WykresMapaBenz_3Dsurface",
        "WykresMapaGaz_3Dsurface",
        "WykresMapaWarunkowZebraniaBottom_3Dsurface",
        "WykresMapaWarunkowZebraniaTop_3Dsurface",
        "WykresMapaOdchylka_3Dsurface",
        "WykresMapa_3DwskaznikX",
        "WykresMapa_3DwskaznikY",
        "WykresMapa_3DwskaznikZ",
        "WykresMapaBenz_3Dwskaznik",
        "WykresMapaGaz_3Dwskaznik",
    };
    return names;
}

TStoredMapChart::TStoredMapChart() {
    for (const auto* names : {&MapChartSeriesNames2D(), &MapChartSeriesNames3D()}) {
        for (const std::string& name : *names) {
            (void)AddSeries(name, std::make_unique<TStoredMapSeries>());
        }
    }
}
