// The Port menu and the automatic search window on the application controller's test parts:
// scripted COM ports, FTDI converters on the fake driver with the simulated controller
// behind them, and fake time.

#include "ApplicationRig.h"
#include "PaintCount.h"
#include "TCustomIniFile.h"
#include "TFormAutoSearch.h"
#include "TGuiPortMenu.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"
#include "TProgramWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace application {
namespace {

/// A main window as the search window finds it.
class MainWindowStandIn final : public TProgramWindow {
public:
    // The window is registered by name while this object lives, and the destructor takes the same
    // pair out again. The registry is handed this very address, which is why copies are ruled out.
    MainWindowStandIn() { RegisterProgramWindow("TFormMain", this); }
    ~MainWindowStandIn() override { UnregisterProgramWindow("TFormMain", this); }
    MainWindowStandIn(const MainWindowStandIn&) = delete;
    MainWindowStandIn& operator=(const MainWindowStandIn&) = delete;
    QWidget* Widget() override { return &window; }
    QWidget window;
};

// Gives a lambda the shape an event subscription wants, an object plus a member function. The
// action must be set before the first event arrives, since calling an empty std::function throws.
struct Watcher {
    std::function<void()> action;
    void Hit() { action(); }
};

// Holds a started rig and a menu with three fixed items, with the logic already wired to them.
// Port entries come later: a test scripts its ports first and then calls SetVirtualVark(nullptr),
// which lists them. From then on the tests change the scripted ports and either rebuild the menu
// or connect, and read the result through the helpers below.
class PortMenu : public testing::Test {
protected:
    PortMenu() {
        autoSearch = menu.addAction("AutoSearch");
        autoSearch->setCheckable(true);
        autoSearch->setChecked(true);
        connectItem = menu.addAction("Connect");
        disconnectItem = menu.addAction("Disconnect");
        logic = std::make_unique<TGuiPortMenu>();
        logic->SetAutoSearchItem(autoSearch);
        logic->SetPortMenu(&menu);
        logic->SetConnectMenuItem(connectItem);
        logic->SetDisconnectMenuItem(disconnectItem);
    }
    // A fatal failure here makes the test framework skip the test body, so no test runs on a
    // program that asked to end at its start.
    void SetUp() override { ASSERT_FALSE(rig.Start().endNow); }
    void TearDown() override {
        // The logic goes while the rig, the menu and a derived fixture's windows still exist,
        // because TearDown runs before any fixture member is destroyed.
        logic.reset();
        // Tests put lambdas here that capture their local variables by reference. Those locals are
        // gone by now, so the callback must not outlive the test body.
        rig.pump->onEvents = nullptr;
    }

    [[nodiscard]] std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& entry : logic->GetEntries()) {
            captions.push_back(entry->GetMenuItem()->text().toStdString());
        }
        return captions;
    }
    // The pointers serve as identities: equal lists before and after a rebuild mean the very same
    // actions were kept, which equal captions would not prove.
    [[nodiscard]] std::vector<QAction*> Items() const {
        std::vector<QAction*> items;
        for (const auto& entry : logic->GetEntries()) {
            items.push_back(entry->GetMenuItem());
        }
        return items;
    }
    [[nodiscard]] std::vector<bool> Checks() const {
        std::vector<bool> checks;
        for (const auto& entry : logic->GetEntries()) {
            checks.push_back(entry->IsChecked());
        }
        return checks;
    }
    // Counts whole log lines, argument included, so "OpenBySerialNumber FT0001" does not count an
    // opening of FT0002.
    [[nodiscard]] int DriverCalls(const std::string& call) const {
        return static_cast<int>(std::count(rig.driver->calls.begin(), rig.driver->calls.end(), call));
    }
    /// The controller behind the converters hears only the probe's third write, as on a line.
    void ControllerOnFtdi(std::vector<FakeFtdiDriver::Converter> converters) {
        rig.driver->converters = std::move(converters);
        rig.sim.AnswerOnlyOnTry(3);
    }

    // Members are destroyed in reverse order, so the rig, declared first, outlives the menu and
    // the logic that use it.
    ApplicationRig rig{Time::Fake};
    QMenu menu;
    QAction* autoSearch = nullptr;
    QAction* connectItem = nullptr;
    QAction* disconnectItem = nullptr;
    std::unique_ptr<TGuiPortMenu> logic;
};

TEST_F(PortMenu, ListsComPortsThenConvertersAndRebuildsOnlyWhenNamesOrSerialNumbersChange) {
    rig.comPorts = {"ttyS0", "ttyUSB0"};
    rig.driver->converters = {{"FT0001", "FT232R USB UART"}};
    logic->SetVirtualVark(nullptr);
    // A COM port has no description here, so its caption ends after the dash. A converter is named
    // by its position, the first being USB0, and not by its serial number.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"ttyS0 - ", "ttyUSB0 - ", "USB0 - FT232R USB UART"}));
    EXPECT_EQ(autoSearch->text().toStdString(), Translate("2100"));
    EXPECT_TRUE(logic->GetRefreshTimer().isActive());
    EXPECT_EQ(logic->GetRefreshTimer().interval(), 3000);

    logic->GetEntries()[1]->SetChecked(true);
    const std::vector<QAction*> before = Items();
    // Only the description differs, while name and serial number stay, so the rebuild must leave
    // the entries alone. The new text shows up further down, once a change of ports forces new
    // entries.
    rig.driver->converters[0].description = "another description";
    logic->RebuildMenu();
    EXPECT_EQ(Items(), before) << "the same set of ports";
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));

    // The new port sorts in before the checked one and moves it from index 1 to index 2. The check
    // has to follow the port's name and not its place.
    rig.comPorts = {"ttyS0", "ttyS1", "ttyUSB0"};
    logic->RebuildMenu();
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"ttyS0 - ", "ttyS1 - ", "ttyUSB0 - ", "USB0 - another description"}));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true, false})) << "the checked port stays checked";
    // Three fixed items plus four ports. Had the three earlier entries stayed behind, the count
    // would be ten.
    EXPECT_EQ(menu.actions().size(), 3 + 4) << "the old entries left the menu";
}

TEST_F(PortMenu, ACheckedPortThatVanishesStaysSavedAndIsCheckedAgainOnItsReturn) {
    rig.comPorts = {"ttyS0", "ttyUSB0"};
    logic->SetVirtualVark(nullptr);
    logic->GetEntries()[1]->SetChecked(true);

    // The checked port is gone, so nothing is checked, yet the saved port must still name it.
    rig.comPorts = {"ttyS0"};
    logic->RebuildMenu();
    EXPECT_EQ(Checks(), (std::vector<bool>{false}));
    EXPECT_EQ(logic->GetSavedPort().comName, "ttyUSB0");
    // A second rebuild, now with nothing checked and the list unchanged, must not wipe the saved
    // port either.
    logic->RebuildMenu();
    EXPECT_EQ(logic->GetSavedPort().comName, "ttyUSB0");

    TCustomIniFile ini;
    logic->SaveSettings(ini);
    EXPECT_EQ(ini.value("Port/COM_Name").toString(), "ttyUSB0");
    EXPECT_TRUE(ini.value("Port/portTypuCOM").toBool());

    // The port returns at index 0 instead of its former index 1, so it can be checked again only
    // by matching its name.
    rig.comPorts = {"ttyUSB0", "ttyS0"};
    logic->RebuildMenu();
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false}));
}

TEST_F(PortMenu, WithoutAutoSearchConnectsTheCheckedPortAndWithNothingCheckedNothing) {
    rig.comPorts = {"ttyNONE0"};
    logic->SetVirtualVark(nullptr);
    autoSearch->setChecked(false);

    // With the search off and no port checked there is nothing to connect to: no event fires and
    // no box appears.
    connectItem->trigger();
    EXPECT_EQ(rig.Fired("Connecting"), 0);
    EXPECT_EQ(rig.Fired("Disconnected"), 0);
    EXPECT_TRUE(rig.presenter->boxes.empty());

    // The name stands for no port that can be opened, so the attempt gets as far as Connecting and
    // ends in box 800. No search follows, since auto search is off.
    logic->GetEntries()[0]->SetChecked(true);
    connectItem->trigger();
    EXPECT_EQ(rig.app->GetCurrentPort(), rig.rs232);
    EXPECT_EQ(rig.rs232->GetPortName(), "ttyNONE0");
    EXPECT_EQ(rig.Fired("Connecting"), 1);
    EXPECT_EQ(rig.Fired("PortSearchStarted"), 0);
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"800"}) << "the port itself would not open";
}

TEST_F(PortMenu, WithAutoSearchTheCheckedPortIsTriedFirstAndAClickOnItAgainReconnects) {
    rig.comPorts = {"ttyNONE0"};
    ControllerOnFtdi({{"FT0001", "FT232R USB UART"}});
    logic->SetVirtualVark(nullptr);
    QAction* converter = logic->GetEntries()[1]->GetMenuItem();
    // Checking an action by code emits toggled but not triggered, so this selects the port without
    // acting as a click. The connection starts with the Connect item below.
    converter->setChecked(true);

    connectItem->trigger();
    EXPECT_EQ(rig.Fired("PortSearchStarted"), 0) << "found on the preferred port";
    EXPECT_EQ(rig.app->GetCurrentPort(), rig.ftdi);
    EXPECT_EQ(rig.ftdi->GetDeviceIdentifier(), "FT0001");
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));
    rig.Tick(1);
    EXPECT_EQ(rig.Fired("Connected"), 1);

    // The first connection has already opened the converter, so the count is taken here and only
    // the difference is compared.
    const int opens = DriverCalls("OpenBySerialNumber FT0001");
    // The click lands on an entry that is already checked. It must come out still checked, with
    // the port opened exactly once more and the controller being identified again.
    converter->trigger();
    EXPECT_TRUE(converter->isChecked());
    EXPECT_EQ(DriverCalls("OpenBySerialNumber FT0001"), opens + 1);
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateIdentify);
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

TEST_F(PortMenu, AControllerFoundOnAPortNotYetListedIsAddedCheckedAndRemembered) {
    rig.comPorts = {"ttyNONE0"};
    logic->SetVirtualVark(nullptr);
    ASSERT_EQ(logic->GetEntries().size(), 1U);
    // The converter appears only after the menu was built, and the test does not call RebuildMenu.
    // The new entry must therefore come from the connection itself.
    ControllerOnFtdi({{"FT0007", "FT232R USB UART"}});

    connectItem->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"ttyNONE0 - ", "USB0 - FT232R USB UART"}));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));

    TCustomIniFile ini;
    logic->SaveSettings(ini);
    EXPECT_TRUE(ini.value("Port/portTypuFTDI").toBool());
    EXPECT_EQ(ini.value("Port/FTDI_SN").toString(), "FT0007");
    EXPECT_EQ(ini.value("Port/FTDI_Name").toString(), "USB0");
    EXPECT_TRUE(ini.value("Port/AutoSearch").toBool());

    // The next run checks it again.
    logic.reset();
    // Declared before the logic that uses it, so that it is destroyed after it. This second logic
    // gets a menu but no auto search item, and loading the settings has to work without one.
    QMenu nextMenu;
    TGuiPortMenu next;
    next.SetPortMenu(&nextMenu);
    next.SetVirtualVark(nullptr);
    next.LoadSettings(ini);
    ASSERT_NE(next.GetSelectedItem(), nullptr);
    EXPECT_EQ(next.GetSelectedItem()->ftdiSerialNumber, "FT0007");
}

TEST_F(PortMenu, AnIniWithoutAPortSectionSearchesAllPorts) {
    TCustomIniFile ini;
    rig.comPorts = {"ttyS0"};
    logic->SetVirtualVark(nullptr);
    // Unchecked beforehand, so that the check expected below can come only from loading the empty
    // ini, where a missing AutoSearch counts as true.
    autoSearch->setChecked(false);
    logic->LoadSettings(ini);
    EXPECT_TRUE(autoSearch->isChecked());
    EXPECT_EQ(logic->GetSelectedItem(), nullptr);
    EXPECT_FALSE(logic->GetSavedPort().comPort || logic->GetSavedPort().ftdiPort);

    // A stored false wins over that default.
    ini.setValue("Port/AutoSearch", false);
    logic->LoadSettings(ini);
    EXPECT_FALSE(autoSearch->isChecked());
}

// ---------------------------------------------------------------------------------------------
// The search window

class SearchWindow : public PortMenu {
protected:
    // Built before the search window and destroyed after it, so the main window is registered for
    // the search window's whole life.
    MainWindowStandIn main;
    TFormAutoSearch form{nullptr};
};

TEST_F(SearchWindow, IsNotShownWhenThePreferredPortAnswers) {
    ControllerOnFtdi({{"FT0001", "FT232R USB UART"}});
    logic->SetVirtualVark(nullptr);
    logic->GetEntries()[0]->SetChecked(true);
    int shownDuringSearch = 0;
    // This replaces the rig's own callback, so it has to serve the converter itself or the
    // controller would not answer. Visibility is sampled on each pass, which also catches a window
    // shown briefly and hidden again before Connect returns.
    rig.pump->onEvents = [&] {
        rig.ServeFtdi();
        shownDuringSearch += form.isVisible() ? 1 : 0;
    };
    logic->Connect();
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateIdentify);
    EXPECT_EQ(shownDuringSearch, 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(main.window.isEnabled());
}

TEST_F(SearchWindow, NamesEachProbedPortInTurnAndGivesTheMainWindowBackAtTheEnd) {
    ControllerOnFtdi({{"FT0001", "A"}, {"FT0002", "B"}, {"FT0003", "C"}});
    struct Seen {
        std::string label;
        bool shown;
        bool mainEnabled;
    };
    std::vector<Seen> seen;
    // Subscribed after the window, so it sees what the window made of the probe.
    Watcher watcher;
    watcher.action = [&] {
        // The controller answers on the third converter only.
        rig.sim.SetSilent(rig.app->GetProbedPortName() != "USB2");
        seen.push_back({form.LabelPortName->text().toStdString(), form.isVisible(), main.window.isEnabled()});
    };
    rig.app->OnPortProbing.AddSimple(&watcher, &Watcher::Hit);
    logic->SetVirtualVark(nullptr);

    logic->Connect();
    // The watcher is a local, while the controller lives on in the rig. Without this the event
    // would keep a pointer to a destroyed object.
    rig.app->OnPortProbing.RemoveSimple(&watcher, &Watcher::Hit);
    // Fatal, because the loop below reads the first three records by index.
    ASSERT_GE(seen.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].shown);
        EXPECT_FALSE(seen[i].mainEnabled);
    }
    EXPECT_EQ(rig.probed, (std::vector<std::string>{"USB0", "USB1", "USB2", "USB2"}));
    EXPECT_EQ(form.LabelPortName->text().toStdString(), "USB2");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(main.window.isEnabled());
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateIdentify);
}

TEST_F(SearchWindow, ExitDuringAProbeClosesHalfASecondLaterAndTriesNoFurtherPort) {
    ControllerOnFtdi({{"FT0001", "A"}, {"FT0002", "B"}});
    rig.sim.SetSilent(true);
    logic->SetVirtualVark(nullptr);
    bool clicked = false;
    bool visibleAfterClick = false;
    bool closeTimerRunning = false;
    rig.pump->onEvents = [&] {
        rig.ServeFtdi();
        // The click comes from inside the search's own event handling, while Connect is still
        // running. The flag limits it to one click, made while the first port is being probed.
        if (!clicked && form.isVisible() && rig.app->GetProbedPortName() == "USB0") {
            clicked = true;
            form.ButtonExit->click();
            // Both values are taken between the click and the timer's tick: the window must still
            // be visible then, with its close timer already running.
            visibleAfterClick = form.isVisible();
            closeTimerRunning = form.GetCloser().IsCloseTimerRunning();
            // The close timer's tick, half a second later.
            form.GetCloser().OnCloseTimer();
        }
    };
    logic->Connect();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(visibleAfterClick);
    EXPECT_TRUE(closeTimerRunning);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(main.window.isEnabled());
    EXPECT_EQ(DriverCalls("OpenBySerialNumber FT0002"), 0) << "no further port";
    EXPECT_EQ(std::count(rig.probed.begin(), rig.probed.end(), "USB1"), 0);
    EXPECT_TRUE(rig.presenter->boxes.empty()) << "a stopped search is no failure to report";
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateDisconnect);
}

TEST_F(SearchWindow, TheMagnifierWalksItsPathScaledByTheLabelsWidth) {
    // The label gets its width before the window is shown, so the path expected below is the one
    // for 1002 pixels.
    form.IlxVarkLabel1->resize(1002, 22);
    form.show();
    EXPECT_EQ(form.ImageLupka->pos(), QPoint(370, 100));
    const std::vector<QPoint> path = {{370, 100}, {376, 106}, {382, 112}, {376, 118}, {364, 112}};
    EXPECT_EQ(form.GetPath(), path);
    std::vector<QPoint> walked;
    // Six steps over five points: the first puts the picture on the point where it already stands,
    // and the sixth wraps round to the start. The handler is called directly, so the test does not
    // wait for the 200 ms timer.
    for (int i = 0; i < 6; ++i) {
        form.TimerAnimateTimer();
        walked.push_back(form.ImageLupka->pos());
    }
    EXPECT_EQ(walked, (std::vector<QPoint>{path[0], path[1], path[2], path[3], path[4], path[0]}));
    EXPECT_EQ(form.TimerAnimate->interval(), 200);
    EXPECT_TRUE(form.TimerAnimate->isActive());
    EXPECT_FALSE(main.window.isEnabled());
    form.close();
    EXPECT_FALSE(form.TimerAnimate->isActive());
    EXPECT_TRUE(main.window.isEnabled());
}

TEST_F(SearchWindow, TheMagnifierStandsStillWhileTheMessageThatNoControllerWasFoundWaits) {
    ControllerOnFtdi({{"FT0001", "A"}, {"FT0002", "B"}});
    rig.sim.SetSilent(true);
    logic->SetVirtualVark(nullptr);
    bool animatingWhileSearching = false;
    Watcher watcher;
    rig.app->OnPortProbing.AddSimple(&watcher, &Watcher::Hit);
    watcher.action = [&] {
        animatingWhileSearching = animatingWhileSearching || form.TimerAnimate->isActive();
    };
    bool shownWithTheMessage = false;
    // Starts as true, the value the test rejects, so the check also fails if the box is never
    // shown and the callback below never runs.
    bool animatingWithTheMessage = true;
    // Runs while the box is up, the one moment when the window should be visible with its
    // animation stopped. After Connect returns the window is already hidden.
    rig.presenter->whileShown = [&] {
        shownWithTheMessage = form.isVisible();
        animatingWithTheMessage = form.TimerAnimate->isActive();
    };
    logic->Connect();
    rig.app->OnPortProbing.RemoveSimple(&watcher, &Watcher::Hit);
    EXPECT_TRUE(animatingWhileSearching);
    ASSERT_EQ(rig.BoxKeys(), std::vector<std::string>{"801"});
    EXPECT_TRUE(shownWithTheMessage);
    EXPECT_FALSE(animatingWithTheMessage);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(main.window.isEnabled());

    // The next search walks again.
    form.show();
    EXPECT_TRUE(form.TimerAnimate->isActive());
    form.close();
}

TEST_F(SearchWindow, AStepOfTheMagnifierRepaintsOnlyTheStripItLeft) {
    // The window stays open as long as the search and its closing message: five steps a
    // second, each a repaint of the window, should cost no more than what changed.
    form.show();
    // The window's first paint, whole, is not counted.
    form.repaint();
    QCoreApplication::processEvents();
    // The counters are attached after the first full paint has been processed, so they start at
    // zero for the steps.
    TPaintCount magnifier(form.ImageLupka);
    TPaintCount window(&form);
    for (int i = 0; i < 5; ++i) {
        form.TimerAnimateTimer();
        // Handles the repaint of each step before the next one. Left to the end, the five requests
        // could merge into a single paint and hide what a step costs.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(magnifier.paints, 0) << "the picture is moved as it is, not drawn again";
    EXPECT_LE(window.paints, 5) << "one strip of the window a step";
    form.close();
}

} // namespace
} // namespace application
