#pragma once

#include <Qt>

#include <span>

/// How the chart draws one series: its line's width and dashes, whether the line ends flat
/// and whether it is drawn at all (the time base and the flags that only the search reads
/// are kept but never drawn). The colour is the series' own.
struct TOscTraceStyle {
    const char* series;
    int width;
    Qt::PenStyle style;
    bool flatCap;
    bool visible;
};

/// The 49 series in the chart's order, which is also the order they are painted in (the
/// last on top). It differs from the keeper order: the injection times stand in descending
/// cylinder order and the OBD activity comes last.
[[nodiscard]] std::span<const TOscTraceStyle> OscTraceStyles();
