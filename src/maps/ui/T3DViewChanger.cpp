/*
 * Swings a chart between its flat view and its 3D view and chooses which series, axes, theme and
 * controls go with each. A switch sets the flags, the look and a step count; the animation timer
 * then moves the camera step by step, and the last tick settles the final state, while an
 * immediate switch runs that last tick itself. The Show methods change the map within the 3D view
 * and record it in ViewMode, which the axes and camera handling read. Turns by mouse or key are
 * gathered as a pending angle, which a second timer hands to the chart. Locking and file mode hold
 * the chart flat.
 */
#include "T3DViewChanger.h"

#include "MessageBoxFlags.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TGuiWykresMap.h"
#include "TextSubstitution.h"
#include "Translate.h"

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTickMs = 40;
// TColor holds blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0080FF is
// full red with half green, an orange.
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x008000;
constexpr TColor kOrange = 0x0080FF;
constexpr TColor kBlack = 0;

void SetVisible(QWidget* widget, bool visible) {
    if (widget != nullptr) {
        widget->setVisible(visible);
    }
}

void SetEnabled(QWidget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->setEnabled(enabled);
    }
}

// The angles kept for the 3D camera stay within 270 to 360 degrees: 250 becomes 270 and 400
// becomes 360.
double Limited(double value) {
    return std::clamp(value, 270.0, 360.0);
}

// A theme that cannot be read gives null and its error text is dropped; ApplyTheme takes null as
// "keep the present look", so start-up goes on without it.
std::unique_ptr<TMapChartTheme> ReadTheme(const char* name) {
    auto theme = std::make_unique<TMapChartTheme>();
    std::string error;
    return LoadMapChartTheme(name, *theme, error) ? std::move(theme) : nullptr;
}

} // namespace

T3DViewChanger::T3DViewChanger(bool loadThemes) {
    // Both timers stay off until a switch or a turn needs them. Their handlers capture this, so
    // the object must stay at its address while they can fire.
    AnimationTimer.SetEnabled(false);
    AnimationTimer.SetInterval(kTickMs);
    AnimationTimer.OnTimer = [this](void*) { OnAnimationTimer(); };
    RotationTimer.SetEnabled(false);
    RotationTimer.SetInterval(kTickMs);
    RotationTimer.OnTimer = [this](void*) { OnRotationTimer(); };
    if (loadThemes) {
        Theme2D = ReadTheme("THEME_2D");
        Theme3D = ReadTheme("THEME_0");
        Theme3DBackground = ReadTheme("THEME_3D_BG");
    }
}

T3DViewChanger::~T3DViewChanger() = default;

// Null exactly when there is no owner, so a method that has found a chart may use Owner without
// testing it again.
TMapChart* T3DViewChanger::Chart() const {
    return Owner != nullptr ? &Owner->GetChart() : nullptr;
}

void T3DViewChanger::Initialize(TGuiWykresMap* owner) {
    Owner = owner;
    // A later call only changes the owner: the cameras, the flags and the current view stay as
    // they are.
    if (Initialized) {
        return;
    }
    Elevation2D = 360.0;
    Elevation3D = DefaultElevation3D;
    Rotation2D = 360.0;
    Rotation3D = DefaultRotation3D;
    Zoom2D = 100.0;
    Zoom3D = 80.0;
    Perspective2D = 0.0;
    Perspective3D = 100.0;
    // Six moving ticks and a closing one, 40 ms apart, make a swing of about 7 * 40 = 280 ms.
    StepsPerSwitch = 6;
    StepIndex = 0;
    View3DOn = false;
    Locked = false;
    Going3D = false;
    SwitchTo2D(true);
    Initialized = true;
}

void T3DViewChanger::CheckTimers() {
    AnimationTimer.CheckElapsed();
    RotationTimer.CheckElapsed();
}

void T3DViewChanger::SetCurrent(const TMapCamera& camera) {
    CurrentElevation = camera.Elevation;
    CurrentRotation = camera.Rotation;
    CurrentZoom = camera.Zoom;
    CurrentPerspective = camera.Perspective;
}

// The truncation touches only what the chart receives. With six steps a zoom going from 100 to 80
// stands at 96.67 after the first, and the chart gets 96; the fraction stays in CurrentZoom.
void T3DViewChanger::ApplyCurrentView() {
    if (TMapChart* chart = Chart()) {
        // The chart takes whole degrees and percents.
        chart->SetCamera({std::trunc(CurrentElevation), std::trunc(CurrentRotation), std::trunc(CurrentZoom),
                          std::trunc(CurrentPerspective)});
        chart->SetView3D(View3DOn);
    }
}

// Remembers the angle the user has turned the chart to, so that a theme or another map can be put
// on and the camera restored. It must not be called while the chart looks straight down on the
// collection state, or that angle would replace the user's.
void T3DViewChanger::Take3DCameraFromChart() {
    if (const TMapChart* chart = Chart()) {
        const TMapCamera& camera = chart->GetCamera();
        Elevation3D = camera.Elevation;
        Rotation3D = camera.Rotation;
        Zoom3D = camera.Zoom;
        Perspective3D = camera.Perspective;
    }
}

void T3DViewChanger::ApplyTheme(const TMapChartTheme* theme) {
    TMapChart* chart = Chart();
    if (chart == nullptr || theme == nullptr) {
        return;
    }
    chart->ApplyTheme(*theme);
    Owner->ApplyChartCharset();
    // The marks follow the ShowMapCursor option after every theme, so the user's choice outlasts a
    // change of look.
    if (TMapChartSeries* cursor = chart->FindSeriesByName("Wykres3DWskaznik")) {
        cursor->SetMarksVisible(ShowMapCursor);
    }
}

// A name the chart does not have is passed over silently, so the lists of names below may hold
// series that this chart lacks.
void T3DViewChanger::SetSeries(const char* name, bool active) const {
    if (const TMapChart* chart = Chart()) {
        if (TMapChartSeries* series = chart->FindSeriesByName(name)) {
            series->SetActive(active);
        }
    }
}

void T3DViewChanger::SetGuideLines(bool active) const {
    for (const char* name : {"WykresMapa_3DwskaznikX", "WykresMapa_3DwskaznikY", "WykresMapa_3DwskaznikZ"}) {
        SetSeries(name, active);
    }
}

void T3DViewChanger::SwitchTo3D(bool immediate) {
    // An immediate switch may cut into a running swing, but an animated one is refused until the
    // swing has ended.
    if (Locked || InFileMode || (Animating && !immediate) || Owner == nullptr) {
        return;
    }
    // Without its 3D graph the chart stays exactly the flat view it was; the chart has said why.
    if (!Chart()->Can3D()) {
        return;
    }
    // With a step count of 0 no StepIndex is below it, so the next tick goes straight to the
    // closing part, even when it interrupts a swing halfway, and resets the index there.
    StepCount = immediate ? 0 : StepsPerSwitch;
    // Set before ShowCorrectionMap3D is called: seeing Animating, it neither reads the camera from
    // the chart, which is still the flat one, nor sets it, since the swing does that.
    Animating = AnimatingTo3D = Going3D = true;
    AnimationTimer.SetEnabled(true);
    TGuiWykresMap::TControls& c = Owner->Controls;
    SetEnabled(c.Button3DView, false);
    if (c.Button3DView != nullptr) {
        c.Button3DView->setText(QString::fromStdString(::Translate("425_V2")));
    }
    ShowCorrectionMap3D();
    for (const auto edit :
         {TGuiWykresMap::keSurface, TGuiWykresMap::keNeighbour, TGuiWykresMap::keRotation}) {
        Owner->SetKeyEditEnabled(edit, Owner->ControlsEnabled);
    }
    Owner->UpdateViewButtons();
    View3DOn = true;
    // Replaces the 3D camera that ShowCorrectionMap3D has just made current: an animated swing has
    // to begin at the flat camera.
    SetCurrent(immediate ? Get3DCamera() : Get2DCamera());
    if (immediate) {
        OnAnimationTimer();
    }
}

void T3DViewChanger::SwitchTo2D(bool immediate) {
    // Being locked does not stop this way, unlike the way to 3D, so a locked chart can still be
    // brought back to flat. In file mode the call does nothing.
    if (InFileMode || Owner == nullptr) {
        return;
    }
    TMapChart* chart = Chart();
    // The chart looks straight down here. The user's angle is put back first, because an animated
    // switch reads the chart's camera into Elevation3D and Rotation3D below and would otherwise
    // keep the downward one.
    if (ViewMode == vmCollectionState) {
        TMapCamera camera = chart->GetCamera();
        camera.Elevation = Elevation3D;
        camera.Rotation = Rotation3D;
        chart->SetCamera(camera);
    }
    ViewMode = vmMaps2D;
    if (Animating && !immediate) {
        return;
    }
    StepCount = immediate ? 0 : StepsPerSwitch;
    if (!immediate) {
        // The next 3D view starts from the user's last camera.
        Elevation3D = chart->GetCamera().Elevation;
        Rotation3D = chart->GetCamera().Rotation;
    }
    Animating = true;
    // AnimatingTo3D tells the shared timer handler which way to step, so it has to be right before
    // the first tick.
    AnimatingTo3D = Going3D = false;
    AnimationTimer.SetEnabled(true);
    TGuiWykresMap::TControls& c = Owner->Controls;
    SetEnabled(c.Button3DView, false);
    if (c.Button3DView != nullptr) {
        c.Button3DView->setText(QString::fromStdString(::Translate("425_V1")));
    }
    SetVisible(c.ButtonKasujMapeOdObrotow, false);
    Owner->UpdateViewButtons();
    if (Theme2D) {
        ApplyTheme(Theme2D.get());
        if (TAVirtualVarkScalarParam* valve = Owner->ParGasValve) {
            if (TMapChartSeries* cursor = chart->FindSeriesByName("WykresWskaznik")) {
                // Coloured after the theme, so that the valve's state decides: green at exactly 1,
                // blue at any other value.
                cursor->SetColor(valve->GetValue() == 1.0 ? kGreen : kBlue);
            }
        }
    }
    for (const char* name :
         {"Wykres3DMapaKorekcji", "Wykres3DWskaznik", "Wykres3DOsZLabel", "Wykres3DOsZLinia",
          "Wykres3DZaznaczenie", "WykresMapaBenz_3Dpoint", "WykresMapaBenz_3Dwskaznik",
          "WykresMapaBenz_3Dsurface", "WykresMapaWarunkowZebraniaBottom_3Dsurface",
          "WykresMapaWarunkowZebraniaTop_3Dsurface", "WykresMapaGaz_3Dpoint", "WykresMapaGaz_3Dwskaznik",
          "WykresMapaGaz_3Dsurface", "WykresMapaOdchylka_3Dsurface"}) {
        SetSeries(name, false);
    }
    SetGuideLines(false);
    for (const char* name :
         {"WykresMapaBenz", "WykresMapaBenzAproksymacja", "WykresMapaGaz", "WykresMapaGazAproksymacja",
          "WykresMnoznik", "WykresPunktMnoznikaAktywny", "WykresPunktyMnoznika", "WykresWskaznik",
          "WykresWskaznikX", "WykresWskaznikY"}) {
        SetSeries(name, true);
    }
    // The flat cursor stood still while it was left out (a recording shows none).
    if (!Owner->FileMode) {
        Owner->UpdateLiveCursor();
    }
    chart->SetLegendActive(false);
    // The flat view edits the curve alone; the surface, neighbour and rotation keys belong to the
    // 3D views.
    Owner->SetKeyEditEnabled(TGuiWykresMap::keCurve, true);
    for (const auto edit :
         {TGuiWykresMap::keSurface, TGuiWykresMap::keNeighbour, TGuiWykresMap::keRotation}) {
        Owner->SetKeyEditEnabled(edit, false);
    }
    for (QWidget* image : c.Indicators) {
        SetVisible(image, false);
    }
    // The swing back starts from the 3D camera. View3DOn is left alone here and cleared by the
    // closing tick, so the chart is still drawn in 3D while the camera moves.
    SetCurrent(Get3DCamera());
    if (immediate) {
        OnAnimationTimer();
    }
}

void T3DViewChanger::OnAnimationTimer() {
    if (AnimatingTo3D) {
        StepTowards3D();
    } else {
        StepTowards2D();
    }
}

void T3DViewChanger::Step(bool to3D) {
    // Each step is taken from the swing's start, so the last one lands on the target
    // camera exactly, whole degrees staying whole.
    const TMapCamera from = to3D ? Get2DCamera() : Get3DCamera();
    const TMapCamera to = to3D ? Get3DCamera() : Get2DCamera();
    // StepIndex counts from 0, so the shares of a six-step swing run 1/6, 2/6 up to 6/6 = 1.
    // Perspective going from 0 to 100 passes 16.67, 33.33 and 50 on the way. StepCount cannot be 0
    // here, because both callers first check that StepIndex is below it.
    const double share = static_cast<double>(StepIndex + 1) / static_cast<double>(StepCount);
    CurrentElevation = from.Elevation + (to.Elevation - from.Elevation) * share;
    CurrentRotation = from.Rotation + (to.Rotation - from.Rotation) * share;
    CurrentZoom = from.Zoom + (to.Zoom - from.Zoom) * share;
    CurrentPerspective = from.Perspective + (to.Perspective - from.Perspective) * share;
    ApplyCurrentView();
    ++StepIndex;
}

// Called once for each tick. The tick after the last step stops the timer, clears Animating, which
// the Show methods wait for, and gives the button back.
void T3DViewChanger::StepTowards3D() {
    if (StepIndex < StepCount) {
        Step(true);
        return;
    }
    if (!InFileMode && Owner != nullptr) {
        SetEnabled(Owner->Controls.Button3DView, true);
    }
    AnimationTimer.SetEnabled(false);
    Animating = false;
    StepIndex = 0;
    View3DOn = true;
    ApplyCurrentView();
    if (Owner != nullptr && Owner->IsKeyEditEnabled(TGuiWykresMap::keCurve)) {
        Owner->SetEditMode(TGuiWykresMap::emCurve);
    }
}

void T3DViewChanger::StepTowards2D() {
    if (StepIndex < StepCount) {
        Step(false);
        return;
    }
    // A locked chart keeps its button disabled. SwitchTo2D runs while locked too, so the lock has
    // to be tested here and not only where it is set.
    if (!InFileMode && !Locked && Owner != nullptr) {
        SetEnabled(Owner->Controls.Button3DView, true);
    }
    AnimationTimer.SetEnabled(false);
    Animating = false;
    StepIndex = 0;
    // Cleared before ApplyCurrentView, which passes it to the chart, and before ShowMapsView, so
    // that the owner finds the flat state already in place.
    View3DOn = false;
    ApplyCurrentView();
    if (Owner != nullptr) {
        if (Owner->IsKeyEditEnabled(TGuiWykresMap::keCurve)) {
            Owner->SetEditMode(TGuiWykresMap::emCurve);
        }
        Owner->ShowMapsView();
    }
}

// Common ground of the petrol, gas and deviation maps: clears the correction map and the flat
// series and leaves the height axis label and line on. The 3D series of those maps are not touched
// here; each Show method switches its own, so the caller must turn off the map it leaves.
void T3DViewChanger::PrepareMap3DView() {
    TMapChart* chart = Chart();
    if (Locked || InFileMode || Animating || chart == nullptr) {
        return;
    }
    SetVisible(Owner->Controls.ButtonKasujMapeOdObrotow, false);
    if (Theme3D) {
        // The user's camera is read before the theme goes on and set again after it. Coming from
        // the collection state, the remembered camera is used instead, as the chart's looks
        // straight down.
        if (ViewMode != vmCollectionState) {
            Take3DCameraFromChart();
        }
        ApplyTheme(Theme3DBackground.get());
        chart->SetCamera(Get3DCamera());
    }
    chart->SetLegendActive(ShowLegend);
    for (const char* name :
         {"Wykres3DMapaKorekcji", "Wykres3DWskaznik", "Wykres3DZaznaczenie", "WykresMapaBenz",
          "WykresMapaBenzAproksymacja", "WykresMapaGaz", "WykresMapaGazAproksymacja", "WykresMnoznik",
          "WykresPunktMnoznikaAktywny", "WykresPunktyMnoznika", "WykresWskaznik", "WykresWskaznikX",
          "WykresWskaznikY", "WykresOsOdchylki", "WykresOdchylka"}) {
        SetSeries(name, false);
    }
    SetSeries("Wykres3DOsZLabel", true);
    SetSeries("Wykres3DOsZLinia", true);
    Owner->CorrectionMapViewOn = false;
    Owner->PlaceRpmAxisLabels();
}

// The edit keys and controls shared by the map views. A map can be turned but not edited, so only
// the rotation keys are left on, and those only if the owner's controls are enabled.
void T3DViewChanger::EnterMapView(bool guideLines) {
    TGuiWykresMap::TControls& c = Owner->Controls;
    Owner->SetKeyEditEnabled(TGuiWykresMap::keCurve, false);
    Owner->SetKeyEditEnabled(TGuiWykresMap::keSurface, false);
    Owner->SetKeyEditEnabled(TGuiWykresMap::keNeighbour, false);
    Owner->SetKeyEditEnabled(TGuiWykresMap::keRotation, Owner->ControlsEnabled);
    if (Owner->ControlsEnabled) {
        Owner->SetEditMode(TGuiWykresMap::emRotation); // the only keys a map view takes
    }
    for (QWidget* w : std::initializer_list<QWidget*>{c.ButtonKasujMapeBenz, c.ButtonKasujMapeGaz,
                                                      c.IlxVarkLabelBenz, c.IlxVarkLabelGaz}) {
        SetVisible(w, false);
    }
    SetGuideLines(guideLines);
}

// Turning the map off leaves ViewMode as it was, so the caller has to show another view next for
// the axes to follow it.
void T3DViewChanger::ShowPetrolMap3D(bool on) {
    if (Locked || InFileMode || Animating || Owner == nullptr) {
        return;
    }
    PrepareMap3DView();
    TGuiWykresMap::TControls& c = Owner->Controls;
    SetSeries("WykresMapaBenz_3Dpoint", on);
    SetSeries("WykresMapaBenz_3Dwskaznik", on);
    if (on) {
        // Set after PrepareMap3DView, which still needs the former mode to judge the camera, and
        // before UpdateAxes, which picks the scales by the new one.
        ViewMode = vmPetrolMap;
        SetSeries("WykresMapaBenz_3Dsurface", true);
        // The two condition surfaces belong to the collection state, which is built upon this map
        // and turns them on again afterwards.
        SetSeries("WykresMapaWarunkowZebraniaBottom_3Dsurface", false);
        SetSeries("WykresMapaWarunkowZebraniaTop_3Dsurface", false);
    } else {
        SetSeries("WykresMapaBenz_3Dsurface", false);
        SetSeries("WykresMapaWarunkowZebraniaBottom_3Dsurface", false);
        SetSeries("WykresMapaWarunkowZebraniaTop_3Dsurface", false);
        SetVisible(c.ButtonKasujMapeBenz, false);
        SetVisible(c.IlxVarkLabelBenz, false);
    }
    if (on) {
        EnterMapView(true);
    }
    UpdateAxes();
    Owner->UpdateLiveCursor3D();
}

void T3DViewChanger::ShowGasMap3D(bool on) {
    if (Locked || InFileMode || Animating || Owner == nullptr) {
        return;
    }
    PrepareMap3DView();
    TGuiWykresMap::TControls& c = Owner->Controls;
    SetSeries("WykresMapaGaz_3Dpoint", on);
    SetSeries("WykresMapaGaz_3Dwskaznik", on);
    SetSeries("WykresMapaGaz_3Dsurface", on);
    if (on) {
        ViewMode = vmGasMap;
        EnterMapView(true);
    } else {
        SetVisible(c.ButtonKasujMapeGaz, false);
        SetVisible(c.IlxVarkLabelGaz, false);
    }
    UpdateAxes();
    Owner->UpdateLiveCursor3D();
}

void T3DViewChanger::ShowDeviation3D(bool on) {
    if (Locked || InFileMode || Animating || Owner == nullptr) {
        return;
    }
    PrepareMap3DView();
    SetSeries("WykresMapaOdchylka_3Dsurface", on);
    if (on) {
        ViewMode = vmDeviation;
        // The deviation map goes without guide lines, unlike the petrol and gas maps.
        EnterMapView(false);
    }
    UpdateAxes();
    Owner->UpdateLiveCursor3D();
}

void T3DViewChanger::ShowCorrectionMap3D() {
    TMapChart* chart = Chart();
    if (Locked || InFileMode || chart == nullptr) {
        return;
    }
    // The camera that looks straight down on the collection state is not the user's.
    const bool usersCamera = !Animating && ViewMode != vmCollectionState;
    ViewMode = vmCorrection;
    TGuiWykresMap::TControls& c = Owner->Controls;
    SetVisible(c.ButtonKasujMapeOdObrotow, true);
    if (usersCamera) {
        Take3DCameraFromChart();
    }
    ApplyTheme(Theme3D.get());
    if (!Animating) {
        chart->SetCamera(Get3DCamera());
    }
    for (const auto edit : {TGuiWykresMap::keCurve, TGuiWykresMap::keSurface, TGuiWykresMap::keNeighbour,
                            TGuiWykresMap::keRotation}) {
        Owner->SetKeyEditEnabled(edit, Owner->ControlsEnabled);
    }
    chart->SetLegendActive(ShowLegend);
    for (const char* name :
         {"Wykres3DMapaKorekcji", "Wykres3DWskaznik", "Wykres3DOsZLabel", "Wykres3DOsZLinia", "WykresMnoznik",
          "WykresPunktMnoznikaAktywny", "WykresPunktyMnoznika"}) {
        SetSeries(name, true);
    }
    for (const char* name :
         {"WykresMapaBenz", "WykresMapaBenzAproksymacja", "WykresMapaGaz", "WykresMapaGazAproksymacja",
          "WykresMapaBenz_3Dpoint", "WykresMapaBenz_3Dwskaznik", "WykresMapaBenz_3Dsurface",
          "WykresMapaWarunkowZebraniaBottom_3Dsurface", "WykresMapaWarunkowZebraniaTop_3Dsurface",
          "WykresMapaGaz_3Dpoint", "WykresMapaGaz_3Dwskaznik", "WykresMapaGaz_3Dsurface",
          "WykresMapaOdchylka_3Dsurface", "WykresWskaznik", "WykresWskaznikX", "WykresWskaznikY",
          "WykresOsOdchylki", "WykresOdchylka"}) {
        SetSeries(name, false);
    }
    SetGuideLines(false);
    Owner->CorrectionMapViewOn = true;
    // UpdateAxes below looks at this flag and at the correction surface switched on above; with
    // either missing it would choose the scales of another view.
    View3DOn = true;
    SetCurrent(Get3DCamera());
    UpdateAxes();
    Owner->UpdateLiveCursor3D();
    Owner->SetMapPanelControlsVisible(false);
    SetVisible(c.Button3DView, true);
}

void T3DViewChanger::ShowCollectionStateView() {
    TMapChart* chart = Chart();
    if (ViewMode == vmCollectionState || chart == nullptr) {
        return;
    }
    // Keeps the user's angle before the view from above replaces it, so that leaving the
    // collection state can bring it back.
    if (View3DOn) {
        Take3DCameraFromChart();
    }
    // An immediate switch is finished when the call returns. Animating is then false again,
    // without which ShowPetrolMap3D below would turn back at its guard.
    SwitchTo3D(true);
    if (!Locked && !InFileMode && !View3DOn) {
        return; // the 3D look cannot be had
    }
    OnAnimationTimer();
    ShowPetrolMap3D(true);
    // Has to follow ShowPetrolMap3D, which sets the mode to the petrol map.
    ViewMode = vmCollectionState;
    TGuiWykresMap::TControls& c = Owner->Controls;
    for (const auto edit : {TGuiWykresMap::keCurve, TGuiWykresMap::keSurface, TGuiWykresMap::keNeighbour,
                            TGuiWykresMap::keRotation}) {
        Owner->SetKeyEditEnabled(edit, false);
    }
    QAbstractButton* const buttons[] = {c.ButtonShowMapa, c.ButtonShowBenz, c.ButtonShowGaz,
                                        c.ButtonShowOdchylka};
    for (QAbstractButton* button : buttons) {
        if (button != nullptr) {
            button->setChecked(false);
        }
    }
    if (c.ButtonShowStan != nullptr) {
        c.ButtonShowStan->setChecked(true);
    }
    SetVisible(c.ButtonKasujMapeOdObrotow, false);
    chart->SetCamera({270.0, 360.0, 80.0, 0.0}); // straight down
    for (const char* name : {"WykresMapaGaz_3Dwskaznik", "WykresMapaBenz_3Dwskaznik"}) {
        SetSeries(name, false);
        if (TMapChartSeries* marker = chart->FindSeriesByName(name);
            marker != nullptr && marker->GetCount() > 0) {
            const double bottomMin = chart->GetAxisMinimum(TMapAxis::Bottom);
            // A marker left of the axis is moved onto its edge: with the minimum of 10 that the
            // map views use, a point at 4 goes to 10 and keeps its Y.
            if (marker->GetX(0) < bottomMin) {
                marker->SetXY(0, bottomMin, marker->GetY(0));
            }
        }
    }
    SetGuideLines(false);
    chart->SetAxisVisible(TMapAxis::Left, false);
    chart->SetAxisMaximum(TMapAxis::Left, 0.0);
    chart->SetAxisMinimum(TMapAxis::Left, 0.0);
    SetSeries("WykresMapaWarunkowZebraniaBottom_3Dsurface", true);
    SetSeries("WykresMapaWarunkowZebraniaTop_3Dsurface", true);
    Owner->SetMapPanelControlsVisible(true);
    SetVisible(c.ButtonKasujMapeBenz, true);
    SetVisible(c.IlxVarkLabelBenz, true);
    SetVisible(c.ButtonKasujMapeGaz, false);
    SetVisible(c.IlxVarkLabelGaz, false);
    Owner->UpdateLiveCursor3D();
}

// Asks the series itself and not ViewMode, so the answer matches what the chart draws. A missing
// series counts as not shown.
bool T3DViewChanger::IsCorrectionSurfaceShown() const {
    const TMapChart* chart = Chart();
    const TMapChartSeries* surface =
        chart != nullptr ? chart->FindSeriesByName("Wykres3DMapaKorekcji") : nullptr;
    return surface != nullptr && surface->IsActive();
}

// The deviation and correction surfaces do not count as map views here.
bool T3DViewChanger::IsMapView() const {
    return ViewMode == vmGasMap || ViewMode == vmPetrolMap || ViewMode == vmCollectionState;
}

// Chooses scales for three cases: flat, correction surface, and the other maps. What the flat view
// has on its right axis (text 413) lies along the bottom in the maps, and what it has along the
// bottom (412) becomes their height. Call it after View3DOn, ViewMode and the series have changed,
// since it reads all three.
void T3DViewChanger::UpdateAxes() {
    TMapChart* chart = Chart();
    if (chart == nullptr) {
        return;
    }
    TAVirtualVarkScalarParam* turbo = Owner->ParTurbo;
    chart->SetAxisTitle(TMapAxis::Depth, ::Translate("414"));
    chart->SetAxisVisible(TMapAxis::Left, ViewMode != vmCollectionState);
    // Puts back the zero that the deviation map replaces with its own minimum further down.
    chart->SetAxisMinimum(TMapAxis::Left, 0.0);
    if (!View3DOn) {
        chart->SetAxisTitle(TMapAxis::Left, ::Translate("411"));
        chart->SetAxisLabelColor(TMapAxis::Left, kBlack);
        chart->SetAxisMaximum(TMapAxis::Left, 2.55);
        chart->SetAxisTitle(TMapAxis::Bottom, ::Translate("412"));
        chart->SetAxisMinimum(TMapAxis::Bottom, 0.0);
        chart->SetAxisMaximum(TMapAxis::Bottom, 25.5);
        if (turbo != nullptr) {
            chart->SetAxisTitle(TMapAxis::Right, ::Translate("413"));
            chart->SetAxisMaximum(TMapAxis::Right, turbo->GetValue() != 0.0 ? 255.0 : 100.0);
        }
    } else if (IsCorrectionSurfaceShown()) {
        // The multiplier's labels are black, as in the flat view, whatever map view came before.
        chart->SetAxisTitle(TMapAxis::Left, ::Translate("411"));
        chart->SetAxisLabelColor(TMapAxis::Left, kBlack);
        chart->SetAxisMaximum(TMapAxis::Left, 2.55);
        chart->SetAxisTitle(TMapAxis::Bottom, ::Translate("412"));
        chart->SetAxisMinimum(TMapAxis::Bottom, 0.0);
        chart->SetAxisMaximum(TMapAxis::Bottom, 25.5);
    } else {
        if (ViewMode == vmDeviation) {
            chart->SetAxisTitle(TMapAxis::Left, ::Translate("432") + " [%]");
            chart->SetAxisLabelColor(TMapAxis::Left, kOrange);
            chart->SetAxisMinimum(TMapAxis::Left, Owner->DeviationMin);
            chart->SetAxisMaximum(TMapAxis::Left, Owner->DeviationMax);
        } else {
            chart->SetAxisTitle(TMapAxis::Left, ::Translate("412"));
            chart->SetAxisLabelColor(TMapAxis::Left, kBlue);
            // Seen from straight above the collection state has no height: its flat top keeps
            // the petrol map's points, which stand above it, out of sight.
            chart->SetAxisMaximum(TMapAxis::Left, ViewMode == vmCollectionState ? 0.0 : 25.5);
        }
        chart->SetAxisTitle(TMapAxis::Bottom, ::Translate("413"));
        chart->SetAxisLabelColor(TMapAxis::Bottom, kBlack);
        chart->SetAxisMinimum(TMapAxis::Bottom, 10.0);
        if (turbo != nullptr) {
            // The same range as the right axis of the flat view: up to 255 when the turbo
            // parameter is not 0, otherwise up to 100. Without that parameter the maximum stays as
            // it was.
            chart->SetAxisMaximum(TMapAxis::Bottom, turbo->GetValue() != 0.0 ? 255.0 : 100.0);
        }
    }
    Owner->PlaceRpmAxisLabels();
}

// The switch comes first and its closing tick may enable the 3D button, so the button is disabled
// after it. The lock holds until Unlock, which only allows 3D again and does not return to it.
void T3DViewChanger::Lock() {
    SwitchTo2D(true);
    Locked = true;
    if (Owner != nullptr) {
        SetEnabled(Owner->Controls.Button3DView, false);
    }
}

void T3DViewChanger::Unlock() {
    Locked = false;
    if (!InFileMode && Owner != nullptr) {
        SetEnabled(Owner->Controls.Button3DView, true);
    }
}

// The turned camera is kept, limited to the allowed range, before the chart goes flat. InFileMode
// is set last because SwitchTo2D does nothing once it is on.
void T3DViewChanger::EnterFileMode() {
    if (View3DOn && Chart() != nullptr) {
        Elevation3D = Limited(Chart()->GetCamera().Elevation);
        Rotation3D = Limited(Chart()->GetCamera().Rotation);
    }
    SwitchTo2D(true);
    Lock();
    OnAnimationTimer();
    InFileMode = true;
    if (Owner != nullptr) {
        SetEnabled(Owner->Controls.Button3DView, false);
    }
}

// The flag is cleared first, or SwitchTo2D would return at once. The lock taken on entering stays,
// so the 3D button remains disabled until Unlock is called.
void T3DViewChanger::LeaveFileMode() {
    InFileMode = false;
    if (!Locked && Owner != nullptr) {
        SetEnabled(Owner->Controls.Button3DView, true);
    }
    SwitchTo2D(true);
    OnAnimationTimer();
}

bool T3DViewChanger::LoadTheme(const std::string& name) {
    auto theme = std::make_unique<TMapChartTheme>();
    std::string error;
    if (!LoadMapChartTheme(name, *theme, error)) {
        // A look that cannot be had is no reason to end the program: the chart keeps its look.
        if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
            std::string text = ::Translate("Map3D_ThemeNotLoaded");
            (void)ReplaceFirst(text, "%NAME%", name);
            (void)box->Show(TDialogBox::Warning, text, MB_OK);
        }
        return false;
    }
    // Replaced only after a successful read, so a failure leaves both the old theme and its name
    // in force.
    Theme3D = std::move(theme);
    theme_ = name;
    TMapChart* chart = Chart();
    // In the flat view the new theme just waits for the next change to 3D. In 3D it goes on at
    // once, around the user's camera, and the owner is taken back to the correction map.
    if (View3DOn && chart != nullptr) {
        Take3DCameraFromChart();
        ApplyTheme(Theme3D.get());
        chart->SetCamera(Get3DCamera());
        Owner->RedrawAnew();
        Owner->OnShowCorrectionMapClick();
    }
    return true;
}

void T3DViewChanger::SetShowMapCursor(bool show) {
    ShowMapCursor = show;
    if (const TMapChart* chart = Chart()) {
        if (TMapChartSeries* cursor = chart->FindSeriesByName("Wykres3DWskaznik")) {
            cursor->SetMarksVisible(show);
        }
    }
}

void T3DViewChanger::SetShowMouseCursor(bool show) {
    showMouseCursor_ = show;
    if (Owner != nullptr) {
        Owner->ReadoutEnabled = show;
        Owner->DrawMouseReadout(); // the box goes at once when the option is off
    }
}

// In the flat view the option is only remembered: SwitchTo2D keeps the legend off there, and the
// 3D views read the option when they are entered.
void T3DViewChanger::SetShowLegend(bool show) {
    ShowLegend = show;
    if (TMapChart* chart = Chart(); chart != nullptr && View3DOn) {
        chart->SetLegendActive(show);
    }
}

void T3DViewChanger::SaveSettings(TCustomIniFile& ini) {
    // Unturned, the camera is the default (or what the ini holds already): written, it would keep
    // today's default for a technician who never chose it, whatever a later version starts with.
    if (!turned_) {
        return;
    }
    double elevation = Elevation3D;
    double rotation = Rotation3D;
    // The chart is ahead of the remembered angle while the user turns it in 3D, so it is asked
    // first. The collection state's downward camera is not the user's, and there the remembered
    // angle is saved.
    if (const TMapChart* chart = Chart();
        chart != nullptr && chart->IsView3D() && ViewMode != vmCollectionState) {
        elevation = chart->GetCamera().Elevation;
        rotation = chart->GetCamera().Rotation;
    }
    ini.setValue(QStringLiteral("Map3D/Elevation3D"), static_cast<int>(elevation));
    ini.setValue(QStringLiteral("Map3D/Rotation3D"), static_cast<int>(rotation));
}

void T3DViewChanger::LoadSettings(TCustomIniFile& ini) {
    const int elevation =
        ini.value(QStringLiteral("Map3D/Elevation3D"), static_cast<int>(Elevation3D)).toInt();
    const int rotation = ini.value(QStringLiteral("Map3D/Rotation3D"), static_cast<int>(Rotation3D)).toInt();
    // Earlier versions wrote their default at every exit: it tells of no technician's choice.
    if (elevation == kEarlierDefaultElevation3D && rotation == kEarlierDefaultRotation3D) {
        Elevation3D = DefaultElevation3D;
        Rotation3D = DefaultRotation3D;
        return;
    }
    // A stored angle outside the range is drawn to its nearest end, so 0 becomes 270.
    Elevation3D = Limited(elevation);
    Rotation3D = Limited(rotation);
}

// Each angle is judged alone, so one can be refused while the other goes through: from rotation
// 271 a step of -3 gives 268 and is dropped, yet a valid elevation still starts the timer. The
// timer applies both pending angles, so the caller must have loaded them from the chart when it
// was idle.
void T3DViewChanger::SetRotation(double r, double e) {
    // A step that would leave the allowed range is dropped, not clamped.
    if (r > 270.0 && r <= 360.0) {
        PendingRotation = r;
        RotationTimer.SetEnabled(true);
    }
    if (e > 270.0 && e < 360.0) {
        PendingElevation = e;
        RotationTimer.SetEnabled(true);
    }
}

void T3DViewChanger::RotateByMouse(bool rightButton, int x, int y) {
    const TMapChart* chart = Chart();
    if (ViewMode == vmCollectionState || chart == nullptr) {
        return;
    }
    if (rightButton) {
        const int dx = LastMouseX - x;
        const int dy = LastMouseY - y;
        // While a turn waits for its tick, further moves add to the pending angle and not to the
        // chart's older one, so none is lost and the camera is set once for all of them.
        if (!RotationTimer.GetEnabled()) {
            PendingRotation = chart->GetCamera().Rotation;
            PendingElevation = chart->GetCamera().Elevation;
        }
        // Whole-number division that drops the rest: 7 pixels to the left turn by 7 / 3 = 2
        // degrees, 9 pixels up tilt by 9 / 4 = 2, and a move of 2 pixels turns nothing.
        SetRotation(PendingRotation + dx / 3, PendingElevation + dy / 4);
    }
    // Noted without the button as well, so that a drag starts from where the pointer is and not
    // with a jump from the previous drag.
    LastMouseX = x;
    LastMouseY = y;
}

void T3DViewChanger::RotateByKey(int key) {
    const TMapChart* chart = Chart();
    if (ViewMode == vmCollectionState || chart == nullptr) {
        return;
    }
    // As with the mouse, keys pressed within one tick add up: two presses of the left key ask for
    // 6 degrees.
    if (!RotationTimer.GetEnabled()) {
        PendingRotation = chart->GetCamera().Rotation;
        PendingElevation = chart->GetCamera().Elevation;
    }
    double r = PendingRotation;
    double e = PendingElevation;
    switch (key) {
    case kKeyLeft:
        r += 3.0;
        break;
    case kKeyRight:
        r -= 3.0;
        break;
    case kKeyDown:
        e += 2.0;
        break;
    case kKeyUp:
        e -= 2.0;
        break;
    default:
        return;
    }
    SetRotation(r, e);
}

// Runs once for each batch of turns and then stops its timer. Zoom and perspective are kept, as
// the chart's own camera is changed and handed back.
void T3DViewChanger::OnRotationTimer() {
    if (TMapChart* chart = Chart()) {
        TMapCamera camera = chart->GetCamera();
        // Compared before the camera is overwritten. Once a real turn has been seen the flag stays
        // set, and SaveSettings writes the angles only then.
        turned_ = turned_ || camera.Rotation != PendingRotation || camera.Elevation != PendingElevation;
        camera.Rotation = PendingRotation;
        camera.Elevation = PendingElevation;
        chart->SetCamera(camera);
    }
    RotationTimer.SetEnabled(false);
}
