/*
 * Builds the widgets of the calibration strip and hands them to the panel's logic, which drives
 * them from then on. The constructor lays them out from top to bottom and passes them over only
 * once all of them exist. Each bind then asks the optional source for the chart's multiplier
 * points and forwards them to the logic. The frame itself keeps no state of a run.
 */
#include "TFrameAutoKalibracja.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// The caption and hint are translation keys, such as "202" and "202_H", not the text to show.
TIlxVarkBitBtn* PanelButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                            const QColor& colour) {
    auto* button = new TIlxVarkBitBtn(parent);
    button->setObjectName(QLatin1String(name));
    button->SetCaptionTranslate(caption);
    button->SetHintTranslate(hint);
    // The click is handled by the slot that the logic connects in SetButtons, so the button sends
    // no command of its own.
    button->SetSendCommandOnClick(false);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
    button->setMinimumSize(110, 32);
    return button;
}

QLabel* LargeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    // Scales the inherited size instead of fixing one: a 10 point font becomes 14 point.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    label->setWordWrap(true);
    label->setMargin(1);
    return label;
}

} // namespace

TFrameAutoKalibracja::TFrameAutoKalibracja(QWidget* owner)
    : TLogicWindowShell("TFrameAutoKalibracja", TKind::Frame, owner) {
    // The strip on the calibration tab is low: everything sits close.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    auto* buttons = new QHBoxLayout;
    ButtonStart = Attach(PanelButton(this, "ButtonStart", "202", "202_H", QColor(0, 128, 0)));
    ButtonStop = Attach(PanelButton(this, "ButtonStop", "203", "203_H", QColor(200, 0, 0)));
    LabelStatusKalibracji = LargeLabel(this, "LabelStatusKalibracji");
    buttons->addWidget(ButtonStart);
    buttons->addWidget(ButtonStop);
    // The stretch of 1 gives the status line the width that the buttons leave over.
    buttons->addWidget(LabelStatusKalibracji, 1);
    layout->addLayout(buttons);

    // The option has a frame of its own because the logic takes it as one widget and shows it on a
    // bind.
    PanelOpcji = new QFrame(this);
    PanelOpcji->setObjectName(QStringLiteral("PanelOpcji"));
    auto* options = new QHBoxLayout(PanelOpcji);
    options->setContentsMargins(0, 0, 0, 0);
    // The box is created without text; its caption is the separate label beside it, which can be
    // translated.
    CheckBoxWszystkieWtrJedn = new QCheckBox(PanelOpcji);
    CheckBoxWszystkieWtrJedn->setObjectName(QStringLiteral("CheckBoxWszystkieWtrJedn"));
    LabelWszystkieWtrJedn = Attach(new TIlxVarkLabel(PanelOpcji));
    LabelWszystkieWtrJedn->setObjectName(QStringLiteral("LabelWszystkieWtrJedn"));
    LabelWszystkieWtrJedn->SetCaptionTranslate("210");
    LabelWszystkieWtrJedn->setBuddy(CheckBoxWszystkieWtrJedn);
    options->addWidget(CheckBoxWszystkieWtrJedn);
    options->addWidget(LabelWszystkieWtrJedn, 1);
    layout->addWidget(PanelOpcji);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // This range holds only until a run starts: the logic then sets it to the step count less one,
    // so 12 steps give 0 to 11.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    LabelInfoKalibracji = LargeLabel(this, "LabelInfoKalibracji");
    LabelInfoKalibracji->setAlignment(Qt::AlignCenter);
    layout->addWidget(LabelInfoKalibracji);
    // Takes up spare height below the info line, so the rows stay together at the top.
    layout->addStretch(1);

    TGuiAutoKalibracja& logic = GetGuiLogic();
    logic.SetTranslator(&LangTranslator);
    // The info label goes first and the status label second; both are QLabel pointers, so the
    // compiler would not notice a swap.
    logic.SetStatusControls(LabelInfoKalibracji, LabelStatusKalibracji, ProgressBar1);
    logic.SetButtons(ButtonStart, ButtonStop);
    logic.SetOptionControls(CheckBoxWszystkieWtrJedn, PanelOpcji);
}

TFrameAutoKalibracja::~TFrameAutoKalibracja() = default;

void TFrameAutoKalibracja::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    TGuiAutoKalibracja& logic = GetGuiLogic();
    // Without a source, or when it returns nullopt, the logic keeps the points it has. An empty
    // list is a value too and is passed on.
    if (std::optional<std::vector<TLibPunktNaLinii*>> points =
            multiplierPoints_ ? multiplierPoints_() : std::nullopt) {
        logic.SetMultiplierPoints(std::move(*points));
    }
}
