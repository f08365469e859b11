/*
 * Builds the program's main window and keeps it in step with the connected controller model. The
 * constructor lays out menu, pages, command column and status bar first, then fills them with
 * frames; those not on screen at the start can wait until a page change or a getter asks for them.
 * SetVirtualVark hands a new model to the parts and refreshes captions, after which Process keeps
 * the window current. One oscilloscope frame and one map panel are shared, so page and sub-tab
 * changes move or hide frames instead of making new ones.
 */
#include "TFormMain.h"

#include "TColorQt.h"
#include "TColumnScrollArea.h"
#include "TFrameBledy.h"
#include "TFrameCentralka.h"
#include "TFrameWskazniki.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TGuiLanguageMenu.h"
#include "TMapTabBar.h"
#include "TNiceGauge.h"

#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkParamWithString.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TFormAutoAdaptacja.h"
#include "TFrameAutoKalibracja.h"
#include "TFrameKorekcjaOdCisnienia.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TFrameKorekcjaOdTemperatury.h"
#include "TFrameOscyloskop.h"
#include "TFrameRejestrator.h"
#include "TFrameStanSamochoduPanel.h"
#include "TFrameTabParametryZemo.h"
#include "TFrameWykresMap.h"
#include "TGuiAktualizacjaAdapteraOBD.h"
#include "TGuiAktualizacjaSter.h"
#include "TGuiPanelStatusVarkVer.h"
#include "TGuiPortMenu.h"
#include "TGuiStatusPolaczenia.h"
#include "TGuiWykresMap.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkPanel.h"
#include "TIlxVirtualVarkSource.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v2.h"
#include "TPageControl.h"
#include "TPanel.h"
#include "TVark_v2.h"
#include "Translate.h"
#include "WindowNeighbours.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace {

const char* const kSplitterKey = "Main/Splitter2Position";
const char* const kAlertKey = "ProgramOptions/AlertAboutNewVersion";
constexpr int kMapTabsMinHeight = 200;
// Takes over from the 200 pixels set at construction as soon as TabControlMapyChange first runs,
// which the first SetVirtualVark already brings about through RebuildMapTabs.
constexpr int kMapTabsMinHeightAfterChange = 250;
constexpr int kOscilloscopeMinHeight = 100;
constexpr int kCornerButtonHeight = 28;

// The layout without margins is part of the contract: Host adds frames through panel->layout()
// without testing it, so a panel meant for Host has to be made here or be given a layout another
// way.
QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

TPanel* MakeStatusPanel(QWidget* parent, TPanel* panel, const char* name, int width) {
    panel->setParent(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedHeight(20);
    if (width > 0) {
        // The design width at least; a longer caption widens the panel.
        panel->setMinimumWidth(width);
        // With a Fixed policy the panel takes the width of its size hint, and the minimum set
        // above is the floor. A width of 0 skips both, which leaves PanelStatus3 free to stretch
        // over the rest of the row.
        panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    return panel;
}

// The page has no parent yet; it gets one when BuildPages adds it to the page control, which then
// owns it.
QWidget* MakePage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

// A frame made a visible child of a host panel's layout.
void Host(QFrame* panel, QWidget* frame) {
    // A null panel is an ordinary case: PageControl1Change passes one for a page without a place
    // for the oscilloscope. The frame then stays in the panel it was in.
    if (panel == nullptr || frame == nullptr) {
        return;
    }
    // Adding the frame makes the panel its parent and takes it out of the layout it was in, so one
    // frame can travel between panels and hosting it twice leaves one entry. A frame hidden
    // explicitly stays hidden through the move, which is why it has to be made visible afterwards.
    panel->layout()->addWidget(frame);
    frame->setVisible(true);
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromLatin1(name));
    // The brand controller switches the menu bar's items by name.
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

template <class THandler>
QAction* AddItem(QWidget* menu, const char* name, const char* caption, THandler handler) {
    auto* action = new QAction(QString::fromUtf8(caption), menu);
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    // The menu is the connection's context, so the handler is no longer called once the menu is
    // gone. Only triggered is connected: a check mark set with setChecked from code does not run
    // the handler, and LoadSettings therefore calls it by hand.
    QObject::connect(action, &QAction::triggered, menu, [handler](bool) { handler(); });
    return action;
}

void SetCaption(QAction* item, const char* key) {
    item->setText(QString::fromStdString(Translate(key)));
}

void SetCaption(QMenu* menu, const char* key) {
    menu->setTitle(QString::fromStdString(Translate(key)));
}

// Without a dialog box registered the message is dropped silently, so callers must not count on
// the user having seen it. The text is looked up at the time of the call, in the language then in
// use.
void ShowMessage(unsigned char type, const char* key) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(type, Translate(key), MB_OK);
    }
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Buttons draw with ButtonText and labels with WindowText; setting both lets one function
    // serve either. Process reads ButtonText back to learn which colour is in place, so that role
    // must stay among those set here.
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The design width of the command buttons; the least they take.
constexpr int kCommandButtonWidth = 155;

TIlxVarkBitBtn* MakeCommandButton(QWidget* parent, const char* name, const char* key) {
    auto* button = new TIlxVarkBitBtn(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The design size at least; a longer caption widens the column.
    button->setMinimumSize(kCommandButtonWidth, 40);
    button->setFixedHeight(40);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont bold = button->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    button->setFont(bold);
    button->SetCaptionTranslate(key);
    // The hint's key is derived from the caption's: a button made with "90" takes its hint from
    // "90_H". A new button needs both entries in the translations.
    button->SetHintTranslate(std::string(key) + "_H");
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TFormMain::TFormMain(QWidget* parent, bool hiddenFramesLater)
    : QMainWindow(parent), IlxVirtualVarkSource1(new TIlxVirtualVarkSource(this)),
      hiddenFramesLater_(hiddenFramesLater) {
    // The order below matters. The panels, buttons and status bar have to exist before
    // CreateFrames puts frames into them, and the menu's items before the port and language menus
    // receive them.
    setObjectName(QStringLiteral("TFormMain"));
    IlxVirtualVarkSource1->setObjectName(QStringLiteral("IlxVirtualVarkSource1"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WindowColour());
    setPalette(palette);
    setAutoFillBackground(true);
    setMinimumSize(800, 592);
    const QScreen* screen = this->screen();
    const double scale = (screen != nullptr ? screen->logicalDotsPerInch() : 96.0) / 96.0;
    // The design size grows with the screen's resolution and fractions are cut: at 120 dots per
    // inch the scale is 1.25, giving 1218 by 737. At 96 the height asked for is 590, and the
    // minimum size set above raises it to 592.
    resize(static_cast<int>(std::trunc(scale * 975)), static_cast<int>(std::trunc(scale * 590)));
    // AllowPageChange() reads this property back, and a property never set reads as false, which
    // would block SelectPage. Setting it to false holds the user on the current page.
    setProperty("AllowPageChange", true);

    BuildMenu();
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    Panel11 = new QFrame(central);
    Panel11->setObjectName(QStringLiteral("Panel11"));
    auto* row = new QHBoxLayout(Panel11);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    PanelLewy = new QFrame(Panel11);
    PanelLewy->setObjectName(QStringLiteral("PanelLewy"));
    // The design width at least; as wide as the indicators need in the language in use.
    PanelLewy->setMinimumWidth(165);
    PanelLewy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* left = new QVBoxLayout(PanelLewy);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    // The indicators scroll where the window is too low for all of them, never drawn over
    // one another.
    auto* indicatorsArea = new TColumnScrollArea(PanelLewy);
    indicatorsArea->setObjectName(QStringLiteral("ScrollWskazniki"));
    // Made without a parent because the scroll area takes the panel over as its widget in
    // SetColumn and owns it from then on.
    PanelWskazniki = MakePanel(nullptr, "PanelWskazniki");
    indicatorsArea->SetColumn(PanelWskazniki);
    indicatorsArea->viewport()->setAutoFillBackground(false);
    PanelWskazniki->setAutoFillBackground(false);
    PanelCentralka = MakePanel(PanelLewy, "PanelCentralka");
    PanelCentralka->setFixedHeight(80);
    left->addWidget(indicatorsArea, 1);
    left->addWidget(PanelCentralka);

    row->addWidget(PanelLewy);
    row->addWidget(BuildPages(), 1);
    row->addWidget(BuildCommandColumn());
    centralLayout->addWidget(Panel11, 1);
    centralLayout->addWidget(BuildStatusBar());
    setCentralWidget(central);

    // The errors frame does not exist yet and may be built much later. The callbacks look at
    // errors_ on each call, so until then both answer false and the tab keeps the plain colour.
    SetErrorsState([this] { return errors_ && errors_->HasMessages(); },
                   [this] { return errors_ && errors_->HasCurrentErrors(); });
    CreateFrames();
    RegisterProgramWindow("TFormMain", this);

    portMenu_ = std::make_shared<TGuiPortMenu>();
    portMenu_->SetAutoSearchItem(MainMenuAutoWyszukiwanie);
    portMenu_->SetPortMenu(MainMenuPort);
    portMenu_->SetConnectMenuItem(MainMenuPolacz);
    portMenu_->SetDisconnectMenuItem(MainMenuRozlacz);
    // GuiLogicOf is a program-wide slot through which other code reaches this logic. The window
    // holds a shared pointer of its own as well, which lets the destructor tell whether the slot
    // still belongs to it.
    GuiLogicOf<TGuiPortMenu>() = portMenu_;
    // Bound by the brand controller with every other window.
    languageMenu_ = std::make_unique<TGuiLanguageMenu>();
    languageMenu_->SetMenu(MainMenuJezyk);
    versionPanel_ = std::make_shared<TGuiPanelStatusVarkVer>();
    versionPanel_->SetPanel(PanelStatus2);
    GuiLogicOf<TGuiPanelStatusVarkVer>() = versionPanel_;
    connectionStatus_ = std::make_shared<TGuiStatusPolaczenia>();
    connectionStatus_->SetPanels(PanelStatus1, PanelStatus1);
    // The request goes through the port menu's logic, so connecting from the status panel and from
    // the menu share one path. The callback uses portMenu_ when it is called, so the member has to
    // stay set for as long as requests can come.
    connectionStatus_->SetConnectRequest([this] { portMenu_->Connect(); });
    GuiLogicOf<TGuiStatusPolaczenia>() = connectionStatus_;

    // With frames still waiting there is no map chart to follow yet; CreateHiddenFrames then does
    // the hooking itself. Each window thus subscribes once, whichever way its frames are built.
    if (hiddenFramesBuilt_) {
        HookMapChart();
    }

    // Qt's application name and version are the fallback for a window made without an application
    // controller; with one, its file description and file version replace both.
    std::string description = QCoreApplication::applicationName().toStdString();
    std::string version = QCoreApplication::applicationVersion().toStdString();
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        description = application->GetFileDescription();
        version = application->GetFileVersion();
    }
    setWindowTitle(QString::fromStdString(description + "  " + version));
}

// The body runs before Qt deletes the child widgets, so frames that were built can still be
// reached here. Whatever outlives the window or refers to it is unhooked now, since a callback
// arriving afterwards would land in a destroyed object.
TFormMain::~TFormMain() {
    UnregisterProgramWindow("TFormMain", this);
    if (errors_) {
        errors_->OnErrorCountChanged().RemoveSimple(this, &TFormMain::RepaintPageTabs);
    }
    if (const std::shared_ptr<TGuiWykresMap>& chart = GuiLogicOf<TGuiWykresMap>()) {
        chart->OnShowRequest.Remove(this, &TFormMain::OnMapShowRequest);
    }
    // The oscilloscope's view calls into the recorder frame, and both are about to be deleted as
    // children. Parting them first means neither order of deletion leaves a call to a dead frame.
    // The null tests cover a window whose hidden frames were never built.
    if (!oscilloscope_.isNull() && !recorder_.isNull()) {
        TGuiOscyloskop& view = oscilloscope_->GetGuiLogic();
        view.OnFileShown.RemoveSimple(recorder_.data(), &TFrameRejestrator::OnOscilloscopeFileShown);
        view.OnFileClosed.RemoveSimple(recorder_.data(), &TFrameRejestrator::OnOscilloscopeFileClosed);
    }
    // A slot is emptied only while it still holds this window's logic. If another main window has
    // put its own there in the meantime, closing this one must leave that entry alone.
    if (GuiLogicOf<TGuiStatusPolaczenia>() == connectionStatus_) {
        GuiLogicOf<TGuiStatusPolaczenia>().reset();
    }
    if (GuiLogicOf<TGuiPortMenu>() == portMenu_) {
        GuiLogicOf<TGuiPortMenu>().reset();
    }
    if (GuiLogicOf<TGuiPanelStatusVarkVer>() == versionPanel_) {
        GuiLogicOf<TGuiPanelStatusVarkVer>().reset();
    }
}

// Captions starting with "$" are placeholders; TranslateMenu replaces those it has a key for when
// a model is set. The item handlers read the page pointers only when clicked, which is why the
// menu can be built before BuildPages has made the pages.
void TFormMain::BuildMenu() {
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));

    MainMenuPort = AddMenu(MainMenu, "MainMenuPort", "$Port");
    // A click only toggles its check mark.
    MainMenuAutoWyszukiwanie = AddItem(MainMenuPort, "MainMenuAutoWyszukiwanie", "$AutoWyszukiwanie", [] {});
    MainMenuAutoWyszukiwanie->setCheckable(true);
    MainMenuAutoWyszukiwanie->setChecked(true);
    MainMenuPort->addSeparator()->setObjectName(QStringLiteral("N1"));
    // Their handlers are the port menu's.
    MainMenuPolacz = AddItem(MainMenuPort, "MainMenuPolacz", "$Polacz", [] {});
    MainMenuRozlacz = AddItem(MainMenuPort, "MainMenuRozlacz", "$Rozlacz", [] {});

    MainMenuOkno = AddMenu(MainMenu, "MainMenuOkno", "$Okno");
    MainMenuParametry =
        AddItem(MainMenuOkno, "MainMenuParametry", "$Parametry", [this] { (void)SelectPage(TabParametry); });
    MainMenuAutoKalibracja = AddItem(MainMenuOkno, "MainMenuAutoKalibracja", "$AutoKalibracja",
                                     [this] { (void)SelectPage(TabAutoKalibracja); });
    MainMenuBledy = AddItem(MainMenuOkno, "MainMenuBledy", "$Bledy", [this] { (void)SelectPage(TabBledy); });
    MainMenuMapa = AddItem(MainMenuOkno, "MainMenuMapa", "$Mapa", [this] { (void)SelectPage(TabMapa); });
    MainMenuRejestrator = AddItem(MainMenuOkno, "MainMenuRejestrator", "$Rejestrator",
                                  [this] { (void)SelectPage(TabRejestrator); });

    MainMenuJezyk = AddMenu(MainMenu, "MainMenuJezyk", "$Jezyk");

    MainMenuAktualizacja = AddMenu(MainMenu, "MainMenuAktualizacja", "$Aktualizacja sterownika");
    MainMenuAutopowiadamianie = AddItem(MainMenuAktualizacja, "MainMenuAutopowiadamianie",
                                        "$Autopowiadamianie", [this] { MainMenuAutopowiadamianieClick(); });
    MainMenuAutopowiadamianie->setCheckable(true);
    MainMenuAutopowiadamianie->setChecked(true);
    MainMenuAktualizacja->addSeparator()->setObjectName(QStringLiteral("N2"));
    MainMenuAktualizacjaVark = AddItem(MainMenuAktualizacja, "MainMenuAktualizacjaVark", "$Vark",
                                       [this] { MainMenuAktualizacjaVarkClick(); });
    MainMenuAktualizacjaAdapteraOBD =
        AddItem(MainMenuAktualizacja, "MainMenuAktualizacjaAdapteraOBD", "$AdapteraOBD",
                [this] { MainMenuAktualizacjaAdapteraOBDClick(); });

    // Options and documentation are actions placed on the menu bar itself, not inside a drop-down
    // menu, so one click runs them.
    MainMenuOpcje = AddItem(MainMenu, "MainMenuOpcje", "$Opcje", [this] { MainMenuOpcjeClick(); });
    MainMenuDokumentacja =
        AddItem(MainMenu, "MainMenuDokumentacja", "$Dokumentacja", [this] { MainMenuDokumentacjaClick(); });

    MainMenuHelp = AddMenu(MainMenu, "MainMenuHelp", "$Help");
    MainMenuInformacjaosterowniku =
        AddItem(MainMenuHelp, "MainMenuInformacjaosterowniku", "$Informacja o sterowniku",
                [this] { MainMenuInformacjaosterownikuClick(); });
    MainMenuProgramie =
        AddItem(MainMenuHelp, "MainMenuProgramie", "$O Programie", [this] { MainMenuProgramieClick(); });
}

QWidget* TFormMain::BuildPages() {
    PageControl1 = new TPageControl(Panel11);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setMinimumWidth(620);
    PageControl1->setFocusPolicy(Qt::NoFocus);
    // The tab bar asks back through these two callbacks: the colour when it paints a tab, the
    // permission before it changes the page. A change in the errors' state therefore needs only a
    // repaint of the bar to show.
    PageControl1->PageTabBar()->TabColour = [this](int index) { return PageTabColour(index); };
    PageControl1->PageTabBar()->AllowChange = [this] { return AllowPageChange(); };

    TabParametry = MakePage("TabParametry");
    TabAutoKalibracja = MakePage("TabAutoKalibracja");
    Panel2 = MakePanel(TabAutoKalibracja, "Panel2");
    Panel2->setFixedHeight(130);
    Panel2->layout()->setContentsMargins(5, 5, 5, 5);
    Panel3 = MakePanel(TabAutoKalibracja, "Panel3");
    TabAutoKalibracja->layout()->addWidget(Panel2);
    TabAutoKalibracja->layout()->addWidget(Panel3);
    // The first panel has a fixed height of 130 pixels, and the stretch on item 1 gives Panel3,
    // where the oscilloscope is hosted, all the height that remains. The cast holds because
    // MakePage always gives its page a QVBoxLayout.
    static_cast<QVBoxLayout*>(TabAutoKalibracja->layout())->setStretch(1, 1);

    TabBledy = MakePage("TabBledy");
    Panel4 = MakePanel(TabBledy, "Panel4");
    TabBledy->layout()->addWidget(Panel4);

    TabMapa = MakePage("TabMapa");
    Panel5 = MakePanel(TabMapa, "Panel5");
    TabMapa->layout()->addWidget(Panel5);
    SplitterMapyIOsc = new QSplitter(Qt::Vertical, Panel5);
    SplitterMapyIOsc->setObjectName(QStringLiteral("SplitterMapyIOsc"));
    // Dragging the handle stops at the minimum heights of the two halves; neither the maps nor the
    // oscilloscope can be pushed out of sight.
    SplitterMapyIOsc->setChildrenCollapsible(false);
    Panel5->layout()->addWidget(SplitterMapyIOsc);
    mapTabsArea_ = new QWidget(SplitterMapyIOsc);
    mapTabsArea_->setMinimumHeight(kMapTabsMinHeight);
    auto* mapRow = new QVBoxLayout(mapTabsArea_);
    mapRow->setContentsMargins(0, 0, 0, 0);
    mapRow->setSpacing(0);
    Panel6 = MakePanel(mapTabsArea_, "Panel6");
    TabControlMapy = new TMapTabBar(mapTabsArea_);
    TabControlMapy->setObjectName(QStringLiteral("TabControlMapy"));
    // Above the chart, where the whole captions fit side by side and each sub-tab is one
    // click away; beside the chart only one or two of them showed at a time.
    TabControlMapy->setShape(QTabBar::RoundedNorth);
    TabControlMapy->setExpanding(false);
    TabControlMapy->setElideMode(Qt::ElideNone);
    TabControlMapy->setDrawBase(false);
    TabControlMapy->setFocusPolicy(Qt::NoFocus);
    QFont captions = TabControlMapy->font();
    captions.setPixelSize(13);
    TabControlMapy->setFont(captions);
    TabControlMapy->addTab(QStringLiteral("$Mapa"));
    TabControlMapy->addTab(QStringLiteral("$Odchylka"));
    // Runs parallel to the tab bar: the entry at an index tells what the tab at that index shows.
    // Every change of the tabs has to change this list too, as RebuildMapTabs does, for
    // TabControlMapyChange picks the frame by it.
    mapTabKinds_ = {tcmMapa, tcmOdchylka};
    mapRow->addWidget(TabControlMapy);
    mapRow->addWidget(Panel6, 1);
    Panel9 = MakePanel(SplitterMapyIOsc, "Panel9");
    // The oscilloscope keeps at least its 100 pixels with the splitter's handle.
    Panel9->setMinimumHeight(kOscilloscopeMinHeight - SplitterMapyIOsc->handleWidth());
    SplitterMapyIOsc->addWidget(mapTabsArea_);
    SplitterMapyIOsc->addWidget(Panel9);
    // Connected only after the first tabs are in, because a QTabBar reports a change when its
    // first tab becomes current. At that point the frames the handler works with do not exist.
    connect(TabControlMapy, &QTabBar::currentChanged, this, [this](int index) { OnMapTabChanged(index); });

    TabRejestrator = MakePage("TabRejestrator");

    PageControl1->addTab(TabParametry, QStringLiteral(" $Parametry "));
    PageControl1->addTab(TabAutoKalibracja, QStringLiteral("$AutoKalibracja"));
    PageControl1->addTab(TabBledy, QStringLiteral("$Bledy"));
    PageControl1->addTab(TabMapa, QStringLiteral("$Mapa"));
    PageControl1->addTab(TabRejestrator, QStringLiteral("$Rejestrator"));
    // Connected after the pages are added for the same reason as the map sub-tabs: the first page
    // becoming current is no page change by the user. The start page is the first one added,
    // TabParametry, with index 0.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { OnPageChanged(index); });

    auto* corner = new QWidget(PageControl1);
    auto* cornerRow = new QHBoxLayout(corner);
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->setSpacing(2);
    ButtonAutoAdaptacja = new TIlxVarkBitBtn(corner);
    ButtonAutoAdaptacja->setObjectName(QStringLiteral("ButtonAutoAdaptacja"));
    // The corner shows the page buttons' height less the page's frame: a 30-pixel button would
    // be cut. The design width at least, its caption's width in the language in use if more.
    ButtonAutoAdaptacja->setMinimumWidth(124);
    ButtonAutoAdaptacja->setFixedHeight(kCornerButtonHeight);
    ButtonAutoAdaptacja->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont bold = ButtonAutoAdaptacja->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    ButtonAutoAdaptacja->setFont(bold);
    SetTextColour(ButtonAutoAdaptacja, QColor(0, 0, 255));
    // A click opens the adaptation window and sends nothing to the controller by itself.
    ButtonAutoAdaptacja->SetSendCommandOnClick(false);
    ButtonAutoAdaptacja->SetCaptionTranslate("1800");
    connect(ButtonAutoAdaptacja, &QPushButton::clicked, this, [this] { ButtonAutoAdaptacjaClick(); });
    ButtonInfo = new QPushButton(corner);
    ButtonInfo->setObjectName(QStringLiteral("ButtonInfo"));
    ButtonInfo->setFixedSize(30, kCornerButtonHeight);
    ButtonInfo->setFocusPolicy(Qt::NoFocus);
    ButtonInfo->setText(QStringLiteral("i"));
    connect(ButtonInfo, &QPushButton::clicked, this, [this] { ButtonInfoClick(); });
    cornerRow->addWidget(ButtonAutoAdaptacja);
    cornerRow->addWidget(ButtonInfo);
    PageControl1->setCornerWidget(corner, Qt::TopRightCorner);
    for (TIlxVarkBitBtn* button : {ButtonAutoAdaptacja}) {
        button->SetVirtualVarkSource(IlxVirtualVarkSource1);
        button->SetLang(&LangTranslator);
    }
    return PageControl1;
}

// Has to run before CreateFrames: the parameters tab receives the three settings buttons made here
// through SetSettingsButtons.
QWidget* TFormMain::BuildCommandColumn() {
    Panel10 = new QFrame(Panel11);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setMinimumWidth(165);
    Panel10->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(Panel10);
    column->setContentsMargins(5, 5, 5, 5);
    ButtonOdczytUstawien = MakeCommandButton(Panel10, "ButtonOdczytUstawien", "90");
    // None of the three settings buttons sends a command of its own; the parameters tab receives
    // them later and acts on their clicks. Leaving this out would let a click act twice, once
    // through the button and once through the tab.
    ButtonOdczytUstawien->SetSendCommandOnClick(false);
    ButtonZapisUstawien = MakeCommandButton(Panel10, "ButtonZapisUstawien", "91");
    ButtonZapisUstawien->SetSendCommandOnClick(false);
    ButtonUstawieniaFabryczne = MakeCommandButton(Panel10, "ButtonUstawieniaFabryczne", "92");
    ButtonUstawieniaFabryczne->SetSendCommandOnClick(false);
    for (TIlxVarkBitBtn* button : {ButtonOdczytUstawien, ButtonZapisUstawien, ButtonUstawieniaFabryczne}) {
        button->SetVirtualVarkSource(IlxVirtualVarkSource1);
        button->SetLang(&LangTranslator);
        column->addWidget(button);
    }
    // The stretch takes the spare height, keeping the buttons at the top and the picture at the
    // bottom.
    column->addStretch(1);
    Image1 = new QLabel(Panel10);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(160, 70);
    column->addWidget(Image1);
    return Panel10;
}

QFrame* TFormMain::BuildStatusBar() {
    Panel7 = new QFrame;
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setFixedHeight(21);
    auto* row = new QHBoxLayout(Panel7);
    // The bar's 21 pixels are the 20 of a status panel plus this one pixel below it.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(2);
    PanelStatus1 = new TIlxVarkPanel(Panel7);
    MakeStatusPanel(Panel7, PanelStatus1, "PanelStatus1", 165);
    PanelStatus1->setCursor(Qt::PointingHandCursor);
    PanelStatus1->setAutoFillBackground(true);
    PanelStatus1->SetCaption(QStringLiteral("$Brak polaczenia"));
    PanelStatus1->SetVirtualVarkSource(IlxVirtualVarkSource1);
    PanelStatus1->SetLang(&LangTranslator);
    PanelStatus4 = MakeStatusPanel(Panel7, new TPanel, "PanelStatus4", 165);
    PanelStatus4->setLayout(new QVBoxLayout);
    PanelStatus4->layout()->setContentsMargins(0, 0, 0, 0);
    PanelStatus2 = MakeStatusPanel(Panel7, new TPanel, "PanelStatus2", 364);
    PanelStatus3 = MakeStatusPanel(Panel7, new TPanel, "PanelStatus3", 0);
    row->addWidget(PanelStatus1);
    row->addWidget(PanelStatus4);
    row->addWidget(PanelStatus2);
    // The only stretching panel: it takes the width the other three leave, and with it the
    // recorder's notice.
    row->addWidget(PanelStatus3, 1);
    return Panel7;
}

void TFormMain::CreateFrames() {
    // With hiddenFramesLater_ only what the first page shows is made now, and hiddenFramesBuilt_
    // stays false. The rest then follows through CreateHiddenFrames, by way of EnsureHiddenFrames
    // or a direct call.
    if (hiddenFramesLater_) {
        CreateShownFrames();
        return;
    }
    // Everything at once, in the order the frames have always been made.
    CreateOscilloscope();
    carState_ = new TFrameStanSamochoduPanel(PanelStatus4);
    CreateParametersTab();
    CreateHiddenPages();
    CreateIndicatorColumn();
    CreateErrorsTab();
    hiddenFramesBuilt_ = true;
}

void TFormMain::CreateShownFrames() {
    carState_ = new TFrameStanSamochoduPanel(PanelStatus4);
    CreateParametersTab();
    CreateIndicatorColumn();
}

void TFormMain::CreateHiddenFrames() {
    if (hiddenFramesBuilt_) {
        return;
    }
    // Raised before the work, not after it: the steps below wire frames to their neighbours, and a
    // getter such as Oscilloscope() called on the way would otherwise start the building a second
    // time.
    hiddenFramesBuilt_ = true;
    parameters_->BuildHiddenPages();
    // The oscilloscope comes before the hidden pages because CreateHiddenPages connects the
    // recorder to the oscilloscope's view and uses it without a null test.
    CreateOscilloscope();
    CreateHiddenPages();
    CreateErrorsTab();
    HookMapChart();
    // The oscilloscope takes its place if its page is the one shown.
    PageControl1Change();
}

void TFormMain::CreateOscilloscope() {
    // The oscilloscope and the corrections find their place when their page shows them.
    oscilloscope_ = new TFrameOscyloskop(this);
    // The frame is a child of the window itself until a page hosts it. Without hide() it would
    // appear in the window's corner, over the other content, when the window is shown.
    oscilloscope_->hide();
    ConnectOscilloscope(oscilloscope_->GetGuiLogic());
}

void TFormMain::CreateParametersTab() {
    // The parameters tab takes the clicks of the three settings buttons.
    // Only its first page is on screen at the start.
    parameters_ = new TFrameTabParametryZemo(TabParametry, hiddenFramesLater_);
    ConnectParameters(*parameters_);
    TabParametry->layout()->addWidget(parameters_);
    parameters_->setVisible(true);
    // The buttons live in the command column beside the pages and stay visible on each of them,
    // though this tab handles their clicks.
    parameters_->SetSettingsButtons(ButtonOdczytUstawien, ButtonZapisUstawien, ButtonUstawieniaFabryczne);
}

void TFormMain::CreateHiddenPages() {
    auto* calibration = new TFrameAutoKalibracja(Panel2);
    ConnectCalibration(*calibration);
    Host(Panel2, calibration);
    temperature_ = new TFrameKorekcjaOdTemperatury(this);
    rpm_ = new TFrameKorekcjaOdObrotow(this);
    ConnectRpmCorrection(*rpm_);
    pressure_ = new TFrameKorekcjaOdCisnienia(this);
    // The frames of the sub-tabs, each once.
    for (QWidget* frame : {static_cast<QWidget*>(temperature_), static_cast<QWidget*>(rpm_),
                           static_cast<QWidget*>(pressure_)}) {
        // Until their sub-tab is chosen they are direct children of the window and must not show;
        // TabControlMapyChange later hosts them in Panel6.
        frame->hide();
    }
    mapChart_ = new TFrameWykresMap(Panel6);
    ConnectMapChart(*mapChart_);
    Host(Panel6, mapChart_);
    recorder_ = new TFrameRejestrator(TabRejestrator);
    ConnectRecorder(*recorder_);
    // The recorder tab opens, closes and moves recordings in the oscilloscope view and
    // follows what the view shows, whoever opened it.
    {
        // The callbacks below keep a reference to this view, not a copy, so the oscilloscope frame
        // has to exist by now and must outlive the recorder's use of them.
        TGuiOscyloskop& view = oscilloscope_->GetGuiLogic();
        recorder_->SetOscilloscope(
            {[&view](const std::string& path, const TRegularFile& file) { return view.OpenFile(path, file); },
             [&view] { view.CloseFile(); }, [&view](double sample) { view.GoToSample(sample); },
             [&view] { return view.IsFileMode() && view.IsRecorderFile(); }});
        view.OnFileShown.AddSimple(recorder_.data(), &TFrameRejestrator::OnOscilloscopeFileShown);
        view.OnFileClosed.AddSimple(recorder_.data(), &TFrameRejestrator::OnOscilloscopeFileClosed);
    }
    // What keeps the recorder's drive busy is said in the empty status panel once the tab is left.
    recorder_->SetStatusBarNoticeChanged([this] { ShowRecorderNotice(); });
    TabRejestrator->layout()->addWidget(recorder_);
    recorder_->setVisible(true);
}

void TFormMain::ShowRecorderNotice() {
    // SetVirtualVark calls this even while the recorder frame is still waiting to be built; the
    // panel and its tool tip are then simply emptied.
    const bool recorder = !recorder_.isNull();
    PanelStatus3->SetCaption(recorder ? recorder_->StatusBarNotice() : QString());
    PanelStatus3->setToolTip(recorder ? recorder_->StatusBarNoticeHint() : QString());
}

void TFormMain::CreateIndicatorColumn() {
    // The indicators follow the oscilloscope's series, so they come after it where it is
    // made at once (made later, it has them bound again); the injection times hand their
    // labels to the column before anything is bound.
    auto* indicators = new TFrameWskazniki(PanelWskazniki);
    Host(PanelWskazniki, indicators);
    indicators->GaugeObciazenia->SetBackColor(ToQColor(14338469));
    ConnectIndicators(*indicators, *new TFrameWskaznikiCzasuWtr(indicators->PanelCzasWtr));
    auto* inCarPanel = new TFrameCentralka(PanelCentralka);
    ConnectInCarPanel(*inCarPanel);
    Host(PanelCentralka, inCarPanel);
}

// The tab's colour callbacks answer false for as long as errors_ is unset. The repaint at the end
// brings the tab's colour up to date with the new frame, without waiting for the error count to
// change.
void TFormMain::CreateErrorsTab() {
    errors_ = new TFrameBledy(Panel4);
    Host(Panel4, errors_);
    errors_->OnErrorCountChanged().AddSimple(this, &TFormMain::RepaintPageTabs);
    RepaintPageTabs();
}

void TFormMain::HookMapChart() {
    // The chart logic's slot can be empty, in which case there is nothing to follow. The
    // destructor removes this subscription again through the same slot.
    if (const std::shared_ptr<TGuiWykresMap>& chart = GuiLogicOf<TGuiWykresMap>()) {
        chart->OnShowRequest.Add(this, &TFormMain::OnMapShowRequest);
    }
}

bool TFormMain::HiddenFramesBuilt() const {
    return hiddenFramesBuilt_;
}

void TFormMain::EnsureHiddenFrames() const {
    if (hiddenFramesBuilt_) {
        return;
    }
    // The program builds them with its other late windows; a window on its own builds them.
    (void)BuildDeferredProgramWindows();
    // The call above may already have built this window's frames, in which case CreateHiddenFrames
    // returns at once on its flag. The cast is needed because the getters are const for their
    // callers, though the first call can still create widgets.
    const_cast<TFormMain*>(this)->CreateHiddenFrames();
}

// This getter and the five after it build the waiting frames on first use, so the first call can
// be slow and brings all hidden frames into being, not just the one asked for. Code that only
// wants to know whether they exist should ask HiddenFramesBuilt().
TFrameOscyloskop* TFormMain::Oscilloscope() const {
    EnsureHiddenFrames();
    return oscilloscope_;
}
TFrameWykresMap* TFormMain::MapChart() const {
    EnsureHiddenFrames();
    return mapChart_;
}
TFrameKorekcjaOdTemperatury* TFormMain::TemperatureCorrection() const {
    EnsureHiddenFrames();
    return temperature_;
}
TFrameKorekcjaOdObrotow* TFormMain::RpmCorrection() const {
    EnsureHiddenFrames();
    return rpm_;
}
TFrameKorekcjaOdCisnienia* TFormMain::PressureCorrection() const {
    EnsureHiddenFrames();
    return pressure_;
}
TFrameRejestrator* TFormMain::Recorder() const {
    EnsureHiddenFrames();
    return recorder_;
}
// Needs no build step: the parameters tab is made during construction in both ways of building.
TFrameTabParametryZemo* TFormMain::ParametersTab() const {
    return parameters_;
}

// ---------------------------------------------------------------------------------------------
// Binding and refreshing

TKontrolerVark_v2* TFormMain::Logic() const {
    // The result is null while vark_ is, so it has to be tested before each use. It is fetched
    // anew on every call and not stored, so no pointer into an earlier model's logic is kept here.
    return vark_ != nullptr ? LogicAs<TKontrolerVark_v2>(vark_->GetControllerLogic()) : nullptr;
}

// Runs for a new model and also with none. The model pointers are set first because RebuildMapTabs
// and TranslateMenu below read them through Logic(); swapping the order would build the tabs and
// captions from the previous model.
void TFormMain::SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason /*reason*/) {
    model_ = model;
    IlxVirtualVarkSource1->SetVirtualVark(model_.get());
    vark_ = ModelAs<TVark_v2>(model_.get());
    // The mark was taken on the previous model's parameters. Dropping it makes the next Process
    // look at the new model's adaptation instead of trusting the old finding.
    adaptationUnchanged_.Forget();
    // The design width at least; as wide as the indicators need in the language in use.
    PanelLewy->setMinimumWidth(165);
    PanelLewy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    const struct {
        QWidget* page;
        const char* key;
    } pages[] = {{TabParametry, "10"},
                 {TabAutoKalibracja, "200"},
                 {TabBledy, "300"},
                 {TabMapa, "400"},
                 {TabRejestrator, "550"}};
    for (const auto& page : pages) {
        PageControl1->setTabText(PageControl1->indexOf(page.page),
                                 QString::fromStdString(Translate(page.key)));
    }
    RebuildMapTabs();
    // The button is offered if the model has at least one of the two adaptation parameters.
    // Process and IsRestingSeen go by the same hidden state, so hiding it also ends their work for
    // the adaptation.
    ButtonAutoAdaptacja->setHidden(!model_ || !(model_->HasParam(Par_Sterownik_StanAdaptacji_Wlaczony) ||
                                                model_->HasParam(Par_Mapa_Adaptacja3dWlaczona)));
    TranslateMenu();
    // Empty but for what keeps the recorder's drive busy.
    ShowRecorderNotice();

    portMenu_->SetVirtualVark(model_);
    versionPanel_->SetVirtualVark(model_);
    connectionStatus_->SetVirtualVark(model_);
    IlxVirtualVarkSource1->Initialize();
    // The command column is as wide as the widest caption of the language in use needs.
    for (TIlxVarkBitBtn* button : {ButtonOdczytUstawien, ButtonZapisUstawien, ButtonUstawieniaFabryczne}) {
        // The floor is worked out from the constant each time, so the column can shrink again: a
        // caption needing 190 pixels gives 190, and a later one needing 120 brings back 155.
        button->setMinimumWidth(std::max(kCommandButtonWidth, button->sizeHint().width()));
    }
}

// Meant to be called again and again, so it leaves as early as it can: first when the button is
// hidden, then when the adaptation's parameters have not changed since the last look.
void TFormMain::Process() {
    IlxVirtualVarkSource1->Process();
    if (ButtonAutoAdaptacja->isHidden()) {
        return;
    }
    // The adaptation's parameters count their changes: while the count has not moved since
    // they were last found unchanged, they are unchanged still.
    if (adaptationUnchanged_.Holds()) {
        return;
    }
    TKontrolerVark_v2* logic = Logic();
    if (logic == nullptr || !logic->HasAdaptation()) {
        // Without a logic or without an adaptation there is no colour to follow, so the finding is
        // marked and later calls stop at the test above until a parameter changes.
        adaptationUnchanged_.Mark();
    } else {
        // An adaptation that exists is looked at on every call, since it can become active or
        // inactive at any time. Green means active, blue means present but idle.
        adaptationUnchanged_.Forget();
        const QColor colour = logic->IsAdaptationActive() ? QColor(0, 128, 0) : QColor(0, 0, 255);
        // A new palette only when the state changed.
        if (ButtonAutoAdaptacja->palette().color(QPalette::ButtonText) != colour) {
            SetTextColour(ButtonAutoAdaptacja, colour);
        }
    }
}

// Tells whether Process would find nothing to do on a window the user can see. The source must be
// at rest, and the adaptation button must be hidden or its mark still hold; with an adaptation
// present Process drops the mark, so the window does not count as resting.
bool TFormMain::IsRestingSeen() const {
    return isVisible() && IlxVirtualVarkSource1->IsAtRest() &&
           (ButtonAutoAdaptacja->isHidden() || adaptationUnchanged_.Holds());
}

void TFormMain::TranslateMenu() {
    SetCaption(MainMenuPort, "1");
    SetCaption(MainMenuPolacz, "1_V1");
    SetCaption(MainMenuRozlacz, "1_V2");
    SetCaption(MainMenuOkno, "2");
    SetCaption(MainMenuParametry, "2_V1");
    SetCaption(MainMenuAutoKalibracja, "2_V2");
    SetCaption(MainMenuBledy, "2_V3");
    SetCaption(MainMenuMapa, "2_V4");
    SetCaption(MainMenuRejestrator, "2_V5");
    SetCaption(MainMenuJezyk, "3");
    SetCaption(MainMenuAktualizacja, "4");
    SetCaption(MainMenuAutopowiadamianie, "1034");
    // Without a logic the item keeps the caption it had; only the model can name its variant.
    if (TKontrolerVark_v2* logic = Logic()) {
        MainMenuAktualizacjaVark->setText(QString::fromStdString(logic->GetVariantName()));
    }
    TAVirtualVarkParamWithString* adapter = nullptr;
    // The item depends on the model: it shows only if the adapter parameter exists, and its
    // caption is that parameter's current text, not a translation. Otherwise it is hidden and its
    // text reset, so no earlier adapter's name stays behind.
    if (model_ && model_->GetParamWithString(Par_AdapterOBD_TypUrzadzenia, adapter) && adapter != nullptr) {
        MainMenuAktualizacjaAdapteraOBD->setVisible(true);
        MainMenuAktualizacjaAdapteraOBD->setText(QString::fromStdString(adapter->GetValueText()));
    } else {
        MainMenuAktualizacjaAdapteraOBD->setVisible(false);
        MainMenuAktualizacjaAdapteraOBD->setText(QStringLiteral("???"));
    }
    SetCaption(MainMenuDokumentacja, "5");
    SetCaption(MainMenuHelp, "6");
    SetCaption(MainMenuInformacjaosterowniku, "6_V1");
    SetCaption(MainMenuProgramie, "6_V2");
    SetCaption(MainMenuOpcje, "7");
}

// ---------------------------------------------------------------------------------------------
// Pages

bool TFormMain::AllowPageChange() const {
    // A property and not a member, so other code can hold the page through the generic QObject
    // interface without knowing this class.
    return property("AllowPageChange").toBool();
}

// The result tells whether changing was allowed, not whether the page is a different one now.
bool TFormMain::SelectPage(QWidget* page) {
    if (!AllowPageChange()) {
        return false;
    }
    if (PageControl1->currentWidget() == page) {
        // Selecting the page already shown makes the page control emit nothing, so the
        // oscilloscope is put in its place by hand. For another page OnPageChanged does this.
        PageControl1Change();
    } else {
        PageControl1->setCurrentWidget(page);
    }
    return true;
}

void TFormMain::OnPageChanged(int index) {
    // A page whose frame waits is whole before it shows.
    if (PageControl1->widget(index) != TabParametry) {
        EnsureHiddenFrames();
    }
    // currentPage_ still names the page being left and must be read before the next line
    // overwrites it; the signal itself brings only the new index.
    const bool leftRecorder = PageControl1->widget(currentPage_) == TabRejestrator;
    currentPage_ = index;
    if (leftRecorder && !recorder_.isNull()) {
        // The recorder is told to stop before the oscilloscope is moved out of its panel, and
        // Activate further down runs only after the oscilloscope has been moved in.
        recorder_->Deactivate();
    }
    PageControl1Change();
    if (PageControl1->widget(index) == TabMapa && isVisible()) {
        // Counts only while the window is visible, because the split has real heights only once it
        // was laid out on screen. SaveSettings relies on this to decide which height it may store.
        mapPageShown_ = true;
    }
    if (PageControl1->widget(index) == TabRejestrator && !recorder_.isNull()) {
        recorder_->Activate();
    }
}

// One oscilloscope serves three pages, and this moves it into the panel of the page now shown.
// Other pages leave the host null, so it stays on the page that last had it, out of sight with
// that page. Before the oscilloscope is built the call has no effect.
void TFormMain::PageControl1Change() {
    if (oscilloscope_.isNull()) {
        return;
    }
    QWidget* page = PageControl1->currentWidget();
    QFrame* host = nullptr;
    if (page == TabAutoKalibracja) {
        host = Panel3;
    } else if (page == TabMapa) {
        host = Panel9;
    } else if (page == TabRejestrator && !recorder_.isNull()) {
        host = recorder_->PanelOscyloskop;
    }
    Host(host, oscilloscope_);
}

QColor TFormMain::PageTabColour(int index) const {
    if (PageControl1->widget(index) == TabBledy) {
        // Current errors are tested first, so red wins when there are both current errors and
        // messages; messages alone give olive. Both callbacks may be empty functions, and the tab
        // then has the window's colour like the others.
        if (errorsHaveCurrentErrors_ && errorsHaveCurrentErrors_()) {
            return {255, 0, 0};
        }
        if (errorsHaveMessages_ && errorsHaveMessages_()) {
            return {128, 128, 0};
        }
    }
    return palette().color(QPalette::Window);
}

void TFormMain::SetErrorsState(std::function<bool()> hasMessages, std::function<bool()> hasCurrentErrors) {
    errorsHaveMessages_ = std::move(hasMessages);
    errorsHaveCurrentErrors_ = std::move(hasCurrentErrors);
    RepaintPageTabs();
}

void TFormMain::RepaintPageTabs() {
    // Painting asks PageTabColour again for each tab, so no colour has to be stored or passed
    // along.
    PageControl1->tabBar()->update();
}

// Paints the frames, group boxes, tab widgets and separate windows found at any depth below the
// container, but not the container itself. Labels are included, since QLabel derives from QFrame.
// Null is accepted because callers pass in whatever the lookup by name gave, which is nothing for
// a window not built yet.
void TFormMain::RecolourChildren(QWidget* container, const QColor& colour) {
    if (container == nullptr) {
        return;
    }
    const auto paint = [&colour](QWidget* widget) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        widget->setPalette(palette);
    };
    for (QWidget* child : container->findChildren<QWidget*>()) {
        if (qobject_cast<QFrame*>(child) != nullptr || qobject_cast<QGroupBox*>(child) != nullptr ||
            qobject_cast<QTabWidget*>(child) != nullptr || child->isWindow()) {
            paint(child);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Map sub-tabs

void TFormMain::RebuildMapTabs() {
    // The selection is remembered by kind because an index shifts with the model's corrections.
    // With all three present the rpm correction is tab 3; on a model without temperature
    // correction it moves to tab 2 and is found there again. A kind the new model lacks falls back
    // to tab 0, the map.
    const int selected = TabControlMapy->currentIndex();
    const bool hadSelection = selected >= 0 && selected < static_cast<int>(mapTabKinds_.size());
    const ETabControlMapyType remembered =
        hadSelection ? mapTabKinds_[static_cast<std::size_t>(selected)] : tcmMapa;
    {
        // Removing and adding tabs changes the current one several times, and each signal would
        // run TabControlMapyChange while the tabs and their kinds are out of step. The block ends
        // with the braces, and the one call that follows handles the final state.
        const QSignalBlocker quiet(TabControlMapy);
        while (TabControlMapy->count() > 0) {
            TabControlMapy->removeTab(0);
        }
        mapTabKinds_.clear();
        const auto add = [this](const char* key, ETabControlMapyType kind) {
            TabControlMapy->addTab(QString::fromStdString(Translate(key)));
            mapTabKinds_.push_back(kind);
        };
        add("410", tcmMapa);
        add("440", tcmOdchylka);
        TKontrolerVark_v2* logic = Logic();
        if (logic != nullptr && logic->HasTemperatureCorrection()) {
            add("470", tcmKorekcjaOdTemperatury);
        }
        if (logic != nullptr && logic->HasRpmCorrection()) {
            add("480", tcmKorekcjaOdObrotow);
        }
        if (logic != nullptr && logic->HasPressureCorrection()) {
            add("475", tcmKorekcjaOdCisnienia);
        }
        const auto found = std::find(mapTabKinds_.begin(), mapTabKinds_.end(), remembered);
        const int index = found != mapTabKinds_.end() ? static_cast<int>(found - mapTabKinds_.begin()) : 0;
        TabControlMapy->setCurrentIndex(index);
        // The tag is the sub-tab to return to when a change is refused. The old value may point
        // past the end of the new list, so it is renewed together with the tabs.
        mapTabTag_ = index;
    }
    TabControlMapyChange();
}

// Moves only the tab bar. Whoever calls this has to run TabControlMapyChange or set mapTabTag_
// where that is wanted, since the blocked signal does neither.
void TFormMain::SelectMapTabQuietly(int index) {
    const QSignalBlocker quiet(TabControlMapy);
    TabControlMapy->setCurrentIndex(index);
}

void TFormMain::OnMapTabChanged(int /*index*/) {
    TabControlMapyChange();
}

void TFormMain::TabControlMapyChange() {
    mapTabsArea_->setMinimumHeight(kMapTabsMinHeightAfterChange);
    const int index = TabControlMapy->currentIndex();
    // An empty bar reports -1, and an index beyond the list has no kind; neither may be used to
    // look one up.
    if (index < 0 || index >= static_cast<int>(mapTabKinds_.size())) {
        return;
    }
    TKontrolerVark_v2* logic = Logic();
    const std::shared_ptr<TGuiWykresMap> chart = GuiLogicOf<TGuiWykresMap>();
    // One row per sub-tab: its frame in the panel; what it does before the other frames go
    // (false: it refuses, and the sub-tab selected before stays); what it does once they are
    // hidden (false: its frame stays out of the panel); and whether its own frame is hidden
    // with the others and shown anew.
    struct TMapSubTab {
        ETabControlMapyType kind;
        QWidget* frame;
        std::function<bool()> enter;
        std::function<bool()> shown;
        bool hidesOwnFrame;
    };
    // Built anew on every call, because the frames may have been created since and the functions
    // refer to this call's local logic and chart. Maps and deviation share the chart's frame and
    // differ only in the view it is switched to.
    const TMapSubTab subTabs[] = {
        {tcmMapa, mapChart_, nullptr,
         [&] {
             if (chart) {
                 chart->ShowMapsView();
             }
             return true;
         },
         false},
        {tcmOdchylka, mapChart_,
         // A map is still empty: the sub-tab selected before stays.
         [&] { return chart && chart->ShowDeviationView(); }, nullptr, false},
        {tcmKorekcjaOdTemperatury, temperature_, nullptr,
         [&] { return logic != nullptr && logic->HasTemperatureCorrection(); }, false},
        {tcmKorekcjaOdObrotow, rpm_, nullptr, [&] { return logic != nullptr && logic->HasRpmCorrection(); },
         false},
        {tcmKorekcjaOdCisnienia, pressure_, nullptr,
         [&] { return logic != nullptr && logic->HasPressureCorrection(); }, true},
    };
    const ETabControlMapyType kind = mapTabKinds_[static_cast<std::size_t>(index)];
    const auto row = std::find_if(std::begin(subTabs), std::end(subTabs),
                                  [kind](const TMapSubTab& subTab) { return subTab.kind == kind; });
    // A kind without a row here leaves frames and tag as they are, so a new kind of sub-tab needs
    // a row as well as its add call in RebuildMapTabs.
    if (row == std::end(subTabs)) {
        return;
    }
    if (row->enter && !row->enter()) {
        // Clicking the deviation at index 1 while a map is empty goes back to the last accepted
        // tab, say 0. It is done quietly, or the handler would run again for the way back, and no
        // frame has been touched so far.
        SelectMapTabQuietly(mapTabTag_);
        return;
    }
    // The frames of the sub-tabs, each once.
    for (QWidget* frame : {static_cast<QWidget*>(mapChart_), static_cast<QWidget*>(temperature_),
                           static_cast<QWidget*>(rpm_), static_cast<QWidget*>(pressure_)}) {
        // A frame that is about to be shown again normally stays visible; only the row flagged
        // hidesOwnFrame has its own hidden as well. Frames not built yet are null and passed over.
        if (frame != nullptr && (frame != row->frame || row->hidesOwnFrame)) {
            frame->hide();
        }
    }
    // A row without this function always has its frame hosted. Otherwise the function runs after
    // the other frames are hidden and decides; for a correction it asks the logic again whether
    // the model has it.
    if (!row->shown || row->shown()) {
        Host(Panel6, row->frame);
    }
    // Recorded only after the change went through, so a refused sub-tab never becomes the one to
    // return to.
    mapTabTag_ = index;
}

// Brings the maps forward on the chart's request. The bar is moved quietly and the change then run
// by hand, so it runs exactly once even when the map's sub-tab was already selected. If the page
// may not change, the sub-tab is switched all the same.
void TFormMain::OnMapShowRequest(void* /*sender*/) {
    (void)SelectPage(TabMapa);
    const auto found = std::find(mapTabKinds_.begin(), mapTabKinds_.end(), tcmMapa);
    if (found == mapTabKinds_.end()) {
        return;
    }
    SelectMapTabQuietly(static_cast<int>(found - mapTabKinds_.begin()));
    TabControlMapyChange();
}

// ---------------------------------------------------------------------------------------------
// Showing

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TFormMain::FormShow() {
    // Each showing of the window starts from the first page and first sub-tab, after the built
    // windows have taken on its colour.
    RecolourProgramWindows();
    (void)SelectPage(TabParametry);
    SelectMapTabQuietly(0);
    // Set by hand because the quiet selection does not reach TabControlMapyChange, which would
    // otherwise record the new index.
    mapTabTag_ = 0;
}

void TFormMain::RecolourProgramWindows() {
    const QColor colour = palette().color(QPalette::Window);
    for (const char* name : {"TFormAutoAdaptacja", "TFrameRejestrator"}) {
        // The lookup finds only what has been built, so recolouring at show time does not force
        // the waiting windows into being.
        RecolourChildren(FindBuiltProgramWidget(name), colour);
    }
    if (QWidget* switches = FindBuiltProgramWidget("TFrameCentralka")) {
        // In this frame only what lies below its Panel1 is recoloured; the rest keeps its own
        // colours.
        if (auto* panel = switches->findChild<QWidget*>(QStringLiteral("Panel1"))) {
            RecolourChildren(panel, colour);
        }
    }
    for (const char* name :
         {"TFrameBledy", "TFrameWskazniki", "TFrameWskaznikiCzasuWtr", "TFormAktualizacjaSter",
          "TFormAktualizacjaAdapteraOBD", "TFormAktualizacjaRejestratora", "TFormBledyOBD", "TFormInfoOSter",
          "TFormKorekcjeWtr", "TFormUstawienieLED", "TFormUstawCzas"}) {
        RecolourChildren(FindBuiltProgramWidget(name), colour);
    }
}

// ---------------------------------------------------------------------------------------------
// Settings

void TFormMain::LoadSettings(TCustomIniFile& ini) {
    // Only the shown page is laid out: the maps page takes the shown page's place for this.
    if (QWidget* shown = PageControl1->currentWidget(); shown != nullptr && shown != TabMapa) {
        TabMapa->setGeometry(shown->geometry());
    }
    // The layouts are activated from the outside in, so that Panel5 has its real height when it is
    // read below. The default position and the upper limit are both worked out from that height.
    TabMapa->layout()->activate();
    Panel5->layout()->activate();
    const int panelHeight = Panel5->height();
    bool ok = false;
    int position = ini.value(kSplitterKey).toInt(&ok);
    if (ok) {
        // Kept as it was read, before any limit is applied: if the maps page is never shown,
        // SaveSettings writes this same value back and a small window does not alter the user's
        // setting.
        loadedSplitterPosition_ = position;
    } else {
        // A missing or unreadable entry gives the maps 70 percent of the panel: 280 of 400 pixels.
        position = static_cast<int>(std::trunc(panelHeight * 0.7));
    }
    // At least 100 pixels remain for the oscilloscope, so a stored 350 in a panel of 400 becomes
    // 300.
    position = std::min(position, panelHeight - 100);
    // The minimum height of the sub-tabs bounds the position from below.
    const int total = SplitterMapyIOsc->height() - SplitterMapyIOsc->handleWidth();
    // The two sizes share the height without the handle: with 400 pixels, a handle of 5 and a
    // position of 280 the oscilloscope gets 115. The limit at 0 keeps the second size from turning
    // negative in a very low panel.
    SplitterMapyIOsc->setSizes({position, std::max(0, total - position)});

    MainMenuAutopowiadamianie->setChecked(ini.value(kAlertKey, true).toBool());
    // setChecked does not run the item's handler, so the loaded choice is passed on to the update
    // logic by this call.
    MainMenuAutopowiadamianieClick();
}

void TFormMain::SaveSettings(TCustomIniFile& ini) {
    // A split never laid out on screen has no height of its own yet: the loaded one stays.
    if (mapPageShown_) {
        ini.setValue(kSplitterKey, mapTabsArea_->height());
    } else if (loadedSplitterPosition_ >= 0) {
        // The position read at start is written back unchanged. If none was read and the page was
        // never shown, the key is left out, and the next start works out its default again.
        ini.setValue(kSplitterKey, loadedSplitterPosition_);
    }
    ini.setValue(kAlertKey, MainMenuAutopowiadamianie->isChecked());
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFormMain::ButtonInfoClick() {
    MainMenuInformacjaosterownikuClick();
}

void TFormMain::ButtonAutoAdaptacjaClick() {
    // The cast gives null both when no such window is registered and when it is of another type;
    // the click then does nothing.
    if (auto* adaptation = dynamic_cast<TFormAutoAdaptacja*>(FindProgramWindow("TFormAutoAdaptacja"))) {
        adaptation->ShowNormal();
    }
}

void TFormMain::MainMenuAutopowiadamianieClick() {
    // The check mark is the stored state and the update logic only receives a copy. When that
    // logic does not exist yet the choice still stays in the menu item, from where SaveSettings
    // takes it.
    if (const std::shared_ptr<TGuiAktualizacjaSter>& update = GuiLogicOf<TGuiAktualizacjaSter>()) {
        update->SetAutoNotify(MainMenuAutopowiadamianie->isChecked());
    }
}

void TFormMain::MainMenuAktualizacjaVarkClick() {
    // The connection is tested first, because the engine parameter below is read through the model
    // and says nothing useful without a connected controller.
    if (!model_ || !model_->IsConnected()) {
        ShowMessage(TDialogBox::Warning, "801");
        return;
    }
    TAVirtualVarkScalarParam* engine = nullptr;
    // Any value other than zero counts as a running engine and keeps the update window closed. A
    // model without this parameter passes the test, as there is nothing to tell that the engine
    // runs.
    if (model_->GetScalarParam(Par_Silnik_Pracuje, engine) && engine != nullptr &&
        engine->GetValue() != 0.0) {
        ShowMessage(TDialogBox::Information, "1000_1");
        return;
    }
    if (const std::shared_ptr<TGuiAktualizacjaSter>& update = GuiLogicOf<TGuiAktualizacjaSter>()) {
        (void)update->ShowWindow();
    }
}

void TFormMain::MainMenuAktualizacjaAdapteraOBDClick() {
    // Only the connection is tested here; unlike the controller's update, the adapter's does not
    // ask whether the engine runs.
    if (!model_ || !model_->IsConnected()) {
        ShowMessage(TDialogBox::Warning, "801");
        return;
    }
    if (const std::shared_ptr<TGuiAktualizacjaAdapteraOBD>& update =
            GuiLogicOf<TGuiAktualizacjaAdapteraOBD>()) {
        update->ShowWindow();
    }
}

void TFormMain::MainMenuOpcjeClick() {
    if (QWidget* options = FindProgramWidget("TFormOpcjeProgramu")) {
        options->show();
        // A window already open behind others is not moved by show() alone; raising it brings it
        // to the front.
        options->raise();
    }
}

void TFormMain::MainMenuDokumentacjaClick() {
    std::string folder = QCoreApplication::applicationDirPath().toStdString();
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        // The controller's program folder takes precedence over the directory of the executable.
        // The documents are expected in its subfolder "Docs", whose path also fills the
        // placeholder of the message when it is missing.
        folder = application->GetProgramFolder();
    }
    const QString docs = QString::fromStdString(folder) + "/Docs";
    if (!QFileInfo(docs).isDir()) {
        // The desktop would say nothing at all about a folder that is not there.
        if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
            box->AddTextArg("%s", QDir::toNativeSeparators(docs).toStdString());
            (void)box->Show(TDialogBox::Information, Translate("5_V1"), MB_OK);
        }
        return;
    }
    (void)QDesktopServices::openUrl(QUrl::fromLocalFile(docs));
}

void TFormMain::MainMenuInformacjaosterownikuClick() {
    // Without a connected controller there is nothing to inform about, and the command ends
    // without a message, unlike the update commands. The "i" button beside the tabs takes this
    // same path.
    if (!model_ || !model_->IsConnected()) {
        return;
    }
    if (TProgramWindow* information = FindProgramWindow("TFormInfoOSter")) {
        (void)information->ShowModal();
    }
}

void TFormMain::MainMenuProgramieClick() {
    if (TProgramWindow* about = FindProgramWindow("TFormAboutBox")) {
        (void)about->ShowModal();
    }
}
