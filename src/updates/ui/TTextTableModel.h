#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <string>
#include <vector>

class QTableView;

/// A read-only table of texts for the update windows' lists: a header row and any number
/// of rows, each as wide as the header. Rows are replaced as a whole.
class TTextTableModel : public QAbstractTableModel {
public:
    explicit TTextTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetHeaders(const std::vector<std::string>& headers);
    void SetRows(const std::vector<std::vector<std::string>>& rows);
    [[nodiscard]] QString Text(int row, int column) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

private:
    QStringList headers_;
    std::vector<QStringList> rows_;
};

/// The view shows the table as the update windows do: whole rows selected one at a time,
/// nothing edited, no row numbers, the last column as wide as the view leaves it.
void ShowTextTable(QTableView* view, TTextTableModel* table);
/// Column widths of the designed grids: each column but the last takes its share of the
/// view's width less 2, the last what remains less 7.
[[nodiscard]] std::vector<int> DesignColumnWidths(int width, const std::vector<double>& shares);
void SetDesignColumnWidths(QTableView* view, const std::vector<double>& shares);
