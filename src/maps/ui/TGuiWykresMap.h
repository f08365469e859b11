#pragma once

#include "LivePace.h"
#include "RecordingMaps.h"
#include "T3DViewChanger.h"
#include "TCorrectionMapEditor.h"
#include "TGuiLogic.h"
#include "TMapApproximation.h"
#include "TMapChart.h"
#include "TMapChartEditorHost.h"
#include "TMultiplierCurveEditor.h"
#include "TNotifyEventList.h"
#include "TSettingsRegistration.h"
#include "TUnwrittenEditsNotice.h"

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class TLiveValueWatch;
class QAbstractButton;
class QLabel;
class QPainter;
class QPointF;
class TCustomIniFile;
class QWidget;
class TAVirtualVarkScalarParam;
class TEditableMapPoint;
class TEditableMap_v2;
class TKontrolerVark_v2;
class TLibLinia;
class TLibPunktNaLinii;
class TStrukturaPlikuOscyloskopu;
class TVVPar_template3DMap;
class TVirtualVarkTransmissionPacket;
class TVark_v2;

/// The map-chart logic: the collected petrol and gas maps with their fitted curves, the
/// deviation between them, the live operating point, and the multiplier curve and the rpm
/// correction map, on one chart that the view changer switches between its flat and 3D
/// looks. It coordinates: it binds and refreshes the whole, keeps the maps, the views and the
/// live cursors, and decides which key edit holds the focus, while the multiplier curve and
/// the correction map are edited by two editors it owns and forwards to (what of their state
/// other code reads keeps its name here, as a reference). One instance, created by the
/// map-chart frame and reached through `GuiLogicOf<TGuiWykresMap>()`; it owns the section
/// "Map3D" of the settings ini file.
class TGuiWykresMap : public TGuiLogic, private TMapChartEditorHost {
    // The editors come first: the references below refer into them.
    std::unique_ptr<TMultiplierCurveEditor> curve_;
    std::unique_ptr<TCorrectionMapEditor> correction_;

public:
    /// The chart's key-taking modes (the frame's key-capture edits).
    enum TKeyEdit { keCurve, keSurface, keNeighbour, keRotation };
    /// The frame's controls the logic drives; any may be null.
    using TControls = TMapChartControls;

    explicit TGuiWykresMap(bool loadThemes = false);
    ~TGuiWykresMap() override;

    /// The frame's chart; until then the logic draws on a chart of its own that only keeps
    /// state. The chart must outlive the logic's use of it (the frame resets it on leaving).
    void SetChart(TMapChart* chart);
    [[nodiscard]] TMapChart& GetChart() const { return *ChartMap; }
    /// A null control is ignored.
    void AddPanelControl(QWidget* control) {
        if (control != nullptr) {
            PanelControls.push_back(control);
        }
    }

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    [[nodiscard]] const std::shared_ptr<TAVirtualVark>& GetVirtualVark() const { return model_; }
    /// The chart laid out and drawn anew for the model it shows, as its binding lays it out,
    /// keeping what it holds (an edit on its way): after a recording's maps, or in a new look.
    void RedrawAnew();
    void Process() override;
    /// Nothing waits to be written, echoed or stepped, the chart shows no recording, and
    /// nothing other windows take from it has news (the multiplier curve and its points for the
    /// calibration, the correction map and its axes for the rpm grid, the collected maps for a
    /// recording): its refresh can wait until it is seen.
    [[nodiscard]] bool CanRestUnseen() const;
    /// After refreshes left out: the live cursors, the valve colour, the 3D maps and the
    /// collection state are drawn anew from the current values.
    void EndRest();
    /// Rebuilds the 3D map series (generation 7 and later).
    void BuildMap3DSeries();
    /// Rebuilds the 3D map series and draws in them the maps and collection cells that have
    /// arrived, as a binding and the end of a rest do.
    void DrawMaps3DAnew();

    /// The petrol and gas maps.
    void ShowMapsView();
    /// The deviation of the two maps: false, and the view unchanged, while either fitted
    /// curve is still empty.
    [[nodiscard]] bool ShowDeviationView();
    /// The chart shows the deviation of the two maps.
    [[nodiscard]] bool IsDeviationView() const;
    void RefreshDeviation();
    /// The flat live cursor and its guide lines at the present values; while a 3D view leaves
    /// them out they stand still.
    void UpdateLiveCursor();
    /// The live operating point and its guide lines, or none of them while the link gives no
    /// current values (lost, or no live answer yet).
    void ShowLiveCursor(bool current);
    [[nodiscard]] bool IsLiveCursorShown() const;
    /// The chart's fonts follow the language by themselves under Qt.
    void ApplyChartCharset() {}
    void SetMapPanelControlsVisible(bool visible);
    void OnChartResize();
    void OnButton3DViewClick();
    void OnButtonClearRpmMapClick();

    void InitPetrolMap();
    void InitGasMap();
    void RefreshPetrolMap();
    void RefreshGasMap();
    void ApproximatePetrolMap();
    void ApproximateGasMap();
    /// Draws a recorded map's points (times above 0.01).
    void FillMapPointSeries(TMapChartSeries* series, const std::vector<double>& times,
                            const std::vector<double>& pressures);

    // Editing the multiplier curve: forwarded to its editor, which says what each does.
    void OnChartClickBackground(bool rightButton, double x) {
        curve_->OnChartClickBackground(rightButton, x);
    }
    void OnChartClickSeries(const TMapChartSeries* series, int index, bool rightButton, double x) {
        curve_->OnChartClickSeries(series, index, rightButton, x);
    }
    void OnMapKeyDown(int key, bool shift, bool ctrl) { curve_->OnMapKeyDown(key, shift, ctrl); }
    /// A copy of the 12 multiplier points (they stay the chart's).
    [[nodiscard]] std::vector<TLibPunktNaLinii*> GetMultiplierPoints() const {
        return curve_->GetMultiplierPoints();
    }

    // The rpm correction map and its editing: forwarded to its editor, which says what each does.
    void RecolourCorrectionSurface(void* sender = nullptr) { correction_->RecolourCorrectionSurface(sender); }
    void RedrawSelectionOutline(void* sender = nullptr) { correction_->RedrawSelectionOutline(sender); }
    void PlaceRpmAxisLabels() { correction_->PlaceRpmAxisLabels(); }
    [[nodiscard]] static int ColourIndexOfValue(const std::vector<TColor>& palette, double value, double ymax,
                                                double ymin) {
        return TCorrectionMapEditor::ColourIndexOfValue(palette, value, ymax, ymin);
    }
    [[nodiscard]] static std::vector<TColor> MakeCorrectionPalette() {
        return TCorrectionMapEditor::MakeCorrectionPalette();
    }
    void OnCorrectionKeyDown(int key, bool shift, bool ctrl) {
        correction_->OnCorrectionKeyDown(key, shift, ctrl);
    }
    void OnChartMouseDown(bool rightButton) { correction_->OnChartMouseDown(rightButton); }
    void OnChartMouseUp() { correction_->OnChartMouseUp(); }
    void OnCorrectionSurfaceClick(bool leftButton) { correction_->OnCorrectionSurfaceClick(leftButton); }
    void OnSurfacePointPicked(const std::string& series, int index,
                              double x = std::numeric_limits<double>::quiet_NaN(),
                              double z = std::numeric_limits<double>::quiet_NaN()) {
        correction_->OnSurfacePointPicked(series, index, x, z);
    }
    [[nodiscard]] int PickCellAt(int hit, double x, double z) const {
        return correction_->PickCellAt(hit, x, z);
    }
    void SetPointerAt(int x, int y) { correction_->SetPointerAt(x, y); }
    void DrawMouseReadout(int index = -1) { correction_->DrawMouseReadout(index); }
    [[nodiscard]] std::string LiveCursorMarkText() const { return correction_->LiveCursorMarkText(); }
    [[nodiscard]] std::string RpmLabelMarkText(int index) const {
        return correction_->RpmLabelMarkText(index);
    }

    /// The live cursor on the correction surface, and the markers on the 3D maps with their
    /// guide lines, at the present values.
    void UpdateLiveCursor3D() override;
    /// The live cursor, the 3D map markers and their guide lines anew: one point each (two
    /// for a line) while the live values are current, none while they are not.
    void ResetLiveMarks3D();

    // The key edit holding the focus, and so what the keys edit.
    using TEditMode = TMapChartEditorHost::TEditMode;
    using enum TMapChartEditorHost::TEditMode;
    /// Leaves the present mode (greying what it edited, hiding its indicator) and enters the
    /// new one (restoring the colours of what it edits, showing its indicator in 3D).
    void SetEditMode(TEditMode mode) override;
    [[nodiscard]] TEditMode GetEditMode() const override { return editMode_; }
    /// The next mode the present view allows (Tab moves the focus on to the next edit).
    void NextEditMode();

    /// The five 3D view buttons follow the bound maps and the view changer's mode; in the flat
    /// view they are hidden.
    void UpdateViewButtons();
    /// Captions, hints and widths of the view buttons in the present language.
    void LayOutViewButtons();
    void OnShowPetrolClick();
    void OnShowGasClick();
    void OnShowDeviationClick();
    void OnShowCorrectionMapClick();
    /// The collection-state view, and the chart asks to be shown.
    void ShowCollectionState();

    // Clearing the maps the controller collects: a question, the controller's clear request,
    // and the chart emptied only once the controller confirmed it; a failure is shown.
    void OnClearPetrolMapClick();
    void OnClearGasMapClick();
    void OnPetrolMapCleared();
    void OnGasMapCleared();
    void OnMapClearFailed();

    // The collected 3D maps (generation 7 and later), refreshed from `Process`.
    void RefreshPetrolMap3D();
    void RefreshGasMap3D();
    void RefreshCollectionCells();
    void RefreshDeviation3D();
    /// Moves the points of a whole map that arrived again, recolours its surface and tells
    /// whether it did.
    bool RedrawMap3D(const TVVPar_template3DMap& map, const char* points, const char* surface,
                     bool lowerAtTop);
    /// Moves the points of a map to its present values and recolours its surface.
    void DrawMap3D(const TVVPar_template3DMap& map, const char* points, const char* surface, bool lowerAtTop);
    /// Redraws the collection-state view (its cells and the operating point) while it is shown.
    void RedrawCollectionState();
    /// Draws the collection state over the bottom collection surface, `at` giving the place of
    /// a map point (x, z): the collected cells, the top rows' allowed cells, the range bars while
    /// the controller has not reported that half of its range, and the operating point as a
    /// cross of lines with a square.
    void PaintCollectionState(QPainter& painter, const std::function<QPointF(double, double)>& at);
    /// A cell at manifold pressure x (column step `step`) may be collected between the row's
    /// pressure limits min and max.
    [[nodiscard]] static bool IsCollectionAllowed(double x, double step, double min, double max);
    /// A row above the row limit is shown on the top collection surface.
    [[nodiscard]] static bool IsTopCollectionRow(int sourceIndex, double rowLimit);
    /// (gas - petrol) / gas x 100, held to min..max; 100 (held) where either value is 0.
    [[nodiscard]] static double CellDeviation(double petrol, double gas, double min, double max);

    /// Disabling the edit of the present mode leaves the mode.
    void SetKeyEditEnabled(TKeyEdit edit, bool enabled);
    [[nodiscard]] bool IsKeyEditEnabled(TKeyEdit edit) const { return keyEdits_[edit]; }

    // The maps of an oscilloscope recording: copied into one being saved, shown from the one
    // shown, and the live maps again when it is left. Which of them the chart shows follows
    // its bindings: the program binds it again when a recording is shown or left, and each
    // binding shows the maps of the recording shown then, or the live maps. Whichever maps are
    // shown, the multiplier curve and the correction map are the connected controller's.
    /// The maps of the oscilloscope recording the program shows; null while it shows none.
    using TShownMaps = std::function<const TRecordingMaps*()>;
    /// Handed over by the main window: the program's oscilloscope's recording, asked anew at
    /// every binding. Without it the chart shows the live maps always.
    void SetShownRecordingMaps(TShownMaps shown) { shownMaps_ = std::move(shown); }
    void SaveMapsToOscFile(TStrukturaPlikuOscyloskopu* layout);

    /// The chart asks to be shown (its map-collection state changed).
    TNotifyEventList OnShowRequest;

    [[nodiscard]] T3DViewChanger& GetViewChanger() { return *ViewChanger; }
    /// The rpm correction map, owned by the chart.
    [[nodiscard]] TEditableMap_v2* GetEditableMap() const { return correction_->CorrectionMap.get(); }
    [[nodiscard]] TLibLinia& GetMultiplierCurve() const { return *curve_->MultiplierCurve; }
    [[nodiscard]] const std::vector<TEditableMapPoint*>& GetCorrectionMapPoints() const {
        return correction_->CorrectionMapPoints;
    }
    [[nodiscard]] const std::vector<TColor>& GetCorrectionPalette() const {
        return correction_->CorrectionPalette;
    }
    [[nodiscard]] const TMapApproximation& GetPetrolMap() const { return Petrol; }
    [[nodiscard]] const TMapApproximation& GetGasMap() const { return Gas; }

    void SaveSettings(TCustomIniFile& ini);
    void LoadSettings(TCustomIniFile& ini);

    // The editors' state that the chart's users reach through the chart.
    bool& CorrectionEchoExpected;
    bool& CurveWritten;
    bool& PointsWritten;
    TLibPunktNaLinii*& ActiveMultiplierPoint;
    std::vector<std::unique_ptr<TLibPunktNaLinii>>& MultiplierPoints;
    T3DChartSeriesObiektSzarujacy& CurveGreying;
    T3DChartSeriesObiektSzarujacyPrzezValueColor& SurfaceGreying;
    /// The readout box follows the pointer (the program option, set through the view changer).
    bool& ReadoutEnabled;
    /// The rpm labels stand beside the correction surface (set by the view changer).
    bool& CorrectionMapViewOn;

    TMapChartSeries* WykresMapaBenz = nullptr;
    TMapChartSeries* WykresMapaGaz = nullptr;
    TMapChartSeries* WykresMapaBenzAproksymacja = nullptr;
    TMapChartSeries* WykresMapaGazAproksymacja = nullptr;
    TMapChartSeries* WykresMnoznik = nullptr;
    TMapChartSeries* WykresOdchylka = nullptr;
    TMapChartSeries* WykresOsOdchylki = nullptr;
    TMapChartSeries* WykresPunktyMnoznika = nullptr;
    TMapChartSeries* WykresPunktMnoznikaAktywny = nullptr;
    TMapChartSeries* WykresWskaznik = nullptr;
    TMapChartSeries* WykresWskaznikX = nullptr;
    TMapChartSeries* WykresWskaznikY = nullptr;
    TMapChartSeries* Wykres3DMapaKorekcji = nullptr;

    TVark_v2* ModelV2 = nullptr;
    bool SeriesAttached = false;
    bool FileMode = false;
    bool ControlsEnabled = true;
    // Whether the link gives current values (views' own; not reachable from this header).
    std::unique_ptr<TLiveValueWatch> live_;
    // The live cursor's pace: a change of its values waits for the next beat when the cursor
    // moved in this one.
    TLivePace cursorPace_;

    TAVirtualVarkScalarParam* ParTurbo = nullptr;
    TAVirtualVarkScalarParam* ParGasValve = nullptr;
    TAVirtualVarkScalarParam* ParPetrolTime = nullptr;
    TAVirtualVarkScalarParam* ParManifoldPressure = nullptr;
    TVVPar_template3DMap* ParPetrolMap3D = nullptr;
    TVVPar_template3DMap* ParGasMap3D = nullptr;
    TAVirtualVarkScalarParam* ParAdaptationOn = nullptr;
    TAVirtualVarkScalarParam* ParRpm = nullptr;
    TAVirtualVarkScalarParam* ParPressure = nullptr;
    TAVirtualVarkScalarParam* ParInjectionTime = nullptr;
    TAVirtualVarkScalarParam* ParAdaptation3DOn = nullptr;
    TAVirtualVarkScalarParam* ParCollectMinPressure = nullptr;
    TAVirtualVarkScalarParam* ParCollectMaxPressure = nullptr;
    TAVirtualVarkScalarParam* ParCollectRowLimit = nullptr;

    /// Injection-time step of the fitted grids.
    double FitStep = 0.1;
    TMapApproximation Petrol;
    TMapApproximation Gas;

    std::vector<QWidget*> PanelControls;
    int ViewButtonWidth = 0;
    double DeviationMin = -50.0;
    double DeviationMax = 50.0;
    TControls Controls;

private:
    // What the editors see of the chart.
    [[nodiscard]] TMapChartSeries* Series(const char* name) const override;
    [[nodiscard]] const TMapChart& Chart() const override { return *ChartMap; }
    [[nodiscard]] TAVirtualVark* BoundModel() const override { return model_.get(); }
    [[nodiscard]] TVark_v2* BoundModelV2() const override { return ModelV2; }
    [[nodiscard]] bool IsKeepingState() const override { return keepingState_; }
    [[nodiscard]] bool IsStartingAnew() const override { return startingAnew_; }
    [[nodiscard]] bool IsFileMode() const override { return FileMode; }
    [[nodiscard]] const T3DViewChanger& View() const override { return *ViewChanger; }
    [[nodiscard]] const TMapChartControls& FrameControls() const override { return Controls; }
    void OnMultiplierCurveRedrawn() override { correction_->OnReferenceCurveChanged(); }
    void UpdateLeftOutLiveCursor() override;
    /// The flat live cursor and its guide lines at the present values, shown or not.
    void PlaceLiveCursor();

    void AttachSeries();
    /// The maps of the oscilloscope recording shown; null while none is.
    [[nodiscard]] const TRecordingMaps* ShownRecordingMaps() const;
    /// The recording's maps, read-only.
    void ShowRecordingMaps(const TRecordingMaps& maps);
    /// Out of the recording's read-only look; the live maps are taken by the next lay-out.
    void LeaveRecordingMaps();
    /// The live maps as last taken, and the live cursor.
    void DrawLiveMaps();
    /// The parameters of the bound model looked up, the axes, series, views and maps laid out
    /// for it; `keepingState_` says what the editors keep.
    void LayOut();
    [[nodiscard]] TKontrolerVark_v2* Logic() const;
    void InitMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted, bool petrol);
    void RefreshMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted, bool petrol);
    void ApproximateMap(TMapApproximation& map, TMapChartSeries* fitted);
    /// Draws the points taken last and, when permitted, their fit.
    void DrawMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted, bool petrol);

    /// The view button goes down and the view changer shows that map (none: the correction map).
    void ShowView(QAbstractButton* down, bool petrol, bool gas, bool deviation);
    void WatchMapClears();
    void AskAndClear(const char* question, TVirtualVarkTransmissionPacket* clear);
    void ForgetMapClears();
    void EmptyMap(bool petrol);
    /// Shows the deviation view, whose curve is there to show.
    void ApplyDeviationView();

    /// The clear requests of the bound model whose outcomes the chart follows.
    std::shared_ptr<TVirtualVarkTransmissionPacket> petrolClear_;
    std::shared_ptr<TVirtualVarkTransmissionPacket> gasClear_;
    std::unique_ptr<TMapChart> ownChart_;
    TShownMaps shownMaps_;
    /// The lay-out under way keeps the edits on their way (a binding for which
    /// `KeepsPendingEdits` holds, or a redraw): pending writes stay, with their echoes.
    bool keepingState_ = false;
    /// The lay-out under way is for another controller's model (`StartsAnew`).
    bool startingAnew_ = false;
    TMapChart* ChartMap = nullptr;
    std::shared_ptr<T3DViewChanger> ViewChanger;
    /// The edits of the curve and the correction map that the link took away are told.
    TUnwrittenEditsNotice unwritten_;
    std::array<bool, 4> keyEdits_{};
    TEditMode editMode_ = emNone;
    TSettingsRegistration<TGuiWykresMap> settings_;
};
