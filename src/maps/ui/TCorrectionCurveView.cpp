/*
 * Builds the chart frame of a correction curve and turns mouse and keyboard input into calls on
 * the editor, which holds all the editing logic. The frame builder creates a tiny line edit, the
 * chart with its axes and series, and a readout panel, then hands the editor pointers to them.
 * Clicks pass from the view to the editor as a point index or a bare x value, while keys and focus
 * loss reach it through an event filter on the line edit. Axes must be added before series, since
 * each series attaches to those the chart already has.
 */
#include "TCorrectionCurveView.h"

#include "DecimalComma.h"
#include "TCorrectionCurveEditor.h"
#include "WindowsKeyCodes.h"

#include <QChart>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// How near a click must come to a point, in pixels, to be a click on it.
constexpr double kHitRadius = 6.0;

constexpr const char* kKeyEditFilterName = "KlawiaturaWykresuMapaFiltr";

// Hands the hidden edit's keys and its losing the focus to the editor.
class TKeyEditFilter : public QObject {
public:
    TKeyEditFilter(TCorrectionCurveEditor& editor, QObject* parent) : QObject(parent), editor_(editor) {}

protected:
    // The base class result is false, so the edit still handles each key and focus change after
    // the editor has been told of it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            editor_.OnKeyEditKeyDown(WindowsKeyCode(*key), (key->modifiers() & Qt::ShiftModifier) != 0,
                                     (key->modifiers() & Qt::ControlModifier) != 0);
        } else if (event->type() == QEvent::FocusOut) {
            editor_.OnKeyEditExit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TCorrectionCurveEditor& editor_;
};

// A positive tick anchors the ticks at min and labels one in labelEvery steps, with minor ticks
// between. With tick 10 and labelEvery 2, labels stand 20 apart and one minor tick falls between
// them. A tick of zero leaves the axis with its fixed tick count.
QValueAxis* Axis(QChart* chart, Qt::Alignment side, double min, double max, double tick, int labelEvery = 1) {
    auto* axis = new QValueAxis(chart);
    axis->setRange(min, max);
    if (tick > 0.0) {
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(min);
        axis->setTickInterval(labelEvery * tick);
        axis->setMinorTickCount(labelEvery - 1);
    }
    axis->setLabelFormat(tick > 0.0 && tick < 1.0 ? "%.1f" : "%.0f");
    QFont labels = axis->labelsFont();
    labels.setPointSizeF(labels.pointSizeF() * 0.8);
    axis->setLabelsFont(labels);
    chart->addAxis(axis, side);
    return axis;
}

template <class TSeries> TSeries* Series(QChart* chart, const char* name, const QColor& colour) {
    auto* series = new TSeries(chart);
    series->setObjectName(QLatin1String(name));
    chart->addSeries(series);
    // After adding: the chart's theme colours a series as it takes it.
    series->setColor(colour);
    // The right axis is skipped, so values are plotted against the left scale only.
    for (QAbstractAxis* axis : chart->axes()) {
        if (axis->alignment() == Qt::AlignLeft || axis->alignment() == Qt::AlignBottom) {
            series->attachAxis(axis);
        }
    }
    return series;
}

QScatterSeries* Marks(QChart* chart, const char* name, const QColor& colour, double size) {
    auto* series = Series<QScatterSeries>(chart, name, colour);
    series->setMarkerSize(size);
    series->setBorderColor(Qt::black);
    return series;
}

} // namespace

TCorrectionCurveView::TCorrectionCurveView(QChart* chart, TCorrectionCurveEditor& editor, QWidget* parent)
    : QChartView(chart, parent), editor_(editor) {
    // The view must not take the focus on a click: the key edit would lose it, and the filter
    // would report that to the editor as an exit.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

// Distances are measured in chart pixels, so the axis ranges don't affect the hit area. The first
// point in series order within reach wins, even if a later one is nearer.
void TCorrectionCurveView::ClickAt(QPointF position, bool rightButton) {
    QChart* owner = chart();
    QScatterSeries* points = owner->findChild<QScatterSeries*>(QStringLiteral("WykresPunktyMnoznika"));
    const QPointF scene = mapToScene(position.toPoint());
    const QPointF inChart = owner->mapFromScene(scene);
    if (points != nullptr) {
        const QList<QPointF> all = points->points();
        for (qsizetype i = 0; i < all.size(); ++i) {
            const QPointF at = owner->mapToPosition(all[i], points);
            // The limit is inclusive. A click 3 across and 4 down from a point is 5 away and hits;
            // 5 across and 4 down is about 6.4 and misses.
            if (QLineF(at, inChart).length() <= kHitRadius) {
                // The x passed on is the one under the pointer, not the point's own.
                editor_.OnChartClickSeries(static_cast<int>(i), rightButton,
                                           owner->mapToValue(inChart, points).x());
                return;
            }
        }
    }
    const QList<QAbstractSeries*> series = owner->series();
    // Every series the builder adds shares the bottom axis, so the first serves for x; a chart
    // without series gives 0.
    const double x = series.isEmpty() ? 0.0 : owner->mapToValue(inChart, series.first()).x();
    editor_.OnChartClickBackground(rightButton, x);
}

void TCorrectionCurveView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        ClickAt(event->position(), event->button() == Qt::RightButton);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

// Destroying a QObject removes it as an event filter. With no filter left, the delete acts on null
// and does nothing, so a repeated call is harmless.
void ReleaseCorrectionCurveFrame(QWidget* frame) {
    delete frame->findChild<QObject*>(QLatin1String(kKeyEditFilterName));
}

void BuildCorrectionCurveFrame(QWidget* frame, TCorrectionCurveEditor& editor) {
    const TCorrectionCurveSettings& settings = editor.Settings();
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Behind the chart: it takes the focus on chart clicks, and its keys drive the editing.
    auto* keyEdit = new QLineEdit(frame);
    keyEdit->setObjectName(QStringLiteral("KlawiaturaWykresuMapa"));
    keyEdit->setMaxLength(1);
    // Kept out of the layout at one pixel rather than hidden, because a hidden widget cannot hold
    // the keyboard focus.
    keyEdit->setGeometry(0, 0, 1, 1);
    auto* keyFilter = new TKeyEditFilter(editor, keyEdit);
    keyFilter->setObjectName(QLatin1String(kKeyEditFilterName));
    keyEdit->installEventFilter(keyFilter);
    // Typed text is discarded at once. Clearing emits textChanged once more, but clearing an
    // already empty edit emits nothing, so the recursion ends there.
    QObject::connect(keyEdit, &QLineEdit::textChanged, keyEdit, [keyEdit] { keyEdit->clear(); });

    auto* chart = new QChart();
    chart->setObjectName(QStringLiteral("Chart1"));
    chart->legend()->hide();
    // Axis labels in the program's number format, not the C locale's printf.
    chart->setLocale(DecimalCommaLocale());
    chart->setLocalizeNumbers(true);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // A label at every other step, a grid line at each: negative labels need the room.
    Axis(chart, Qt::AlignBottom, settings.xMin, settings.xMax, settings.xTick, 2);
    Axis(chart, Qt::AlignLeft, -50.0, 50.0, 10.0);
    // No series attaches to this axis; with two ticks and no labels it marks just its ends.
    auto* right = Axis(chart, Qt::AlignRight, 0.0, 255.0, 0.0);
    right->setLabelsVisible(false);
    right->setTickCount(2);
    auto* curve = Series<QLineSeries>(chart, "WykresMnoznik", QColor(255, 128, 0));
    // Taken after the series has its colour, so changing the width keeps that colour.
    QPen pen = curve->pen();
    pen.setWidth(3);
    curve->setPen(pen);
    auto* cursorY = Series<QLineSeries>(chart, "WykresWskaznikY", Qt::black);
    auto* cursor = Marks(chart, "WykresWskaznik", QColor(128, 128, 255), 8.0);
    cursor->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    auto* points = Marks(chart, "WykresPunktyMnoznika", Qt::yellow, 10.0);
    // Added after the points and larger, 12 against 10, so a red mark covers a yellow one at the
    // same place.
    auto* active = Marks(chart, "WykresPunktMnoznikaAktywny", Qt::red, 12.0);

    // The view takes ownership of the chart, which was created without a parent.
    auto* view = new TCorrectionCurveView(chart, editor, frame);
    view->setObjectName(QStringLiteral("ChartView"));
    view->setRenderHint(QPainter::Antialiasing);
    // A moved cursor leaves two small dirty strips (its mark and its guide line); clipped to
    // such a region, every antialiased grid line is drawn pixel by pixel against it, which
    // costs more than drawing the one rectangle around them.
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    layout->addWidget(view, 1);

    auto* bottom = new QWidget(frame);
    bottom->setObjectName(QStringLiteral("PanelDolny"));
    bottom->setFixedHeight(25);
    auto* readouts = new QHBoxLayout(bottom);
    readouts->setContentsMargins(4, 0, 8, 0);
    readouts->addStretch(1);
    // A null name makes a fixed caption. A named label is a readout, given a minimum width and
    // right alignment so that short numbers of varying length don't shift the row.
    auto label = [bottom, readouts](const QString& text, const char* name) {
        auto* item = new QLabel(text, bottom);
        if (name != nullptr) {
            item->setObjectName(QLatin1String(name));
            item->setMinimumWidth(40);
            item->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        readouts->addWidget(item);
        return item;
    };
    label(QStringLiteral("X:"), nullptr);
    QLabel* readoutX = label(QString(), "LebelPozycjaWskX");
    label(QString::fromUtf8(settings.unit), nullptr);
    readouts->addSpacing(12);
    label(QStringLiteral("Y:"), nullptr);
    QLabel* readoutY = label(QString(), "LebelPozycjaWskY");
    label(QStringLiteral("[%]"), nullptr);
    layout->addWidget(bottom);
    keyEdit->lower();

    // Comes last, once every control exists. The frame's widget tree keeps ownership, so these
    // pointers are valid only as long as the frame.
    editor.SetControls(chart, curve, points, active, cursor, cursorY, keyEdit, readoutX, readoutY);
}
