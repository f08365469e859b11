/*
 * Holds headers and rows as Qt strings and serves them to a table view, and sets up such views and
 * their column widths. Both setters replace their part inside a model reset, so an attached view
 * rereads the whole table. The column count comes from the headers alone, so the headers must be
 * set for any column to appear. Every cell text goes through Text, which bears short rows and bad
 * positions.
 */
#include "TTextTableModel.h"

#include <QHeaderView>
#include <QTableView>

void TTextTableModel::SetHeaders(const std::vector<std::string>& headers) {
    beginResetModel();
    headers_.clear();
    for (const std::string& header : headers) {
        headers_.append(QString::fromStdString(header));
    }
    endResetModel();
}

void TTextTableModel::SetRows(const std::vector<std::vector<std::string>>& rows) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    for (const std::vector<std::string>& row : rows) {
        QStringList texts;
        for (const std::string& text : row) {
            texts.append(QString::fromStdString(text));
        }
        rows_.push_back(texts);
    }
    endResetModel();
}

// An index outside the rows, or beyond the end of a short row, gives an empty text rather than an
// access out of bounds.
QString TTextTableModel::Text(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || column < 0 ||
        column >= rows_[static_cast<std::size_t>(row)].size()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)][column];
}

int TTextTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TTextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TTextTableModel::data(const QModelIndex& index, int role) const {
    // Answered before the index is checked, so every cell is centred.
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return Text(index.row(), index.column());
}

QVariant TTextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= headers_.size()) {
        return {};
    }
    return headers_[section];
}

// The view only refers to the table and does not own it.
void ShowTextTable(QTableView* view, TTextTableModel* table) {
    view->setModel(table);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // The last column takes what the others leave, so no bare strip of header shows beside it.
    view->horizontalHeader()->setStretchLastSection(true);
}

std::vector<int> DesignColumnWidths(int width, const std::vector<double>& shares) {
    std::vector<int> widths;
    // The 7 is held back once from the whole width. For width 200 and shares 0.25 and 0.5, rest
    // starts at 193, the columns get 48 and 98, and the last gets 47.
    int rest = width - 7;
    for (const double share : shares) {
        // The cast drops the fraction; since rest is lowered by the rounded width, the lost parts
        // go to the last column.
        widths.push_back(static_cast<int>(share * width - 2));
        rest -= widths.back();
    }
    widths.push_back(rest);
    return widths;
}

void SetDesignColumnWidths(QTableView* view, const std::vector<double>& shares) {
    if (view == nullptr) {
        return;
    }
    // Uses the width of the moment, so the view needs its size before this call, and a later
    // resize does not recompute the widths.
    const std::vector<int> widths = DesignColumnWidths(view->width(), shares);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        view->setColumnWidth(static_cast<int>(column), widths[column]);
    }
}
