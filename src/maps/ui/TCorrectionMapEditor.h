#pragma once

#include "T3DChartSeriesObiektSzarujacyPrzezValueColor.h"
#include "TGfxRefreshTimer.h"
#include "TImprovedVCLTimer.h"
#include "TSeenParamValues.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

class TAVirtualVarkScalarParam;
class TEditableMapPoint;
class TEditableMap_v2;
class TLibLinia;
class TMapChartEditorHost;
class TMapChartSeries;

/// The rpm correction map on the map chart's correction surface, kept apart from the chart's
/// maps and views: it owns the map (`CorrectionMap`) with its 338 cells, whose references come
/// from the multiplier curve, the surface's colours, greying and selection outline, the rpm
/// labels, editing by keys and mouse with the readout under the pointer, and the write-back
/// with its echo flag, so that an edit reaches the controller one second after the last change
/// and the echo of that write is not loaded back. It sees the rest of the chart only through
/// its host.
class TCorrectionMapEditor {
public:
    /// `multiplierCurve`, the columns' references, must outlive the editor's use of it.
    TCorrectionMapEditor(TMapChartEditorHost& host, const TLibLinia& multiplierCurve);
    ~TCorrectionMapEditor();
    TCorrectionMapEditor(const TCorrectionMapEditor&) = delete;
    TCorrectionMapEditor& operator=(const TCorrectionMapEditor&) = delete;

    /// The chart's correction surface; its greying takes the palette.
    void AttachSeries(TMapChartSeries* surface);
    void BindCorrectionMap();
    void ProcessCorrectionMap();
    void LoadCorrectionMapFromModel(bool values = true);
    void UpdateCorrectionReferences();
    /// The multiplier curve changed: the rpm labels follow its end, and the references are taken
    /// anew without scheduling a write of the map (the outputs are recomputed, no cell changed).
    void OnReferenceCurveChanged();
    void OnCorrectionWriteTimer();
    void RecolourCorrectionSurface(void* sender = nullptr);
    void RedrawSelectionOutline(void* sender = nullptr);
    void PlaceRpmAxisLabels();
    /// The live cursor on the surface, at the present injection time and rpm held to the map.
    void PlaceSurfaceCursor();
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

    /// A cell-editing key edit takes the focus: the surface takes its colours and the
    /// selection outline shows.
    void EnterEditing(bool neighbours);
    /// It loses the focus: the surface is greyed and the outline hidden.
    void LeaveEditing();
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
    /// Shows the readout of the cell under the pointer, or hides it (option off, no cell).
    void DrawMouseReadout(int index = -1);
    /// Mark texts of the live cursor, the selection outline and the rpm labels.
    [[nodiscard]] std::string LiveCursorMarkText() const;
    [[nodiscard]] std::string SelectionMarkText(int index) const;
    [[nodiscard]] std::string RpmLabelMarkText(int index) const;

    void CheckTimers();
    /// A write waits, or the echo of one is still to come.
    [[nodiscard]] bool IsWriting() const;
    /// The controller reported a change of the map or of its axes not yet loaded.
    [[nodiscard]] bool HasControllerNews() const;
    /// The link went: an edit of the map still waiting for its write, or written and not
    /// confirmed, is dropped, and the cells show what the model holds. True when there was one.
    bool DropUnwrittenEdit();
    /// An edit of the map still waits for its write, or was written and is not confirmed yet.
    [[nodiscard]] bool HasUnwrittenEdit() const;

    // Echo flag of the write-back.
    bool CorrectionEchoExpected = false;
    /// The map's values as the cells last took them from the model or wrote them into it.
    TSeenParamValues SeenCorrectionMap;
    TImprovedVCLTimer CorrectionWriteTimer;

    TAVirtualVarkScalarParam* ParCorrectionTimeAxis = nullptr;
    TAVirtualVarkScalarParam* ParCorrectionRpmAxis = nullptr;
    TAVirtualVarkScalarParam* ParCursorTime = nullptr;
    TAVirtualVarkScalarParam* ParCursorRpm = nullptr;
    TAVirtualVarkScalarParam* ParCorrectionMap = nullptr;

    bool CorrectionMapViewOn = true;

    std::unique_ptr<TEditableMap_v2> CorrectionMap;
    std::vector<TEditableMapPoint*> CorrectionMapPoints;
    std::vector<TColor> CorrectionPalette;
    bool SurfaceDragSelecting = false;
    bool NeighbourEditMode = true;
    TGfxRefreshTimer CorrectionColourRefresh;
    TGfxRefreshTimer SelectionOutlineRefresh;

    T3DChartSeriesObiektSzarujacyPrzezValueColor SurfaceGreying;

    bool ReadoutEnabled = true;
    int ReadoutOffsetY = 20;
    int ReadoutBoxLeft = -1;
    int ReadoutBoxTop = -1;

private:
    void LoadCorrectionCells();
    /// The cells whose value is still the one last taken from the model take its value now;
    /// those an edit changed keep theirs.
    void LoadUneditedCells();
    void LoadCell(TEditableMapPoint& cell, unsigned index) const;
    /// Some cell holds another value than the model's table.
    [[nodiscard]] bool CellsDifferFromModel() const;
    void RecolourKeepingGreying();
    /// The cells took the model's values: the map's events fire, but they start no write and
    /// no application tick.
    void NotifyModelValuesTaken();
    void RunApplicationTick(void* sender);
    void RestartCorrectionWriteTimer(void* sender);
    void TriggerColourRefresh(void* sender);
    void TriggerOutlineRefresh(void* sender);

    TMapChartEditorHost& host_;
    /// The multiplier curve: the columns' reference values and the rpm labels' height.
    const TLibLinia* MultiplierCurve;
    TMapChartSeries* Wykres3DMapaKorekcji = nullptr;
    bool pickPending_ = false;
    bool takingModelValues_ = false;
    /// Written, and the controller has not yet confirmed the write.
    bool unconfirmed_ = false;
    int pointerX_ = -1;
    int pointerY_ = -1;
    // The cell the readout tells of.
    int readoutIndex_ = -1;
};
