#pragma once

#include <array>

class QAbstractButton;
class QLabel;
class QWidget;
class T3DViewChanger;
class TAVirtualVark;
class TMapChart;
class TMapChartSeries;
class TVark_v2;

/// The map-chart frame's controls the chart logic and its editors drive; any may be null.
struct TMapChartControls {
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

/// What the map chart's two editors (the multiplier curve and the rpm correction map) see of
/// the chart logic that owns them: its chart, series, bound model, view and controls, and the
/// few things they ask of it. The chart logic implements it, so the editors never reach the
/// rest of the chart's state, nor each other.
class TMapChartEditorHost {
public:
    /// The chart's key-capture edit holding the focus, and so what the keys edit.
    enum TEditMode { emNone, emCurve, emCells, emNeighbours, emRotation };

    TMapChartEditorHost() = default;
    TMapChartEditorHost(const TMapChartEditorHost&) = delete;
    TMapChartEditorHost& operator=(const TMapChartEditorHost&) = delete;

    /// The chart's series of that name; null when it has none.
    [[nodiscard]] virtual TMapChartSeries* Series(const char* name) const = 0;
    [[nodiscard]] virtual const TMapChart& Chart() const = 0;
    [[nodiscard]] virtual TAVirtualVark* BoundModel() const = 0;
    /// The bound model as a generation-2 or later one; null for none.
    [[nodiscard]] virtual TVark_v2* BoundModelV2() const = 0;
    /// The binding or redraw under way keeps the edits on their way (not for another
    /// controller's model, nor for settings loaded over the model): a pending write stays,
    /// with the echo it waits for.
    [[nodiscard]] virtual bool IsKeepingState() const = 0;
    /// The binding under way hands another controller's model: what the technician chose on
    /// the chart for the controller before (the cells selected) starts anew. False for every
    /// other binding, settings loaded over the model among them, and for a redraw.
    [[nodiscard]] virtual bool IsStartingAnew() const = 0;
    /// The chart shows a recording's maps, read-only.
    [[nodiscard]] virtual bool IsFileMode() const = 0;
    [[nodiscard]] virtual const T3DViewChanger& View() const = 0;
    [[nodiscard]] virtual const TMapChartControls& FrameControls() const = 0;
    [[nodiscard]] virtual TEditMode GetEditMode() const = 0;
    virtual void SetEditMode(TEditMode mode) = 0;
    /// The live cursor on the correction surface and the 3D map markers, at the present values.
    virtual void UpdateLiveCursor3D() = 0;
    /// The flat live cursor, which stands still while a 3D view leaves it out, at the present
    /// values (a recording's chart shows none).
    virtual void UpdateLeftOutLiveCursor() = 0;
    /// The multiplier curve took new values (its series already redrawn): the correction map
    /// takes its references from it.
    virtual void OnMultiplierCurveRedrawn() = 0;

protected:
    virtual ~TMapChartEditorHost() = default;
};
