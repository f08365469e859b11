/*
 * Fills the controller information window and paints its register grid cell by cell. The bind
 * looks up the service time, writes the serial number and this PC's code and sizes the grid. The
 * register rows and the times since the last connection wait for a connection: OnConnected raises
 * a flag, and the next Process fills them and lowers it. FillRegister stores a kind for each row
 * it fills, from which OnDrawCell picks the colours. The labels and the grid have to be handed
 * over before the bind, since it writes to them.
 */
#include "TGuiInfoOSter.h"

#include "Exception.h"
#include "ParamNumbers.h"
#include "PcIdentity.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v2.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr int kFixedRow = 0;
// FillRegister stores one of these kinds per row, and OnDrawCell turns it into a colour.
constexpr std::uint8_t kKindNone = 0;
constexpr std::uint8_t kKindLastConnection = 1;
constexpr std::uint8_t kKindFirstConnection = 2;
constexpr std::uint8_t kKindFirstModification = 3;
constexpr std::uint8_t kKindUnknownModification = 4;
constexpr std::uint8_t kKindModification = 5;

const char* const kHeaderKeys[] = {"1120", "1121", "1122", "1123"};
// First-column captions of rows 1 to 9.
const char* const kRowKeys[] = {"1151", "1152", "1150", "1154", "1155", "1156", "1157", "1158", "1153"};

int Whole(double value) {
    return static_cast<int>(std::trunc(value));
}

// Only the low byte is kept, so the result has two digits whatever the value: 10 gives "0A" and
// 300 (0x12C) gives "2C".
QString Hex2(int value) {
    return QString::asprintf("%02X", static_cast<unsigned>(value) & 0xFFu);
}

/// Hands the painting of every cell to the logic.
class CellPainter final : public QStyledItemDelegate {
public:
    CellPainter(TGuiInfoOSter& logic, QObject* parent) : QStyledItemDelegate(parent), logic_(logic) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // OnDrawCell changes the pen and the font of a painter that the view goes on using for
        // other cells.
        painter->save();
        logic_.OnDrawCell(*painter, index.column(), index.row(), option.rect);
        painter->restore();
    }

private:
    TGuiInfoOSter& logic_;
};

} // namespace

TGuiInfoOSter::TGuiInfoOSter() {
    Subscribe();
}

TGuiInfoOSter::~TGuiInfoOSter() {
    // The application object may be absent now or may have been absent at construction. A
    // subscription that was made has to be removed, or the event would keep pointing at a
    // destroyed object.
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji(); application != nullptr && subscribed_) {
        application->OnConnected.Remove(this, &TGuiInfoOSter::OnConnected);
    }
}

void TGuiInfoOSter::Subscribe() {
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnConnected.Add(this, &TGuiInfoOSter::OnConnected);
        subscribed_ = true;
    }
}

void TGuiInfoOSter::SetPetrolLabels(QLabel* hours, QLabel* minutes, QLabel* seconds) {
    petrol_ = {hours, minutes, seconds};
}

void TGuiInfoOSter::SetGasLabels(QLabel* hours, QLabel* minutes, QLabel* seconds) {
    gas_ = {hours, minutes, seconds};
}

void TGuiInfoOSter::SetServiceLabels(QLabel* hours, QLabel* minutes, QLabel* seconds) {
    service_ = {hours, minutes, seconds};
}

void TGuiInfoOSter::SetGrid(QTableWidget* grid) {
    grid_ = grid;
    if (grid_ == nullptr) {
        return;
    }
    // The view does not take ownership of a delegate; the grid deletes it as its parent. The
    // delegate holds a reference to this logic, which therefore has to exist as long as the grid
    // paints.
    grid_->setItemDelegate(new CellPainter(*this, grid_));
    // Measured once, at the handover: LayOutRegister scales against these two values, so the grid
    // must have its design size by now.
    designWidth_ = grid_->width();
    designRowHeight_ = grid_->verticalHeader()->defaultSectionSize();
}

void TGuiInfoOSter::SetIdentityLabels(QLabel* serialNumber, QLabel* pcCode) {
    serialNumber_ = serialNumber;
    pcCode_ = pcCode;
}

// The first connection and the first modification share a colour. An unlisted kind gives an
// invalid QColor, and OnDrawCell does not ask for the colour of kKindNone.
QColor TGuiInfoOSter::KindColour(int kind) {
    switch (kind) {
    case kKindLastConnection:
        return {0x00, 0x80, 0x00}; // green
    case kKindFirstConnection:
    case kKindFirstModification:
        return {0x00, 0x00, 0x80}; // navy
    case kKindUnknownModification:
        return {0xFF, 0x00, 0x00}; // red
    case kKindModification:
        return {0x00, 0x00, 0xFF}; // blue
    default:
        return {};
    }
}

// The high and low halves are written as four hex digits each: 0x0012ABCD gives "0012-ABCD". These
// nine characters and the terminator fit the buffer.
std::string TGuiInfoOSter::PcCodeText(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(code >> 16),
                  static_cast<unsigned>(code & 0xFFFFu));
    return text;
}

// ---------------------------------------------------------------------------------------------
// Binding

void TGuiInfoOSter::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TGuiLogic::SetVirtualVark(std::move(model));
    serviceTime_ = ScalarParamOf(model_.get(), Par_Sterownik_CzasPrzegladu);

    QString serial;
    TAVirtualVarkScalarParam* serialNumber = nullptr;
    if (model_ && model_->GetScalarParam(Par_Sterownik_NumerSeryjny, serialNumber)) {
        // At most 16 values are read as hex pairs, and 255 ends the number early: 18, 52, 255
        // gives "1234". Without a model the text stays empty and so clears what an earlier bind
        // wrote.
        for (int i = 0; i < 16 && i < serialNumber->GetCount(); ++i) {
            const int value = Whole(serialNumber->GetValueAt(static_cast<unsigned>(i)));
            if (value == 255) {
                break;
            }
            serial += Hex2(value);
        }
    }
    if (serialNumber_ != nullptr) {
        serialNumber_->setText(serial);
    }

    LayOutRegister();

    // Having no model is accepted, but one that is not a TVark_v2 is refused. By then the service
    // time, serial number and register layout are already set, while the PC code is not.
    if (model_ && ModelAs<TVark_v2>(model_.get()) == nullptr) {
        throw Exception(kBindFailure);
    }
    if (pcCode_ != nullptr) {
        pcCode_->setText(QString::fromStdString(PcCodeText(GetSystemVolumeCode())));
    }
}

void TGuiInfoOSter::LayOutRegister() {
    if (grid_ == nullptr) {
        return;
    }
    // The ratio of the present to the design width scales the rows and the first three columns; a
    // design width of 0 falls back to 1.
    const double scale = designWidth_ > 0 ? static_cast<double>(grid_->width()) / designWidth_ : 1.0;
    // The row height also follows the screen's resolution, with 96 dpi as the base: 20 pixels at
    // scale 1 become 25 at 120 dpi.
    grid_->verticalHeader()->setDefaultSectionSize(
        Whole(designRowHeight_ * scale * grid_->logicalDpiY() / 96.0));
    int used = 0;
    const double shares[] = {0.46, 0.2, 0.16};
    for (int column = 0; column < 3; ++column) {
        const int width = Whole(scale * shares[column] * designWidth_ - 2);
        grid_->setColumnWidth(column, width);
        used += width;
    }
    // The last column takes the rest, which also absorbs what truncation cut off. With a design
    // and present width of 412, the first three get 187, 80 and 63, and this one 412 - 330 - 7 =
    // 75.
    grid_->setColumnWidth(3, grid_->width() - used - 7);
    for (int column = 0; column < kColumns; ++column) {
        grid_->setItem(kFixedRow, column,
                       new QTableWidgetItem(QString::fromStdString(::Translate(kHeaderKeys[column]))));
    }
    for (int row = 1; row < kRows; ++row) {
        grid_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(::Translate(kRowKeys[row - 1]))));
    }
}

// ---------------------------------------------------------------------------------------------
// Refreshing

void TGuiInfoOSter::TReadout::Show(std::int32_t h, std::int32_t m, std::int32_t s) const {
    // Only a time that is zero throughout is shown as blank; 0 h 5 min 0 s appears as 0, 5 and 0.
    const bool none = h == 0 && m == 0 && s == 0;
    for (const auto& [label, value] : {std::pair{hours, h}, std::pair{minutes, m}, std::pair{seconds, s}}) {
        if (label != nullptr) {
            label->setText(none ? QString() : QString::number(value));
        }
    }
}

void TGuiInfoOSter::Process() {
    // The values run from seconds at index 1 to hours at index 3, so they are read backwards.
    // redrawAll_ forces the labels to be written once even when no change is reported.
    if (serviceTime_ != nullptr && (serviceTime_->IsChanged() || redrawAll_)) {
        service_.Show(Whole(serviceTime_->GetValueAt(3)), Whole(serviceTime_->GetValueAt(2)),
                      Whole(serviceTime_->GetValueAt(1)));
    }
    redrawAll_ = false;
    if (!connected_) {
        return;
    }
    // Lowered before the reading starts, so one connection leads to one fill. The register is
    // filled even when the controller logic is of another kind and gives no times.
    connected_ = false;
    auto* generation2 = ModelAs<TVark_v2>(model_.get());
    if (auto* logic = generation2 != nullptr
                          ? LogicAs<TKontrolerVark_v2>(generation2->GetControllerLogic())
                          : nullptr) {
        std::int32_t h = 0;
        std::int32_t m = 0;
        std::int32_t s = 0;
        logic->GetPetrolTimeSinceLastConnection(h, m, s);
        petrol_.Show(h, m, s);
        logic->GetGasTimeSinceLastConnection(h, m, s);
        gas_.Show(h, m, s);
    }
    FillRegister();
}

// Nothing is read here; several connections before the next Process end in a single fill.
void TGuiInfoOSter::OnConnected(void* /*sender*/) {
    connected_ = true;
}

void TGuiInfoOSter::FillRegister() {
    if (!model_ || grid_ == nullptr) {
        return;
    }
    TAVirtualVarkScalarParam* reset = nullptr;
    const bool areaWasReset =
        model_->GetScalarParam(Par_Sterownik_BylBladObszaruInfo, reset) && reset->GetValue() == 1;
    // The entries stand in the order of the captions in kRowKeys, so the two lists have to be
    // changed together: with every parameter present, 612 lands in row 1 and 615 in row 9.
    const struct {
        int number;
        bool unknownAfterReset;
        std::uint8_t kind;
    } entries[] = {
        {612, true, kKindFirstConnection},      {614, true, kKindFirstModification},
        {613, false, kKindLastConnection},      {620, false, kKindModification},
        {621, false, kKindModification},        {622, false, kKindModification},
        {623, false, kKindModification},        {624, false, kKindModification},
        {615, false, kKindUnknownModification},
    };
    int row = 1;
    for (const auto& entry : entries) {
        if (!model_->HasParam(entry.number) || row >= kRows) {
            continue;
        }
        FillRow(entry.unknownAfterReset && areaWasReset ? -1 : entry.number, row, grid_);
        rowKinds_.at(static_cast<std::size_t>(row)) = entry.kind;
        ++row;
    }
    // The kinds are kept outside the table's items, so a changed kind causes no repaint by itself.
    grid_->viewport()->update();
}

void TGuiInfoOSter::FillRow(int number, int row, QTableWidget* grid) {
    // The table takes ownership of each item and deletes the one it replaces, so rows can be
    // filled again and again.
    const auto setCell = [grid, row](int column, const QString& text) {
        grid->setItem(row, column, new QTableWidgetItem(text));
    };
    TAVirtualVarkScalarParam* area = nullptr;
    if (number <= 0 || !model_ || !model_->GetScalarParam(number, area)) {
        for (int column = 1; column < kColumns; ++column) {
            setCell(column, QStringLiteral("???"));
        }
        return;
    }
    // Emptied before the date is checked, so an entry whose year, month and day are all 0 leaves
    // no old text behind. OnDrawCell relies on that empty date cell.
    for (int column = 1; column < kColumns; ++column) {
        setCell(column, QString());
    }
    const auto value = [area](unsigned index) { return Whole(area->GetValueAt(index)); };
    if (value(0) == 0 && value(1) == 0 && value(2) == 0) {
        return;
    }
    setCell(1, QString::asprintf("%04d-%02d-%02d", value(0), value(1), value(2)));
    setCell(2, QString::asprintf("%02d:%02d:%02d", value(3), value(4), value(5)));
    // The code is stored lowest byte first: 0xCD, 0xAB, 0x12, 0x00 at indexes 6 to 9 give
    // "0012-ABCD", the same form as PcCodeText, so the two can be compared by eye.
    setCell(3, Hex2(value(9)) + Hex2(value(8)) + "-" + Hex2(value(7)) + Hex2(value(6)));
}

// ---------------------------------------------------------------------------------------------
// Painting

void TGuiInfoOSter::OnDrawCell(QPainter& painter, int column, int row, const QRect& rect) {
    if (grid_ == nullptr) {
        return;
    }
    const QPalette& palette = grid_->palette();
    QRect area = rect;
    QColor brush = palette.color(QPalette::Base);
    QColor pen = palette.color(QPalette::Text);
    QFont font = grid_->font();
    if (row == kFixedRow) {
        area = rect.adjusted(1, 1, -1, -1);
        brush = palette.color(QPalette::Button);
        font.setBold(true);
    } else {
        const std::uint8_t kind = rowKinds_.at(static_cast<std::size_t>(row));
        const QTableWidgetItem* date = grid_->item(row, 1);
        // The row of an unknown modification turns red only when its date cell has text; the other
        // kinds are coloured even when their cells are empty.
        const bool coloured = kind != kKindNone && (kind != kKindUnknownModification ||
                                                    (date != nullptr && !date->text().isEmpty()));
        if (coloured) {
            brush = KindColour(kind);
            pen = KindColour(kind);
        }
        if (column == 0) {
            pen = Qt::white; // white text on the coloured field
        } else {
            brush = Qt::white; // coloured text on white
        }
    }
    painter.fillRect(area, brush);
    const QTableWidgetItem* item = grid_->item(row, column);
    const QString text = item != nullptr ? item->text() : QString();
    painter.setFont(font);
    painter.setPen(pen);
    const QFontMetrics metrics(font);
    // Centres the text by hand: in a cell that starts at 10 and is 100 wide, a text of 40 starts
    // at 10 + 50 - 20 = 40. The rectangle below is one pixel wider than the text, as a small
    // reserve against clipping.
    const int left = area.left() + area.width() / 2 - metrics.horizontalAdvance(text) / 2;
    const int top = area.top() + area.height() / 2 - metrics.height() / 2;
    painter.drawText(QRect(left, top, metrics.horizontalAdvance(text) + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
}
