#pragma once

#include "OscSearch.h"

#include <QObject>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTableWidget;
class TAVirtualVark;
class TOpiekunWykresu;

/// One condition row of the search window: whether it takes part, the signal, the operator
/// and the number, as widgets in the cells of one row of the conditions table.
class TWarunekSzukania : public QObject {
public:
    /// Creates the row's widgets in row `row` of the table, which owns them.
    TWarunekSzukania(QTableWidget* grid, int row);
    ~TWarunekSzukania() override;

    /// Refills the lists for the model, keeping the chosen positions: only a model of
    /// generation 7 or later offers signals; another leaves the row as it was.
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, const std::vector<TOpiekunWykresu*>& keepers);
    /// Takes the chosen signal: the number is entered at its resolution within its limits.
    void SignalChanged();
    /// The row as the search reads it.
    [[nodiscard]] oscsearch::TCondition Condition() const;
    /// One of the row's widgets has the focus, or had it last.
    [[nodiscard]] bool IsBeingEdited() const;
    /// The row's widgets move to another row of the table.
    void SetRowIndex(int row);

    QCheckBox* CheckBoxCondition;
    QComboBox* ComboBoxSignal;
    QComboBox* ComboBoxOperator;
    QDoubleSpinBox* SpinEditValue;
    std::vector<int> KeeperIndices;
    TOpiekunWykresu* SelectedKeeper = nullptr;
    bool Entered = false;
    int RowIndex = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* grid_;
    std::vector<TOpiekunWykresu*> keepers_;
};
