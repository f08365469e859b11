/*
 * Builds the map-chart frame's widgets and connects them to the logic that does the work. The
 * constructor lays out the chart, view strip and bottom panel, copies the control pointers into
 * the logic, then turns button clicks and chart callbacks into logic calls. The destructor takes
 * those pointers back while the widgets still exist. An event filter on the strip's buttons
 * resizes or hides the strip as they change. Waking from a rest only sets a flag, which a later
 * window pass acts on once the frame is visible.
 */
#include "TFrameWykresMap.h"

#include "TQtMapChart.h"
#include "Translate.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This is the ASCII code of Tab, not Qt::Key_Tab, so the chart's key callbacks must report keys in
// the same numbering.
constexpr int kKeyTab = 9;

// A plain picture for an edit indicator: a rounded square with a sign in it.
QPixmap IndicatorPicture(const QString& sign, const QColor& colour) {
    QPixmap picture(60, 60);
    // A new pixmap's contents are undefined, so it is cleared before anything is painted; the
    // corners outside the rounded square stay transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.setPen(QPen(colour, 3));
    // The 3-pixel pen straddles the outline, so the stroke runs from 0.5 to 59.5 and is not cut
    // off by the 60-pixel picture.
    painter.drawRoundedRect(QRectF(2, 2, 56, 56), 8, 8);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, sign);
    return picture;
}

QToolButton* ViewButton(QWidget* parent, const char* name, const QColor& colour, QButtonGroup* group) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setFixedSize(23, 22);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
    // A QButtonGroup is exclusive by default: checking one view button unchecks the one before it.
    group->addButton(button);
    button->hide(); // shown by the views that have them
    return button;
}

} // namespace

TFrameWykresMap::TFrameWykresMap(QWidget* owner)
    : TLogicWindowShell("TFrameWykresMap", TKind::Frame, owner, true) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view buttons stand in a strip beside the chart: the 3D graph is a native window that
    // would cover buttons laid over it.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    PanelWidokow = new QWidget(this);
    PanelWidokow->setObjectName(QStringLiteral("PanelWidokow"));
    // All the buttons in the strip start hidden, so the strip does too; FitViewPanel shows it when
    // one of them appears.
    PanelWidokow->hide();
    row->addWidget(PanelWidokow);
    ChartMap = new TQtMapChart(this);
    row->addWidget(ChartMap, 1);
    auto* legend = new TMapChartLegend(*ChartMap, this);
    row->addWidget(legend, 0, Qt::AlignTop);
    ChartMap->SetLegend(legend);
    layout->addLayout(row, 1);

    auto* views = new QButtonGroup(this);
    ButtonShowMapa = ViewButton(PanelWidokow, "ButtonShowMapa", Qt::black, views);
    ButtonShowBenz = ViewButton(PanelWidokow, "ButtonShowBenz", Qt::blue, views);
    ButtonShowGaz = ViewButton(PanelWidokow, "ButtonShowGaz", QColor(0, 128, 0), views);
    ButtonShowOdchylka = ViewButton(PanelWidokow, "ButtonShowOdchylka", Qt::red, views);
    ButtonShowStan = ViewButton(PanelWidokow, "ButtonShowStan", Qt::black, views);
    // The strip has no layout, so its buttons are placed by hand. With a height of 22 and a gap of
    // 2, the column's tops are 4, 28, 52 and 76; the second column starts at x = 4 + 23 = 27.
    int top = 4;
    for (QToolButton* button : {ButtonShowMapa, ButtonShowBenz, ButtonShowGaz, ButtonShowOdchylka}) {
        button->move(4, top);
        top += button->height() + 2;
    }
    ButtonShowStan->move(ButtonShowBenz->x() + ButtonShowBenz->width(), ButtonShowBenz->y());
    // It stays out of the button group, so checking it leaves the chosen view checked.
    ButtonKasujMapeOdObrotow = new QToolButton(PanelWidokow);
    ButtonKasujMapeOdObrotow->setObjectName(QStringLiteral("ButtonKasujMapeOdObrotow"));
    ButtonKasujMapeOdObrotow->setCheckable(true);
    ButtonKasujMapeOdObrotow->move(ButtonShowMapa->x() + ButtonShowMapa->width(), ButtonShowMapa->y());
    ButtonKasujMapeOdObrotow->hide();
    // This must follow the creation of every button in the strip: one added later would not be
    // watched, and the strip would not follow it.
    for (QWidget* button : PanelWidokow->findChildren<QWidget*>()) {
        button->installEventFilter(this);
    }

    // Each row holds the address of a member pointer, which the loop below fills with the label it
    // creates.
    const struct {
        QLabel** image;
        const char* name;
        const char* sign;
        QColor colour;
    } indicators[] = {
        {&ImageRotateIndicator, "ImageRotateIndicator", "\u21BB", QColor(80, 80, 80)},
        {&ImageLineEditionIndicator, "ImageLineEditionIndicator", "\u2195", QColor(0, 0, 200)},
        {&ImageSurfaceEditionIndicator, "ImageSurfaceEditionIndicator", "\u25A6", QColor(0, 150, 0)},
        {&ImageSurfaceEditionIndicator_2, "ImageSurfaceEditionIndicator_2", "\u25A9", QColor(200, 0, 0)},
    };
    for (const auto& indicator : indicators) {
        auto* image = new QLabel(ChartMap);
        image->setObjectName(QLatin1String(indicator.name));
        image->setPixmap(IndicatorPicture(QString::fromUtf8(indicator.sign), indicator.colour));
        image->setScaledContents(true);
        // All four indicators share this one place, so showing two together would lay one over the
        // other.
        image->setGeometry(740, 10, 60, 60);
        image->hide();
        *indicator.image = image;
    }

    PanelDolny = new QWidget(this);
    PanelDolny->setObjectName(QStringLiteral("PanelDolny"));
    auto* bottom = new QHBoxLayout(PanelDolny);
    bottom->setContentsMargins(6, 2, 6, 2);
    LebelPozycjaWskX = new QLabel(QStringLiteral("0.0"), PanelDolny);
    LebelPozycjaWskX->setObjectName(QStringLiteral("LebelPozycjaWskX"));
    LebelPozycjaWskY = new QLabel(QStringLiteral("0.00"), PanelDolny);
    LebelPozycjaWskY->setObjectName(QStringLiteral("LebelPozycjaWskY"));
    bottom->addWidget(new QLabel(QStringLiteral("X:"), PanelDolny));
    bottom->addWidget(LebelPozycjaWskX);
    bottom->addWidget(new QLabel(QStringLiteral("[ms]"), PanelDolny));
    bottom->addSpacing(12);
    bottom->addWidget(new QLabel(QStringLiteral("Y:"), PanelDolny));
    bottom->addWidget(LebelPozycjaWskY);
    bottom->addStretch(1);
    ButtonKasujMapeBenz = new QPushButton(PanelDolny);
    ButtonKasujMapeBenz->setObjectName(QStringLiteral("ButtonKasujMapeBenz"));
    bottom->addWidget(ButtonKasujMapeBenz);
    ButtonKasujMapeGaz = new QPushButton(PanelDolny);
    ButtonKasujMapeGaz->setObjectName(QStringLiteral("ButtonKasujMapeGaz"));
    bottom->addWidget(ButtonKasujMapeGaz);
    Button3DView = new QPushButton(PanelDolny);
    Button3DView->setObjectName(QStringLiteral("Button3DView"));
    Button3DView->setMinimumWidth(110);
    bottom->addWidget(Button3DView);
    layout->addWidget(PanelDolny);

    TGuiWykresMap& logic = GetGuiLogic();
    logic.SetChart(ChartMap);
    // The logic receives copies of the pointers, so a control must be created before its line here
    // or the logic would get null.
    TGuiWykresMap::TControls& c = logic.Controls;
    c.ButtonShowMapa = ButtonShowMapa;
    c.ButtonShowBenz = ButtonShowBenz;
    c.ButtonShowGaz = ButtonShowGaz;
    c.ButtonShowOdchylka = ButtonShowOdchylka;
    c.ButtonShowStan = ButtonShowStan;
    c.Button3DView = Button3DView;
    c.ButtonKasujMapeBenz = ButtonKasujMapeBenz;
    c.ButtonKasujMapeGaz = ButtonKasujMapeGaz;
    c.ButtonKasujMapeOdObrotow = ButtonKasujMapeOdObrotow;
    c.LebelPozycjaWskX = LebelPozycjaWskX;
    c.LebelPozycjaWskY = LebelPozycjaWskY;
    c.Indicators = {ImageRotateIndicator, ImageLineEditionIndicator, ImageSurfaceEditionIndicator,
                    ImageSurfaceEditionIndicator_2};
    // A floating box: the 3D graph is a native window that would cover a child widget.
    Readout = new QLabel(ChartMap, Qt::ToolTip);
    Readout->setObjectName(QStringLiteral("Readout"));
    Readout->setStyleSheet(
        QStringLiteral("QLabel { background: #ffffe1; border: 1px solid black; padding: 2px 4px; }"));
    Readout->hide();
    c.Readout = Readout;

    // The lambdas capture the logic object itself, not the local reference, so they remain valid
    // after the constructor ends. With the frame as context, Qt drops these connections when the
    // frame is destroyed.
    connect(ButtonShowBenz, &QToolButton::clicked, this, [&logic] { logic.OnShowPetrolClick(); });
    connect(ButtonShowStan, &QToolButton::clicked, this, [&logic] { logic.ShowCollectionState(); });
    connect(ButtonShowGaz, &QToolButton::clicked, this, [&logic] { logic.OnShowGasClick(); });
    connect(ButtonShowOdchylka, &QToolButton::clicked, this, [&logic] { logic.OnShowDeviationClick(); });
    connect(ButtonShowMapa, &QToolButton::clicked, this, [&logic] { logic.OnShowCorrectionMapClick(); });
    connect(Button3DView, &QPushButton::clicked, this, [&logic] { logic.OnButton3DViewClick(); });
    connect(ButtonKasujMapeBenz, &QPushButton::clicked, this, [&logic] { logic.OnClearPetrolMapClick(); });
    connect(ButtonKasujMapeGaz, &QPushButton::clicked, this, [&logic] { logic.OnClearGasMapClick(); });
    connect(ButtonKasujMapeOdObrotow, &QToolButton::clicked, this,
            [&logic] { logic.OnButtonClearRpmMapClick(); });
    ChartMap->OnResize = [&logic] { logic.OnChartResize(); };
    // The cast gives null when the series is absent or of another type, and the painting hook is
    // then simply not set.
    if (auto* surface =
            dynamic_cast<TQtSurfaceSeries*>(ChartMap->FindSeriesByName("WykresMapaWarunkowZebraniaBottom_3Dsurface"))) {
        surface->PaintOver = [&logic](QPainter& painter, const std::function<QPointF(double, double)>& at) {
            logic.PaintCollectionState(painter, at);
        };
    }
    ChartMap->OnMouseMove3D = [&logic](bool right, int x, int y) {
        logic.GetViewChanger().RotateByMouse(right, x, y);
        logic.SetPointerAt(x, y);
    };
    ChartMap->OnMousePress3D = [&logic](bool right, int x, int y) {
        // The pointer is set before the two handlers run, so both find the place of this press and
        // not that of the last move.
        logic.SetPointerAt(x, y);
        logic.OnChartMouseDown(right);
        logic.OnCorrectionSurfaceClick(!right);
    };
    ChartMap->OnMouseRelease3D = [&logic] { logic.OnChartMouseUp(); };
    ChartMap->OnSurfacePick = [&logic](const std::string& series, int index, double x, double z) {
        logic.OnSurfacePointPicked(series, index, x, z);
    };
    ChartMap->OnClick2D = [&logic](bool right, int index, double x) {
        // A negative index means that no point was hit: index 3 goes to the series handler, -1 to
        // the background one.
        if (index >= 0) {
            logic.OnChartClickSeries(logic.WykresPunktyMnoznika, index, right, x);
        } else {
            logic.OnChartClickBackground(right, x);
        }
    };
    ChartMap->OnKey2D = [&logic](int key, bool shift, bool ctrl) {
        // The flat chart passes keys on only while the curve is edited and the view is not 3D. Tab
        // is dropped here, whereas in 3D it changes the edit mode.
        if (key != kKeyTab && logic.GetEditMode() == TGuiWykresMap::emCurve &&
            !logic.GetViewChanger().Is3DView()) {
            logic.OnMapKeyDown(key, shift, ctrl);
        }
    };
    ChartMap->OnKey3D = [&logic](int key, bool shift, bool ctrl) {
        if (key == kKeyTab) {
            logic.NextEditMode();
            return;
        }
        // Past Tab, the edit mode alone decides who gets the key. There is no default branch, so a
        // new mode needs its own case or its keys do nothing.
        switch (logic.GetEditMode()) {
        case TGuiWykresMap::emRotation:
            logic.GetViewChanger().RotateByKey(key);
            break;
        case TGuiWykresMap::emCells:
        case TGuiWykresMap::emNeighbours:
            logic.OnCorrectionKeyDown(key, shift, ctrl);
            break;
        case TGuiWykresMap::emCurve:
            logic.OnMapKeyDown(key, shift, ctrl);
            break;
        case TGuiWykresMap::emNone:
            break;
        }
    };
    Button3DView->setText(QString::fromStdString(::Translate("425_V1")));
}

TFrameWykresMap::~TFrameWykresMap() {
    // The logic may outlive the frame in another holder's hands: it lets go of the controls.
    TGuiWykresMap& logic = GetGuiLogic();
    logic.SetChart(nullptr);
    // Assigning an empty set resets every pointer at once, including any control added to the
    // structure later. The widgets are still alive here; Qt deletes the children only after this
    // body.
    logic.Controls = {};
    logic.PanelControls.clear();
    // The chart outlives this body as a child of the frame, so its callbacks are emptied to keep
    // late events from reaching the logic.
    ChartMap->OnResize = nullptr;
    ChartMap->OnClick2D = nullptr;
    ChartMap->OnKey2D = nullptr;
    ChartMap->OnKey3D = nullptr;
    ChartMap->OnMouseMove3D = nullptr;
    ChartMap->OnMousePress3D = nullptr;
    ChartMap->OnMouseRelease3D = nullptr;
    ChartMap->OnSurfacePick = nullptr;
}

bool TFrameWykresMap::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // ShowToParent and HideToParent arrive even while the strip itself is hidden, when a plain
    // Show would not. The event is only observed and still goes on to the base class.
    if (watched->parent() == PanelWidokow &&
        (type == QEvent::ShowToParent || type == QEvent::HideToParent || type == QEvent::Resize ||
         type == QEvent::Move)) {
        FitViewPanel();
    }
    return TLogicWindowShell::eventFilter(watched, event);
}

void TFrameWykresMap::FitViewPanel() {
    int right = 0;
    for (const QWidget* button : PanelWidokow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden tells a button's own state. isVisible would be false for all of them while the
        // strip is hidden, and the strip could never come back.
        if (!button->isHidden()) {
            // QRect::right() is left + width - 1, hence the 1. A lone button at x = 4, 23 wide,
            // gives 27 and a strip of 31; one in the second column gives 50 and 54.
            right = std::max(right, button->geometry().right() + 1);
        }
    }
    PanelWidokow->setFixedWidth(right + 4);
    // With no button shown, right stays 0 and the strip hides. This sends the buttons plain Show
    // or Hide events, which the filter ignores, so it does not loop.
    PanelWidokow->setVisible(right > 0);
}

void TFrameWykresMap::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    // Captions follow the language at every binding.
    const bool to2D = GetGuiLogic().GetViewChanger().IsGoing3D();
    Button3DView->setText(QString::fromStdString(::Translate(to2D ? "425_V2" : "425_V1")));
    ButtonKasujMapeOdObrotow->setText(QString::fromStdString(::Translate("421")));
    const QString clear = QString::fromStdString(::Translate("421")) + QStringLiteral(": ");
    ButtonKasujMapeBenz->setText(clear + QString::fromStdString(::Translate("430")));
    ButtonKasujMapeGaz->setText(clear + QString::fromStdString(::Translate("431")));
}

void TFrameWykresMap::EndRest() {
    // Woken unseen by news that others take from the chart, it draws once it is seen.
    drawOnSight_ = true;
}

void TFrameWykresMap::ProcessWindow() {
    if (drawOnSight_ && isVisible()) {
        // The flag is cleared before the call, so a nested pass does not end the rest twice. While
        // the frame is invisible it stays set for a later pass.
        drawOnSight_ = false;
        GetGuiLogic().EndRest();
    }
}
