/*
 * Builds the adaptation window in code, ties many of its rows to numbered parameters and gives the
 * finished controls to a TGuiAutoAdaptacja logic object. The constructor stacks the choice box,
 * the two mode panels, the OBD data group and the status strip, then calls HandOverControls.
 * Later, BindWindow stores the model, FinishBinding rewrites the captions and informs the logic
 * when a recording is entered or left, and ProcessWindow passes on whether the live values are
 * current. The logic reaches chart series through FindSeries. The button handlers open the trouble
 * codes, queue the adaptation reset or speak a prompt.
 */
#include "TFormAutoAdaptacja.h"

#include "BoldFont.h"
#include "MessageBoxFlags.h"
#include "OscKeeperTable.h"
#include "TDialogBox.h"
#include "TEventHook.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TKontrolerVark_v2.h"
#include "TLiveValueWatch.h"
#include "TQtSpeaker.h"
#include "TShape.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVark_v4.h"
#include "Translate.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <array>

namespace {

// Both the initial and the greatest width of the window, so the user can make it narrower but not
// wider.
constexpr int kClientWidth = 450;
constexpr int kClientHeight = 746;
constexpr int kMinimumWidth = 165;
// Row and LegendBox share this height, so a legend frame fills its row from top to bottom.
constexpr int kRowHeight = 19;
// BuildObdPanel uses this both for the toggle button and for the strip's distance from the panel's
// bottom edge, so the two stay in step.
constexpr int kAdvancedHeight = 16;
constexpr int kSoundButtonSide = 40;
// Width and height that DopasujCaptionDoRozmiaru fits a caption into. A text that is too long
// keeps the height but gets a greater width.
constexpr int kFittedWidth = 280;
constexpr int kFittedHeight = 16;
// Number of the write request that BitBtnKasujAdaptacjeClick queues after the user has confirmed.
constexpr int kAdaptationReset = 79;
// Three sections, by the usual convention for positive, negative and zero values, each with one
// decimal: 2.34 reads 2.3 and -2.34 reads -2.3.
constexpr const char* kPercent = "0.0;-0.0;0.0";

// A row of a value: its caption, the bound value, its unit and the legend item's check box.
struct TValueRow {
    const char* panel;
    const char* label;
    const char* key;
    // May be null; Caption then leaves the label without a hint.
    const char* hint;
    const char* value;
    // Parameter number that Value() binds; 0 would leave the value unbound.
    int number;
    const char* format;
    // Object name of the unit label, not its text, which is "[%]" for the rows built from this
    // struct. BuildObdData leaves the unit out when this is null.
    const char* unit;
    // Suffix of the check box's object name: STFT_B1 gives CheckBoxSTFT_B1. BuildObdData adds no
    // legend box when this is null.
    const char* item;
};

// Language files whose fonts lack the division sign show the range with a hyphen.
bool LacksDivisionSign(const std::string& path) {
    // The name may stand anywhere in the path but must match in case: lang/Greek.lng matches,
    // lang/greek.lng does not.
    for (const char* name : {"Chinese.lng", "Greek.lng", "Russian.lng", "Thai.lng"}) {
        if (path.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

// Creates the widgets from top to bottom, because each builder appends to the layout it is given.
// Qt parents own the child widgets, so the raw pointers kept in members stay valid as long as
// those parents live. Many of the texts that start with $ are placeholders until ComposeCaptions
// writes the translated ones.
TFormAutoAdaptacja::TFormAutoAdaptacja(QWidget* owner)
    : TLogicWindowShell("TFormAutoAdaptacja", TKind::Form, owner), speaker_(std::make_unique<TQtSpeaker>()),
      live_(std::make_unique<TLiveValueWatch>()) {
    setWindowTitle(QStringLiteral("$FormAutoAdaptacja"));
    // Above the main window that owns it, never above a message box or another program.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(BoldPixels(font(), 11));
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kClientWidth);
    resize(kClientWidth, kClientHeight);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(2, 2, 2, 2);
    window->setSpacing(0);

    GroupBoxWybor = new QGroupBox(this);
    GroupBoxWybor->setObjectName(QStringLiteral("GroupBoxWybor"));
    GroupBoxWybor->setTitle(QStringLiteral("$AutoAdaptacja"));
    GroupBoxWybor->setFixedHeight(46);
    auto* choice = new QHBoxLayout(GroupBoxWybor);
    choice->setContentsMargins(6, 2, 6, 2);
    CheckBoxAdaptacjaWlaczona = new QCheckBox(QStringLiteral("$Właczona"), GroupBoxWybor);
    CheckBoxAdaptacjaWlaczona->setObjectName(QStringLiteral("CheckBoxAdaptacjaWlaczona"));
    auto* bevel = new QFrame(GroupBoxWybor);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    RadioButtonAdaptacjaOBD = new QRadioButton(QStringLiteral("$OBD"), GroupBoxWybor);
    RadioButtonAdaptacjaOBD->setObjectName(QStringLiteral("RadioButtonAdaptacjaOBD"));
    // Matches the panels as they are built: the OBD panel is left showing, while BuildUvo2Panel
    // hides its own.
    RadioButtonAdaptacjaOBD->setChecked(true);
    RadioButtonAdaptacjaUVO2 = new QRadioButton(QStringLiteral("$UVO II"), GroupBoxWybor);
    RadioButtonAdaptacjaUVO2->setObjectName(QStringLiteral("RadioButtonAdaptacjaUVO2"));
    choice->addWidget(CheckBoxAdaptacjaWlaczona);
    choice->addWidget(bevel);
    choice->addWidget(RadioButtonAdaptacjaOBD);
    choice->addWidget(RadioButtonAdaptacjaUVO2);
    choice->addStretch();
    window->addWidget(GroupBoxWybor);

    PanelWithConstraints = new QFrame(this);
    PanelWithConstraints->setObjectName(QStringLiteral("PanelWithConstraints"));
    PanelWithConstraints->setMinimumSize(kMinimumWidth, 310);
    PanelWithConstraints->setMaximumWidth(kClientWidth);
    auto* rest = new QVBoxLayout(PanelWithConstraints);
    rest->setContentsMargins(0, 0, 0, 0);
    rest->setSpacing(0);
    // The choice box above has a fixed height, so the stretch of 1 gives this panel all the height
    // a taller window adds.
    window->addWidget(PanelWithConstraints, 1);

    GroupBoxAdaptacja = Attach(new TIlxVarkGroupBox(PanelWithConstraints));
    GroupBoxAdaptacja->setObjectName(QStringLiteral("GroupBoxAdaptacja"));
    GroupBoxAdaptacja->setTitle(QStringLiteral("$ECU Name"));
    // The selector names the object, so the colour reaches this group's title only and not that of
    // another group box.
    GroupBoxAdaptacja->setStyleSheet(QStringLiteral("QGroupBox#GroupBoxAdaptacja::title { color: green; }"));
    auto* modes = new QVBoxLayout(GroupBoxAdaptacja);
    // The group's caption has its own room above the layout.
    modes->setContentsMargins(2, 0, 2, 0);
    modes->setSpacing(0);
    BuildObdPanel(modes);
    BuildUvo2Panel(modes);
    rest->addWidget(GroupBoxAdaptacja);
    // This stretch takes the spare height, which keeps the adaptation group at the top and pushes
    // the OBD data and the status strip to the bottom.
    rest->addStretch(1);
    BuildObdData(rest);

    PanelStatus = new QFrame(PanelWithConstraints);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setFixedHeight(22);
    auto* status = new QHBoxLayout(PanelStatus);
    status->setContentsMargins(2, 1, 2, 1);
    auto* newFrame = new TShape(PanelStatus);
    newFrame->setObjectName(QStringLiteral("ShapeOBDNowaRamka"));
    newFrame->setFixedSize(20, 20);
    auto* statusText = new QLabel(QStringLiteral("$Status"), PanelStatus);
    statusText->setObjectName(QStringLiteral("LabelStatus"));
    status->addWidget(newFrame);
    status->addWidget(statusText, 1);
    rest->addWidget(PanelStatus);

    SetKeepsModel(true);
    // The connections dereference buttons that BuildObdPanel, BuildUvo2Panel and BuildObdData
    // create, so they must come after those calls.
    connect(ButtonPokarzBledyOBD, &QPushButton::clicked, this, [this] { ButtonPokarzBledyOBDClick(); });
    connect(BitBtnKasujAdaptacje, &QPushButton::clicked, this, [this] { BitBtnKasujAdaptacjeClick(); });
    connect(ButtonAudio1, &QToolButton::clicked, this, [this] { ButtonAudio1Click(); });
    connect(ButtonAudio2, &QToolButton::clicked, this, [this] { ButtonAudio2Click(); });
    connect(ButtonAudio3, &QToolButton::clicked, this, [this] { ButtonAudio3Click(); });
    connect(ButtonAudio4, &QToolButton::clicked, this, [this] { ButtonAudio4Click(); });
    // Comes last because the lookups by object name find only controls that already exist, the
    // status strip's included.
    HandOverControls();
}

// ---------------------------------------------------------------------------------------------
// Layout

QHBoxLayout* TFormAutoAdaptacja::Row(QBoxLayout* column, const char* name, int shownWith, const char* hintKey,
                                     QFrame** panel) {
    // The panel becomes a child of the widget that carries the column layout, so the layout must
    // already be installed on a widget when Row is called.
    auto* row = Attach(new TIlxVarkPanel(column->parentWidget()));
    row->setObjectName(QString::fromLatin1(name));
    row->setFrameShape(QFrame::NoFrame);
    row->setFixedHeight(kRowHeight);
    // With 0 the row is bound to no parameter, so none governs whether it shows.
    if (shownWith != 0) {
        row->SetHideIfParamNotAvaible(true);
        row->SetParameterNumber(shownWith);
    }
    if (hintKey != nullptr) {
        row->SetHintTranslate(hintKey);
    }
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    column->addWidget(row);
    // Only the layout is returned. A caller that has to change the row itself, for example its
    // height or visibility, asks for it through this pointer.
    if (panel != nullptr) {
        *panel = row;
    }
    return layout;
}

// Appends a translated caption to a row. Either key may be null: without key the label gets no
// text from here, as with LabelOBDPetlaOtwarta, which the logic receives, and without hintKey it
// gets no hint. The label's parent is the row panel, so the row's layout must belong to a widget.
TIlxVarkLabel* TFormAutoAdaptacja::Caption(QHBoxLayout* row, const char* name, const char* key,
                                           const char* hintKey) {
    auto* label = Attach(new TIlxVarkLabel(row->parentWidget()));
    label->setObjectName(QString::fromLatin1(name));
    if (hintKey != nullptr) {
        label->SetShowHint(true);
        label->SetHintTranslate(hintKey);
    }
    if (key != nullptr) {
        label->SetCaptionTranslate(key);
    }
    // The stretch gives the caption all the width that the fixed-width value and unit leave, which
    // lines those up at the right edge.
    row->addWidget(label, 1);
    return label;
}

// Appends a right-aligned bold number field. With number 0 it is bound to no parameter;
// LabelValueIOdchylkaUVO2 is made that way and handed to the logic.
TIlxVarkLabelValue* TFormAutoAdaptacja::Value(QHBoxLayout* row, const char* name, int number,
                                              const char* format) {
    auto* value = Attach(new TIlxVarkLabelValue(row->parentWidget()));
    value->setObjectName(QString::fromLatin1(name));
    value->setFont(BoldPixels(value->font(), 17));
    value->setStyleSheet(QStringLiteral("color: navy;"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the widest value a row shows: a trim of -100 %.
    value->setFixedWidth(
        std::max(56, QFontMetrics(value->font()).horizontalAdvance(QStringLiteral("-100,0")) + 2));
    // Applied whether or not a parameter is bound, so an unbound field carries its format too.
    value->SetFloatFormat(format);
    if (number != 0) {
        value->SetParameterNumber(number);
    }
    row->addWidget(value);
    return value;
}

// Appends a plain label for a unit or a separator. The text is read as UTF-8, because "÷" passes
// through here, while object names are plain Latin-1. A null name leaves the label without an
// object name, so it could not be looked up later.
QLabel* TFormAutoAdaptacja::Unit(QHBoxLayout* row, const char* text, const char* name) {
    auto* unit = new QLabel(QString::fromUtf8(text), row->parentWidget());
    if (name != nullptr) {
        unit->setObjectName(QString::fromLatin1(name));
    }
    // Measured once, from the text given here. A text set later, such as the separator in
    // SetLanguageFileName, has to fit the same width.
    unit->setFixedWidth(QFontMetrics(unit->font()).horizontalAdvance(unit->text()) + 4);
    row->addWidget(unit);
    return unit;
}

// Appends a sunken frame with the check box of one legend item. Nothing is returned, so code that
// needs the check box has to find it by its object name.
void TFormAutoAdaptacja::LegendBox(QHBoxLayout* row, const char* item) {
    auto* box = new QFrame(row->parentWidget());
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setFixedHeight(kRowHeight);
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(1, 0, 1, 0);
    inside->setSpacing(2);
    auto* check = Attach(new TIlxVarkCheckBox(box));
    check->setObjectName(QStringLiteral("CheckBox") + QString::fromLatin1(item));
    check->SetHintTranslate("1910_H");
    inside->addWidget(check);
    row->addWidget(box);
}

// Appends an edit control bound to a parameter. TEdit needs a constructor that takes the parent
// widget, and a SetParameterNumber method; the calls use TIlxVarkRXSpinEdit and TIlxVarkCheckBox.
// As the template's body stands in this source file, it can be instantiated implicitly only here.
template <class TEdit> TEdit* TFormAutoAdaptacja::Bound(QHBoxLayout* row, const char* name, int number) {
    auto* edit = Attach(new TEdit(row->parentWidget()));
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetParameterNumber(number);
    row->addWidget(edit);
    return edit;
}

// Builds the OBD mode's rows inside an inner widget that no layout of the panel manages. Two event
// hooks size that widget to the full height of its rows, whatever height the panel has, and a mask
// cuts off what does not fit. The toggle strip lies over the lower edge of the panel.
void TFormAutoAdaptacja::BuildObdPanel(QVBoxLayout* column) {
    PanelAdaptacjaOBD = new QFrame(column->parentWidget());
    PanelAdaptacjaOBD->setObjectName(QStringLiteral("PanelAdaptacjaOBD"));
    column->addWidget(PanelAdaptacjaOBD, 1);
    // The rows keep their height: the group box's height decides how many of them show, and
    // the advanced toggle stays at its bottom.
    auto* rows = new QWidget(PanelAdaptacjaOBD);
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);

    // The order matters: the assignments after the loop map index 0 to STFT_B1, 1 to LTFT_B1, 2 to
    // STFT_B2 and 3 to LTFT_B2. Moving an entry without changing them would put the wrong label
    // and value into the members.
    const TValueRow trims[] = {
        {"PanelSTFT_B1", "LabelSTFT_B1", "1911", "1911_H", "IlxVarkLabelValue1", 800, kPercent, "Label1", "STFT_B1"},
        {"PanelLTFT_B1", "LabelLTFT_B1", "1912", "1912_H", "IlxVarkLabelValue2", 801, kPercent, "Label2", "LTFT_B1"},
        {"PanelSTFT_B2", "LabelSTFT_B2", "1911", "1911_H", "IlxVarkLabelValue3", 803, kPercent, "Label3", "STFT_B2"},
        {"PanelLTFT_B2", "LabelLTFT_B2", "1912", "1912_H", "IlxVarkLabelValue4", 804, kPercent, "Label4", "LTFT_B2"},
    };
    std::array<TIlxVarkLabel*, 4> labels{};
    std::array<TIlxVarkLabelValue*, 4> values{};
    for (std::size_t i = 0; i < 4; ++i) {
        QHBoxLayout* row = Row(list, trims[i].panel);
        labels[i] = Caption(row, trims[i].label, trims[i].key, trims[i].hint);
        values[i] = Value(row, trims[i].value, trims[i].number, trims[i].format);
        Unit(row, "[%]", trims[i].unit);
        LegendBox(row, trims[i].item);
    }
    LabelSTFT_B1 = labels[0];
    LabelLTFT_B1 = labels[1];
    LabelSTFT_B2 = labels[2];
    LabelLTFT_B2 = labels[3];
    IlxVarkLabelValue1 = values[0];
    IlxVarkLabelValue2 = values[1];
    IlxVarkLabelValue3 = values[2];
    IlxVarkLabelValue4 = values[3];

    // The number 730 stands twice in this row: once to tie the row's visibility to the parameter,
    // once to bind the spin box that edits it.
    QHBoxLayout* row = Row(list, "PanelProgWlaczeniaAdaptacjiOBD", 730);
    IlxVarkLabelS2_0 = Caption(row, "IlxVarkLabelS2_0", "1922");
    Unit(row, "[%]", "LabelS2_1");
    auto* threshold = Bound<TIlxVarkRXSpinEdit>(row, "RxSpinEditProgWlaczeniaAdaptacjiOBD", 730);
    threshold->SetDecimal(0);
    threshold->SetPageUpDownIncrement(10);

    // This row and the next three have no visibility parameter. HandOverControls gives their
    // panels to the logic instead.
    row = Row(list, "PanelZadanaKorekcjaB1");
    IlxVarkLabelS3_0 = Caption(row, "IlxVarkLabelS3_0", "1923");
    Unit(row, "[%]", "LabelS3_1");
    Bound<TIlxVarkRXSpinEdit>(row, "RXSpinEditZadanaKorekcjaWypadkowa1", 910)->SetDecimal(0);
    row = Row(list, "PanelZadanaKorekcjaB2");
    IlxVarkLabelS4_0 = Caption(row, "IlxVarkLabelS4_0", "1923");
    Unit(row, "[%]", "LabelS4_1");
    Bound<TIlxVarkRXSpinEdit>(row, "RXSpinEditZadanaKorekcjaWypadkowa2", 911)->SetDecimal(0);

    // Range row: two value labels with a separator between them. The separator is kept in a member
    // because SetLanguageFileName replaces its text.
    row = Row(list, "PanelAkceptowanyZakresB1");
    IlxVarkLabelS5_0 = Caption(row, "IlxVarkLabelS5_0", "1924");
    Value(row, "IlxVarkLabelValueS5_1", 914, "0;-0;0");
    LabelS5_2 = Unit(row, "÷", "LabelS5_2");
    Value(row, "IlxVarkLabelValueS5_3", 915, "0;-0;0");
    Unit(row, "[%]", "LabelS5_4");
    row = Row(list, "PanelAkceptowanyZakresB2");
    IlxVarkLabelS6_0 = Caption(row, "IlxVarkLabelS6_0", "1924");
    Value(row, "IlxVarkLabelValueS6_1", 916, "0;-0;0");
    LabelS6_2 = Unit(row, "÷", "LabelS6_2");
    Value(row, "IlxVarkLabelValueS6_3", 917, "0;-0;0");
    Unit(row, "[%]", "LabelS6_4");

    QFrame* resetPanel = nullptr;
    row = Row(list, "PanelButtonKasujAdaptacje", 0, nullptr, &resetPanel);
    // Replaces the fixed height that Row has just set, since the button needs more than a text
    // row.
    resetPanel->setFixedHeight(26);
    BitBtnKasujAdaptacje = Attach(new TIlxVarkBitBtn(resetPanel));
    BitBtnKasujAdaptacje->setObjectName(QStringLiteral("BitBtnKasujAdaptacje"));
    BitBtnKasujAdaptacje->setText(QStringLiteral("$Kasuj adaptację"));
    // The button must not send anything by itself: BitBtnKasujAdaptacjeClick first rules out a
    // recording and asks the user.
    BitBtnKasujAdaptacje->SetSendCommandOnClick(false);
    row->addStretch();
    row->addWidget(BitBtnKasujAdaptacje);
    row->addStretch();

    QFrame* rpmPanel = nullptr;
    row = Row(list, "PanelProgRPMWlaczeniaAdaptacjiOBD", 1324, nullptr, &rpmPanel);
    // Starts hidden, so showWholeRows passes over it and the rows below move up, unless something
    // shows it later.
    rpmPanel->hide();
    IlxVarkLabel5 = Caption(row, "IlxVarkLabel5", "1941");
    Unit(row, "[rpm]", "LabelRpm");
    // The step is 100, so going from 1000 to 1500 takes five clicks rather than hundreds.
    Bound<TIlxVarkRXSpinEdit>(row, "RXSpinEditProgRPMWlaczeniaAdaptacji", 1324)->SetIncrement(100);

    row = Row(list, "PanelOdwrotnaKorekcjaOBD", 1336);
    Caption(row, "IlxVarkLabel1", "1940");
    Bound<TIlxVarkCheckBox>(row, "IlxVarkCheckBoxOdwrotnaKorekcjaOBD", 1336)->SetOnValue(1);
    row = Row(list, "PanelAdaptacjaPrzyPetliOtwartej", 1357);
    Caption(row, "IlxVarkLabel9", "1942");
    Bound<TIlxVarkCheckBox>(row, "IlxVarkCheckBox1", 1357);
    row = Row(list, "PanelRedukcjaKorekcjiOBD", 2120, "1943_H");
    Caption(row, "IlxVarkLabel13", "1943");
    Bound<TIlxVarkCheckBox>(row, "IlxVarkCheckBox2", 2120);

    // The toggle's strip covers the rows that lie below it while the group is folded.
    auto* advanced = new QFrame(PanelAdaptacjaOBD);
    advanced->setObjectName(QStringLiteral("PanelButtonZaawansowane"));
    // The strip lies on top of the rows, so it has to paint its own background; otherwise a row
    // underneath would show through.
    advanced->setAutoFillBackground(true);
    advanced->setBackgroundRole(QPalette::Button);
    auto* advancedRow = new QHBoxLayout(advanced);
    advancedRow->setContentsMargins(0, 0, 0, 0);
    ButtonZaawansowane = new QToolButton(advanced);
    ButtonZaawansowane->setObjectName(QStringLiteral("ButtonZaawansowane"));
    ButtonZaawansowane->setAutoRaise(true);
    ButtonZaawansowane->setArrowType(Qt::DownArrow);
    ButtonZaawansowane->setFixedHeight(kAdvancedHeight);
    advancedRow->addWidget(ButtonZaawansowane, 1);

    // Only rows that fit whole above the toggle show: a row the fold would cut (the adaptation
    // reset, where no setting row comes before it) is left out until the group unfolds.
    const auto showWholeRows = [this, rows, list, advanced] {
        // With the strip hidden the whole panel is free for rows; otherwise only the part above
        // the strip counts.
        const int room = advanced->isHidden() ? PanelAdaptacjaOBD->height() : advanced->y();
        int whole = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QWidget* line = list->itemAt(i)->widget();
            // Items without a widget and hidden rows take no height in the layout, so they must
            // not add to the sum either.
            if (line == nullptr || line->isHidden()) {
                continue;
            }
            // Example: with 100 pixels of room, five rows of 19 make 95, and a sixth would reach
            // 114, so the loop stops. It must not go on to a lower row that is shorter, because
            // the mask is a single rectangle from the top.
            if (whole + line->height() > room) {
                break;
            }
            whole += line->height();
        }
        // An empty region would lift the mask: with no whole row, the mask lies outside the rows.
        rows->setMask(whole > 0 ? QRegion(0, 0, rows->width(), whole) : QRegion(-1, -1, 1, 1));
    };
    // The panel has no layout of its own, so each resize has to place the rows and the strip by
    // hand.
    new TEventHook(PanelAdaptacjaOBD, [this, rows, advanced, showWholeRows](QObject*, QEvent* event) {
        if (event->type() == QEvent::Resize) {
            const int width = PanelAdaptacjaOBD->width();
            // The height comes from the size hint, not from the panel, so the rows are never
            // squeezed; what sticks out below is clipped or masked.
            rows->setGeometry(0, 0, width, rows->sizeHint().height());
            // Has to come before showWholeRows, which reads the strip's y as its limit. A panel
            // 200 high puts the strip at 184.
            advanced->setGeometry(0, PanelAdaptacjaOBD->height() - kAdvancedHeight, width, kAdvancedHeight);
            showWholeRows();
        }
        // By the convention of Qt's event filters, false lets the widget still receive the event.
        return false;
    });
    // Rows shown or hidden by a binding change the column's height.
    new TEventHook(rows, [rows, showWholeRows](QObject*, QEvent* event) {
        if (event->type() == QEvent::LayoutRequest) {
            // This resizes the inner widget, not the panel, so the hook above does not run and the
            // mask has to be worked out again here.
            rows->resize(rows->width(), rows->sizeHint().height());
            showWholeRows();
        }
        return false;
    });
}

// Builds the UVO2 mode's rows in the same column as the OBD panel and with the same stretch. The
// panel starts hidden, so the OBD panel gets the room at first. Its rows lie in an ordinary
// layout, without the folding strip and mask of the OBD panel.
void TFormAutoAdaptacja::BuildUvo2Panel(QVBoxLayout* column) {
    PanelAdaptacjaUVO2 = new QFrame(column->parentWidget());
    PanelAdaptacjaUVO2->setObjectName(QStringLiteral("PanelAdaptacjaUVO2"));
    PanelAdaptacjaUVO2->hide();
    column->addWidget(PanelAdaptacjaUVO2, 1);
    auto* list = new QVBoxLayout(PanelAdaptacjaUVO2);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);

    QHBoxLayout* row = Row(list, "PanelUVO2_STFT");
    Caption(row, "LabelSTFT_UVO2", "1911", "1911_H");
    Value(row, "IlxVarkLabelValue14", 806, kPercent);
    Unit(row, "[%]", "LabelUvo2Unit1");
    auto* loop = new TShape(row->parentWidget());
    loop->setObjectName(QStringLiteral("ShapeUVO2PetlaOtwarta"));
    loop->setFixedSize(28, 17);
    loop->SetBrushColor(QColor(254, 223, 10));
    auto* onLoop = new QHBoxLayout(loop);
    onLoop->setContentsMargins(0, 0, 0, 0);
    // The mark has no text yet. HandOverControls gives both the shape and this label to the logic.
    auto* loopMark = new QLabel(loop);
    loopMark->setObjectName(QStringLiteral("LabelOfShapeUVO2PetlaOtwarta"));
    loopMark->setAlignment(Qt::AlignCenter);
    onLoop->addWidget(loopMark);
    row->addWidget(loop);
    TIlxVarkLabel* warming = Caption(row, "LabelRozgrzewanieSilnika", "1916", "1916_H");
    warming->setStyleSheet(QStringLiteral("color: red;"));
    // Shares its row with LabelSTFT_UVO2 and starts hidden. The logic receives both labels, so it
    // can change which one shows.
    warming->hide();
    LegendBox(row, "UVO2_STFT");

    row = Row(list, "PanelChwilowaOdchylkaUVO2");
    Caption(row, "IlxVarkLabel7", "1823", "1823_H");
    Value(row, "LabelValueIOdchylkaUVO2", 0, kPercent);
    Unit(row, "[%]", "LabelUvo2Unit2");
    LegendBox(row, "UVO2_Odchylka");

    row = Row(list, "PanelProgMieszankiSondyLambda", 823, "1825_H");
    IlxVarkLabel4 = Caption(row, "IlxVarkLabel4", "1825");
    Unit(row, "[V]", "LabelUvo2Unit3");
    auto* mixture = Bound<TIlxVarkRXSpinEdit>(row, "EditProgMieszankiSondyLambda", 823);
    mixture->SetDecimal(1);
    // The step matches the single decimal set above, so each step changes the digit that is shown.
    mixture->SetIncrement(0.1);

    QFrame* mapPanel = nullptr;
    row = Row(list, "PanelStanZebraniaMapyBenzynowej", 1328, "1821_H", &mapPanel);
    mapPanel->setFixedHeight(26);
    IlxVarkLabel6 = Caption(row, "IlxVarkLabel6", "1821");
    auto* mapState = new TShape(mapPanel);
    mapState->setObjectName(QStringLiteral("ShapeStanZebraniaMapy"));
    mapState->setFixedSize(22, 22);
    row->addWidget(mapState);
    ButtonPokazStanZebraniaMapyBenz = Attach(new TIlxVarkBitBtn(mapPanel));
    ButtonPokazStanZebraniaMapyBenz->setObjectName(QStringLiteral("ButtonPokazStanZebraniaMapyBenz"));
    // As with the reset button, a click sends no command of its own. HandOverControls passes this
    // button to the logic.
    ButtonPokazStanZebraniaMapyBenz->SetSendCommandOnClick(false);
    ButtonPokazStanZebraniaMapyBenz->SetCaptionTranslate("1822");
    row->addWidget(ButtonPokazStanZebraniaMapyBenz);

    QFrame* soundPanel = nullptr;
    row = Row(list, "PanelDzwiekiUVO2", 0, nullptr, &soundPanel);
    soundPanel->setFixedHeight(kSoundButtonSide + 2);
    // Holds the addresses of the members, so the loop can fill them. Index 0 fills ButtonAudio1,
    // which is why the object name uses i + 1.
    std::array<QToolButton**, 4> sounds = {&ButtonAudio1, &ButtonAudio2, &ButtonAudio3, &ButtonAudio4};
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        auto* button = new QToolButton(soundPanel);
        button->setObjectName(QStringLiteral("ButtonAudio%1").arg(i + 1));
        button->setFixedSize(kSoundButtonSide, kSoundButtonSide);
        button->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
        button->setIconSize(QSize(24, 24));
        row->addWidget(button);
        *sounds[i] = button;
    }
    Caption(row, "IlxVarkLabel10", "1830");

    row = Row(list, "PanelAutoStop", 825, "1827_H");
    Caption(row, "IlxVarkLabel11", "1827");
    Bound<TIlxVarkCheckBox>(row, "CheckBoxAutoStop", 825);
    row = Row(list, "PanelOdchylkaAktywujacaAdaptacjeUVO2", 1328, "1820_H");
    Caption(row, "IlxVarkLabel8", "1820");
    Unit(row, "[%]", "LabelUvo2Unit4");
    Unit(row, "+/-", "LabelUvo2Unit5");
    Bound<TIlxVarkRXSpinEdit>(row, "IlxVarkRXSpinEdit1", 1328)->SetDecimal(0);
    row = Row(list, "PanelAsystentAdaptacjiUVO2", 813, "1824_H");
    Caption(row, "IlxVarkLabel12", "1824");
    Bound<TIlxVarkCheckBox>(row, "CheckBoxAsystentAdaptacji", 813);
    // Keeps the rows together at the top when the panel is higher than they need.
    list->addStretch(1);
}

// Builds the group with the values read over OBD. The first and the last row are written out
// because they hold extra controls, a button and a loop shape; the rows between them come from a
// table.
void TFormAutoAdaptacja::BuildObdData(QVBoxLayout* column) {
    GroupBoxDaneOBD = Attach(new TIlxVarkGroupBox(column->parentWidget()));
    GroupBoxDaneOBD->setObjectName(QStringLiteral("GroupBoxDaneOBD"));
    GroupBoxDaneOBD->setTitle(QStringLiteral("OBD II / EOBD"));
    GroupBoxDaneOBD->SetCaptionTranslate("1901");
    GroupBoxDaneOBD->setStyleSheet(QStringLiteral("QGroupBox#GroupBoxDaneOBD::title { color: blue; }"));
    GroupBoxDaneOBD->setFixedHeight(203);
    auto* list = new QVBoxLayout(GroupBoxDaneOBD);
    // The group's caption has its own room above the layout.
    list->setContentsMargins(2, 0, 2, 2);
    list->setSpacing(0);
    column->addWidget(GroupBoxDaneOBD);

    QHBoxLayout* row = Row(list, "IlxVarkPanel1");
    Caption(row, "LabelOBDLiczbaBledow", "1910");
    Value(row, "IlxVarkLabelValue7", 651, "0;-0;0");
    LegendBox(row, "OBDLiczbaBledow");
    ButtonPokarzBledyOBD = Attach(new TIlxVarkBitBtn(row->parentWidget()));
    ButtonPokarzBledyOBD->setObjectName(QStringLiteral("ButtonPokarzBledyOBD"));
    ButtonPokarzBledyOBD->setText(QStringLiteral("$Pokaz"));
    // The click only runs ButtonPokarzBledyOBDClick, which opens a window through a callback, so
    // the button has no command to send.
    ButtonPokarzBledyOBD->SetSendCommandOnClick(false);
    row->addWidget(ButtonPokarzBledyOBD);

    // The rows appear in table order. The LabelOBDObroty row has a legend box but no unit, and the
    // last two have a unit but no legend box; the null entries bring this about.
    const TValueRow rows[] = {
        {"IlxVarkPanel2", "LabelOBD_STFT_B1", "1911", "1911_H", "IlxVarkLabelValue8", 653, kPercent, "Label5",
         "OBD_STFT_B1"},
        {"IlxVarkPanel3", "LabelOBD_LTFT_B1", "1912", "1912_H", "IlxVarkLabelValue9", 654, kPercent, "Label6",
         "OBD_LTFT_B1"},
        {"IlxVarkPanel4", "LabelOBDObroty", "1913", nullptr, "IlxVarkLabelValue10", 655, "0;-0;0", nullptr,
         "OBDObroty"},
        {"IlxVarkPanel9", "LabelOBD_STFT_B2", "1911", "1911_H", "IlxVarkLabelValue11", 660, kPercent, "Label7",
         "OBD_STFT_B2"},
        {"IlxVarkPanel10", "LabelOBD_LTFT_B2", "1912", "1912_H", "IlxVarkLabelValue6", 661, kPercent, "Label8",
         "OBD_LTFT_B2"},
        {"IlxVarkPanel11", "IlxVarkLabel2", "1914", nullptr, "IlxVarkLabelValue5", 665, kPercent, "Label9",
         nullptr},
        {"IlxVarkPanel13", "IlxVarkLabel3", "1914", nullptr, "IlxVarkLabelValue12", 666, kPercent, "Label10",
         nullptr},
    };
    for (const auto& r : rows) {
        row = Row(list, r.panel);
        Caption(row, r.label, r.key, r.hint);
        Value(row, r.value, r.number, r.format);
        if (r.unit != nullptr) {
            Unit(row, "[%]", r.unit);
        }
        if (r.item != nullptr) {
            LegendBox(row, r.item);
        }
    }
    // The loop keeps no pointers, so the members are looked up by name afterwards. findChild gives
    // null for an unknown name, and ComposeCaptions relies on these labels being there, so the
    // names must equal those in the table.
    const auto label = [this](const char* name) { return findChild<TIlxVarkLabel*>(QString::fromLatin1(name)); };
    const auto value = [this](const char* name) {
        return findChild<TIlxVarkLabelValue*>(QString::fromLatin1(name));
    };
    LabelOBD_STFT_B1 = label("LabelOBD_STFT_B1");
    LabelOBD_LTFT_B1 = label("LabelOBD_LTFT_B1");
    LabelOBD_STFT_B2 = label("LabelOBD_STFT_B2");
    LabelOBD_LTFT_B2 = label("LabelOBD_LTFT_B2");
    IlxVarkLabel2 = label("IlxVarkLabel2");
    IlxVarkLabel3 = label("IlxVarkLabel3");
    IlxVarkLabelValue8 = value("IlxVarkLabelValue8");
    IlxVarkLabelValue9 = value("IlxVarkLabelValue9");
    IlxVarkLabelValue11 = value("IlxVarkLabelValue11");
    IlxVarkLabelValue6 = value("IlxVarkLabelValue6");

    row = Row(list, "IlxVarkPanel14");
    Caption(row, "LabelOBDPetlaOtwarta", nullptr);
    auto* loop = new TShape(row->parentWidget());
    loop->setObjectName(QStringLiteral("ShapeOBDPetlaOtwarta"));
    loop->setFixedSize(28, 17);
    loop->SetBrushColor(QColor(254, 223, 10));
    auto* onLoop = new QHBoxLayout(loop);
    onLoop->setContentsMargins(0, 0, 0, 0);
    auto* loopMark = new QLabel(QStringLiteral("CL"), loop);
    loopMark->setObjectName(QStringLiteral("LabelOfShapeOBDPetlaOtwarta"));
    loopMark->setAlignment(Qt::AlignCenter);
    onLoop->addWidget(loopMark);
    row->addWidget(loop);
    LegendBox(row, "OBDPetlaZamknieta");
    // The group has a fixed height, so when parameters or the logic hide rows, the rest stay at
    // the top and the gap falls below them.
    list->addStretch(1);
}

// Fills the logic's pointers from members where the form has one, and by object name otherwise.
// The names have to equal those given in the builders: a renamed control would compile but arrive
// as null. The logic gets plain pointers; the widgets still belong to their Qt parents.
void TFormAutoAdaptacja::HandOverControls() {
    TGuiAutoAdaptacja& logic = GetGuiLogic();
    // Searches children at every depth, so the nesting of panels does not matter. The object names
    // must be unique within the form, because findChild returns a single match.
    const auto find = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
    logic.SetForm(this);
    logic.ShapeOBDNowaRamka = findChild<TShape*>(QStringLiteral("ShapeOBDNowaRamka"));
    logic.LabelStatus = findChild<QLabel*>(QStringLiteral("LabelStatus"));
    logic.ShapeOBDPetlaOtwarta = findChild<TShape*>(QStringLiteral("ShapeOBDPetlaOtwarta"));
    logic.LabelOfShapeOBDPetlaOtwarta = findChild<QLabel*>(QStringLiteral("LabelOfShapeOBDPetlaOtwarta"));
    logic.LabelOBDPetlaOtwarta = findChild<QLabel*>(QStringLiteral("LabelOBDPetlaOtwarta"));
    logic.ShapeUVO2PetlaOtwarta = findChild<TShape*>(QStringLiteral("ShapeUVO2PetlaOtwarta"));
    logic.LabelOfShapeUVO2PetlaOtwarta = findChild<QLabel*>(QStringLiteral("LabelOfShapeUVO2PetlaOtwarta"));
    logic.LabelSTFT_UVO2 = findChild<QLabel*>(QStringLiteral("LabelSTFT_UVO2"));
    logic.LabelRozgrzewanieSilnika = findChild<QLabel*>(QStringLiteral("LabelRozgrzewanieSilnika"));
    logic.PanelWithConstraints = PanelWithConstraints;
    logic.GroupBoxWybor = GroupBoxWybor;
    logic.GroupBoxAdaptacja = GroupBoxAdaptacja;
    logic.GroupBoxDaneOBD = GroupBoxDaneOBD;
    logic.PanelStatus = PanelStatus;
    logic.CheckBoxAdaptacjaWlaczona = CheckBoxAdaptacjaWlaczona;
    logic.RadioButtonAdaptacjaOBD = RadioButtonAdaptacjaOBD;
    logic.RadioButtonAdaptacjaUVO2 = RadioButtonAdaptacjaUVO2;
    logic.ButtonZaawansowane = ButtonZaawansowane;
    logic.CheckBoxAsystentAdaptacji = findChild<TIlxVarkCheckBox*>(QStringLiteral("CheckBoxAsystentAdaptacji"));
    logic.ButtonPokazStanZebraniaMapyBenz = ButtonPokazStanZebraniaMapyBenz;
    logic.RxSpinEditProgWlaczeniaAdaptacjiOBD =
        findChild<TIlxVarkRXSpinEdit*>(QStringLiteral("RxSpinEditProgWlaczeniaAdaptacjiOBD"));
    logic.ShapeStanZebraniaMapy = findChild<TShape*>(QStringLiteral("ShapeStanZebraniaMapy"));
    logic.LabelValueIOdchylkaUVO2 = findChild<QLabel*>(QStringLiteral("LabelValueIOdchylkaUVO2"));
    logic.PanelAdaptacjaUVO2 = PanelAdaptacjaUVO2;
    logic.PanelAdaptacjaOBD = PanelAdaptacjaOBD;
    logic.PanelProgWlaczeniaAdaptacjiOBD = find("PanelProgWlaczeniaAdaptacjiOBD");
    logic.PanelZadanaKorekcjaB1 = find("PanelZadanaKorekcjaB1");
    logic.PanelZadanaKorekcjaB2 = find("PanelZadanaKorekcjaB2");
    logic.PanelAkceptowanyZakresB1 = find("PanelAkceptowanyZakresB1");
    logic.PanelAkceptowanyZakresB2 = find("PanelAkceptowanyZakresB2");
    logic.PanelAdaptacjaPrzyPetliOtwartej = find("PanelAdaptacjaPrzyPetliOtwartej");
    logic.PanelRedukcjaKorekcjiOBD = find("PanelRedukcjaKorekcjiOBD");
    logic.EditProgMieszankiSondyLambda = find("EditProgMieszankiSondyLambda");

    // This list and the next overlap. LabelSTFT_B1 and IlxVarkLabelValue1, for example, are in
    // both, so what the logic does to one group can also touch controls of the other.
    std::vector<QWidget*> obdData;
    for (const char* name :
         {"LabelOBDLiczbaBledow", "ButtonPokarzBledyOBD", "LabelOBDPetlaOtwarta", "LabelOfShapeOBDPetlaOtwarta",
          "IlxVarkLabelValue7", "LabelOBD_STFT_B1", "IlxVarkLabelValue8", "LabelOBD_LTFT_B1", "IlxVarkLabelValue9",
          "LabelOBD_STFT_B2", "IlxVarkLabelValue11", "LabelOBD_LTFT_B2", "IlxVarkLabelValue6", "LabelOBDObroty",
          "IlxVarkLabelValue10", "LabelSTFT_B1", "IlxVarkLabelValue1", "LabelLTFT_B1", "IlxVarkLabelValue2",
          "LabelSTFT_B2", "IlxVarkLabelValue3", "LabelLTFT_B2", "IlxVarkLabelValue4", "Label1", "Label2", "Label3",
          "Label4", "Label5", "Label6", "Label7", "Label8", "IlxVarkLabel2", "IlxVarkLabelValue5", "Label9",
          "IlxVarkLabel3", "IlxVarkLabelValue12", "Label10"}) {
        // A misspelled name would add a null pointer to the list, not shorten it.
        obdData.push_back(find(name));
    }
    std::vector<QWidget*> adaptation;
    for (const char* name :
         {"LabelOBDPetlaOtwarta", "LabelOfShapeOBDPetlaOtwarta", "IlxVarkLabelS2_0",
          "RxSpinEditProgWlaczeniaAdaptacjiOBD", "LabelS2_1", "IlxVarkLabelS3_0",
          "RXSpinEditZadanaKorekcjaWypadkowa1", "LabelS3_1", "IlxVarkLabelS4_0", "RXSpinEditZadanaKorekcjaWypadkowa2",
          "LabelS4_1", "IlxVarkLabelS5_0", "IlxVarkLabelValueS5_1", "LabelS5_2", "IlxVarkLabelValueS5_3", "LabelS5_4",
          "IlxVarkLabelS6_0", "IlxVarkLabelValueS6_1", "LabelS6_2", "IlxVarkLabelValueS6_3", "LabelS6_4",
          "LabelSTFT_B1", "IlxVarkLabelValue1", "LabelLTFT_B1", "IlxVarkLabelValue2", "LabelSTFT_B2",
          "IlxVarkLabelValue3", "LabelLTFT_B2", "IlxVarkLabelValue4", "Label1", "Label2", "Label3", "Label4",
          "BitBtnKasujAdaptacje"}) {
        adaptation.push_back(find(name));
    }
    // Unlike the two lists above, this one holds whole row panels from both modes, so acting on an
    // entry affects its caption, unit and editor together.
    std::vector<QWidget*> settings;
    for (const char* name :
         {"PanelProgWlaczeniaAdaptacjiOBD", "PanelZadanaKorekcjaB1", "PanelZadanaKorekcjaB2",
          "PanelButtonKasujAdaptacje", "PanelProgRPMWlaczeniaAdaptacjiOBD", "PanelOdwrotnaKorekcjaOBD",
          "PanelAdaptacjaPrzyPetliOtwartej", "PanelRedukcjaKorekcjiOBD", "PanelProgMieszankiSondyLambda",
          "PanelAutoStop", "PanelOdchylkaAktywujacaAdaptacjeUVO2", "PanelAsystentAdaptacjiUVO2"}) {
        settings.push_back(find(name));
    }
    // The vectors are moved out and must not be read after these calls.
    logic.SetObdDataControls(std::move(obdData));
    logic.SetAdaptationControls(std::move(adaptation));
    logic.SetSettingControls(std::move(settings));
    // The finder captures the form itself, so it may be called only while the form exists.
    logic.SetSeriesFinder([this](const std::string& name) { return FindSeries(name); });
}

// Returns the series of a legend item, or null when there is no oscilloscope or the name has no
// keeper. Series are cached by name and rebuilt when the oscilloscope has changed. The entry in
// legendSeries_ owns the result, so a caller should ask again rather than keep the pointer across
// such a change.
TSeriaWykresu* TFormAutoAdaptacja::FindSeries(const std::string& name) {
    const std::shared_ptr<TOscyloskopCore> oscilloscope = Oscilloscope();
    // A negative index means the name is unknown. The test comes before the map access, so unknown
    // names leave no entries behind.
    const int keeper = OscKeeperIndexOfSeries(name);
    if (!oscilloscope || keeper < 0) {
        return nullptr;
    }
    // On the first request for a name this creates an empty entry. Its oscilloscope differs from
    // the current one, which is not null here, so the series is built below.
    TLegendSeries& found = legendSeries_[name];
    if (found.oscilloscope != oscilloscope) {
        found.oscilloscope = oscilloscope;
        found.series = std::make_unique<TSeriaOscyloskopu>(*oscilloscope, keeper);
    }
    return found.series.get();
}

// Defaulted here, where the included headers make TQtSpeaker and TLiveValueWatch complete types,
// which a unique_ptr needs in order to delete what it owns.
TFormAutoAdaptacja::~TFormAutoAdaptacja() = default;

// ---------------------------------------------------------------------------------------------
// Binding

void TFormAutoAdaptacja::SetOscilloscope(const TOscilloscopeSource& source) {
    oscilloscope_ = source;
    GetGuiLogic().SetOscilloscope(source);
}

// Only stores the model. The captions follow in FinishBinding, and the watch receives the model at
// the next ProcessWindow.
void TFormAutoAdaptacja::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    model_ = model;
}

// Rewrites the captions on every binding, then goes on only if this binding enters or leaves a
// recording. A binding for another reason must not make the logic apply its mode or treat a file
// as closed.
void TFormAutoAdaptacja::FinishBinding() {
    ComposeCaptions();
    if (!EntersOrLeavesRecording(BindReason())) {
        return;
    }
    // The logic has heard of the recording before this binding.
    if (ShowsRecording()) {
        Process();
        GetGuiLogic().ApplyMode();
    } else {
        // On leaving a recording, the logic is told that the file is closed before it redraws, and
        // ProcessWindow then binds the watch with the recording flag off.
        GetGuiLogic().OnFileClosed();
        GetGuiLogic().RedrawAll();
        ProcessWindow();
    }
}

// Hands the watch the model and the recording state on every call, so a change of either needs no
// separate notice. The controls are touched only when Update returns true.
void TFormAutoAdaptacja::ProcessWindow() {
    live_->Bind(model_, ShowsRecording());
    if (live_->Update()) {
        TLiveValueWatch::ShowCurrent(this, live_->IsCurrent());
        // After the value rows: the deviation row has no parameter of its own, the logic writes it.
        GetGuiLogic().SetLiveValuesCurrent(live_->IsCurrent());
    }
}

// Writes the texts that this form has to compose or set itself. The per-bank captions join three
// parts: key 1911 with digit 1 gives the text of 1911, a space, the text of 1915_2 and then 1. The
// hints are extended in place, so they must be plain again before each run, or the suffix would be
// added twice.
void TFormAutoAdaptacja::ComposeCaptions() {
    const auto text = [](const char* key) { return QString::fromStdString(Translate(key)); };
    ButtonPokarzBledyOBD->setText(text("1910_1"));
    BitBtnKasujAdaptacje->setText(text("1921"));
    const QString bank = QStringLiteral(" ") + text("1915_2");
    // The first eight entries must stay the trim labels, since the loop picks the ones whose hint
    // it extends by index. A label without such a hint belongs after them.
    const struct {
        QLabel* label;
        const char* key;
        char digit;
    } banks[] = {
        {LabelOBD_STFT_B1, "1911", '1'}, {LabelOBD_LTFT_B1, "1912", '1'}, {LabelOBD_STFT_B2, "1911", '2'},
        {LabelOBD_LTFT_B2, "1912", '2'}, {LabelSTFT_B1, "1911", '1'},     {LabelLTFT_B1, "1912", '1'},
        {LabelSTFT_B2, "1911", '2'},     {LabelLTFT_B2, "1912", '2'},     {IlxVarkLabel2, "1914", '1'},
        {IlxVarkLabel3, "1914", '2'},    {IlxVarkLabelS3_0, "1923", '1'}, {IlxVarkLabelS4_0, "1923", '2'},
        {IlxVarkLabelS5_0, "1924", '1'}, {IlxVarkLabelS6_0, "1924", '2'},
    };
    for (std::size_t i = 0; i < std::size(banks); ++i) {
        banks[i].label->setText(text(banks[i].key) + bank + QLatin1Char(banks[i].digit));
        // The binding source gave the trim labels their plain hints back.
        if (i < 8) {
            banks[i].label->setToolTip(banks[i].label->toolTip() + bank + QLatin1Char(banks[i].digit));
        }
    }
    // Copied after the loop, so the value fields get the hints with the bank already added.
    const std::array<std::pair<QWidget*, QLabel*>, 8> copies = {{
        {IlxVarkLabelValue8, LabelOBD_STFT_B1},
        {IlxVarkLabelValue9, LabelOBD_LTFT_B1},
        {IlxVarkLabelValue11, LabelOBD_STFT_B2},
        {IlxVarkLabelValue6, LabelOBD_LTFT_B2},
        {IlxVarkLabelValue1, LabelSTFT_B1},
        {IlxVarkLabelValue2, LabelLTFT_B1},
        {IlxVarkLabelValue3, LabelSTFT_B2},
        {IlxVarkLabelValue4, LabelLTFT_B2},
    }};
    for (const auto& [value, label] : copies) {
        value->setToolTip(label->toolTip());
    }
    // Stays empty for a recording, for a model that is not a TVark_v2 and for a controller logic
    // that is not a TKontrolerVark_v2. The group title is then the text of 1815 alone, without a
    // trailing space.
    QString variant;
    // A recording does not name the controller it came from: its model's variant would only
    // read as an unknown one.
    if (auto* v2 = ShowsRecording() ? nullptr : ModelAs<TVark_v2>(model_.get())) {
        if (auto* logic = LogicAs<TKontrolerVark_v2>(v2->GetControllerLogic())) {
            variant = QString::fromStdString(logic->GetVariantName());
        }
    }
    GroupBoxAdaptacja->setTitle(variant.isEmpty() ? text("1815") : text("1815") + QStringLiteral(" ") + variant);
    setWindowTitle(text("1800"));
    GroupBoxWybor->setTitle(text("1800"));
    CheckBoxAdaptacjaWlaczona->setText(text("1810"));
    RadioButtonAdaptacjaOBD->setText(text("1811"));
    RadioButtonAdaptacjaUVO2->setText(text("1812"));
    // The keys run backwards: the first button takes 1834 and the fourth 1831.
    ButtonAudio1->setToolTip(text("1834"));
    ButtonAudio2->setToolTip(text("1833"));
    ButtonAudio3->setToolTip(text("1832"));
    ButtonAudio4->setToolTip(text("1831"));
    // These four captions are set through SetCaptionTranslate, not here. The fit measures the text
    // each label holds at this moment, so it has to be repeated when the text changes.
    for (QLabel* label : {static_cast<QLabel*>(IlxVarkLabelS2_0), static_cast<QLabel*>(IlxVarkLabel6),
                          static_cast<QLabel*>(IlxVarkLabel5), static_cast<QLabel*>(IlxVarkLabel4)}) {
        DopasujCaptionDoRozmiaru(label);
    }
}

// Tries 10 points, then 8, and stops at the first size whose text fits kFittedWidth. A text 300
// pixels wide at 10 points and 240 at 8 ends up at 8 points in a label 280 wide. Each call starts
// from 10 again, so a shorter text regains the larger font and the standard width.
void TFormAutoAdaptacja::DopasujCaptionDoRozmiaru(QLabel* label) {
    QFont font = label->font();
    for (int size : {10, 8}) {
        font.setPointSize(size);
        label->setFont(font);
        label->setFixedSize(kFittedWidth, kFittedHeight);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= kFittedWidth) {
            return;
        }
    }
    // Too long even at the smaller size: the label takes the width its text needs.
    label->setFixedWidth(QFontMetrics(font).horizontalAdvance(label->text()));
}

// The base class goes first because it may refuse the close; the logic hears of it only if the
// event is still accepted.
void TFormAutoAdaptacja::closeEvent(QCloseEvent* event) {
    TLogicWindowShell::closeEvent(event);
    if (event->isAccepted()) {
        GetGuiLogic().OnWindowClosed();
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFormAutoAdaptacja::ShowNormal() {
    show();
    // Clears just these two bits, so other state such as full screen is left as it was.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void TFormAutoAdaptacja::SetLanguageFileName(const std::string& path) {
    TLogicWindowShell::SetLanguageFileName(path);
    // The brand controller's language fan-out leaves the OBD windows to this one.
    if (troubleCodes_.setLanguageFileName) {
        troubleCodes_.setLanguageFileName(path);
    }
    // The choice rests on the file name alone: lang/Thai.lng gives a hyphen and lang/English.lng
    // the division sign. Both range rows get the same separator.
    const QString separator = LacksDivisionSign(path) ? QStringLiteral("-") : QStringLiteral("÷");
    LabelS5_2->setText(separator);
    LabelS6_2->setText(separator);
}

// Opens the trouble codes through a callback; while none is set, the click does nothing.
void TFormAutoAdaptacja::ButtonPokarzBledyOBDClick() {
    if (troubleCodes_.show) {
        troubleCodes_.show();
    }
}

// Queues the write request that resets the adaptation. It gets there only if no recording is
// shown, the user answers Yes and the model is a TVark_v4.
void TFormAutoAdaptacja::BitBtnKasujAdaptacjeClick() {
    // A shown recording's model reaches no controller.
    if (ShowsRecording()) {
        return;
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    // MB_DEFBUTTON2 makes No the default, so pressing Enter straight away resets nothing. Any
    // answer but Yes ends here, and so does a missing dialog box, since the reset must not run
    // unconfirmed.
    if (!box || box->Show(TDialogBox::Question, Translate("1921_1"), MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        return;
    }
    if (auto* v4 = ModelAs<TVark_v4>(model_.get())) {
        // A null request is skipped. The cast to void discards the result of Enqueue explicitly.
        if (const auto request = v4->GetWriteRequestV4(kAdaptationReset)) {
            (void)request->Enqueue();
        }
    }
}

// Speaks the translated text, using the translation of SpeechLocale as the second argument. If
// there is no speaker, or Say returns false, the same text appears as a tooltip, so the prompt
// still reaches the user.
void TFormAutoAdaptacja::SayPrompt(QToolButton* button, const char* key) {
    const std::string text = Translate(key);
    if (speaker_ && speaker_->Say(text, Translate("SpeechLocale"))) {
        return;
    }
    // The point (0, height) is the button's lower left corner, so the tip appears below it.
    // QToolTip expects screen coordinates, hence mapToGlobal.
    QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), QString::fromStdString(text), button);
}
