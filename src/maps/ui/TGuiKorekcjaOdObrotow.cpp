/*
 * Fills a table grid from a shared correction map and the model's parameters, and turns keys,
 * mouse presses and clipboard text into edits of that map, the axes and the lock flags.
 * SetControls comes first, then SetVirtualVark, which builds the extra widgets once and looks up
 * the parameters. From then on Process brings changed parameters into the axes, the lock flags and
 * the operating cell, while OnMapOutputChanged copies map values into texts and colours. Grid row
 * 0 and column 0 hold labels, and map rows count upwards from the bottom grid row, so index
 * conversions flip the row.
 */
#include "TGuiKorekcjaOdObrotow.h"

#include "MessageBoxFlags.h"
#include "ScalarParamOf.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TGuiWykresMap.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v4.h"
#include "TLiveValueWatch.h"
#include "TRpmGridText.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v2.h"
#include "TVark_v7.h"
#include "Translate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

using rpmgrid::kColumns;
using rpmgrid::kRows;

namespace {

constexpr const char* kSection = "FormRPMCorrection";
// The map is one column and one row smaller than the grid, whose first column and first row hold
// the axis labels.
constexpr int kMapColumns = kColumns - 1;
constexpr int kMapRows = kRows - 1;

// Gives the handler only when the number exists in the model and really is a 3D map; a null model,
// an unknown number or another kind of parameter all give null, so callers need just one null
// test.
TAVirtualVarkParamHandler* Map3DOf(TAVirtualVark* model, int number) {
    TAVirtualVarkParamHandler* handler = nullptr;
    return model != nullptr && model->GetParamHandler(number, handler) &&
                   dynamic_cast<TVVPar_template3DMap*>(handler) != nullptr
               ? handler
               : nullptr;
}

// A parameter that the bound model lacks counts as unchanged, which lets Process and CanRestUnseen
// ask without null tests of their own.
bool Changed(const TAVirtualVarkParamHandler* param) {
    return param != nullptr && param->IsChanged();
}

// The labels' small font: bold at 7 points as designed, narrowed first and then made smaller
// only as far as the widest labels need to lie whole in their cells: an injection time in a
// data column, the corner's caption in the rpm column.
QFont SmallHeaderFontFor(QFont font, int columnRoom, int firstColumnRoom, int heightRoom) {
    font.setBold(true);
    const auto fits = [&](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        return metrics.horizontalAdvance(QStringLiteral("25,5")) <= columnRoom &&
               metrics.horizontalAdvance(QStringLiteral("RPM\\[ms]")) <= firstColumnRoom &&
               metrics.height() <= heightRoom;
    };
    // Each size from 7 down to 5 points is tried at six widths, 100 down to 75 percent, before the
    // next smaller size, so 7 points at 75 percent wins over 6.5 points at full width.
    for (double size = 7.0; size >= 5.0; size -= 0.5) {
        font.setPointSizeF(size);
        for (int stretch = 100; stretch >= 75; stretch -= 5) {
            font.setStretch(stretch);
            if (fits(font)) {
                return font;
            }
        }
    }
    // Nothing fitted: the font leaves here at 5 points and 75 percent, the last pair tried, and
    // the labels may be cut.
    return font;
}

} // namespace

// settings_ is declared last in the class, so the other members exist before it receives *this and
// are destroyed after it.
TGuiKorekcjaOdObrotow::TGuiKorekcjaOdObrotow()
    : live_(std::make_unique<TLiveValueWatch>()), settings_("TGuiKorekcjaOdObrotow", *this) {}

// The map and the application object can outlive this grid, so both handlers are taken off here;
// otherwise a later event would call into a destroyed object.
TGuiKorekcjaOdObrotow::~TGuiKorekcjaOdObrotow() {
    if (map_ != nullptr) {
        map_->OnOutputChanged.Remove(this, &TGuiKorekcjaOdObrotow::OnMapOutputChanged);
    }
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnConnected.Remove(this, &TGuiKorekcjaOdObrotow::OnControllerConnected);
    }
}

// Has to run before the first SetVirtualVark, which builds the editor and the menu on the grid
// given here. Until OnFrameResize measures the cells, the labels use the grid's own font.
void TGuiKorekcjaOdObrotow::SetControls(QWidget* frame, QTableWidget* grid, QCheckBox* neighbours,
                                        QCheckBox* showValues, QPushButton* clear) {
    frame_ = frame;
    grid_ = grid;
    if (grid_ != nullptr) {
        headerFont_ = grid_->font();
    }
    neighbours_ = neighbours;
    showValues_ = showValues;
    clear_ = clear;
}

void TGuiKorekcjaOdObrotow::BuildExtraControls() {
    // Set before the grid test, so this method runs once even when there is no grid; the editor
    // and the menu then stay null, and their users test for that.
    initialised_ = true;
    cellColours_.assign(kColumns * kRows, 0);
    cursorColumn_ = 1;
    cursorRow_ = 1;
    if (grid_ == nullptr) {
        return;
    }
    // The editor is a child of the viewport, not of the grid, because visualRect gives viewport
    // coordinates and ShowAxisEditor uses them unchanged.
    axisEditor_ = new QLineEdit(grid_->viewport());
    axisEditor_->setObjectName(QStringLiteral("AxisEditor"));
    axisEditor_->setFrame(false);
    axisEditor_->hide();
    lockMenu_ = new QMenu(grid_);
    lockMenu_->setObjectName(QStringLiteral("LockMenu"));
    turnOnItem_ = lockMenu_->addAction(QString());
    turnOnItem_->setObjectName(QStringLiteral("TurnOnAutoAdaptacje"));
    turnOffItem_ = lockMenu_->addAction(QString());
    turnOffItem_->setObjectName(QStringLiteral("TurnOffAutoAdaptacje"));
    // The grid is the context object of these connections, so Qt drops them when the grid is
    // destroyed.
    QObject::connect(turnOnItem_, &QAction::triggered, grid_, [this] { OnTurnOnAutoAdaptacjeClick(); });
    QObject::connect(turnOffItem_, &QAction::triggered, grid_, [this] { OnTurnOffAutoAdaptacjeClick(); });
    if (showValues_ != nullptr) {
        QObject::connect(showValues_, &QCheckBox::clicked, grid_, [this] { RedrawGrid(); });
    }
    if (clear_ != nullptr) {
        QObject::connect(clear_, &QPushButton::clicked, grid_, [this] { OnClearMapClick(); });
    }
}

void TGuiKorekcjaOdObrotow::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    if (!initialised_) {
        BuildExtraControls();
    }
    if (turnOnItem_ != nullptr) {
        turnOnItem_->setText(QString::fromStdString(::Translate("480_1")));
        turnOffItem_->setText(QString::fromStdString(::Translate("480_2")));
    }
    // The palette itself: the chart's copy is grey while its surface is not being edited.
    palette_ = TGuiWykresMap::MakeCorrectionPalette();
    chartMap_ = correctionMap_ ? correctionMap_() : nullptr;
    if (chartMap_ != nullptr) {
        TEditableMap_v2* map = chartMap_.get();
        if (map_ != nullptr && map_ != map) {
            map_->OnOutputChanged.Remove(this, &TGuiKorekcjaOdObrotow::OnMapOutputChanged);
        }
        map_ = map;
        map_->OnOutputChanged.Add(this, &TGuiKorekcjaOdObrotow::OnMapOutputChanged);
    }
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnConnected.Add(this, &TGuiKorekcjaOdObrotow::OnControllerConnected);
    }
    if (neighbours_ != nullptr) {
        neighbours_->setText(QString::fromStdString(::Translate("481")));
        showValues_->setText(QString::fromStdString(::Translate("482")));
        clear_->setText(QString::fromStdString(::Translate("421")));
        clear_->setToolTip(QString::fromStdString(::Translate("485_H")));
    }
    // The argument is moved away here, so everything below works from model_ and not from model.
    TGuiLogic::SetVirtualVark(std::move(model));
    live_->Bind(model_);
    TAVirtualVark* bound = model_.get();
    ParInjectionTime = ScalarParamOf(bound, 1010);
    ParSpeed = ScalarParamOf(bound, 1030);
    ParTimeTable = ScalarParamOf(bound, 705);
    ParRpmTable = ScalarParamOf(bound, 706);
    ParLockMap = ScalarParamOf(bound, 1230);
    ParDeviation = ScalarParamOf(bound, 807);
    ParDeviationValid = ScalarParamOf(bound, 808);
    ParGasValve = ScalarParamOf(bound, 1310);
    // These two stay null for a model without the 3D maps, which switches off the deviation view
    // in Process and UpdateCursor.
    petrol3D_ = Map3DOf(bound, 1220);
    gas3D_ = Map3DOf(bound, 1221);
    modelV2_ = ModelAs<TVark_v2>(bound);
    modelV7_ = ModelAs<TVark_v7>(bound);
    // A new model has not reported its locks yet. Until Process sees a changed lock map,
    // SetLockFlags refuses to write, because it sends the flags of the whole map and would
    // overwrite the controller's with old ones.
    lockReported_ = false;
    if (turnOnItem_ != nullptr) {
        // The menu offers nothing until the controller has told which cells are locked.
        turnOnItem_->setEnabled(false);
        turnOffItem_->setEnabled(false);
    }

    SetCellText(0, 0, QStringLiteral("RPM\\[ms]"));
    // Flags are stored as [map column][map row], with map row 0 at the bottom of the grid.
    lockFlags_.resize(kColumns, std::array<unsigned char, kRows>{});
    // Default rpm labels, 500 apart and rising upwards. With 14 rows the bottom row 13 gets (14 -
    // 13) * 500 - 500 = 0, row 12 gets 500 and row 1 gets 6000.
    for (int r = 1; r < kRows; ++r) {
        SetCellText(0, r, QString::number((kRows - r) * 500 - 500));
    }
    // A model without an injection time table has no axes to read, so fixed ones are used: times
    // 0, 1, 2 and so on, and rpm points 0, 500, 1000 up to 6000, which match the default labels.
    // UpdateCursor needs them to find its cell.
    if (ParTimeTable == nullptr) {
        injectionTimeAxis_.clear();
        for (int c = 1; c < kColumns; ++c) {
            injectionTimeAxis_.push_back(c - 1);
            SetCellText(c, 0, QString::number(c - 1));
        }
        rpmAxis_.clear();
        for (int k = 0; k < kMapRows; ++k) {
            rpmAxis_.push_back(500.0 * k);
        }
    }
}

void TGuiKorekcjaOdObrotow::Process() {
    // A change only marks the pace here; the cursor moves when the pace says it is due. The 3D
    // maps count only when both are present, since the deviation needs the pair.
    if (Changed(ParInjectionTime) || Changed(ParSpeed) ||
        (petrol3D_ != nullptr && gas3D_ != nullptr && (Changed(petrol3D_) || Changed(gas3D_)))) {
        cursorPace_.Changed();
    }
    // The operating point moves with every live answer: its cell follows at the pace of the
    // live values beside the grid. A link that goes or comes back takes it away or brings it
    // back at once.
    if (live_->Update() || cursorPace_.Due()) {
        UpdateCursor();
    }
    if (Changed(ParTimeTable)) {
        ReadInjectionTimeAxis();
    }
    if (Changed(ParRpmTable)) {
        ReadRpmAxis();
    }
    // The lock map is one flat list, row after row from the lowest rpm: column k of map row j is
    // at j * kMapColumns + k. SetLockFlags writes it back in the same order.
    if (Changed(ParLockMap)) {
        for (int j = 0; j < kMapRows; ++j) {
            for (int k = 0; k < kMapColumns; ++k) {
                lockFlags_[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] =
                    static_cast<unsigned char>(
                        ParLockMap->GetValueAt(static_cast<unsigned>(j * kMapColumns + k)));
            }
        }
        // From here on the flags are the controller's own, so the menu may be offered and
        // SetLockFlags may write.
        lockReported_ = true;
        if (turnOnItem_ != nullptr) {
            turnOnItem_->setEnabled(true);
            turnOffItem_->setEnabled(true);
        }
        RedrawGrid();
    }
    // Once the two flags agree this is skipped, so holding Home costs one redraw at the press and
    // one at the release, not one per refresh.
    if (petrol3D_ != nullptr && gas3D_ != nullptr && homeDown_ != deviationHeld_) {
        deviationHeld_ = homeDown_;
        RedrawGrid();
    }
}

// The operating point and the 3D maps are left out on purpose: EndRest places the cursor anew,
// while a skipped change of an axis or of the locks would leave the stored copies old.
bool TGuiKorekcjaOdObrotow::CanRestUnseen() const {
    return !Changed(ParTimeTable) && !Changed(ParRpmTable) && !Changed(ParLockMap);
}

void TGuiKorekcjaOdObrotow::SaveSettings(TCustomIniFile& ini) {
    ini.beginGroup(QLatin1String(kSection));
    // A missing check box is saved as on, the same default that LoadSettings and the key handling
    // use.
    ini.setValue(QStringLiteral("ChangeNeighbour"), neighbours_ == nullptr || neighbours_->isChecked());
    ini.setValue(QStringLiteral("ShowValues"), ShowsValues());
    ini.endGroup();
}

void TGuiKorekcjaOdObrotow::LoadSettings(TCustomIniFile& ini) {
    ini.beginGroup(QLatin1String(kSection));
    const bool neighbours = ini.value(QStringLiteral("ChangeNeighbour"), true).toBool();
    const bool values = ini.value(QStringLiteral("ShowValues"), true).toBool();
    ini.endGroup();
    if (neighbours_ != nullptr) {
        neighbours_->setChecked(neighbours);
    }
    if (showValues_ != nullptr) {
        showValues_->setChecked(values);
    }
    // setChecked does not emit clicked, so the redraw connected to the check box does not run and
    // has to be asked for here.
    RedrawGrid();
}

void TGuiKorekcjaOdObrotow::OnControllerConnected(void* /*sender*/) {
    RedrawGrid();
}

// Gives null both without a model of this kind and when its controller logic is of another type,
// so axis reads and writes simply do nothing there.
static TKontrolerVark_v4* LogicV4Of(TVark_v2* model) {
    return model != nullptr ? LogicAs<TKontrolerVark_v4>(model->GetControllerLogic()) : nullptr;
}

void TGuiKorekcjaOdObrotow::ReadInjectionTimeAxis() {
    TKontrolerVark_v4* logic = LogicV4Of(modelV2_);
    if (ParTimeTable == nullptr || logic == nullptr) {
        return;
    }
    injectionTimeAxis_ = logic->GetInjectionTimeAxis();
    // Axis point i belongs to grid column i + 1. A longer axis is kept whole, but points beyond
    // the last column get no label.
    for (std::size_t i = 0; i < injectionTimeAxis_.size() && i + 1 < kColumns; ++i) {
        SetCellText(static_cast<int>(i) + 1, 0, rpmgrid::Format(injectionTimeAxis_[i], 1));
    }
}

void TGuiKorekcjaOdObrotow::ReadRpmAxis() {
    TKontrolerVark_v4* logic = LogicV4Of(modelV2_);
    if (ParRpmTable == nullptr || logic == nullptr) {
        return;
    }
    rpmAxis_ = logic->GetRpmAxis();
    for (std::size_t i = 0; i < rpmAxis_.size() && i + 1 < kRows; ++i) {
        // The axis rises while grid rows count downwards: point 0 is labelled in the bottom row 13
        // and point 12 in row 1.
        SetCellText(0, kRows - 1 - static_cast<int>(i), rpmgrid::Format(rpmAxis_[i], 0));
    }
}

void TGuiKorekcjaOdObrotow::UpdateCursor() {
    const double t = ParInjectionTime != nullptr ? ParInjectionTime->GetValue() : 0.0;
    const double n = ParSpeed != nullptr ? ParSpeed->GetValue() : 0.0;
    const int oldColumn = cursorColumn_;
    const int oldRow = cursorRow_;
    const double oldDeviation = deviation_;
    const bool oldDeviationSeen = deviationSeen_;
    (void)live_->Update();
    const bool live = live_->IsCurrent();
    // Column and row 0 are label cells, so 0 stands for no operating point. A stopped engine, a
    // zero injection time and a link that is not current all lead here.
    if (!live || t <= 0.0 || n <= 0.0) {
        cursorColumn_ = 0;
        cursorRow_ = 0;
    } else {
        cursorColumn_ = rpmgrid::CursorColumn(t, injectionTimeAxis_);
        cursorRow_ = rpmgrid::CursorRow(n, rpmAxis_);
    }
    // Starts from zero on each call, so an old deviation does not stay on show once the gas valve
    // closes or the value stops being valid.
    deviation_ = 0.0;
    if (live && modelV7_ != nullptr && petrol3D_ != nullptr && gas3D_ != nullptr && ParGasValve != nullptr &&
        ParGasValve->GetValue() == 1.0 && ParDeviationValid != nullptr &&
        ParDeviationValid->GetValue() == 1.0 && ParDeviation != nullptr) {
        deviationSeen_ = true;
        // Two digits and a sign are the widest text OnFrameResize makes room for, hence the limits
        // of -99 and 99.
        deviation_ = std::clamp(ParDeviation->GetValue(), -99.0, 99.0);
    }
    // A cursor that stays in its cell is not repainted, unless the cell shows a changed
    // deviation (while Home is held).
    const bool deviationShown =
        deviationHeld_ && (deviation_ != oldDeviation || deviationSeen_ != oldDeviationSeen);
    if (cursorColumn_ == oldColumn && cursorRow_ == oldRow && !deviationShown) {
        return;
    }
    // The old cell is repainted as well, or its mark would stay behind; a 0 means there was no
    // such cell.
    if (oldColumn > 0 && oldRow > 0) {
        RedrawCell(oldColumn, oldRow);
    }
    if (cursorColumn_ > 0 && cursorRow_ > 0) {
        RedrawCell(cursorColumn_, cursorRow_);
    }
}

void TGuiKorekcjaOdObrotow::OnMapOutputChanged(void* /*sender*/) {
    if (map_ == nullptr) {
        return;
    }
    // CellColour and this loop both use c + kColumns * r, label cells included, so the list must
    // have the size of the whole grid.
    if (cellColours_.size() != static_cast<std::size_t>(kColumns * kRows)) {
        cellColours_.assign(kColumns * kRows, 0);
    }
    unsigned k = 0;
    // The map's values start at its lowest row, so the walk goes from the bottom grid row up.
    // Index 0 lands in column 1 of row 13, and index kMapColumns in column 1 of row 12.
    for (int r = kRows - 1; r >= 1; --r) {
        for (int c = 1; c < kColumns; ++c) {
            const double v = map_->GetValueByIndex(k++);
            SetCellText(c, r, rpmgrid::Format(v, 0));
            if (!palette_.empty()) {
                cellColours_[static_cast<std::size_t>(c + kColumns * r)] = palette_[static_cast<std::size_t>(
                    TGuiWykresMap::ColourIndexOfValue(palette_, v, map_->GetYMax(), map_->GetYMin()))];
            }
        }
    }
}

void TGuiKorekcjaOdObrotow::OnFrameResize() {
    if (grid_ == nullptr) {
        return;
    }
    const int width = grid_->viewport()->width();
    const int height = grid_->viewport()->height();
    const int first = rpmgrid::FirstColumnWidth(width);
    grid_->setColumnWidth(0, first);
    // Each column takes its share of what is left, so rounding never leaves a gap at the edge: 100
    // pixels for three columns give 100 / 3 = 33, then 67 / 2 = 33, then 34. The rows below are
    // split the same way.
    int rest = width - first;
    for (int i = 1; i < kColumns; ++i) {
        const int w = rest / (kColumns - i);
        grid_->setColumnWidth(i, w);
        rest -= w;
    }
    // The label row is at least 15 pixels high. At a height of 182 an equal share would be 13, so
    // it takes 15 and leaves 167 for the 13 data rows.
    const int top = std::max(height / kRows, 15);
    grid_->setRowHeight(0, top);
    rest = height - top;
    for (int i = 1; i < kRows; ++i) {
        const int h = rest / (kRows - i);
        grid_->setRowHeight(i, h);
        rest -= h;
    }
    QFont font = grid_->font();
    font.setFamily(QStringLiteral("Sans Serif"));
    // The grid's font still carries any narrowing from the last resize, which would spoil the
    // measuring below.
    font.setStretch(QFont::Unstretched);
    const int room = grid_->columnWidth(1) - 4;
    const int roomHigh = grid_->rowHeight(1) - 4;
    int size = 20;
    // Tries 19 points first and 8 last, because the size drops before the measuring. The first
    // size at which both sample texts and the line height fit is taken; at 8 the loop ends whether
    // they fit or not.
    do {
        --size;
        font.setPointSize(size);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(QStringLiteral("-99")) <= room &&
            metrics.horizontalAdvance(QStringLiteral("25,5")) <= room && metrics.height() <= roomHigh) {
            break;
        }
    } while (size > 8);
    // Below the smallest size the numbers are narrowed instead, as far as the widest needs.
    for (int stretch = 95;
         stretch >= 75 && QFontMetrics(font).horizontalAdvance(QStringLiteral("-99")) > room; stretch -= 5) {
        font.setStretch(stretch);
    }
    grid_->setFont(font);
    // The narrowing above looked only at "-99", so "25,5" may still be too wide; only then do the
    // labels get a smaller font of their own.
    headerFont_ = QFontMetrics(font).horizontalAdvance(QStringLiteral("25,5")) > room
                      ? SmallHeaderFontFor(font, room, grid_->columnWidth(0) - 4, grid_->rowHeight(0) - 4)
                      : font;
    // An open editor was placed over the old cell size, so its edit is finished and it closes
    // before the repaint.
    CommitAxisEditor(false);
    RedrawGrid();
}

void TGuiKorekcjaOdObrotow::RedrawGrid() {
    if (grid_ != nullptr) {
        grid_->viewport()->update();
    }
}

void TGuiKorekcjaOdObrotow::RedrawCell(int c, int r) {
    if (grid_ != nullptr) {
        // The model takes row first and then column, the reverse of this class's own (c, r) order.
        grid_->viewport()->update(grid_->visualRect(grid_->model()->index(r, c)));
    }
}

void TGuiKorekcjaOdObrotow::SetCellText(int c, int r, const QString& text) {
    if (grid_ == nullptr) {
        return;
    }
    QTableWidgetItem* item = grid_->item(r, c);
    if (item == nullptr) {
        item = new QTableWidgetItem();
        // Label cells cannot be selected, which keeps them out of the ranges that copying, editing
        // and locking work on.
        item->setFlags(c == 0 || r == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid_->setItem(r, c, item);
    }
    // Unchanged text is left alone, so a map change touches just the cells whose shown number
    // differs.
    if (item->text() != text) {
        item->setText(text);
    }
}

QString TGuiKorekcjaOdObrotow::CellText(int c, int r) const {
    const QTableWidgetItem* item = grid_ != nullptr ? grid_->item(r, c) : nullptr;
    return item != nullptr ? item->text() : QString();
}

TColor TGuiKorekcjaOdObrotow::CellColour(int c, int r) const {
    const auto i = static_cast<std::size_t>(c + kColumns * r);
    return i < cellColours_.size() ? cellColours_[i] : 0;
}

// Label cells and places outside the grid count as unlocked. The row is flipped, so grid row 13
// reads map row 0 and row 1 reads map row 12. Only the value 1 means locked.
bool TGuiKorekcjaOdObrotow::IsLocked(int c, int r) const {
    if (c < 1 || r < 1 || c >= kColumns || r >= kRows || lockFlags_.empty()) {
        return false;
    }
    return lockFlags_[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(kRows - 1 - r)] == 1;
}

bool TGuiKorekcjaOdObrotow::ShowsValues() const {
    return showValues_ == nullptr || showValues_->isChecked();
}

// Joins separate ranges into the one rectangle around them, so cells lying between two ranges are
// included. With nothing selected it gives the current cell, and without one cell (1, 1).
TGuiKorekcjaOdObrotow::TGridRect TGuiKorekcjaOdObrotow::Selection() const {
    if (grid_ == nullptr) {
        return {1, 1, 1, 1};
    }
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    if (ranges.isEmpty()) {
        const int c = std::max(grid_->currentColumn(), 1);
        const int r = std::max(grid_->currentRow(), 1);
        return {c, r, c, r};
    }
    TGridRect rect{ranges[0].leftColumn(), ranges[0].topRow(), ranges[0].rightColumn(),
                   ranges[0].bottomRow()};
    for (const auto& range : ranges) {
        rect.Left = std::min(rect.Left, range.leftColumn());
        rect.Top = std::min(rect.Top, range.topRow());
        rect.Right = std::max(rect.Right, range.rightColumn());
        rect.Bottom = std::max(rect.Bottom, range.bottomRow());
    }
    // Keeps the labels out even when a range starts at row or column 0.
    rect.Left = std::max(rect.Left, 1);
    rect.Top = std::max(rect.Top, 1);
    return rect;
}

void TGuiKorekcjaOdObrotow::SetSelection(const TGridRect& rect) {
    if (grid_ == nullptr) {
        return;
    }
    grid_->clearSelection();
    // NoUpdate moves the current cell without touching the selection, which the next line sets on
    // its own.
    grid_->setCurrentCell(rect.Top, rect.Left, QItemSelectionModel::NoUpdate);
    grid_->setRangeSelected(QTableWidgetSelectionRange(rect.Top, rect.Left, rect.Bottom, rect.Right), true);
}

void TGuiKorekcjaOdObrotow::SelectMapRange(const TGridRect& rect) {
    // Flipping the rows also swaps top and bottom: grid rows 1 to 3 become map rows 14 - 3 - 1 =
    // 10 to 14 - 1 - 1 = 12. The caller has to make sure that map_ is set.
    map_->SelectRange(rect.Left - 1, kRows - rect.Bottom - 1, rect.Right - 1, kRows - rect.Top - 1);
}

// Edits go through the map's own selection: the grid's rectangle is selected there for a moment,
// the edit runs on it, and the chart's points are selected again. The kept pointers must stay
// valid, so an edit may change values but must not replace points.
void TGuiKorekcjaOdObrotow::SelectionEdit(void (*edit)(TEditableMap_v2&, double), double step) {
    if (map_ == nullptr) {
        return;
    }
    // The map chart's own selection survives the edit.
    const std::vector<TEditableMapPoint*> kept = map_->GetSelectedPoints();
    map_->ClearSelection();
    SelectMapRange(Selection());
    edit(*map_, step);
    map_->ClearSelection();
    for (TEditableMapPoint* point : kept) {
        point->Select();
    }
    map_->OnSelectionChanged.Fire(nullptr);
}

bool TGuiKorekcjaOdObrotow::OnGridKeyDown(int key, bool shift, bool ctrl) {
    if (ctrl && key == Qt::Key_C) {
        Copy();
        return true;
    }
    if (ctrl && key == Qt::Key_V) {
        Paste();
        return true;
    }
    if (ctrl && key == Qt::Key_A) {
        SetSelection({1, 1, kColumns - 1, kRows - 1});
        return true;
    }
    // Delete writes zero into the selected cells; the map keeps its points.
    if (key == Qt::Key_Delete) {
        SelectionEdit([](TEditableMap_v2& map, double value) { map.SetSelectedValue(value); }, 0.0);
        return true;
    }
    // Without Ctrl the arrows fall through to the end and return false, so the grid moves its
    // current cell as usual. Shift makes the step 10 instead of 1.
    if (ctrl && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const double step = shift ? 10.0 : 1.0;
        const bool spread = neighbours_ == nullptr || neighbours_->isChecked();
        if (key == Qt::Key_Up) {
            SelectionEdit(
                spread ? [](TEditableMap_v2& map, double d) { map.IncreaseSelectedWithNeighbours(d); }
                       : [](TEditableMap_v2& map, double d) { map.IncreaseSelected(d); },
                step);
        } else {
            SelectionEdit(
                spread ? [](TEditableMap_v2& map, double d) { map.DecreaseSelectedWithNeighbours(d); }
                       : [](TEditableMap_v2& map, double d) { map.DecreaseSelected(d); },
                step);
        }
        return true;
    }
    if (key == Qt::Key_Space) {
        // Jumps to the operating cell. Without one the selection stays, but the key still counts
        // as used.
        if (cursorColumn_ > 0 && cursorRow_ > 0) {
            SetSelection({cursorColumn_, cursorRow_, cursorColumn_, cursorRow_});
        }
        return true;
    }
    // Home serves the deviation view; neither key jumps to the grid's ends.
    return key == Qt::Key_Home || key == Qt::Key_End;
}

// Copies the shown texts, not the map's values, so numbers go out rounded to whole ones. Labels
// are not included, as Selection starts at column and row 1.
void TGuiKorekcjaOdObrotow::Copy() {
    const TGridRect rect = Selection();
    QString text;
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
        for (int c = rect.Left; c <= rect.Right; ++c) {
            text += CellText(c, r);
            if (c != kColumns - 1) {
                text += QLatin1Char('\t');
            }
        }
        text += QLatin1String("\r\n");
    }
    QApplication::clipboard()->setText(text);
}

void TGuiKorekcjaOdObrotow::Paste() {
    if (map_ == nullptr) {
        return;
    }
    const TGridRect rect = Selection();
    const std::vector<QStringList> lines = rpmgrid::SplitBlock(QApplication::clipboard()->text());
    // Every field that lands on a data cell is read before any cell changes.
    std::vector<std::pair<TEditableMapPoint*, double>> cells;
    const std::vector<TEditableMapPoint*> points = map_->GetPoints();
    // The block is laid out from the top left cell of the selection, whose size does not matter.
    // Fields that fall outside the data cells are skipped unread, so bad text there raises no
    // error.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (qsizetype j = 0; j < lines[i].size(); ++j) {
            const int c = rect.Left + static_cast<int>(j);
            const int r = rect.Top + static_cast<int>(i);
            if (c < 1 || c >= kColumns || r < 1 || r >= kRows) {
                continue;
            }
            const std::optional<double> value = rpmgrid::Parse(lines[i][j]);
            // One unreadable field ends the whole paste, and since values are still only collected
            // at this point, the map is untouched.
            if (!value) {
                ShowError(QString::fromStdString(::Translate("487")).arg(lines[i][j]));
                return;
            }
            // The same order as in OnMapOutputChanged: column 1 of row 13 is index 0, and column 1
            // of row 12 is index kMapColumns.
            const auto index = static_cast<std::size_t>((kRows - 1 - r) * kMapColumns + (c - 1));
            if (index < points.size()) {
                cells.emplace_back(points[index], *value);
            }
        }
    }
    if (cells.empty()) {
        return;
    }
    for (const auto& [point, value] : cells) {
        point->SetValue(value);
    }
    map_->NotifyAll();
}

void TGuiKorekcjaOdObrotow::ShowError(const QString& text) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(TDialogBox::Error, text.toStdString(), MB_OK | MB_ICONERROR);
    }
}

bool TGuiKorekcjaOdObrotow::OnGridMouseDown(int c, int r, bool rightButton, QPoint globalPosition) {
    const bool header = c == 0 || r == 0;
    // The first and last point of each axis cannot be edited, because CommitAxisEditor takes its
    // limits from a neighbour on both sides. With 14 rows that leaves rpm rows 2 to 12.
    if (ParTimeTable != nullptr &&
        ((c == 0 && r >= 2 && r <= kRows - 2) || (r == 0 && c >= 2 && c <= kColumns - 2))) {
        ShowAxisEditor(c, r);
    } else if (axisEditor_ != nullptr) {
        CommitAxisEditor(true);
    }
    if (rightButton) {
        // A null position, which for QPoint means (0, 0), opens no menu.
        if (ParLockMap != nullptr && lockMenu_ != nullptr && !globalPosition.isNull()) {
            lockMenu_->popup(globalPosition);
        }
        return true; // a right press leaves the selection as it is
    }
    // A press on a label is kept from the grid, so it does not change the selection; a left press
    // on a data cell goes on to it.
    return header;
}

void TGuiKorekcjaOdObrotow::ShowAxisEditor(int column, int row) {
    if (axisEditor_ == nullptr || grid_ == nullptr) {
        return;
    }
    // Comes before the new cell is noted, because finishing an open edit still needs the old
    // editedColumn_ and editedRow_.
    CommitAxisEditor(true);
    editedColumn_ = column;
    editedRow_ = row;
    const QRect cell = grid_->visualRect(grid_->model()->index(row, column));
    axisEditor_->setGeometry(cell.adjusted(1, 1, -1, -1));
    axisEditor_->setFont(grid_->font());
    axisEditor_->setText(CellText(column, row));
    axisEditor_->selectAll();
    axisEditor_->show();
    axisEditor_->setFocus(Qt::MouseFocusReason);
}

void TGuiKorekcjaOdObrotow::CommitAxisEditor(bool byLeaving) {
    if (axisEditor_ == nullptr || axisEditor_->isHidden()) {
        return;
    }
    // Hidden first, so a further call made while this one is still busy, for example with the
    // error box open, returns at the check above.
    axisEditor_->hide();
    const int c = editedColumn_;
    const int r = editedRow_;
    const QString previous = CellText(c, r);
    const QString typed = axisEditor_->text().trimmed();
    if (typed.isEmpty()) {
        return;
    }
    const std::optional<double> parsed = rpmgrid::Parse(typed);
    if (!parsed) {
        ShowError(QString::fromStdString(::Translate("487")).arg(typed));
        return;
    }
    double v = *parsed;
    // The old value comes from the label. If that cannot be read, the typed value stands in for it
    // and the edit counts as unchanged.
    const double before = rpmgrid::Parse(previous).value_or(v);
    const bool timeLabel = r == 0;
    double lower = 0.0;
    double upper = 0.0;
    // An axis must keep rising, so a point stays at least 0.1 ms or 100 rpm from its neighbours.
    // Between 2.0 and 3.0 ms the limits are 2.1 and 2.9, and a typed 3.4 becomes 2.9. For rpm the
    // smaller neighbour is the row below, r + 1.
    if (timeLabel) {
        lower = rpmgrid::Parse(CellText(c - 1, 0)).value_or(0.0) + 0.1;
        upper = rpmgrid::Parse(CellText(c + 1, 0)).value_or(0.0) - 0.1;
    } else {
        lower = rpmgrid::Parse(CellText(0, r + 1)).value_or(0.0) + 100.0;
        upper = rpmgrid::Parse(CellText(0, r - 1)).value_or(0.0) - 100.0;
    }
    if (lower > upper + 1e-9) {
        // No room between the neighbours: the stored point stays.
        return;
    }
    v = std::clamp(v, lower, upper);
    std::vector<double>& axis = timeLabel ? injectionTimeAxis_ : rpmAxis_;
    const auto point = static_cast<std::size_t>(timeLabel ? c - 1 : kRows - 1 - r);
    // An axis that has not been read yet is empty, so there is no point to change and nothing is
    // written.
    if (point >= axis.size()) {
        return;
    }
    // Clicking through the labels without changing a value sends nothing to the controller.
    if (!byLeaving || std::abs(v - before) >= 1e-9) {
        axis[point] = v;
        if (timeLabel) {
            WriteInjectionTimeAxis();
        } else {
            WriteRpmAxis();
        }
        // The operating cell is found from the axes, so a moved point can put it in another column
        // or row.
        UpdateCursor();
    }
    // The label shows the point the axis holds, never the typed text: the neighbours' bounds
    // are read from the labels.
    SetCellText(c, r, rpmgrid::Format(axis[point], timeLabel ? 1 : 0));
}

void TGuiKorekcjaOdObrotow::WriteInjectionTimeAxis() {
    // The axis is handed over whole, not as one point. Without the matching logic the edit stays
    // in this class's own copy.
    if (TKontrolerVark_v4* logic = LogicV4Of(modelV2_)) {
        logic->SetInjectionTimeAxis(injectionTimeAxis_);
    }
}

void TGuiKorekcjaOdObrotow::WriteRpmAxis() {
    if (TKontrolerVark_v4* logic = LogicV4Of(modelV2_)) {
        logic->SetRpmAxis(rpmAxis_);
    }
}

void TGuiKorekcjaOdObrotow::SetLockFlags(unsigned char flag) {
    if (ParLockMap == nullptr || map_ == nullptr || !lockReported_) {
        return;
    }
    map_->ClearSelection();
    SelectMapRange(Selection());
    // The map's selection turns the grid's rectangle into points that already carry map columns
    // and rows, so no row needs flipping here.
    for (const TEditableMapPoint* point : map_->GetSelectedPoints()) {
        lockFlags_[static_cast<std::size_t>(point->GetColumn())][static_cast<std::size_t>(point->GetRow())] =
            flag;
    }
    // All cells are written, not just the selected ones, which is why the flags must first have
    // come from the controller.
    for (int j = 0; j < kMapRows; ++j) {
        for (int k = 0; k < kMapColumns; ++k) {
            ParLockMap->SetValueAt(static_cast<unsigned>(j * kMapColumns + k),
                                   lockFlags_[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)]);
        }
    }
    RedrawGrid();
}

// A lock flag of 0 leaves the cell open to auto-adaptation and 1 locks it, which is what IsLocked
// tests for.
void TGuiKorekcjaOdObrotow::OnTurnOnAutoAdaptacjeClick() {
    SetLockFlags(0);
}

void TGuiKorekcjaOdObrotow::OnTurnOffAutoAdaptacjeClick() {
    SetLockFlags(1);
}

void TGuiKorekcjaOdObrotow::OnClearMapClick() {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    // No is the default button, so pressing Enter by habit clears nothing. Without a dialog box
    // the question cannot be asked and the map stays as it is.
    if (box != nullptr && box->Show(TDialogBox::Question, ::Translate("486"),
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        if (auto* logic =
                modelV2_ != nullptr ? LogicAs<TKontrolerVark_v2>(modelV2_->GetControllerLogic()) : nullptr) {
            logic->ClearRpmCorrectionMap();
        }
    }
}
