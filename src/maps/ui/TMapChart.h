#pragma once

#include "TColorHls.h"
#include "TMapChartTheme.h"

#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// The axes of the map chart: injection time at the bottom, the multiplier (2D) or the map
/// value (3D) on the left, manifold pressure or deviation on the right, rpm in depth.
enum class TMapAxis { Left, Bottom, Right, Depth };

/// The chart's camera in the chart's own terms: elevation and rotation in degrees (360, 360
/// is the flat front view), zoom in percent, perspective 0 (orthogonal) to 100.
struct TMapCamera {
    double Elevation = 360.0;
    double Rotation = 360.0;
    double Zoom = 100.0;
    double Perspective = 0.0;
};

/// One named series of the map chart as its logic sees it: active or not, its points
/// (x, y; the depth of 3D series is the series' own business), colour and marks.
class TMapChartSeries {
public:
    TMapChartSeries() = default;
    TMapChartSeries(const TMapChartSeries&) = delete;
    TMapChartSeries& operator=(const TMapChartSeries&) = delete;
    virtual ~TMapChartSeries() = default;

    virtual void SetActive(bool active) = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;
    virtual void Clear() = 0;
    virtual void AddXY(double x, double y) = 0;
    [[nodiscard]] virtual int GetCount() const = 0;
    [[nodiscard]] virtual double GetX(int index) const = 0;
    [[nodiscard]] virtual double GetY(int index) const = 0;
    virtual void SetXY(int index, double x, double y) = 0;
    /// 3D points: depth z; flat series keep x and y only.
    virtual void AddXYZ(double x, double y, double /*z*/) { AddXY(x, y); }
    [[nodiscard]] virtual double GetZ(int /*index*/) const { return 0.0; }
    virtual void SetXYZ(int index, double x, double y, double /*z*/) { SetXY(index, x, y); }
    /// A null point keeps its place in the series but is not drawn.
    virtual void SetNull(int /*index*/, bool /*null*/) {}
    [[nodiscard]] virtual bool IsNull(int /*index*/) const { return false; }
    /// The series' points are complete: a drawn series shows them now.
    virtual void Commit() {}
    /// Where a series that shows mark texts takes the text of point i.
    virtual void SetMarkTextSource(std::function<std::string(int index)> /*source*/) {}
    /// Replaces every point at once (one redraw for the lot).
    virtual void SetPoints(const std::vector<std::pair<double, double>>& points) {
        Clear();
        for (const auto& [x, y] : points) {
            AddXY(x, y);
        }
    }
    virtual void SetColor(TColor color) = 0;
    [[nodiscard]] virtual TColor GetColor() const = 0;
    virtual void SetMarksVisible(bool visible) = 0;
    [[nodiscard]] virtual bool GetMarksVisible() const = 0;
};

/// A series that only keeps its state: the stand-in of series a chart kind does not draw
/// itself (yet), and the base of drawn ones.
class TStoredMapSeries : public TMapChartSeries {
public:
    void SetActive(bool active) override { active_ = active; }
    [[nodiscard]] bool IsActive() const override { return active_; }
    void Clear() override { points_.clear(); }
    void AddXY(double x, double y) override { points_.push_back({x, y, 0.0, false}); }
    void AddXYZ(double x, double y, double z) override { points_.push_back({x, y, z, false}); }
    void SetNull(int index, bool null) override { points_.at(static_cast<std::size_t>(index)).null = null; }
    [[nodiscard]] bool IsNull(int index) const override { return At(index).null; }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(points_.size()); }
    [[nodiscard]] double GetX(int index) const override { return At(index).x; }
    [[nodiscard]] double GetY(int index) const override { return At(index).y; }
    [[nodiscard]] double GetZ(int index) const override { return At(index).z; }
    void SetXY(int index, double x, double y) override {
        points_.at(static_cast<std::size_t>(index)).x = x;
        points_.at(static_cast<std::size_t>(index)).y = y;
    }
    void SetXYZ(int index, double x, double y, double z) override {
        TPoint& point = points_.at(static_cast<std::size_t>(index));
        point.x = x;
        point.y = y;
        point.z = z;
    }
    void SetColor(TColor color) override { color_ = color; }
    [[nodiscard]] TColor GetColor() const override { return color_; }
    void SetMarksVisible(bool visible) override { marks_ = visible; }
    [[nodiscard]] bool GetMarksVisible() const override { return marks_; }

private:
    struct TPoint {
        double x;
        double y;
        double z;
        bool null;
    };
    [[nodiscard]] const TPoint& At(int index) const { return points_.at(static_cast<std::size_t>(index)); }
    bool active_ = true;
    std::vector<TPoint> points_;
    TColor color_ = 0;
    bool marks_ = false;
};

/// The one chart of the map frame, which shows either its flat 2D look or a 3D look: its
/// named series, axes, camera, legend and theme. The view changer and the chart logic talk
/// to it only; the frame's implementation draws with Qt Charts and Q3DSurface.
class TMapChart {
public:
    TMapChart() = default;
    TMapChart(const TMapChart&) = delete;
    TMapChart& operator=(const TMapChart&) = delete;
    virtual ~TMapChart() = default;

    /// The series of that exact name; null when the chart has none.
    [[nodiscard]] TMapChartSeries* FindSeriesByName(const std::string& name) const;

    /// Whether the chart can show its 3D look; when it cannot, it has told the technician why.
    [[nodiscard]] virtual bool Can3D() { return true; }
    virtual void SetView3D(bool on) { view3D_ = on; }
    [[nodiscard]] bool IsView3D() const { return view3D_; }
    virtual void SetCamera(const TMapCamera& camera) { camera_ = camera; }
    [[nodiscard]] const TMapCamera& GetCamera() const { return camera_; }

    virtual void SetAxisTitle(TMapAxis axis, const std::string& title) { Axis(axis).title = title; }
    [[nodiscard]] const std::string& GetAxisTitle(TMapAxis axis) const { return Axis(axis).title; }
    virtual void SetAxisMinimum(TMapAxis axis, double value) { Axis(axis).min = value; }
    virtual void SetAxisMaximum(TMapAxis axis, double value) { Axis(axis).max = value; }
    [[nodiscard]] double GetAxisMinimum(TMapAxis axis) const { return Axis(axis).min; }
    [[nodiscard]] double GetAxisMaximum(TMapAxis axis) const { return Axis(axis).max; }
    virtual void SetAxisVisible(TMapAxis axis, bool visible) { Axis(axis).visible = visible; }
    [[nodiscard]] bool IsAxisVisible(TMapAxis axis) const { return Axis(axis).visible; }
    virtual void SetAxisLabelColor(TMapAxis axis, TColor color) { Axis(axis).labelColor = color; }
    [[nodiscard]] TColor GetAxisLabelColor(TMapAxis axis) const { return Axis(axis).labelColor; }
    /// Distance of the labelled ticks, and the number of minor ticks between two of them.
    virtual void SetAxisIncrement(TMapAxis axis, double increment, int minorCount) {
        Axis(axis).increment = increment;
        Axis(axis).minorCount = minorCount;
    }
    [[nodiscard]] double GetAxisIncrement(TMapAxis axis) const { return Axis(axis).increment; }
    [[nodiscard]] int GetAxisMinorCount(TMapAxis axis) const { return Axis(axis).minorCount; }

    virtual void SetLegendActive(bool active) { legend_ = active; }
    [[nodiscard]] bool IsLegendActive() const { return legend_; }
    /// Takes the look of the theme: chart colours and the look of each series it names.
    virtual void ApplyTheme(const TMapChartTheme& theme) { themeName_ = theme.Name; }
    [[nodiscard]] const std::string& GetAppliedThemeName() const { return themeName_; }
    [[nodiscard]] virtual int GetWidth() const { return 800; }
    /// The boxes, in pixels of the chart, of the texts the chart shows at the points of the named
    /// series (their whole plates); none where it draws no such text.
    [[nodiscard]] virtual std::vector<QRect> ShownTextBoxes(const std::string& /*series*/) const {
        return {};
    }

protected:
    /// Takes a series under its name (a second one of the same name is never found).
    TMapChartSeries* AddSeries(const std::string& name, std::unique_ptr<TMapChartSeries> series);

private:
    struct TAxisState {
        std::string title;
        double min = 0.0;
        double max = 100.0;
        bool visible = true;
        TColor labelColor = 0;
        double increment = 0.0;
        int minorCount = 0;
    };
    [[nodiscard]] TAxisState& Axis(TMapAxis axis) { return axes_[static_cast<int>(axis)]; }
    [[nodiscard]] const TAxisState& Axis(TMapAxis axis) const { return axes_[static_cast<int>(axis)]; }

    std::vector<std::pair<std::string, std::unique_ptr<TMapChartSeries>>> series_;
    TAxisState axes_[4];
    bool view3D_ = false;
    TMapCamera camera_;
    bool legend_ = false;
    std::string themeName_;
};

/// The names of the chart's series drawn flat (2D) and in 3D, in the order the chart keeps
/// them.
[[nodiscard]] const std::vector<std::string>& MapChartSeriesNames2D();
[[nodiscard]] const std::vector<std::string>& MapChartSeriesNames3D();

/// A chart that only keeps its state, every named series included: for the logic before the
/// frame gives it the drawn chart, and for tests.
class TStoredMapChart : public TMapChart {
public:
    TStoredMapChart();
};
