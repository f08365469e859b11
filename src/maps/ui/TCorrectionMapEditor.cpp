// The rpm correction map on the map chart: binding, loading the cells and their axes, the
// references from the multiplier curve, the write-back one second after the last edit,
// colouring, the selection outline, the rpm labels and the live cursor on the surface; then
// editing by keys and mouse, the readout under the pointer and the mark texts.

#include "TCorrectionMapEditor.h"

#include "DecimalComma.h"
#include "ScalarParamOf.h"
#include "T3DViewChanger.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v4.h"
#include "TLibLinia.h"
#include "TMapChart.h"
#include "TMapChartEditorHost.h"
#include "TScopeGuard.h"
#include "TUnwrittenEditsNotice.h"
#include "TVark_v4.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int kColumns = 26;
constexpr int kRows = 13;
constexpr int kCells = kColumns * kRows;
constexpr int kNeutral = 13;

constexpr TColor Rgb(unsigned red, unsigned green, unsigned blue) {
    return red | (green << 8) | (blue << 16);
}

bool Changed(const TAVirtualVarkScalarParam* param) {
    return param != nullptr && param->IsChanged();
}

double Limited(double value, double min, double max) {
    return std::max(std::min(value, max), min);
}

} // namespace

// Index 13 is a zero correction; lower indices greener, higher ones redder.
std::vector<TColor> TCorrectionMapEditor::MakeCorrectionPalette() {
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

TCorrectionMapEditor::TCorrectionMapEditor(TMapChartEditorHost& host, const TLibLinia& multiplierCurve)
    : host_(host), MultiplierCurve(&multiplierCurve) {
    CorrectionWriteTimer.SetEnabled(false);
    CorrectionWriteTimer.SetInterval(1000);
    CorrectionWriteTimer.OnTimer = [this](void*) { OnCorrectionWriteTimer(); };

    CorrectionMap = std::make_unique<TEditableMap_v2>();
    CorrectionMap->SetResolutionX(0.0, 25.0, 26);
    CorrectionMap->SetResolutionZ(0.0, 6000.0, 13);
    CorrectionMap->SetResolutionY(-50.0, 50.0);
    // A cell holds what the controller will hold of an edit, the value its byte stands for:
    // the grid and the chart show nothing the controller does not keep.
    CorrectionMap->SetValueRounding([this](double value) {
        return ParCorrectionMap != nullptr ? ParCorrectionMap->HeldValueOf(value) : value;
    });
    CorrectionMap->OnOutputChanged.Add(this, &TCorrectionMapEditor::RunApplicationTick);
    CorrectionMap->OnOutputChanged.Add(this, &TCorrectionMapEditor::TriggerColourRefresh);
    CorrectionMap->OnOutputChanged.Add(this, &TCorrectionMapEditor::TriggerOutlineRefresh);
    CorrectionMap->OnOutputChanged.Add(this, &TCorrectionMapEditor::RestartCorrectionWriteTimer);
    CorrectionMap->OnSelectionChanged.Add(this, &TCorrectionMapEditor::TriggerOutlineRefresh);
    for (TGfxRefreshTimer* refresh : {&CorrectionColourRefresh, &SelectionOutlineRefresh}) {
        refresh->SetQuietDelay(70);
        refresh->SetMaxDelay(110);
    }
    CorrectionColourRefresh.OnRefresh.Add(this, &TCorrectionMapEditor::RecolourCorrectionSurface);
    SelectionOutlineRefresh.OnRefresh.Add(this, &TCorrectionMapEditor::RedrawSelectionOutline);
    for (int i = 0; i < kCells; ++i) {
        CorrectionMapPoints.push_back(new TEditableMapPoint(CorrectionMap.get())); // the map owns its cells
    }
    CorrectionPalette = MakeCorrectionPalette();
}

TCorrectionMapEditor::~TCorrectionMapEditor() {
    CorrectionMapPoints.clear();
    CorrectionMap.reset();
}

void TCorrectionMapEditor::AttachSeries(TMapChartSeries* surface) {
    Wykres3DMapaKorekcji = surface;
    SurfaceGreying.SetSeries(dynamic_cast<TChartSeriesColors*>(Wykres3DMapaKorekcji));
    SurfaceGreying.SetColorTable(&CorrectionPalette);
    SurfaceGreying.Deactivate(); // the correction surface starts greyed
}

void TCorrectionMapEditor::RunApplicationTick(void* /*sender*/) {
    if (takingModelValues_) {
        return; // nothing travels for values taken from the model
    }
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->Process();
    }
}

void TCorrectionMapEditor::RestartCorrectionWriteTimer(void* /*sender*/) {
    if (!takingModelValues_) {
        CorrectionWriteTimer.Restart();
    }
}

void TCorrectionMapEditor::NotifyModelValuesTaken() {
    // The map's users (the rpm grid, which may have been bound before the chart) show what
    // the cells took; an edit still waiting keeps its write as it was.
    const auto taking = SetForScope(takingModelValues_, true);
    CorrectionMap->NotifyAll();
}

void TCorrectionMapEditor::TriggerColourRefresh(void* /*sender*/) {
    CorrectionColourRefresh.Trigger();
}

void TCorrectionMapEditor::TriggerOutlineRefresh(void* /*sender*/) {
    SelectionOutlineRefresh.Trigger();
}

void TCorrectionMapEditor::CheckTimers() {
    CorrectionWriteTimer.CheckElapsed();
}

bool TCorrectionMapEditor::IsWriting() const {
    return CorrectionWriteTimer.GetEnabled() || CorrectionEchoExpected || unconfirmed_;
}

bool TCorrectionMapEditor::HasUnwrittenEdit() const {
    return CorrectionWriteTimer.GetEnabled() || unconfirmed_;
}

bool TCorrectionMapEditor::DropUnwrittenEdit() {
    if (!HasUnwrittenEdit()) {
        return false;
    }
    CorrectionWriteTimer.SetEnabled(false);
    CorrectionEchoExpected = false;
    unconfirmed_ = false;
    // What the model holds of the controller now; bytes of a write that failed come back with
    // their next change report, which is no echo any more.
    if (ParCorrectionMap != nullptr) {
        LoadCorrectionCells();
        RecolourKeepingGreying();
    }
    return true;
}

bool TCorrectionMapEditor::HasControllerNews() const {
    return Changed(ParCorrectionMap) || Changed(ParCorrectionTimeAxis) || Changed(ParCorrectionRpmAxis);
}

int TCorrectionMapEditor::ColourIndexOfValue(const std::vector<TColor>& palette, double value, double ymax,
                                             double ymin) {
    const int e = static_cast<int>(palette.size() / 2);
    const double scale = 2.0 * e / (ymax - ymin);
    const double r = value > 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    int h = static_cast<int>(std::trunc(r * scale));
    if (r > 0.9) {
        ++h;
    }
    if (r < -0.9) {
        --h;
    }
    return e + std::clamp(h, -e, e);
}

std::vector<double> TCorrectionMapEditor::CorrectionTimeAxis() const {
    if (TVark_v2* model = host_.BoundModelV2(); model != nullptr && ModelAs<TVark_v4>(model) != nullptr) {
        if (auto* logic = LogicAs<TKontrolerVark_v4>(model->GetControllerLogic())) {
            return logic->GetInjectionTimeAxis();
        }
    }
    std::vector<double> axis(kColumns);
    for (int j = 0; j < kColumns; ++j) {
        axis[static_cast<std::size_t>(j)] = j;
    }
    return axis;
}

std::vector<double> TCorrectionMapEditor::CorrectionRpmAxis() const {
    if (TVark_v2* model = host_.BoundModelV2(); model != nullptr && ModelAs<TVark_v4>(model) != nullptr) {
        if (auto* logic = LogicAs<TKontrolerVark_v4>(model->GetControllerLogic())) {
            return logic->GetRpmAxis();
        }
    }
    std::vector<double> axis(kRows);
    for (int i = 0; i < kRows; ++i) {
        axis[static_cast<std::size_t>(i)] = 500.0 * i;
    }
    return axis;
}

void TCorrectionMapEditor::BindCorrectionMap() {
    TAVirtualVark* model = host_.BoundModel();
    if (!host_.IsKeepingState()) {
        CorrectionEchoExpected = false;
        unconfirmed_ = false;
    }
    ParCursorTime = ScalarParamOf(model, 1001);
    ParCursorRpm = ScalarParamOf(model, 1030);
    ParCorrectionTimeAxis = ScalarParamOf(model, 705);
    ParCorrectionRpmAxis = ScalarParamOf(model, 706);
    ParCorrectionMap = ScalarParamOf(model, 1210);
    if (Wykres3DMapaKorekcji != nullptr) {
        Wykres3DMapaKorekcji->Clear();
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                Wykres3DMapaKorekcji->AddXYZ(column, 1.0, row * 500.0);
            }
        }
    }
    // The cells keep an edit whose write is still pending on a re-bind to the same model.
    LoadCorrectionMapFromModel(!(host_.IsKeepingState() && CorrectionWriteTimer.GetEnabled()));
    // The same controller's map again (a change of language, a recording shown or left,
    // settings loaded over it) keeps the cells the technician selected, and the keys go on at
    // them.
    if (host_.IsStartingAnew()) {
        CorrectionMap->SetCursorAt(10.0, 3000.0);
    }
    RecolourKeepingGreying();
}

void TCorrectionMapEditor::LoadCorrectionMapFromModel(bool values) {
    const std::vector<double> xs = CorrectionTimeAxis();
    const std::vector<double> zs = CorrectionRpmAxis();
    if (xs.size() != static_cast<std::size_t>(kColumns) || zs.size() != static_cast<std::size_t>(kRows)) {
        return; // an axis table the map cannot take; the cells keep their places
    }
    if (Wykres3DMapaKorekcji != nullptr && Wykres3DMapaKorekcji->GetCount() == kCells) {
        for (int i = 0; i < kRows; ++i) {
            for (int j = 0; j < kColumns; ++j) {
                const int index = j + kColumns * i;
                Wykres3DMapaKorekcji->SetXYZ(index, xs[static_cast<std::size_t>(j)],
                                             Wykres3DMapaKorekcji->GetY(index),
                                             zs[static_cast<std::size_t>(i)]);
            }
        }
    }
    for (int index = 0; index < kCells; ++index) {
        TEditableMapPoint* cell = CorrectionMapPoints[static_cast<std::size_t>(index)];
        cell->SetX(xs[static_cast<std::size_t>(index % kColumns)]);
        cell->SetZ(zs[static_cast<std::size_t>(index / kColumns)]);
        if (values && ParCorrectionMap != nullptr && index < ParCorrectionMap->GetCount()) {
            LoadCell(*cell, static_cast<unsigned>(index));
        }
    }
    if (values) {
        SeenCorrectionMap.Take({ParCorrectionMap});
        NotifyModelValuesTaken();
    }
    PlaceRpmAxisLabels();
}

void TCorrectionMapEditor::LoadCorrectionCells() {
    for (int index = 0; index < kCells && index < ParCorrectionMap->GetCount(); ++index) {
        LoadCell(*CorrectionMapPoints[static_cast<std::size_t>(index)], static_cast<unsigned>(index));
    }
    SeenCorrectionMap.Take({ParCorrectionMap});
    NotifyModelValuesTaken();
}

void TCorrectionMapEditor::LoadUneditedCells() {
    for (int index = 0; index < kCells && index < ParCorrectionMap->GetCount(); ++index) {
        TEditableMapPoint& cell = *CorrectionMapPoints[static_cast<std::size_t>(index)];
        const std::optional<double> seen = SeenCorrectionMap.ValueAt(static_cast<std::size_t>(index));
        if (seen && cell.GetValue() == ParCorrectionMap->HeldValueOf(*seen)) {
            LoadCell(cell, static_cast<unsigned>(index));
        }
    }
    SeenCorrectionMap.Take({ParCorrectionMap});
    // The map's user redraws; the write waits a second from now.
    CorrectionMap->NotifyAll();
}

void TCorrectionMapEditor::LoadCell(TEditableMapPoint& cell, unsigned index) const {
    // Held as the controller holds it, beyond the cells' range too: the write-back then
    // sends its byte back as it came. A value written but not yet read back is what its
    // byte will stand for.
    cell.SetHeldValue(ParCorrectionMap->HeldValueOf(ParCorrectionMap->GetValueAt(index)));
}

void TCorrectionMapEditor::UpdateCorrectionReferences() {
    const std::vector<double> xs = CorrectionTimeAxis();
    std::vector<double> references;
    for (const double x : xs) {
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

void TCorrectionMapEditor::OnReferenceCurveChanged() {
    PlaceRpmAxisLabels();
    // New references recompute the correction map's outputs; that alone is no edit to write.
    const bool writePending = CorrectionWriteTimer.GetEnabled();
    UpdateCorrectionReferences();
    if (!writePending) {
        CorrectionWriteTimer.SetEnabled(false);
    }
}

void TCorrectionMapEditor::ProcessCorrectionMap() {
    // The map's write is confirmed once its bytes are no longer pending.
    unconfirmed_ = unconfirmed_ && TUnwrittenEditsNotice::AwaitsConfirmation(ParCorrectionMap);
    if (Changed(ParCorrectionMap)) {
        if (CorrectionEchoExpected) {
            // The echo of the chart's own write: what the cells wrote, as the model holds it.
            SeenCorrectionMap.Take({ParCorrectionMap});
        } else if (!SeenCorrectionMap.Moved({ParCorrectionMap})) {
            // No news: a binding has the map report a change of what it held.
        } else if (CorrectionWriteTimer.GetEnabled()) {
            // Another value from the controller while an edit waits: the cells the edit
            // changed keep it, the others take the model's values, and the write carries both.
            // (Settings loaded over the model drop the edit with the chart's binding first.)
            LoadUneditedCells();
            RecolourKeepingGreying();
        } else {
            LoadCorrectionCells();
            RecolourKeepingGreying();
            // Not an echo: a write that waited is cancelled.
            CorrectionWriteTimer.SetEnabled(false);
        }
        // The echo of the chart's own write leaves the timer alone: running, it carries an
        // edit made after that write, which still has to reach the controller.
        CorrectionEchoExpected = false;
    }
    if (Changed(ParCursorTime) || Changed(ParCursorRpm)) {
        host_.UpdateLiveCursor3D();
    }
    if (ParCorrectionTimeAxis != nullptr && ParCorrectionRpmAxis != nullptr &&
        (ParCorrectionTimeAxis->IsChanged() || ParCorrectionRpmAxis->IsChanged())) {
        // New axes move the cells; an edit still waiting for its write keeps its values.
        LoadCorrectionMapFromModel(!CorrectionWriteTimer.GetEnabled());
    }
}

bool TCorrectionMapEditor::CellsDifferFromModel() const {
    for (int index = 0; index < kCells && index < ParCorrectionMap->GetCount(); ++index) {
        if (CorrectionMapPoints[static_cast<std::size_t>(index)]->GetValue() !=
            ParCorrectionMap->GetValueAt(static_cast<unsigned>(index))) {
            return true;
        }
    }
    return false;
}

void TCorrectionMapEditor::OnCorrectionWriteTimer() {
    CorrectionWriteTimer.SetEnabled(false);
    // Keys that changed no cell (a step against a value held beyond the range) have nothing
    // to write, and no echo will come to wait for.
    if (ParCorrectionMap == nullptr || !CellsDifferFromModel()) {
        return;
    }
    CorrectionEchoExpected = true;
    for (int index = 0; index < kCells && index < ParCorrectionMap->GetCount(); ++index) {
        ParCorrectionMap->SetValueAt(static_cast<unsigned>(index),
                                     CorrectionMapPoints[static_cast<std::size_t>(index)]->GetValue());
    }
    unconfirmed_ = true;
}

void TCorrectionMapEditor::RecolourKeepingGreying() {
    const bool wasActive = SurfaceGreying.IsActive();
    SurfaceGreying.Activate();
    RecolourCorrectionSurface();
    SurfaceGreying.SaveColors();
    if (!wasActive) {
        SurfaceGreying.Deactivate();
        if (Wykres3DMapaKorekcji != nullptr) {
            Wykres3DMapaKorekcji->Commit();
        }
    }
}

void TCorrectionMapEditor::RecolourCorrectionSurface(void* /*sender*/) {
    auto* colours = dynamic_cast<TValueColorSeries*>(Wykres3DMapaKorekcji);
    if (Wykres3DMapaKorekcji == nullptr) {
        return;
    }
    const bool greyed = !SurfaceGreying.IsActive();
    if (greyed) {
        SurfaceGreying.Activate();
    }
    const int n = std::min(Wykres3DMapaKorekcji->GetCount(), kCells);
    std::vector<int> c(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        c[static_cast<std::size_t>(i)] =
            ColourIndexOfValue(CorrectionPalette,
                               CorrectionMapPoints[static_cast<std::size_t>(i)]->GetValue(),
                               CorrectionMap->GetYMax(), CorrectionMap->GetYMin()) -
            kNeutral;
    }
    std::vector<int> s(static_cast<std::size_t>(n), 0);
    for (int k = kColumns; k <= n - 2; ++k) {
        const auto at = [&c](int i) { return static_cast<double>(c[static_cast<std::size_t>(i)]); };
        const double a = (at(k) + at(k + 1) + at(k - kColumns) + at(k - kColumns + 1)) * 0.25;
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
    host_.UpdateLiveCursor3D();
}

void TCorrectionMapEditor::RedrawSelectionOutline(void* /*sender*/) {
    TMapChartSeries* outline = host_.Series("Wykres3DZaznaczenie");
    std::vector<TEditableMapPoint*> ring = CorrectionMap->GetSelectionOutline();
    if (outline == nullptr || ring.empty()) {
        return;
    }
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
    // The selected cell's text moved: the readout keeps off it.
    if (const QLabel* readout = host_.FrameControls().Readout; readout != nullptr && readout->isVisible()) {
        DrawMouseReadout(readoutIndex_);
    }
}

void TCorrectionMapEditor::PlaceRpmAxisLabels() {
    double x = host_.Chart().GetAxisMaximum(TMapAxis::Bottom);
    double y = 0.0;
    if (CorrectionMapViewOn) {
        x = CorrectionMap->GetMaxX();
        y = MultiplierCurve->GetValue(MultiplierCurve->GetCount() - 1);
    }
    for (const char* name : {"Wykres3DOsZLabel", "Wykres3DOsZLinia"}) {
        if (TMapChartSeries* series = host_.Series(name)) {
            for (int i = 0; i < series->GetCount(); ++i) {
                series->SetXYZ(i, x, y, series->GetZ(i));
            }
            series->Commit();
        }
    }
}

void TCorrectionMapEditor::PlaceSurfaceCursor() {
    if (ParCursorTime != nullptr && ParCursorRpm != nullptr) {
        if (TMapChartSeries* cursor = host_.Series("Wykres3DWskaznik");
            cursor != nullptr && cursor->GetCount() > 0) {
            const double x = Limited(ParCursorTime->GetValue(), 0.0, CorrectionMap->GetMaxX());
            const double z = Limited(ParCursorRpm->GetValue(), 0.0, CorrectionMap->GetMaxZ());
            cursor->SetXYZ(0, x, CorrectionMap->GetOutputAt(x, z) + 0.001, z);
            cursor->Commit();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Editing by keys, and the mark texts

namespace {

std::string Fixed(double value, int decimals) {
    return FixedNumberText(value, decimals);
}

} // namespace

void TCorrectionMapEditor::EnterEditing(bool neighbours) {
    NeighbourEditMode = neighbours;
    SurfaceGreying.Activate();
    if (Wykres3DMapaKorekcji != nullptr) {
        Wykres3DMapaKorekcji->Commit();
    }
    if (TMapChartSeries* outline = host_.Series("Wykres3DZaznaczenie")) {
        outline->SetActive(true);
    }
}

void TCorrectionMapEditor::LeaveEditing() {
    SurfaceGreying.Deactivate();
    if (Wykres3DMapaKorekcji != nullptr) {
        Wykres3DMapaKorekcji->Commit();
    }
    if (TMapChartSeries* outline = host_.Series("Wykres3DZaznaczenie")) {
        outline->SetActive(false);
    }
}

void TCorrectionMapEditor::OnCorrectionKeyDown(int key, bool shift, bool ctrl) {
    constexpr int kSpace = 32;
    constexpr int kLeft = 37;
    constexpr int kUp = 38;
    constexpr int kRight = 39;
    constexpr int kDown = 40;
    constexpr int kDelete = 46;
    const TMapChartEditorHost::TEditMode editMode = host_.GetEditMode();
    if (!host_.View().Is3DView() || host_.View().IsCollectionStateView() ||
        (editMode != TMapChartEditorHost::emCells && editMode != TMapChartEditorHost::emNeighbours)) {
        return;
    }
    TEditableMap_v2& map = *CorrectionMap;
    const bool neighbours = editMode == TMapChartEditorHost::emNeighbours;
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
        if (const TMapChartSeries* cursor = host_.Series("Wykres3DWskaznik");
            cursor != nullptr && cursor->GetCount() > 0) {
            map.SetCursorAt(cursor->GetX(0), cursor->GetZ(0));
            map.BeginRectangleSelection();
        }
    }
}

std::string TCorrectionMapEditor::LiveCursorMarkText() const {
    const TMapChartSeries* cursor = host_.Series("Wykres3DWskaznik");
    if (cursor == nullptr || cursor->GetCount() == 0) {
        return {};
    }
    return Fixed(cursor->GetX(0), 1) + "[ms] " + Fixed(cursor->GetZ(0), 0) + "[rpm]";
}

std::string TCorrectionMapEditor::SelectionMarkText(int index) const {
    const TMapChartSeries* outline = host_.Series("Wykres3DZaznaczenie");
    if (outline == nullptr || index < 0 || index >= outline->GetCount()) {
        return {};
    }
    const double x = CorrectionMap->GetCursorX();
    const double z = CorrectionMap->GetCursorZ();
    if (outline->GetX(index) != x || outline->GetZ(index) != z) {
        return {};
    }
    return Fixed(x, 1) + "[ms] " + Fixed(z, 0) + "[rpm] " + Fixed(CorrectionMap->GetValueAt(x, z), 0) + "[%]";
}

std::string TCorrectionMapEditor::RpmLabelMarkText(int index) const {
    const TMapChartSeries* labels = host_.Series("Wykres3DOsZLabel");
    if (labels == nullptr || index <= 0 || index >= labels->GetCount() - 1) {
        return {};
    }
    return Fixed(labels->GetZ(index), 0);
}

// ---------------------------------------------------------------------------------------------
// The mouse on the 3D look, and the readout

void TCorrectionMapEditor::OnChartMouseDown(bool rightButton) {
    SurfaceDragSelecting = false;
    pickPending_ = false;
    CorrectionMap->EndRectangleSelection();
    if (rightButton && host_.View().Is3DView() && !host_.View().IsCollectionStateView()) {
        if (QWidget* rotate = host_.FrameControls().Indicators[0]) {
            rotate->show();
        }
    }
}

void TCorrectionMapEditor::OnChartMouseUp() {
    SurfaceDragSelecting = false;
    pickPending_ = false;
    if (QWidget* rotate = host_.FrameControls().Indicators[0];
        rotate != nullptr && host_.GetEditMode() != TMapChartEditorHost::emRotation) {
        rotate->hide();
    }
    CorrectionMap->EndRectangleSelection();
}

void TCorrectionMapEditor::OnCorrectionSurfaceClick(bool leftButton) {
    if (!leftButton || !host_.View().Is3DView() || !host_.View().IsCorrectionSurfaceShown() ||
        host_.View().IsCollectionStateView()) {
        return;
    }
    host_.SetEditMode(NeighbourEditMode ? TMapChartEditorHost::emNeighbours : TMapChartEditorHost::emCells);
    SurfaceDragSelecting = true;
    pickPending_ = true;
}

int TCorrectionMapEditor::PickCellAt(int hit, double x, double z) const {
    if (hit < 0 || hit >= static_cast<int>(CorrectionMapPoints.size())) {
        return -1;
    }
    if (std::isnan(x) || std::isnan(z)) {
        return hit;
    }
    // Time and rpm weigh alike over the map's extent.
    const TEditableMapPoint* first = CorrectionMapPoints.front();
    const TEditableMapPoint* last = CorrectionMapPoints.back();
    const double width = std::max(last->GetX() - first->GetX(), 1e-9);
    const double depth = std::max(last->GetZ() - first->GetZ(), 1e-9);
    const int column = hit % kColumns;
    const int row = hit / kColumns;
    int nearest = hit;
    double least = std::numeric_limits<double>::infinity();
    for (int i = std::max(row - 1, 0); i <= std::min(row + 1, kRows - 1); ++i) {
        for (int j = std::max(column - 1, 0); j <= std::min(column + 1, kColumns - 1); ++j) {
            const TEditableMapPoint* corner = CorrectionMapPoints[static_cast<std::size_t>(i * kColumns + j)];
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

void TCorrectionMapEditor::OnSurfacePointPicked(const std::string& series, int hit, double x, double z) {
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

std::string TCorrectionMapEditor::ReadoutText(int index) const {
    if (index < 0 || index >= static_cast<int>(CorrectionMapPoints.size())) {
        return {};
    }
    const TEditableMapPoint* cell = CorrectionMapPoints[static_cast<std::size_t>(index)];
    return Fixed(cell->GetX(), 1) + "[ms] " + Fixed(cell->GetZ(), 0) + "[rpm] " +
           std::to_string(static_cast<int>(std::trunc(cell->GetValue()))) + "[%]";
}

void TCorrectionMapEditor::DrawMouseReadout(int index) {
    QLabel* box = host_.FrameControls().Readout;
    if (box == nullptr) {
        return;
    }
    const std::string text = ReadoutText(index);
    if (!ReadoutEnabled || text.empty() || !host_.View().IsCorrectionSurfaceShown() || pointerX_ < 1 ||
        pointerY_ < 1) {
        box->hide();
        return;
    }
    box->setText(QString::fromStdString(text));
    box->adjustSize();
    readoutIndex_ = index;
    if (const QWidget* anchor = box->parentWidget()) {
        // Below the pointer, or below the selected cell's text where it would cover it (above it
        // where the chart ends below).
        QRect at(QPoint(pointerX_, pointerY_ + ReadoutOffsetY), box->size());
        for (const QRect& label : host_.Chart().ShownTextBoxes("Wykres3DZaznaczenie")) {
            if (at.intersects(label.adjusted(-2, -2, 2, 2))) {
                at.moveTop(label.bottom() + 4);
                if (at.bottom() > anchor->height()) {
                    at.moveBottom(label.top() - 4);
                }
            }
        }
        box->move(anchor->mapToGlobal(at.topLeft()));
    }
    box->show();
}
