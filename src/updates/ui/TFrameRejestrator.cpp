/*
 * Runs the recorder tab: it finds a recorder or a picked folder, lists the recordings there, opens
 * them in an oscilloscope reached through callbacks, and deletes them. A timer tick drives it:
 * each tick detects the source and, when the link asks for a refresh, reloads the list, updates
 * the labels and buttons and, for a real recorder, exchanges commands with it. The mode buttons
 * switch between recorder and folder and leave the listing itself to the next tick. Row numbers
 * kept by the frame count from 1, with -1 for no row, while Qt's grid counts from 0. The tick runs
 * only between Activate and Deactivate, which also take back and let go the picked folder.
 */
#include "TFrameRejestrator.h"

#include "MessageBoxFlags.h"
#include "RegularFile.h"
#include "TColorQt.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TDynamicAnsiString.h"
#include "TProgramWindow.h"
#include "TQtChoicePresenter.h"
#include "TQtRecognitionPump.h"
#include "TRecorderErrorNotice.h"
#include "TRecorderFiles.h"
#include "TRecorderLink.h"
#include "TRecorderVolumes.h"
#include "Translate.h"

#include <QApplication>
#include <QTableWidgetItem>

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>
#include <algorithm>

namespace {

const char* const kSplitterKey = "DataRecorder/Splitter1Position";
// StringGridKeyDown takes these codes, not Qt's: eventFilter maps Qt::Key_Delete to the first, and
// both Return and the keypad's Enter to the second.
constexpr int kDeleteKey = 46;
constexpr int kEnterKey = 13;
// Both colours read the same whichever end of the number holds red: 14803425 is 0xE1E1E1, an even
// grey, and 8454016 is 0x80FF80, a light green.
constexpr TColor kSelectedRowColour = 14803425;
constexpr TColor kOpenedRowColour = 8454016;
// Item data under this role carries a flag set by FillGrid on the last-sample column; the delegate
// reads it to draw the arrow instead of text.
constexpr int kMarkRole = Qt::UserRole + 1;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QString Caption(const char* key) {
    return Text(Translate(key));
}

QPushButton* MakeButton(QWidget* parent, QLayout* layout, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(80, 26);
    layout->addWidget(button);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

/// Paints the grid as the recorder's list: white rows, the selected one grey, the opened one
/// green, bold texts but the description, and an arrow instead of the last sample on the
/// rows of later marks.
class TFrameRejestrator::TGridDelegate final : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TFrameRejestrator& frame) : QStyledItemDelegate(&frame), frame_(frame) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The model's rows start at 0 and the frame's at 1, so the first grid row is compared as
        // row 1, and a frame value of -1 matches no row.
        const int row = index.row() + 1;
        QColor brush = Qt::white;
        if (row == frame_.GetSelectedRow()) {
            brush = ToQColor(kSelectedRowColour);
        }
        // Tested after the selection, so a row both selected and opened is painted green, not
        // grey.
        if (row == frame_.GetOpenedRow()) {
            brush = ToQColor(kOpenedRowColour);
        }
        painter->save();
        painter->fillRect(option.rect, brush);
        const QRect inner = option.rect.adjusted(1, 1, -1, -1);
        if (index.column() == 2 && index.data(kMarkRole).toBool()) {
            // The arrow's left edge starts at the middle of the cell. A cell whose inner area runs
            // from x = 1 to x = 79 gets it at x = 40.
            painter->drawPixmap((inner.left() + inner.right()) / 2, inner.top(), frame_.GetArrowImage());
        } else {
            QFont font = option.font;
            font.setPointSize(8);
            // Columns 0 to 2 are bold; column 3, the description, stays regular.
            font.setBold(index.column() < 3);
            painter->setFont(font);
            painter->setPen(Qt::black);
            painter->drawText(inner, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                              index.data(Qt::DisplayRole).toString());
        }
        painter->restore();
    }

private:
    TFrameRejestrator& frame_;
};

// A caller may supply the link; with a null one the frame makes its own over the system's volumes.
// The form is built before the timers and callbacks are set up, because their handlers touch its
// widgets.
TFrameRejestrator::TFrameRejestrator(QWidget* owner, std::shared_ptr<TRecorderLink> link)
    : TProgramWindowShell("TFrameRejestrator", TKind::Frame, owner), link_(std::move(link)) {
    if (!link_) {
        link_ = std::make_shared<TRecorderLink>(std::make_shared<TSystemRecorderVolumes>(),
                                                std::make_shared<TQtRecognitionPump>());
    }
    BuildForm();
    TimerRefresStatus = new QTimer(this);
    TimerRefresStatus->setObjectName(QStringLiteral("TimerRefresStatus"));
    // Only the interval is set here. Activate starts the timer, so a tab never activated does no
    // polling.
    TimerRefresStatus->setInterval(kStatusIntervalMs);
    connect(TimerRefresStatus, &QTimer::timeout, this, [this] { TimerRefresStatusTimer(); });
    // Makes the first tick run its full refresh even if detection reports no change, so the list,
    // labels and buttons get a defined state.
    link_->SetRefreshNeeded(true);
    PanelOscyloskop->hide();
    ButtonZamknij->setEnabled(false);
    ButtonOtworz->setEnabled(false);
    blink_.SetInterval(kBlinkSeconds);
    blink_.OnElapsed.Add(this, &TFrameRejestrator::OnBlinkElapsed);
    blink_.Start();
    firmware_ = std::make_shared<TRecorderFirmwareApply>(link_);
    // The update shares this frame's link. Before it writes, the shown recording is closed; once
    // it has started, a status tick is run without waiting for the timer.
    firmware_->OnWriting.AddSimple(this, &TFrameRejestrator::CloseShownRecording);
    firmware_->OnStarted.AddSimple(this, &TFrameRejestrator::TimerRefresStatusTimer);
    BuildArrowImage();
}

TFrameRejestrator::~TFrameRejestrator() {
    // The update window may hold the apply beyond this tab.
    firmware_->OnWriting.RemoveSimple(this, &TFrameRejestrator::CloseShownRecording);
    firmware_->OnStarted.RemoveSimple(this, &TFrameRejestrator::TimerRefresStatusTimer);
}

// Creates the widgets with fixed captions and connects their signals; BindWindow later replaces
// most of the captions with translated ones. The label rows, splitter and grid made here are used
// by the other methods without null checks, so this must run before them.
void TFrameRejestrator::BuildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SplitterMapyIOsc = new QSplitter(Qt::Vertical, this);
    SplitterMapyIOsc->setObjectName(QStringLiteral("SplitterMapyIOsc"));
    // Neither pane can be dragged down to nothing; the minimum heights set here and in FrameResize
    // are the limits of the divider.
    SplitterMapyIOsc->setChildrenCollapsible(false);
    layout->addWidget(SplitterMapyIOsc);

    PanelRejestrator = new QFrame(SplitterMapyIOsc);
    PanelRejestrator->setObjectName(QStringLiteral("PanelRejestrator"));
    PanelRejestrator->setMinimumHeight(kPanelMinimumHeight);
    auto* panelLayout = new QVBoxLayout(PanelRejestrator);
    panelLayout->setContentsMargins(2, 2, 2, 2);

    auto* top = new QHBoxLayout;
    GroupBox1 = new QGroupBox(QStringLiteral("Rejestrator VARK"), PanelRejestrator);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);
    auto* status = new QGridLayout(GroupBox1);
    Label2 = MakeLabel(GroupBox1, "Label2", "Status:");
    LabelStatus = MakeLabel(GroupBox1, "LabelStatus", "Rejestrator nieobecny");
    Label3 = MakeLabel(GroupBox1, "Label3", "Firmware:");
    LabelFirmware = MakeLabel(GroupBox1, "LabelFirmware", "-");
    Label6 = MakeLabel(GroupBox1, "Label6", "Data:");
    LabelData = MakeLabel(GroupBox1, "LabelData", "-");
    // Captions right-aligned in one column, each value beside its caption: the longest
    // caption and a date with its seconds keep their room at the program's own size, and
    // a long status (a refused drive names the folder at fault) wraps instead of running
    // over its caption.
    status->setVerticalSpacing(2);
    status->setHorizontalSpacing(8);
    const std::pair<QLabel*, QLabel*> rows[] = {
        {Label2, LabelStatus}, {Label3, LabelFirmware}, {Label6, LabelData}};
    for (int row = 0; row < 3; ++row) {
        QLabel* caption = rows[row].first;
        caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        status->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignTop);
        status->addWidget(rows[row].second, row, 1, Qt::AlignTop);
    }
    status->setColumnMinimumWidth(0, 135);
    status->setColumnStretch(1, 1);
    LabelStatus->setWordWrap(true);
    // The status blinks while no recorder is there: the rows stay where they are.
    QSizePolicy blinking = LabelStatus->sizePolicy();
    blinking.setRetainSizeWhenHidden(true);
    LabelStatus->setSizePolicy(blinking);
    for (QLabel* value : {LabelFirmware, LabelData}) {
        QFont regular = value->font();
        regular.setBold(false);
        value->setFont(regular);
    }
    top->addWidget(GroupBox1, 1);

    GroupBox2 = new QGroupBox(PanelRejestrator);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* modes = new QHBoxLayout(GroupBox2);
    ButtonAuto = new QToolButton(GroupBox2);
    ButtonAuto->setObjectName(QStringLiteral("ButtonAuto"));
    ButtonAuto->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    ButtonFolder = new QToolButton(GroupBox2);
    ButtonFolder->setObjectName(QStringLiteral("ButtonFolder"));
    ButtonFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    for (QToolButton* button : {ButtonAuto, ButtonFolder}) {
        button->setCheckable(true);
        // Auto-exclusive buttons exclude each other only among children of the same parent, so
        // both must stay in GroupBox2.
        button->setAutoExclusive(true);
        button->setIconSize(QSize(24, 24));
        modes->addWidget(button);
    }
    // Checking a button in code emits no clicked signal, so this selects the recorder mode without
    // running ButtonAutoClick.
    ButtonAuto->setChecked(true);
    top->addWidget(GroupBox2);
    ButtonAktualizacja = new QPushButton(QStringLiteral("Aktualizacja"), PanelRejestrator);
    ButtonAktualizacja->setObjectName(QStringLiteral("ButtonAktualizacja"));
    top->addWidget(ButtonAktualizacja, 0, Qt::AlignVCenter);
    panelLayout->addLayout(top);

    StringGrid = new QTableWidget(0, 4, PanelRejestrator);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid->verticalHeader()->hide();
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    QFont headerFont = StringGrid->horizontalHeader()->font();
    headerFont.setBold(true);
    StringGrid->horizontalHeader()->setFont(headerFont);
    StringGrid->setItemDelegate(new TGridDelegate(*this));
    // The filter sees the grid's key presses before the table does, which lets Delete and Enter
    // act on recordings.
    StringGrid->installEventFilter(this);
    panelLayout->addWidget(StringGrid, 1);

    // Over the buttons, the whole width: what keeps the drive busy, beside the button that
    // lets it go.
    LabelDriveBusy = MakeLabel(PanelRejestrator, "LabelDriveBusy", "");
    LabelDriveBusy->setWordWrap(true);
    QPalette warning = LabelDriveBusy->palette();
    warning.setColor(QPalette::WindowText, QColor(128, 0, 0));
    LabelDriveBusy->setPalette(warning);
    LabelDriveBusy->hide();
    panelLayout->addWidget(LabelDriveBusy);

    Panel1 = new QFrame(PanelRejestrator);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    LabelMarksLeftOut = MakeLabel(Panel1, "LabelMarksLeftOut", "");
    LabelMarksLeftOut->setWordWrap(true);
    LabelMarksLeftOut->hide();
    buttons->addWidget(LabelMarksLeftOut, 1);
    // Takes the room of the notice while it is hidden.
    buttons->addStretch(0);
    ButtonClear = MakeButton(Panel1, buttons, "ButtonClear", "Clear");
    ButtonOtworz = MakeButton(Panel1, buttons, "ButtonOtworz", "Otworz");
    ButtonZamknij = MakeButton(Panel1, buttons, "ButtonZamknij", "Zamknij");
    panelLayout->addWidget(Panel1);

    PanelOscyloskop = new QFrame(SplitterMapyIOsc);
    PanelOscyloskop->setObjectName(QStringLiteral("PanelOscyloskop"));
    PanelOscyloskop->setLayout(new QVBoxLayout);
    PanelOscyloskop->setMinimumHeight(kSplitterMinSize);
    SplitterMapyIOsc->addWidget(PanelRejestrator);
    SplitterMapyIOsc->addWidget(PanelOscyloskop);
    SplitterMapyIOsc->setStretchFactor(1, 1);

    connect(ButtonOtworz, &QPushButton::clicked, this, [this] { ButtonOtworzClick(); });
    connect(ButtonZamknij, &QPushButton::clicked, this, [this] { ButtonZamknijClick(); });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonAktualizacja, &QPushButton::clicked, this, [this] { ButtonAktualizacjaClick(); });
    connect(ButtonAuto, &QToolButton::clicked, this, [this] { ButtonAutoClick(); });
    connect(ButtonFolder, &QToolButton::clicked, this, [this] { ButtonFolderClick(); });
    connect(StringGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int /*column*/, int /*previousRow*/, int /*previousColumn*/) {
                // Qt reports row -1 when no cell is current; it arrives as 0, which
                // StringGridSelectCell treats as no row and so disables the open button.
                StringGridSelectCell(row + 1);
            });
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int /*column*/) {
        if (row + 1 > 0) {
            // The clicked row is selected explicitly first, because a click on the cell that is
            // already current emits no currentCellChanged and ButtonOtworzClick works on
            // selectedRow_ alone.
            StringGridSelectCell(row + 1);
            ButtonOtworzClick();
        }
    });
}

// Draws a line down from the top left corner, then right at height 7 into a filled triangle, on a
// transparent ground so that the row's colour shows through.
void TFrameRejestrator::BuildArrowImage() {
    QPixmap arrow(35, 15);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon({QPoint(20, 2), QPoint(20, 12), QPoint(35, 7)}));
    painter.drawPolyline(QPolygon({QPoint(0, 0), QPoint(0, 7), QPoint(25, 7)}));
    painter.end();
    arrow_ = arrow;
}

// Replaces the folder dialog used by ButtonFolderClick; when none has been set, that method makes
// the Qt one on first use.
void TFrameRejestrator::SetChoicePresenter(std::unique_ptr<TChoicePresenter> chooser) {
    chooser_ = std::move(chooser);
}

// ---------------------------------------------------------------------------------------------
// Binding, showing, settings

void TFrameRejestrator::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    GroupBox1->setTitle(Caption("550"));
    Label2->setText(Caption("551") + ":");
    Label3->setText(Caption("552") + ":");
    Label6->setText(Caption("553") + ":");
    ButtonAktualizacja->setText(Caption("555"));
    StringGrid->setHorizontalHeaderLabels({Caption("560"), Caption("561"), Caption("562"), Caption("563")});
    // Called after the header labels are set, since the column widths are measured from those
    // titles.
    FrameResize();
    ButtonOtworz->setText(Caption("565"));
    ButtonZamknij->setText(Caption("566"));
    ButtonClear->setText(Caption("568"));
    StringGrid->verticalHeader()->setDefaultSectionSize(16);
    ShowStatus();
    ShowDriveBusy();
    BuildArrowImage();
    // The next tick then reloads the list and updates the status, even when the recorder's
    // presence has not changed.
    link_->SetRefreshNeeded(true);
}

// The first case that fits wins. A present source gives the plain found text; otherwise a picked
// folder that is gone or replaced is named, then a refused one with its place, and last comes the
// plain not-found text. A folder whose state is neither Gone nor Another falls through to the
// refusal.
QString TFrameRejestrator::StatusText(bool present, const std::optional<TRecorderLink::TRefusal>& refusal,
                                      const THeldFolder* folder) {
    if (!present && folder != nullptr &&
        (folder->GetState() == THeldFolder::TState::Gone ||
         folder->GetState() == THeldFolder::TState::Another)) {
        TDynamicAnsiString text(
            Translate(folder->GetState() == THeldFolder::TState::Gone ? "551_V5" : "551_V6"));
        return Text(text.ReplaceWithText("%s", TRecordingsList::Printable(folder->GetPath())));
    }
    if (!present && refusal) {
        // The technician sees a drive labelled as the recorder and must learn why it is
        // not taken.
        TDynamicAnsiString text(Translate(refusal->fault == TFolderFault::Link ? "551_V3" : "551_V4"));
        return Text(text.ReplaceWithText("%s", TRecordingsList::Printable(refusal->where)));
    }
    return Caption(present ? "551_V2" : "551_V1");
}

void TFrameRejestrator::ShowStatus() {
    const bool present = link_->IsPresent();
    // The picked folder counts only in folder mode; in recorder mode, or with none held, null is
    // passed and the folder texts cannot appear.
    LabelStatus->setText(
        StatusText(present, link_->GetRefusal(), folderMode_ ? chosenPlace_.held.get() : nullptr));
    QPalette palette = LabelStatus->palette();
    palette.setColor(QPalette::WindowText, present ? QColor(0, 128, 0) : QColor(0, 0, 128));
    LabelStatus->setPalette(palette);
}

void TFrameRejestrator::Activate() {
    active_ = true;
    // Let go while the tab was hidden: the folder picked is taken again, unless it is gone
    // or another one stands at its path (a stick pulled and another plugged in).
    RetakeFolder();
    // The timer must be running before the direct call below: the tick returns at once when it is
    // inactive. The direct call spares the user one interval of waiting.
    TimerRefresStatus->start();
    TimerRefresStatusTimer();
    // Lays the frame out anew with the notice shown or hidden.
    ShowDriveBusy();
}

void TFrameRejestrator::Deactivate() {
    // Cleared first, so a tick still under way, for instance behind a message box, does not start
    // the timer again when it ends.
    active_ = false;
    TimerRefresStatus->stop();
    if (chosenPlace_.held) {
        chosenPlace_.held->LetGo();
    }
    // A recording shown still holds its drive: the technician, who may leave the tab to
    // eject the stick, is told so where the program's status stands.
    ShowDriveBusy();
}

// True only for a recording opened from this tab whose file the oscilloscope still holds. Without
// the holdsShownFile callback the answer is no.
bool TFrameRejestrator::KeepsDriveBusy() const {
    return shownFromHere_ && oscilloscope_.holdsShownFile && oscilloscope_.holdsShownFile();
}

QString TFrameRejestrator::StatusBarNotice() const {
    // Only for a tab that is not active; while it is active, LabelDriveBusy says the same inside
    // the frame.
    return !active_ && KeepsDriveBusy() ? Caption("551_V8") : QString();
}

QString TFrameRejestrator::StatusBarNoticeHint() const {
    return StatusBarNoticeHint(!active_);
}

// The caller decides whether the hint is wanted: the public overload asks for it only while the
// tab is inactive, ShowDriveBusy wants it regardless of that.
QString TFrameRejestrator::StatusBarNoticeHint(bool wanted) const {
    if (!wanted || !KeepsDriveBusy()) {
        return {};
    }
    TDynamicAnsiString text(Translate("551_V7"));
    // Key 566 is also the caption of the close button, so the hint names the button as the user
    // sees it.
    return Text(text.ReplaceWithText("%s", Translate("566")));
}

// The one place that brings the label, the layout and the listener into line with KeepsDriveBusy;
// call it after a change to shownFromHere_ or active_. The label's visibility is set before
// FrameResize, which reserves height for it only when it is not hidden.
void TFrameRejestrator::ShowDriveBusy() {
    const bool busy = KeepsDriveBusy();
    LabelDriveBusy->setText(busy ? StatusBarNoticeHint(true) : QString());
    LabelDriveBusy->setVisible(busy);
    FrameResize();
    if (noticeChanged_) {
        noticeChanged_();
    }
}

// A failed retake is only logged. The place is kept, so the status can name the folder and
// DetectRecorder can try again on later ticks.
void TFrameRejestrator::RetakeFolder() {
    if (folderMode_ && chosenPlace_.held && chosenPlace_.held->Retake() != THeldFolder::TState::Held) {
        qInfo("Folder %s not taken again: %s", chosenPlace_.held->GetPath().c_str(),
              chosenPlace_.held->GetState() == THeldFolder::TState::Gone ? "it is gone"
                                                                         : "another folder stands there");
    }
}

void TFrameRejestrator::resizeEvent(QResizeEvent* event) {
    TProgramWindowShell::resizeEvent(event);
    FrameResize();
}

// Sets the column widths and the least heights of both panes. It depends on the header titles, the
// frame's size and the busy notice, so it is called again when one of these changes.
void TFrameRejestrator::FrameResize() {
    // The description takes what is left; the others are wide enough for their headers.
    const QHeaderView* header = StringGrid->horizontalHeader();
    const int widths[] = {140, 120, 80};
    for (int column = 0; column < 3; ++column) {
        const QTableWidgetItem* title = StringGrid->horizontalHeaderItem(column);
        // The header's own hint leaves no room for the cell margins the texts keep.
        const int textWidth =
            title != nullptr ? header->fontMetrics().horizontalAdvance(title->text()) + 12 : 0;
        // The widest of three wins: the fixed width, the header's hint and the title with 12
        // pixels added. A first title measuring 150 needs 162, which beats its fixed 140.
        StringGrid->setColumnWidth(column,
                                   std::max({widths[column], header->sectionSizeHint(column), textWidth}));
    }
    // The notice of a drive kept busy takes its lines from the chart, never from the status.
    int panelMinimum = kPanelMinimumHeight;
    // isHidden reports the label's own flag, not whether it is on screen, so the room is also
    // worked out while the tab is not shown.
    if (!LabelDriveBusy->isHidden()) {
        // A wrapped text's least height is that of its lines at the width it has.
        const QLayout* panel = PanelRejestrator->layout();
        panelMinimum = std::max({panelMinimum, panel->minimumSize().height(),
                                 panel->minimumHeightForWidth(PanelRejestrator->width())});
    }
    PanelRejestrator->setMinimumHeight(panelMinimum);
    // The oscilloscope's buttons lie over the lower part of its chart: a chart kept to the
    // divider's least room would be hidden by them in good part.
    const int room = height() - panelMinimum - SplitterMapyIOsc->handleWidth();
    // The chart asks for the room left under the panel, held between the two limits. A frame too
    // low, or not yet laid out, gives a small or negative room and so kSplitterMinSize. The lower
    // limit must not exceed the upper one, as std::clamp requires.
    PanelOscyloskop->setMinimumHeight(std::clamp(room, kSplitterMinSize, kChartRoom));
}

// Before the splitter is laid out its sizes say nothing, so the position from LoadSettings is
// written back instead of a zero; a negative position is not written at all.
void TFrameRejestrator::SaveSettings(TCustomIniFile& ini) {
    const QList<int> sizes = SplitterMapyIOsc->sizes();
    const bool laidOut = !sizes.isEmpty() && sizes.first() > 0;
    const int position = laidOut ? sizes.first() : splitterPosition_;
    if (position >= 0) {
        ini.setValue(kSplitterKey, position);
    }
}

void TFrameRejestrator::LoadSettings(TCustomIniFile& ini) {
    bool ok = false;
    int position = ini.value(kSplitterKey, height() / 2).toInt(&ok);
    // A value that is no number, or a negative one, falls back to half the height: with a height
    // of 600, a stored -5 becomes 300. The result is then raised to the panel's minimum if it is
    // lower.
    if (!ok || position < 0) {
        position = height() / 2;
    }
    splitterPosition_ = std::max(position, kPanelMinimumHeight);
    const QList<int> sizes = SplitterMapyIOsc->sizes();
    const int total = sizes.isEmpty() ? 0 : sizes.first() + sizes.last();
    // Applied only if something is left for the lower pane: a total of 500 with position 300 gives
    // 300 and 200. Otherwise the position just stays in splitterPosition_.
    if (total > splitterPosition_) {
        SplitterMapyIOsc->setSizes({splitterPosition_, total - splitterPosition_});
    }
}

// ---------------------------------------------------------------------------------------------
// The status tick

void TFrameRejestrator::TimerRefresStatusTimer() {
    if (!isVisible() || !TimerRefresStatus->isActive()) {
        return;
    }
    // Stopped for the length of the tick. A message box shown below runs its own event loop, and a
    // second tick entering from there returns at the check above.
    TimerRefresStatus->stop();
    // A countdown that ended asks for the recorder's version in this very tick.
    (void)firmware_->GetState();
    DetectRecorder();
    if (!link_->IsPresent()) {
        // A drive refused (or no longer refused) changes no presence, only what is said.
        ShowStatus();
    }
    if (link_->IsRefreshNeeded()) {
        // Cleared before the work, so a request raised during the refresh is not lost but served
        // by the next tick.
        link_->SetRefreshNeeded(false);
        if (!folderMode_) {
            (void)link_->ReadConfig();
        }
        // Runs in both cases: with a source present it lists the recordings, without one it passes
        // that absence on to the list, so old rows are not kept by mistake.
        ReloadRecordings();
        if (link_->IsPresent()) {
            ShowStatus();
            LabelStatus->show();
            blink_.Stop();
            ButtonClear->setEnabled(true);
            // Firmware can be sent only to a real recorder, so the button stays off in folder
            // mode, while deleting is allowed in both modes.
            ButtonAktualizacja->setEnabled(!folderMode_);
            // A folder is no recorder: nothing is sent.
            if (!folderMode_) {
                // The update learns whether the recorder answered with a version, which is what
                // RefreshTowardsRecorder returns.
                firmware_->CheckReturn(RefreshTowardsRecorder());
            }
            // Fired after the labels and buttons are set, so a listener that reads GetFirmwareText
            // gets the new text.
            OnRecorderFound.Fire(this);
        } else {
            CloseShownRecording();
            selectedRow_ = -1;
            openedRow_ = -1;
            ShowStatus();
            // Hidden first, with the blink started below: the first elapse finds the label hidden
            // and shows it.
            LabelStatus->hide();
            LabelFirmware->setText(QStringLiteral("-"));
            LabelData->setText(QStringLiteral("-"));
            ButtonOtworz->setEnabled(false);
            ButtonClear->setEnabled(false);
            ButtonAktualizacja->setEnabled(false);
            blink_.Start();
            OnRecorderLost.Fire(this);
        }
    }
    // active_ is read again at the end, because Deactivate may have run during the tick.
    if (active_) {
        TimerRefresStatus->start();
    }
}

// Updates the link's presence from the source of the current mode. In folder mode no recorder is
// asked, so its firmware and clock labels are blanked on each call.
void TFrameRejestrator::DetectRecorder() {
    if (!folderMode_) {
        (void)link_->DetectRecorder();
        return;
    }
    LabelFirmware->setText(QStringLiteral("-"));
    LabelData->setText(QStringLiteral("-"));
    // A folder not there when the tab was shown may come back (the stick plugged in again).
    if (active_ && chosenPlace_.held && chosenPlace_.held->GetState() != THeldFolder::TState::Held) {
        (void)chosenPlace_.held->Retake();
    }
    (void)link_->DetectFolder(chosenPlace_, TRecordingsList::HasRecordings(chosenPlace_));
    // Taken back, the folder may hold other recordings than those listed: the stick was
    // written to while it was let go, or another stick of its identity stands in its place.
    if (chosenPlace_.held && chosenPlace_.held->GetTakes() != listedTakes_) {
        // The count of takes is compared with the one noted by ReloadRecordings. If the list was
        // read at take 1 and the folder is now at take 2, the list is read again.
        link_->SetRefreshNeeded(true);
    }
}

// Talks to the recorder in a fixed order: version, clock, command with its replies, then the error
// check. Returns true only when a version was read.
bool TFrameRejestrator::RefreshTowardsRecorder() {
    bool answered = false;
    const std::optional<std::string> version = link_->ReadFirmwareVersion(answered);
    if (version) {
        LabelFirmware->setText(Text(*version));
    } else if (!answered) {
        // Three outcomes: a version is shown, silence gives a dash, and an answer without a
        // version leaves the label as it was.
        LabelFirmware->setText(QStringLiteral("-"));
    }
    const std::optional<QDateTime> clock = link_->SetRecorderClock();
    LabelData->setText(clock ? Text(TZdarzenieRekordu::FormatMoment(*clock)) : QStringLiteral("-"));
    (void)link_->SendCommand(TRecorderLink::kCommand2);
    // Two replies are read after the command and their content is dropped, before
    // ShowRecorderError uses the same link.
    TRecorderLink::TReplyData discarded{};
    (void)link_->ReadReply(discarded);
    (void)link_->ReadReply(discarded);
    ShowRecorderError();
    return version.has_value();
}

void TFrameRejestrator::ShowRecorderError() {
    const std::optional<TRecorderErrorNotice> notice = TRecorderErrorNotice::Read(*link_);
    if (!notice) {
        return;
    }
    // Acknowledging is kept in one place because its moment depends on the notice: at once, before
    // any box, or only after the answer Yes. With no dialog box at hand the second kind is not
    // acknowledged, while the first already has been.
    const auto acknowledge = [this] { link_->AcknowledgeError([this] { ExpectNoReplyAndRefresh(); }); };
    if (notice->acknowledge == TRecorderErrorNotice::TAcknowledge::AtOnce) {
        acknowledge();
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!box) {
        return;
    }
    if (notice->argument) {
        box->AddTextArg("%s", *notice->argument);
    }
    const int answer = box->Show(TDialogBox::Warning, Translate(notice->key), notice->buttons);
    if (notice->acknowledge == TRecorderErrorNotice::TAcknowledge::OnYes && answer == IDYES) {
        acknowledge();
    }
}

// Drops the presence and runs a tick so that the recorder is detected anew. If this is called
// while a tick is under way, the last call returns at once, since the timer is stopped then.
void TFrameRejestrator::ExpectNoReplyAndRefresh() {
    link_->SetNoReply();
    link_->DropPresence();
    TimerRefresStatusTimer();
}

void TFrameRejestrator::OnBlinkElapsed() {
    if (link_->IsPresent()) {
        LabelStatus->show();
        return;
    }
    // Toggles the label: a hidden one is shown and a shown one hidden. It reads the label's own
    // flag, so the toggle works even when the frame is not on screen.
    LabelStatus->setVisible(LabelStatus->isHidden());
    // Nobody sees the tab: the blink waits for it to be shown instead of waking the
    // program three times a second.
    if (!isVisible()) {
        blinkWaits_ = true;
        return;
    }
    // The blink goes on only because each elapse starts it again; returning without this call, as
    // for a present recorder, ends it.
    blink_.Start();
}

void TFrameRejestrator::showEvent(QShowEvent* event) {
    TProgramWindowShell::showEvent(event);
    if (blinkWaits_) {
        blinkWaits_ = false;
        blink_.Start();
    }
}

// ---------------------------------------------------------------------------------------------
// The list

void TFrameRejestrator::ReloadRecordings() {
    // The recording shown keeps its row where the same file is listed again (the folder was
    // only taken back, or another recording was deleted).
    std::optional<TRecordingsList::TRowPlace> shown;
    if (const TZdarzenieRekordu* event = recordings_.RowEvent(openedRow_)) {
        // The place is noted before the reload, because the events behind the row numbers are
        // replaced by it.
        shown = TRecordingsList::PlaceOf(*event);
    }
    // Notes the take this listing belongs to; DetectRecorder compares later takes with it. With no
    // folder held it is 0.
    listedTakes_ = chosenPlace_.held ? chosenPlace_.held->GetTakes() : 0;
    recordings_.ReloadRecordings(link_->IsPresent(), link_->GetRecordingsPlace());
    // The rows are new: an old row number would point at another recording.
    selectedRow_ = -1;
    // If the opened recording stood in row 3 and two rows above it are gone, its file is now found
    // in row 1 and the green row moves there.
    openedRow_ = shown ? recordings_.RowOf(*shown) : -1;
    FillGrid();
}

void TFrameRejestrator::FillGrid() {
    // Without the blocker, clearing and refilling would emit currentCellChanged and so change
    // selectedRow_ halfway through.
    const QSignalBlocker blocker(StringGrid);
    const std::vector<TZdarzenieRekordu*>& rows = recordings_.GetRows();
    StringGrid->clearContents();
    StringGrid->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TZdarzenieRekordu& event = *rows[i];
        // A start event shows the recording's last sample; the recording's other marks get an
        // empty text and the flag that makes the delegate draw the arrow.
        const bool mark = event.kind == TZdarzenieRekordu::kMarkKind && !event.start;
        const auto row = static_cast<int>(i);
        StringGrid->setItem(row, 0, new QTableWidgetItem(Text(TRecordingsList::Printable(event.timeText))));
        StringGrid->setItem(row, 1,
                            new QTableWidgetItem(Text(TRecordingsList::Printable(event.record->key))));
        auto* last = new QTableWidgetItem(mark ? QString() : Text(event.record->lastSampleText));
        last->setData(kMarkRole, mark);
        StringGrid->setItem(row, 2, last);
        StringGrid->setItem(row, 3,
                            new QTableWidgetItem(Text(TRecordingsList::Printable(event.description))));
    }
    StringGrid->setCurrentCell(-1, -1);
    // Set by hand, because the blocked signals keep StringGridSelectCell from hearing that no cell
    // is current.
    ButtonOtworz->setEnabled(false);
    // The technician learns that the list is not the whole index.
    if (recordings_.GetMarksLeftOut() > 0) {
        TDynamicAnsiString text(Translate("563_4_1"));
        // The text quotes the limit on listed marks, kMaxMarkRows, not the number of marks left
        // out.
        LabelMarksLeftOut->setText(
            Text(text.ReplaceWithInt("%s", static_cast<int>(TRecordingsList::kMaxMarkRows))));
    }
    LabelMarksLeftOut->setVisible(recordings_.GetMarksLeftOut() > 0);
    StringGrid->viewport()->update();
}

void TFrameRejestrator::StringGridSelectCell(int row) {
    selectedRow_ = row;
    // Rows count from 1 here; 0, sent when no cell is current, and -1 both leave nothing to open.
    ButtonOtworz->setEnabled(row >= 1);
    StringGrid->viewport()->update();
}

bool TFrameRejestrator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            StringGridKeyDown(kDeleteKey);
            // Returning true ends the event here, so the table does not handle the key as well.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            StringGridKeyDown(kEnterKey);
            return true;
        }
    }
    return TProgramWindowShell::eventFilter(watched, event);
}

// Enter opens the selected row. Delete needs a row that has an event and a Yes in the dialog;
// without a dialog box nothing is deleted, since nobody could confirm it.
void TFrameRejestrator::StringGridKeyDown(int key) {
    if (key == kEnterKey) {
        ButtonOtworzClick();
        return;
    }
    const TZdarzenieRekordu* event = recordings_.RowEvent(selectedRow_);
    if (key != kDeleteKey || event == nullptr) {
        return;
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!box) {
        return;
    }
    const TRekordRejestratora& record = *event->record;
    box->AddTextArg("%s", TRecordingsList::Printable(record.key));
    if (box->Show(TDialogBox::Question, Translate("567"), MB_YESNO) != IDYES) {
        return;
    }
    if (selectedRow_ == openedRow_) {
        CloseShownRecording();
    }
    const TRecordingsList::TOutcome outcome =
        recordings_.DeleteRecording(record, link_->GetRecordingsPlace());
    // The list is read again whether or not the delete succeeded, so the rows match what the
    // folder holds by the time the failure is shown.
    ReloadRecordings();
    ShowDeleteFailure(outcome);
}

// Does nothing on success. The texts differ in their arguments: 804 takes one, such as "name:
// reason", 567_2 takes the name alone, and the others take name and reason in that order. A new
// key with other arguments needs its own branch.
void TFrameRejestrator::ShowDeleteFailure(const TRecordingsList::TOutcome& outcome) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (outcome.ok || !box) {
        return;
    }
    if (outcome.key == "804") {
        box->AddTextArg("%s", TRecordingsList::Printable(outcome.name + ": " + outcome.reason));
    } else if (outcome.key == "567_2") {
        box->AddTextArg("%s", TRecordingsList::Printable(outcome.name));
    } else {
        box->AddTextArg("%s", TRecordingsList::Printable(outcome.name));
        box->AddTextArg("%s", TRecordingsList::Printable(outcome.reason));
    }
    (void)box->Show(TDialogBox::Error, Translate(outcome.key), MB_OK);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool TFrameRejestrator::OpenRecording(const TRekordRejestratora& record) {
    if (!oscilloscope_.openFile) {
        qInfo("Recording %s not opened: no oscilloscope takes recordings", record.path.c_str());
        return false;
    }
    // Opened here, once, in the folder listed, and read by the oscilloscope through this
    // opening alone: whatever is put at the folder's path or the file's name meanwhile is
    // not what is shown.
    const std::unique_ptr<TRecorderFolder> folder = TRecorderFolder::Open(link_->GetRecordingsPlace());
    if (!folder) {
        qWarning("Recording %s not opened: its folder cannot be opened", record.path.c_str());
        return false;
    }
    return oscilloscope_.openFile(record.path, folder->OpenForReading(record.name));
}

void TFrameRejestrator::GoToSample(const TZdarzenieRekordu& event) {
    // Only mark events carry the view to their sample; for other kinds the oscilloscope stays
    // where it is.
    if (event.kind == TZdarzenieRekordu::kMarkKind && oscilloscope_.goToSample) {
        oscilloscope_.goToSample(event.sample);
    }
}

// Asks the oscilloscope to close, but only when its panel is not hidden. The row and button states
// are not touched here: they are reset in OnOscilloscopeFileClosed.
void TFrameRejestrator::CloseShownRecording() {
    if (!PanelOscyloskop->isHidden() && oscilloscope_.closeFile) {
        oscilloscope_.closeFile();
    }
}

// Acts on selectedRow_: with no row it closes what is shown, a row of the recording already open
// only moves the view, and another recording is opened. openedRow_ follows the result.
void TFrameRejestrator::ButtonOtworzClick() {
    if (!openGuard_) {
        return;
    }
    // Keeps a second click or key press from entering while an opening is still under way; it is
    // set again at the very end, so no branch may return early.
    openGuard_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TZdarzenieRekordu* selected = recordings_.RowEvent(selectedRow_);
    const TZdarzenieRekordu* opened = recordings_.RowEvent(openedRow_);
    if (selectedRow_ < 1) {
        if (oscilloscope_.closeFile) {
            oscilloscope_.closeFile();
        }
    } else if (selected == nullptr) {
        // A row beyond the list: nothing to open.
    } else if (opened != nullptr && opened->record == selected->record) {
        // If row 2 is open and row 3 is a later mark of the same recording, the file is not opened
        // again: the green row moves to 3 and the view goes to that mark's sample.
        openedRow_ = selectedRow_;
        GoToSample(*selected);
    } else if (OpenRecording(*selected->record)) {
        // Set only after the opening succeeded. If the oscilloscope closes its former file on the
        // way, OnOscilloscopeFileClosed clears this flag and openedRow_, and both get their new
        // values here.
        shownFromHere_ = true;
        ShowDriveBusy();
        openedRow_ = selectedRow_;
        GoToSample(*selected);
        if (StringGrid->isVisible()) {
            StringGrid->setFocus();
        }
    } else {
        // After a failed opening no row is marked as open.
        openedRow_ = -1;
    }
    QApplication::restoreOverrideCursor();
    StringGrid->viewport()->update();
    openGuard_ = true;
}

// The panel and the close button follow this notification and the one for closing, not the click
// handlers, so they match what the oscilloscope reports.
void TFrameRejestrator::OnOscilloscopeFileShown() {
    PanelOscyloskop->show();
    ButtonZamknij->setEnabled(true);
}

void TFrameRejestrator::OnOscilloscopeFileClosed() {
    PanelOscyloskop->hide();
    ButtonZamknij->setEnabled(false);
    openedRow_ = -1;
    StringGrid->viewport()->update();
    if (shownFromHere_) {
        // Cleared before ShowDriveBusy, which asks KeepsDriveBusy and would otherwise still see a
        // recording shown from here.
        shownFromHere_ = false;
        ShowDriveBusy();
    }
}

void TFrameRejestrator::ButtonZamknijClick() {
    CloseShownRecording();
}

// ---------------------------------------------------------------------------------------------
// Deleting all, modes, the update window

void TFrameRejestrator::ButtonClearClick() {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!link_->IsPresent() || !box) {
        return;
    }
    box->AddTextArg("%s", TRecordingsList::Printable(link_->GetRecordingsFolder()));
    // MB_DEFBUTTON2 makes No the default, so a hasty Enter does not delete the recordings.
    if (box->Show(TDialogBox::Question, Translate("569"), MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    // The shown recording may be among those to be deleted, so it is closed first.
    ButtonZamknijClick();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TRecordingsList::TOutcome outcome = recordings_.DeleteAll(link_->GetRecordingsPlace());
    ReloadRecordings();
    // The wait cursor covers deletion and reload, and is taken off before the failure box asks for
    // a click.
    QApplication::restoreOverrideCursor();
    ShowDeleteFailure(outcome);
}

void TFrameRejestrator::ButtonAktualizacjaClick() {
    if (showUpdateWindow_) {
        showUpdateWindow_();
    }
}

// The mode is held twice, here and in the firmware update; change it only through this method so
// that the two agree.
void TFrameRejestrator::SetFolderMode(bool folderMode) {
    folderMode_ = folderMode;
    firmware_->SetFolderMode(folderMode);
}

void TFrameRejestrator::ButtonAutoClick() {
    // Drops the picked folder, so neither the status nor the take count can refer to it in
    // recorder mode.
    chosenPlace_ = {};
    SetFolderMode(false);
    link_->RequestScan();
    // Detection runs at once, but the list is filled by the next tick that finds a refresh
    // requested.
    DetectRecorder();
}

void TFrameRejestrator::ButtonFolderClick() {
    if (!chooser_) {
        chooser_ = std::make_unique<TQtChoicePresenter>();
    }
    std::string folder = chosenPlace_.root;
    // The dialog starts from the folder picked last. Cancelling, or an empty path, does not keep
    // that folder: it goes back to looking for a recorder.
    if (chooser_->ChooseFolder(Translate("550_FOLDER"), folder) && !folder.empty()) {
        // Opened once, now: a folder later put in its place (a link to another one) is not
        // listed, nor is anything deleted there.
        chosenPlace_ = TFolderPlace::Held(WithTrailingSlash(folder));
        // A count of 0 stands for nothing listed yet, so any other take count of the new folder
        // makes DetectRecorder ask for a reload.
        listedTakes_ = 0;
        // Presence found for the former source must not count for the new folder; detection below
        // decides it afresh.
        link_->DropPresence();
        SetFolderMode(true);
        ButtonFolder->setChecked(true);
    } else {
        chosenPlace_ = {};
        SetFolderMode(false);
        link_->RequestScan();
        // The click has already checked the folder button, so the recorder button is checked again
        // to show the mode actually in force.
        ButtonAuto->setChecked(true);
    }
    DetectRecorder();
}

std::string TFrameRejestrator::GetFirmwareText() const {
    // Read back from the label, so the result is a dash while no version is known, as in folder
    // mode after detection.
    return LabelFirmware->text().toStdString();
}
