#pragma once

#include "TOscyloskopCore.h"
#include "TSeriaWykresu.h"

/// One of the live oscilloscope's series (by its keeper), shown, hidden and coloured from
/// outside the chart; the series keeps its colour while it is shown or hidden.
class TSeriaOscyloskopu final : public TSeriaWykresu {
public:
    TSeriaOscyloskopu(TOscyloskopCore& oscilloscope, int keeper)
        : oscilloscope_(oscilloscope), keeper_(keeper) {}
    TSeriaOscyloskopu(TOscyloskopCore& oscilloscope, TOscyloskopCore::TSeries series)
        : TSeriaOscyloskopu(oscilloscope, TOscyloskopCore::KeeperOfSeries(series)) {}

    void SetActive(bool active) override {
        oscilloscope_.SetKeeperSeriesLook(keeper_, active, oscilloscope_.SeriesAt(keeper_).GetColor());
    }
    void SetSeriesColor(TColor color) override {
        oscilloscope_.SetKeeperSeriesLook(keeper_, oscilloscope_.SeriesAt(keeper_).IsActive(), color);
    }

private:
    TOscyloskopCore& oscilloscope_;
    int keeper_;
};
