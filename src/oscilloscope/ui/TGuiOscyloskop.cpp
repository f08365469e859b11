#include "TGuiOscyloskop.h"

#include "AfterPaints.h"
#include "LivePace.h"

#include "TFormOscyloskopSearch.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVirtualVarkSource.h"
#include "TOscTraceItem.h"
#include "TProgramWindow.h"
#include "TQtChoicePresenter.h"
#include "Translate.h"

#include <QApplication>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QTimer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSmallScrollStep = 5;
/// About as many grid lines as on the design's window: every 20 of 200 samples, every 0.5 of 5
/// (the left axis fewer where its plot is too short for that many numbers).
constexpr double kBottomTicks = 10.0;
constexpr double kLeftTicks = 10.0;

/// The round step (1, 2 or 5 times a power of ten) that divides the span into at most about
/// that many parts, so that a wide window does not draw a line for every few samples.
double RoundStep(double span, double parts) {
    if (!(span > 0.0)) {
        return 1.0;
    }
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw * 0.999) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

/// The room Qt Charts keeps above and below each number of a vertical axis, and what it adds
/// around the text's own line; a number that gets less than its share is drawn as "...".
constexpr double kLabelPadding = 4.0;
constexpr double kLabelMargins = 2.0;

/// How many multiples of `step` lie within [low, high].
int StepsWithin(double low, double high, double step) {
    const double slack = 1e-9;
    return static_cast<int>(std::floor(high / step + slack) - std::ceil(low / step - slack)) + 1;
}

/// The round step of the left axis: as fine as on the default window where the plot is tall
/// enough, coarser where a number would not get the height of its line.
double FittingLeftStep(double low, double high, double plotHeight, double lineHeight) {
    double step = RoundStep(high - low, kLeftTicks);
    const double pitch = lineHeight + kLabelMargins + 2.0 * kLabelPadding;
    if (!(plotHeight > 0.0) || !(high > low)) {
        return step;
    }
    const int fit = std::max(2, static_cast<int>(std::floor(plotHeight / pitch)));
    while (StepsWithin(low, high, step) > fit) {
        // The next round step up.
        step = RoundStep(step * 1.01, 1.0);
    }
    return step;
}
constexpr int kLargeScrollStep = 20;

} // namespace

TGuiOscyloskop::TGuiOscyloskop() : chooser_(std::make_unique<TQtChoicePresenter>()) {
    SetChooser(chooser_.get());
}

TGuiOscyloskop::~TGuiOscyloskop() = default;

void TGuiOscyloskop::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    (void)Bind(std::move(model));
}

void TGuiOscyloskop::BindModel(const std::shared_ptr<TAVirtualVark>& model) {
    if (!ControlsHooked) {
        HookControls();
    }
    TOscyloskopCore::BindModel(model);
    if (ChartOscyloskop != nullptr) {
        ChartOscyloskop->setToolTip(QString::fromStdString(Translate("1500")));
    }
}

void TGuiOscyloskop::ForgetControls() {
    ChartOscyloskop = nullptr;
    AxisBottom = nullptr;
    AxisLeft = nullptr;
    Traces = nullptr;
    KursorOscyloskopu = nullptr;
    ButtonPlay = ButtonStop = ButtonRec = ButtonEject = nullptr;
    ButtonZmniejsz = ButtonZwieksz = ButtonLupka = ButtonSearchWTyl = ButtonSearchWPrzod = nullptr;
    ScrollBar = nullptr;
    zoomBand_ = nullptr;
}

void TGuiOscyloskop::Process() {
    // The program's refresh draws every window after this one: none of those that show a
    // recording may draw the live model's values in the meantime.
    FinishShowing();
    if (FollowLink()) {
        LookChanged();
    }
    if (samplesPace_.Due()) {
        SeriesChanged();
    }
    if (TFormOscyloskopSearch* search = SearchWindow()) {
        search->Process();
    }
}

bool TGuiOscyloskop::IsSearchShown() {
    TFormOscyloskopSearch* search = SearchWindow();
    const QWidget* window = search != nullptr ? search->Widget() : nullptr;
    return window != nullptr && window->isVisible();
}

void TGuiOscyloskop::EndRest() {
    if (TFormOscyloskopSearch* search = SearchWindow()) {
        search->GetSource()->RedrawAll();
    }
}

void TGuiOscyloskop::HookControls() {
    ControlsHooked = true;
    for (TIlxVarkBitBtn* zoom : {ButtonZmniejsz, ButtonZwieksz}) {
        if (zoom != nullptr) {
            zoom->setEnabled(false);
        }
    }
    ApplyInjectionDefaults();
    const std::pair<TIlxVarkBitBtn*, void (TOscyloskopCore::*)()> clicks[] = {
        {ButtonPlay, &TOscyloskopCore::ButtonPlayClick}, {ButtonStop, &TOscyloskopCore::ButtonStopClick},
        {ButtonRec, &TOscyloskopCore::ButtonRecClick},   {ButtonEject, &TOscyloskopCore::ButtonEjectClick},
        {ButtonZmniejsz, &TOscyloskopCore::NarrowView},  {ButtonZwieksz, &TOscyloskopCore::WidenView},
    };
    for (const auto& [button, click] : clicks) {
        if (button != nullptr) {
            QObject::connect(button, &QPushButton::clicked, button,
                             [this, click = click] { (this->*click)(); });
        }
    }
    const std::pair<TIlxVarkBitBtn*, void (*)(TFormOscyloskopSearch&)> searches[] = {
        {ButtonLupka, [](TFormOscyloskopSearch& search) { search.show(); }},
        {ButtonSearchWTyl, [](TFormOscyloskopSearch& search) { search.SelectPreviousResult(); }},
        {ButtonSearchWPrzod, [](TFormOscyloskopSearch& search) { search.SelectNextResult(); }}};
    for (const auto& [button, act] : searches) {
        if (button != nullptr) {
            QObject::connect(button, &QPushButton::clicked, button, [this, act = act] {
                FinishShowing();
                if (TFormOscyloskopSearch* search = SearchWindow()) {
                    act(*search);
                }
            });
        }
    }
    // Holding a zoom button repeats its step.
    const std::pair<TIlxVarkBitBtn*, TImprovedVCLTimer*> repeats[] = {{ButtonZmniejsz, &TimerZmniejsz},
                                                                      {ButtonZwieksz, &TimerZwieksz}};
    for (const auto& [button, timer] : repeats) {
        if (button != nullptr) {
            QObject::connect(button, &QPushButton::pressed, button,
                             [timer = timer] { timer->SetEnabled(true); });
            QObject::connect(button, &QPushButton::released, button,
                             [timer = timer] { timer->SetEnabled(false); });
        }
    }
    if (ScrollBar != nullptr) {
        ScrollBar->setSingleStep(kSmallScrollStep);
        ScrollBar->setPageStep(kLargeScrollStep);
        QObject::connect(ScrollBar, &QScrollBar::valueChanged, ScrollBar,
                         [this](int position) { SetScrollPosition(position); });
    }
    ResetView();
    if (KursorOscyloskopu != nullptr) {
        KursorOscyloskopu->setVisible(false);
    }
    ShowSearchButtons(false);
}

void TGuiOscyloskop::SeriesChanged() {
    samplesPace_.TakeWaiting();
    if (Traces == nullptr) {
        return;
    }
    if (busy_) {
        // A paint meanwhile (a message of the open) still builds them.
        Traces->MarkStale();
        linesWaiting_ = true;
        return;
    }
    Traces->Rebuild();
}

void TGuiOscyloskop::SamplesAdded() {
    // A sample comes with every live answer, more often than the eye follows a trace: the
    // chart is repainted five times a second, like the live values beside it.
    // Unseen, the lines are only marked stale, which costs nothing.
    samplesPace_.Changed();
    if (Traces == nullptr || !Traces->IsSeen()) {
        samplesPace_.Drawn();
        SeriesChanged();
    } else if (samplesPace_.Due()) {
        SeriesChanged();
    }
}

void TGuiOscyloskop::LookChanged() {
    SeriesChanged();
}

void TGuiOscyloskop::ViewChanged() {
    // The title first: a scroll bar shown lays the chart out at once, title and axes as they
    // are then, and anything changed after that would have the chart laid out again.
    if (ChartOscyloskop != nullptr) {
        const QString title = QString::fromStdString(View.title);
        if (ChartOscyloskop->chart()->title() != title) {
            ChartOscyloskop->chart()->setTitle(title);
        }
    }
    if (AxisBottom != nullptr) {
        const double bottomStep = RoundStep(View.bottomMax - View.bottomMin, kBottomTicks);
        if (AxisBottom->tickInterval() != bottomStep) {
            AxisBottom->setTickInterval(bottomStep);
        }
        AxisBottom->setRange(View.bottomMin, View.bottomMax);
        AxisLeft->setRange(View.leftMin, View.leftMax);
        FitLeftTicks();
    }
    if (ScrollBar != nullptr) {
        const QSignalBlocker quiet(ScrollBar);
        ScrollBar->setRange(0, View.scrollMax);
        ScrollBar->setValue(View.scrollPosition);
        ScrollBar->setVisible(View.scrollVisible);
    }
    if (ButtonZmniejsz != nullptr) {
        ButtonZmniejsz->setEnabled(View.fileControls);
        ButtonZwieksz->setEnabled(View.fileControls);
    }
    if (ControlsHooked) {
        ShowSearchButtons(View.fileControls && !toolbarFolded_);
    }
    if (KursorOscyloskopu != nullptr) {
        KursorOscyloskopu->setVisible(View.cursorActive);
    }
    PlaceCursor();
    SeriesChanged();
}

void TGuiOscyloskop::PlaceCursor() {
    if (KursorOscyloskopu == nullptr || ChartOscyloskop == nullptr) {
        return;
    }
    const QRectF plot = ChartOscyloskop->chart()->plotArea();
    const double width = View.bottomMax - View.bottomMin;
    const double x =
        width > 0.0 ? plot.left() + (View.cursorX - View.bottomMin) * plot.width() / width : plot.left();
    KursorOscyloskopu->setLine(x, plot.top(), x, plot.bottom());
}

void TGuiOscyloskop::FitLeftTicks() {
    if (AxisLeft == nullptr || ChartOscyloskop == nullptr) {
        return;
    }
    const double step =
        FittingLeftStep(AxisLeft->min(), AxisLeft->max(), ChartOscyloskop->chart()->plotArea().height(),
                        QFontMetricsF(AxisLeft->labelsFont()).height());
    // Only a new step: the axis lays itself out again, which moves the plot area.
    if (step != AxisLeft->tickInterval()) {
        AxisLeft->setTickInterval(step);
    }
}

void TGuiOscyloskop::ChartPlotChanged() {
    FitLeftTicks();
    PlaceCursor();
    SeriesChanged();
}

void TGuiOscyloskop::ChartShown() {
    if (samplesPace_.TakeWaiting()) {
        SeriesChanged();
    } else if (Traces != nullptr) {
        Traces->RebuildIfStale();
    }
}

void TGuiOscyloskop::ShowSearchButtons(bool shown) {
    for (TIlxVarkBitBtn* search : {ButtonLupka, ButtonSearchWTyl, ButtonSearchWPrzod}) {
        if (search != nullptr) {
            search->setVisible(shown);
        }
    }
}

void TGuiOscyloskop::ChartOscyloskopClick() {
    if (ButtonPlay == nullptr) {
        return;
    }
    toolbarFolded_ = !toolbarFolded_;
    for (TIlxVarkBitBtn* button :
         {ButtonPlay, ButtonStop, ButtonRec, ButtonEject, ButtonZmniejsz, ButtonZwieksz}) {
        button->setVisible(!toolbarFolded_);
    }
    ShowSearchButtons(!toolbarFolded_ && IsFileMode());
}

double TGuiOscyloskop::BottomAt(double pixel) const {
    const QRectF plot = ChartOscyloskop->chart()->plotArea();
    return View.bottomMin +
           (pixel - plot.left()) * (View.bottomMax - View.bottomMin) / std::max(1.0, plot.width());
}

double TGuiOscyloskop::LeftAt(double pixel) const {
    const QRectF plot = ChartOscyloskop->chart()->plotArea();
    return View.leftMax - (pixel - plot.top()) * (View.leftMax - View.leftMin) / std::max(1.0, plot.height());
}

void TGuiOscyloskop::ChartMouseMoved(const QPointF& at) {
    if (ChartOscyloskop == nullptr) {
        return;
    }
    const QRectF plot = ChartOscyloskop->chart()->plotArea();
    MouseMoved(BottomAt(at.x()), at.x() < plot.left(), at.x() > plot.right());
    if (IsFileMode()) {
        ChartOscyloskop->setCursor(EdgeScrollArmed ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    if (panFrom_) {
        PanTo(panBottom_ - (BottomAt(at.x()) - BottomAt(panFrom_->x())));
    }
    if (zoomFrom_ && zoomBand_ != nullptr) {
        zoomBand_->setRect(QRectF(*zoomFrom_, at).normalized());
        zoomBand_->setVisible(true);
    }
    PlaceCursor();
}

void TGuiOscyloskop::ChartMousePressed(const QPointF& at, Qt::MouseButton button) {
    MousePressed();
    if (button == Qt::RightButton) {
        panFrom_ = at;
        panBottom_ = View.bottomMin;
    } else if (button == Qt::LeftButton) {
        zoomFrom_ = at;
    }
}

void TGuiOscyloskop::ChartMouseReleased(const QPointF& at) {
    MouseReleased();
    panFrom_.reset();
    if (!zoomFrom_) {
        return;
    }
    const QPointF from = *zoomFrom_;
    zoomFrom_.reset();
    if (zoomBand_ != nullptr) {
        zoomBand_->setVisible(false);
    }
    constexpr double kDragPixels = 4.0;
    if (std::abs(at.x() - from.x()) < kDragPixels && std::abs(at.y() - from.y()) < kDragPixels) {
        ChartOscyloskopClick();
    } else if (at.x() < from.x() || at.y() < from.y()) {
        // A rectangle drawn backwards undoes the zoom.
        UndoZoom();
    } else {
        ZoomTo(BottomAt(from.x()), BottomAt(at.x()), LeftAt(at.y()), LeftAt(from.y()));
    }
}

void TGuiOscyloskop::Busy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busy_ = true;
    } else if (busy_) {
        QApplication::restoreOverrideCursor();
        busy_ = false;
        if (linesWaiting_) {
            linesWaiting_ = false;
            SeriesChanged();
        }
    }
}

void TGuiOscyloskop::SaveMapsInto(TStrukturaPlikuOscyloskopu& layout) {
    if (saveMaps_) {
        saveMaps_(layout);
    }
}

void TGuiOscyloskop::SearchFollowsFile() {
    if (TFormOscyloskopSearch* search = SearchWindow()) {
        search->ClearResults();
    }
}

void TGuiOscyloskop::LetGoLater(std::shared_ptr<void> held) {
    // Well after the chart's next paint, which the events already waiting bring.
    constexpr int kAfterPaintMs = 250;
    QTimer::singleShot(kAfterPaintMs, [held = std::move(held)]() mutable { held.reset(); });
}

void TGuiOscyloskop::FinishShowingLater() {
    if (ChartOscyloskop == nullptr || !ChartOscyloskop->isVisible()) {
        // Nothing of the recording is painted before the rest: it is done at once.
        FinishShowing();
        return;
    }
    RunAfterPaints(ChartOscyloskop, [this] { FinishShowing(); });
}

void TGuiOscyloskop::CloseSearch() {
    if (TFormOscyloskopSearch* search = SearchWindow()) {
        search->close();
    }
}
