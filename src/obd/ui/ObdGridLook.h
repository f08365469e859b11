#pragma once

#include <QStyledItemDelegate>

#include <vector>

class QLabel;
class QTableWidget;
class QWidget;

/// Draws the cells of the OBD windows' grids: alternate rows white and light grey, black text
/// centred and wrapped; the columns named bold are drawn bold and a little lower. A disabled
/// grid shows as one empty grey area.
class TObdGridDelegate : public QStyledItemDelegate {
public:
    TObdGridDelegate(QTableWidget* grid, std::vector<int> boldColumns);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    /// Where the text of a cell of the column is written within the cell's rectangle, and in
    /// which font; the text is wrapped at words within that width.
    [[nodiscard]] QRect TextArea(const QRect& cell, int column) const;
    [[nodiscard]] QFont TextFont(const QFont& gridFont, int column) const;
    /// The height of a cell in which the text lies whole at the column's present width.
    [[nodiscard]] int CellHeightFor(const QString& text, int column) const;

    static constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

private:
    [[nodiscard]] bool IsBold(int column) const;

    QTableWidget* grid_;
    std::vector<int> boldColumns_;
};

/// A heading of an OBD window: bold, 13 pixels, centred, in its colour.
QLabel* MakeObdHeading(QWidget* parent, const char* name, const QColor& colour, const QRect& place);

/// A grid of an OBD window: no row numbers, no horizontal scrolling, rows of the height
/// given, cells drawn by a `TObdGridDelegate`.
QTableWidget* MakeObdGrid(QWidget* parent, const char* name, int columns, std::vector<int> boldColumns);

/// Enables the grid with these header texts, or disables it and blanks its header.
void SetObdGridEnabled(QTableWidget* grid, bool enabled, const QStringList& headers);

/// Empties every cell of the grid and gives it this many rows.
void ClearObdGrid(QTableWidget* grid, int rows);

/// Writes the text into the cell, read-only; the whole text is its tooltip too.
void SetObdCell(QTableWidget* grid, int row, int column, const QString& text);

/// Gives every row the height its longest text needs at the present column widths, at least
/// the height given: no text is cut. The grid's total row height.
int FitObdRows(QTableWidget* grid, int smallestHeight);

/// The magnifier shown moving over a grid while the adapter is asked (30 x 45) and the question
/// mark shown when it did not answer (47 x 87); both hidden, children of the grid.
QLabel* MakeMagnifier(QWidget* grid, const char* name);
QLabel* MakeQuestionMark(QWidget* grid, const char* name);

/// The five points of the magnifier's path from (left, top): down right, further down right,
/// down left, and back up left of the start.
void MagnifierPath(int left, int top, double scale, std::vector<int>& lefts, std::vector<int>& tops);
