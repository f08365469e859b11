#pragma once

#include "T3DChartSeriesObiektSzarujacy.h"
#include "TImprovedVCLTimer.h"
#include "TSeenParamValues.h"

#include <array>
#include <memory>
#include <vector>

class TAVirtualVarkScalarParam;
class TLibLinia;
class TLibPunktNaLinii;
class TMapChartEditorHost;
class TMapChartSeries;

/// The gas multiplier curve on the map chart, kept apart from the chart's maps and views: it
/// owns the curve (`MultiplierCurve`) with its twelve support points, the active point and its
/// readout, the greying of the curve's two series, and the two write-backs with their echo
/// flags, so that an edit reaches the controller one second after the last change and the
/// echo of that write is not loaded back. It sees the rest of the chart only through its host.
class TMultiplierCurveEditor {
public:
    explicit TMultiplierCurveEditor(TMapChartEditorHost& host);
    ~TMultiplierCurveEditor();
    TMultiplierCurveEditor(const TMultiplierCurveEditor&) = delete;
    TMultiplierCurveEditor& operator=(const TMultiplierCurveEditor&) = delete;

    /// The chart's series of the curve, its points, the active point and the 2D live cursor
    /// (Space selects the point nearest to it); the two greyings take the first two.
    void AttachSeries(TMapChartSeries* curve, TMapChartSeries* points, TMapChartSeries* active,
                      TMapChartSeries* liveCursor);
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
    /// A copy of the 12 multiplier points (they stay the curve's).
    [[nodiscard]] std::vector<TLibPunktNaLinii*> GetMultiplierPoints() const;

    /// The curve's key edit takes the focus: the curve and its points take their colours
    /// again and the remembered point is active again.
    void EnterEditing();
    /// The curve's key edit loses the focus: in 3D the curve looks inactive; the active point
    /// is remembered and none is active.
    void LeaveEditing(bool in3D);

    void CheckTimers();
    /// A write waits, or the echo of one is still to come.
    [[nodiscard]] bool IsWriting() const;
    /// The controller reported a change of the curve or of its points not yet loaded.
    [[nodiscard]] bool HasControllerNews() const;
    /// The link went: an edit of the curve or its points still waiting for its write, or
    /// written and not confirmed, is dropped, and both show what the model holds. True when
    /// there was one.
    bool DropUnwrittenEdit();
    /// An edit of the curve or its points still waits for its write, or was written and is
    /// not confirmed yet.
    [[nodiscard]] bool HasUnwrittenEdit() const;

    // Echo flags of the write-backs.
    bool CurveWritten = false;
    bool PointsWritten = false;
    /// The curve's and the points' values as last taken from the model or written into it.
    TSeenParamValues SeenCurve;
    TSeenParamValues SeenPoints;
    TImprovedVCLTimer CurveWriteTimer;
    TImprovedVCLTimer PointsWriteTimer;

    TAVirtualVarkScalarParam* ParMultiplierMap = nullptr;
    std::array<TAVirtualVarkScalarParam*, 10> ParMultiplierPoints{};

    std::unique_ptr<TLibLinia> MultiplierCurve;
    TLibPunktNaLinii* ActiveMultiplierPoint = nullptr;
    TLibPunktNaLinii* RememberedMultiplierPoint = nullptr;
    std::vector<std::unique_ptr<TLibPunktNaLinii>> MultiplierPoints;

    T3DChartSeriesObiektSzarujacy CurveGreying;
    T3DChartSeriesObiektSzarujacy PointsGreying;

private:
    [[nodiscard]] TLibPunktNaLinii* MultiplierPoint(int i) const {
        return MultiplierPoints[static_cast<std::size_t>(i)].get();
    }
    void SetActivePoint(TLibPunktNaLinii* point);
    /// No write waits, nor the echo or the confirmation of one.
    void ForgetWrites();
    /// The curve, or the support points, take what the model holds; a write waiting stops.
    void LoadCurveFromModel();
    void LoadPointsFromModel();
    void RunApplicationTick(void* sender);
    void RestartCurveWriteTimer(void* sender);
    void RestartPointsWriteTimer(void* sender);

    TMapChartEditorHost& host_;
    /// Written, and the controller has not yet confirmed the write.
    bool curveUnconfirmed_ = false;
    bool pointsUnconfirmed_ = false;
    TMapChartSeries* WykresMnoznik = nullptr;
    TMapChartSeries* WykresPunktyMnoznika = nullptr;
    TMapChartSeries* WykresPunktMnoznikaAktywny = nullptr;
    TMapChartSeries* WykresWskaznik = nullptr;
};
