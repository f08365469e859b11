#pragma once

#include "TColorHls.h"

/// A chart series as seen by whoever shows, hides and colours it from outside the chart (a
/// legend item); the chart owns it and draws it.
class TSeriaWykresu {
public:
    TSeriaWykresu() = default;
    TSeriaWykresu(const TSeriaWykresu&) = delete;
    TSeriaWykresu& operator=(const TSeriaWykresu&) = delete;
    virtual ~TSeriaWykresu() = default;

    virtual void SetActive(bool active) = 0;
    virtual void SetSeriesColor(TColor color) = 0;
};
