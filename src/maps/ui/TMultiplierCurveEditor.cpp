// The multiplier curve on the map chart: binding, loading the controller's changes, the
// write-back one second after the last edit, redrawing, and editing by mouse and keys.

#include "TMultiplierCurveEditor.h"

#include "CurvePoints.h"
#include "DecimalComma.h"
#include "ScalarParamOf.h"
#include "T3DViewChanger.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TKontrolerAplikacji.h"
#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"
#include "TMapChart.h"
#include "TMapChartEditorHost.h"
#include "TUnwrittenEditsNotice.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr unsigned kMultiplierPointCount = 12;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kMultiplierParam = 405;
constexpr int kFirstPointParam = 450;
constexpr int kMovablePoints = 10;

bool Changed(const TAVirtualVarkScalarParam* param) {
    return param != nullptr && param->IsChanged();
}

} // namespace

TMultiplierCurveEditor::TMultiplierCurveEditor(TMapChartEditorHost& host) : host_(host) {
    for (TImprovedVCLTimer* timer : {&CurveWriteTimer, &PointsWriteTimer}) {
        timer->SetEnabled(false);
        timer->SetInterval(1000);
    }
    CurveWriteTimer.OnTimer = [this](void*) { OnCurveWriteTimer(); };
    PointsWriteTimer.OnTimer = [this](void*) { OnPointsWriteTimer(); };

    MultiplierCurve = std::make_unique<TLibLinia>();
    MultiplierCurve->SetXGrid(256, 0.0, 25.5);
    MultiplierCurve->SetYGrid(255, 0.0, 2.55);
    // A change starts travelling to the controller at once, not on the next timer tick.
    MultiplierCurve->OnValuesChanged.Add(this, &TMultiplierCurveEditor::RunApplicationTick);
    MultiplierCurve->OnValuesChanged.Add(this, &TMultiplierCurveEditor::OnCurveValuesChanged);
    MultiplierCurve->OnValuesChanged.Add(this, &TMultiplierCurveEditor::RestartCurveWriteTimer);
    MultiplierCurve->OnValuesChanged.Add(this, &TMultiplierCurveEditor::RedrawMultiplierPoints);
    MultiplierCurve->OnPointAttached.Add(this, &TMultiplierCurveEditor::RestartPointsWriteTimer);
    // A detached point is drawn off the chart.
    AddCurvePoints(*MultiplierCurve, MultiplierPoints, kMultiplierPointCount, -10.0, -10.0, this,
                   &TMultiplierCurveEditor::RedrawMultiplierPoints,
                   &TMultiplierCurveEditor::RestartPointsWriteTimer);
}

TMultiplierCurveEditor::~TMultiplierCurveEditor() {
    // Each point leaves the curve as it goes, so the points go before the curve.
    MultiplierPoints.clear();
    MultiplierCurve.reset();
}

void TMultiplierCurveEditor::AttachSeries(TMapChartSeries* curve, TMapChartSeries* points,
                                          TMapChartSeries* active, TMapChartSeries* liveCursor) {
    WykresMnoznik = curve;
    WykresPunktyMnoznika = points;
    WykresPunktMnoznikaAktywny = active;
    WykresWskaznik = liveCursor;
    CurveGreying.SetSeries(dynamic_cast<TChartSeriesColors*>(WykresMnoznik));
    PointsGreying.SetSeries(dynamic_cast<TChartSeriesColors*>(WykresPunktyMnoznika));
}

void TMultiplierCurveEditor::RunApplicationTick(void* /*sender*/) {
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->Process();
    }
}

void TMultiplierCurveEditor::RestartCurveWriteTimer(void* /*sender*/) {
    CurveWriteTimer.Restart();
}

void TMultiplierCurveEditor::RestartPointsWriteTimer(void* /*sender*/) {
    PointsWriteTimer.Restart();
}

void TMultiplierCurveEditor::CheckTimers() {
    CurveWriteTimer.CheckElapsed();
    PointsWriteTimer.CheckElapsed();
}

bool TMultiplierCurveEditor::IsWriting() const {
    return CurveWriteTimer.GetEnabled() || PointsWriteTimer.GetEnabled() || CurveWritten || PointsWritten ||
           curveUnconfirmed_ || pointsUnconfirmed_;
}

void TMultiplierCurveEditor::ForgetWrites() {
    CurveWriteTimer.SetEnabled(false);
    PointsWriteTimer.SetEnabled(false);
    CurveWritten = false;
    PointsWritten = false;
    curveUnconfirmed_ = false;
    pointsUnconfirmed_ = false;
}

bool TMultiplierCurveEditor::HasUnwrittenEdit() const {
    return CurveWriteTimer.GetEnabled() || PointsWriteTimer.GetEnabled() || curveUnconfirmed_ ||
           pointsUnconfirmed_;
}

bool TMultiplierCurveEditor::DropUnwrittenEdit() {
    if (!HasUnwrittenEdit()) {
        return false;
    }
    ForgetWrites();
    // What the model holds of the controller now; bytes of a write that failed come back with
    // their next change report, which is no echo any more.
    LoadCurveFromModel();
    LoadPointsFromModel();
    return true;
}

bool TMultiplierCurveEditor::HasControllerNews() const {
    return Changed(ParMultiplierMap) ||
           std::any_of(ParMultiplierPoints.begin(), ParMultiplierPoints.end(),
                       [](const TAVirtualVarkScalarParam* param) { return Changed(param); });
}

void TMultiplierCurveEditor::BindMultiplierParams() {
    TAVirtualVark* model = host_.BoundModel();
    ParMultiplierMap = ScalarParamOf(model, kMultiplierParam);
    (void)MultiplierPoint(0)->MoveTo(0.0);
    (void)MultiplierPoint(1)->MoveTo(25.5);
    // A binding that keeps the chart's state keeps a pending write and the echo it waits for;
    // another controller's model has its curve and points taken whatever they hold.
    if (!host_.IsKeepingState()) {
        ForgetWrites();
        SeenCurve.Forget();
        SeenPoints.Forget();
    }
    for (int k = 0; k < kMovablePoints; ++k) {
        ParMultiplierPoints[static_cast<std::size_t>(k)] = ScalarParamOf(model, kFirstPointParam + k);
    }
    RedrawMultiplierPoints();
}

void TMultiplierCurveEditor::LoadCurveFromModel() {
    if (ParMultiplierMap == nullptr) {
        return;
    }
    TakeCurveValues(*MultiplierCurve, *ParMultiplierMap);
    SeenCurve.Take({ParMultiplierMap});
    // Cancels a pending write, and the one the load itself started.
    CurveWriteTimer.SetEnabled(false);
}

void TMultiplierCurveEditor::LoadPointsFromModel() {
    SeenPoints.Take(ParMultiplierPoints);
    for (int k = 0; k < kMovablePoints; ++k) {
        const TAVirtualVarkScalarParam* param = ParMultiplierPoints[static_cast<std::size_t>(k)];
        TLibPunktNaLinii* point = MultiplierPoint(2 + k);
        const double x = param != nullptr ? param->GetValue() : 0.0;
        if (x > 0.0) {
            (void)point->MoveTo(x);
        } else {
            point->Detach();
        }
    }
    if (ActiveMultiplierPoint == nullptr) {
        SetActivePoint(MultiplierCurve->FindNearestPoint(12.5));
        RedrawMultiplierPoints();
    }
    PointsWriteTimer.SetEnabled(false);
}

void TMultiplierCurveEditor::RefreshMultiplierFromParams() {
    // A write of the curve or its points is confirmed once its bytes are no longer pending.
    curveUnconfirmed_ = curveUnconfirmed_ && TUnwrittenEditsNotice::AwaitsConfirmation(ParMultiplierMap);
    pointsUnconfirmed_ =
        pointsUnconfirmed_ && std::any_of(ParMultiplierPoints.begin(), ParMultiplierPoints.end(),
                                          [](const TAVirtualVarkScalarParam* param) {
                                              return TUnwrittenEditsNotice::AwaitsConfirmation(param);
                                          });
    if (ParMultiplierMap != nullptr && ParMultiplierMap->IsChanged()) {
        if (CurveWritten) {
            // The echo of the chart's own write: what the curve wrote, as the model holds it.
            SeenCurve.Take({ParMultiplierMap});
        } else if (SeenCurve.Moved({ParMultiplierMap})) {
            // Only another value is news: a binding has the curve report a change of what it held.
            LoadCurveFromModel();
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
        if (PointsWritten) {
            SeenPoints.Take(ParMultiplierPoints);
        } else if (SeenPoints.Moved(ParMultiplierPoints)) {
            LoadPointsFromModel();
        }
        // As with the curve: a move made after the chart's own write keeps its write waiting.
        PointsWritten = false;
    }
}

void TMultiplierCurveEditor::OnCurveValuesChanged(void* /*sender*/) {
    if (WykresMnoznik != nullptr) {
        std::vector<std::pair<double, double>> nodes;
        for (unsigned i = 0; i < MultiplierCurve->GetCount(); ++i) {
            nodes.emplace_back(MultiplierCurve->IndexToX(i), MultiplierCurve->GetValue(i));
        }
        WykresMnoznik->SetPoints(nodes);
    }
    host_.OnMultiplierCurveRedrawn();
}

void TMultiplierCurveEditor::RedrawMultiplierPoints(void* /*sender*/) {
    if (WykresPunktyMnoznika != nullptr) {
        std::vector<std::pair<double, double>> points;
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
    WykresPunktMnoznikaAktywny->SetXY(0, -1.0, -1.0);
    if (host_.IsFileMode() || ActiveMultiplierPoint == nullptr) {
        return;
    }
    WykresPunktMnoznikaAktywny->SetXY(0, ActiveMultiplierPoint->GetX(), ActiveMultiplierPoint->GetY());
    const TMapChartControls& controls = host_.FrameControls();
    if (controls.LebelPozycjaWskX != nullptr) {
        controls.LebelPozycjaWskX->setText(FixedNumber(ActiveMultiplierPoint->GetX(), 1));
    }
    if (controls.LebelPozycjaWskY != nullptr) {
        controls.LebelPozycjaWskY->setText(FixedNumber(ActiveMultiplierPoint->GetY(), 2));
    }
}

void TMultiplierCurveEditor::OnCurveWriteTimer() {
    CurveWriteTimer.SetEnabled(false);
    CurveWritten = true;
    if (ParMultiplierMap == nullptr) {
        return;
    }
    for (unsigned i = 0; i < 256 && i < MultiplierCurve->GetCount(); ++i) {
        ParMultiplierMap->SetValueAt(i, MultiplierCurve->GetValue(i));
    }
    curveUnconfirmed_ = true;
}

void TMultiplierCurveEditor::OnPointsWriteTimer() {
    PointsWriteTimer.SetEnabled(false);
    PointsWritten = true;
    for (int k = 0; k < kMovablePoints; ++k) {
        if (TAVirtualVarkScalarParam* param = ParMultiplierPoints[static_cast<std::size_t>(k)]) {
            // A detached point stands at -10, which the parameter holds at 0: not used.
            param->SetValue(MultiplierPoint(2 + k)->GetX());
            pointsUnconfirmed_ = true;
        }
    }
}

void TMultiplierCurveEditor::SetActivePoint(TLibPunktNaLinii* point) {
    ActiveMultiplierPoint = point;
}

std::vector<TLibPunktNaLinii*> TMultiplierCurveEditor::GetMultiplierPoints() const {
    std::vector<TLibPunktNaLinii*> points;
    points.reserve(MultiplierPoints.size());
    for (const auto& point : MultiplierPoints) {
        points.push_back(point.get());
    }
    return points;
}

void TMultiplierCurveEditor::EnterEditing() {
    CurveGreying.Activate();
    PointsGreying.Activate();
    ActiveMultiplierPoint = RememberedMultiplierPoint;
    RedrawMultiplierPoints();
}

void TMultiplierCurveEditor::LeaveEditing(bool in3D) {
    if (in3D) {
        CurveGreying.Deactivate();
        PointsGreying.Deactivate();
    }
    RememberedMultiplierPoint = ActiveMultiplierPoint;
    ActiveMultiplierPoint = nullptr;
    RedrawMultiplierPoints();
}

void TMultiplierCurveEditor::OnChartClickBackground(bool rightButton, double x) {
    if (host_.View().Is3DView()) {
        return;
    }
    SetActivePoint(rightButton ? MultiplierCurve->AttachFreePointAt(x) : nullptr);
    RedrawMultiplierPoints();
}

void TMultiplierCurveEditor::OnChartClickSeries(const TMapChartSeries* series, int index, bool rightButton,
                                                double x) {
    if (series == nullptr || series != WykresPunktyMnoznika || index < 0 || index >= series->GetCount()) {
        return;
    }
    if (!host_.View().Is3DView()) {
        SetActivePoint(MultiplierCurve->FindPointAt(series->GetX(index)));
    } else {
        SetActivePoint(rightButton ? MultiplierCurve->AttachFreePointAt(x) : nullptr);
    }
    RedrawMultiplierPoints();
}

void TMultiplierCurveEditor::OnMapKeyDown(int key, bool shift, bool ctrl) {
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
            SetActivePoint(curve.AttachFreePointAt(active->GetX() + 1.0));
        } else {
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
            TLibPunktNaLinii* next = curve.FindPointRightOf(active->GetX());
            active->Detach();
            SetActivePoint(next);
        }
        RedrawMultiplierPoints();
        break;
    case kKeySpace:
        host_.UpdateLeftOutLiveCursor();
        if (WykresWskaznik != nullptr && WykresWskaznik->GetCount() > 0) {
            SetActivePoint(curve.FindNearestPoint(WykresWskaznik->GetX(0)));
            RedrawMultiplierPoints();
        }
        break;
    default:
        break;
    }
}
