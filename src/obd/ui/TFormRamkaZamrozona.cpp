/*
 * Reads the stored freeze frames over OBD and lists them in a grid, one row per parameter. Each
 * showing leads through OnShown to ReadFreezeFrames, which starts the waiting state and then the
 * read; the answer arrives as an event in OnFreezeFramesRead, which either fills the grid or ends
 * with the question mark shown. The event is hooked before the read starts, so that no answer can
 * be missed. closeEvent cancels a read still running, and BindWindow ends a wait that was lost
 * with its model.
 */
#include "TFormRamkaZamrozona.h"

#include "ObdGridLook.h"
#include "TAVirtualVark.h"
#include "TKontrolerVark_v4.h"
#include "TOBD_PID.h"
#include "TVark_v4.h"
#include "Translate.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kColumns = 6;
// Room around a cell's text.
constexpr int kCellRoom = 10;

QString Text(const char* key) {
    return QString::fromStdString(Translate(key));
}

// Two digits are the least, not the limit: 10 gives 0Ah and 256 gives 100h. The upper-casing is
// done before the suffix is added, so the h stays small.
QString Hex(unsigned value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper() + QLatin1Char('h');
}

} // namespace

TFormRamkaZamrozona::TFormRamkaZamrozona(QWidget* owner)
    // On top, as the trouble-code window that opens it is.
    : TObdWindowShell("TFormRamkaZamrozona", owner, 782, 516) {
    setWindowTitle(QStringLiteral("FormRamkaZamrozona"));

    Label1 = MakeObdHeading(this, "Label1", QColor(0, 0, 255), QRect(3, 5, 773, 16));

    StringGridParametry = MakeObdGrid(this, "StringGridParametry", kColumns, {});
    StringGridParametry->setGeometry(3, 25, 775, 451);
    StringGridParametry->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ImageLupka = MakeMagnifier(StringGridParametry, "ImageLupka");
    ZnakZapytania = MakeQuestionMark(StringGridParametry, "ZnakZapytania");

    ButtonExit = new QPushButton(this);
    ButtonExit->setObjectName(QStringLiteral("ButtonExit"));
    ButtonExit->setGeometry(687, 481, 90, 30);
    ButtonExit->setFont(Label1->font());

    connect(ButtonExit, &QPushButton::clicked, this, [this] { ButtonExitClick(); });

    ClearObdGrid(StringGridParametry, 1);
    SetObdGridEnabled(StringGridParametry, false, {});
}

void TFormRamkaZamrozona::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    // The result is kept until the end of the method, so that the captions and the grid are in
    // place before the failure is shown.
    const bool lostTheWait = KeepModel(model);

    setWindowTitle(Text("1900"));
    Label1->setText(Text("1970"));
    ButtonExit->setText(Text("1960"));

    StringGridParametry->setColumnCount(kColumns);
    StringGridParametry->verticalHeader()->setDefaultSectionSize(27);
    const int width = StringGridParametry->width();
    // Parts of the grid's width, cut to whole pixels. At the width of 775 the three narrow columns
    // get 56 each, the name 308, the value 176 and the last column the remaining 93; together that
    // is 745, 30 less than the grid.
    const int narrow = static_cast<int>(std::trunc(width * 0.075 - 2));
    const int name = static_cast<int>(std::trunc(width * 0.4 - 2));
    const int value = static_cast<int>(std::trunc(width * 0.23 - 2));
    const int widths[kColumns] = {narrow, narrow, narrow,
                                  name,   value,  width - 30 - narrow - narrow - narrow - name - value};
    for (int column = 0; column < kColumns; ++column) {
        // This also takes back the widening that an earlier read may have left, since
        // OnFreezeFramesRead can only make columns wider.
        StringGridParametry->setColumnWidth(column, widths[column]);
    }
    // The grid stays enabled or disabled as it was; the call is there to put the headers in the
    // current language.
    SetObdGridEnabled(StringGridParametry, StringGridParametry->isEnabled(), Headers());

    SetMagnifiers({ImageLupka}, 390, 200, 1.0);
    ZnakZapytania->move(390, 170);
    if (lostTheWait) {
        EndWaitingFailed();
    }
}

void TFormRamkaZamrozona::SetLanguageFileName(const std::string& path) {
    TProgramWindowShell::SetLanguageFileName(path);
    // A path such as lang/Polish.lng is cut to Polish.lng, the form that OnFreezeFramesRead
    // compares with, letter case included.
    LanguageFileName = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

QStringList TFormRamkaZamrozona::Headers() const {
    // The order is that of the columns filled in OnFreezeFramesRead: index, frame number, PID,
    // name, value, units.
    return {Text("1971"), Text("1972"), Text("1973"), Text("1974"), Text("1975"), Text("1976")};
}

void TFormRamkaZamrozona::closeEvent(QCloseEvent* event) {
    // Exit and the close box alike: a read left running would refuse the next showing's.
    if (TKontrolerVark_v4* logic = Logic(); logic != nullptr && logic->IsObdRequestRunning()) {
        logic->CancelObdRequest();
    }
    TProgramWindowShell::closeEvent(event);
}

void TFormRamkaZamrozona::ReadFreezeFrames() {
    TKontrolerVark_v4* logic = Logic();
    if (logic == nullptr) {
        // Nothing to ask without the adapter (generation 2 or 3).
        ClearObdGrid(StringGridParametry, 1);
        SetObdGridEnabled(StringGridParametry, false, {});
        ZnakZapytania->hide();
        ImageLupka->hide();
        return;
    }
    // The waiting state comes first, since the read may be refused at once and EndWaitingFailed
    // then has to end it.
    BeginWaiting();
    if (!logic->ReadObdFreezeFrames()) {
        EndWaitingFailed();
    }
}

void TFormRamkaZamrozona::BeginWaiting() {
    // Logic() is used without a test: ReadFreezeFrames has already returned if it was null, and
    // another caller would have to check as well.
    Logic()->OnObdFreezeFramesRead.Add(this, &TFormRamkaZamrozona::OnFreezeFramesRead);
    ClearObdGrid(StringGridParametry, 1);
    ZnakZapytania->hide();
    SetObdGridEnabled(StringGridParametry, false, {});
    // repaint() draws at once instead of queueing, so the emptied grid is on the screen before the
    // waiting starts.
    StringGridParametry->repaint();
    StartWaiting();
}

void TFormRamkaZamrozona::EndWaitingFailed() {
    EndWaiting();
    ZnakZapytania->show();
}

void TFormRamkaZamrozona::OnFreezeFramesRead() {
    TKontrolerVark_v4* logic = Logic();
    // The event alone does not mean success; the logic's own flag decides whether there are frames
    // to show.
    if (logic == nullptr || !logic->IsObdFreezeFrameRead()) {
        EndWaitingFailed();
        return;
    }
    EndWaiting();
    ZnakZapytania->hide();
    SetObdGridEnabled(StringGridParametry, true, Headers());
    const auto& frames = logic->GetObdFreezeFrames();
    // Frames can differ in size, so the rows are counted first. Frames of 12 and 5 parameters make
    // 17, the grid gets 18 rows, and row 17 stays empty.
    int pids = 0;
    for (const auto& frame : frames) {
        pids += static_cast<int>(frame.size());
    }
    // One empty row stays after the last parameter.
    ClearObdGrid(StringGridParametry, pids + 1);
    // Any other file name, an empty one included, gives the English names.
    const bool polish = LanguageFileName == "Polish.lng";
    int row = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // The row number runs on from frame to frame. Column 0 shows the frame's place in the list
        // in decimal, while column 1 shows the number the parameter itself carries, in
        // hexadecimal.
        for (const std::shared_ptr<TOBD_PID>& pid : frames[k]) {
            SetObdCell(StringGridParametry, row, 0, QString::number(k));
            SetObdCell(StringGridParametry, row, 1, Hex(pid->GetFrameNumber()));
            SetObdCell(StringGridParametry, row, 2, Hex(pid->GetPid()));
            SetObdCell(StringGridParametry, row, 3,
                       QString::fromStdString(polish ? pid->GetNamePl() : pid->GetNameEn()));
            SetObdCell(StringGridParametry, row, 4, QString::fromStdString(pid->GetValueText()));
            SetObdCell(StringGridParametry, row, 5, QString::fromStdString(pid->GetUnitsText()));
            ++row;
        }
    }
    // A long value ("Closed Loop, using oxygen sensor feedback ...") widens its column
    // rather than being cut; the grid then scrolls sideways.
    const QFontMetrics metrics = StringGridParametry->fontMetrics();
    for (int column = 0; column < kColumns; ++column) {
        // The search starts from the present width, so a column can grow but not shrink. A text
        // 290 pixels wide in a column of 176 makes it 300, the 10 being the room around the text;
        // headers are not measured.
        int need = StringGridParametry->columnWidth(column);
        for (int r = 0; r < StringGridParametry->rowCount(); ++r) {
            if (const QTableWidgetItem* item = StringGridParametry->item(r, column)) {
                need = std::max(need, metrics.horizontalAdvance(item->text()) + kCellRoom);
            }
        }
        StringGridParametry->setColumnWidth(column, need);
    }
    StringGridParametry->repaint();
}
