#pragma once

#include "OscSearch.h"
#include "TOscilloscopeSource.h"
#include "TProgramWindowShell.h"

#include <chrono>
#include <functional>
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

    /// The oscilloscope whose shown recording the window searches and moves.
    void SetOscilloscope(TOscilloscopeSource source) { oscilloscope_ = std::move(source); }
    /// No result listed.
    void ClearResults();
    [[nodiscard]] int GetResultCount() const { return ResultCount; }
    /// One result up (not above the first) or down (not below the last), and the chart to it.
    void SelectPreviousResult();
    void SelectNextResult();

    void ButtonAddClick();
    /// Deletes the row being edited; none when no row is.
    void ButtonDeleteClick();
    /// Searches the shown recording (only while one is shown), a slice at a time: between
    /// slices the program serves the link and its windows, and the bar shows how far the
    /// search has got. Returns when the search is done or stopped. Pressed while a search
    /// runs, it stops that search.
    void ButtonSearchClick();
    /// Stops a running search: nothing is listed. Also when the shown recording changes.
    void CancelSearch() { cancelRequested_ = true; }
    [[nodiscard]] bool IsSearching() const { return searching_; }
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

    /// How long one slice of a search may take before the program is served again, the
    /// clock that measures it, and how many samples are searched between two looks at it.
    std::chrono::milliseconds SearchSlice{15};
    std::function<std::chrono::steady_clock::time_point()> SearchClock = [] {
        return std::chrono::steady_clock::now();
    };
    int SearchChunk = oscsearch::TSearch::kDefaultChunk;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The condition columns keep their shares of the table's width.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListResult(int start, int end);
    void SelectResult(int row);
    void FitColumns();
    void ShowSearching(bool searching);
    /// The results say, in the window's language, that the search found nothing.
    void ShowNothingFound();

    [[nodiscard]] std::shared_ptr<TOscyloskopCore> Oscilloscope() const {
        return oscilloscope_ ? oscilloscope_() : nullptr;
    }

    TOscilloscopeSource oscilloscope_;
    bool searching_ = false;
    bool cancelRequested_ = false;
    bool nothingFound_ = false;
};
