/*
 * Edits one correction curve of the controller on a Qt chart through control points that the user
 * attaches, drags along by keys and detaches. Every edit reaches the curve object, whose change
 * events redraw the series and restart one of two one-second timers; when a timer runs out, its
 * values are written to the model's parameter. Process drives the timers, loads reported changes
 * back and moves the live cursor. The written and unconfirmed flags tell the editor's own echo
 * from other news. SetVirtualVark must run before parameters can be read or written, since it
 * looks them up in the model.
 */
#include "TCorrectionCurveEditor.h"

#include "CurvePoints.h"
#include "DecimalComma.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"
#include "TLiveValueWatch.h"
#include "Translate.h"

#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

// The codes are Windows virtual-key codes, so a caller with Qt key values has to translate them
// before OnKeyEditKeyDown.
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
// Both the curve's value grid and the cursor's vertical guide line take this range, so the guide
// spans the full height the curve can use.
constexpr double kYMin = -50.0;
constexpr double kYMax = 50.0;
// Where a point the chart should not show is drawn.
constexpr double kOffChart = -100.0;

// Asking the chart for vertical axes yields those on the left and on the right alike, so the
// alignment is compared as well; otherwise the empty right title would wipe out the left one.
void SetAxisTitle(QChart* chart, Qt::Alignment side, const std::string& title) {
    if (chart == nullptr) {
        return;
    }
    const auto axes = chart->axes(side == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
    for (QAbstractAxis* axis : axes) {
        if (axis->alignment() == side) {
            axis->setTitleText(QString::fromStdString(title));
        }
    }
}

} // namespace

// The notice gets two callbacks: the first drops an unwritten edit and names the correction only
// if there was one, the second merely asks and changes nothing. Both return an empty list when no
// edit waits.
TCorrectionCurveEditor::TCorrectionCurveEditor(const TCorrectionCurveSettings& settings)
    : settings_(settings), live_(std::make_unique<TLiveValueWatch>()),
      unwritten_(
          [this]() -> std::vector<std::string> {
              if (DropUnwrittenEdit()) {
                  return {settings_.nameKey};
              }
              return {};
          },
          [this]() -> std::vector<std::string> {
              if (HasUnwrittenEdit()) {
                  return {settings_.nameKey};
              }
              return {};
          }) {
    // Both timers start switched off, so nothing is written until a change restarts one of them.
    for (TImprovedVCLTimer* timer : {&PointsWriteTimer, &CurveWriteTimer}) {
        timer->SetEnabled(false);
        timer->SetInterval(1000);
    }
    PointsWriteTimer.OnTimer = [this](void*) { OnPointsWriteTimer(); };
    CurveWriteTimer.OnTimer = [this](void*) { OnCurveWriteTimer(); };

    CorrectionCurve = std::make_unique<TLibLinia>();
    CorrectionCurve->SetXGrid(settings_.nodes, settings_.xMin, settings_.xMax);
    CorrectionCurve->SetYGrid(100, kYMin, kYMax);
    // The value event does not tell an edit from a load: either way the curve is redrawn and its
    // write timer restarted. That is why the load methods stop their timer as their last step.
    CorrectionCurve->OnValuesChanged.Add(this, &TCorrectionCurveEditor::RedrawCurve);
    CorrectionCurve->OnValuesChanged.Add(this, &TCorrectionCurveEditor::RestartCurveWriteTimer);
    CorrectionCurve->OnValuesChanged.Add(this, &TCorrectionCurveEditor::RedrawPoints);
    CorrectionCurve->OnPointAttached.Add(this, &TCorrectionCurveEditor::RestartPointsWriteTimer);
    // The two extra points are the fixed ends of the curve, at indexes 0 and 1; the movable ones
    // begin at index 2. With 5 movable points the list holds 7, and value k of the points
    // parameter belongs to point k + 2.
    AddCurvePoints(*CorrectionCurve, CorrectionPoints, settings_.movablePoints + 2, settings_.parkX, 0.0,
                   this, &TCorrectionCurveEditor::RedrawPoints,
                   &TCorrectionCurveEditor::RestartPointsWriteTimer);
}

TCorrectionCurveEditor::~TCorrectionCurveEditor() {
    // The points leave the curve before it goes; their leaving writes nothing.
    CorrectionPoints.clear();
    CorrectionCurve.reset();
}

// The controls are borrowed, not owned, and must outlive their use here. Each may be null, as each
// use checks for it. Nothing is drawn by this call; the series fill with the next redraw.
void TCorrectionCurveEditor::SetControls(QChart* chart, QLineSeries* curve, QScatterSeries* points,
                                         QScatterSeries* active, QScatterSeries* cursor, QLineSeries* cursorY,
                                         QLineEdit* keyEdit, QLabel* readoutX, QLabel* readoutY) {
    Chart1 = chart;
    WykresMnoznik = curve;
    WykresPunktyMnoznika = points;
    WykresPunktMnoznikaAktywny = active;
    WykresWskaznik = cursor;
    WykresWskaznikY = cursorY;
    KlawiaturaWykresuMapa = keyEdit;
    LebelPozycjaWskX = readoutX;
    LebelPozycjaWskY = readoutY;
}

void TCorrectionCurveEditor::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    if (live_->IsCurrent()) {
        if (WykresWskaznik != nullptr) {
            WykresWskaznik->replace(QList<QPointF>{QPointF(0, 0)});
        }
        if (WykresWskaznikY != nullptr) {
            WykresWskaznikY->replace(QList<QPointF>{QPointF(0, 0), QPointF(0, 0)});
        }
    }
    live_->Bind(model);
    // This comparison has to come before the base class call below, because that call replaces
    // model_ and moves the argument away.
    if (!KeepsPendingEdits(BindReason())) {
        // Another controller's model, or settings loaded over the model: the curve and its
        // points are taken from the model as the binding has them report, and an edit still
        // waiting is not written over them.
        ForgetWrites();
    } else if (model.get() != model_.get()) {
        // An echo awaited from the model before is none of the new one's.
        CurveWritten = false;
        PointsWritten = false;
        curveUnconfirmed_ = false;
        pointsUnconfirmed_ = false;
    }
    TGuiLogic::SetVirtualVark(std::move(model));
    unwritten_.Follow();
    SetAxisTitle(Chart1, Qt::AlignLeft, ::Translate(settings_.leftTitleKey));
    SetAxisTitle(Chart1, Qt::AlignBottom, ::Translate(settings_.bottomTitleKey));
    SetAxisTitle(Chart1, Qt::AlignRight, "");
    // These pointers belong to the model just bound and are looked up anew at each binding. A
    // parameter the model lacks is null, and the loads, writes and cursor all test for that.
    ParCursor = ScalarParamOf(model_.get(), settings_.cursorParam);
    ParCurve = ScalarParamOf(model_.get(), settings_.curveParam);
    ParPoints = ScalarParamOf(model_.get(), settings_.pointsParam);
    (void)CorrectionPoints[0]->MoveTo(settings_.xMin);
    (void)CorrectionPoints[1]->MoveTo(settings_.xMax);
    // Laying the end points is no edit for the controller.
    PointsWriteTimer.SetEnabled(false);
    RedrawPoints();
}

// Timers are checked before the controller's reports are read, so a write that is due goes out
// first and sets its written flag, and a report found in the same pass is then treated as its
// echo.
void TCorrectionCurveEditor::Process() {
    CurveWriteTimer.CheckElapsed();
    PointsWriteTimer.CheckElapsed();
    LoadFromController();
    if (ParCursor != nullptr && ParCursor->IsChanged()) {
        cursorPace_.Changed();
    }
    // A lost link takes the cursor off at once, and the first answer after it brings it back
    // at once; otherwise the cursor moves at the pace of the live values beside it, since
    // each move repaints the chart.
    if (live_->Update()) {
        cursorPace_.Drawn();
        UpdateLiveCursor();
    } else if (cursorPace_.Due()) {
        UpdateLiveCursor();
    }
    unwritten_.ShowWaiting();
}

void TCorrectionCurveEditor::EndRest() {
    cursorPace_.Drawn();
    UpdateLiveCursor();
}

// News of the cursor parameter alone does not prevent resting, since EndRest redraws the cursor
// from the present value. An awaited echo or confirmation does prevent it, because only Process
// can clear those flags.
bool TCorrectionCurveEditor::CanRestUnseen() const {
    const auto changed = [](const TAVirtualVarkScalarParam* param) {
        return param != nullptr && param->IsChanged();
    };
    return !CurveWriteTimer.GetEnabled() && !PointsWriteTimer.GetEnabled() && !CurveWritten &&
           !PointsWritten && !curveUnconfirmed_ && !pointsUnconfirmed_ && !unwritten_.IsWaiting() &&
           !changed(ParCurve) && !changed(ParPoints);
}

// The written flags are left out on purpose: they mark an echo still to come, while the
// unconfirmed flags tell whether the controller has taken the values.
bool TCorrectionCurveEditor::HasUnwrittenEdit() const {
    return CurveWriteTimer.GetEnabled() || PointsWriteTimer.GetEnabled() || curveUnconfirmed_ ||
           pointsUnconfirmed_;
}

// The writes are forgotten before the loads, because a load returns early when its parameter is
// missing and would then leave its timer running.
bool TCorrectionCurveEditor::DropUnwrittenEdit() {
    if (!HasUnwrittenEdit()) {
        return false;
    }
    ForgetWrites();
    // What the model holds of the controller now; bytes of a write that failed come back with
    // their next change report, loaded as every report is.
    LoadCurve();
    LoadPoints();
    return true;
}

void TCorrectionCurveEditor::ForgetWrites() {
    CurveWriteTimer.SetEnabled(false);
    PointsWriteTimer.SetEnabled(false);
    CurveWritten = false;
    PointsWritten = false;
    curveUnconfirmed_ = false;
    pointsUnconfirmed_ = false;
}

void TCorrectionCurveEditor::LoadCurve() {
    if (ParCurve == nullptr) {
        return;
    }
    TakeCurveValues(*CorrectionCurve, *ParCurve);
    // Stopped only after the values are taken, so that a restart set off by the curve's own change
    // event is undone too and loaded values are not sent back as an edit.
    CurveWriteTimer.SetEnabled(false);
}

// Value k sets point k + 2, which leaves the end points alone. The loop ends at the shorter of the
// two counts: with 5 movable points and 3 values, points 2 to 4 are set and points 5 and 6 stay as
// they are.
void TCorrectionCurveEditor::LoadPoints() {
    if (ParPoints == nullptr || (settings_.pointsNeedCurve && ParCurve == nullptr)) {
        return;
    }
    for (unsigned k = 0; k < settings_.movablePoints && static_cast<int>(k) < ParPoints->GetCount(); ++k) {
        const double x = ParPoints->GetValueAt(k);
        TLibPunktNaLinii* point = CorrectionPoints[k + 2].get();
        if (x > settings_.attachAbove) {
            (void)point->MoveTo(x);
        } else {
            point->Detach();
        }
    }
    PointsWriteTimer.SetEnabled(false);
}

void TCorrectionCurveEditor::LoadFromController() {
    // A write is confirmed once its bytes are no longer pending.
    curveUnconfirmed_ = curveUnconfirmed_ && TUnwrittenEditsNotice::AwaitsConfirmation(ParCurve);
    pointsUnconfirmed_ = pointsUnconfirmed_ && TUnwrittenEditsNotice::AwaitsConfirmation(ParPoints);
    // The echo of the editor's own write is loaded back, unless an edit came after that write
    // (its timer runs again): loading would throw the edit away, so it stays shown and its
    // write keeps waiting.
    if (ParCurve != nullptr && ParCurve->IsChanged()) {
        // Say a write goes out at 1.0 s, a new edit comes at 1.2 s and the echo at 1.5 s: the flag
        // is set and the timer runs, so the echo is skipped and the edit is written at about 2.2
        // s. Without the edit the timer is off and the echo is loaded. One report ends the wait
        // for the echo in both cases.
        if (!(CurveWritten && CurveWriteTimer.GetEnabled())) {
            LoadCurve();
        }
        CurveWritten = false;
    }
    if (settings_.pointsNeedCurve && ParCurve == nullptr) {
        PointsWritten = false; // no echo is looked for
        return;
    }
    if (ParPoints != nullptr && ParPoints->IsChanged()) {
        if (!(PointsWritten && PointsWriteTimer.GetEnabled())) {
            LoadPoints();
        }
        PointsWritten = false;
    }
}

// The timer is switched off first, which makes it fire once per burst of changes. Without a curve
// parameter the edit stays on the chart only and does not count as unconfirmed.
void TCorrectionCurveEditor::OnCurveWriteTimer() {
    CurveWriteTimer.SetEnabled(false);
    CurveWritten = ParCurve != nullptr;
    if (ParCurve == nullptr) {
        return;
    }
    for (unsigned i = 0; i < CorrectionCurve->GetCount() && static_cast<int>(i) < ParCurve->GetCount(); ++i) {
        ParCurve->SetValueAt(i, CorrectionCurve->GetValue(i));
    }
    curveUnconfirmed_ = true;
}

void TCorrectionCurveEditor::OnPointsWriteTimer() {
    PointsWriteTimer.SetEnabled(false);
    PointsWritten = ParPoints != nullptr;
    if (ParPoints == nullptr) {
        return;
    }
    // The counterpart of LoadPoints, with the same shift by 2 and the same double limit, so the
    // fixed end points are never sent.
    for (unsigned k = 0; k < settings_.movablePoints && static_cast<int>(k) < ParPoints->GetCount(); ++k) {
        // A detached point stands at its park x, the controller's mark of an empty slot.
        ParPoints->SetValueAt(k, CorrectionPoints[k + 2]->GetX());
    }
    pointsUnconfirmed_ = true;
}

void TCorrectionCurveEditor::RestartCurveWriteTimer(void* /*sender*/) {
    CurveWriteTimer.Restart();
}

void TCorrectionCurveEditor::RestartPointsWriteTimer(void* /*sender*/) {
    PointsWriteTimer.Restart();
}

void TCorrectionCurveEditor::RedrawCurve(void* /*sender*/) {
    if (WykresMnoznik == nullptr) {
        return;
    }
    QList<QPointF> nodes;
    nodes.reserve(static_cast<qsizetype>(CorrectionCurve->GetCount()));
    for (unsigned i = 0; i < CorrectionCurve->GetCount(); ++i) {
        nodes.append(QPointF(CorrectionCurve->IndexToX(i), CorrectionCurve->GetValue(i)));
    }
    // Handing over the whole list makes the series signal one replacement rather than one change
    // per node.
    WykresMnoznik->replace(nodes);
}

// The series keeps one entry per control point in the order of the list, because
// OnChartClickSeries uses the clicked index to find the point. A point off the line is therefore
// drawn out of view, below the lowest value of -50, and not left out.
void TCorrectionCurveEditor::RedrawPoints(void* /*sender*/) {
    if (WykresPunktyMnoznika != nullptr) {
        QList<QPointF> points;
        for (const auto& point : CorrectionPoints) {
            points.append(point->IsOnLine() ? QPointF(point->GetX(), point->GetY())
                                            : QPointF(kOffChart, kOffChart));
        }
        WykresPunktyMnoznika->replace(points);
    }
    // The selection is looked up in the list before it is used, so a pointer that is not one of
    // the editor's points counts as no selection. The readouts then keep their last text.
    const auto selected = std::find_if(CorrectionPoints.begin(), CorrectionPoints.end(),
                                       [this](const auto& point) { return point.get() == ActivePoint; });
    QPointF active(kOffChart, kOffChart);
    if (ActivePoint != nullptr && selected != CorrectionPoints.end()) {
        active = QPointF(ActivePoint->GetX(), ActivePoint->GetY());
        if (LebelPozycjaWskX != nullptr) {
            LebelPozycjaWskX->setText(FixedNumber(ActivePoint->GetX(), settings_.xDecimals));
        }
        if (LebelPozycjaWskY != nullptr) {
            LebelPozycjaWskY->setText(FixedNumber(ActivePoint->GetY(), 0));
        }
    }
    if (WykresPunktMnoznikaAktywny != nullptr) {
        WykresPunktMnoznikaAktywny->replace(QList<QPointF>{active});
    }
    // The cursor rides on the curve, so its height has to be worked out again whenever the curve
    // or its points change.
    UpdateLiveCursor();
}

void TCorrectionCurveEditor::UpdateLiveCursor() {
    if (!live_->IsCurrent()) {
        // No point and no guide line: the last values are no operating point any more.
        if (WykresWskaznik != nullptr) {
            WykresWskaznik->clear();
        }
        if (WykresWskaznikY != nullptr) {
            WykresWskaznikY->clear();
        }
        return;
    }
    const double v = ParCursor != nullptr ? ParCursor->GetValue() : 0.0;
    // A value beyond the axis keeps the cursor at the edge: on an axis from 0 to 100, a reading of
    // 120 is drawn at 100. A missing parameter counts as 0.
    const double x = std::clamp(v, settings_.xMin, settings_.xMax);
    const double y = CorrectionCurve->Interpolate(v);
    // A cursor that stays where it stands is not drawn again.
    const QList<QPointF> point{QPointF(x, y)};
    if (WykresWskaznik != nullptr && WykresWskaznik->points() != point) {
        WykresWskaznik->replace(point);
    }
    const QList<QPointF> guide{QPointF(x, kYMin), QPointF(x, kYMax)};
    if (WykresWskaznikY != nullptr && WykresWskaznikY->points() != guide) {
        WykresWskaznikY->replace(guide);
    }
}

void TCorrectionCurveEditor::FocusKeyEdit() {
    if (KlawiaturaWykresuMapa != nullptr && KlawiaturaWykresuMapa->isEnabled()) {
        KlawiaturaWykresuMapa->setFocus(Qt::MouseFocusReason);
    }
}

void TCorrectionCurveEditor::SetActivePoint(TLibPunktNaLinii* point) {
    ActivePoint = point;
    RedrawPoints();
}

// The point attached by the right button becomes the selection at once, ready for the keys; a null
// result clears the selection, just as the left button does.
void TCorrectionCurveEditor::OnChartClickBackground(bool rightButton, double x) {
    FocusKeyEdit();
    SetActivePoint(rightButton ? CorrectionCurve->AttachFreePointAt(x) : nullptr);
}

void TCorrectionCurveEditor::OnChartClickSeries(int index, bool rightButton, double x) {
    if (index >= 0 && static_cast<std::size_t>(index) < CorrectionPoints.size()) {
        FocusKeyEdit();
        const TLibPunktNaLinii* point = CorrectionPoints[static_cast<std::size_t>(index)].get();
        // The point is sought again by its position, so if two points share an x the selected one
        // need not be the one clicked. A point off the line cannot be selected.
        SetActivePoint(point->IsOnLine() ? CorrectionCurve->FindPointAt(point->GetX()) : nullptr);
    }
    // A right click on a point also acts as a right click on the background, so its result
    // replaces the selection made just above.
    if (rightButton) {
        OnChartClickBackground(true, x);
    }
}

void TCorrectionCurveEditor::OnKeyEditExit() {
    SetActivePoint(nullptr);
}

void TCorrectionCurveEditor::OnKeyEditKeyDown(int key, bool shift, bool ctrl) {
    const unsigned n = shift ? 3 : 1;
    TLibPunktNaLinii* point = ActivePoint;
    // With Ctrl the arrows move the selection, not the point, and all other keys are ignored. With
    // nothing selected, left begins at the right end of the curve and right at the left end.
    if (ctrl) {
        if (key == kKeyLeft) {
            SetActivePoint(point != nullptr ? CorrectionCurve->FindPointLeftOf(point->GetX())
                                            : CorrectionCurve->FindPointAt(settings_.xMax));
        } else if (key == kKeyRight) {
            SetActivePoint(point != nullptr ? CorrectionCurve->FindPointRightOf(point->GetX())
                                            : CorrectionCurve->FindPointAt(settings_.xMin));
        }
        return;
    }
    switch (key) {
    case kKeyInsert:
        if (point != nullptr) {
            SetActivePoint(CorrectionCurve->AttachFreePointAt(point->GetX() + settings_.insertOffset));
        }
        break;
    case kKeyDelete:
        if (point != nullptr) {
            // The neighbour must be found before detaching, because a detached point stands at its
            // park x and a search from there would start at the wrong place.
            TLibPunktNaLinii* next = CorrectionCurve->FindPointRightOf(point->GetX());
            point->Detach();
            SetActivePoint(next);
        }
        break;
    case kKeyLeft:
    case kKeyRight:
        if (point != nullptr) {
            key == kKeyLeft ? point->MoveLeft(n) : point->MoveRight(n);
        }
        break;
    case kKeyUp:
    case kKeyDown:
        if (point != nullptr) {
            key == kKeyUp ? point->MoveUp(n) : point->MoveDown(n);
        } else {
            // With no point selected the up and down keys shift the whole curve, by 1 step or by 3
            // with Shift, whereas left and right do nothing.
            key == kKeyUp ? CorrectionCurve->ShiftUp(n) : CorrectionCurve->ShiftDown(n);
        }
        break;
    default:
        break;
    }
}
