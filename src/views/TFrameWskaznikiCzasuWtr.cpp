/*
 * Lays out the injection times of eight cylinders as rows of fixed pixel geometry, petrol beside
 * gas, and keeps the displays in step with the bound model. The constructor measures the fonts
 * once, derives a single set of column places from them and builds each row with those places, so
 * that the columns line up. HandControlsTo reads the arrays the constructor filled and passes
 * boxes and names to the indicators logic. BindWindow keeps the model and chooses the pace of the
 * values, and each later refresh asks the live watch whether the displays must change between
 * shown and blank.
 */
#include "TFrameWskaznikiCzasuWtr.h"

#include "FormatFloat.h"
#include "ParamNumbers.h"
#include "TCaptionOnLineStyle.h"
#include "TColorQt.h"
#include "TGuiWskazniki.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TIlxVirtualVarkSource.h"
#include "Translate.h"
#include "ViewHelpers.h"

#include <QFontMetrics>
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Pixels. By design a row holds the petrol box from 25, the petrol value from 40 to 75, the gas
// name from 80 to 104, the gas box from 105 and the gas value from 120 to 155, all inside 161.
constexpr int kRowWidth = 161;
constexpr int kRowHeight = 16;
constexpr int kBoxSide = 13;
constexpr int kDesignPetrolBoxLeft = 25;
constexpr int kDesignPetrolValueLeft = 40;
constexpr int kDesignValueWidth = 35;
constexpr int kDesignGasNameRight = 104;
constexpr int kDesignGasNameWidth = 24;
constexpr int kDesignGasBoxLeft = 105;
constexpr int kDesignGasValueLeft = 120;
// A TColor keeps blue in its high byte and red in its low one: 16711680 is 0xFF0000, full blue,
// and 8388608 is 0x800000, half blue.
constexpr TColor kBlue = 16711680;
constexpr TColor kGreen = 32768;
constexpr TColor kNavy = 8388608;
// The sections serve positive, negative and zero values in turn, each with one decimal.
const char* const kTimeFormat = "0.0;-0.0;0.0";

} // namespace

TFrameWskaznikiCzasuWtr::TFrameWskaznikiCzasuWtr(QWidget* owner)
    : TProgramWindowShell("TFrameWskaznikiCzasuWtr", TKind::Frame, owner) {
    resize(165, 433);
    // The frame fills the panel that hosts it.
    if (owner != nullptr && owner->layout() != nullptr) {
        owner->layout()->addWidget(this);
    }
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    GroupBoxPanelWtr = Attach(new TIlxVarkGroupBox(this));
    GroupBoxPanelWtr->setObjectName("GroupBoxPanelWtr");
    GroupBoxPanelWtr->setTitle(QStringLiteral("CZAS WTRYSKU  [ms]"));
    GroupBoxPanelWtr->setFont(BoldFont(*GroupBoxPanelWtr, 11));
    GroupBoxPanelWtr->SetCaptionTranslate("610");
    // It stands in the indicator column, and looks as the column's other groups do.
    TCaptionOnLineStyle::Apply(*GroupBoxPanelWtr);
    frameLayout->addWidget(GroupBoxPanelWtr);
    auto* groupLayout = new QVBoxLayout(GroupBoxPanelWtr);
    groupLayout->setContentsMargins(1, 0, 1, 0);
    groupLayout->setSpacing(0);

    // Room for the widest time, 99.0 ms, in the values' font: a time of 10 ms or more keeps
    // its first digit. Where the design places leave too little room for it, the row packs
    // its names, boxes and values closer.
    const int valueWidth =
        std::max(kDesignValueWidth,
                 QFontMetrics(BoldFont(*GroupBoxPanelWtr, 17))
                         .horizontalAdvance(QString::fromStdString(FormatFloat(kTimeFormat, 99.0))) +
                     1);
    // The design places stay in force as long as 35 pixels hold the widest time.
    int petrolValueLeft = kDesignPetrolValueLeft;
    int gasNameRight = kDesignGasNameRight;
    int gasBoxLeft = kDesignGasBoxLeft;
    int gasValueLeft = kDesignGasValueLeft;
    // Packing example: with values 42 wide and a gas name of 21, the petrol value starts at 38,
    // the gas name ends at 38 + 42 + 1 + 21 = 102, the gas box starts at 103 and the gas value at
    // 116. The row then needs 159 and keeps its 161.
    if (valueWidth > kDesignValueWidth) {
        const int gasNameWidth =
            QFontMetrics(BoldFont(*GroupBoxPanelWtr, 13)).horizontalAdvance(QStringLiteral("G8")) + 1;
        petrolValueLeft = kDesignPetrolBoxLeft + kBoxSide;
        gasNameRight = petrolValueLeft + valueWidth + 1 + gasNameWidth;
        gasBoxLeft = gasNameRight + 1;
        gasValueLeft = gasBoxLeft + kBoxSide;
    }
    // The row grows only when the packed columns pass 161: values 50 wide put the gas value at
    // 124, so the row becomes 175.
    const int rowWidth = std::max(kRowWidth, gasValueLeft + valueWidth + 1);
    // The name may not reach back over the petrol value. By design the gap is 104 - 76 = 28 and
    // the name takes its 24; in a packed row the gap is just the measured name width.
    const int gasNameSpan = std::min(kDesignGasNameWidth, gasNameRight - (petrolValueLeft + valueWidth + 1));

    PanelNapisy = new QFrame(GroupBoxPanelWtr);
    PanelNapisy->setObjectName("PanelNapisy");
    PanelNapisy->setFixedSize(rowWidth, 14);
    groupLayout->addWidget(PanelNapisy);
    const auto heading = [this](const char* name, const char* caption, const char* key, const char* hintKey,
                                TColor color, int left, int width) {
        auto* label = Attach(new TIlxVarkLabel(PanelNapisy));
        label->setObjectName(QLatin1String(name));
        label->setText(QString::fromUtf8(caption));
        label->setGeometry(left, 0, width, 14);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(BoldFont(*label, 11));
        SetFontColor(*label, color);
        label->setCursor(Qt::PointingHandCursor);
        label->SetShowHint(true);
        label->SetHintTranslate(hintKey);
        label->SetCaptionTranslate(key);
        return label;
    };
    // The headings keep these places when the columns below are packed: petrol from 3 to 81, gas
    // from 85 to 160.
    LabelB0 = heading("LabelB0", "Benzyny", "611_V0", "611_H1", kBlue, 3, 78);
    LabelG0 = heading("LabelG0", "Gazu", "612_V0", "612_H1", kGreen, 85, 75);

    PanelCzasWtr = new QFrame(GroupBoxPanelWtr);
    PanelCzasWtr->setObjectName("PanelCzasWtr");
    // Eight rows of 16 take 128 of these 130 pixels; a change of the row height or the number of
    // cylinders has to change this too.
    PanelCzasWtr->setFixedSize(rowWidth, 130);
    groupLayout->addWidget(PanelCzasWtr);
    // The stretch takes the spare height, so that headings and rows stay together at the top.
    groupLayout->addStretch();

    // k counts from 1 for object names, captions and translation keys; i counts from 0 for the
    // arrays.
    for (int k = 1; k <= kCylinders; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        auto* row = Attach(new TIlxVarkPanel(PanelCzasWtr));
        row->setObjectName(QStringLiteral("IlxVarkPanelCzasWtr%1").arg(k));
        row->setFrameStyle(QFrame::NoFrame);
        row->setGeometry(0, kRowHeight * (k - 1), rowWidth, kRowHeight);
        // The row carries the petrol parameter of its cylinder. The numbers must run on without
        // gaps, as cylinder 3 is reached by adding 2 to that of cylinder 1; the same holds for gas
        // below.
        row->SetParameterNumber(Par_Wtrysk_CzasWtrBenz1 + k - 1);
        IlxVarkPanelCzasWtr[i] = row;
        const auto name = [row](const char* prefix, int kk, const char* key, const char* hintKey,
                                TColor color, int left, int width) {
            auto* label = new TIlxVarkLabel(row);
            label->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(kk));
            // The sixth character of the prefix is the letter shown: "LabelB" with 3 gives "B3". A
            // prefix must therefore be "Label" and a letter.
            label->setText(QStringLiteral("%1%2").arg(QLatin1Char(prefix[5])).arg(kk));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setFont(BoldFont(*label, 13));
            // Right-aligned: a wider name grows to the left, never under its check box.
            const int shown = std::max(width, label->fontMetrics().horizontalAdvance(label->text()) + 1);
            // The right edge stays at left + width. For petrol, 6 + 18 = 24: a name 20 wide starts
            // at 4 and still ends before the box at 25.
            label->setGeometry(left + width - shown, 0, shown, kRowHeight);
            SetFontColor(*label, color);
            label->setCursor(Qt::PointingHandCursor);
            label->SetShowHint(true);
            label->SetHintTranslate(hintKey);
            // The key is completed by the cylinder, "611_V" and 3 giving "611_V3"; number 0
            // belongs to the heading.
            label->SetCaptionTranslate(std::string(key) + std::to_string(kk));
            return label;
        };
        const auto box = [this, row](const char* prefix, int kk, const char* hintKey, int left) {
            // The box is not passed to Attach as the labels are; the indicators logic receives it
            // through HandControlsTo.
            auto* checkBox = new TIlxVarkCheckBox(row);
            checkBox->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(kk));
            checkBox->setGeometry(left, 2, 13, 13);
            checkBox->setFocusPolicy(Qt::NoFocus);
            checkBox->setToolTip(QString::fromUtf8("Włącz/Wyłącz charakterystykę"));
            // Box 1 of a column may be grey: every series of the column hidden.
            checkBox->setTristate(kk == 1);
            checkBox->setChecked(true);
            checkBox->SetLang(&LangTranslator);
            checkBox->SetHintTranslate(hintKey);
            return checkBox;
        };
        const auto value = [this, row, valueWidth](int parameter, int left) {
            auto* label = Attach(new TIlxVarkLabelValue(row));
            // Within its row, which shows the digits of the row's font whole.
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setFont(BoldFont(*label, 17));
            // One size, so that a new time lays nothing out anew, and opaque, so that it
            // repaints only itself, not the row and group behind it.
            label->move(left, 0);
            label->SetSteadySize({valueWidth, kRowHeight});
            label->SetOpaqueBackground();
            SetFontColor(*label, kNavy);
            label->SetFloatFormat(kTimeFormat);
            label->SetParameterNumber(parameter);
            return label;
        };
        LabelB[i] = Attach(name("LabelB", k, "611_V", "611_H1", kBlue, 6, 18));
        CheckBoxBenz[i] = box("CheckBoxBenz", k, "611_H2", kDesignPetrolBoxLeft);
        LabelValueBenz[i] = value(Par_Wtrysk_CzasWtrBenz1 + k - 1, petrolValueLeft);
        LabelValueBenz[i]->setObjectName(QStringLiteral("LabelValueBenz%1").arg(k));
        LabelG[i] =
            Attach(name("LabelG", k, "612_V", "612_H1", kGreen, gasNameRight - gasNameSpan, gasNameSpan));
        CheckBoxGaz[i] = box("CheckBoxGaz", k, "612_H2", gasBoxLeft);
        LabelValueGaz[i] = value(Par_Wtrysk_CzasWtrGazu1 + k - 1, gasValueLeft);
        LabelValueGaz[i]->setObjectName(QStringLiteral("LabelValueGaz%1").arg(k));
    }

    // No model is bound yet, so the values start at the live pace until BindWindow decides.
    PaceValues(true);
}

void TFrameWskaznikiCzasuWtr::HandControlsTo(TGuiWskazniki& indicators) {
    std::vector<TIlxVarkCheckBox**> petrol;
    std::vector<TIlxVarkCheckBox**> gas;
    for (std::size_t i = 0; i < kCylinders; ++i) {
        // The address of the array slot goes over, not the pointer in it, so the logic works on
        // this frame's own slots. Position i is cylinder i + 1 in both lists.
        petrol.push_back(&CheckBoxBenz[i]);
        gas.push_back(&CheckBoxGaz[i]);
    }
    indicators.SetInjectionTimeCheckBoxes(petrol, gas);
    // Slot 0 is the column's heading and slot k the name of cylinder k, which is why the loop
    // writes to i + 1.
    TGuiWskazniki::TInjectionLabels petrolLabels{LabelB0};
    TGuiWskazniki::TInjectionLabels gasLabels{LabelG0};
    for (std::size_t i = 0; i < kCylinders; ++i) {
        petrolLabels[i + 1] = LabelB[i];
        gasLabels[i + 1] = LabelG[i];
    }
    indicators.SetInjectionTimeLabels(petrolLabels, gasLabels);
}

void TFrameWskaznikiCzasuWtr::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    // Kept first, because ShowsRecording at the end of this method compares this model with the
    // oscilloscope's recording.
    model_ = model;
    const QString petrolHint = QString::fromStdString(Translate("611_H1"));
    const QString gasHint = QString::fromStdString(Translate("612_H1"));
    for (std::size_t i = 0; i < kCylinders; ++i) {
        LabelValueBenz[i]->setToolTip(petrolHint);
        LabelValueGaz[i]->setToolTip(gasHint);
    }
    PaceValues(!ShowsRecording());
}

void TFrameWskaznikiCzasuWtr::ProcessWindow() {
    // Bound anew at each refresh: the oscilloscope may have come to show another recording, or
    // none, without a new model being bound here.
    live_.Bind(model_, ShowsRecording());
    if (live_.Update()) {
        TLiveValueWatch::ShowCurrent(this, live_.IsCurrent());
    }
}

void TFrameWskaznikiCzasuWtr::PaceValues(bool live) {
    // A live time is shown at a pace a person can read; a recording's time at the cursor
    // follows the technician's hand at once.
    for (std::size_t i = 0; i < kCylinders; ++i) {
        // A pace of 0 shows each new value without delay.
        LabelValueBenz[i]->SetPace(live ? kLivePaceMs : 0);
        LabelValueGaz[i]->SetPace(live ? kLivePaceMs : 0);
    }
}
