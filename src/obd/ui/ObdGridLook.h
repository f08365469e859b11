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

private:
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

/// Writes the text into the cell, read-only.
void SetObdCell(QTableWidget* grid, int row, int column, const QString& text);

/// The magnifier shown moving over a grid while the adapter is asked (30 x 45) and the question
/// mark shown when it did not answer (47 x 87); both hidden, children of the grid.
QLabel* MakeMagnifier(QWidget* grid, const char* name);
QLabel* MakeQuestionMark(QWidget* grid, const char* name);

/// The five points of the magnifier's path from (left, top): down right, further down right,
/// down left, and back up left of the start.
void MagnifierPath(int left, int top, double scale, std::vector<int>& lefts, std::vector<int>& tops);
