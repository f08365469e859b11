// The map chart's 3D graph over Qt Data Visualization: the only code of the program that
// touches the 3D library, built as a module of its own that the chart loads when the 3D look
// is first shown.

#include "TMapGraph3D.h"

#include <QExposeEvent>
#include <QImage>
#include <QLinearGradient>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QCustom3DItem>
#include <QtDataVisualization/QCustom3DLabel>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/QValue3DAxisFormatter>
#include <QtDataVisualization/qutils.h>

#include <vector>

namespace {

/// More even light than Qt's own, so that a surface shows its palette's colours rather than its shade.
constexpr float kAmbientLightStrength = 0.5f;

/// An axis whose numbers the chart writes itself, facing the camera: the graph draws its grid
/// lines and no numbers (the bottom axis's labels stand below the floor's nearer edge, the value
/// axis's beside the plot's outer edges, the rpm labels along the depth axis).
class TChartLabelledAxisFormatter final : public QValue3DAxisFormatter {
public:
    explicit TChartLabelledAxisFormatter(QObject* parent = nullptr) : QValue3DAxisFormatter(parent) {}

protected:
    [[nodiscard]] QValue3DAxisFormatter* createNewInstance() const override {
        return new TChartLabelledAxisFormatter();
    }
    [[nodiscard]] QString stringForValue(qreal /*value*/, const QString& /*format*/) const override {
        return {};
    }
};

/// The graph, keeping the labels it let go until it has drawn without them. Its renderer
/// knows a label by its address alone, and learns that one went only when it next draws: a
/// new label that took a deleted one's memory before then would be drawn with the old one's
/// text and size (the renderer makes a label's picture only when it first sees the label).
class TQtSurfaceGraph final : public Q3DSurface {
public:
    explicit TQtSurfaceGraph(const QSurfaceFormat* format) : Q3DSurface(format) {}
    ~TQtSurfaceGraph() override { LetRetiredGo(); }
    TQtSurfaceGraph(const TQtSurfaceGraph&) = delete;
    TQtSurfaceGraph& operator=(const TQtSurfaceGraph&) = delete;

    /// Takes the item out of the graph; it is deleted once the graph has drawn without it.
    void Retire(QCustom3DItem* item) {
        releaseCustomItem(item);
        retired_.emplace_back(item);
    }

protected:
    bool event(QEvent* event) override {
        // The graph draws for an update request when it can be seen, and takes its items
        // over first.
        const bool draws = event->type() == QEvent::UpdateRequest && isExposed();
        const bool taken = Q3DSurface::event(event);
        if (draws) {
            LetRetiredGo();
        }
        return taken;
    }
    void exposeEvent(QExposeEvent* event) override {
        Q3DSurface::exposeEvent(event);
        if (isExposed()) {
            LetRetiredGo();
        }
    }

private:
    void LetRetiredGo() {
        for (const QPointer<QCustom3DItem>& item : retired_) {
            delete item.data();
        }
        retired_.clear();
    }
    std::vector<QPointer<QCustom3DItem>> retired_;
};

class TQtGraphSurface3D final : public TGraphSurface3D {
public:
    TQtGraphSurface3D(Q3DSurface* graph, const QString& name, bool wireframe)
        : graph_(graph), series_(new QSurface3DSeries()) {
        series_->setObjectName(name);
        series_->setDrawMode(wireframe ? QSurface3DSeries::DrawSurfaceAndWireframe
                                       : QSurface3DSeries::DrawSurface);
        // A light grid keeps the cells' palette colours readable under it.
        series_->setWireframeColor(QColor(0x80, 0x80, 0x80));
        series_->setItemLabelVisible(false);
        QObject::connect(series_, &QSurface3DSeries::selectedPointChanged, series_, [this] {
            if (OnSelectedPointChanged) {
                OnSelectedPointChanged();
            }
        });
        graph_->addSeries(series_);
    }
    ~TQtGraphSurface3D() override {
        if (series_) {
            if (graph_) {
                graph_->removeSeries(series_);
            }
            delete series_;
        }
    }

    void SetVisible(bool visible) override { series_->setVisible(visible); }
    void SetGrid(const std::vector<QVector3D>& points, int columns) override {
        const int rows = columns > 0 ? static_cast<int>(points.size()) / columns : 0;
        auto* data = new QSurfaceDataArray();
        data->reserve(rows);
        for (int r = 0; r < rows; ++r) {
            auto* row = new QSurfaceDataRow(columns);
            for (int c = 0; c < columns; ++c) {
                (*row)[c].setPosition(points[static_cast<std::size_t>(r * columns + c)]);
            }
            data->append(row);
        }
        series_->dataProxy()->resetArray(data);
    }
    void SetTexture(const QImage& texture) override { series_->setTexture(texture); }
    void SetGradient(const QLinearGradient& gradient) override {
        series_->setBaseGradient(gradient);
        series_->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    }
    void SetUniformColor(const QColor& color) override {
        series_->setColorStyle(Q3DTheme::ColorStyleUniform);
        series_->setBaseColor(color);
    }
    [[nodiscard]] int GetSelectedIndex() const override {
        const QSurfaceDataProxy* proxy = series_->dataProxy();
        const QPoint selected = series_->selectedPoint();
        const bool valid =
            selected != QSurface3DSeries::invalidSelectionPosition() && proxy->columnCount() > 0;
        return valid ? selected.x() * proxy->columnCount() + selected.y() : -1;
    }
    [[nodiscard]] QSurface3DSeries* GetQtSeries() const override { return series_; }

private:
    QPointer<Q3DSurface> graph_;
    QPointer<QSurface3DSeries> series_;
};

class TQtGraphLabel3D final : public TGraphLabel3D {
public:
    explicit TQtGraphLabel3D(TQtSurfaceGraph* graph) : graph_(graph) { Renew(); }
    ~TQtGraphLabel3D() override {
        // The graph deletes the labels it lets go (with itself, if it goes first).
        if (graph_ && label_) {
            graph_->Retire(label_);
        }
    }

    // The graph's renderer makes a label's picture (its text in its font and colours) only when
    // it first sees the label, and never again: a label whose picture changes is put in anew.
    void SetText(const QString& text) override {
        if (text != label_->text()) {
            RenewWith([&text](QCustom3DLabel& label) { label.setText(text); });
        }
    }
    void SetTextColor(const QColor& color) override {
        if (color != label_->textColor()) {
            RenewWith([&color](QCustom3DLabel& label) { label.setTextColor(color); });
        }
    }
    void SetFont(const QFont& font) override {
        if (font != label_->font()) {
            RenewWith([&font](QCustom3DLabel& label) { label.setFont(font); });
        }
    }
    void SetBackground(bool on) override {
        if (on != label_->isBackgroundEnabled()) {
            RenewWith([on](QCustom3DLabel& label) { label.setBackgroundEnabled(on); });
        }
    }
    void SetScale(float scale) override { label_->setScaling(QVector3D(scale, scale, scale)); }
    void SetPosition(const QVector3D& position) override { label_->setPosition(position); }
    void SetPositionAbsolute(bool on) override { label_->setPositionAbsolute(on); }
    void SetTurn(const QQuaternion& turn) override {
        label_->setFacingCamera(false);
        label_->setRotation(turn);
    }
    void SetVisible(bool visible) override { label_->setVisible(visible); }

private:
    /// A new label of the graph's in place of the one shown, as that one is but for `change`.
    template <typename TChange> void RenewWith(const TChange& change) {
        QPointer<QCustom3DLabel> was = label_;
        Renew(was.data());
        change(*label_);
        if (graph_ && was) {
            graph_->Retire(was);
        }
    }
    void Renew(QCustom3DLabel* like = nullptr) {
        auto* label = new QCustom3DLabel();
        if (like != nullptr) {
            label->setText(like->text());
            label->setFont(like->font());
            label->setTextColor(like->textColor());
            label->setBackgroundEnabled(like->isBackgroundEnabled());
            label->setBorderEnabled(like->isBorderEnabled());
            label->setScaling(like->scaling());
            label->setPositionAbsolute(like->isPositionAbsolute());
            label->setPosition(like->position());
            label->setFacingCamera(like->isFacingCamera());
            label->setRotation(like->rotation());
            label->setVisible(like->isVisible());
        } else {
            label->setFacingCamera(true);
            label->setBorderEnabled(false);
            // Its own colours from the start, not the theme's.
            label->setTextColor(Qt::black);
        }
        label_ = label;
        if (graph_) {
            graph_->addCustomItem(label);
        }
    }

    QPointer<TQtSurfaceGraph> graph_;
    QPointer<QCustom3DLabel> label_;
};

class TQtGraphMark3D final : public TGraphMark3D {
public:
    explicit TQtGraphMark3D(TQtSurfaceGraph* graph) : graph_(graph), item_(new QCustom3DItem()) {
        item_->setMeshFile(QStringLiteral(":/zemo/mark.obj"));
        item_->setShadowCasting(false);
        item_->setScalingAbsolute(true);
        SetColor(Qt::black);
        graph_->addCustomItem(item_);
    }
    ~TQtGraphMark3D() override {
        if (graph_ && item_) {
            graph_->Retire(item_);
        }
    }

    void SetPosition(const QVector3D& position) override { item_->setPosition(position); }
    void SetColor(const QColor& color) override {
        // One colour: a picture of two by two pixels of it.
        QImage texture(2, 2, QImage::Format_RGB32);
        texture.fill(color);
        item_->setTextureImage(texture);
    }
    void SetRadius(float radius) override { item_->setScaling(QVector3D(radius, radius, radius)); }
    void SetVisible(bool visible) override { item_->setVisible(visible); }

private:
    QPointer<TQtSurfaceGraph> graph_;
    QPointer<QCustom3DItem> item_;
};

class TQtMapGraph3D final : public TMapGraph3D {
public:
    TQtMapGraph3D(const QLocale& locale, QWidget* parent) {
        // Neither shadows nor multisampling: each would cost a software renderer more than the
        // rest of a frame, for a chart whose surfaces are coloured by their values.
        const QSurfaceFormat format = qDefaultSurfaceFormat(false);
        graph_ = new TQtSurfaceGraph(&format);
        if (graph_->hasContext()) { // a platform without OpenGL (offscreen tests) draws nothing
            graph_->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
        }
        graph_->setObjectName(QStringLiteral("ChartMap3D"));
        // Axis labels in the program's number format (the graph's own default is the C locale).
        graph_->setLocale(locale);
        // The chart turns by the program's own rules (mouse and keys through the view changer).
        graph_->setActiveInputHandler(nullptr);
        graph_->setAxisX(new QValue3DAxis());
        graph_->setAxisY(new QValue3DAxis());
        graph_->setAxisZ(new QValue3DAxis());
        // The chart writes every text of the axes itself (the graph shows no axis title).
        for (QValue3DAxis* axis : {graph_->axisX(), graph_->axisY(), graph_->axisZ()}) {
            axis->setFormatter(new TChartLabelledAxisFormatter());
        }
        graph_->setSelectionMode(QAbstract3DGraph::SelectionItem);
        QObject::connect(graph_, &QAbstract3DGraph::queriedGraphPositionChanged, graph_, [this] {
            if (OnQueriedPositionChanged) {
                OnQueriedPositionChanged();
            }
        });
        container_ = QWidget::createWindowContainer(graph_, parent);
    }
    // The container owns the graph and goes with its parent or by whoever holds it.
    ~TQtMapGraph3D() override = default;

    [[nodiscard]] QWidget* GetContainer() const override { return container_; }
    [[nodiscard]] QWindow* GetWindow() const override { return graph_; }
    [[nodiscard]] Q3DSurface* GetSurface() const override { return graph_; }

    [[nodiscard]] std::unique_ptr<TGraphSurface3D> AddSurface(const QString& name, bool wireframe) override {
        return std::make_unique<TQtGraphSurface3D>(graph_, name, wireframe);
    }
    [[nodiscard]] std::unique_ptr<TGraphLabel3D> AddLabel() override {
        return std::make_unique<TQtGraphLabel3D>(graph_);
    }
    [[nodiscard]] std::unique_ptr<TGraphMark3D> AddMark() override {
        return std::make_unique<TQtGraphMark3D>(graph_);
    }

    void SetAxis(TGraphAxis3D axis, const QString& title, double min, double max) override {
        QValue3DAxis* a = Axis(axis);
        a->setTitle(title);
        // An axis the chart empties (the collection state's hidden value axis) spans one unit
        // from its minimum, as the graph would make it, without the graph's warning.
        const auto low = static_cast<float>(min);
        const auto high = static_cast<float>(max);
        a->setRange(low, high > low ? high : low + 1.0f);
    }
    [[nodiscard]] double GetAxisMinimum(TGraphAxis3D axis) const override { return Axis(axis)->min(); }
    [[nodiscard]] double GetAxisMaximum(TGraphAxis3D axis) const override { return Axis(axis)->max(); }
    void SetCamera(float x, float y, float zoom, const QVector3D& target) override {
        Q3DCamera* camera = graph_->scene()->activeCamera();
        camera->setCameraPosition(x, y, zoom);
        camera->setTarget(target);
    }
    void SetOrthoProjection(bool on) override {
        graph_->setOrthoProjection(on);
        // Seen straight down, a flat top is a picture of its cells: it is lit evenly, without the
        // shine that washes its colours out to white where the light falls on it.
        Q3DTheme* look = graph_->activeTheme();
        if (on && !evenLight_) {
            shine_ = look->lightStrength();
        }
        evenLight_ = on;
        look->setLightStrength(on ? 0.0f : shine_);
        look->setAmbientLightStrength(on ? 1.0f : kAmbientLightStrength);
    }
    void SetAspectRatio(double ratio) override { graph_->setAspectRatio(ratio); }
    [[nodiscard]] double GetAspectRatio() const override { return graph_->aspectRatio(); }
    void SetHorizontalAspectRatio(double ratio) override { graph_->setHorizontalAspectRatio(ratio); }
    [[nodiscard]] TGraphScreen::TSetup GetScreenSetup() const override {
        const Q3DCamera* camera = graph_->scene()->activeCamera();
        TGraphScreen::TSetup setup;
        setup.aspectRatio = graph_->aspectRatio();
        setup.horizontalAspectRatio = graph_->horizontalAspectRatio();
        setup.margin = graph_->margin();
        setup.ortho = graph_->isOrthoProjection();
        setup.xRotation = camera->xRotation();
        setup.yRotation = camera->yRotation();
        setup.zoomLevel = camera->zoomLevel();
        setup.target = camera->target();
        setup.x = {graph_->axisX()->min(), graph_->axisX()->max()};
        setup.y = {graph_->axisY()->min(), graph_->axisY()->max()};
        setup.z = {graph_->axisZ()->min(), graph_->axisZ()->max()};
        setup.font = graph_->activeTheme()->font();
        return setup;
    }
    // In the axis's label format ("%.2f" unless set otherwise) in the graph's number format.
    [[nodiscard]] std::vector<QString> GetAxisLabelTexts(TGraphAxis3D which) const override {
        const QValue3DAxis* axis = Axis(which);
        std::vector<QString> texts;
        const int segments = axis->segmentCount();
        if (segments <= 0) {
            return texts;
        }
        static const QRegularExpression fixed(QStringLiteral("^%\\.(\\d+)f$"));
        const QRegularExpressionMatch format = fixed.match(axis->labelFormat());
        const int decimals = format.hasMatch() ? format.captured(1).toInt() : 2;
        const QLocale locale = graph_->locale();
        for (int i = 0; i <= segments; ++i) {
            const double value = axis->min() + (axis->max() - axis->min()) * i / segments;
            texts.push_back(locale.toString(value, 'f', decimals));
        }
        return texts;
    }
    void SetFont(const QFont& font) override { graph_->activeTheme()->setFont(font); }
    void SetColors(const QColor& window, const QColor& background, const QColor& text,
                   const QColor& grid) override {
        Q3DTheme* look = graph_->activeTheme();
        look->setWindowColor(window);
        look->setBackgroundColor(background);
        look->setLabelTextColor(text);
        look->setLabelBackgroundColor(window);
        // Plain texts: the boxes behind them hid each other and the grid.
        look->setLabelBackgroundEnabled(false);
        look->setLabelBorderEnabled(false);
        look->setAmbientLightStrength(evenLight_ ? 1.0f : kAmbientLightStrength);
        if (evenLight_) {
            look->setLightStrength(0.0f);
        }
        look->setGridLineColor(grid);
    }

    void QueryAt(const QPoint& at) override {
        graph_->scene()->setSelectionQueryPosition(at);
        graph_->scene()->setGraphPositionQuery(at);
    }
    [[nodiscard]] QVector3D GetQueriedPosition() const override { return graph_->queriedGraphPosition(); }

private:
    [[nodiscard]] QValue3DAxis* Axis(TGraphAxis3D axis) const {
        switch (axis) {
        case TGraphAxis3D::Bottom:
            return graph_->axisX();
        case TGraphAxis3D::Left:
            return graph_->axisY();
        case TGraphAxis3D::Depth:
            break;
        }
        return graph_->axisZ();
    }

    TQtSurfaceGraph* graph_ = nullptr;
    QWidget* container_ = nullptr;
    bool evenLight_ = false;
    float shine_ = 5.0f;
};

} // namespace

extern "C" __attribute__((visibility("default"))) TMapGraph3D* ZemoMakeMapGraph3D(const QLocale& locale,
                                                                                  QWidget* parent) {
    return new TQtMapGraph3D(locale, parent);
}
