#pragma once

#include "T3DChartSeriesObiektSzarujacy.h"
#include "T3DChartSeriesObiektSzarujacyPrzezValueColor.h"
#include "T3DViewChanger.h"
#include "TGfxRefreshTimer.h"
#include "TGuiLogic.h"
#include "TImprovedVCLTimer.h"
#include "TMapApproximation.h"
#include "TMapChart.h"
#include "TNotifyEventList.h"
#include "TSettingsRegistration.h"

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
class QSettings;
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
/// deviation between them, the live operating point, the multiplier curve and the rpm
/// correction map, on one chart that the view changer switches between its flat and 3D
/// looks. One instance, created by the map-chart frame and reached through
/// `GuiLogicOf<TGuiWykresMap>()`; it owns the section "Map3D" of the settings ini file.
class TGuiWykresMap : public TGuiLogic {
public:
    /// The chart's key-taking modes (the frame's key-capture edits).
    enum TKeyEdit { keCurve, keSurface, keNeighbour, keRotation };
    /// The frame's controls the logic drives; any may be null.
    struct TControls {
        QAbstractButton* ButtonShowMapa = nullptr;
        QAbstractButton* ButtonShowBenz = nullptr;
        QAbstractButton* ButtonShowGaz = nullptr;
        QAbstractButton* ButtonShowOdchylka = nullptr;
        QAbstractButton* ButtonShowStan = nullptr;
        QAbstractButton* ButtonKasujMapeBenz = nullptr;
        QAbstractButton* ButtonKasujMapeGaz = nullptr;
        QWidget* IlxVarkLabelBenz = nullptr;
        QWidget* IlxVarkLabelGaz = nullptr;
        QAbstractButton* Button3DView = nullptr;
        QAbstractButton* ButtonKasujMapeOdObrotow = nullptr;
        QLabel* LebelPozycjaWskX = nullptr;
        QLabel* LebelPozycjaWskY = nullptr;
        /// `ImageRotateIndicator`, `ImageLineEditionIndicator`, `ImageSurfaceEditionIndicator`,
        /// `ImageSurfaceEditionIndicator_2`.
        std::array<QWidget*, 4> Indicators{};
        /// The readout box that follows the pointer over the correction surface.
        QLabel* Readout = nullptr;
    };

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

    /// The petrol and gas maps.
    void ShowMapsView();
    /// The deviation of the two maps: false, and the view unchanged, while either fitted
    /// curve is still empty.
    [[nodiscard]] bool ShowDeviationView();
    /// The chart shows the deviation of the two maps.
    [[nodiscard]] bool IsDeviationView() const;
    void RefreshDeviation();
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

    // The multiplier curve.
    void BindMultiplierParams();
    void RefreshMultiplierFromParams();
    void OnCurveValuesChanged(void* sender);
    void RedrawMultiplierPoints(void* sender = nullptr);
    void OnCurveWriteTimer();
    void OnPointsWriteTimer();
    /// A click on the chart's background at injection time x.
    void OnChartClickBackground(bool rightButton, double x);
    /// A click on point `index` of a series, at injection time x.
    void OnChartClickSeries(const TMapChartSeries* series, int index, bool rightButton, double x);
    /// Arrow keys (37..40), Insert (45), Delete (46) and Space (32) on the flat chart.
    void OnMapKeyDown(int key, bool shift, bool ctrl);

    // The rpm correction map.
    void BindCorrectionMap();
    void ProcessCorrectionMap();
    void LoadCorrectionMapFromModel(bool values = true);
    void UpdateCorrectionReferences();
    void OnCorrectionWriteTimer();
    void RecolourCorrectionSurface(void* sender = nullptr);
    void RedrawSelectionOutline(void* sender = nullptr);
    void UpdateLiveCursor3D();
    /// The live cursor, the 3D map markers and their guide lines anew: one point each (two
    /// for a line) while the live values are current, none while they are not.
    void ResetLiveMarks3D();
    void PlaceRpmAxisLabels();
    /// Palette index of a cell value: the middle entry for values that round to 0, at least
    /// one entry away from it for the others, the ends for the range's ends.
    [[nodiscard]] static int ColourIndexOfValue(const std::vector<TColor>& palette, double value, double ymax,
                                                double ymin);
    /// The 27 correction colours, green through near-white (index 13, no correction) to red.
    /// The chart's own copy is greyed with its surface; others take theirs from here.
    [[nodiscard]] static std::vector<TColor> MakeCorrectionPalette();
    /// The correction map's column and row positions (generation 4 and later: the controller's).
    [[nodiscard]] std::vector<double> CorrectionTimeAxis() const;
    [[nodiscard]] std::vector<double> CorrectionRpmAxis() const;

    // Editing the correction map: the mode stands for the key-capture edit holding the focus.
    enum TEditMode { emNone, emCurve, emCells, emNeighbours, emRotation };
    /// Leaves the present mode (greying what it edited, hiding its indicator) and enters the
    /// new one (restoring the colours of what it edits, showing its indicator in 3D).
    void SetEditMode(TEditMode mode);
    [[nodiscard]] TEditMode GetEditMode() const { return editMode_; }
    /// The next mode the present view allows (Tab moves the focus on to the next edit).
    void NextEditMode();
    /// Keys of the two cell-editing modes: arrows move the cursor (Shift widens the
    /// selection), Ctrl+Up/Down raise or lower the selection (Shift: by 10), Delete zeroes it,
    /// Space puts the cursor on the live operating point.
    void OnCorrectionKeyDown(int key, bool shift, bool ctrl);
    // The mouse on the 3D look.
    void OnChartMouseDown(bool rightButton);
    void OnChartMouseUp();
    /// A left press on the correction surface: cell editing, and the cell under the pointer
    /// (reported by `OnSurfacePointPicked`) becomes the cursor and the anchor of a drag.
    void OnCorrectionSurfaceClick(bool leftButton);
    /// The surface point under the pointer, found after a press or a move (-1 for none), and
    /// where on the surface the pointer is (injection time x, rpm z; NaN when not known).
    void OnSurfacePointPicked(const std::string& series, int index,
                              double x = std::numeric_limits<double>::quiet_NaN(),
                              double z = std::numeric_limits<double>::quiet_NaN());
    /// The cell whose point lies nearest to (x, z) among the corners of the grid quads around
    /// `hit`, the point the surface found under the pointer; ties go to the lower row, then the
    /// lower column. -1 when the surface found none; `hit` itself when (x, z) is not known.
    [[nodiscard]] int PickCellAt(int hit, double x, double z) const;
    /// Where the pointer is over the chart (for the readout box).
    void SetPointerAt(int x, int y) {
        pointerX_ = x;
        pointerY_ = y;
    }
    /// The readout of the cell under the pointer: "12.5[ms] 2500[rpm] 7[%]", or empty.
    [[nodiscard]] std::string ReadoutText(int index) const;
    /// Mark texts of the live cursor, the selection outline and the rpm labels.
    [[nodiscard]] std::string LiveCursorMarkText() const;
    [[nodiscard]] std::string SelectionMarkText(int index) const;
    [[nodiscard]] std::string RpmLabelMarkText(int index) const;

    /// The five 3D view buttons follow the bound maps and the view changer's mode; in the flat
    /// view they are hidden.
    void UpdateViewButtons();
    /// Captions, hints and widths of the view buttons in the present language.
    void LayOutViewButtons();
    /// Shows the readout of the cell under the pointer, or hides it (option off, no cell).
    void DrawMouseReadout(int index = -1);
    void OnShowPetrolClick();
    void OnShowGasClick();
    void OnShowDeviationClick();
    void OnShowCorrectionMapClick();
    /// The collection-state view, and the chart asks to be shown.
    void ShowCollectionState();
    /// A copy of the 12 multiplier points (they stay the chart's).
    [[nodiscard]] std::vector<TLibPunktNaLinii*> GetMultiplierPoints() const;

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
    bool RedrawMap3D(const TVVPar_template3DMap& map, const char* points, const char* surface, bool lowerAtTop);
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

    // The maps of an oscilloscope recording: copied into one being saved, shown from one
    // opened, and the live maps again when it is closed.
    void SaveMapsToOscFile(TStrukturaPlikuOscyloskopu* layout);
    void ShowMapsFromOscFile(TStrukturaPlikuOscyloskopu* layout);
    void ShowLiveMaps();

    /// The chart asks to be shown (its map-collection state changed).
    TNotifyEventList OnShowRequest;

    [[nodiscard]] T3DViewChanger& GetViewChanger() { return *ViewChanger; }
    /// The rpm correction map, owned by the chart.
    [[nodiscard]] TEditableMap_v2* GetEditableMap() const { return CorrectionMap.get(); }
    [[nodiscard]] TLibLinia& GetMultiplierCurve() const { return *MultiplierCurve; }
    [[nodiscard]] const std::vector<TEditableMapPoint*>& GetCorrectionMapPoints() const {
        return CorrectionMapPoints;
    }
    [[nodiscard]] const std::vector<TColor>& GetCorrectionPalette() const { return CorrectionPalette; }
    [[nodiscard]] const TMapApproximation& GetPetrolMap() const { return Petrol; }
    [[nodiscard]] const TMapApproximation& GetGasMap() const { return Gas; }

    void SaveSettings(QSettings& ini);
    void LoadSettings(QSettings& ini);

    // Echo flags of the write-backs.
    bool CorrectionEchoExpected = false;
    bool CurveWritten = false;
    bool PointsWritten = false;
    TImprovedVCLTimer CorrectionWriteTimer;
    TImprovedVCLTimer CurveWriteTimer;
    TImprovedVCLTimer PointsWriteTimer;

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

    TAVirtualVarkScalarParam* ParTurbo = nullptr;
    TAVirtualVarkScalarParam* ParCorrectionTimeAxis = nullptr;
    TAVirtualVarkScalarParam* ParCorrectionRpmAxis = nullptr;
    TAVirtualVarkScalarParam* ParMultiplierMap = nullptr;
    std::array<TAVirtualVarkScalarParam*, 10> ParMultiplierPoints{};
    TAVirtualVarkScalarParam* ParCursorTime = nullptr;
    TAVirtualVarkScalarParam* ParCursorRpm = nullptr;
    TAVirtualVarkScalarParam* ParCorrectionMap = nullptr;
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

    bool CorrectionMapViewOn = true;

    std::unique_ptr<TLibLinia> MultiplierCurve;
    TLibPunktNaLinii* ActiveMultiplierPoint = nullptr;
    TLibPunktNaLinii* RememberedMultiplierPoint = nullptr;
    std::vector<std::unique_ptr<TLibPunktNaLinii>> MultiplierPoints;

    /// Injection-time step of the fitted grids.
    double FitStep = 0.1;
    TMapApproximation Petrol;
    TMapApproximation Gas;

    std::unique_ptr<TEditableMap_v2> CorrectionMap;
    std::vector<TEditableMapPoint*> CorrectionMapPoints;
    std::vector<TColor> CorrectionPalette;
    bool SurfaceDragSelecting = false;
    bool NeighbourEditMode = true;
    TGfxRefreshTimer CorrectionColourRefresh;
    TGfxRefreshTimer SelectionOutlineRefresh;

    T3DChartSeriesObiektSzarujacy CurveGreying;
    T3DChartSeriesObiektSzarujacy PointsGreying;
    T3DChartSeriesObiektSzarujacyPrzezValueColor SurfaceGreying;

    bool ReadoutEnabled = true;
    int ReadoutOffsetY = 20;
    int ReadoutBoxLeft = -1;
    int ReadoutBoxTop = -1;

    std::vector<QWidget*> PanelControls;
    int ViewButtonWidth = 0;
    double DeviationMin = -50.0;
    double DeviationMax = 50.0;
    TControls Controls;

private:
    void AttachSeries();
    [[nodiscard]] TKontrolerVark_v2* Logic() const;
    [[nodiscard]] TMapChartSeries* Series(const char* name) const;
    void RunApplicationTick(void* sender);
    void RestartCorrectionWriteTimer(void* sender);
    void RestartCurveWriteTimer(void* sender);
    void RestartPointsWriteTimer(void* sender);
    void TriggerColourRefresh(void* sender);
    void TriggerOutlineRefresh(void* sender);
    void InitMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted, bool petrol);
    void RefreshMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted, bool petrol);
    void ApproximateMap(TMapApproximation& map, TMapChartSeries* fitted);
    /// Draws the points taken last and, when permitted, their fit.
    void DrawMap(TMapApproximation& map, TMapChartSeries* points, TMapChartSeries* fitted, bool petrol);

    [[nodiscard]] TLibPunktNaLinii* MultiplierPoint(int i) const {
        return MultiplierPoints[static_cast<std::size_t>(i)].get();
    }
    void SetActivePoint(TLibPunktNaLinii* point);
    void LoadCorrectionCells();
    void RecolourKeepingGreying();

    /// The view button goes down and the view changer shows that map (none: the correction map).
    void ShowView(QAbstractButton* down, bool petrol, bool gas, bool deviation);
    void WatchMapClears();
    void AskAndClear(const char* question, TVirtualVarkTransmissionPacket* clear);
    void ForgetMapClears();
    void EmptyMap(bool petrol);

    /// The clear requests of the bound model whose outcomes the chart follows.
    std::shared_ptr<TVirtualVarkTransmissionPacket> petrolClear_;
    std::shared_ptr<TVirtualVarkTransmissionPacket> gasClear_;
    std::unique_ptr<TMapChart> ownChart_;
    /// The model of the last binding: a re-bind to it keeps pending writes.
    TAVirtualVark* boundModel_ = nullptr;
    bool rebindingSameModel_ = false;
    TMapChart* ChartMap = nullptr;
    std::shared_ptr<T3DViewChanger> ViewChanger;
    std::array<bool, 4> keyEdits_{};
    TEditMode editMode_ = emNone;
    bool pickPending_ = false;
    int pointerX_ = -1;
    int pointerY_ = -1;
    TSettingsRegistration<TGuiWykresMap> settings_;
};
