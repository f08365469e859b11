/*
 * Asks the bound controller's logic to read or clear the car's trouble codes and lists the answer
 * in two grids. A run goes from StartRun through BeginWaiting, which blanks the grids and
 * subscribes to the logic's event, to OnStoredCodes and OnPendingCodes, which fetch the lists and
 * pass them through ShowCodes to ListCodes. A run that cannot start, or whose model is bound away,
 * ends in EndWaitingFailed instead. The command buttons stay off while a run is awaited.
 * LayOutGrid must follow each change of a grid's texts or width, since column widths and row
 * heights depend on both.
 */
#include "TFormBledyOBD.h"

#include "MessageBoxFlags.h"
#include "ObdGridLook.h"
#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TIlxVarkBitBtn.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v4.h"
#include "TVark_v4.h"
#include "Translate.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The layout the window was designed at: two grids side by side under their headings, the
// buttons along the bottom.
constexpr int kDesignGridWidth = 370;
constexpr int kDesignRowHeight = 27;
// These distances repeat the places the constructor gives the controls. At 752 × 491 LayOut gets
// grids of (752 - 3 - 5 - 4) / 2 = 370 by 491 - 25 - 42 = 424, the right one at 378 and the
// buttons at 491 - 36 = 455, so laying out at the design size moves nothing. Change a number here
// and its twin there together.
constexpr int kGridLeft = 3;
constexpr int kGridGap = 5;
constexpr int kRightMargin = 4;
constexpr int kGridTop = 25;
constexpr int kHeadingTop = 5;
constexpr int kHeadingHeight = 16;
constexpr int kBelowGrids = 42;
constexpr int kButtonsFromBottom = 36;
constexpr int kRefreshFromRight = 217;
constexpr int kExitFromRight = 107;

// The key is looked up at each call, so a caption set earlier keeps its old words until it is set
// again.
QString Text(const char* key) {
    return QString::fromStdString(Translate(key));
}

// Returns the button it was given, so creating and dressing it fit in one expression. The font is
// copied and only made bold, which keeps its family and size.
QPushButton* BoldButton(QPushButton* button, const char* name, const QRect& place) {
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

// A frame with a snowflake: the picture of the freeze-frame button.
QIcon FreezeFrameGlyph() {
    // The same 44 × 24 as the icon size set on the button, so the picture needs no scaling. The
    // two-pixel pen reaches one pixel to each side of the rectangle's line, which therefore starts
    // at 1 to stay inside the picture.
    QPixmap picture(44, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.drawRect(QRectF(1, 1, 42, 22));
    painter.setPen(QPen(QColor(30, 120, 220), 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre(22, 12);
    // Three lines at 0, 60 and 120 degrees, each drawn through the centre to both sides, make the
    // six points.
    for (int i = 0; i < 3; ++i) {
        const double angle = i * std::numbers::pi / 3.0;
        const QPointF arm(8.5 * std::cos(angle), 8.5 * std::sin(angle));
        painter.drawLine(centre - arm, centre + arm);
    }
    return QIcon(picture);
}

} // namespace

TFormBledyOBD::TFormBledyOBD(QWidget* owner) : TObdWindowShell("TFormBledyOBD", owner, 752, 491) {
    setWindowTitle(QStringLiteral("OBD"));

    // Each heading stands over its own grid.
    Label1 = MakeObdHeading(this, "Label1", QColor(255, 0, 0), QRect(3, 5, kDesignGridWidth, 16));
    Label2 = MakeObdHeading(this, "Label2", QColor(0, 128, 0), QRect(378, 5, kDesignGridWidth, 16));

    // Both grids get the same build and differ only in name and left edge.
    const auto grid = [this](const char* name, int left) {
        QTableWidget* table = MakeObdGrid(this, name, 3, {0, 1});
        table->setGeometry(left, 25, kDesignGridWidth, 424);
        QFont font = table->font();
        font.setPixelSize(11);
        table->setFont(font);
        return table;
    };
    StringGridBledyZarejestrowane = grid("StringGridBledyZarejestrowane", 3);
    StringGridBledyOczekujace = grid("StringGridBledyOczekujace", 378);
    ImageLupkaBledyZarejestrowane =
        MakeMagnifier(StringGridBledyZarejestrowane, "ImageLupkaBledyZarejestrowane");
    ImageLupkaBledyOczekujace = MakeMagnifier(StringGridBledyOczekujace, "ImageLupkaBledyOczekujace");
    ZnakZapytania1 = MakeQuestionMark(StringGridBledyZarejestrowane, "ZnakZapytania1");
    ZnakZapytania2 = MakeQuestionMark(StringGridBledyOczekujace, "ZnakZapytania2");

    ButtonKasujBledy = new TIlxVarkBitBtn(this);
    BoldButton(ButtonKasujBledy, "ButtonKasujBledy", QRect(6, 455, 100, 30));
    // Off for both buttons of this type: their clicks work through the handlers connected below.
    ButtonKasujBledy->SetSendCommandOnClick(false);
    ButtonRamkaZamrozona = new TIlxVarkBitBtn(this);
    ButtonRamkaZamrozona->setObjectName(QStringLiteral("ButtonRamkaZamrozona"));
    ButtonRamkaZamrozona->setGeometry(116, 455, 70, 31);
    ButtonRamkaZamrozona->SetSendCommandOnClick(false);
    ButtonRamkaZamrozona->setIcon(FreezeFrameGlyph());
    ButtonRamkaZamrozona->setIconSize(QSize(44, 24));
    ButtonRefresh = BoldButton(new QPushButton(this), "ButtonRefresh", QRect(535, 455, 100, 30));
    ButtonExit = BoldButton(new QPushButton(this), "ButtonExit", QRect(645, 455, 100, 30));

    connect(ButtonKasujBledy, &QPushButton::clicked, this, [this] { ButtonKasujBledyClick(); });
    connect(ButtonRamkaZamrozona, &QPushButton::clicked, this, [this] { ButtonRamkaZamrozonaClick(); });
    connect(ButtonRefresh, &QPushButton::clicked, this, [this] { ButtonRefreshClick(); });
    connect(ButtonExit, &QPushButton::clicked, this, [this] { close(); });

    // Taken while the grids still have their built size. Later resizing changes width(), but the
    // scale and the code columns go on being reckoned from these two.
    StoredGridWidth = StringGridBledyZarejestrowane->width();
    PendingGridWidth = StringGridBledyOczekujace->width();
    for (QTableWidget* table : {StringGridBledyZarejestrowane, StringGridBledyOczekujace}) {
        ClearObdGrid(table, kVisibleCodes);
        SetObdGridEnabled(table, false, {});
    }
    // Nothing can be read yet; BindWindow turns the buttons on once a model with a usable logic is
    // there.
    SetButtonsEnabled(false);
    LetGrow();
    // The full text of a cell shows as its tooltip also while another window has the focus,
    // as this one does when it was opened from the auto-adaptation window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void TFormBledyOBD::resizeEvent(QResizeEvent* event) {
    TObdWindowShell::resizeEvent(event);
    LayOut();
}

// Both grids share the width equally, and an odd pixel left by the division goes to the right
// margin. At 900 × 600 each grid is 444 × 533, the right one starts at 452, and the buttons stand
// at 564 with refresh at x 683 and exit at 793. The two left buttons keep their x. The grids'
// columns come last because they need the new grid widths.
void TFormBledyOBD::LayOut() {
    const int gridWidth = (width() - kGridLeft - kGridGap - kRightMargin) / 2;
    const int gridHeight = height() - kGridTop - kBelowGrids;
    const int right = kGridLeft + gridWidth + kGridGap;
    Label1->setGeometry(kGridLeft, kHeadingTop, gridWidth, kHeadingHeight);
    Label2->setGeometry(right, kHeadingTop, gridWidth, kHeadingHeight);
    StringGridBledyZarejestrowane->setGeometry(kGridLeft, kGridTop, gridWidth, gridHeight);
    StringGridBledyOczekujace->setGeometry(right, kGridTop, gridWidth, gridHeight);
    const int buttons = height() - kButtonsFromBottom;
    ButtonKasujBledy->move(ButtonKasujBledy->x(), buttons);
    ButtonRamkaZamrozona->move(ButtonRamkaZamrozona->x(), buttons);
    ButtonRefresh->move(width() - kRefreshFromRight, buttons);
    ButtonExit->move(width() - kExitFromRight, buttons);
    LayOutGrid(StringGridBledyZarejestrowane);
    LayOutGrid(StringGridBledyOczekujace);
}

void TFormBledyOBD::LayOutGrid(QTableWidget* grid) {
    const int designWidth = grid == StringGridBledyZarejestrowane ? StoredGridWidth : PendingGridWidth;
    // From the built width, not the present one: 370 × 1 × 0.16 - 2 = 57.2 gives 57 pixels,
    // however large the window is made.
    const int narrow = static_cast<int>(std::trunc(designWidth * Scale * 0.16 - 2));
    const int rowHeight = static_cast<int>(std::trunc(Scale * kDesignRowHeight));
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setColumnWidth(0, narrow);
    grid->setColumnWidth(1, narrow);
    // The descriptions take all the frame leaves the two code columns, so no bare strip of
    // header shows beside them.
    const int wide = grid->width() - 2 * grid->frameWidth() - narrow - narrow;
    grid->setColumnWidth(2, wide);
    // Rows higher than the grid holds bring the scroll bar, whose room the descriptions give
    // up; narrower, they may need more lines.
    const QHeaderView* header = grid->horizontalHeader();
    // The height left for rows. The header counts with the larger of its minimum and its hint, not
    // with its present height, which need not be settled before the window is laid out.
    const int room = grid->height() - 2 * grid->frameWidth() -
                     std::max(header->minimumHeight(), header->sizeHint().height());
    // One second pass is enough: narrower descriptions wrap to as many lines or more, so the rows
    // still overflow and the scroll bar stays needed.
    if (FitObdRows(grid, rowHeight) > room) {
        grid->setColumnWidth(2, wide - grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid));
        (void)FitObdRows(grid, rowHeight);
    }
}

// ---------------------------------------------------------------------------------------------
// Binding and language

void TFormBledyOBD::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    // The grid as built: a window the technician made larger keeps the columns and rows of
    // the codes as they are.
    Scale = StoredGridWidth * (1.0 / kDesignGridWidth);
    // True when a wait was under way for a model that is now replaced; it is acted on only at the
    // end, when captions and grids are in place.
    const bool lostTheWait = KeepModel(model);

    setWindowTitle(Text("1900"));
    Label1->setText(Text("1950"));
    Label2->setText(Text("1951"));
    ButtonKasujBledy->setText(Text("1952"));
    ButtonRefresh->setText(Text("1958"));
    ButtonExit->setText(Text("1960"));

    for (QTableWidget* grid : {StringGridBledyZarejestrowane, StringGridBledyOczekujace}) {
        // Takes the new headings but keeps the enabled state, so binding again does not wake a
        // grid that has no reading to show.
        SetObdGridEnabled(grid, grid->isEnabled(), Headers());
        LayOutGrid(grid);
    }

    const int left = static_cast<int>(std::trunc(160 * Scale));
    const int top = static_cast<int>(std::trunc(190 * Scale));
    const int mark = static_cast<int>(std::trunc(160 * Scale));
    SetMagnifiers({ImageLupkaBledyZarejestrowane, ImageLupkaBledyOczekujace}, left, top, Scale);
    ZnakZapytania1->move(mark, mark);
    ZnakZapytania2->move(mark, mark);

    // A model without the adapter (generation 2 or 3) gives nothing to read or clear; the run
    // of a model bound away will not be heard of any more.
    if (lostTheWait) {
        EndWaitingFailed();
    }
    // Binding again in the middle of a wait must leave the buttons off, or a second run could be
    // started over the first.
    SetButtonsEnabled(Logic() != nullptr && !IsWaiting());
}

void TFormBledyOBD::SetLanguageFileName(const std::string& path) {
    TProgramWindowShell::SetLanguageFileName(path);
    if (freezeFrames_.setLanguageFileName) {
        freezeFrames_.setLanguageFileName(path);
    }
    // The descriptions lie beside the language files.
    QString folder = QFileInfo(QString::fromStdString(path)).path();
    // True for a bare file name, which carries no folder of its own: "x.lng" is looked for in the
    // program's Lang folder, while "C:/a/x.lng" keeps "C:/a". Without an application controller
    // the folder stays as taken from the path.
    if (!path.empty() && QFileInfo(QString::fromStdString(path)).fileName() == QString::fromStdString(path)) {
        if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
            folder = QString::fromStdString(application->GetProgramFolder()) + QStringLiteral("/Lang");
        }
    }
    (void)codeTexts_.LoadFromFile(
        (folder + '/' + QString::fromStdString(TObdCodeTexts::FileNameFor(path))).toStdString());
    // The codes on screen take the new language's descriptions at once, without a new reading.
    for (QTableWidget* grid : {StringGridBledyZarejestrowane, StringGridBledyOczekujace}) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            // Rows below the codes have no item or an empty one. They are passed over, or each
            // would get the words for a code without a description.
            if (const QTableWidgetItem* code = grid->item(row, 1);
                code != nullptr && !code->text().isEmpty()) {
                SetObdCell(grid, row, 2, DescriptionOf(code->text().toStdString()));
            }
        }
        // The new language's texts may wrap to other numbers of lines.
        LayOutGrid(grid);
    }
}

QString TFormBledyOBD::DescriptionOf(const std::string& code) const {
    const std::string& description = codeTexts_.Describe(code);
    return description.empty() ? Text("1955") : QString::fromStdString(description);
}

QStringList TFormBledyOBD::Headers() const {
    return {Text("1953"), Text("1954"), QString()};
}

// ---------------------------------------------------------------------------------------------
// Reading and clearing

void TFormBledyOBD::StartRun(bool clearFirst) {
    TKontrolerVark_v4* logic = Logic();
    if (logic == nullptr) {
        return;
    }
    // Before the request, so that the handlers are already listening when the logic answers.
    BeginWaiting();
    if (!(clearFirst ? logic->ClearObdTroubleCodes() : logic->ReadObdTroubleCodes())) {
        EndWaitingFailed();
    }
}

void TFormBledyOBD::ButtonKasujBledyClick() {
    if (Logic() == nullptr) {
        return;
    }
    TAVirtualVarkScalarParam* speed = nullptr;
    // A value above 0 asks first; at 0, or when the model does not give the parameter, the
    // clearing starts without a question. With no dialog box to ask through, or with an answer
    // other than yes, nothing is cleared.
    if (GetModel()->GetScalarParam(Par_Silnik_Obroty, speed) && speed != nullptr && speed->GetValue() > 0) {
        const std::shared_ptr<TDialogBox> box = GetDialogBox();
        if (!box || box->Show(TDialogBox::Information, Translate("1952_1"), MB_YESNO) != IDYES) {
            return;
        }
    }
    StartRun(true);
}

void TFormBledyOBD::ButtonRamkaZamrozonaClick() {
    if (freezeFrames_.showModal) {
        freezeFrames_.showModal();
    }
}

// Needs a logic: the pointer is used unchecked, and StartRun has tested it before calling.
void TFormBledyOBD::BeginWaiting() {
    TKontrolerVark_v4* logic = Logic();
    // Both handlers hear the same event, each fetching its own list. Only OnPendingCodes ends the
    // wait and frees the buttons.
    logic->OnObdCodesRead.Add(this, &TFormBledyOBD::OnStoredCodes);
    logic->OnObdCodesRead.Add(this, &TFormBledyOBD::OnPendingCodes);
    for (QTableWidget* grid : {StringGridBledyZarejestrowane, StringGridBledyOczekujace}) {
        ClearObdGrid(grid, kVisibleCodes);
        SetObdGridEnabled(grid, false, {});
        // The rows the descriptions read before had grown: empty, they are all alike again.
        LayOutGrid(grid);
        // Paints at once instead of at the next turn of the event loop, so the old codes are gone
        // from the screen before the request is made.
        grid->repaint();
    }
    ZnakZapytania1->hide();
    ZnakZapytania2->hide();
    StartWaiting();
    SetButtonsEnabled(false);
}

// Both grids get their question mark, and the buttons come back if there is a logic, so the
// reading can be tried again.
void TFormBledyOBD::EndWaitingFailed() {
    EndWaiting();
    const std::vector<std::string> none;
    ShowCodes(StringGridBledyZarejestrowane, ZnakZapytania1, false, none);
    ShowCodes(StringGridBledyOczekujace, ZnakZapytania2, false, none);
    SetButtonsEnabled(Logic() != nullptr);
}

void TFormBledyOBD::OnStoredCodes() {
    ImageLupkaBledyZarejestrowane->hide();
    std::vector<std::string> codes;
    TKontrolerVark_v4* logic = Logic();
    // A failed fetch and an empty list differ: the first shows the question mark over a disabled
    // grid, the second an enabled grid with blank rows, meaning no codes.
    const bool read = logic != nullptr && logic->GetStoredObdCodes(codes);
    ShowCodes(StringGridBledyZarejestrowane, ZnakZapytania1, read, codes);
}

void TFormBledyOBD::OnPendingCodes() {
    SetButtonsEnabled(Logic() != nullptr);
    EndWaiting();
    std::vector<std::string> codes;
    TKontrolerVark_v4* logic = Logic();
    const bool read = logic != nullptr && logic->GetPendingObdCodes(codes);
    ShowCodes(StringGridBledyOczekujace, ZnakZapytania2, read, codes);
}

// With read false the grid stays as it was left and only the mark appears. With read true there
// must be a logic, since its source text is fetched unchecked; both event handlers set read only
// after testing for one.
void TFormBledyOBD::ShowCodes(QTableWidget* grid, QLabel* questionMark, bool read,
                              const std::vector<std::string>& codes) {
    if (!read) {
        questionMark->show();
        return;
    }
    questionMark->hide();
    SetObdGridEnabled(grid, true, Headers());
    // The source gets an h after it, so a text of 10 shows as 10h in the first column of each
    // code.
    ListCodes(grid, QString::fromStdString(Logic()->GetObdCodesSourceText()) + 'h', codes);
    grid->repaint();
}

void TFormBledyOBD::ListCodes(QTableWidget* grid, const QString& source,
                              const std::vector<std::string>& codes) {
    // Codes beyond the rows the grid shows are reached by scrolling.
    ClearObdGrid(grid, std::max<int>(kVisibleCodes, static_cast<int>(codes.size())));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int row = static_cast<int>(i);
        SetObdCell(grid, row, 0, source);
        SetObdCell(grid, row, 1, QString::fromStdString(codes[i]));
        SetObdCell(grid, row, 2, DescriptionOf(codes[i]));
    }
    // After the cells are filled, because the row heights come from the texts. Scrolling up then
    // brings the first code into view, wherever the previous list was left.
    LayOutGrid(grid);
    grid->scrollToTop();
}

// The exit button is left out on purpose of its use: the window can be closed during a wait too.
void TFormBledyOBD::SetButtonsEnabled(bool enabled) {
    ButtonRefresh->setEnabled(enabled);
    ButtonKasujBledy->setEnabled(enabled);
    ButtonRamkaZamrozona->setEnabled(enabled);
}
