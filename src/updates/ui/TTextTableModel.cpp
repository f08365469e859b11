#include "TTextTableModel.h"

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

QString TTextTableModel::Text(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || column < 0 ||
        column >= rows_[static_cast<std::size_t>(row)].size()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)][column];
}

int TTextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TTextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TTextTableModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return Text(index.row(), index.column());
}

QVariant TTextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) {
        return {};
    }
    return headers_[section];
}
