/*
 * Lays out a small switch panel on a black ground: five LEDs, a fuel lamp, and a button shape with
 * its caption. Inside PanelCentralki everything stands at fixed pixel positions, with no layout.
 * The five LED images share one parameter number and differ in their switch values and pictures.
 * When all controls exist, the constructor hands them to the logic in a single call.
 */
#include "TFrameCentralka.h"

#include "PaintedPictures.h"
#include "ParamNumbers.h"
#include "TColorQt.h"
#include "TIlxVarkImage.h"
#include "TIlxVarkLabel.h"
#include "TShape.h"

#include <QVBoxLayout>

namespace {

struct TLedPlace {
    const char* name;
    QRect place;
};

// The order matters: the index also picks the switch value from kLevelSwitchValues, the slot in
// Leds and the colour, since entry 0 is the one painted red.
const std::array<TLedPlace, 5> kLeds = {{
    {"LED0Rezerwa", QRect(10, 40, 14, 25)},
    {"LED1", QRect(27, 28, 13, 20)},
    {"LED2", QRect(41, 20, 12, 16)},
    {"LED3", QRect(55, 14, 12, 15)},
    {"LED4", QRect(70, 11, 12, 13)},
}};

} // namespace

TFrameCentralka::TFrameCentralka(QWidget* owner) : TLogicWindowShell("TFrameCentralka", TKind::Frame, owner) {
    resize(443, 80);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    layout->addWidget(Panel1);
    PanelCentralki = new QFrame(Panel1);
    PanelCentralki->setObjectName("PanelCentralki");
    PanelCentralki->setGeometry(32, 0, 94, 80);
    PanelCentralki->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette black = PanelCentralki->palette();
    black.setColor(QPalette::Window, Qt::black);
    PanelCentralki->setPalette(black);
    // Without this the black would not show: a child widget fills its own background only when
    // told to.
    PanelCentralki->setAutoFillBackground(true);

    PrzyciskShape = new TShape(PanelCentralki);
    PrzyciskShape->setObjectName("PrzyciskShape");
    PrzyciskShape->setGeometry(51, 37, 32, 33);
    PrzyciskShape->SetPen(Qt::white, 1);
    PrzyciskShape->SetBrushColor(Qt::black);
    PrzyciskShape->setCursor(Qt::PointingHandCursor);
    LedRodzajPaliwa = new TShape(PanelCentralki);
    LedRodzajPaliwa->setObjectName("LedRodzajPaliwa");
    LedRodzajPaliwa->setGeometry(34, 45, 12, 19);
    LedRodzajPaliwa->SetPen(Qt::white, 0);
    LedRodzajPaliwa->SetBrushColor(ToQColor(TGuiCentralka::kGreen));

    // The reserve LED is red when lit, the level LEDs green; dark ones are grey.
    for (std::size_t i = 0; i < kLeds.size(); ++i) {
        auto* led = Attach(new TIlxVarkImage(PanelCentralki));
        led->setObjectName(QLatin1String(kLeds[i].name));
        led->setGeometry(kLeds[i].place);
        led->setScaledContents(true);
        led->setCursor(Qt::PointingHandCursor);
        const QSize size = kLeds[i].place.size();
        led->SetAbovePicture(LampPicture(i == 0 ? QColor(230, 0, 0) : QColor(0, 210, 0), size));
        led->SetBelowPicture(LampPicture(QColor(70, 70, 70), size));
        led->SetSwitchValue(TGuiCentralka::kLevelSwitchValues[i]);
        led->SetParameterNumber(Par_Centralka_PrzedzialLEDPoziomuPaliwa);
        Leds[i] = led;
    }

    // Made after PrzyciskShape, so it lies on top of it; its 22 by 15 area falls inside the
    // button's 32 by 33.
    PrzyciskNadrukLabel = Attach(new TIlxVarkLabel(PanelCentralki));
    PrzyciskNadrukLabel->setObjectName("PrzyciskNadrukLabel");
    PrzyciskNadrukLabel->setGeometry(56, 46, 22, 15);
    PrzyciskNadrukLabel->setText(QStringLiteral("B/G"));
    PrzyciskNadrukLabel->setAlignment(Qt::AlignCenter);
    PrzyciskNadrukLabel->setAttribute(Qt::WA_TranslucentBackground);
    SetFontColor(*PrzyciskNadrukLabel, 0xFFFFFF);
    PrzyciskNadrukLabel->setCursor(Qt::PointingHandCursor);
    PrzyciskNadrukLabel->setToolTip(QStringLiteral("Zmiana paliwa"));
    PrzyciskNadrukLabel->SetShowHint(true);
    PrzyciskNadrukLabel->SetHintTranslate("1600_H");
    PrzyciskNadrukLabel->SetCaptionTranslate("1600");

    // Has to stay last, because the logic receives the pointers as they are now, and by this point
    // each of them has been set.
    GetGuiLogic().SetControls(Leds, LedRodzajPaliwa, PrzyciskShape, PrzyciskNadrukLabel);
}
