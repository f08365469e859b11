/*
 * Builds the chart, its overlay items, the buttons and the scroll bar, then gives the logic plain
 * pointers to them. From then on the frame mostly translates events: resizes place the buttons,
 * showing and hiding are reported to the logic, and mouse events on the chart reach it in scene
 * coordinates unless a button covers the spot. The pointers have to be in place before the logic
 * is first bound to a model, since it connects the controls once, at that moment, and they are
 * taken back when the frame is destroyed.
 */
#include "TFrameOscyloskop.h"

#include "DecimalComma.h"
#include "TIlxVarkBitBtn.h"
#include "TOscChartLayer.h"
#include "TOscTraceItem.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QMouseEvent>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QStyle>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 25;
/// The buttons' top edge lies this far above the chart's bottom edge.
constexpr int kButtonsFromBottom = 61;
constexpr int kScrollBarHeight = 16;
const QColor kGrid(0xC0, 0xC0, 0xC0);

// The table is shared by all frames, so it names each button by a pointer to member, which is
// resolved against the frame at hand.
struct TButtonPlace {
    TIlxVarkBitBtn* TFrameOscyloskop::*button;
    int left;
};

// Neighbours stand one button width (24) apart and so touch. The three search buttons form a group
// of their own: the last zoom button ends at 183 and they begin at 201.
constexpr TButtonPlace kButtonPlaces[] = {
    {&TFrameOscyloskop::ButtonPlay, 39},       {&TFrameOscyloskop::ButtonStop, 63},
    {&TFrameOscyloskop::ButtonRec, 87},        {&TFrameOscyloskop::ButtonEject, 111},
    {&TFrameOscyloskop::ButtonZmniejsz, 135},  {&TFrameOscyloskop::ButtonZwieksz, 159},
    {&TFrameOscyloskop::ButtonLupka, 201},     {&TFrameOscyloskop::ButtonSearchWTyl, 225},
    {&TFrameOscyloskop::ButtonSearchWPrzod, 249},
};

// Makes an axis and hands it to the chart, which owns it from then on. With a step of 20, a view
// from 30 to 130 has its lines at 40, 60, 80, 100 and 120, so they move with the data when the
// view scrolls.
QValueAxis* MakeAxis(QChart* chart, Qt::Alignment side, double max, double step, const char* format) {
    auto* axis = new QValueAxis;
    axis->setRange(0.0, max);
    axis->setGridLineColor(kGrid);
    // Round steps from 0 whatever part of the axis is shown.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setTickInterval(step);
    axis->setLabelFormat(QString::fromLatin1(format));
    chart->addAxis(axis, side);
    return axis;
}

} // namespace

TFrameOscyloskop::TFrameOscyloskop(QWidget* owner)
    : TLogicWindowShell("TFrameOscyloskop", TKind::Frame, owner) {
    setMinimumSize(0, 0);
    Chart = new QChart;
    Chart->legend()->hide();
    // Axis labels in the program's number format, not the C locale's printf.
    Chart->setLocale(DecimalCommaLocale());
    // Without this switch the axis labels ignore the locale set above.
    Chart->setLocalizeNumbers(true);
    Chart->setBackgroundBrush(Qt::white);
    Chart->setBackgroundRoundness(0);
    Chart->setMargins(QMargins(0, 2, 2, 0));
    Chart->layout()->setContentsMargins(0, 0, 0, 0);
    QValueAxis* bottom = MakeAxis(Chart, Qt::AlignBottom, 200.0, 20.0, "%.0f");
    QValueAxis* left = MakeAxis(Chart, Qt::AlignLeft, 5.0, 0.5, "%.1f");
    // The traces, the cursor and the zoom band are items of the scene, not of the chart: the
    // chart's own picture stays while they change.
    ChartLayer = new TOscChartLayer;
    // An effect covers an item together with its children, so the overlays below are added to the
    // scene itself; as children of the chart they would be drawn into its picture. The chart owns
    // the effect.
    Chart->setGraphicsEffect(ChartLayer);

    ChartOscyloskop = new QChartView(Chart, this);
    ChartOscyloskop->setObjectName(QStringLiteral("ChartOscyloskop"));
    ChartOscyloskop->setRenderHint(QPainter::Antialiasing, false);
    ChartOscyloskop->setRubberBand(QChartView::NoRubberBand);
    // Both are watched because the events arrive at different widgets: resize, show and hide are
    // taken from the view, mouse and wheel from its viewport.
    ChartOscyloskop->installEventFilter(this);
    ChartOscyloskop->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the cursor could not follow
    // a free pointer.
    ChartOscyloskop->viewport()->setMouseTracking(true);

    TGuiOscyloskop& gui = GetGuiLogic();
    auto* traces = new TOscTraceItem(gui, Chart);
    traces->setZValue(10);
    Chart->scene()->addItem(traces);
    auto* cursor = new QGraphicsLineItem;
    cursor->setPen(QPen(Qt::black));
    // The z values set the stacking: traces at 10, the cursor over them at 11, the zoom band on
    // top at 12.
    cursor->setZValue(11);
    cursor->setVisible(false);
    Chart->scene()->addItem(cursor);
    auto* band = new QGraphicsRectItem;
    band->setPen(QPen(QColor(0x00, 0x00, 0x80)));
    band->setZValue(12);
    band->setVisible(false);
    Chart->scene()->addItem(band);
    gui.SetZoomBand(band);
    // The plot area also moves when axis labels change width or the scroll bar appears, not just
    // on a resize; the cursor and the traces are placed by it and have to follow.
    QObject::connect(Chart, &QChart::plotAreaChanged, this, [&gui] { gui.ChartPlotChanged(); });

    ButtonPlay = MakeButton("ButtonPlay", QStyle::SP_MediaPlay, nullptr, "Start - wykresu", "1510_H");
    ButtonStop = MakeButton("ButtonStop", QStyle::SP_MediaStop, nullptr, "Stop - wykresu", "1515_H");
    ButtonRec = MakeButton("ButtonRec", QStyle::SP_DialogSaveButton, nullptr, "Zapis - wykresu", "1520_H");
    ButtonEject = MakeButton("ButtonEject", QStyle::SP_DialogOpenButton, nullptr, "Wczytanie - wykresu", "1525_H");
    ButtonZmniejsz = MakeButton("ButtonZmniejsz", QStyle::SP_CustomBase, "-", "Zmiana skali wykresu", "1530_H");
    ButtonZwieksz = MakeButton("ButtonZwieksz", QStyle::SP_CustomBase, "+", "Zmiana skali wykresu", "1535_H");
    // Zooming is for a shown recording: the logic enables both buttons when its view has file
    // controls.
    ButtonZmniejsz->setEnabled(false);
    ButtonZwieksz->setEnabled(false);
    ButtonLupka = MakeButton("ButtonLupka", QStyle::SP_FileDialogContentsView, nullptr, nullptr, nullptr);
    ButtonSearchWTyl = MakeButton("ButtonSearchWTyl", QStyle::SP_ArrowBack, nullptr, nullptr, nullptr);
    ButtonSearchWPrzod = MakeButton("ButtonSearchWPrzod", QStyle::SP_ArrowForward, nullptr, nullptr, nullptr);

    ScrollBar = new QScrollBar(Qt::Horizontal, this);
    ScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    ScrollBar->setFixedHeight(kScrollBarHeight);
    // Starting values only: the logic sets its own steps when it connects the controls.
    ScrollBar->setPageStep(20);
    ScrollBar->setSingleStep(10);
    ScrollBar->setFocusPolicy(Qt::NoFocus);
    ScrollBar->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ChartOscyloskop, 1);
    layout->addWidget(ScrollBar);

    // The logic skips a control that is null when it connects them and does not come back to it,
    // so a new control has to be handed over here as well.
    gui.ChartOscyloskop = ChartOscyloskop;
    gui.AxisBottom = bottom;
    gui.AxisLeft = left;
    gui.Traces = traces;
    gui.KursorOscyloskopu = cursor;
    gui.ButtonPlay = ButtonPlay;
    gui.ButtonStop = ButtonStop;
    gui.ButtonRec = ButtonRec;
    gui.ButtonEject = ButtonEject;
    gui.ButtonZmniejsz = ButtonZmniejsz;
    gui.ButtonZwieksz = ButtonZwieksz;
    gui.ButtonLupka = ButtonLupka;
    gui.ButtonSearchWTyl = ButtonSearchWTyl;
    gui.ButtonSearchWPrzod = ButtonSearchWPrzod;
    gui.ScrollBar = ScrollBar;
}

TFrameOscyloskop::~TFrameOscyloskop() {
    // The child widgets are still alive here, as QWidget's destructor deletes them afterwards; the
    // logic lets go of its pointers before they dangle.
    GetGuiLogic().ForgetControls();
}

bool TFrameOscyloskop::CanRestUntilShown() const {
    return !GetGuiLogic().IsSearchShown();
}

void TFrameOscyloskop::EndRest() {
    GetGuiLogic().EndRest();
}

TIlxVarkBitBtn* TFrameOscyloskop::MakeButton(const char* name, QStyle::StandardPixmap icon, const char* text,
                                             const char* hint, const char* hintKey) {
    // The button is a child of the chart view and in no layout, so it floats over the chart; the
    // view must exist before this is called.
    auto* button = new TIlxVarkBitBtn(ChartOscyloskop);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setFocusPolicy(Qt::NoFocus);
    if (text != nullptr) {
        button->setText(QString::fromLatin1(text));
    } else {
        button->setIcon(style()->standardIcon(icon));
    }
    // The buttons only ever run the view's own handlers, never a controller command.
    button->SetSendCommandOnClick(false);
    // The three search buttons pass no hint and so get neither a tool tip nor the Attach call.
    if (hint != nullptr) {
        button->setToolTip(QString::fromUtf8(hint));
        Attach(button);
        button->SetHintTranslate(hintKey);
    }
    return button;
}

void TFrameOscyloskop::PlaceButtons() {
    // In a chart 300 pixels high the buttons start at 239 and end at 264, which leaves 36 pixels
    // below them for the axis.
    const int top = ChartOscyloskop->height() - kButtonsFromBottom;
    for (const TButtonPlace& place : kButtonPlaces) {
        (this->*place.button)->move(place.left, top);
    }
}

bool TFrameOscyloskop::UnderToolBarButton(QPoint inViewport) const {
    // Button geometry is relative to the view, while mouse positions are relative to its viewport,
    // so the point is converted before the two are compared.
    const QPoint inView = ChartOscyloskop->viewport()->mapTo(ChartOscyloskop, inViewport);
    for (const TButtonPlace& place : kButtonPlaces) {
        const TIlxVarkBitBtn* button = this->*place.button;
        // Hidden buttons do not count: once the tool bar is folded, its place belongs to the chart
        // again.
        if (button->isVisible() && button->geometry().contains(inView)) {
            return true;
        }
    }
    return false;
}

bool TFrameOscyloskop::eventFilter(QObject* watched, QEvent* event) {
    // These three checks do not return, so the view still handles its own resize, show and hide
    // events.
    if (watched == ChartOscyloskop && event->type() == QEvent::Resize) {
        PlaceButtons();
    }
    if (watched == ChartOscyloskop && event->type() == QEvent::Show) {
        GetGuiLogic().ChartShown();
    }
    if (watched == ChartOscyloskop && event->type() == QEvent::Hide) {
        GetGuiLogic().ChartHidden();
    }
    if (watched == ChartOscyloskop->viewport()) {
        TGuiOscyloskop& gui = GetGuiLogic();
        switch (event->type()) {
        case QEvent::Wheel:
            return true; // the wheel neither scrolls nor zooms
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The pointer over a button is not over the chart: only a drag begun on the chart
            // goes on there.
            if (mouse->buttons() == Qt::NoButton && UnderToolBarButton(mouse->position().toPoint())) {
                return true;
            }
            gui.ChartMouseMoved(ChartOscyloskop->mapToScene(mouse->position().toPoint()));
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (UnderToolBarButton(mouse->position().toPoint())) {
                return true; // the button's, never the chart's
            }
            gui.ChartMousePressed(ChartOscyloskop->mapToScene(mouse->position().toPoint()), mouse->button());
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Not checked against the buttons: a drag begun on the chart may end over one, and the
            // logic must still hear of it, or the pan or zoom would go on with no button held.
            gui.ChartMouseReleased(ChartOscyloskop->mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint()));
            return true;
        default:
            break;
        }
    }
    return TLogicWindowShell::eventFilter(watched, event);
}
