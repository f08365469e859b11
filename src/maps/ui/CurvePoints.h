#pragma once

#include "TAVirtualVarkScalarParam.h"
#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"

#include <memory>
#include <vector>

/// Puts count points on the curve for a curve editor. A detached point stands at (parkX,
/// parkY); any change of a point calls redraw, and a point moved along, onto or off the
/// curve calls restartWrite, since the controller keeps the points' places.
template <class Editor>
void AddCurvePoints(TLibLinia& curve, std::vector<std::unique_ptr<TLibPunktNaLinii>>& points, unsigned count,
                    double parkX, double parkY, Editor* editor, void (Editor::*redraw)(void*),
                    void (Editor::*restartWrite)(void*)) {
    for (unsigned i = 0; i < count; ++i) {
        auto point = std::make_unique<TLibPunktNaLinii>();
        point->SetParkPosition(parkX, parkY);
        point->OnChanged.Add(editor, redraw);
        for (TNotifyEventList* list :
             {&point->OnMovedLeft, &point->OnMovedRight, &point->OnAttached, &point->OnDetached}) {
            list->Add(editor, restartWrite);
        }
        curve.AddPoint(point.get());
        points.push_back(std::move(point));
    }
}

/// The curve takes the parameter's values, node by node (nodes beyond its values take 0).
inline void TakeCurveValues(TLibLinia& curve, const TAVirtualVarkScalarParam& param) {
    std::vector<double> values(curve.GetCount());
    for (unsigned i = 0; i < values.size() && static_cast<int>(i) < param.GetCount(); ++i) {
        values[i] = param.GetValueAt(i);
    }
    curve.SetValues(values);
}
