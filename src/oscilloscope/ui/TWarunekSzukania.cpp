/*
 * Builds one row of a search table, a check box, a signal list, an operator list and a number
 * field, and turns what the user set there into a condition. The lists stay empty until a model
 * that offers signals is bound. The position chosen in the signal list is translated into a
 * keeper, and that keeper sets the precision and range of the number field. Both a rebind and a
 * choice by the user go through this same step, so the condition read out matches the signal
 * displayed.
 */
#include "TWarunekSzukania.h"

#include "TOpiekunWykresu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QTableWidget>

namespace {

constexpr double kValueLimit = 10000.0;
constexpr int kListRows = 40;

/// The check box, centred in its cell.
QWidget* Centred(QCheckBox* box) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 0, Qt::AlignCenter);
    return cell;
}

} // namespace

TWarunekSzukania::TWarunekSzukania(QTableWidget* grid, int row)
    : CheckBoxCondition(new QCheckBox), ComboBoxSignal(new QComboBox), ComboBoxOperator(new QComboBox),
      SpinEditValue(new QDoubleSpinBox), grid_(grid) {
    KeeperIndices.reserve(200);
    CheckBoxCondition->setChecked(true);
    ComboBoxSignal->setMaxVisibleItems(kListRows);
    // The width hint no longer follows the longest signal name, so filling the list does not ask
    // for a wider column.
    ComboBoxSignal->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SpinEditValue->setDecimals(2);
    SpinEditValue->setSingleStep(0.1);
    SpinEditValue->setRange(-kValueLimit, kValueLimit);
    for (QWidget* control : {static_cast<QWidget*>(CheckBoxCondition), static_cast<QWidget*>(ComboBoxSignal),
                             static_cast<QWidget*>(ComboBoxOperator)}) {
        control->installEventFilter(this);
    }
    // Qt emits activated only when the user picks an item; filling the list from code has to call
    // SignalChanged itself.
    QObject::connect(ComboBoxSignal, &QComboBox::activated, this, [this] { SignalChanged(); });
    RowIndex = row;
    // The table takes ownership of the widgets put into its cells.
    grid_->setCellWidget(row, 0, Centred(CheckBoxCondition));
    grid_->setCellWidget(row, 1, ComboBoxSignal);
    grid_->setCellWidget(row, 2, ComboBoxOperator);
    grid_->setCellWidget(row, 3, SpinEditValue);
}

TWarunekSzukania::~TWarunekSzukania() = default;

bool TWarunekSzukania::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        Entered = true;
    } else if (event->type() == QEvent::FocusOut) {
        Entered = false;
    }
    return QObject::eventFilter(watched, event);
}

// Only the stored number changes; the widgets stay in the cells they were given.
void TWarunekSzukania::SetRowIndex(int row) {
    RowIndex = row;
}

void TWarunekSzukania::SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model,
                                      const std::vector<TOpiekunWykresu*>& keepers) {
    // A model without signals leaves the lists, the choice and the keepers as they were.
    if (!oscsearch::OffersSignals(model)) {
        return;
    }
    keepers_ = keepers;
    const int op = ComboBoxOperator->currentIndex();
    ComboBoxOperator->clear();
    for (const std::string& text : oscsearch::kOperators) {
        ComboBoxOperator->addItem(QString::fromStdString(text));
    }
    // The choice is kept by position, not by text. Before the first fill the index is -1, which
    // becomes 0, the first operator.
    ComboBoxOperator->setCurrentIndex(std::max(op, 0));

    const int signal = ComboBoxSignal->currentIndex();
    ComboBoxSignal->clear();
    const oscsearch::TSignalList list = oscsearch::SignalsOf(keepers);
    KeeperIndices = list.keeperIndices;
    for (const std::string& name : list.names) {
        ComboBoxSignal->addItem(QString::fromStdString(name));
    }
    ComboBoxSignal->setCurrentIndex(std::max(signal, 0));
    SignalChanged();
}

void TWarunekSzukania::SignalChanged() {
    const int item = ComboBoxSignal->currentIndex();
    // The list position is looked up in two steps: with KeeperIndices {0, 3}, item 1 selects
    // keepers_[3]. An empty list gives -1 and so no keeper.
    SelectedKeeper = item >= 0 && item < static_cast<int>(KeeperIndices.size())
                         ? keepers_.at(static_cast<std::size_t>(KeeperIndices[static_cast<std::size_t>(item)]))
                         : nullptr;
    if (SelectedKeeper == nullptr) {
        SpinEditValue->setDecimals(0);
        SpinEditValue->setSingleStep(1.0);
        // Without a keeper the range 0 to 0 forces the value to 0.
        SpinEditValue->setRange(0.0, 0.0);
        return;
    }
    const oscsearch::TValueFormat format = oscsearch::FormatFor(SelectedKeeper->GetParameterResolution());
    // Decimals come before the range because Qt rounds the bounds to the decimals in force: at 0
    // decimals a maximum of 0.2 would become 0.
    SpinEditValue->setDecimals(format.decimals);
    SpinEditValue->setSingleStep(format.step);
    SpinEditValue->setRange(SelectedKeeper->GetParameterMin(), SelectedKeeper->GetParameterMax());
}

oscsearch::TCondition TWarunekSzukania::Condition() const {
    return {CheckBoxCondition->isChecked(), ComboBoxOperator->currentText().toStdString(), SpinEditValue->value(),
            SelectedKeeper};
}

// The number field has no event filter, so its focus is asked for directly.
bool TWarunekSzukania::IsBeingEdited() const {
    return Entered || CheckBoxCondition->hasFocus() || ComboBoxSignal->hasFocus() || ComboBoxOperator->hasFocus() ||
           SpinEditValue->hasFocus();
}
