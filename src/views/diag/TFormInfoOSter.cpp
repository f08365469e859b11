/*
 * Builds and runs the dialog with the controller's working times, a register table and two
 * identity lines. The constructor creates the controls and hands them to the window's logic
 * object, which fills those not bound to a parameter. After binding, FinishBinding widens the
 * layout to the translated texts and then fits the heights, in that order. On refreshes
 * ProcessWindow turns the petrol and gas times into percentages, recalculated when either time
 * changes or after a rest ends.
 */
#include "TFormInfoOSter.h"

#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TProgramWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kRowTop = 24;
constexpr int kRowStep = 24;
constexpr int kReadoutLeft = 170;
// One step holds a value of 30 pixels, a gap of 2 and a unit of 16, which leaves 2 pixels before
// the next number.
constexpr int kReadoutStep = 50;
constexpr int kCaptionWidth = 160;
constexpr QSize kDesignSize{440, 407};
constexpr int kDesignGridWidth = 432;
constexpr int kDesignGridHeight = 184;
// The identity lines under the register: their design gap, spacing and value width.
constexpr int kIdentityGap = 6;
constexpr int kIdentityStep = 22;
constexpr int kIdentityValueWidth = 220;
// The register's first three columns take these shares of its width, the last the rest.
constexpr double kColumnShares[] = {0.46, 0.2, 0.16};
// With the three shares above this adds up to 1, which lets FitTexts work back from one column's
// need to the width of the whole register.
constexpr double kLastColumnShare = 0.18;
// Room around a cell's text.
constexpr int kCellPadding = 10;

} // namespace

TFormInfoOSter::TFormInfoOSter(QWidget* owner) : TLogicWindowShell("TFormInfoOSter", TKind::Form, owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kDesignSize);

    IlxVarkGroupBox1 = Attach(new TIlxVarkGroupBox(this));
    IlxVarkGroupBox1->setObjectName("IlxVarkGroupBox1");
    IlxVarkGroupBox1->setGeometry(4, 4, 432, 158);
    IlxVarkGroupBox1->SetCaptionTranslate("1110");

    const auto caption = [this](const char* key, int x, int y, int width) {
        auto* label = Attach(new TIlxVarkLabel(IlxVarkGroupBox1));
        label->setGeometry(x, y, width, 20);
        label->SetCaptionTranslate(key);
        return label;
    };
    // The five readouts of three numbers (hours, minutes, seconds), each number followed by
    // its unit; the totals are bound to their parameters, the others set by the logic.
    const struct {
        const char* caption;
        int parameter;
        TIlxVarkLabelValue** labels[3];
        const char* names[3];
    } readouts[] = {
        {"1111",
         600,
         {&IlxVarkLabelValue1, &IlxVarkLabelValue2, &IlxVarkLabelValue3},
         {"IlxVarkLabelValue1", "IlxVarkLabelValue2", "IlxVarkLabelValue3"}},
        {"1112",
         0,
         {&LabelCzasBenzH, &LabelCzasBenzM, &LabelCzasBenzS},
         {"LabelCzasBenzH", "LabelCzasBenzM", "LabelCzasBenzS"}},
        {"1113",
         601,
         {&IlxVarkLabelValue7, &IlxVarkLabelValue8, &IlxVarkLabelValue9},
         {"IlxVarkLabelValue7", "IlxVarkLabelValue8", "IlxVarkLabelValue9"}},
        {"1114",
         0,
         {&LabelCzasGazH, &LabelCzasGazM, &LabelCzasGazS},
         {"LabelCzasGazH", "LabelCzasGazM", "LabelCzasGazS"}},
        {"1115",
         0,
         {&LabelCzasPrzegladuH, &LabelCzasPrzegladuM, &LabelCzasPrzegladuS},
         {"LabelCzasPrzegladuH", "LabelCzasPrzegladuM", "LabelCzasPrzegladuS"}},
    };
    const char* const units[] = {"1117", "1118", "1119"};
    for (int row = 0; row < 5; ++row) {
        const auto& readout = readouts[row];
        const int y = kRowTop + row * kRowStep;
        rowCaptions_[static_cast<std::size_t>(row)] = caption(readout.caption, 8, y, kCaptionWidth);
        for (int i = 0; i < 3; ++i) {
            auto* value = Attach(new TIlxVarkLabelValue(IlxVarkGroupBox1));
            value->setObjectName(QLatin1String(readout.names[i]));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setGeometry(kReadoutLeft + i * kReadoutStep, y, 30, 20);
            value->setText(QString());
            // A parameter number of 0 marks a row whose labels the logic fills in itself.
            if (readout.parameter > 0) {
                value->SetFloatFormat("0;-0;0");
                value->SetParameterNumber(readout.parameter);
                // The scalars run opposite to the labels: i = 0, 1, 2 takes scalar 3, 2, 1. Scalar
                // 0 is not shown here; ProcessWindow reads it for the shares.
                value->SetParameterScalarIndex(3 - i);
            }
            *readout.labels[i] = value;
            (void)caption(units[i], kReadoutLeft + i * kReadoutStep + 32, y, 16);
        }
    }

    LabelPercentTimeBenz = new QLabel(IlxVarkGroupBox1);
    LabelPercentTimeBenz->setObjectName("LabelPercentTimeBenz");
    LabelPercentTimeBenz->setGeometry(kReadoutLeft + 3 * kReadoutStep + 10, kRowTop, 60, 20);
    LabelPercentTimeGaz = new QLabel(IlxVarkGroupBox1);
    LabelPercentTimeGaz->setObjectName("LabelPercentTimeGaz");
    LabelPercentTimeGaz->setGeometry(kReadoutLeft + 3 * kReadoutStep + 10, kRowTop + 2 * kRowStep, 60, 20);

    IlxVarkBitBtn1 = Attach(new TIlxVarkBitBtn(IlxVarkGroupBox1));
    IlxVarkBitBtn1->setObjectName("IlxVarkBitBtn1");
    IlxVarkBitBtn1->SetSendCommandOnClick(false);
    IlxVarkBitBtn1->SetCaptionTranslate("1116");
    IlxVarkBitBtn1->setGeometry(kReadoutLeft + 3 * kReadoutStep + 10, kRowTop + 4 * kRowStep - 3, 80, 26);
    connect(IlxVarkBitBtn1, &QPushButton::clicked, this, [this] { IlxVarkBitBtn1Click(); });

    StringGrid1 = new QTableWidget(TGuiInfoOSter::kRows, TGuiInfoOSter::kColumns, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setGeometry(4, 168, kDesignGridWidth, 184);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    // Without scroll bars a row beyond the bottom edge could not be reached, so FitRegister has to
    // make the table as tall as its rows.
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);

    auto* serialCaption = Attach(new TIlxVarkLabel(this));
    serialCaption->setGeometry(8, 358, 200, 20);
    serialCaption->SetCaptionTranslate("1130");
    LabelNumerSeryjnySter = new QLabel(this);
    LabelNumerSeryjnySter->setObjectName("LabelNumerSeryjnySter");
    LabelNumerSeryjnySter->setGeometry(212, 358, 220, 20);
    auto* pcCaption = Attach(new TIlxVarkLabel(this));
    pcCaption->setGeometry(8, 380, 200, 20);
    pcCaption->SetCaptionTranslate("1131");
    LabelKodKomputera = new QLabel(this);
    LabelKodKomputera->setObjectName("LabelKodKomputera");
    LabelKodKomputera->setGeometry(212, 380, 220, 20);
    // The order matters to FitRegister: captions come first and values second, and within each
    // pair the serial number precedes the computer code.
    identityLines_ = {serialCaption, pcCaption, LabelNumerSeryjnySter, LabelKodKomputera};

    // The logic receives pointers to the labels and the grid, so this has to come after all of
    // them have been created.
    TGuiInfoOSter& logic = GetGuiLogic();
    logic.SetForm(this);
    logic.SetPetrolLabels(LabelCzasBenzH, LabelCzasBenzM, LabelCzasBenzS);
    logic.SetGasLabels(LabelCzasGazH, LabelCzasGazM, LabelCzasGazS);
    logic.SetServiceLabels(LabelCzasPrzegladuH, LabelCzasPrzegladuM, LabelCzasPrzegladuS);
    logic.SetGrid(StringGrid1);
    logic.SetIdentityLabels(LabelNumerSeryjnySter, LabelKodKomputera);
    SetKeepsModel(true);
}

// FitTexts comes first because it sets the widths and puts the window back to its design height.
// FitRegister then measures the final row heights and enlarges the window where they need more
// room.
void TFormInfoOSter::FinishBinding() {
    if (FitTexts()) {
        // The register lays its columns out by its width.
        GetGuiLogic().LayOutRegister();
    }
    FitRegister();
}

void TFormInfoOSter::FitRegister() {
    // The frame takes its width at both the top and the bottom, in addition to the rows.
    int rows = 2 * StringGrid1->frameWidth();
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        rows += StringGrid1->rowHeight(row);
    }
    StringGrid1->resize(StringGrid1->width(), std::max(kDesignGridHeight, rows));
    // QRect's bottom is the last row of pixels inside, hence the + 1. At the design size this
    // gives 168 + 184 + 6 = 358, the place the constructor gave the first identity line.
    const int below = StringGrid1->geometry().bottom() + 1 + kIdentityGap;
    // Sixteen bytes in hexadecimal, each digit as wide as the widest.
    int digit = 0;
    for (const QChar c : QStringLiteral("0123456789ABCDEF")) {
        digit = std::max(digit, LabelNumerSeryjnySter->fontMetrics().horizontalAdvance(c));
    }
    // Two digits for each byte and 2 pixels to spare: digits 8 pixels wide need 32 * 8 + 2 = 258,
    // which exceeds the design width of 220.
    const int valueWidth = std::max(kIdentityValueWidth, 32 * digit + 2);
    for (std::size_t i = 0; i < identityLines_.size(); ++i) {
        QLabel* line = identityLines_[i];
        // Even entries go on the first line and odd ones on the second, so each caption stays
        // level with its value.
        const int top = below + static_cast<int>(i % 2) * kIdentityStep;
        line->setGeometry(line->x(), top, i < 2 ? line->width() : valueWidth, line->height());
    }
    const int right = LabelNumerSeryjnySter->geometry().right() + 1 + kIdentityGap;
    // The window never shrinks below the width FitTexts chose or below its design height. With the
    // design sizes the content needs 358 + 22 + 20 + 6 = 406 pixels, so the height stays at 407.
    setFixedSize(
        std::max(width(), right),
        std::max(kDesignSize.height(), below + kIdentityStep + LabelKodKomputera->height() + kIdentityGap));
}

// Returns whether the register's width changed, which tells FinishBinding to lay its columns out
// again. It can run at every bind, since the widths are worked out afresh from the design sizes.
bool TFormInfoOSter::FitTexts() {
    int widest = kCaptionWidth;
    for (const QLabel* label : rowCaptions_) {
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()) + 2);
    }
    const int extra = widest - kCaptionWidth;
    // Only the difference from the previous fit is applied, so repeated binds do not add up. If
    // the extra width goes from 30 to 10, the controls move back by 20.
    const int shift = extra - captionExtra_;
    // Everything right of the captions moves with their right edge.
    for (QWidget* child : IlxVarkGroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The limit includes the earlier shift, because the first readout now stands there. The
        // row captions at x = 8 lie left of it and stay in place.
        if (shift != 0 && child->x() >= kReadoutLeft + captionExtra_) {
            child->move(child->x() + shift, child->y());
        }
    }
    captionExtra_ = extra;
    for (QLabel* label : rowCaptions_) {
        label->resize(widest, label->height());
    }

    double gridWidth = kDesignGridWidth;
    for (int column = 0; column < StringGrid1->columnCount(); ++column) {
        int need = 0;
        for (int row = 0; row < StringGrid1->rowCount(); ++row) {
            // A cell that has no item yet returns null and asks for no width.
            if (const QTableWidgetItem* item = StringGrid1->item(row, column)) {
                need =
                    std::max(need, StringGrid1->fontMetrics().horizontalAdvance(item->text()) + kCellPadding);
            }
        }
        const double share = column < 3 ? kColumnShares[column] : kLastColumnShare;
        // Finds the register width at which this column's share holds its longest text; the most
        // demanding column decides. A need of 100 in a column with share 0.16 gives 102 / 0.16 =
        // 637.5, rounded up to 638.
        gridWidth = std::max(gridWidth, std::ceil((need + 2) / share));
    }
    const int boxWidth = kDesignGridWidth + extra;
    const int width = std::max(boxWidth, static_cast<int>(gridWidth));
    IlxVarkGroupBox1->resize(width, IlxVarkGroupBox1->height());
    const bool gridResized = width != StringGrid1->width();
    StringGrid1->resize(width, StringGrid1->height());
    // The 8 pixels are the margins of 4 on the left and right of the box and the register.
    setFixedSize(std::max(kDesignSize.width(), width + 8), kDesignSize.height());
    return gridResized;
}

// Looks both times up again for each model. Either may be null, and ProcessWindow then leaves the
// share labels alone.
void TFormInfoOSter::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    petrolTime_ = ScalarParamOf(model.get(), 600);
    gasTime_ = ScalarParamOf(model.get(), Par_Sterownik_CzasPracyGaz);
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("1100")));
}

void TFormInfoOSter::ComputeShares(double petrolSeconds, double gasSeconds, int& petrolShare, int& gasShare) {
    const double total = petrolSeconds + gasSeconds;
    // Rounds to the nearest whole percent, with halves going up, and avoids dividing by a zero
    // total. Petrol 1 and gas 7 give 12.5, so 13, and gas gets the remaining 87; taking the
    // remainder keeps the sum at 100.
    petrolShare =
        total != 0 ? static_cast<int>(std::trunc(std::floor(petrolSeconds / total * 100 + 0.5))) : 0;
    gasShare = 100 - petrolShare;
    // A fuel that ran at all never shows 0 %.
    if (petrolShare == 0 && petrolSeconds > 0) {
        petrolShare = 1;
        gasShare = 99;
    }
    // Reached when petrol rounds to 100, so the percent comes from petrol: times of 999 and 1 give
    // 99 and 1. The correction above leaves gas at 99, so the two cannot both apply.
    if (gasShare == 0 && gasSeconds > 0) {
        gasShare = 1;
        petrolShare -= 1;
    }
}

// Changes made during the rest may no longer be reported as changes, so the next refresh redraws
// the shares regardless.
void TFormInfoOSter::EndRest() {
    GetGuiLogic().EndRest();
    sharesToRedraw_ = true;
}

void TFormInfoOSter::ProcessWindow() {
    // Reading the request also clears it, so it forces a single recalculation and later refreshes
    // depend on the change marks again.
    const bool redraw = std::exchange(sharesToRedraw_, false);
    if (petrolTime_ == nullptr || gasTime_ == nullptr ||
        (!redraw && !petrolTime_->IsChanged() && !gasTime_->IsChanged())) {
        return;
    }
    int petrolShare = 0;
    int gasShare = 0;
    ComputeShares(petrolTime_->GetValueAt(0), gasTime_->GetValueAt(0), petrolShare, gasShare);
    LabelPercentTimeBenz->setText(QString::number(petrolShare) + "[%]");
    LabelPercentTimeGaz->setText(QString::number(gasShare) + "[%]");
}

// Returns 0 without opening the dialog when there is no model or it is not connected.
int TFormInfoOSter::ShowModal() {
    const std::shared_ptr<TAVirtualVark>& model = GetKeptModel();
    if (!model || !model->IsConnected()) {
        return 0;
    }
    return TLogicWindowShell::ShowModal();
}

void TFormInfoOSter::IlxVarkBitBtn1Click() {
    // The callback is optional; while none is set, a click does nothing.
    if (showServiceInterval_) {
        showServiceInterval_();
    }
}
