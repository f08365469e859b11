// The multiplier curve on the map chart: binding, loading the controller's changes, the
// write-back one second after the last edit, redrawing, and editing by mouse and keys.

#include "TGuiWykresMap.h"

#include "DecimalComma.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"

#include <QLabel>

namespace {

constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kMultiplierParam = 405;
constexpr int kFirstPointParam = 450;
// Parameters 450 to 459 hold the positions of the movable points, which are points 2 to 11; points
// 0 and 1 are the ends of the curve.
constexpr int kMovablePoints = 10;

TAVirtualVarkScalarParam* Scalar(TAVirtualVark* model, int number) {
    TAVirtualVarkScalarParam* param = nullptr;
    return model != nullptr && model->GetScalarParam(number, param) ? param : nullptr;
}

} // namespace

// Points the chart at the parameters of the current model and puts the two end points at 0 and
// 25.5. The movable points keep their places until RefreshMultiplierFromParams sees a change.
void TGuiWykresMap::BindMultiplierParams() {
    TAVirtualVark* model = model_.get();
    ParMultiplierMap = Scalar(model, kMultiplierParam);
    (void)MultiplierPoint(0)->MoveTo(0.0);
    (void)MultiplierPoint(1)->MoveTo(25.5);
    // A re-bind to the same controller (a theme or language change) keeps a pending write.
    if (!rebindingSameModel_) {
        // A write left over from the previous controller would otherwise send its point positions
        // to the new one.
        PointsWriteTimer.SetEnabled(false);
    }
    for (int k = 0; k < kMovablePoints; ++k) {
        ParMultiplierPoints[static_cast<std::size_t>(k)] = Scalar(model, kFirstPointParam + k);
    }
    ParPetrolTime = Scalar(model, 1010);
    ParManifoldPressure = Scalar(model, 1051);
    RedrawMultiplierPoints();
    CurveWritten = false;
    PointsWritten = false;
}

// Takes over the controller's curve and point positions, each with its own echo flag. A change
// reported after the chart's own write is not loaded; it just clears the flag, so the next one
// counts as the controller's.
void TGuiWykresMap::RefreshMultiplierFromParams() {
    if (ParMultiplierMap != nullptr && ParMultiplierMap->IsChanged()) {
        if (!CurveWritten) {
            // Starts filled with zeros, so nodes beyond the end of a shorter parameter become 0.
            std::vector<double> values(MultiplierCurve->GetCount());
            for (unsigned i = 0; i < values.size() && static_cast<int>(i) < ParMultiplierMap->GetCount();
                 ++i) {
                values[i] = ParMultiplierMap->GetValueAt(i);
            }
            MultiplierCurve->SetValues(values);
            // Cancels a pending write, and the one the load itself started.
            CurveWriteTimer.SetEnabled(false);
        }
        // The echo of the chart's own write leaves the timer alone: running, it carries an
        // edit made after that write, which still has to reach the controller. The
        // correction map's own pending write is left alone too: it carries the user's last
        // edit of the map, which the curve's report does not replace.
        CurveWritten = false;
    }
    // Any of the ten positions may be the one the controller changed.
    bool pointsChanged = false;
    for (const TAVirtualVarkScalarParam* param : ParMultiplierPoints) {
        pointsChanged = pointsChanged || (param != nullptr && param->IsChanged());
    }
    if (pointsChanged) {
        if (!PointsWritten) {
            for (int k = 0; k < kMovablePoints; ++k) {
                const TAVirtualVarkScalarParam* param = ParMultiplierPoints[static_cast<std::size_t>(k)];
                TLibPunktNaLinii* point = MultiplierPoint(2 + k);
                const double x = param != nullptr ? param->GetValue() : 0.0;
                // A position of 0, or a missing parameter, means the point is not in use and comes
                // off the curve.
                if (x > 0.0) {
                    (void)point->MoveTo(x);
                } else {
                    point->Detach();
                }
            }
            // With nothing selected, the point nearest the middle of the 0 to 25.5 range becomes
            // active.
            if (ActiveMultiplierPoint == nullptr) {
                SetActivePoint(MultiplierCurve->FindNearestPoint(12.5));
                RedrawMultiplierPoints();
            }
            // Comes after the moves, so that a write they may have started is cancelled together
            // with an older one.
            PointsWriteTimer.SetEnabled(false);
        }
        // As with the curve: a move made after the chart's own write keeps its write waiting.
        PointsWritten = false;
    }
}

// Passes a new curve on to whatever depends on it: the drawn line, the rpm labels that stand at
// its last node, and the correction map's references.
void TGuiWykresMap::OnCurveValuesChanged(void* /*sender*/) {
    if (WykresMnoznik != nullptr) {
        std::vector<std::pair<double, double>> nodes;
        for (unsigned i = 0; i < MultiplierCurve->GetCount(); ++i) {
            nodes.emplace_back(MultiplierCurve->IndexToX(i), MultiplierCurve->GetValue(i));
        }
        WykresMnoznik->SetPoints(nodes);
    }
    PlaceRpmAxisLabels();
    // New references recompute the correction map's outputs; that alone is no edit to write.
    const bool writePending = CorrectionWriteTimer.GetEnabled();
    UpdateCorrectionReferences();
    if (!writePending) {
        CorrectionWriteTimer.SetEnabled(false);
    }
}

// Redraws all the points and the marker of the active one. SetActivePoint does not redraw by
// itself, so its callers follow it with this.
void TGuiWykresMap::RedrawMultiplierPoints(void* /*sender*/) {
    if (WykresPunktyMnoznika != nullptr) {
        std::vector<std::pair<double, double>> points;
        // Detached points are drawn at -1, left of the curve's start, instead of being left out.
        // The series index thus stays equal to the point's index.
        for (const auto& point : MultiplierPoints) {
            points.emplace_back(point->IsOnLine() ? std::make_pair(point->GetX(), point->GetY())
                                                  : std::make_pair(-1.0, 0.0));
        }
        WykresPunktyMnoznika->SetPoints(points);
    }
    if (WykresPunktMnoznikaAktywny == nullptr) {
        return;
    }
    if (WykresPunktMnoznikaAktywny->GetCount() == 0) {
        WykresPunktMnoznikaAktywny->AddXY(-1.0, -1.0);
    }
    // The marker is parked outside first, so the early return below leaves it hidden when a file
    // is shown or no point is active. The position labels then keep their last text.
    WykresPunktMnoznikaAktywny->SetXY(0, -1.0, -1.0);
    if (FileMode || ActiveMultiplierPoint == nullptr) {
        return;
    }
    WykresPunktMnoznikaAktywny->SetXY(0, ActiveMultiplierPoint->GetX(), ActiveMultiplierPoint->GetY());
    if (Controls.LebelPozycjaWskX != nullptr) {
        Controls.LebelPozycjaWskX->setText(FixedNumber(ActiveMultiplierPoint->GetX(), 1));
    }
    if (Controls.LebelPozycjaWskY != nullptr) {
        Controls.LebelPozycjaWskY->setText(FixedNumber(ActiveMultiplierPoint->GetY(), 2));
    }
}

void TGuiWykresMap::OnCurveWriteTimer() {
    CurveWriteTimer.SetEnabled(false);
    // Set before the values are sent, so RefreshMultiplierFromParams recognises the report of this
    // write and does not reload the curve.
    CurveWritten = true;
    if (ParMultiplierMap == nullptr) {
        return;
    }
    // At most 256 values are sent, fewer if the curve has fewer nodes.
    for (unsigned i = 0; i < 256 && i < MultiplierCurve->GetCount(); ++i) {
        ParMultiplierMap->SetValueAt(i, MultiplierCurve->GetValue(i));
    }
}

// Sends all ten positions after a pause in editing, whichever point moved. The flag goes up first,
// for the same reason as with the curve.
void TGuiWykresMap::OnPointsWriteTimer() {
    PointsWriteTimer.SetEnabled(false);
    PointsWritten = true;
    for (int k = 0; k < kMovablePoints; ++k) {
        if (TAVirtualVarkScalarParam* param = ParMultiplierPoints[static_cast<std::size_t>(k)]) {
            // A detached point stands at -10, which the parameter holds at 0: not used.
            param->SetValue(MultiplierPoint(2 + k)->GetX());
        }
    }
}

void TGuiWykresMap::SetActivePoint(TLibPunktNaLinii* point) {
    ActiveMultiplierPoint = point;
}

// Acts in the flat view alone: a right click puts a free point on the curve at x and selects it, a
// left click clears the selection.
void TGuiWykresMap::OnChartClickBackground(bool rightButton, double x) {
    if (ViewChanger->Is3DView()) {
        return;
    }
    SetActivePoint(rightButton ? MultiplierCurve->AttachFreePointAt(x) : nullptr);
    RedrawMultiplierPoints();
}

void TGuiWykresMap::OnChartClickSeries(const TMapChartSeries* series, int index, bool rightButton, double x) {
    if (series == nullptr || series != WykresPunktyMnoznika || index < 0 || index >= series->GetCount()) {
        return;
    }
    if (!ViewChanger->Is3DView()) {
        // Looks the point up by the X at which it is drawn, not by the mouse position, which may
        // be slightly beside it.
        SetActivePoint(MultiplierCurve->FindPointAt(series->GetX(index)));
    } else {
        SetActivePoint(rightButton ? MultiplierCurve->AttachFreePointAt(x) : nullptr);
    }
    RedrawMultiplierPoints();
}

// Without ctrl the arrows move the active point, or with none selected up and down shift the whole
// curve; shift makes it 10 steps instead of 1. Ctrl with left or right walks from point to point.
void TGuiWykresMap::OnMapKeyDown(int key, bool shift, bool ctrl) {
    const unsigned step = shift ? 10 : 1;
    TLibPunktNaLinii* active = ActiveMultiplierPoint;
    TLibLinia& curve = *MultiplierCurve;
    switch (key) {
    case kKeyLeft:
    case kKeyRight: {
        const bool left = key == kKeyLeft;
        if (ctrl) {
            if (active != nullptr) {
                SetActivePoint(left ? curve.FindPointLeftOf(active->GetX())
                                    : curve.FindPointRightOf(active->GetX()));
            } else {
                // With no point to start from, the walk begins at the far end: ctrl+left at the
                // right end of the curve, ctrl+right at the left end.
                SetActivePoint(curve.FindPointAt(left ? curve.GetXMax() : curve.GetXMin()));
            }
            RedrawMultiplierPoints();
        } else if (active != nullptr) {
            left ? active->MoveLeft(step) : active->MoveRight(step);
        }
        break;
    }
    case kKeyUp:
    case kKeyDown:
        if (ctrl) {
            break;
        }
        if (active != nullptr) {
            key == kKeyUp ? active->MoveUp(step) : active->MoveDown(step);
        } else {
            key == kKeyUp ? curve.ShiftUp(step) : curve.ShiftDown(step);
        }
        break;
    case kKeyInsert:
        if (ctrl) {
            break;
        }
        if (active != nullptr) {
            // The new point goes one unit to the right of the active one and becomes active, so
            // repeated presses place points one after another.
            SetActivePoint(curve.AttachFreePointAt(active->GetX() + 1.0));
        } else {
            // A point already standing at the middle is selected in preference to attaching
            // another one there.
            TLibPunktNaLinii* there = curve.FindPointAt(12.5);
            SetActivePoint(there != nullptr ? there : curve.AttachFreePointAt(12.5));
        }
        RedrawMultiplierPoints();
        break;
    case kKeyDelete:
        if (ctrl || active == nullptr) {
            break;
        }
        {
            // The neighbour is looked up before detaching, because a detached point no longer has
            // its place on the curve to search from.
            TLibPunktNaLinii* next = curve.FindPointRightOf(active->GetX());
            active->Detach();
            SetActivePoint(next);
        }
        RedrawMultiplierPoints();
        break;
    case kKeySpace:
        if (WykresWskaznik != nullptr && WykresWskaznik->GetCount() > 0) {
            // Selects the point closest to the live pointer on the chart, wherever the selection
            // was before.
            SetActivePoint(curve.FindNearestPoint(WykresWskaznik->GetX(0)));
            RedrawMultiplierPoints();
        }
        break;
    default:
        break;
    }
}
