#include "TGuiWykresMap.h"

#include "MessageBoxFlags.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v2.h"
#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"
#include "TLiveValueWatch.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMultiplierPointCount = 12;
constexpr int kCorrectionCellCount = 338;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x008000;

constexpr TColor Rgb(unsigned red, unsigned green, unsigned blue) {
    return red | (green << 8) | (blue << 16);
}

TAVirtualVarkScalarParam* ScalarOf(TAVirtualVark& model, int number) {
    TAVirtualVarkScalarParam* param = nullptr;
    return model.GetScalarParam(number, param) ? param : nullptr;
}

TVVPar_template3DMap* Map3DOf(TAVirtualVark& model, int number) {
    TAVirtualVarkParamHandler* handler = nullptr;
    return model.GetParamHandler(number, handler) ? dynamic_cast<TVVPar_template3DMap*>(handler) : nullptr;
}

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

// A restart begins the period again: the write comes one period after the last edit.
void RestartTimer(TImprovedVCLTimer& timer) {
    timer.SetEnabled(false);
    timer.SetEnabled(true);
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

bool IsEmpty(const TMapChartSeries* series) {
    return series == nullptr || series->GetCount() == 0;
}

} // namespace

// Index 13 is a zero correction; lower indices greener, higher ones redder.
std::vector<TColor> TGuiWykresMap::MakeCorrectionPalette() {
    std::vector<TColor> palette = {Rgb(0, 180, 0), Rgb(0, 210, 0), Rgb(0, 230, 0), Rgb(0, 250, 0)};
    for (unsigned k = 1; k <= 9; ++k) {
        palette.push_back(Rgb(25 * k, 250, 25 * k));
    }
    palette.push_back(Rgb(250, 250, 250));
    for (unsigned k = 9; k >= 1; --k) {
        palette.push_back(Rgb(250, 25 * k, 25 * k));
    }
    for (const unsigned red : {250u, 230u, 210u, 180u}) {
        palette.push_back(Rgb(red, 0, 0));
    }
    return palette;
}

TGuiWykresMap::TGuiWykresMap(bool loadThemes)
    : ownChart_(std::make_unique<TStoredMapChart>()), ChartMap(ownChart_.get()),
      ViewChanger(std::make_shared<T3DViewChanger>(loadThemes)), settings_("TGuiWykresMap", *this) {
    live_ = std::make_unique<TLiveValueWatch>();
    PolynomialDegree = 3;
    for (TImprovedVCLTimer* timer : {&CorrectionWriteTimer, &CurveWriteTimer, &PointsWriteTimer}) {
        timer->SetEnabled(false);
        timer->SetInterval(1000);
    }
    CorrectionWriteTimer.OnTimer = [this](void*) { OnCorrectionWriteTimer(); };
    CurveWriteTimer.OnTimer = [this](void*) { OnCurveWriteTimer(); };
    PointsWriteTimer.OnTimer = [this](void*) { OnPointsWriteTimer(); };

    MultiplierCurve = std::make_unique<TLibLinia>();
    MultiplierCurve->SetXGrid(256, 0.0, 25.5);
    MultiplierCurve->SetYGrid(255, 0.0, 2.55);
    // A change starts travelling to the controller at once, not on the next timer tick.
    MultiplierCurve->OnValuesChanged.Add(this, &TGuiWykresMap::RunApplicationTick);
    MultiplierCurve->OnValuesChanged.Add(this, &TGuiWykresMap::OnCurveValuesChanged);
    MultiplierCurve->OnValuesChanged.Add(this, &TGuiWykresMap::RestartCurveWriteTimer);
    MultiplierCurve->OnValuesChanged.Add(this, &TGuiWykresMap::RedrawMultiplierPoints);
    MultiplierCurve->OnPointAttached.Add(this, &TGuiWykresMap::RestartPointsWriteTimer);
    for (int i = 0; i < kMultiplierPointCount; ++i) {
        auto point = std::make_unique<TLibPunktNaLinii>();
        point->SetParkPosition(-10.0, -10.0); // a detached point is drawn off the chart
        point->OnChanged.Add(this, &TGuiWykresMap::RedrawMultiplierPoints);
        for (TNotifyEventList* list :
             {&point->OnMovedLeft, &point->OnMovedRight, &point->OnAttached, &point->OnDetached}) {
            list->Add(this, &TGuiWykresMap::RestartPointsWriteTimer);
        }
        MultiplierCurve->AddPoint(point.get());
        MultiplierPoints.push_back(std::move(point));
    }

    CorrectionMap = std::make_unique<TEditableMap_v2>();
    CorrectionMap->SetResolutionX(0.0, 25.0, 26);
    CorrectionMap->SetResolutionZ(0.0, 6000.0, 13);
    CorrectionMap->SetResolutionY(-50.0, 50.0);
    CorrectionMap->OnOutputChanged.Add(this, &TGuiWykresMap::RunApplicationTick);
    CorrectionMap->OnOutputChanged.Add(this, &TGuiWykresMap::TriggerColourRefresh);
    CorrectionMap->OnOutputChanged.Add(this, &TGuiWykresMap::TriggerOutlineRefresh);
    CorrectionMap->OnOutputChanged.Add(this, &TGuiWykresMap::RestartCorrectionWriteTimer);
    CorrectionMap->OnSelectionChanged.Add(this, &TGuiWykresMap::TriggerOutlineRefresh);
    for (TGfxRefreshTimer* refresh : {&CorrectionColourRefresh, &SelectionOutlineRefresh}) {
        refresh->SetQuietDelay(70);
        refresh->SetMaxDelay(110);
    }
    CorrectionColourRefresh.OnRefresh.Add(this, &TGuiWykresMap::RecolourCorrectionSurface);
    SelectionOutlineRefresh.OnRefresh.Add(this, &TGuiWykresMap::RedrawSelectionOutline);
    for (int i = 0; i < kCorrectionCellCount; ++i) {
        CorrectionMapPoints.push_back(new TEditableMapPoint(CorrectionMap.get())); // the map owns its cells
    }
    CorrectionPalette = MakeCorrectionPalette();
}

TGuiWykresMap::~TGuiWykresMap() {
    ForgetMapClears();
    // Each point leaves the curve as it goes, so the points go before the curve.
    MultiplierPoints.clear();
    MultiplierCurve.reset();
    CorrectionMapPoints.clear();
    CorrectionMap.reset();
}

void TGuiWykresMap::SetChart(TMapChart* chart) {
    ChartMap = chart != nullptr ? chart : ownChart_.get();
    SeriesAttached = false;
}

TMapChartSeries* TGuiWykresMap::Series(const char* name) const {
    return ChartMap->FindSeriesByName(name);
}

TKontrolerVark_v2* TGuiWykresMap::Logic() const {
    return ModelV2 != nullptr ? LogicAs<TKontrolerVark_v2>(ModelV2->GetControllerLogic()) : nullptr;
}

void TGuiWykresMap::RunApplicationTick(void* /*sender*/) {
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->Process();
    }
}

void TGuiWykresMap::RestartCorrectionWriteTimer(void* /*sender*/) {
    RestartTimer(CorrectionWriteTimer);
}

void TGuiWykresMap::RestartCurveWriteTimer(void* /*sender*/) {
    RestartTimer(CurveWriteTimer);
}

void TGuiWykresMap::RestartPointsWriteTimer(void* /*sender*/) {
    RestartTimer(PointsWriteTimer);
}

void TGuiWykresMap::TriggerColourRefresh(void* /*sender*/) {
    CorrectionColourRefresh.Trigger();
}

void TGuiWykresMap::TriggerOutlineRefresh(void* /*sender*/) {
    SelectionOutlineRefresh.Trigger();
}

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
        cursor->SetMarkTextSource([this](int) { return LiveCursorMarkText(); });
    }
    if (TMapChartSeries* outline = Series("Wykres3DZaznaczenie")) {
        outline->SetActive(false);
        outline->SetColor(0xFF0000);
        outline->SetMarksVisible(true);
        outline->SetMarkTextSource([this](int i) { return SelectionMarkText(i); });
    }
    if (TMapChartSeries* labels = Series("Wykres3DOsZLabel")) {
        labels->SetMarksVisible(true);
        labels->SetMarkTextSource([this](int i) { return RpmLabelMarkText(i); });
    }

    AddPanelControl(Controls.ButtonKasujMapeBenz);
    AddPanelControl(Controls.ButtonKasujMapeGaz);
    AddPanelControl(Controls.Button3DView);

    CurveGreying.SetSeries(dynamic_cast<TChartSeriesColors*>(WykresMnoznik));
    PointsGreying.SetSeries(dynamic_cast<TChartSeriesColors*>(WykresPunktyMnoznika));
    SurfaceGreying.SetSeries(dynamic_cast<TChartSeriesColors*>(Wykres3DMapaKorekcji));
    SurfaceGreying.SetColorTable(&CorrectionPalette);
    SurfaceGreying.Deactivate(); // the correction surface starts greyed
    ViewChanger->Initialize(this);
}

void TGuiWykresMap::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    if (!SeriesAttached) {
        SeriesAttached = true;
        if (Controls.ButtonShowBenz != nullptr) {
            ViewButtonWidth = Controls.ButtonShowBenz->width();
        }
        AttachSeries();
    }
    rebindingSameModel_ = model != nullptr && model.get() == boundModel_;
    boundModel_ = model.get();
    TGuiLogic::SetVirtualVark(std::move(model));
    ModelV2 = ModelAs<TVark_v2>(model_.get());

    for (TAVirtualVarkScalarParam** param :
         {&ParTurbo, &ParGasValve, &ParPetrolTime, &ParManifoldPressure, &ParRpm, &ParPressure,
          &ParInjectionTime, &ParAdaptationOn, &ParAdaptation3DOn, &ParCollectMinPressure,
          &ParCollectMaxPressure, &ParCollectRowLimit, &ParCursorTime, &ParCursorRpm}) {
        *param = nullptr;
    }
    ParPetrolMap3D = ParGasMap3D = nullptr;
    if (model_) {
        TAVirtualVark& m = *model_;
        ParTurbo = ScalarOf(m, 173);
        ParGasValve = ScalarOf(m, 1310);
        ParPetrolMap3D = Map3DOf(m, 1220);
        ParGasMap3D = Map3DOf(m, 1221);
        ParRpm = ScalarOf(m, 1030);
        ParPressure = ScalarOf(m, 1051);
        ParInjectionTime = ScalarOf(m, 1001);
        ParAdaptationOn = ScalarOf(m, 720);
        ParAdaptation3DOn = ScalarOf(m, 1232);
        ParCollectMinPressure = ScalarOf(m, 1360);
        ParCollectMaxPressure = ScalarOf(m, 1361);
        ParCollectRowLimit = ScalarOf(m, 1362);
    }
    ViewChanger->UpdateAxes();
    ApplyChartCharset();

    live_->Bind(model_, FileMode);
    ShowLiveCursor(live_->IsCurrent());

    BindMultiplierParams();
    BindCorrectionMap();
    InitPetrolMap();
    InitGasMap();
    LayOutViewButtons();

    // A view the new controller cannot show gives way to one it can.
    TKontrolerVark_v2* logic = Logic();
    const bool rpmCorrection = logic != nullptr && logic->HasRpmCorrection();
    const bool adaptation = ParAdaptation3DOn != nullptr || ParAdaptationOn != nullptr;
    const bool cannotShow =
        (ParAdaptation3DOn == nullptr && ViewChanger->IsCollectionStateView()) ||
        (!adaptation &&
         (ViewChanger->IsDeviationView() || ViewChanger->IsPetrolMapView() || ViewChanger->IsGasMapView())) ||
        (!rpmCorrection && ViewChanger->IsCorrectionSurfaceShown());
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

    UpdateViewButtons();
    BuildMap3DSeries();
    if (!rebindingSameModel_) {
        CorrectionWriteTimer.SetEnabled(false);
    }
    WatchMapClears();
}

void TGuiWykresMap::Process() {
    CorrectionWriteTimer.CheckElapsed();
    CurveWriteTimer.CheckElapsed();
    PointsWriteTimer.CheckElapsed();
    ViewChanger->CheckTimers();
    if (!FileMode) {
        RefreshMultiplierFromParams();
        ProcessCorrectionMap();
        RefreshPetrolMap();
        RefreshGasMap();
        if (Changed(ParPetrolTime) || Changed(ParManifoldPressure)) {
            UpdateLiveCursor();
        }
    }
    if (Changed(ParGasValve) && WykresWskaznik != nullptr) {
        WykresWskaznik->SetColor(ParGasValve->GetValue() == 1.0 ? kGreen : kBlue);
    }
    live_->Bind(model_, FileMode);
    if (live_->Update()) {
        ShowLiveCursor(live_->IsCurrent());
    }
    if (Changed(ParTurbo)) {
        BuildMap3DSeries();
    }
    RefreshPetrolMap3D();
    RefreshGasMap3D();
}

bool TGuiWykresMap::CanRestUnseen() const {
    if (FileMode || CorrectionWriteTimer.GetEnabled() || CurveWriteTimer.GetEnabled() ||
        PointsWriteTimer.GetEnabled() || CorrectionEchoExpected || CurveWritten || PointsWritten ||
        ViewChanger->HasStepsToTake()) {
        return false;
    }
    // The calibration reshapes the curve through its points, the rpm grid edits the
    // correction map and a recording takes the collected maps: those stay current unseen.
    if (Changed(ParMultiplierMap) || Changed(ParCorrectionMap) || Changed(ParCorrectionTimeAxis) ||
        Changed(ParCorrectionRpmAxis) ||
        std::any_of(ParMultiplierPoints.begin(), ParMultiplierPoints.end(),
                    [](const TAVirtualVarkScalarParam* param) { return Changed(param); })) {
        return false;
    }
    TKontrolerVark_v2* logic = Logic();
    return logic == nullptr || !(logic->IsPetrolMapUpdated() || logic->IsGasMapUpdated());
}

void TGuiWykresMap::EndRest() {
    if (!FileMode) {
        UpdateLiveCursor();
    }
    if (ParGasValve != nullptr && WykresWskaznik != nullptr) {
        WykresWskaznik->SetColor(ParGasValve->GetValue() == 1.0 ? kGreen : kBlue);
    }
    // The turbo's axis range and the surface cursor come with the rebuilt series.
    BuildMap3DSeries();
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
    FitStep = 0.1;
    InitMap(Gas, WykresMapaGaz, WykresMapaGazAproksymacja, false);
}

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
        const std::size_t slotCount = std::min(map.Times.size(), map.Pressures.size());
        for (std::size_t k = 0; k < slotCount; ++k) {
            if (map.Times[k] != 0.0) {
                points->AddXY(map.Times[k], map.Pressures[k]);
            }
        }
    }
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
        if (times[k] > 0.01) {
            points.emplace_back(times[k], pressures[k]);
        }
    }
    series->SetPoints(points);
}

void TGuiWykresMap::RefreshDeviation() {
    Clear(WykresOdchylka);
    if (IsEmpty(WykresMapaBenzAproksymacja) || IsEmpty(WykresMapaGazAproksymacja) ||
        WykresOdchylka == nullptr) {
        return;
    }
    WykresOdchylka->SetPoints(MapDeviation(Petrol, Gas));
}

void TGuiWykresMap::ShowMapsView() {
    TMapChart& chart = *ChartMap;
    if (chart.IsView3D()) {
        return;
    }
    ViewChanger->UpdateAxes();
    ApplyChartCharset();
    if (ParTurbo != nullptr) {
        chart.SetAxisMaximum(TMapAxis::Right, ParTurbo->GetValue() == 0.0 ? 100.0 : 255.0);
    }
    chart.SetAxisIncrement(TMapAxis::Right, 10.0, 10);
    chart.SetAxisMinimum(TMapAxis::Right, 0.0);
    for (TMapChartSeries* series :
         {WykresMapaBenz, WykresMapaBenzAproksymacja, WykresMapaGaz, WykresMapaGazAproksymacja}) {
        SetActive(series, true);
    }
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

bool TGuiWykresMap::ShowDeviationView() {
    if (IsEmpty(WykresMapaBenzAproksymacja) || IsEmpty(WykresMapaGazAproksymacja)) {
        return false;
    }
    TMapChart& chart = *ChartMap;
    if (ViewChanger->Is3DView()) {
        ViewChanger->SwitchTo2D(true);
        CurveGreying.Activate();
        PointsGreying.Activate();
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
    if (WykresOsOdchylki != nullptr && WykresOsOdchylki->GetCount() == 0) {
        WykresOsOdchylki->AddXY(0.0, 0.0);
        WykresOsOdchylki->AddXY(25.5, 0.0);
    }
    return true;
}

bool TGuiWykresMap::IsDeviationView() const {
    return WykresOdchylka != nullptr && WykresOdchylka->IsActive() && !ChartMap->IsView3D();
}

void TGuiWykresMap::UpdateLiveCursor() {
    if (WykresWskaznik == nullptr || WykresWskaznik->GetCount() == 0 || ParPetrolTime == nullptr ||
        ParManifoldPressure == nullptr) {
        return;
    }
    const TMapChart& chart = *ChartMap;
    double x = WykresWskaznik->GetX(0);
    double y = WykresWskaznik->GetY(0);
    bool changed = false;
    if (std::fabs(x - ParPetrolTime->GetValue()) > 0.001) {
        x = ParPetrolTime->GetValue();
        changed = true;
    }
    const double pressure = ParManifoldPressure->GetValue() * 100.0;
    if (std::fabs(y - pressure) > 0.001) {
        y = std::min(pressure, chart.GetAxisMaximum(TMapAxis::Right));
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
        WykresWskaznikY->SetXY(0, x, bottom > top ? top : bottom);
        WykresWskaznikY->SetXY(1, x, bottom > top ? top : chart.GetAxisMaximum(TMapAxis::Right));
    }
}

bool TGuiWykresMap::IsLiveCursorShown() const {
    return live_->IsCurrent();
}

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

void TGuiWykresMap::SetMapPanelControlsVisible(bool visible) {
    for (QWidget* control : PanelControls) {
        SetVisible(control, visible);
    }
}

void TGuiWykresMap::OnChartResize() {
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
    if (box != nullptr && box->Show(TDialogBox::Question, ::Translate("486"),
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        if (TKontrolerVark_v2* logic = Logic()) {
            logic->ClearRpmCorrectionMap();
        }
    }
    if (QAbstractButton* button = Controls.ButtonKasujMapeOdObrotow) {
        button->setChecked(false);
    }
}

void TGuiWykresMap::SaveSettings(QSettings& ini) {
    ViewChanger->SaveSettings(ini);
}

void TGuiWykresMap::LoadSettings(QSettings& ini) {
    ViewChanger->LoadSettings(ini);
}
