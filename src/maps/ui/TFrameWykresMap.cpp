#include "TFrameWykresMap.h"

#include "TQtMapChart.h"
#include "Translate.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kKeyTab = 9;

// A plain picture for an edit indicator: a rounded square with a sign in it.
QPixmap IndicatorPicture(const QString& sign, const QColor& colour) {
    QPixmap picture(60, 60);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.setPen(QPen(colour, 3));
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
    ChartMap = new TQtMapChart(this);
    layout->addWidget(ChartMap, 1);

    auto* views = new QButtonGroup(this);
    ButtonShowMapa = ViewButton(ChartMap, "ButtonShowMapa", Qt::black, views);
    ButtonShowBenz = ViewButton(ChartMap, "ButtonShowBenz", Qt::blue, views);
    ButtonShowGaz = ViewButton(ChartMap, "ButtonShowGaz", QColor(0, 128, 0), views);
    ButtonShowOdchylka = ViewButton(ChartMap, "ButtonShowOdchylka", Qt::red, views);
    ButtonShowStan = ViewButton(ChartMap, "ButtonShowStan", Qt::black, views);
    int top = 4;
    for (QToolButton* button : {ButtonShowMapa, ButtonShowBenz, ButtonShowGaz, ButtonShowOdchylka}) {
        button->move(4, top);
        top += button->height() + 2;
    }
    ButtonShowStan->move(ButtonShowBenz->x() + ButtonShowBenz->width(), ButtonShowBenz->y());
    ButtonKasujMapeOdObrotow = new QToolButton(ChartMap);
    ButtonKasujMapeOdObrotow->setObjectName(QStringLiteral("ButtonKasujMapeOdObrotow"));
    ButtonKasujMapeOdObrotow->setCheckable(true);
    ButtonKasujMapeOdObrotow->move(ButtonShowMapa->x() + ButtonShowMapa->width(), ButtonShowMapa->y());
    ButtonKasujMapeOdObrotow->hide();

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
    Button3DView = new QPushButton(PanelDolny);
    Button3DView->setObjectName(QStringLiteral("Button3DView"));
    Button3DView->setMinimumWidth(110);
    bottom->addWidget(Button3DView);
    layout->addWidget(PanelDolny);

    TGuiWykresMap& logic = GetGuiLogic();
    logic.SetChart(ChartMap);
    TGuiWykresMap::TControls& c = logic.Controls;
    c.ButtonShowMapa = ButtonShowMapa;
    c.ButtonShowBenz = ButtonShowBenz;
    c.ButtonShowGaz = ButtonShowGaz;
    c.ButtonShowOdchylka = ButtonShowOdchylka;
    c.ButtonShowStan = ButtonShowStan;
    c.Button3DView = Button3DView;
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

    connect(ButtonShowBenz, &QToolButton::clicked, this, [&logic] { logic.OnShowPetrolClick(); });
    connect(ButtonShowStan, &QToolButton::clicked, this, [&logic] { logic.ShowCollectionState(); });
    connect(ButtonShowGaz, &QToolButton::clicked, this, [&logic] { logic.OnShowGasClick(); });
    connect(ButtonShowOdchylka, &QToolButton::clicked, this, [&logic] { logic.OnShowDeviationClick(); });
    connect(ButtonShowMapa, &QToolButton::clicked, this, [&logic] { logic.OnShowCorrectionMapClick(); });
    connect(Button3DView, &QPushButton::clicked, this, [&logic] { logic.OnButton3DViewClick(); });
    connect(ButtonKasujMapeOdObrotow, &QToolButton::clicked, this,
            [&logic] { logic.OnButtonClearRpmMapClick(); });
    ChartMap->OnResize = [&logic] { logic.OnChartResize(); };
    ChartMap->OnMouseMove3D = [&logic](bool right, int x, int y) {
        logic.GetViewChanger().RotateByMouse(right, x, y);
        logic.SetPointerAt(x, y);
    };
    ChartMap->OnMousePress3D = [&logic](bool right, int x, int y) {
        logic.SetPointerAt(x, y);
        logic.OnChartMouseDown(right);
        logic.OnCorrectionSurfaceClick(!right);
    };
    ChartMap->OnMouseRelease3D = [&logic] { logic.OnChartMouseUp(); };
    ChartMap->OnSurfacePick = [&logic](const std::string& series, int index) {
        logic.OnSurfacePointPicked(series, index);
    };
    ChartMap->OnClick2D = [&logic](bool right, int index, double x) {
        if (index >= 0) {
            logic.OnChartClickSeries(logic.WykresPunktyMnoznika, index, right, x);
        } else {
            logic.OnChartClickBackground(right, x);
        }
    };
    ChartMap->OnKey2D = [&logic](int key, bool shift, bool ctrl) {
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
    logic.Controls = {};
    logic.PanelControls.clear();
    ChartMap->OnResize = nullptr;
    ChartMap->OnClick2D = nullptr;
    ChartMap->OnKey2D = nullptr;
    ChartMap->OnKey3D = nullptr;
    ChartMap->OnMouseMove3D = nullptr;
    ChartMap->OnMousePress3D = nullptr;
    ChartMap->OnMouseRelease3D = nullptr;
    ChartMap->OnSurfacePick = nullptr;
}

void TFrameWykresMap::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    // Captions follow the language at every binding.
    const bool to2D = GetGuiLogic().GetViewChanger().IsGoing3D();
    Button3DView->setText(QString::fromStdString(::Translate(to2D ? "425_V2" : "425_V1")));
    ButtonKasujMapeOdObrotow->setText(QString::fromStdString(::Translate("421")));
}
