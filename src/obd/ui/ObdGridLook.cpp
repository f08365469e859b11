/*
 * Creates, fills, sizes and paints the grids of the OBD windows, along with their headings and the
 * two pictures laid over them. MakeObdGrid gives a grid its TObdGridDelegate, which paints the
 * cells itself instead of leaving them to the widget style. ClearObdGrid sets the number of rows,
 * SetObdCell fills them, and FitObdRows then measures the texts through the same delegate, so
 * measured and painted layout agree. FitObdRows has to run again whenever texts, fonts or column
 * widths change.
 */
#include "ObdGridLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const QColor kGreyRow(242, 242, 242);

// Asked for on each use, so the next painting follows a changed application palette.
QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}

QPixmap MagnifierPicture() {
    QPixmap picture(30, 45);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 60, 30), 6, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, whose rim then covers the handle's upper end.
    painter.drawLine(QPointF(19, 27), QPointF(26, 41));
    painter.setPen(QPen(QColor(60, 60, 60), 3));
    painter.setBrush(QColor(190, 225, 255, 170));
    painter.drawEllipse(QRectF(2, 2, 22, 22));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: this
    // one runs from 100 to 170 degrees, a glint at the upper left of the lens.
    painter.drawArc(QRectF(7, 7, 12, 12), 100 * 16, 70 * 16);
    return picture;
}

QPixmap QuestionMarkPicture() {
    QPixmap picture(47, 87);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath hook;
    hook.moveTo(8, 24);
    hook.cubicTo(8, 2, 40, 2, 40, 22);
    hook.cubicTo(40, 36, 24, 38, 24, 56);
    painter.setPen(QPen(QColor(200, 30, 30), 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(hook);
    // Without this the 9-pixel pen would also outline the dot and make it much larger than 12 x
    // 12.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 30));
    painter.drawEllipse(QRectF(18, 68, 12, 12));
    return picture;
}

// The grid owns the label as its child. Mouse events pass through it to what lies beneath, and it
// stays hidden until the caller shows it.
QLabel* MakePicture(QWidget* grid, const char* name, const QPixmap& picture) {
    auto* label = new QLabel(grid);
    label->setObjectName(QString::fromLatin1(name));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(picture);
    label->setFixedSize(picture.size());
    label->hide();
    return label;
}

} // namespace

TObdGridDelegate::TObdGridDelegate(QTableWidget* grid, std::vector<int> boldColumns)
    : QStyledItemDelegate(grid), grid_(grid), boldColumns_(std::move(boldColumns)) {}

void TObdGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The painter is shared with the other cells, so both ways out of this method must restore its
    // font and pen.
    painter->save();
    // A disabled cell gets the colour SetObdGridEnabled gives the empty area, and its text is left
    // out though the item still holds it.
    if (!grid_->isEnabled()) {
        painter->fillRect(option.rect, ButtonFace());
        painter->restore();
        return;
    }
    painter->fillRect(option.rect, index.row() % 2 == 0 ? QColor(Qt::white) : kGreyRow);
    painter->setFont(TextFont(option.font, index.column()));
    painter->setPen(Qt::black);
    painter->drawText(TextArea(option.rect, index.column()), kTextFlags, index.data().toString());
    painter->restore();
}

bool TObdGridDelegate::IsBold(int column) const {
    // Column numbers count from 0; one that the grid does not have simply never matches.
    return std::find(boldColumns_.begin(), boldColumns_.end(), column) != boldColumns_.end();
}

QRect TObdGridDelegate::TextArea(const QRect& cell, int column) const {
    // The bold columns hold one short word: a little lower, it stands in the row's middle.
    return cell.adjusted(2, IsBold(column) ? 7 : 0, -2, 0);
}

QFont TObdGridDelegate::TextFont(const QFont& gridFont, int column) const {
    QFont font = gridFont;
    if (IsBold(column)) {
        font.setBold(true);
    }
    return font;
}

int TObdGridDelegate::CellHeightFor(const QString& text, int column) const {
    // The view draws a cell in its column's width and its row's height less the grid line.
    const int line = grid_->showGrid() ? 1 : 0;
    // The height is practically unlimited, so that only the width makes the text wrap; a quarter
    // of the largest int leaves room for coordinate sums without overflow.
    const QRect cell(0, 0, grid_->columnWidth(column) - line, std::numeric_limits<int>::max() / 4);
    const QRect needed =
        QFontMetrics(TextFont(grid_->font(), column)).boundingRect(TextArea(cell, column), kTextFlags, text);
    // A little room below the last line.
    constexpr int kBelow = 2;
    // QRect::bottom() is the last row of pixels inside, hence the + 1. The bold columns' shift is
    // already in it: text 32 high starting at 7 has its bottom at 38, and with a grid line the
    // cell needs 38 + 1 + 2 + 1 = 42.
    return needed.bottom() + 1 + kBelow + line;
}

QLabel* MakeObdHeading(QWidget* parent, const char* name, const QColor& colour, const QRect& place) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(13);
    label->setFont(font);
    QPalette palette = label->palette();
    // QLabel writes its text in the WindowText colour, so only this role needs changing.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QTableWidget* MakeObdGrid(QWidget* parent, const char* name, int columns, std::vector<int> boldColumns) {
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setWordWrap(true);
    // Fixed stops the user from dragging the sections, while sizes set by code still apply;
    // FitObdRows depends on that for the rows.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QFont headerFont = grid->horizontalHeader()->font();
    headerFont.setBold(true);
    grid->horizontalHeader()->setFont(headerFont);
    // setItemDelegate does not take ownership; the delegate is deleted with the grid because its
    // constructor makes the grid its parent.
    grid->setItemDelegate(new TObdGridDelegate(grid, std::move(boldColumns)));
    return grid;
}

void SetObdGridEnabled(QTableWidget* grid, bool enabled, const QStringList& headers) {
    grid->setEnabled(enabled);
    QStringList labels = headers;
    if (!enabled) {
        labels = QStringList();
        // Qt changes only as many headers as the list has entries, so an empty list would leave
        // the old texts standing; each column needs its own empty string.
        for (int i = 0; i < grid->columnCount(); ++i) {
            labels << QString();
        }
    }
    grid->setHorizontalHeaderLabels(labels);
    QPalette palette = grid->palette();
    // Base also fills the area below the last row, which no delegate paints. Set without a colour
    // group, it holds for the enabled and the disabled state alike.
    palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : ButtonFace());
    grid->setPalette(palette);
    grid->viewport()->update();
}

void ClearObdGrid(QTableWidget* grid, int rows) {
    // Deletes the items but keeps the header texts. Rows that remain keep their old heights until
    // FitObdRows runs.
    grid->clearContents();
    grid->setRowCount(rows);
}

void SetObdCell(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    // A text longer than its cell can hold is read whole in the tooltip.
    item->setToolTip(text);
    // The grid takes ownership of the item and deletes the one it replaces. The row must exist
    // already, which ClearObdGrid sees to.
    grid->setItem(row, column, item);
}

int FitObdRows(QTableWidget* grid, int smallestHeight) {
    const auto* delegate = dynamic_cast<const TObdGridDelegate*>(grid->itemDelegate());
    int total = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        int height = smallestHeight;
        // With another kind of delegate nothing can be measured, and the rows get smallestHeight.
        for (int column = 0; delegate != nullptr && column < grid->columnCount(); ++column) {
            // A cell that was never written has no item at all.
            if (const QTableWidgetItem* item = grid->item(row, column);
                item != nullptr && !item->text().isEmpty()) {
                // The tallest cell decides: a smallest height of 30 and cells needing 42 and 18
                // give a row of 42.
                height = std::max(height, delegate->CellHeightFor(item->text(), column));
            }
        }
        grid->setRowHeight(row, height);
        total += height;
    }
    return total;
}

QLabel* MakeMagnifier(QWidget* grid, const char* name) {
    return MakePicture(grid, name, MagnifierPicture());
}

QLabel* MakeQuestionMark(QWidget* grid, const char* name) {
    return MakePicture(grid, name, QuestionMarkPicture());
}

// Replaces the contents of both lists; equal positions in them form one point. From (10, 20) at
// scale 1.5 the points are (10, 20), (14, 24), (19, 29), (14, 33) and (5, 29).
void MagnifierPath(int left, int top, double scale, std::vector<int>& lefts, std::vector<int>& tops) {
    static constexpr int kSteps[5][2] = {{0, 0}, {3, 3}, {6, 6}, {3, 9}, {-3, 6}};
    lefts.clear();
    tops.clear();
    for (const auto& step : kSteps) {
        // The sum is cut, not the step alone, and towards zero: 10 - 4.5 = 5.5 becomes 5, while
        // -5.5 would become -5.
        lefts.push_back(static_cast<int>(std::trunc(left + step[0] * scale)));
        tops.push_back(static_cast<int>(std::trunc(top + step[1] * scale)));
    }
}
