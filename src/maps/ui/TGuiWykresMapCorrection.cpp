// The rpm correction map on the map chart: binding, loading the cells and their axes, the
// references from the multiplier curve, the write-back one second after the last edit,
// colouring, the selection outline, the rpm labels and the live cursor on the surface.

#include "TGuiWykresMap.h"

#include "DecimalComma.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TKontrolerVark_v4.h"
#include "TLibLinia.h"
#include "TVark_v4.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kColumns = 26;
constexpr int kRows = 13;
constexpr int kCells = kColumns * kRows;
// Palette slot of a neutral cell. It equals half of a 27-entry palette, so offsets from -13 to +13
// land on slots 0 to 26. Its match with kRows is a coincidence of numbers; the two are used
// independently.
constexpr int kNeutral = 13;

// Null covers both a missing model and a parameter the model does not have, so code using the
// bound pointers tests them before use.
TAVirtualVarkScalarParam* Scalar(TAVirtualVark* model, int number) {
    TAVirtualVarkScalarParam* param = nullptr;
    return model != nullptr && model->GetScalarParam(number, param) ? param : nullptr;
}

bool Changed(const TAVirtualVarkScalarParam* param) {
    return param != nullptr && param->IsChanged();
}

// Applies the upper bound first and the lower one last, so min wins if the bounds are ever
// inverted, a case std::clamp does not allow.
double Limited(double value, double min, double max) {
    return std::max(std::min(value, max), min);
}

} // namespace

// Maps a value to a palette slot around the middle one, with ymax and ymin required to differ.
// With 27 colours and a range of -50 to 50 the scale is 0.26: a value of 10 gives 2.6, cut to 2,
// raised to 3, so slot 16. A value of 0.4 rounds to 0 and stays on slot 13.
int TGuiWykresMap::ColourIndexOfValue(const std::vector<TColor>& palette, double value, double ymax,
                                      double ymin) {
    const int e = static_cast<int>(palette.size() / 2);
    const double scale = 2.0 * e / (ymax - ymin);
    const double r = value > 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    int h = static_cast<int>(std::trunc(r * scale));
    // One extra slot away from the middle makes even a rounded 1 or -1 visible, since its scaled
    // offset may be cut to 0. At full range the extra slot exceeds the palette, which the clamp
    // below takes back.
    if (r > 0.9) {
        ++h;
    }
    if (r < -0.9) {
        --h;
    }
    return e + std::clamp(h, -e, e);
}

// Returns the controller's own table when the model and its logic are both of the v4 kind,
// otherwise the column numbers 0 to 25. The table's length is not checked here;
// LoadCorrectionMapFromModel does that before it moves any cell.
std::vector<double> TGuiWykresMap::CorrectionTimeAxis() const {
    if (ModelV2 != nullptr && ModelAs<TVark_v4>(ModelV2) != nullptr) {
        if (auto* logic = LogicAs<TKontrolerVark_v4>(ModelV2->GetControllerLogic())) {
            return logic->GetInjectionTimeAxis();
        }
    }
    std::vector<double> axis(kColumns);
    for (int j = 0; j < kColumns; ++j) {
        axis[static_cast<std::size_t>(j)] = j;
    }
    return axis;
}

// Same choice as for the time axis; the fallback rows stand 500 apart, from 0 to 6000.
std::vector<double> TGuiWykresMap::CorrectionRpmAxis() const {
    if (ModelV2 != nullptr && ModelAs<TVark_v4>(ModelV2) != nullptr) {
        if (auto* logic = LogicAs<TKontrolerVark_v4>(ModelV2->GetControllerLogic())) {
            return logic->GetRpmAxis();
        }
    }
    std::vector<double> axis(kRows);
    for (int i = 0; i < kRows; ++i) {
        axis[static_cast<std::size_t>(i)] = 500.0 * i;
    }
    return axis;
}

// Looks up the parameters first, then seeds the surface, loads the cells and colours them, because
// each step uses what the one before it set up. A parameter the new model lacks becomes null here.
void TGuiWykresMap::BindCorrectionMap() {
    TAVirtualVark* model = model_.get();
    // On a re-bind to the same model the report of an earlier write may still be on its way, so
    // the flag survives; a different model owes no such report.
    if (!rebindingSameModel_) {
        CorrectionEchoExpected = false;
    }
    ResetLiveMarks3D();
    ParCursorTime = Scalar(model, 1001);
    ParCursorRpm = Scalar(model, 1030);
    ParCorrectionTimeAxis = Scalar(model, 705);
    ParCorrectionRpmAxis = Scalar(model, 706);
    ParCorrectionMap = Scalar(model, 1210);
    if (Wykres3DMapaKorekcji != nullptr) {
        Wykres3DMapaKorekcji->Clear();
        // Seeds the points row by row, so point index = column + 26 * row, the same numbering as
        // the cells. LoadCorrectionMapFromModel moves the points only when the full 338 are
        // present. The height 1.0 is temporary: recolouring replaces it with the map's output.
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                Wykres3DMapaKorekcji->AddXYZ(column, 1.0, row * 500.0);
            }
        }
    }
    // The cells keep an edit whose write is still pending on a re-bind to the same model.
    LoadCorrectionMapFromModel(!(rebindingSameModel_ && CorrectionWriteTimer.GetEnabled()));
    // On the fallback axes this is column 10 of row 6, cell 166.
    CorrectionMap->SetCursorAt(10.0, 3000.0);
    RecolourKeepingGreying();
}

// Moves the surface points and the cells onto the current axes. With values false only the
// positions change, which protects edits not yet written. Both axes must have the exact map size,
// otherwise nothing is touched.
void TGuiWykresMap::LoadCorrectionMapFromModel(bool values) {
    const std::vector<double> xs = CorrectionTimeAxis();
    const std::vector<double> zs = CorrectionRpmAxis();
    if (xs.size() != static_cast<std::size_t>(kColumns) || zs.size() != static_cast<std::size_t>(kRows)) {
        return; // an axis table the map cannot take; the cells keep their places
    }
    if (Wykres3DMapaKorekcji != nullptr && Wykres3DMapaKorekcji->GetCount() == kCells) {
        for (int i = 0; i < kRows; ++i) {
            for (int j = 0; j < kColumns; ++j) {
                const int index = j + kColumns * i;
                // Only time and rpm change; the height is read back and kept, as it belongs to
                // RecolourCorrectionSurface.
                Wykres3DMapaKorekcji->SetXYZ(index, xs[static_cast<std::size_t>(j)],
                                             Wykres3DMapaKorekcji->GetY(index),
                                             zs[static_cast<std::size_t>(i)]);
            }
        }
    }
    for (int index = 0; index < kCells; ++index) {
        TEditableMapPoint* cell = CorrectionMapPoints[static_cast<std::size_t>(index)];
        // The flat index splits into column and row: index 30 is column 4 of row 1.
        cell->SetX(xs[static_cast<std::size_t>(index % kColumns)]);
        cell->SetZ(zs[static_cast<std::size_t>(index / kColumns)]);
        // Cells beyond the end of a shorter parameter keep the value they had.
        if (values && ParCorrectionMap != nullptr && index < ParCorrectionMap->GetCount()) {
            cell->SetValue(ParCorrectionMap->GetValueAt(static_cast<unsigned>(index)));
        }
    }
    // The labels stand at the map's largest time in the correction view, so they have to follow
    // when the cells move.
    PlaceRpmAxisLabels();
}

// Takes over values alone and leaves the positions. The caller must have checked that
// ParCorrectionMap is not null; ProcessCorrectionMap does so through Changed.
void TGuiWykresMap::LoadCorrectionCells() {
    for (int index = 0; index < kCells && index < ParCorrectionMap->GetCount(); ++index) {
        CorrectionMapPoints[static_cast<std::size_t>(index)]->SetValue(
            ParCorrectionMap->GetValueAt(static_cast<unsigned>(index)));
    }
    // Listeners are told once all the cells hold their new values, not in the middle of the load.
    CorrectionMap->NotifyAll();
}

// Gives each column of the map one reference: the multiplier curve's value at the node for that
// column's time. The curve needs at least one node.
void TGuiWykresMap::UpdateCorrectionReferences() {
    const std::vector<double> xs = CorrectionTimeAxis();
    std::vector<double> references;
    for (const double x : xs) {
        // A column time outside the curve takes the value of the nearest end node instead of
        // reading past the curve.
        const int node =
            std::clamp(MultiplierCurve->XToIndex(x), 0, static_cast<int>(MultiplierCurve->GetCount()) - 1);
        references.push_back(MultiplierCurve->GetValue(static_cast<unsigned>(node)));
    }
    try {
        CorrectionMap->SetReferencePoints(references);
    } catch (...) {
        // References that do not fit the columns leave the outputs as they were.
    }
}

// Handles the controller's reports in three independent parts: cell values, live cursor and axes.
// Values reported by the controller replace the cells, unless the report answers the chart's own
// write, in which case the cells may already be newer than it.
void TGuiWykresMap::ProcessCorrectionMap() {
    if (Changed(ParCorrectionMap)) {
        if (!CorrectionEchoExpected) {
            LoadCorrectionCells();
            RecolourKeepingGreying();
            // Stops also the write the reload's own notification started.
            CorrectionWriteTimer.SetEnabled(false);
        }
        // The echo of the chart's own write leaves the timer alone: running, it carries an
        // edit made after that write, which still has to reach the controller.
        CorrectionEchoExpected = false;
    }
    if (Changed(ParCursorTime) || Changed(ParCursorRpm)) {
        UpdateLiveCursor3D();
    }
    if (ParCorrectionTimeAxis != nullptr && ParCorrectionRpmAxis != nullptr &&
        (ParCorrectionTimeAxis->IsChanged() || ParCorrectionRpmAxis->IsChanged())) {
        // New axes move the cells; an edit still waiting for its write keeps its values.
        LoadCorrectionMapFromModel(!CorrectionWriteTimer.GetEnabled());
    }
}

// Sends the whole map, not just the edited cells. Switching the timer off first makes it fire once
// per edit pause.
void TGuiWykresMap::OnCorrectionWriteTimer() {
    CorrectionWriteTimer.SetEnabled(false);
    // Raised before the values go out, so that ProcessCorrectionMap takes the resulting change
    // report for an echo and does not load it over newer edits.
    CorrectionEchoExpected = true;
    if (ParCorrectionMap == nullptr) {
        return;
    }
    for (int index = 0; index < kCells && index < ParCorrectionMap->GetCount(); ++index) {
        ParCorrectionMap->SetValueAt(static_cast<unsigned>(index),
                                     CorrectionMapPoints[static_cast<std::size_t>(index)]->GetValue());
    }
}

// Refreshes the surface colours while the greying is switched to full colour, so that SaveColors
// stores the real colours and not the grey ones. A surface that was grey before is grey again
// afterwards.
void TGuiWykresMap::RecolourKeepingGreying() {
    const bool wasActive = SurfaceGreying.IsActive();
    SurfaceGreying.Activate();
    RecolourCorrectionSurface();
    SurfaceGreying.SaveColors();
    if (!wasActive) {
        // The commit inside the recolouring came while the surface was still in full colour, so
        // the return to grey needs one of its own.
        SurfaceGreying.Deactivate();
        if (Wykres3DMapaKorekcji != nullptr) {
            Wykres3DMapaKorekcji->Commit();
        }
    }
}

// Sets each surface point's height from the map's output and its colour from the cell values
// around it. The colours are worked out in two passes: an offset from neutral for each cell, then
// an average for each facet.
void TGuiWykresMap::RecolourCorrectionSurface(void* /*sender*/) {
    // A surface that does not support colours per value gives null here; its heights are still
    // updated.
    auto* colours = dynamic_cast<TValueColorSeries*>(Wykres3DMapaKorekcji);
    if (Wykres3DMapaKorekcji == nullptr) {
        return;
    }
    const bool greyed = !SurfaceGreying.IsActive();
    if (greyed) {
        SurfaceGreying.Activate();
    }
    // Limits the loops to points that have a cell behind them, and to those present if the surface
    // is not fully seeded.
    const int n = std::min(Wykres3DMapaKorekcji->GetCount(), kCells);
    std::vector<int> c(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        c[static_cast<std::size_t>(i)] =
            ColourIndexOfValue(CorrectionPalette,
                               CorrectionMapPoints[static_cast<std::size_t>(i)]->GetValue(),
                               CorrectionMap->GetYMax(), CorrectionMap->GetYMin()) -
            kNeutral;
    }
    // The first row has no row below it to average with, so its points stay at 0, the neutral
    // colour.
    std::vector<int> s(static_cast<std::size_t>(n), 0);
    // Starts at the second row so that k - 26 is not negative, and stops at n - 2 so that k + 1
    // exists.
    for (int k = kColumns; k <= n - 2; ++k) {
        const auto at = [&c](int i) { return static_cast<double>(c[static_cast<std::size_t>(i)]); };
        const double a = (at(k) + at(k + 1) + at(k - kColumns) + at(k - kColumns + 1)) * 0.25;
        // The average moves in steps of 0.25, so 0.2 tells any tint from none, and rounding away
        // from zero keeps it visible. Offsets 1, 0, 0, 0 average 0.25 and give 1, while 1, -1, 0,
        // 0 cancel to 0. The result does not exceed the strongest corner, so it still fits the
        // palette.
        s[static_cast<std::size_t>(k)] = a > 0.2    ? static_cast<int>(std::ceil(a))
                                         : a < -0.2 ? static_cast<int>(std::floor(a))
                                                    : 0;
    }
    for (int j = 0; j < n; ++j) {
        Wykres3DMapaKorekcji->SetXYZ(j, Wykres3DMapaKorekcji->GetX(j),
                                     CorrectionMap->GetOutputByIndex(static_cast<unsigned>(j)),
                                     Wykres3DMapaKorekcji->GetZ(j));
        if (colours != nullptr) {
            colours->SetValueColor(
                j, CorrectionPalette[static_cast<std::size_t>(s[static_cast<std::size_t>(j)] + kNeutral)]);
        }
    }
    if (greyed) {
        SurfaceGreying.Deactivate();
    }
    Wykres3DMapaKorekcji->Commit();
    // The cursor mark rests on the surface, so new heights move it even when time and rpm have not
    // changed.
    UpdateLiveCursor3D();
}

// Copies the selected cells' ring into the outline series at the height of the surface. An empty
// ring leaves the outline as it was.
void TGuiWykresMap::RedrawSelectionOutline(void* /*sender*/) {
    TMapChartSeries* outline = Series("Wykres3DZaznaczenie");
    std::vector<TEditableMapPoint*> ring = CorrectionMap->GetSelectionOutline();
    if (outline == nullptr || ring.empty()) {
        return;
    }
    // Closes the ring when its first edge runs along a column or a row and its last cell lies off
    // that line. A ring (0,0), (0,500), (1,500), (1,0) gets its first cell again as a fifth point.
    // A selection one row or one column wide has its last cell on the line and stays open. Exact
    // comparison works because cells of a column or row take their coordinate from the same axis
    // entry.
    if (ring.size() >= 4) {
        const TEditableMapPoint* first = ring[0];
        const TEditableMapPoint* second = ring[1];
        const TEditableMapPoint* last = ring.back();
        if ((first->GetX() == second->GetX() && last->GetX() != first->GetX()) ||
            (first->GetZ() == second->GetZ() && last->GetZ() != first->GetZ())) {
            ring.push_back(ring[0]);
        }
    }
    outline->Clear();
    for (const TEditableMapPoint* cell : ring) {
        outline->AddXYZ(cell->GetX(),
                        CorrectionMap->GetOutputByIndex(static_cast<unsigned>(cell->GetIndex())),
                        cell->GetZ());
    }
    outline->Commit();
}

// Moves the rpm labels and their axis line to the side of the chart, keeping each point's rpm. In
// the correction view they stand at the map's largest time, at the height of the curve's last
// node; otherwise at the bottom axis maximum, at height 0.
void TGuiWykresMap::PlaceRpmAxisLabels() {
    double x = ChartMap->GetAxisMaximum(TMapAxis::Bottom);
    double y = 0.0;
    if (CorrectionMapViewOn) {
        x = CorrectionMap->GetMaxX();
        y = MultiplierCurve->GetValue(MultiplierCurve->GetCount() - 1);
    }
    for (const char* name : {"Wykres3DOsZLabel", "Wykres3DOsZLinia"}) {
        if (TMapChartSeries* series = Series(name)) {
            for (int i = 0; i < series->GetCount(); ++i) {
                series->SetXYZ(i, x, y, series->GetZ(i));
            }
            series->Commit();
        }
    }
}

// Updates two sets of marks. The cursor on the correction surface needs just its two parameters
// and an existing point, so it stays current outside the 3D view too; the map markers and their
// guide lines are moved in the 3D view alone.
void TGuiWykresMap::UpdateLiveCursor3D() {
    if (ParCursorTime != nullptr && ParCursorRpm != nullptr) {
        if (TMapChartSeries* cursor = Series("Wykres3DWskaznik");
            cursor != nullptr && cursor->GetCount() > 0) {
            const double x = Limited(ParCursorTime->GetValue(), 0.0, CorrectionMap->GetMaxX());
            const double z = Limited(ParCursorRpm->GetValue(), 0.0, CorrectionMap->GetMaxZ());
            // The small lift keeps the mark just above the surface, so that the two do not
            // coincide in depth. Time and rpm are limited first, so the output is asked for within
            // the map's upper limits.
            cursor->SetXYZ(0, x, CorrectionMap->GetOutputAt(x, z) + 0.001, z);
            cursor->Commit();
        }
    }
    if (!ViewChanger->Is3DView() || ParPressure == nullptr || ParInjectionTime == nullptr ||
        ParRpm == nullptr) {
        return;
    }
    const TMapChart& chart = *ChartMap;
    const auto limitedBy = [&chart](double value, TMapAxis axis) {
        return Limited(value, chart.GetAxisMinimum(axis), chart.GetAxisMaximum(axis));
    };
    // The bottom axis counts in hundredths of the parameter's unit: a reading of 1.2 is placed at
    // 120. All three coordinates are held inside the axes so the markers do not leave the chart.
    const double mx = limitedBy(ParPressure->GetValue() * 100.0, TMapAxis::Bottom);
    const double my = limitedBy(ParInjectionTime->GetValue(), TMapAxis::Left);
    const double mz = limitedBy(ParRpm->GetValue(), TMapAxis::Depth);
    for (const char* name : {"WykresMapaGaz_3Dwskaznik", "WykresMapaBenz_3Dwskaznik"}) {
        if (TMapChartSeries* marker = Series(name); marker != nullptr && marker->GetCount() > 0) {
            marker->SetXYZ(0, mx, my, mz);
            marker->Commit();
        }
    }
    // Each line runs the full length of its own axis and keeps the live value on the other two, so
    // the three cross at the marker. The X line goes from (min, my, mz) to (max, my, mz).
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
        for (int end = 0; end < 2; ++end) {
            const double v = end == 0 ? chart.GetAxisMinimum(line.axis) : chart.GetAxisMaximum(line.axis);
            series->SetXYZ(end, line.axis == TMapAxis::Bottom ? v : mx, line.axis == TMapAxis::Left ? v : my,
                           line.axis == TMapAxis::Depth ? v : mz);
        }
        series->Commit();
    }
}

// ---------------------------------------------------------------------------------------------
// Editing by keys, and the mark texts

namespace {

// Ties the modes to their slots in Indicators. The result may be null, for emNone or for an
// indicator that was not supplied, so callers check it. Slot 0 is also shown directly while the
// right mouse button rotates the view.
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

std::string Fixed(double value, int decimals) {
    return FixedNumberText(value, decimals);
}

} // namespace

// Undoes what the old mode showed before setting up the new one, so cells and neighbours can share
// the surface without a leftover state. Asking for the present mode changes nothing.
void TGuiWykresMap::SetEditMode(TEditMode mode) {
    if (mode == editMode_) {
        return;
    }
    TMapChartSeries* outline = Series("Wykres3DZaznaczenie");
    const bool in3D = ViewChanger->Is3DView();
    // Leaving: what the mode edited looks inactive.
    switch (editMode_) {
    case emCurve:
        if (in3D) {
            CurveGreying.Deactivate();
            PointsGreying.Deactivate();
        }
        // The selected curve point is set aside and cleared before the redraw, which then hides
        // its marker. Coming back to the curve mode selects it again.
        RememberedMultiplierPoint = ActiveMultiplierPoint;
        ActiveMultiplierPoint = nullptr;
        RedrawMultiplierPoints();
        break;
    case emCells:
    case emNeighbours:
        SurfaceGreying.Deactivate();
        if (Wykres3DMapaKorekcji != nullptr) {
            Wykres3DMapaKorekcji->Commit();
        }
        if (outline != nullptr) {
            outline->SetActive(false);
        }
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
        CurveGreying.Activate();
        PointsGreying.Activate();
        ActiveMultiplierPoint = RememberedMultiplierPoint;
        RedrawMultiplierPoints();
        break;
    case emCells:
    case emNeighbours:
        // Kept after the mode is left, so that a later click on the surface returns to the same
        // kind of cell editing.
        NeighbourEditMode = mode == emNeighbours;
        SurfaceGreying.Activate();
        if (Wykres3DMapaKorekcji != nullptr) {
            Wykres3DMapaKorekcji->Commit();
        }
        if (outline != nullptr) {
            outline->SetActive(true);
        }
        break;
    case emRotation:
    case emNone:
        break;
    }
    // Hiding above is unconditional, but showing needs the 3D view; a mode set outside it takes
    // effect without its indicator.
    if (QWidget* indicator = IndicatorOf(Controls, mode); indicator != nullptr && in3D) {
        indicator->show();
    }
}

// Switching off the edit that is in use also leaves its mode; switching one on does not enter it.
void TGuiWykresMap::SetKeyEditEnabled(TKeyEdit edit, bool enabled) {
    keyEdits_[edit] = enabled;
    const bool isPresentMode =
        (edit == keCurve && editMode_ == emCurve) || (edit == keSurface && editMode_ == emCells) ||
        (edit == keNeighbour && editMode_ == emNeighbours) || (edit == keRotation && editMode_ == emRotation);
    if (!enabled && isPresentMode) {
        SetEditMode(emNone);
    }
}

void TGuiWykresMap::NextEditMode() {
    // The two arrays run in parallel: each position pairs a mode with the switch that allows it.
    const std::array<TEditMode, 4> order = {emCells, emNeighbours, emRotation, emCurve};
    const std::array<TKeyEdit, 4> edits = {keSurface, keNeighbour, keRotation, keCurve};
    std::size_t at = 0;
    while (at < order.size() && order[at] != editMode_) {
        ++at;
    }
    // Looks ahead cyclically for the next enabled mode: from emCurve at position 3 the first
    // candidate is (3 + 1) % 4 = 0, emCells. The last step comes round to the present mode, so if
    // it alone is enabled nothing changes. With none enabled the mode also stays.
    for (std::size_t step = 1; step <= order.size(); ++step) {
        const std::size_t next = (at + step) % order.size();
        if (IsKeyEditEnabled(edits[next])) {
            SetEditMode(order[next]);
            return;
        }
    }
}

// Works in the two cell modes of the 3D view. Delete is tested before the modifiers, so it zeroes
// the selection whatever else is held. Ctrl turns up and down into value steps of 1, or 10 with
// shift, and leaves the other keys without effect.
void TGuiWykresMap::OnCorrectionKeyDown(int key, bool shift, bool ctrl) {
    constexpr int kSpace = 32;
    constexpr int kLeft = 37;
    constexpr int kUp = 38;
    constexpr int kRight = 39;
    constexpr int kDown = 40;
    constexpr int kDelete = 46;
    if (!ViewChanger->Is3DView() || ViewChanger->IsCollectionStateView() ||
        (editMode_ != emCells && editMode_ != emNeighbours)) {
        return;
    }
    TEditableMap_v2& map = *CorrectionMap;
    const bool neighbours = editMode_ == emNeighbours;
    if (key == kDelete) {
        map.SetSelectedValue(0.0);
    } else if (ctrl) {
        const double step = shift ? 10.0 : 1.0;
        if (key == kUp) {
            neighbours ? map.IncreaseSelectedWithNeighbours(step) : map.IncreaseSelected(step);
        } else if (key == kDown) {
            neighbours ? map.DecreaseSelectedWithNeighbours(step) : map.DecreaseSelected(step);
        }
    } else if (key >= kLeft && key <= kDown) {
        // Decided before the cursor moves, so a shift selection is anchored at the cell being
        // left, not at the one reached.
        shift ? map.BeginRectangleSelection() : map.EndRectangleSelection();
        switch (key) {
        case kLeft:
            map.CursorPrevColumn();
            break;
        case kRight:
            map.CursorNextColumn();
            break;
        case kUp:
            map.CursorNextRow();
            break;
        default:
            map.CursorPrevRow();
            break;
        }
    } else if (key == kSpace) {
        if (const TMapChartSeries* cursor = Series("Wykres3DWskaznik");
            cursor != nullptr && cursor->GetCount() > 0) {
            // Jumps to the live working point as drawn, then starts a rectangle there.
            map.SetCursorAt(cursor->GetX(0), cursor->GetZ(0));
            map.BeginRectangleSelection();
        }
    }
}

// Reads the drawn mark and not the parameters, so the text matches the mark where the values were
// limited to the map.
std::string TGuiWykresMap::LiveCursorMarkText() const {
    const TMapChartSeries* cursor = Series("Wykres3DWskaznik");
    if (cursor == nullptr || cursor->GetCount() == 0) {
        return {};
    }
    return Fixed(cursor->GetX(0), 1) + "[ms] " + Fixed(cursor->GetZ(0), 0) + "[rpm]";
}

std::string TGuiWykresMap::SelectionMarkText(int index) const {
    const TMapChartSeries* outline = Series("Wykres3DZaznaczenie");
    if (outline == nullptr || index < 0 || index >= outline->GetCount()) {
        return {};
    }
    const double x = CorrectionMap->GetCursorX();
    const double z = CorrectionMap->GetCursorZ();
    // Only the outline point under the map cursor carries a text. The exact comparison holds
    // because RedrawSelectionOutline copies the cell coordinates unchanged.
    if (outline->GetX(index) != x || outline->GetZ(index) != z) {
        return {};
    }
    return Fixed(x, 1) + "[ms] " + Fixed(z, 0) + "[rpm] " + Fixed(CorrectionMap->GetValueAt(x, z), 0) + "[%]";
}

std::string TGuiWykresMap::RpmLabelMarkText(int index) const {
    const TMapChartSeries* labels = Series("Wykres3DOsZLabel");
    // The first and last labels stay blank: of 13 labels, indexes 1 to 11 get a text.
    if (labels == nullptr || index <= 0 || index >= labels->GetCount() - 1) {
        return {};
    }
    return "  " + Fixed(labels->GetZ(index), 0);
}

// ---------------------------------------------------------------------------------------------
// The mouse on the 3D look, and the readout

void TGuiWykresMap::OnChartMouseDown(bool rightButton) {
    SurfaceDragSelecting = false;
    pickPending_ = false;
    CorrectionMap->EndRectangleSelection();
    if (rightButton && ViewChanger->Is3DView() && !ViewChanger->IsCollectionStateView()) {
        if (QWidget* rotate = Controls.Indicators[0]) {
            rotate->show();
        }
    }
}

void TGuiWykresMap::OnChartMouseUp() {
    SurfaceDragSelecting = false;
    pickPending_ = false;
    // In the rotation mode the indicator belongs to the mode and stays; otherwise it was shown
    // just for the drag.
    if (QWidget* rotate = Controls.Indicators[0]; rotate != nullptr && editMode_ != emRotation) {
        rotate->hide();
    }
    CorrectionMap->EndRectangleSelection();
}

// Only arms the selection: the cell is not known yet, so pickPending_ waits for the next
// OnSurfacePointPicked to supply it.
void TGuiWykresMap::OnCorrectionSurfaceClick(bool leftButton) {
    if (!leftButton || !ViewChanger->Is3DView() || !ViewChanger->IsCorrectionSurfaceShown() ||
        ViewChanger->IsCollectionStateView()) {
        return;
    }
    SetEditMode(NeighbourEditMode ? emNeighbours : emCells);
    SurfaceDragSelecting = true;
    pickPending_ = true;
}

// Turns the picked surface point into the cell nearest the pointer, searching the hit and its
// direct neighbours. Returns -1 for a hit outside the map, and the hit itself when no position is
// known.
int TGuiWykresMap::PickCellAt(int hit, double x, double z) const {
    if (hit < 0 || hit >= static_cast<int>(CorrectionMapPoints.size())) {
        return -1;
    }
    if (std::isnan(x) || std::isnan(z)) {
        return hit;
    }
    // Time and rpm weigh alike over the map's extent.
    const TEditableMapPoint* first = CorrectionMapPoints.front();
    const TEditableMapPoint* last = CorrectionMapPoints.back();
    // The lower limit prevents a division by zero when the first and last cells share a
    // coordinate.
    const double width = std::max(last->GetX() - first->GetX(), 1e-9);
    const double depth = std::max(last->GetZ() - first->GetZ(), 1e-9);
    const int column = hit % kColumns;
    const int row = hit / kColumns;
    int nearest = hit;
    double least = std::numeric_limits<double>::infinity();
    for (int i = std::max(row - 1, 0); i <= std::min(row + 1, kRows - 1); ++i) {
        for (int j = std::max(column - 1, 0); j <= std::min(column + 1, kColumns - 1); ++j) {
            const TEditableMapPoint* corner = CorrectionMapPoints[static_cast<std::size_t>(i * kColumns + j)];
            // Example on the fallback axes, 25 wide and 6000 deep: hit 166 stands at (10, 3000)
            // and the pointer at (10.6, 3100). Column 10 scores 0.024 + 0.017, column 11 scores
            // 0.016 + 0.017, so cell 167 wins. On a tie the lower index is kept.
            const double distance =
                std::abs(x - corner->GetX()) / width + std::abs(z - corner->GetZ()) / depth;
            if (distance < least) {
                least = distance;
                nearest = i * kColumns + j;
            }
        }
    }
    return nearest;
}

// Serves clicking, dragging and plain hovering. The first pick after a click sets the anchor,
// later ones extend the rectangle, and with no button action under way just the readout follows
// the pointer.
void TGuiWykresMap::OnSurfacePointPicked(const std::string& series, int hit, double x, double z) {
    if (series != "Wykres3DMapaKorekcji") {
        return;
    }
    const int index = PickCellAt(hit, x, z);
    const bool cell = index >= 0 && index < static_cast<int>(CorrectionMapPoints.size());
    if (cell && (pickPending_ || SurfaceDragSelecting)) {
        const TEditableMapPoint* picked = CorrectionMapPoints[static_cast<std::size_t>(index)];
        if (pickPending_) {
            // The anchor stays on the clicked cell while the drag goes on.
            CorrectionMap->EndRectangleSelection();
            CorrectionMap->SetCursorAt(picked->GetX(), picked->GetZ());
            CorrectionMap->BeginRectangleSelection();
            pickPending_ = false;
        } else {
            CorrectionMap->SetCursorAt(picked->GetX(), picked->GetZ());
        }
    }
    DrawMouseReadout(cell ? index : -1);
}

std::string TGuiWykresMap::ReadoutText(int index) const {
    if (index < 0 || index >= static_cast<int>(CorrectionMapPoints.size())) {
        return {};
    }
    const TEditableMapPoint* cell = CorrectionMapPoints[static_cast<std::size_t>(index)];
    // The percentage is cut toward zero, so 3.7 reads 3 and -0.4 reads 0 without a sign.
    return Fixed(cell->GetX(), 1) + "[ms] " + Fixed(cell->GetZ(), 0) + "[rpm] " +
           std::to_string(static_cast<int>(std::trunc(cell->GetValue()))) + "[%]";
}

void TGuiWykresMap::DrawMouseReadout(int index) {
    QLabel* box = Controls.Readout;
    if (box == nullptr) {
        return;
    }
    const std::string text = ReadoutText(index);
    // Pointer coordinates below 1 count as no usable position, so the box is hidden as it is for
    // an empty text.
    if (!ReadoutEnabled || text.empty() || !ViewChanger->IsCorrectionSurfaceShown() || pointerX_ < 1 ||
        pointerY_ < 1) {
        box->hide();
        return;
    }
    box->setText(QString::fromStdString(text));
    box->adjustSize();
    if (const QWidget* anchor = box->parentWidget()) {
        // The position is given in screen coordinates, which suits a box that is a window of its
        // own even though it has a parent.
        box->move(anchor->mapToGlobal(QPoint(pointerX_, pointerY_ + ReadoutOffsetY)));
    }
    box->show();
}
