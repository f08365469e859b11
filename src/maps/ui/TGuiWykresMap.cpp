/*
 * Draws the petrol and gas maps, their fitted curves and deviation and the live operating point on
 * one chart, flat or in 3D, and leads the edit modes of the curve and correction editors.
 * SetVirtualVark binds a controller and runs LayOut, which finds the series, binds the parameters
 * and draws anew; Process then follows the changes beat by beat. Map points go from the
 * controller's logic into Petrol and Gas, through DrawMap to the fit and on to RefreshDeviation.
 * FileMode, which these steps share, holds back the live flat maps and cursor while a recording is
 * shown.
 */
#include "TGuiWykresMap.h"

#include "MessageBoxFlags.h"
#include "ScalarParamOf.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TKontrolerVark_v2.h"
#include "TLiveValueWatch.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// TColor holds blue in the high byte and red in the low one, so 0xFF0000 is blue and not red.
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x008000;

// Null both when the model has no handler for the number and when the handler is of another type,
// so one null test covers both cases.
TVVPar_template3DMap* Map3DOf(TAVirtualVark& model, int number) {
    TAVirtualVarkParamHandler* handler = nullptr;
    return model.GetParamHandler(number, handler) ? dynamic_cast<TVVPar_template3DMap*>(handler) : nullptr;
}

// A parameter the controller lacks counts as unchanged, which lets Process ask without testing the
// pointer first.
bool Changed(const TAVirtualVarkScalarParam* param) {
    return param != nullptr && param->IsChanged();
}

void SetVisible(QWidget* widget, bool visible) {
    if (widget != nullptr) {
        widget->setVisible(visible);
    }
}

void Clear(TMapChartSeries* series) {
    if (series != nullptr) {
        series->Clear();
    }
}

void SetActive(TMapChartSeries* series, bool active) {
    if (series != nullptr) {
        series->SetActive(active);
    }
}

// The points of one map and the controller's permission to fit it.
void TakePoints(TKontrolerVark_v2& logic, TMapApproximation& map, bool petrol) {
    if (petrol) {
        logic.TakePetrolMapPoints(map.Times, map.Pressures);
        map.CanApproximate = logic.CanApproximatePetrolMap();
    } else {
        logic.TakeGasMapPoints(map.Times, map.Pressures);
        map.CanApproximate = logic.CanApproximateGasMap();
    }
}

// A series the chart does not have counts as empty, so the deviation is refused in the same way
// for a missing curve as for one without points.
bool IsEmpty(const TMapChartSeries* series) {
    return series == nullptr || series->GetCount() == 0;
}

// The lower bound is applied last and wins if the range is reversed: Limited(5, 10, 0) gives
// min(5, 0) = 0 and then max(0, 10) = 10. std::clamp would be undefined for such a range.
double Limited(double value, double min, double max) {
    return std::max(std::min(value, max), min);
}

// Ties the edit modes to the places in Controls.Indicators; the rotation image at place 0 is also
// the one OnChartResize measures by. emNone has no image and gives null.
QWidget* IndicatorOf(const TGuiWykresMap::TControls& controls, TGuiWykresMap::TEditMode mode) {
    switch (mode) {
    case TGuiWykresMap::emRotation:
        return controls.Indicators[0];
    case TGuiWykresMap::emCurve:
        return controls.Indicators[1];
    case TGuiWykresMap::emCells:
        return controls.Indicators[2];
    case TGuiWykresMap::emNeighbours:
        return controls.Indicators[3];
    case TGuiWykresMap::emNone:
        break;
    }
    return nullptr;
}

} // namespace

// The correction editor is handed the curve editor's MultiplierCurve, and the references that
// follow are bound to members of both editors. Members are initialised in the order the class
// declares them, not in the order of this list, so the declaration has to keep the two editors
// ahead of what is bound to them.
TGuiWykresMap::TGuiWykresMap(bool loadThemes)
    : curve_(std::make_unique<TMultiplierCurveEditor>(static_cast<TMapChartEditorHost&>(*this))),
      correction_(std::make_unique<TCorrectionMapEditor>(static_cast<TMapChartEditorHost&>(*this),
                                                         *curve_->MultiplierCurve)),
      CorrectionEchoExpected(correction_->CorrectionEchoExpected), CurveWritten(curve_->CurveWritten),
      PointsWritten(curve_->PointsWritten), ActiveMultiplierPoint(curve_->ActiveMultiplierPoint),
      MultiplierPoints(curve_->MultiplierPoints), CurveGreying(curve_->CurveGreying),
      SurfaceGreying(correction_->SurfaceGreying), ReadoutEnabled(correction_->ReadoutEnabled),
      CorrectionMapViewOn(correction_->CorrectionMapViewOn), ownChart_(std::make_unique<TStoredMapChart>()),
      ChartMap(ownChart_.get()), ViewChanger(std::make_shared<T3DViewChanger>(loadThemes)),
      unwritten_(
          [this] {
              // Asking here also drops the edit, so both editors have to be called, whatever the
              // first one answers. The names are collected as translation keys.
              std::vector<std::string> names;
              if (correction_->DropUnwrittenEdit()) {
                  names.emplace_back("488_1");
              }
              if (curve_->DropUnwrittenEdit()) {
                  names.emplace_back("488_2");
              }
              return names;
          },
          [this] {
              // The same question without dropping anything; the keys and their order match those
              // of the dropping call above.
              std::vector<std::string> names;
              if (correction_->HasUnwrittenEdit()) {
                  names.emplace_back("488_1");
              }
              if (curve_->HasUnwrittenEdit()) {
                  names.emplace_back("488_2");
              }
              return names;
          }),
      settings_("TGuiWykresMap", *this) {
    live_ = std::make_unique<TLiveValueWatch>();
    PolynomialDegree = 3;
}

TGuiWykresMap::~TGuiWykresMap() {
    ForgetMapClears();
    // The curve goes before the correction map that takes its references from it.
    curve_.reset();
    correction_.reset();
}

// A null chart falls back to the object's own stored chart, so ChartMap can be used without a null
// test. The series pointers still belong to the former chart until the next LayOut, which looks
// them up again because SeriesAttached is cleared here.
void TGuiWykresMap::SetChart(TMapChart* chart) {
    ChartMap = chart != nullptr ? chart : ownChart_.get();
    SeriesAttached = false;
}

TMapChartSeries* TGuiWykresMap::Series(const char* name) const {
    return ChartMap->FindSeriesByName(name);
}

// Null while no TVark_v2 is bound, so callers keep the result in a local and test it before use.
TKontrolerVark_v2* TGuiWykresMap::Logic() const {
    return ModelV2 != nullptr ? LogicAs<TKontrolerVark_v2>(ModelV2->GetControllerLogic()) : nullptr;
}

// Runs once for a chart, from LayOut. A series the chart lacks is left null, which the drawing
// methods test for.
void TGuiWykresMap::AttachSeries() {
    WykresMapaBenz = Series("WykresMapaBenz");
    WykresMapaGaz = Series("WykresMapaGaz");
    WykresMapaBenzAproksymacja = Series("WykresMapaBenzAproksymacja");
    WykresMapaGazAproksymacja = Series("WykresMapaGazAproksymacja");
    WykresMnoznik = Series("WykresMnoznik");
    WykresOdchylka = Series("WykresOdchylka");
    WykresOsOdchylki = Series("WykresOsOdchylki");
    WykresPunktyMnoznika = Series("WykresPunktyMnoznika");
    WykresPunktMnoznikaAktywny = Series("WykresPunktMnoznikaAktywny");
    WykresWskaznik = Series("WykresWskaznik");
    WykresWskaznikX = Series("WykresWskaznikX");
    WykresWskaznikY = Series("WykresWskaznikY");
    Wykres3DMapaKorekcji = Series("Wykres3DMapaKorekcji");

    if (TMapChartSeries* labels = Series("Wykres3DOsZLabel")) {
        // Cleared first, so attaching again does not double the labels. They stand at x = 27, two
        // units beyond the axis line drawn below at x = 25, and their index is what
        // RpmLabelMarkText gets to choose its text.
        labels->Clear();
        for (const double z : {0.0, 500.0, 1500.0, 2500.0, 3500.0, 4500.0, 5500.0, 6000.0}) {
            labels->AddXYZ(27.0, 1.0, z);
        }
    }
    if (TMapChartSeries* line = Series("Wykres3DOsZLinia")) {
        line->Clear();
        line->AddXYZ(25.0, 1.0, 0.0);
        line->AddXYZ(25.0, 1.0, 6000.0);
    }

    // The texts beside the 3D points.
    if (TMapChartSeries* cursor = Series("Wykres3DWskaznik")) {
        cursor->SetColor(0x800000);
        cursor->SetMarkTextSource([this](int) { return correction_->LiveCursorMarkText(); });
    }
    if (TMapChartSeries* outline = Series("Wykres3DZaznaczenie")) {
        outline->SetActive(false);
        outline->SetColor(0xFF0000);
        outline->SetMarksVisible(true);
        outline->SetMarkTextSource([this](int i) { return correction_->SelectionMarkText(i); });
    }
    if (TMapChartSeries* labels = Series("Wykres3DOsZLabel")) {
        labels->SetMarksVisible(true);
        labels->SetMarkTextSource([this](int i) { return correction_->RpmLabelMarkText(i); });
    }

    AddPanelControl(Controls.ButtonKasujMapeBenz);
    AddPanelControl(Controls.ButtonKasujMapeGaz);
    AddPanelControl(Controls.Button3DView);

    // The editors and the view changer are handed over last, when the series pointers above have
    // been looked up.
    curve_->AttachSeries(WykresMnoznik, WykresPunktyMnoznika, WykresPunktMnoznikaAktywny, WykresWskaznik);
    correction_->AttachSeries(Wykres3DMapaKorekcji);
    ViewChanger->Initialize(this);
}

void TGuiWykresMap::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    // Both flags are taken from the reason of the binding before anything is bound, since LayOut
    // goes by keepingState_ to decide whether a pending correction write may go on.
    keepingState_ = KeepsPendingEdits(BindReason());
    startingAnew_ = StartsAnew(BindReason());
    TGuiLogic::SetVirtualVark(std::move(model));
    unwritten_.Follow();
    // Whatever the reason of the binding, the chart shows the maps of the recording shown
    // then, or the live ones; its editors show the bound controller's.
    const TRecordingMaps* shown = ShownRecordingMaps();
    // Leaving means that a recording was on the chart and the new binding has none to show. It is
    // dealt with before LayOut, which reads FileMode when it binds the live values and when it
    // decides whether to clear the flat maps.
    const bool leaving = FileMode && shown == nullptr;
    if (leaving) {
        LeaveRecordingMaps();
    }
    LayOut();
    if (shown != nullptr) {
        // Laid out anew, the chart took the live maps' points: the recording's are drawn again.
        ShowRecordingMaps(*shown);
    } else if (leaving) {
        DrawLiveMaps();
    }
}

// Lays the chart out again for the same controller. The guards are named locals because they hold
// the flags for the length of LayOut; with keepingState_ true, a correction write still waiting on
// its timer is not stopped.
void TGuiWykresMap::RedrawAnew() {
    const auto keeping = SetForScope(keepingState_, true);
    const auto same = SetForScope(startingAnew_, false);
    LayOut();
}

// Order matters here: the series are found first, then the old parameters are dropped and new ones
// bound, then the axes and cursors are set, then a view is chosen that the controller can show,
// and the 3D maps are drawn at the end.
void TGuiWykresMap::LayOut() {
    if (!SeriesAttached) {
        SeriesAttached = true;
        if (Controls.ButtonShowBenz != nullptr) {
            ViewButtonWidth = Controls.ButtonShowBenz->width();
        }
        AttachSeries();
    }
    // A new binding (a change of language among them) lays the axes and the flat view out
    // anew: the deviation view stays what the main window's tab says it is.
    const bool deviationShown = IsDeviationView();
    ModelV2 = ModelAs<TVark_v2>(model_.get());

    // These pointers lead into the model bound before. They are cleared even when no model
    // follows, so that Process and the cursor methods find null and not a parameter of a model
    // that may be gone.
    for (TAVirtualVarkScalarParam** param :
         {&ParTurbo, &ParGasValve, &ParPetrolTime, &ParManifoldPressure, &ParRpm, &ParPressure,
          &ParInjectionTime, &ParAdaptationOn, &ParAdaptation3DOn, &ParCollectMinPressure,
          &ParCollectMaxPressure, &ParCollectRowLimit, &correction_->ParCursorTime,
          &correction_->ParCursorRpm}) {
        *param = nullptr;
    }
    ParPetrolMap3D = ParGasMap3D = nullptr;
    if (model_) {
        TAVirtualVark& m = *model_;
        ParTurbo = ScalarParamOf(&m, 173);
        ParGasValve = ScalarParamOf(&m, 1310);
        ParPetrolMap3D = Map3DOf(m, 1220);
        ParGasMap3D = Map3DOf(m, 1221);
        ParRpm = ScalarParamOf(&m, 1030);
        // ParManifoldPressure is bound to the same number 1051 further down: this pointer serves
        // the 3D marks and that one the flat cursor, and both uses multiply the value by 100.
        ParPressure = ScalarParamOf(&m, 1051);
        ParInjectionTime = ScalarParamOf(&m, 1001);
        ParAdaptationOn = ScalarParamOf(&m, 720);
        ParAdaptation3DOn = ScalarParamOf(&m, 1232);
        ParCollectMinPressure = ScalarParamOf(&m, 1360);
        ParCollectMaxPressure = ScalarParamOf(&m, 1361);
        ParCollectRowLimit = ScalarParamOf(&m, 1362);
    }
    ViewChanger->UpdateAxes();
    ApplyChartCharset();

    live_->Bind(model_, FileMode);
    ShowLiveCursor(live_->IsCurrent());

    curve_->BindMultiplierParams();
    // The 2D live cursor's values are bound with the multiplier's parameters.
    TAVirtualVark* bound = model_.get();
    ParPetrolTime = ScalarParamOf(bound, 1010);
    ParManifoldPressure = ScalarParamOf(bound, 1051);
    // The 3D live marks start anew with the correction map's binding.
    ResetLiveMarks3D();
    correction_->BindCorrectionMap();
    InitPetrolMap();
    InitGasMap();
    LayOutViewButtons();

    // A view the new controller cannot show gives way to one it can.
    TKontrolerVark_v2* logic = Logic();
    // Three grounds for leaving a view: no 1232 for the collection state, neither 1232 nor 720 for
    // the deviation and the two 3D maps, and no rpm correction for the surface. A controller with
    // 720 alone thus keeps its petrol map but loses the collection state.
    const bool rpmCorrection = logic != nullptr && logic->HasRpmCorrection();
    const bool adaptation = ParAdaptation3DOn != nullptr || ParAdaptationOn != nullptr;
    const bool cannotShow =
        (ParAdaptation3DOn == nullptr && ViewChanger->IsCollectionStateView()) ||
        (!adaptation &&
         (ViewChanger->IsDeviationView() || ViewChanger->IsPetrolMapView() || ViewChanger->IsGasMapView())) ||
        (!rpmCorrection && ViewChanger->IsCorrectionSurfaceShown());
    // The petrol map is preferred, then the correction map. With neither of them no view is chosen
    // here, and the branch without rpm correction below goes on to the flat maps.
    if (cannotShow) {
        if (adaptation) {
            OnShowPetrolClick();
        } else if (rpmCorrection) {
            OnShowCorrectionMapClick();
        }
    }
    if (rpmCorrection) {
        ViewChanger->Unlock();
        SetVisible(Controls.Button3DView, true);
    } else {
        ViewChanger->Lock();
        SetVisible(Controls.Button3DView, false);
        ShowMapsView();
    }

    // ShowMapsView above may have switched the deviation series off. ApplyDeviationView is called
    // directly because ShowDeviationView refuses while the fitted curves are empty, and outside
    // FileMode InitMap has just cleared them.
    if (deviationShown) {
        ApplyDeviationView();
    }
    UpdateViewButtons();
    // Whatever the reason of the binding, the maps are drawn whole: those that arrived before
    // would otherwise wait for the controller's next whole map.
    DrawMaps3DAnew();
    // An edit waiting to be written was made before this binding; unless the state is kept, its
    // timer is stopped so that it is not sent by this one.
    if (!keepingState_) {
        correction_->CorrectionWriteTimer.SetEnabled(false);
    }
    WatchMapClears();
}

// One beat of the tab. The timers come first, then the two editors, then the live values and maps,
// and the notice about unwritten edits last, when the editors have taken in this beat's news.
void TGuiWykresMap::Process() {
    correction_->CheckTimers();
    curve_->CheckTimers();
    ViewChanger->CheckTimers();
    // The editors follow the controller also while a recording's maps are shown: what they
    // hold is the controller's, which the rpm grid and the next write go by.
    curve_->RefreshMultiplierFromParams();
    correction_->ProcessCorrectionMap();
    // In FileMode the flat series hold the recording's maps, which the controller's points would
    // overwrite. The 3D maps further down are refreshed in either case.
    if (!FileMode) {
        RefreshPetrolMap();
        RefreshGasMap();
        if (Changed(ParPetrolTime) || Changed(ParManifoldPressure)) {
            cursorPace_.Changed();
        }
        // Every repaint of the chart for a moved cursor costs more than the rest of the tab:
        // the cursor moves at the pace of the live values beside it, the first change of a
        // beat at once and the rest at the next beat, with the values then current.
        if (cursorPace_.Due()) {
            UpdateLiveCursor();
        }
    }
    // Exactly 1.0 gives green and any other value blue. This stands outside the FileMode test, so
    // the colour is up to date when the live cursor returns.
    if (Changed(ParGasValve) && WykresWskaznik != nullptr) {
        WykresWskaznik->SetColor(ParGasValve->GetValue() == 1.0 ? kGreen : kBlue);
    }
    live_->Bind(model_, FileMode);
    // Update reports whether there is something to show anew; ShowLiveCursor then empties or
    // refills the cursor series to suit.
    if (live_->Update()) {
        ShowLiveCursor(live_->IsCurrent());
    }
    if (Changed(ParTurbo)) {
        BuildMap3DSeries();
    }
    RefreshPetrolMap3D();
    RefreshGasMap3D();
    unwritten_.ShowWaiting();
}

// True when skipping Process loses nothing but drawing that EndRest can make up for. Writes under
// way, view steps still to take, an edit waiting to be written and a shown recording each keep the
// tab working.
bool TGuiWykresMap::CanRestUnseen() const {
    if (FileMode || correction_->IsWriting() || curve_->IsWriting() || ViewChanger->HasStepsToTake() ||
        unwritten_.IsWaiting()) {
        return false;
    }
    // The calibration reshapes the curve through its points, the rpm grid edits the
    // correction map and a recording takes the collected maps: those stay current unseen.
    if (curve_->HasControllerNews() || correction_->HasControllerNews()) {
        return false;
    }
    // Without a controller there are no collected maps to miss, so the tab may rest.
    TKontrolerVark_v2* logic = Logic();
    return logic == nullptr || !(logic->IsPetrolMapUpdated() || logic->IsGasMapUpdated());
}

// Process acts on changes, and a change that passed during the rest is not sure to be reported
// again. The cursor, its colour and the 3D maps are therefore drawn from the present values
// without asking whether they changed.
void TGuiWykresMap::EndRest() {
    if (!FileMode) {
        // Drawn at once as the tab is seen: that is this beat's move of the cursor.
        cursorPace_.Drawn();
        UpdateLiveCursor();
    }
    if (ParGasValve != nullptr && WykresWskaznik != nullptr) {
        WykresWskaznik->SetColor(ParGasValve->GetValue() == 1.0 ? kGreen : kBlue);
    }
    DrawMaps3DAnew();
}

void TGuiWykresMap::DrawMaps3DAnew() {
    // The turbo's axis range and the surface cursor come with the rebuilt series.
    BuildMap3DSeries();
    // A map whose handler does not yet report repeated updates is left undrawn here.
    if (ParPetrolMap3D != nullptr && ParPetrolMap3D->HasRepeatedUpdates()) {
        DrawMap3D(*ParPetrolMap3D, "WykresMapaBenz_3Dpoint", "WykresMapaBenz_3Dsurface", true);
    }
    RefreshCollectionCells();
    if (ParGasMap3D != nullptr && ParGasMap3D->HasRepeatedUpdates()) {
        DrawMap3D(*ParGasMap3D, "WykresMapaGaz_3Dpoint", "WykresMapaGaz_3Dsurface", false);
        RefreshDeviation3D();
    }
    RedrawCollectionState();
}

// Takes the points without drawing them; DrawMap does that once the logic reports an update. In
// FileMode the series are left as they are although the map's vectors now hold the controller's
// points, which is why SetVirtualVark draws the recording again after LayOut.
void TGuiWykresMap::InitMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted,
                            bool petrol) {
    map.FitY.resize(256);
    map.FitX.resize(256);
    if (TKontrolerVark_v2* logic = Logic()) {
        TakePoints(*logic, map, petrol);
    }
    if (!FileMode) {
        Clear(points);
        Clear(fitted);
    }
}

void TGuiWykresMap::InitPetrolMap() {
    InitMap(Petrol, WykresMapaBenz, WykresMapaBenzAproksymacja, true);
}

void TGuiWykresMap::InitGasMap() {
    // The step is shared with the petrol fit, which is safe in LayOut's order because
    // InitPetrolMap, called before, does not fit. 256 values 0.1 apart span 255 * 0.1 = 25.5, the
    // length of the deviation's zero line.
    FitStep = 0.1;
    InitMap(Gas, WykresMapaGaz, WykresMapaGazAproksymacja, false);
}

// Does nothing until the logic flags this map as updated, so points, permission and drawing change
// together and a quiet beat costs no repaint.
void TGuiWykresMap::RefreshMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted,
                               bool petrol) {
    TKontrolerVark_v2* logic = Logic();
    if (logic == nullptr || !(petrol ? logic->IsPetrolMapUpdated() : logic->IsGasMapUpdated())) {
        return;
    }
    TakePoints(*logic, map, petrol);
    DrawMap(map, points, fitted, petrol);
}

void TGuiWykresMap::DrawMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted,
                            bool petrol) {
    if (points != nullptr) {
        points->Clear();
        // The shorter vector sets the count, so a pair cut short is not read past its end. A slot
        // with time 0.0 is an empty one: times {0, 4.2} with pressures {0, 31} draw the single
        // point (4.2, 31).
        const std::size_t slotCount = std::min(map.Times.size(), map.Pressures.size());
        for (std::size_t k = 0; k < slotCount; ++k) {
            if (map.Times[k] != 0.0) {
                points->AddXY(map.Times[k], map.Pressures[k]);
            }
        }
    }
    // Cleared even when no fit is allowed, so that an old curve does not stay beside new points.
    Clear(fitted);
    if (map.CanApproximate) {
        petrol ? ApproximatePetrolMap() : ApproximateGasMap();
    }
}

void TGuiWykresMap::RefreshPetrolMap() {
    RefreshMap(Petrol, WykresMapaBenz, WykresMapaBenzAproksymacja, true);
}

void TGuiWykresMap::RefreshGasMap() {
    RefreshMap(Gas, WykresMapaGaz, WykresMapaGazAproksymacja, false);
}

void TGuiWykresMap::ApproximateMap(TMapApproximation& map, TMapChartSeries* fitted) {
    map.Approximate(FitStep);
    if (fitted != nullptr) {
        // One change for the whole curve: a chart redraws at every point added one by one.
        fitted->SetPoints(map.FittedCurve());
    }
    // The deviation depends on both fits, so it is worked out again after either of them, with the
    // other map's latest fit.
    RefreshDeviation();
}

void TGuiWykresMap::ApproximatePetrolMap() {
    ApproximateMap(Petrol, WykresMapaBenzAproksymacja);
}

void TGuiWykresMap::ApproximateGasMap() {
    ApproximateMap(Gas, WykresMapaGazAproksymacja);
}

void TGuiWykresMap::FillMapPointSeries(TMapChartSeries* series, const std::vector<double>& times,
                                       const std::vector<double>& pressures) {
    if (series == nullptr) {
        return;
    }
    const std::size_t slotCount = std::min(times.size(), pressures.size());
    std::vector<std::pair<double, double>> points;
    points.reserve(slotCount);
    for (std::size_t k = 0; k < slotCount; ++k) {
        // Filters by a threshold where DrawMap tests for exact zero: a time of 0.005 is dropped
        // and one of 0.02 is kept.
        if (times[k] > 0.01) {
            points.emplace_back(times[k], pressures[k]);
        }
    }
    series->SetPoints(points);
}

// The old deviation goes first, so a missing fit leaves an empty series and not an outdated curve.
// The test looks at the drawn curves while the values come from Petrol and Gas, so whoever fills
// one has to fill the other too.
void TGuiWykresMap::RefreshDeviation() {
    Clear(WykresOdchylka);
    if (IsEmpty(WykresMapaBenzAproksymacja) || IsEmpty(WykresMapaGazAproksymacja) ||
        WykresOdchylka == nullptr) {
        return;
    }
    WykresOdchylka->SetPoints(MapDeviation(Petrol, Gas));
}

// Sets up the flat view of both maps and undoes what ApplyDeviationView did to the right axis, the
// series and the panel. On a 3D chart it returns at once and changes nothing.
void TGuiWykresMap::ShowMapsView() {
    TMapChart& chart = *ChartMap;
    if (chart.IsView3D()) {
        return;
    }
    ViewChanger->UpdateAxes();
    ApplyChartCharset();
    // The right axis carries pressure times 100: it ends at 100 when 173 reads 0 and at 255
    // otherwise. Without that parameter the end stays as UpdateAxes left it.
    if (ParTurbo != nullptr) {
        chart.SetAxisMaximum(TMapAxis::Right, ParTurbo->GetValue() == 0.0 ? 100.0 : 255.0);
    }
    chart.SetAxisIncrement(TMapAxis::Right, 10.0, 10);
    chart.SetAxisMinimum(TMapAxis::Right, 0.0);
    for (TMapChartSeries* series :
         {WykresMapaBenz, WykresMapaBenzAproksymacja, WykresMapaGaz, WykresMapaGazAproksymacja}) {
        SetActive(series, true);
    }
    // A recording has no live operating point, so its cursor and guide lines are not switched on
    // here.
    if (!FileMode) {
        for (TMapChartSeries* series : {WykresWskaznik, WykresWskaznikX, WykresWskaznikY}) {
            SetActive(series, true);
        }
    }
    SetActive(WykresOsOdchylki, false);
    SetActive(WykresOdchylka, false);
    SetMapPanelControlsVisible(true);
    if (ModelV2 != nullptr) {
        TKontrolerVark_v2* logic = Logic();
        SetVisible(Controls.Button3DView, logic != nullptr && logic->HasRpmCorrection());
    }
}

// Returns false and leaves the view as it was when either fitted curve is missing, so the caller
// can tell that nothing was switched.
bool TGuiWykresMap::ShowDeviationView() {
    if (IsEmpty(WykresMapaBenzAproksymacja) || IsEmpty(WykresMapaGazAproksymacja)) {
        return false;
    }
    ApplyDeviationView();
    return true;
}

void TGuiWykresMap::ApplyDeviationView() {
    TMapChart& chart = *ChartMap;
    // From 3D the chart goes flat first, since ShowMapsView does nothing on a 3D chart. The flat
    // view is then set up whole, and the steps below replace its right axis and its active series.
    if (ViewChanger->Is3DView()) {
        ViewChanger->SwitchTo2D(true);
        curve_->CurveGreying.Activate();
        curve_->PointsGreying.Activate();
        ShowMapsView();
    }
    SetVisible(Controls.Button3DView, false);
    ViewChanger->UpdateAxes();
    chart.SetAxisTitle(TMapAxis::Right, ::Translate("443"));
    ApplyChartCharset();
    chart.SetAxisIncrement(TMapAxis::Right, 5.0, 1);
    chart.SetAxisMaximum(TMapAxis::Right, 30.0);
    chart.SetAxisMinimum(TMapAxis::Right, -30.0);
    for (TMapChartSeries* series :
         {WykresMapaBenz, WykresMapaBenzAproksymacja, WykresMapaGaz, WykresMapaGazAproksymacja,
          WykresWskaznik, WykresWskaznikX, WykresWskaznikY}) {
        SetActive(series, false);
    }
    SetActive(WykresOsOdchylki, true);
    SetActive(WykresOdchylka, true);
    SetMapPanelControlsVisible(false);
    SetVisible(Controls.Button3DView, true);
    // The zero line is added once; testing for an empty series keeps repeated calls from adding
    // its two ends again.
    if (WykresOsOdchylki != nullptr && WykresOsOdchylki->GetCount() == 0) {
        WykresOsOdchylki->AddXY(0.0, 0.0);
        WykresOsOdchylki->AddXY(25.5, 0.0);
    }
}

// The view has no flag of its own: it is read from the deviation series being active on a flat
// chart. LayOut asks before it changes anything, so as to restore the view afterwards.
bool TGuiWykresMap::IsDeviationView() const {
    return WykresOdchylka != nullptr && WykresOdchylka->IsActive() && !ChartMap->IsView3D();
}

void TGuiWykresMap::UpdateLiveCursor() {
    // The 3D views leave the flat cursor and its guide lines out: they stand still meanwhile
    // (each move has the hidden flat chart work its geometry out anew), and take the live values
    // as the flat view brings them back.
    if (WykresWskaznik != nullptr && WykresWskaznik->IsActive()) {
        PlaceLiveCursor();
    }
}

// The counterpart of UpdateLiveCursor for a cursor that is switched off. It has to run before the
// series is made active again, as it does nothing for an active one.
void TGuiWykresMap::UpdateLeftOutLiveCursor() {
    if (!FileMode && WykresWskaznik != nullptr && !WykresWskaznik->IsActive()) {
        PlaceLiveCursor();
    }
}

// An empty cursor series means that the live values are not current, so the cursor is left alone.
// ShowLiveCursor puts in the point that is moved here.
void TGuiWykresMap::PlaceLiveCursor() {
    if (WykresWskaznik == nullptr || WykresWskaznik->GetCount() == 0 || ParPetrolTime == nullptr ||
        ParManifoldPressure == nullptr) {
        return;
    }
    const TMapChart& chart = *ChartMap;
    double x = WykresWskaznik->GetX(0);
    double y = WykresWskaznik->GetY(0);
    bool changed = false;
    // Compared with the drawn position and not with the last value, so slow drift adds up until it
    // passes 0.001 and then moves the cursor, while smaller jitter causes no repaint.
    if (std::fabs(x - ParPetrolTime->GetValue()) > 0.001) {
        x = ParPetrolTime->GetValue();
        changed = true;
    }
    // Above the axis the cursor stands at its top.
    const double pressure =
        std::min(ParManifoldPressure->GetValue() * 100.0, chart.GetAxisMaximum(TMapAxis::Right));
    if (std::fabs(y - pressure) > 0.001) {
        y = pressure;
        changed = true;
    }
    if (!changed) {
        return;
    }
    WykresWskaznik->SetXY(0, x, y);
    if (WykresWskaznikX != nullptr && WykresWskaznikX->GetCount() >= 2) {
        WykresWskaznikX->SetXY(0, chart.GetAxisMinimum(TMapAxis::Bottom), y);
        WykresWskaznikX->SetXY(1, chart.GetAxisMaximum(TMapAxis::Bottom), y);
    }
    if (WykresWskaznikY != nullptr && WykresWskaznikY->GetCount() >= 2) {
        const double top = chart.GetAxisMaximum(TMapAxis::Right);
        const double bottom = chart.GetAxisMinimum(TMapAxis::Right);
        // On a usual axis of 0 to 100 the line runs from 0 to 100 at x. If the minimum lies above
        // the maximum, both ends fall on the maximum and the line shrinks to a point.
        WykresWskaznikY->SetXY(0, x, bottom > top ? top : bottom);
        WykresWskaznikY->SetXY(1, x, bottom > top ? top : chart.GetAxisMaximum(TMapAxis::Right));
    }
}

bool TGuiWykresMap::IsLiveCursorShown() const {
    return live_->IsCurrent();
}

// Rebuilds the flat and the 3D marks of the operating point. Emptying them is how they are hidden,
// since the placing methods move existing points and do not add any.
void TGuiWykresMap::ShowLiveCursor(bool current) {
    // An empty series draws nothing, and the cursor's updates leave it empty.
    if (WykresWskaznik != nullptr) {
        WykresWskaznik->Clear();
        if (current) {
            WykresWskaznik->AddXY(0.0, 0.0);
        }
    }
    for (TMapChartSeries* line : {WykresWskaznikX, WykresWskaznikY}) {
        if (line != nullptr) {
            line->Clear();
            if (current) {
                // Two points, because PlaceLiveCursor sets the ends 0 and 1 and skips a line with
                // fewer.
                line->AddXY(0.0, 0.0);
                line->AddXY(0.0, 0.0);
            }
        }
    }
    if (current && !FileMode) {
        UpdateLiveCursor();
    }
    ResetLiveMarks3D();
    UpdateLiveCursor3D();
    // UpdateLiveCursor3D commits the marks it has moved; the ones just emptied, or skipped outside
    // the 3D view, need this commit for their change to be shown.
    for (const char* name : {"Wykres3DWskaznik", "WykresMapaBenz_3Dwskaznik", "WykresMapaGaz_3Dwskaznik",
                             "WykresMapa_3DwskaznikX", "WykresMapa_3DwskaznikY", "WykresMapa_3DwskaznikZ"}) {
        if (TMapChartSeries* series = Series(name)) {
            series->Commit();
        }
    }
    RedrawCollectionState();
}

void TGuiWykresMap::ResetLiveMarks3D() {
    // Like the flat cursor, the 3D marks of the operating point hold no point while the live
    // values are not current; UpdateLiveCursor3D then leaves them empty.
    const bool current = live_->IsCurrent();
    if (TMapChartSeries* cursor = Series("Wykres3DWskaznik")) {
        cursor->Clear();
        if (current) {
            cursor->AddXYZ(1.0, 2.0, 500.0);
        }
    }
    for (const char* name : {"WykresMapaBenz_3Dwskaznik", "WykresMapaGaz_3Dwskaznik"}) {
        if (TMapChartSeries* marker = Series(name)) {
            marker->Clear();
            if (current) {
                marker->AddXYZ(10.0, 0.0, 0.0);
            }
        }
    }
    for (const char* name : {"WykresMapa_3DwskaznikX", "WykresMapa_3DwskaznikY", "WykresMapa_3DwskaznikZ"}) {
        if (TMapChartSeries* line = Series(name)) {
            line->Clear();
            if (current) {
                line->AddXYZ(0.0, 0.0, 0.0);
                line->AddXYZ(0.0, 0.0, 0.0);
            }
        }
    }
}

void TGuiWykresMap::UpdateLiveCursor3D() {
    // Placed before the tests below, so the surface cursor does not depend on the parameters of
    // the map marks.
    correction_->PlaceSurfaceCursor();
    if (!ViewChanger->Is3DView() || ParPressure == nullptr || ParInjectionTime == nullptr ||
        ParRpm == nullptr) {
        return;
    }
    const TMapChart& chart = *ChartMap;
    // Values beyond an axis are held at its end, which keeps the marks inside the 3D box.
    const auto limitedBy = [&chart](double value, TMapAxis axis) {
        return Limited(value, chart.GetAxisMinimum(axis), chart.GetAxisMaximum(axis));
    };
    const double mx = limitedBy(ParPressure->GetValue() * 100.0, TMapAxis::Bottom);
    const double my = limitedBy(ParInjectionTime->GetValue(), TMapAxis::Left);
    const double mz = limitedBy(ParRpm->GetValue(), TMapAxis::Depth);
    for (const char* name : {"WykresMapaGaz_3Dwskaznik", "WykresMapaBenz_3Dwskaznik"}) {
        if (TMapChartSeries* marker = Series(name); marker != nullptr && marker->GetCount() > 0) {
            marker->SetXYZ(0, mx, my, mz);
            marker->Commit();
        }
    }
    const struct {
        const char* name;
        TMapAxis axis;
    } lines[] = {{"WykresMapa_3DwskaznikX", TMapAxis::Bottom},
                 {"WykresMapa_3DwskaznikY", TMapAxis::Left},
                 {"WykresMapa_3DwskaznikZ", TMapAxis::Depth}};
    for (const auto& line : lines) {
        TMapChartSeries* series = Series(line.name);
        if (series == nullptr || series->GetCount() < 2) {
            continue;
        }
        // Each line runs the full length of its own axis and holds the other two values. For a
        // point (40, 5, 2000) and a bottom axis of 0 to 100, the X line goes from (0, 5, 2000) to
        // (100, 5, 2000).
        for (int end = 0; end < 2; ++end) {
            const double v = end == 0 ? chart.GetAxisMinimum(line.axis) : chart.GetAxisMaximum(line.axis);
            series->SetXYZ(end, line.axis == TMapAxis::Bottom ? v : mx, line.axis == TMapAxis::Left ? v : my,
                           line.axis == TMapAxis::Depth ? v : mz);
        }
        series->Commit();
    }
}

// The old mode is left before the new one is entered, so the editors are not both in editing. A
// change from emCells to emNeighbours passes through LeaveEditing as well, and EnterEditing gets
// the new kind.
void TGuiWykresMap::SetEditMode(TEditMode mode) {
    if (mode == editMode_) {
        return;
    }
    const bool in3D = ViewChanger->Is3DView();
    // Leaving: what the mode edited looks inactive.
    switch (editMode_) {
    case emCurve:
        curve_->LeaveEditing(in3D);
        break;
    case emCells:
    case emNeighbours:
        correction_->LeaveEditing();
        break;
    case emRotation:
    case emNone:
        break;
    }
    if (QWidget* indicator = IndicatorOf(Controls, editMode_)) {
        indicator->hide();
    }
    editMode_ = mode;
    switch (mode) {
    case emCurve:
        curve_->EnterEditing();
        break;
    case emCells:
    case emNeighbours:
        correction_->EnterEditing(mode == emNeighbours);
        break;
    case emRotation:
    case emNone:
        break;
    }
    // The image is shown in the 3D view alone, while the hiding above is done in either view, so a
    // switch to flat does not leave one behind.
    if (QWidget* indicator = IndicatorOf(Controls, mode); indicator != nullptr && in3D) {
        indicator->show();
    }
}

// Forbidding the edit that is in use ends it by going to emNone. Allowing one changes the mode in
// no case; it just makes the edit available to NextEditMode.
void TGuiWykresMap::SetKeyEditEnabled(TKeyEdit edit, bool enabled) {
    keyEdits_[edit] = enabled;
    const bool isPresentMode =
        (edit == keCurve && editMode_ == emCurve) || (edit == keSurface && editMode_ == emCells) ||
        (edit == keNeighbour && editMode_ == emNeighbours) || (edit == keRotation && editMode_ == emRotation);
    if (!enabled && isPresentMode) {
        SetEditMode(emNone);
    }
}

// Goes round the order from the present mode to the next allowed one. From emCurve at place 3 the
// first tried is (3 + 1) % 4 = 0, emCells. The last step comes back to the present mode, where
// SetEditMode does nothing; with no edit allowed the mode stays.
void TGuiWykresMap::NextEditMode() {
    const std::array<TEditMode, 4> order = {emCells, emNeighbours, emRotation, emCurve};
    const std::array<TKeyEdit, 4> edits = {keSurface, keNeighbour, keRotation, keCurve};
    std::size_t at = 0;
    // For emNone the search ends at 4, so the first place tried is (4 + 1) % 4 = 1, emNeighbours,
    // and emCells comes last.
    while (at < order.size() && order[at] != editMode_) {
        ++at;
    }
    for (std::size_t step = 1; step <= order.size(); ++step) {
        const std::size_t next = (at + step) % order.size();
        if (IsKeyEditEnabled(edits[next])) {
            SetEditMode(order[next]);
            return;
        }
    }
}

void TGuiWykresMap::SetMapPanelControlsVisible(bool visible) {
    for (QWidget* control : PanelControls) {
        SetVisible(control, visible);
    }
}

void TGuiWykresMap::OnChartResize() {
    // The side is 0.075 of the chart's width: at 800 it is 60, and the images' left edge is then
    // 800 - 60 - 15 = 725. They keep their own heights on the chart.
    const int side = static_cast<int>(ChartMap->GetWidth() * 0.00125 * 60);
    QWidget* rotate = Controls.Indicators[0];
    if (rotate == nullptr) {
        return;
    }
    rotate->resize(side, side);
    const int left = ChartMap->GetWidth() - rotate->width() - 15;
    for (QWidget* image : Controls.Indicators) {
        if (image != nullptr) {
            image->setGeometry(left, image->y(), side, side);
        }
    }
}

void TGuiWykresMap::OnButton3DViewClick() {
    // A disabled button bars the switch also when this is called without a click; a missing button
    // does not.
    if (Controls.Button3DView != nullptr && !Controls.Button3DView->isEnabled()) {
        return;
    }
    if (ChartMap->IsView3D()) {
        ViewChanger->SwitchTo2D(false);
    } else {
        ViewChanger->SwitchTo3D(false);
    }
}

void TGuiWykresMap::OnButtonClearRpmMapClick() {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    // The second button is the default, so pressing Enter does not clear the map, and without a
    // dialog box nothing is cleared. The logic is fetched after the answer, so the map cleared is
    // that of the controller bound by then.
    if (box != nullptr && box->Show(TDialogBox::Question, ::Translate("486"),
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        if (TKontrolerVark_v2* logic = Logic()) {
            logic->ClearRpmCorrectionMap();
        }
    }
    // The button is released whatever the answer was, so it does not stay pressed after a refusal.
    if (QAbstractButton* button = Controls.ButtonKasujMapeOdObrotow) {
        button->setChecked(false);
    }
}

// The settings kept for this tab are those of the view changer; the edit mode is not stored.
void TGuiWykresMap::SaveSettings(TCustomIniFile& ini) {
    ViewChanger->SaveSettings(ini);
}

void TGuiWykresMap::LoadSettings(TCustomIniFile& ini) {
    ViewChanger->LoadSettings(ini);
}
