/*
 * Builds a settings frame of three tabbed pages whose rows are tied to numbered parameters, and
 * hides rows whose parameter the model lacks. The constructor builds the car page; the other two
 * are built at once or, at the latest, on the first change of page, through BuildHiddenPages. Row
 * makes a captioned line, Spin, Combo and TextAndCheck put editors into it, and FinishPage wraps
 * the page in a scroll area. The controls then go to the logic through HandControlsToLogic, a
 * second time if pages are built late. BindWindow works in both states, so it tests for null.
 */
#include "TFrameTabParametryZemo.h"

#include "TAVirtualVark.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelStringValue.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TIlxVarkRadioButton.h"
#include "TIlxVirtualVarkSource.h"
#include "TKontrolerAplikacji.h"
#include "TVCLControlWrapper.h"
#include "Translate.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

namespace {

// Pixel sizes: each panel made by Row gets kRowHeight as its fixed height, kControlWidth is the
// least width of a list, and kSmallWidth the fixed width of an edit made by Spin.
constexpr int kRowHeight = 22;
constexpr int kTabHeight = 30;
constexpr int kControlWidth = 150;
constexpr int kSmallWidth = 80;

/// The page buttons, painted by the frame.
class TPageButtons final : public QTabBar {
public:
    TPageButtons(QWidget* parent, const TFrameTabParametryZemo& frame) : QTabBar(parent), frame_(frame) {}

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(kTabHeight);
        return size;
    }
    // The base class is not called, so nothing of the style's own tab drawing appears: what
    // PageControl1DrawTab paints is all there is. Every button is redrawn on each event, whatever
    // region the event names.
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            frame_.PageControl1DrawTab(painter, i, tabRect(i));
        }
    }

private:
    const TFrameTabParametryZemo& frame_;
};

/// The tab widget whose page buttons the frame paints.
class TParametersPages final : public QTabWidget {
public:
    TParametersPages(QWidget* parent, const TFrameTabParametryZemo& frame) : QTabWidget(parent) {
        // setTabBar is protected in QTabWidget, so it takes a subclass to call it. It has to run
        // before the first addTab, as Qt does not carry existing pages over to a new bar.
        setTabBar(new TPageButtons(this, frame));
    }
};

/// The injector-type list: once the list has drawn its closed text field, the logic may
/// paint over it.
class TInjectorTypeList final : public TIlxVarkComboBox_2wer {
public:
    using TIlxVarkComboBox_2wer::TIlxVarkComboBox_2wer;

    std::function<void(QPainter&, const QRect&)> OnEditPainted;

protected:
    void paintEvent(QPaintEvent* event) override {
        TIlxVarkComboBox_2wer::paintEvent(event);
        if (OnEditPainted) {
            QStyleOptionComboBox option;
            // The option is filled from the list as it stands, so the rectangle is the one the
            // style uses for the text, without the frame and the arrow. The painter is opened only
            // after the base class has finished with its own, since a widget can have just one
            // active painter at a time.
            initStyleOption(&option);
            const QRect field =
                style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
            QPainter painter(this);
            OnEditPainted(painter, field);
        }
    }
};

// Puts the child at the end of the container's box layout. With another kind of layout, or none,
// nothing happens: the child keeps its parent but is given no place.
void AddTo(QWidget* container, QWidget* child) {
    if (auto* layout = qobject_cast<QBoxLayout*>(container->layout())) {
        layout->addWidget(child);
    }
}

/// A list keeps the least width it first works out. Taken while the list is still empty, as
/// for a page built before the frame is bound: a page built later, whose lists fill as soon as
/// they are made, is then laid out as it always was.
void KeepEmptyListWidth(QComboBox* list) {
    (void)list->minimumSizeHint();
}

/// The layout may give a list no more than its least width, which the list worked out while it
/// was empty: its least width follows its longest option, so that the value it shows is never
/// cut, also after a change of language renames its options. The list's model is followed, as a
/// bound list blocks its own signals while it redraws.
void KeepOptionsWhole(QComboBox* list) {
    // Runs only when the model changes, not while the list is being set up, so KeepOptionsWhole
    // has to be called before the options arrive. The list is also the context of the connections,
    // so Qt drops them together with it.
    const auto follow = [list] {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) {
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
        }
        // The style draws the text a few pixels in from the field's edges.
        constexpr int kTextMargins = 4;
        // What the list needs besides its text. A list 150 wide with a text field of 125 gives 150
        // - 125 + 4 = 29. If the longest option measures 180, the least width becomes 209; one of
        // 90 would give 119, so kControlWidth, 150, wins. An empty list gets 150 too.
        const int chrome = option.rect.width() - field.width() + kTextMargins;
        list->setMinimumWidth(std::max(kControlWidth, chrome + widest));
    };
    QAbstractItemModel* model = list->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, list, follow);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, follow);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, follow);
    QObject::connect(model, &QAbstractItemModel::modelReset, list, follow);
}

/// The columns of a page's group, each a stack of rows.
std::vector<QWidget*> Columns(TIlxVarkGroupBox* group, int count) {
    // Relies on the group having a box layout, as Group gives it. The row takes stretch 1 there,
    // which BuildGasControllerPage later takes back, and the columns share the width equally.
    auto* row = new QHBoxLayout;
    qobject_cast<QBoxLayout*>(group->layout())->addLayout(row, 1);
    std::vector<QWidget*> columns;
    for (int i = 0; i < count; ++i) {
        auto* column = new QWidget(group);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        row->addWidget(column, 1);
        columns.push_back(column);
    }
    return columns;
}

// The page has no parent yet: addTab in the constructor takes it over. Its layout stays empty
// until Group adds the page's group.
QWidget* NewPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    return page;
}

/// The columns end with free space; the page's group fills the page and scrolls where the
/// page is too low for its rows, which are then never drawn over one another.
void FinishPage(QWidget* page, TIlxVarkGroupBox* group, const std::vector<QWidget*>& columns) {
    // The free space has to come last in a column, or rows added afterwards would land below it.
    // FinishPage is therefore called once for a page, after its last row.
    for (QWidget* column : columns) {
        qobject_cast<QBoxLayout*>(column->layout())->addStretch(1);
    }
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // This takes the group away from the page: it becomes a child of the scroll area's viewport
    // and leaves the page's layout, where Group had put it. The scroll area then takes its place
    // there.
    scroll->setWidget(group);
    // The page shows through, as it did behind the group before it scrolled.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which switches the group's background filling on.
    group->setAutoFillBackground(false);
    page->layout()->addWidget(scroll);
    // A page built while it is shown shows what was built on it.
    scroll->show();
}

} // namespace

TFrameTabParametryZemo::TFrameTabParametryZemo(QWidget* owner, bool hiddenPagesLater)
    : TLogicWindowShell("TFrameTabParametryZemo", TKind::Frame, owner) {
    // With hiddenPagesLater set, two of the three pages stay empty after the constructor, and
    // BuildHiddenPages makes their controls later. Code that runs in between has to expect null
    // pointers for them, as BindWindow does.
    SetKeepsModel(true);
    TVCLControlWrapper(this).SetColor(FrameColour());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new TParametersPages(this, *this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    LabelUstawieniaNieOdczytane = new QLabel(this);
    LabelUstawieniaNieOdczytane->setObjectName(QStringLiteral("LabelUstawieniaNieOdczytane"));
    LabelUstawieniaNieOdczytane->setWordWrap(true);
    LabelUstawieniaNieOdczytane->setStyleSheet(
        QStringLiteral("QLabel { color: #800000; font-weight: bold; padding: 4px 6px; }"));
    LabelUstawieniaNieOdczytane->hide();
    layout->addWidget(LabelUstawieniaNieOdczytane);
    layout->addWidget(PageControl1);

    // The pages' buttons stand from the start; what a page holds may be built when it is
    // first needed.
    for (auto [page, name, caption] :
         {std::tuple{&TabParametrySamochodu, "TabParametrySamochodu", "Parametry samochodu"},
          std::tuple{&TabUstSterownikaGazu, "TabUstSterownikaGazu", "Ustawienia sterownika gazu"},
          std::tuple{&TabZaawansowane, "TabZaawansowane", "Zaawansowane"}}) {
        *page = NewPage(name);
        PageControl1->addTab(*page, QString::fromUtf8(caption));
    }
    BuildCarPage();
    // When all pages are built at once, this happens before controlsHanded_ is set, so
    // BuildHiddenPages hands nothing over and the logic gets its controls just once, in the call
    // below.
    if (!hiddenPagesLater) {
        BuildHiddenPages();
    }
    // Like addTab above, this may emit currentChanged, so the signal is connected only at the end.
    // Connected earlier, it would build the hidden pages straight away, despite hiddenPagesLater.
    PageControl1->setCurrentWidget(TabParametrySamochodu);
    HandControlsToLogic();
    // A page not built yet is built before it shows.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { BuildHiddenPages(); });
}

// Does its work once, whoever calls it first; later calls return at once, so each change of page
// may call it. Both pages are built together, even when only one of them is about to show.
void TFrameTabParametryZemo::BuildHiddenPages() {
    if (hiddenPagesBuilt_) {
        return;
    }
    // Set before the pages are built, because Combo reads it: lists made from here on get
    // AdjustToContents themselves, instead of being queued in listsToFollowContents_, which is
    // emptied below and not walked again.
    hiddenPagesBuilt_ = true;
    for (QComboBox* list : listsToFollowContents_) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    listsToFollowContents_.clear();
    BuildGasControllerPage();
    BuildAdvancedPage();
    // The cast holds because BuildGasControllerPage has just made this list as a
    // TInjectorTypeList. Until this line OnEditPainted is empty, and paintEvent leaves the list as
    // the base class drew it.
    static_cast<TInjectorTypeList*>(ComboBoxRodzajWtr)->OnEditPainted = [this](QPainter& painter,
                                                                               const QRect& rect) {
        GetGuiLogic().OnInjectorTypeEditPainted(painter, rect);
    };
    // False while the constructor builds all pages, true when they come later. In the late case
    // the logic already holds a set of controls without these pages, so it is handed a complete
    // set before the binding is extended.
    if (controlsHanded_) {
        HandControlsToLogic();
        // Bound before its pages were built: the binding takes the new pages in, so that they
        // show what pages built with the frame show. As at start-up: the logic's own source has no model
        // while the logic sets its edits up, every parameter is announced first, and the
        // logic's refresh (which unbinds the edits of a switched-off option, so that they
        // never show a value) comes before anything is drawn; then all is drawn anew.
        if (bound_) {
            const std::shared_ptr<TAVirtualVark> model = GetKeptModel();
            if (TIlxVirtualVarkSource* own = GetGuiLogic().GetOwnSource()) {
                own->SetVirtualVark(nullptr);
            }
            if (model) {
                model->RefreshAllParams();
            }
            ExtendBindingToNewControls();
            GetGuiLogic().Process();
            IlxVirtualVarkSource1->RedrawAll();
        }
    }
}

bool TFrameTabParametryZemo::HiddenPagesBuilt() const {
    return hiddenPagesBuilt_;
}

// Gathers the pointers as they are at this moment. It runs at the end of the constructor and again
// when BuildHiddenPages comes later, so SetControls may be called twice, the first time without
// the controls of the hidden pages.
void TFrameTabParametryZemo::HandControlsToLogic() {
    controlsHanded_ = true;
    TGuiFrameParametry::TControls controls;
    controls.lambdaType = ComboBoxLambdaType;
    controls.injectorType = ComboBoxRodzajWtr;
    controls.reliefBox = CheckBoxOproznianieCisnienia;
    controls.reliefIntensity = RXSpinEditOproznianieCisnienia_Intensywnosc;
    controls.reliefThreshold = RXSpinEditOproznianieCisnienia_Prog;
    controls.emergencyBox = CheckBoxDopuszczalneUruchomieniaAwaryjne;
    controls.emergencyLimit = RXSpinEditDopuszczalneUruchomieniaAwaryjne;
    controls.cylindersPerCoilPanel = PanelLiczbaCylNaCewke;
    controls.pulsesPerRevolutionPanel = PanelLiczbaImpulsowNaObrot;
    controls.enleanmentBox = CheckBoxZubozanie;
    controls.enleanmentThresholdBox = CheckBoxZubozanie_ProgTempRed;
    controls.enleanmentTime = RXSpinEditZubozanie_MaxCzasWtr;
    controls.enleanmentThreshold = RXSpinEditZubozanie_ProgTempRed;
    controls.enleanmentRpm = RXSpinEditZubozanie_MaxObroty;
    controls.clearEmergencyStarts = ButtonKasujWykonaneUruchAwaryjne;
    controls.levelIndicator = ButtonWskaznikPoziomuGazu;
    controls.injectorSettings = ButtonKorekcjeWtr;
    controls.pages = PageControl1;
    controls.notReadNote = LabelUstawieniaNieOdczytane;
    // The main window's settings buttons stay hooked from when they were handed: handed again,
    // each click would do its work twice.
    GetGuiLogic().SetControls(controls);
}

void TFrameTabParametryZemo::SetSettingsButtons(QPushButton* read, QPushButton* save, QPushButton* factory) {
    GetGuiLogic().SetSettingsButtons(read, save, factory);
}

// ---------------------------------------------------------------------------------------------
// Building the pages

TIlxVarkPanel* TFrameTabParametryZemo::Row(QWidget* parent, const char* name, const char* key,
                                           const char* caption, const char* hint, int hideWithout,
                                           const char* unit) {
    // Builds a panel that holds just a caption and returns it; the caller appends the editor
    // through Spin, Combo or TextAndCheck. The label has stretch 1 and the editor none, so
    // captions take the spare width and editors line up at the right.
    auto* panel = Attach(new TIlxVarkPanel(parent));
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedHeight(kRowHeight);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(4);
    if (hint != nullptr) {
        panel->SetHintTranslate(hint);
    }
    // 0 stands for a row that no parameter hides from here. A number makes the whole panel depend
    // on it: with 1333 the caption and the editor go together when the model lacks that parameter.
    if (hideWithout != 0) {
        panel->SetHideIfParamNotAvaible(true);
        panel->SetParameterNumber(hideWithout);
    }
    auto* label = Attach(new TIlxVarkLabel(panel));
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Label"));
    label->setText(QString::fromUtf8(caption));
    label->SetCaptionTranslate(key);
    row->addWidget(label, 1);
    // The unit is only noted here. BindWindow appends it after the captions are translated, as a
    // translation would wipe it out: " [rpm]" on the caption with key 33 gives "Próg przełączenia
    // [rpm]".
    if (unit != nullptr) {
        unitLabels_.emplace_back(label, unit);
    }
    AddTo(parent, panel);
    return panel;
}

TIlxVarkGroupBox* TFrameTabParametryZemo::Group(QWidget* parent, const char* name, const char* key,
                                                const char* caption, int hideWithout) {
    // Makes a titled box with a vertical layout inside, which Columns and AddTo rely on. If the
    // parent has a layout, the group is appended to it. hideWithout works as in Row, but takes all
    // the group's rows at once.
    auto* group = Attach(new TIlxVarkGroupBox(parent));
    group->setObjectName(QString::fromLatin1(name));
    group->setTitle(QString::fromUtf8(caption));
    group->SetCaptionTranslate(key);
    if (hideWithout != 0) {
        group->SetHideIfParamNotAvaible(true);
        group->SetParameterNumber(hideWithout);
    }
    auto* inner = new QVBoxLayout(group);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->setSpacing(2);
    if (parent->layout() != nullptr) {
        AddTo(parent, group);
    }
    return group;
}

TIlxVarkRXSpinEdit* TFrameTabParametryZemo::Spin(TIlxVarkPanel* row, const char* name, int number) {
    auto* edit = Attach(new TIlxVarkRXSpinEdit(row));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(kSmallWidth);
    edit->SetPageUpDownIncrement(10);
    // Off by default; the rows of parameters 700, 702 and 710 turn it on again after Spin has
    // returned.
    edit->SetEditorEnabled(false);
    // 0 leaves the edit without a parameter. Such edits, for emergency starts, pressure relief and
    // enleanment, reach the logic through HandControlsToLogic instead. The number that hides a row
    // is independent of this one, so a row can depend on a parameter while its edit has none.
    if (number != 0) {
        edit->SetParameterNumber(number);
    }
    row->layout()->addWidget(edit);
    return edit;
}

TIlxVarkComboBox_2wer* TFrameTabParametryZemo::Combo(TIlxVarkPanel* row, const char* name, int number) {
    auto* combo = Attach(new TIlxVarkComboBox_2wer(row));
    combo->setObjectName(QString::fromLatin1(name));
    // The design width at least; the longest option of the language in use if more. Following
    // the options builds the list's popup at once: on the page shown at the start the list
    // takes its options' width when it first shows, and follows them once the window is on
    // screen and the other pages are built.
    combo->setMinimumWidth(kControlWidth);
    if (hiddenPagesBuilt_) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    } else {
        listsToFollowContents_.push_back(combo);
    }
    // The order counts: the least width has to be taken from an empty list, and the follower has
    // to be connected before the parameter number can bring options in.
    KeepEmptyListWidth(combo);
    KeepOptionsWhole(combo);
    combo->SetParameterNumber(number);
    row->layout()->addWidget(combo);
    return combo;
}

TIlxVarkCheckBox* TFrameTabParametryZemo::TextAndCheck(TIlxVarkPanel* row, int number) {
    auto* text = Attach(new TIlxVarkLabelStringValue(row));
    text->setText(QStringLiteral("???"));
    text->SetParameterNumber(number);
    auto* box = Attach(new TIlxVarkCheckBox(row));
    box->SetOnValue(1);
    box->SetParameterNumber(number);
    row->layout()->addWidget(text);
    row->layout()->addWidget(box);
    return box;
}

void TFrameTabParametryZemo::BuildCarPage() {
    TIlxVarkGroupBox* page = Group(TabParametrySamochodu, "IlxVarkGroupBox1", "11", "Parametry samochodu");
    const std::vector<QWidget*> columns = Columns(page, 2);
    QWidget* left = columns[0];
    QWidget* right = columns[1];

    Combo(Row(left, "PanelLiczbaCylindrow", "12", "Ilość cylindrów", "12_H"), "ComboBoxLiczbaCylindrow", 102);
    PanelLiczbaCylNaCewke = Row(left, "PanelLiczbaCylNaCewke", "13", "Il. cyl. na cewkę", "13_H");
    Combo(PanelLiczbaCylNaCewke, "ComboBoxLiczbaCylNaCewke", 101);
    TIlxVarkPanel* camshaft = Row(left, "IlxVarkPanel5", "22", "Obroty z wałka rozrządu", nullptr, 1333);
    TextAndCheck(camshaft, 1333);
    PanelLiczbaImpulsowNaObrot =
        Row(left, "PanelLiczbaImpulsowNaObrot", "23", "Liczba impulsów na obrót", nullptr, 1334);
    TIlxVarkRXSpinEdit* pulses = Spin(PanelLiczbaImpulsowNaObrot, "RXSpinEditLiczbaImpulsowNaObrot", 1334);
    pulses->SetMaxValue(50);
    pulses->SetDecimal(1);
    // findChild returns the first match, which is the caption, as Row makes it before any editor
    // joins the panel.
    for (TIlxVarkPanel* row : {camshaft, PanelLiczbaImpulsowNaObrot}) {
        // These rows carry their hints on the label.
        auto* label = row->findChild<TIlxVarkLabel*>();
        label->SetShowHint(true);
        label->SetHintTranslate(row == camshaft ? "22_H" : "23_H");
    }
    // The row depends on 121 but also holds the list for 171. When only 171 is missing, BindWindow
    // hides that list alone; without 121 the whole row goes, and the list with it.
    PanelSygnalObrotow = Row(left, "PanelSygnalObrotow", "14", "Sygnał obrotów", "14_H", 121);
    TIlxVarkRXSpinEdit* signal = Spin(PanelSygnalObrotow, "RXSpinEditSygnalObrotow", 121);
    signal->SetIncrement(0.1);
    signal->SetMaxValue(50);
    signal->SetDecimal(1);
    PanelSygnalObrotow->layout()->addWidget(new QLabel(QStringLiteral("[V]"), PanelSygnalObrotow));
    ComboBoxSygnalObrotow = Combo(PanelSygnalObrotow, "ComboBoxSygnalObrotow", 171);
    PanelFiltrSilnika = Row(left, "PanelFiltrSilnika", "20", "Filtr sygnału obrotów", "20_H", 715);
    TextAndCheck(PanelFiltrSilnika, 715);
    Combo(Row(left, "IlxVarkPanel3", "15", "Typ silnika", "15_H"), "ComboBoxTypSilnika", 173);
    TIlxVarkPanel* wankel = Row(left, "IlxVarkPanel6", "24", "Silnik Wankla", nullptr, 1326);
    wankel->findChild<TIlxVarkLabel*>()->SetShowHint(true);
    wankel->findChild<TIlxVarkLabel*>()->SetHintTranslate("24_H");
    TextAndCheck(wankel, 1326);

    TextAndCheck(Row(right, "IlxVarkPanel4", "16", "Wtr. benz. sterowany +", "16_H"), 177);
    PanelTypLambdy = Row(right, "PanelTypLambdy", "17", "Typ lambdy", "17_H", 120);
    ComboBoxLambdaType = Combo(PanelTypLambdy, "ComboBoxLambdaType", 120);
    PanelTypWtrysku = Row(right, "PanelTypWtrysku", "18", "Typ wtrysku", "18_H", 170);
    Combo(PanelTypWtrysku, "ComboBoxTypWtrysku", 170);
    PanelTypSterWtrysku = Row(right, "PanelTypSterWtrysku", "19", "Typ ster. wtrysku", "19_H", 223);
    Combo(PanelTypSterWtrysku, "ComboBoxTypSterWtrysku", 223);
    FinishPage(TabParametrySamochodu, page, columns);
}

void TFrameTabParametryZemo::BuildGasControllerPage() {
    TIlxVarkGroupBox* page =
        Group(TabUstSterownikaGazu, "IlxVarkGroupBox2", "30", "Ustawienia sterownika gazu");
    const std::vector<QWidget*> columns = Columns(page, 2);
    QWidget* left = columns[0];
    QWidget* right = columns[1];

    TIlxVarkGroupBox* toGas = Group(left, "IlxVarkGroupBox3", "31", "Przełączenie na gaz");
    TIlxVarkRXSpinEdit* edit =
        Spin(Row(toGas, "IlxVarkPanel7", "32", "Temp. przełączenia", "32_H", 0, " [°C]"),
             "RXSpinEditTempPrzelaczenia", 105);
    edit->SetMinValue(15);
    edit->SetMaxValue(100);
    edit->SetIncrementByVark(true);
    edit = Spin(Row(toGas, "IlxVarkPanel8", "33", "Próg przełączenia", "33_H", 0, " [rpm]"),
                "RXSpinEditProgPrzelaczenia", 103);
    edit->SetIncrement(20);
    edit->SetMaxValue(7000);
    edit = Spin(Row(toGas, "IlxVarkPanel9", "34", "Czas przełączenia", "34_H", 0, " [s]"),
                "RXSpinEditCzasPrzelaczenia", 109);
    edit->SetMinValue(2);
    edit->SetMaxValue(1000);
    edit->SetDecimal(1);
    edit->SetIncrementByVark(true);
    edit = Spin(Row(toGas, "IlxVarkPanel10", "35", "Przełączenie cylindra", "35_H", 0, " [ms]"),
                "RXSpinEditPrzelaczenieCylindra", 110);
    edit->SetMaxValue(10000);
    edit->SetIncrementByVark(true);
    PanelCieplyStart = Row(toGas, "PanelCieplyStart", "36", "Ciepły start", "36_H", 1400);
    TextAndCheck(PanelCieplyStart, 1400);

    TIlxVarkGroupBox* toPetrol = Group(left, "IlxVarkGroupBox4", "40", "Przełączenie na benzynę");
    edit = Spin(Row(toPetrol, "IlxVarkPanel11", "41", "Min. temp. gazu", "41_H", 0, " [°C]"),
                "RXSpinEditMinTempGazu", 118);
    edit->SetIncrement(20);
    edit->SetMinValue(-30);
    edit->SetMaxValue(1000);
    edit->SetIncrementByVark(true);
    edit = Spin(Row(toPetrol, "IlxVarkPanel12", "42", "Min. obroty na gazie", "42_H", 0, " [rpm]"),
                "RXSpinEditMinObroty", 117);
    edit->SetIncrement(20);
    edit->SetMaxValue(20000);
    edit = Spin(Row(toPetrol, "IlxVarkPanel13", "43", "Max. obroty na gazie", "43_H", 0, " [rpm]"),
                "RXSpinEditMaxObroty", 104);
    edit->SetIncrement(20);
    edit->SetMaxValue(20000);
    edit->SetDecimal(0);
    PanelMaxObciazenieNaGazie =
        Row(toPetrol, "PanelMaxObciazenieNaGazie", "46", "Max. obciążenie na gazie", "46_H", 710, " [%]");
    edit = Spin(PanelMaxObciazenieNaGazie, "RXSpinEditMaxObciazenie", 710);
    edit->SetDecimal(0);
    edit->SetIncrementByVark(true);
    edit->SetEditorEnabled(true);
    edit = Spin(Row(toPetrol, "IlxVarkPanel14", "44", "Czas błędu ciśnienia", "44_H", 0, " [ms]"),
                "RXSpinEditCzasBleduCisnienia", 108);
    edit->SetMaxValue(1500);
    edit->SetIncrementByVark(true);
    TextAndCheck(Row(toPetrol, "IlxVarkPanel15", "45", "Wyłącz przy pierwszym", "45_H"), 220);

    TIlxVarkGroupBox* calibration = Group(right, "IlxVarkGroupBox5", "50", "Parametry kalibracji");
    TIlxVarkPanel* gasTemperature = Row(calibration, "IlxVarkPanel16", "51", "Temp. gazu kalibracja");
    auto* value = Attach(new TIlxVarkLabelValue(gasTemperature));
    // A three-part number format, for positive, negative and zero values. It has no decimals, so
    // 23.4 is shown as 23 and -7.2 as -7.
    value->SetFloatFormat("0;-0;0");
    value->SetParameterNumber(182);
    gasTemperature->layout()->addWidget(value);
    TIlxVarkGroupBox* pressure = Group(calibration, "IlxVarkGroupBox6", "52", "Ciśnienie [bar]");
    for (const auto& [name, key, caption, number] : {std::tuple{"IlxVarkPanel17", "53", "Robocze", 106},
                                                     std::tuple{"IlxVarkPanel18", "54", "Minimalne", 107}}) {
        // For the first entry the hint key becomes "53_H", and the edit is named
        // RXSpinEditIlxVarkPanel17 and bound to 106. The joined strings are temporaries that live
        // until the statement ends, so their pointers are good only during these calls.
        edit = Spin(Row(pressure, name, key, caption, (std::string(key) + "_H").c_str()),
                    (std::string("RXSpinEdit") + name).c_str(), number);
        edit->SetMaxValue(1000);
        // A fractional editor without decimals of its own shows two.
        edit->SetDecimal(2);
        edit->SetIncrementByVark(true);
    }

    TIlxVarkGroupBox* fuel = Group(right, "IlxVarkGroupBox12", "60", "Rodzaj paliwa");
    auto* fuelRow = new QHBoxLayout;
    qobject_cast<QBoxLayout*>(fuel->layout())->addLayout(fuelRow);
    for (const auto& [name, key, caption, checked] :
         {std::tuple{"IlxVarkRadioButton1", "60_V1", "LPG", 0.0},
          std::tuple{"IlxVarkRadioButton2", "60_V2", "CNG", 1.0}}) {
        auto* radio = Attach(new TIlxVarkRadioButton(fuel));
        radio->setObjectName(QString::fromLatin1(name));
        radio->setText(QString::fromLatin1(caption));
        radio->SetCaptionTranslate(key);
        // Both buttons use parameter 221 with opposite values: LPG is on at 0 and off at 1, CNG on
        // at 1 and off at 0. A value of 1 therefore checks the second and clears the first.
        radio->SetOnValue(checked);
        radio->SetOffValue(1.0 - checked);
        radio->SetParameterNumber(221);
        fuelRow->addWidget(radio);
    }

    TIlxVarkGroupBox* sensors = Group(right, "IlxVarkGroupBox8", "510", "Czujniki");
    Combo(Row(sensors, "IlxVarkPanel42", "513", "Cz. temp. reduktora", "513_H"), "ComboBoxCzTempReduktora",
          161)
        ->SetDropDownCount(20);
    Combo(Row(sensors, "IlxVarkPanel43", "514", "Cz. temp. gazu", "514_H"), "ComboBoxCzTempGazu", 162)
        ->SetDropDownCount(20);

    // The injector types' names are long ("... ILX KOVEN 7 (3 Ohm)"): their list takes the
    // page's width below both columns, which the program's own size could not give a column.
    TIlxVarkGroupBox* injectors = Group(page, "IlxVarkGroupBox7", "61", "Typ wtryskiwacza");
    injectors->SetHintTranslate("61_H");
    // Made here and not through Combo, as it has to be a TInjectorTypeList. The steps keep Combo's
    // order: the width of the empty list, the follower, then the number.
    ComboBoxRodzajWtr = Attach(new TInjectorTypeList(injectors));
    ComboBoxRodzajWtr->setObjectName(QStringLiteral("ComboBoxRodzajWtr"));
    ComboBoxRodzajWtr->SetHintTranslate("61_H");
    ComboBoxRodzajWtr->SetStyle(TIlxVarkComboStyle::csOwnerDrawFixed);
    ComboBoxRodzajWtr->SetSorted(true);
    ComboBoxRodzajWtr->SetDropDownCount(30);
    ComboBoxRodzajWtr->SetItemHeight(15);
    KeepEmptyListWidth(ComboBoxRodzajWtr);
    KeepOptionsWhole(ComboBoxRodzajWtr);
    ComboBoxRodzajWtr->SetParameterNumber(112);
    AddTo(injectors, ComboBoxRodzajWtr);
    PanelPodgrzewanieWtr =
        Row(injectors, "PanelPodgrzewanieWtr", "62", "Podgrzewanie wtryskiwaczy", "62_H", 224);
    TextAndCheck(PanelPodgrzewanieWtr, 224);
    PanelObcinanieDotryskow =
        Row(injectors, "PanelObcinanieDotryskow", "63", "Próg obcinania dotrysków", "63_H", 700, " [ms]");
    edit = Spin(PanelObcinanieDotryskow, "RXSpinEditObcinanieDotryskow", 700);
    edit->SetDecimal(1);
    edit->SetIncrementByVark(true);
    edit->SetEditorEnabled(true);

    // The two buttons below the groups, side by side.
    auto* buttons = new QWidget(page);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // Each tuple holds the address of a member, so the loop can make a button and store it there.
    // The buttons send no command on a click; the logic gets them as injectorSettings and
    // levelIndicator.
    for (auto [button, name, key, caption] :
         {std::tuple{&ButtonKorekcjeWtr, "ButtonKorekcjeWtr", "70", "Ustawienia wtr. gazowych"},
          std::tuple{&ButtonWskaznikPoziomuGazu, "ButtonWskaznikPoziomuGazu", "80",
                     "Wskaźnik poziomu gazu"}}) {
        *button = Attach(new TIlxVarkBitBtn(buttons));
        (*button)->setObjectName(QString::fromLatin1(name));
        (*button)->setText(QString::fromUtf8(caption));
        (*button)->SetCaptionTranslate(key);
        (*button)->SetSendCommandOnClick(false);
        buttonRow->addWidget(*button, 1);
    }
    AddTo(page, buttons);
    // The columns take the height they need, the free space stays below the buttons.
    auto* pageLayout = qobject_cast<QBoxLayout*>(page->layout());
    // The item before the injectors' group is the row of columns, which Columns added with stretch
    // 1. Here the row is item 0, the group item 1 and the buttons item 2, so item 0 gets stretch
    // 0. Anything put between the row and the group would receive this stretch in the row's place.
    pageLayout->setStretch(pageLayout->indexOf(injectors) - 1, 0);
    pageLayout->addStretch(1);
    FinishPage(TabUstSterownikaGazu, page, columns);
}

void TFrameTabParametryZemo::BuildAdvancedPage() {
    TIlxVarkGroupBox* page = Group(TabZaawansowane, "IlxVarkGroupBox9", "100", "Zaawansowane");
    const std::vector<QWidget*> columns = Columns(page, 1);
    QWidget* column = columns[0];

    // Makes a box without a parameter, which the logic gets through HandControlsToLogic. Widgets
    // are appended in the order of the calls, so plainBox has to be called before Spin on the same
    // row.
    const auto plainBox = [](TIlxVarkPanel* row, const char* name) {
        auto* box = new QCheckBox(row);
        box->setObjectName(QString::fromLatin1(name));
        // The box sits before the edit, after the label.
        row->layout()->addWidget(box);
        return box;
    };

    IlxVarkGroupBox14 = Group(column, "IlxVarkGroupBox14", "47", "Uruchomienia awaryjne", 1355);
    TIlxVarkPanel* allowed = Row(IlxVarkGroupBox14, "IlxVarkPanel24", "47_1", "Dopuszczalne", "47_1_H");
    CheckBoxDopuszczalneUruchomieniaAwaryjne = plainBox(allowed, "CheckBoxDopuszczalneUruchomieniaAwaryjne");
    RXSpinEditDopuszczalneUruchomieniaAwaryjne =
        Spin(allowed, "RXSpinEditDopuszczalneUruchomieniaAwaryjne", 0);
    RXSpinEditDopuszczalneUruchomieniaAwaryjne->SetIncrementByVark(true);
    TIlxVarkPanel* made = Row(IlxVarkGroupBox14, "IlxVarkPanel25", "47_2", "Wykonane", "47_2_H");
    auto* count = Attach(new TIlxVarkLabelValue(made));
    count->SetFloatFormat("0;-0;0");
    count->SetParameterNumber(1356);
    made->layout()->addWidget(count);
    ButtonKasujWykonaneUruchAwaryjne = Attach(new TIlxVarkBitBtn(made));
    ButtonKasujWykonaneUruchAwaryjne->setObjectName(QStringLiteral("ButtonKasujWykonaneUruchAwaryjne"));
    ButtonKasujWykonaneUruchAwaryjne->setText(QStringLiteral("Kasuj"));
    ButtonKasujWykonaneUruchAwaryjne->SetCaptionTranslate("49");
    ButtonKasujWykonaneUruchAwaryjne->SetSendCommandOnClick(false);
    made->layout()->addWidget(ButtonKasujWykonaneUruchAwaryjne);

    // 1320 decides only whether the group is visible; both edits inside are made with number 0.
    IlxVarkGroupBox13 = Group(column, "IlxVarkGroupBox13", "64", "Opróżnianie ciśnienia", 1320);
    TIlxVarkPanel* threshold =
        Row(IlxVarkGroupBox13, "IlxVarkPanel22", "65", "Próg aktywacji", "65_H", 0, " [Bar]");
    CheckBoxOproznianieCisnienia = plainBox(threshold, "CheckBoxOproznianieCisnienia");
    RXSpinEditOproznianieCisnienia_Prog = Spin(threshold, "RXSpinEditOproznianieCisnienia_Prog", 0);
    RXSpinEditOproznianieCisnienia_Prog->SetIncrement(0.1);
    RXSpinEditOproznianieCisnienia_Prog->SetDecimal(1);
    TIlxVarkPanel* intensity =
        Row(IlxVarkGroupBox13, "IlxVarkPanel23", "66", "Częstotliwość impulsów", "66_H", 0, " [1/s]");
    RXSpinEditOproznianieCisnienia_Intensywnosc =
        Spin(intensity, "RXSpinEditOproznianieCisnienia_Intensywnosc", 0);
    RXSpinEditOproznianieCisnienia_Intensywnosc->SetIncrementByVark(true);

    // Visibility follows 2200 in two ways: through the group's own number and through the table in
    // BindWindow. The same holds for 2202 and the last row inside.
    PanelZubozanie = Group(column, "PanelZubozanie", "110", "Zubożanie na zimnym silniku", 2200);
    PanelZubozanie->SetHintTranslate("110_H");
    TIlxVarkPanel* time =
        Row(PanelZubozanie, "IlxVarkPanel26", "111", "Max. czas wtrysku gazu", "111_H", 0, " [ms]");
    CheckBoxZubozanie = plainBox(time, "CheckBoxZubozanie");
    RXSpinEditZubozanie_MaxCzasWtr = Spin(time, "RXSpinEditZubozanie_MaxCzasWtr", 0);
    TIlxVarkPanel* reducer =
        Row(PanelZubozanie, "IlxVarkPanel27", "112", "Próg temperatury reduktora", "112_H", 0, " [°C]");
    CheckBoxZubozanie_ProgTempRed = Attach(new TIlxVarkCheckBox(reducer));
    CheckBoxZubozanie_ProgTempRed->setObjectName(QStringLiteral("CheckBoxZubozanie_ProgTempRed"));
    CheckBoxZubozanie_ProgTempRed->SetOnValue(1);
    reducer->layout()->addWidget(CheckBoxZubozanie_ProgTempRed);
    RXSpinEditZubozanie_ProgTempRed = Spin(reducer, "RXSpinEditZubozanie_ProgTempRed", 0);
    PanelZubozanie_MaxObroty =
        Row(PanelZubozanie, "PanelZubozanie_MaxObroty", "113", "Max. obroty", "113_H", 2202, " [rpm]");
    RXSpinEditZubozanie_MaxObroty = Spin(PanelZubozanie_MaxObroty, "RXSpinEditZubozanie_MaxObroty", 0);

    // Made without a number that hides it; the table in BindWindow shows or hides this row by 702.
    PanelZubozanieMazda = Row(column, "PanelZubozanieMazda", "21", "Zubożanie MAZDA™", "21_H");
    TIlxVarkRXSpinEdit* mazda = Spin(PanelZubozanieMazda, "RXSpinEditZubozanieMazda", 702);
    mazda->SetDecimal(0);
    mazda->SetEditorEnabled(true);
    PanelWylaczajElektrozawor =
        Row(column, "PanelWylaczajElektrozawor", "120", "Wyłączaj elektrozawór", "120_H", 2205);
    auto* valve = Attach(new TIlxVarkCheckBox(PanelWylaczajElektrozawor));
    valve->SetOnValue(1);
    valve->SetParameterNumber(2205);
    PanelWylaczajElektrozawor->layout()->addWidget(valve);

    // Kept as the layout has it: nothing shows this panel.
    PanelEmulacjaSondyLambda = Attach(new TIlxVarkPanel(column));
    PanelEmulacjaSondyLambda->setObjectName(QStringLiteral("PanelEmulacjaSondyLambda"));
    // The panel is not passed to AddTo, so it is a child of the column but outside its layout. Its
    // editors are attached and carry 900 and 901 all the same.
    auto* emulationRow = new QHBoxLayout(PanelEmulacjaSondyLambda);
    for (const auto& [key, caption] : {std::pair{"520", "Emulacja sondy lambda włączona"},
                                       std::pair{"521", "Próg emulacji sondy lambda"}}) {
        auto* label = Attach(new TIlxVarkLabel(PanelEmulacjaSondyLambda));
        label->setText(QString::fromUtf8(caption));
        label->SetCaptionTranslate(key);
        emulationRow->addWidget(label);
    }
    auto* emulation = Attach(new TIlxVarkCheckBox(PanelEmulacjaSondyLambda));
    emulation->SetOnValue(1);
    emulation->SetParameterNumber(900);
    auto* emulationThreshold = Attach(new TIlxVarkRXSpinEdit(PanelEmulacjaSondyLambda));
    emulationThreshold->SetIncrement(0.01);
    emulationThreshold->SetDecimal(2);
    emulationThreshold->SetParameterNumber(901);
    emulationRow->addWidget(emulation);
    emulationRow->addWidget(emulationThreshold);
    emulationRow->addWidget(new QLabel(QStringLiteral("[V]"), PanelEmulacjaSondyLambda));
    PanelEmulacjaSondyLambda->hide();
    FinishPage(TabZaawansowane, page, columns);
}

// ---------------------------------------------------------------------------------------------
// Binding and painting

void TFrameTabParametryZemo::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    // Tells BuildHiddenPages that pages built later have to join an existing binding; before the
    // first binding they simply wait for it.
    bound_ = true;
    // Without a model no parameter counts as present, so everything listed below is hidden.
    const auto has = [&model](int number) { return model && model->HasParam(number); };
    // Made anew in each call, as the pointers change when the hidden pages are built; for pages
    // not built yet they are null and are skipped.
    const std::pair<QWidget*, int> shownWith[] = {
        {PanelMaxObciazenieNaGazie, 710}, {ComboBoxSygnalObrotow, 171},
        {PanelSygnalObrotow, 121},        {PanelTypLambdy, 120},
        {PanelTypWtrysku, 170},           {PanelTypSterWtrysku, 223},
        {PanelPodgrzewanieWtr, 224},      {PanelZubozanieMazda, 702},
        {PanelCieplyStart, 1400},         {PanelObcinanieDotryskow, 700},
        {PanelZubozanie, 2200},           {PanelZubozanie_MaxObroty, 2202},
        {PanelWylaczajElektrozawor, 2205}};
    for (const auto& [widget, number] : shownWith) {
        if (widget != nullptr) {
            widget->setVisible(has(number));
        }
    }
    // The captions were translated again just now, so a suffix never doubles.
    for (const auto& [label, unit] : unitLabels_) {
        label->setText(label->text() + QString::fromStdString(unit));
    }
    const TKontrolerAplikacji* application = GetKontrolerAplikacji();
    const bool russian =
        application != nullptr && application->GetLanguageFile().find("Russian.lng") != std::string::npos;
    const QString prefix = russian ? QStringLiteral("  ") : QString();
    const std::pair<QWidget*, const char*> pages[] = {
        {TabParametrySamochodu, "11"}, {TabUstSterownikaGazu, "30"}, {TabZaawansowane, "100"}};
    for (const auto& [page, key] : pages) {
        PageControl1->setTabText(PageControl1->indexOf(page),
                                 prefix + QString::fromStdString(Translate(key)));
    }
    // Belongs to the advanced page, so it can be missing. A plain QCheckBox does not translate its
    // hint itself, so the group's key 110_H is looked up here on each binding.
    if (CheckBoxZubozanie != nullptr) {
        CheckBoxZubozanie->setToolTip(QString::fromStdString(Translate("110_H")));
    }
}

// The colour goes with the page, not with its position, so a new order of pages would not mix the
// colours up. The advanced page gets black, and so does an index without a page, for which widget
// returns null.
QColor TFrameTabParametryZemo::PageTextColour(int index) const {
    const QWidget* page = PageControl1->widget(index);
    if (page == TabParametrySamochodu) {
        return {0, 0, 128}; // clNavy
    }
    if (page == TabUstSterownikaGazu) {
        return {0, 128, 0}; // clGreen
    }
    return {0, 0, 0};
}

// Paints one button: the background, then the caption centred on it. The same painter serves all
// buttons in turn, so its state is put back at the end.
void TFrameTabParametryZemo::PageControl1DrawTab(QPainter& painter, int index, const QRect& rect) const {
    painter.save();
    painter.fillRect(rect, FrameColour());
    // The current page has a slightly darker caption: darker(110) divides the brightness by 1.1,
    // which takes a green of 128 to about 116. Black stays black.
    painter.setPen(index == PageControl1->currentIndex() ? PageTextColour(index).darker(110)
                                                         : PageTextColour(index));
    const QString caption = PageControl1->tabText(index);
    const QFontMetrics metrics(painter.font());
    // Half of the room left over goes on each side. In a button that begins at 100 and is 160
    // wide, a caption of 120 starts at 100 + 40 / 2 = 120; a height of 30 with a line of 16 leaves
    // 7 above.
    const int x = rect.left() + (rect.width() - metrics.horizontalAdvance(caption)) / 2;
    const int y = rect.top() + (rect.height() - metrics.height()) / 2;
    painter.drawText(QRect(x, y, rect.right() - x, metrics.height()), Qt::AlignLeft | Qt::AlignTop, caption);
    painter.restore();
}

void TFrameTabParametryZemo::ButtonWskaznikPoziomuGazuClick() {
    GetGuiLogic().OnLevelIndicatorClick();
}

void TFrameTabParametryZemo::ButtonKorekcjeWtrClick() {
    GetGuiLogic().OnInjectorCorrectionsClick();
}
