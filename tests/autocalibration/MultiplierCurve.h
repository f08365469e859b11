#pragma once

// The map chart's multiplier curve (256 nodes from 0 to 25.5 ms, values 0 to 2.55) with its
// 12 points, the two ends attached, for the end step of a calibration.

#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

struct TMultiplierCurve {
    TMultiplierCurve() {
        line.SetXGrid(256, 0.0, 25.5);
        line.SetYGrid(255, 0.0, 2.55);
        for (auto& point : owned) {
            point = std::make_unique<TLibPunktNaLinii>();
            point->SetParkPosition(-10.0, -10.0);
            line.AddPoint(point.get());
            points.push_back(point.get());
        }
        (void)points[0]->MoveTo(0.0);
        (void)points[1]->MoveTo(25.5);
    }
    ~TMultiplierCurve() {
        for (auto& point : owned) {
            line.RemovePoint(point.get());
            point.reset();
        }
    }
    TMultiplierCurve(const TMultiplierCurve&) = delete;
    TMultiplierCurve& operator=(const TMultiplierCurve&) = delete;

    // The x of every attached point to 0.1 ms, in order.
    [[nodiscard]] std::vector<double> AttachedX() const {
        std::vector<double> x;
        for (const TLibPunktNaLinii* point : points) {
            if (point->IsOnLine()) {
                x.push_back(std::round(point->GetX() * 10.0) / 10.0);
            }
        }
        std::sort(x.begin(), x.end());
        return x;
    }

    TLibLinia line;
    std::array<std::unique_ptr<TLibPunktNaLinii>, 12> owned;
    std::vector<TLibPunktNaLinii*> points;
};
