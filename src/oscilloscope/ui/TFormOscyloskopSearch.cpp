/*
 * Keeps a list of conditions, looks through the shown recording for the stretches that meet them
 * and lets the user step through the finds. BindWindow gives the condition rows their model;
 * ButtonSearchClick gathers their conditions, searches in short slices with events served in
 * between, and hands the finds to ListResult. Those events can come back into this object: a
 * second click or ClearResults then asks for a stop through cancelRequested_, which the slice loop
 * reads. Conditions runs parallel to the grid's rows and RunStarts to the listed results, so each
 * pair has to change together.
 */
#include "TFormOscyloskopSearch.h"

#include "OscSearch.h"
#include "TGuiOscyloskop.h"
#include "TWarunekSzukania.h"
#include "Translate.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonSize = 46;
constexpr int kResultsWidth = 160;
constexpr int kRowHeight = 23;

QString Text(const char* key) {
    return QString::fromStdString(Translate(key));
}

} // namespace

TFormOscyloskopSearch::TFormOscyloskopSearch(QWidget* owner)
    : TProgramWindowShell("TFormOscyloskopSearch", TKind::Form, owner) {
    // A dialog of the main window that owns it: above that window only, never above a message box.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    resize(650, 444);
    setMinimumSize(650, 410);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    IlxVarkLabel1 = new QLabel(QString::fromUtf8("Wyszukaj miejsca gdzie..."), GroupBox1);
    RadioButtonAND = new QRadioButton(QString::fromUtf8("Wszystkie warunki spełnione"), GroupBox1);
    RadioButtonAND->setObjectName(QStringLiteral("RadioButtonAND"));
    RadioButtonAND->setChecked(true);
    RadioButtonOR = new QRadioButton(QString::fromUtf8("Spełniony dowolny z warunków"), GroupBox1);
    RadioButtonOR->setObjectName(QStringLiteral("RadioButtonOR"));
    // Each entry holds the address of the member to fill, so one loop builds the three buttons and
    // stores each in its own field.
    const std::tuple<QToolButton**, const char*, QStyle::StandardPixmap, void (TFormOscyloskopSearch::*)()>
        buttons[] = {{&ButtonAdd, "ButtonAdd", QStyle::SP_FileDialogNewFolder, &TFormOscyloskopSearch::ButtonAddClick},
                     {&ButtonDelete, "ButtonDelete", QStyle::SP_TrashIcon, &TFormOscyloskopSearch::ButtonDeleteClick},
                     {&ButtonSearch, "ButtonSearch", QStyle::SP_FileDialogContentsView,
                      &TFormOscyloskopSearch::ButtonSearchClick}};
    auto* top = new QHBoxLayout;
    auto* modes = new QVBoxLayout;
    modes->addWidget(IlxVarkLabel1);
    modes->addWidget(RadioButtonAND);
    modes->addWidget(RadioButtonOR);
    top->addLayout(modes, 1);
    for (const auto& [button, name, icon, click] : buttons) {
        *button = new QToolButton(GroupBox1);
        (*button)->setObjectName(QString::fromLatin1(name));
        (*button)->setFixedSize(kButtonSize, kButtonSize);
        (*button)->setIconSize(QSize(kButtonSize - 14, kButtonSize - 14));
        (*button)->setIcon(style()->standardIcon(icon));
        // The buttons leave the focus in the row being edited: Delete deletes that one.
        (*button)->setFocusPolicy(Qt::NoFocus);
        // The handler pointer is copied into the lambda, because the table it comes from is gone
        // once the constructor returns.
        QObject::connect(*button, &QToolButton::clicked, this, [this, click = click] { (this->*click)(); });
        top->addWidget(*button, 0, Qt::AlignTop);
    }

    DrawGridWarunki = new QTableWidget(0, 4, GroupBox1);
    DrawGridWarunki->setObjectName(QStringLiteral("DrawGridWarunki"));
    DrawGridWarunki->horizontalHeader()->hide();
    DrawGridWarunki->verticalHeader()->hide();
    DrawGridWarunki->verticalHeader()->setDefaultSectionSize(kRowHeight + 4);
    // FitColumns keeps the four columns within the viewport's width, so there is nothing to scroll
    // to sideways.
    DrawGridWarunki->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGridWarunki->setSelectionMode(QAbstractItemView::NoSelection);
    DrawGridWarunki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGridWarunki->viewport()->installEventFilter(this);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addLayout(top);
    group->addWidget(DrawGridWarunki, 1);

    auto* results = new QFrame(this);
    results->setObjectName(QStringLiteral("Panel1"));
    results->setFixedWidth(kResultsWidth);
    ProgressBarSearch = new QProgressBar(results);
    ProgressBarSearch->setObjectName(QStringLiteral("ProgressBarSearch"));
    ProgressBarSearch->setRange(0, 100);
    ProgressBarSearch->setTextVisible(false);
    ProgressBarSearch->setFixedHeight(20);
    StringGridWynik = new QTableWidget(1, 1, results);
    StringGridWynik->setObjectName(QStringLiteral("StringGridWynik"));
    StringGridWynik->verticalHeader()->hide();
    StringGridWynik->horizontalHeader()->setStretchLastSection(true);
    StringGridWynik->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridWynik->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridWynik->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridWynik->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridWynik->viewport()->setCursor(Qt::PointingHandCursor);
    QObject::connect(StringGridWynik, &QTableWidget::cellClicked, this, [this] { StringGridWynikClick(); });
    auto* right = new QVBoxLayout(results);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(ProgressBarSearch);
    right->addWidget(StringGridWynik, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(results);

    // Both calls need the two tables built above. The window starts with one condition row; no
    // oscilloscope is set yet, so that row gets its model later, in BindWindow.
    ButtonAddClick();
    ClearResults();
}

// Defined here, where TWarunekSzukania is a complete type: the header only declares it, and the
// unique_ptrs in Conditions cannot delete an incomplete type.
TFormOscyloskopSearch::~TFormOscyloskopSearch() = default;

void TFormOscyloskopSearch::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    VirtualVark = model;
    setWindowTitle(Text("1560"));
    StringGridWynik->setHorizontalHeaderLabels({Text("1565")});
    IlxVarkLabel1->setText(Text("1561"));
    RadioButtonAND->setText(Text("1562"));
    RadioButtonOR->setText(Text("1563"));
    // The header and labels are simply set again, but this message lives in a result cell and is
    // rewritten only while it stands there; otherwise row 0 is empty or holds a find.
    if (nothingFound_) {
        StringGridWynik->item(0, 0)->setText(Text("1565_1"));
    }
    const std::shared_ptr<TOscyloskopCore> view = Oscilloscope();
    for (const std::unique_ptr<TWarunekSzukania>& row : Conditions) {
        if (view) {
            row->SetVirtualVark(model, view->Keepers);
        }
    }
}

// Adds an empty condition at the bottom. The grid grows first, so the row index handed to the new
// condition exists already.
void TFormOscyloskopSearch::ButtonAddClick() {
    const int row = static_cast<int>(Conditions.size());
    DrawGridWarunki->setRowCount(row + 1);
    Conditions.push_back(std::make_unique<TWarunekSzukania>(DrawGridWarunki, row));
    if (const std::shared_ptr<TOscyloskopCore> view = Oscilloscope()) {
        Conditions.back()->SetVirtualVark(VirtualVark, view->Keepers);
    }
}

void TFormOscyloskopSearch::ButtonDeleteClick() {
    int target = -1;
    for (std::size_t i = 0; i < Conditions.size(); ++i) {
        if (Conditions[i]->IsBeingEdited()) {
            target = static_cast<int>(i);
        }
    }
    if (target < 0) {
        return;
    }
    Conditions.erase(Conditions.begin() + target);
    DrawGridWarunki->removeRow(target);
    // The conditions below the deleted one move up and must learn their new row: with three rows
    // and row 1 deleted, the last condition goes from row 2 to row 1.
    for (std::size_t i = 0; i < Conditions.size(); ++i) {
        Conditions[i]->SetRowIndex(static_cast<int>(i));
    }
}

void TFormOscyloskopSearch::ClearResults() {
    // A newly shown recording: a search of the one before ends.
    if (searching_) {
        CancelSearch();
    }
    ResultCount = 0;
    nothingFound_ = false;
    StringGridWynik->clearSelection();
    // Without a current cell currentRow() is -1, so the first step in either direction after new
    // results goes to row 0.
    StringGridWynik->setCurrentItem(nullptr);
    StringGridWynik->setRowCount(1);
    StringGridWynik->setItem(0, 0, new QTableWidgetItem);
    // The bar of the search before would read as this one's progress.
    ProgressBarSearch->reset();
}

void TFormOscyloskopSearch::ListResult(int start, int end) {
    ++ResultCount;
    // ClearResults leaves one empty row, which the first find fills; from the second find on the
    // table grows by one row each.
    StringGridWynik->setRowCount(std::max(ResultCount, 1));
    StringGridWynik->setItem(ResultCount - 1, 0,
                             new QTableWidgetItem(QString::fromStdString(oscsearch::RunText({start, end}))));
    RunStarts.push_back(start);
}

void TFormOscyloskopSearch::ButtonSearchClick() {
    if (searching_) {
        CancelSearch();
        return;
    }
    const std::shared_ptr<TOscyloskopCore> view = Oscilloscope();
    // The samples are those of a shown recording: live data have no file model to load.
    if (!view || !view->IsFileMode()) {
        return;
    }
    // ListResult appends to this list and ClearResults leaves it alone, so the starts of the
    // previous search are dropped here.
    RunStarts.clear();
    AndMode = RadioButtonAND->isChecked();
    const int count = view->GetSampleCount();
    ClearResults();
    ProgressBarSearch->setVisible(true);
    // The upper end is at least 1, because a progress bar with the range 0 to 0 shows a busy
    // animation instead of a position.
    ProgressBarSearch->setRange(0, std::max(count, 1));
    ProgressBarSearch->setValue(0);
    // The conditions are gathered before any event is served, so the loop below does not go back
    // to rows that the user may add or delete meanwhile.
    std::vector<oscsearch::TCondition> conditions;
    for (const std::unique_ptr<TWarunekSzukania>& row : Conditions) {
        conditions.push_back(row->Condition());
    }
    // Holding the model keeps it alive during the search. Its address cannot be reused by another
    // recording, so comparing the pointers below reliably tells whether the recording changed.
    const std::shared_ptr<TAVirtualVark> recording = view->GetFileModel();
    oscsearch::TSearch search(*view, AndMode, conditions, SearchChunk);
    ShowSearching(true);
    bool stopped = false;
    while (true) {
        // With the default 15 ms, a slice begun at 1000 ms lets Run go on while the clock reads
        // less than 1015. The clock is looked at between chunks, so a slice can overrun by about
        // one chunk.
        const auto sliceEnd = SearchClock() + SearchSlice;
        const bool done = search.Run([&] { return SearchClock() < sliceEnd; });
        ProgressBarSearch->setValue(search.Done());
        if (done) {
            break;
        }
        // The link, the timers and the windows are served; a click on the search button
        // stops the search.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Another recording shown, or live data again: the samples are no longer those
        // the search began on.
        if (cancelRequested_ || !view->IsFileMode() || view->GetFileModel() != recording) {
            stopped = true;
            break;
        }
    }
    // Done before any of the returns below, so the icon, the cursor and the searching state go
    // back to normal however the loop ended.
    ShowSearching(false);
    // A stop has two causes that part here. When the recording changed, its values are no longer
    // this search's to restore; when the user stopped it, the same recording is still shown and
    // needs its cursor values back.
    if (!view->IsFileMode() || view->GetFileModel() != recording) {
        return;
    }
    // The search left the recording's model on other samples; the windows bound to it
    // show the cursor's sample, also when no result moves the cursor.
    view->ShowCursorValues();
    if (stopped) {
        return;
    }
    ProgressBarSearch->setValue(std::max(count, 1));
    for (const oscsearch::TRun& run : search.Runs()) {
        ListResult(run.first, run.second);
    }
    if (ResultCount == 0) {
        ShowNothingFound();
        return;
    }
    // The first find is chosen at once, which also moves the chart there, as a click on it would.
    StringGridWynik->selectRow(0);
    StringGridWynikClick();
}

void TFormOscyloskopSearch::ShowNothingFound() {
    nothingFound_ = true;
    // Said in the results' one row, which offers nothing to choose.
    auto* item = new QTableWidgetItem(Text("1565_1"));
    // Enabled but not selectable: the text is drawn normally, yet the row cannot be picked like a
    // find.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    StringGridWynik->setItem(0, 0, item);
}

void TFormOscyloskopSearch::ShowSearching(bool searching) {
    searching_ = searching;
    // Cleared at both ends: CancelSearch may be called while nothing runs, and a request left over
    // from then would stop the next search after its first slice.
    cancelRequested_ = false;
    ButtonSearch->setIcon(style()->standardIcon(searching ? QStyle::SP_BrowserStop
                                                          : QStyle::SP_FileDialogContentsView));
    if (searching) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

void TFormOscyloskopSearch::StringGridWynikClick() {
    const int row = StringGridWynik->currentRow();
    // A click on the empty row or on the message gets here too; ResultCount is 0 then and the
    // chart stays where it is. The row is also checked against RunStarts before it is used as an
    // index.
    if (ResultCount > 0 && row >= 0 && row < ResultCount && row < static_cast<int>(RunStarts.size())) {
        if (const std::shared_ptr<TOscyloskopCore> view = Oscilloscope()) {
            view->GoToSample(RunStarts[static_cast<std::size_t>(row)]);
        }
    }
}

void TFormOscyloskopSearch::SelectResult(int row) {
    if (ResultCount == 0) {
        // No result to step to; the row says so, or is empty, and stays unselected.
        return;
    }
    StringGridWynik->selectRow(row);
    StringGridWynik->setCurrentCell(row, 0);
    StringGridWynikClick();
}

void TFormOscyloskopSearch::SelectPreviousResult() {
    // On the first row, or with no current row, the result is 0: the step stops at the top and
    // does not wrap.
    SelectResult(std::max(StringGridWynik->currentRow() - 1, 0));
}

void TFormOscyloskopSearch::SelectNextResult() {
    // With three results and row 2 current, 3 is clamped back to 2. The inner max keeps the upper
    // bound from falling below the lower one when there are no results, which std::clamp does not
    // allow.
    SelectResult(std::clamp(StringGridWynik->currentRow() + 1, 0, std::max(ResultCount - 1, 0)));
}

void TFormOscyloskopSearch::FitColumns() {
    // The shares add up to 0.97: a viewport 400 pixels wide gives columns of 32, 240, 40 and 76,
    // leaving 12 free. Shares above 1 in total would push the last column out of sight, as the
    // table has no horizontal scroll bar.
    const int width = DrawGridWarunki->viewport()->width();
    const double shares[] = {0.08, 0.6, 0.1, 0.19};
    for (int c = 0; c < 4; ++c) {
        DrawGridWarunki->setColumnWidth(c, static_cast<int>(width * shares[c]));
    }
}

bool TFormOscyloskopSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DrawGridWarunki->viewport() && event->type() == QEvent::Resize) {
        FitColumns();
    }
    // The resize is only observed and goes on to the table, which still has to lay itself out.
    return TProgramWindowShell::eventFilter(watched, event);
}
