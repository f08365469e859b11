#pragma once

#include "TGraphScreen.h"

#include <QColor>
#include <QFont>
#include <QQuaternion>
#include <QString>
#include <QVector3D>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QLinearGradient;
class QLocale;
class QPoint;
class QWidget;
class QWindow;
class Q3DSurface;
class QSurface3DSeries;

// The 3D look of the map chart lives in a module of its own ("libzemo_map3d.so" beside the
// program), loaded when the 3D look is first shown: the program starts without the 3D
// library and everything it pulls in. The chart speaks to it only through the classes
// below, which name no type of the 3D library beyond pointers handed to tests.

/// A surface in the 3D graph; letting it go takes it out of its graph.
class TGraphSurface3D {
public:
    TGraphSurface3D() = default;
    TGraphSurface3D(const TGraphSurface3D&) = delete;
    TGraphSurface3D& operator=(const TGraphSurface3D&) = delete;
    virtual ~TGraphSurface3D() = default;

    virtual void SetVisible(bool visible) = 0;
    /// The grid's points row by row (`columns` to a row).
    virtual void SetGrid(const std::vector<QVector3D>& points, int columns) = 0;
    virtual void SetTexture(const QImage& texture) = 0;
    /// Coloured by value along the gradient.
    virtual void SetGradient(const QLinearGradient& gradient) = 0;
    /// Coloured in one colour.
    virtual void SetUniformColor(const QColor& color) = 0;
    /// The grid point last picked in the graph (row times columns plus column); -1 for none.
    [[nodiscard]] virtual int GetSelectedIndex() const = 0;
    /// Called when a pick in the graph selected a point of this surface or none.
    std::function<void()> OnSelectedPointChanged;
    /// The graph's own series.
    [[nodiscard]] virtual QSurface3DSeries* GetQtSeries() const = 0;
};

/// A text at a place in the 3D graph, facing the camera; letting it go takes it out
/// of its graph. Every change shows, its text, font and colours among them.
class TGraphLabel3D {
public:
    TGraphLabel3D() = default;
    TGraphLabel3D(const TGraphLabel3D&) = delete;
    TGraphLabel3D& operator=(const TGraphLabel3D&) = delete;
    virtual ~TGraphLabel3D() = default;

    virtual void SetText(const QString& text) = 0;
    virtual void SetTextColor(const QColor& color) = 0;
    virtual void SetFont(const QFont& font) = 0;
    virtual void SetScale(float scale) = 0;
    virtual void SetBackground(bool on) = 0;
    virtual void SetPosition(const QVector3D& position) = 0;
    /// True: the position is in the graph's absolute coordinates (-1 to 1 across each axis's
    /// range), and the label is shown also beyond the axes; false: in axis values.
    virtual void SetPositionAbsolute(bool on) = 0;
    /// Turned so (its text along its x, in the graph's scene), no longer facing the camera.
    virtual void SetTurn(const QQuaternion& turn) = 0;
    virtual void SetVisible(bool visible) = 0;
};

/// A marked point of the 3D graph: a small ball at a place given in axis values, in one colour
/// and lit as the surfaces are; letting it go takes it out of its graph. Unlike a label it needs
/// no picture of its own: a map's hundreds of marked cells cost next to nothing.
class TGraphMark3D {
public:
    TGraphMark3D() = default;
    TGraphMark3D(const TGraphMark3D&) = delete;
    TGraphMark3D& operator=(const TGraphMark3D&) = delete;
    virtual ~TGraphMark3D() = default;

    virtual void SetPosition(const QVector3D& position) = 0;
    virtual void SetColor(const QColor& color) = 0;
    /// Its radius in the graph's scene.
    virtual void SetRadius(float radius) = 0;
    virtual void SetVisible(bool visible) = 0;
};

/// The axes of the 3D graph: bottom (x), left (y) and depth (z).
enum class TGraphAxis3D { Bottom, Left, Depth };

/// The 3D graph of the map chart with the widget that holds it on its page. The widget owns
/// the graph: the surfaces and labels go before it.
class TMapGraph3D {
public:
    TMapGraph3D() = default;
    TMapGraph3D(const TMapGraph3D&) = delete;
    TMapGraph3D& operator=(const TMapGraph3D&) = delete;
    virtual ~TMapGraph3D() = default;

    /// The widget holding the graph (made with the graph's parent widget as its parent).
    [[nodiscard]] virtual QWidget* GetContainer() const = 0;
    /// The graph's window: its events and renders.
    [[nodiscard]] virtual QWindow* GetWindow() const = 0;
    [[nodiscard]] virtual Q3DSurface* GetSurface() const = 0;

    [[nodiscard]] virtual std::unique_ptr<TGraphSurface3D> AddSurface(const QString& name,
                                                                      bool wireframe) = 0;
    [[nodiscard]] virtual std::unique_ptr<TGraphLabel3D> AddLabel() = 0;
    [[nodiscard]] virtual std::unique_ptr<TGraphMark3D> AddMark() = 0;

    virtual void SetAxis(TGraphAxis3D axis, const QString& title, double min, double max) = 0;
    [[nodiscard]] virtual double GetAxisMinimum(TGraphAxis3D axis) const = 0;
    [[nodiscard]] virtual double GetAxisMaximum(TGraphAxis3D axis) const = 0;
    /// Camera turned `x` and `y` degrees, at `zoom` percent, looking at `target`.
    virtual void SetCamera(float x, float y, float zoom, const QVector3D& target) = 0;
    virtual void SetOrthoProjection(bool on) = 0;
    virtual void SetAspectRatio(double ratio) = 0;
    [[nodiscard]] virtual double GetAspectRatio() const = 0;
    virtual void SetHorizontalAspectRatio(double ratio) = 0;
    /// What the graph draws with now, as the screen geometry needs it (its place left to the
    /// caller).
    [[nodiscard]] virtual TGraphScreen::TSetup GetScreenSetup() const = 0;
    /// The texts of the axis's labels, from its minimum up, in the graph's label format (the
    /// graph writes neither the axes' labels nor their titles: they are the chart's to write).
    [[nodiscard]] virtual std::vector<QString> GetAxisLabelTexts(TGraphAxis3D axis) const = 0;
    /// The font after which the chart's texts on the graph are sized.
    virtual void SetFont(const QFont& font) = 0;
    /// The colours of the graph's look; labels plain, without boxes.
    virtual void SetColors(const QColor& window, const QColor& background, const QColor& text,
                           const QColor& grid) = 0;

    /// Asks the next render for the surface point and the graph position under `at`.
    virtual void QueryAt(const QPoint& at) = 0;
    /// The graph position the last query found, -1 to 1 over each axis (outside: no place).
    [[nodiscard]] virtual QVector3D GetQueriedPosition() const = 0;
    /// Called when a query found a new graph position.
    std::function<void()> OnQueriedPositionChanged;
};

/// What the module gives the program: a new graph with axis labels in `locale`'s number
/// format, held by a widget that is a child of `parent`.
using TMakeMapGraph3D = TMapGraph3D* (*)(const QLocale& locale, QWidget* parent);
/// The name under which the module exports its TMakeMapGraph3D.
inline constexpr const char* kMakeMapGraph3DSymbol = "ZemoMakeMapGraph3D";
