#pragma once

#include "T3DChartSeriesObiektSzarujacy.h"

#include <vector>

/// Greys a series whose points are coloured one by one, and optionally a colour table of
/// the user's together with it. A series or table whose size changed while greyed keeps
/// its present colours on `Activate`. Owns neither.
class T3DChartSeriesObiektSzarujacyPrzezValueColor : public T3DChartSeriesObiektSzarujacy {
public:
    /// Keeps the series (null unless it colours its points one by one); saves nothing yet.
    void SetSeries(TChartSeriesColors* series) override;
    [[nodiscard]] bool IsActive() const override { return !greyed_; }
    void SaveColors() override;
    void Deactivate() override;
    void Activate() override;
    /// The table may be null.
    void SetColorTable(TColorTable* table) { table_ = table; }

private:
    bool greyed_ = false;
    TValueColorSeries* series_ = nullptr;
    std::vector<TColor> savedPointColors_;
    std::vector<TColor> savedTableColors_;
    TColorTable* table_ = nullptr;
};
