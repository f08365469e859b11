#pragma once

#include "TProgramWindowShell.h"

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TWarunekSzukania;

/// The search window of the oscilloscope: rows of conditions on the signals of the shown
/// recording, combined all or any, and the stretches of samples where they hold; choosing a
/// stretch moves the chart to it. Not modal, on top of the other windows; the oscilloscope
/// shows it and binds it to the shown recording's model.
class TFormOscyloskopSearch : public TProgramWindowShell {
public:
    explicit TFormOscyloskopSearch(QWidget* owner);
    ~TFormOscyloskopSearch() override;

    /// No result listed.
    void ClearResults();
    [[nodiscard]] int GetResultCount() const { return ResultCount; }
    /// One result up (not above the first) or down (not below the last), and the chart to it.
    void SelectPreviousResult();
    void SelectNextResult();

    void ButtonAddClick();
    /// Deletes the row being edited; none when no row is.
    void ButtonDeleteClick();
    /// Searches the shown recording (only while one is shown).
    void ButtonSearchClick();
    /// The chart moves to the chosen result.
    void StringGridWynikClick();

    QGroupBox* GroupBox1;
    QLabel* IlxVarkLabel1;
    QRadioButton* RadioButtonAND;
    QRadioButton* RadioButtonOR;
    QToolButton* ButtonAdd;
    QToolButton* ButtonDelete;
    QToolButton* ButtonSearch;
    QTableWidget* DrawGridWarunki;
    QProgressBar* ProgressBarSearch;
    QTableWidget* StringGridWynik;

    std::shared_ptr<TAVirtualVark> VirtualVark;
    int ResultCount = 0;
    bool AndMode = false;
    std::vector<int> RunStarts;
    std::vector<std::unique_ptr<TWarunekSzukania>> Conditions;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The condition columns keep their shares of the table's width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListResult(int start, int end);
    void SelectResult(int row);
    void FitColumns();
};
