// The windows of the oscilloscope, maps, auto-calibration, OBD and updates as the brand
// controller reaches them: the fan-outs, the main-window lock of the message boxes, the
// recorder's status timer, the chart themes and the oscilloscope's series colours.

#include "BrandRig.h"
#include "ConnectionOnlyModel.h"
#include "TAVirtualVark.h"
#include "TCustomIniFile.h"
#include "TFormAktualizacjaAdapteraOBD.h"
#include "TFormAktualizacjaRejestratora.h"
#include "TFormAktualizacjaSter.h"
#include "TFormAutoAdaptacja.h"
#include "TFormAutoSearch.h"
#include "TFormBledyOBD.h"
#include "TFormKorekcjeWtr.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji.h"
#include "TFormOpcjeProgramu.h"
#include "TFormOscyloskopSearch.h"
#include "TFormRamkaZamrozona.h"
#include "TFormUstawienieLED.h"
#include "TFrameAutoKalibracja.h"
#include "TFrameKorekcjaOdCisnienia.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TFrameKorekcjaOdTemperatury.h"
#include "TFrameOscyloskop.h"
#include "TFrameRejestrator.h"
#include "TFrameWykresMap.h"
#include "TIlxVarkBitBtn.h"
#include "WindowNeighbours.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using brand::BrandRig;

// A real window that also writes down what the brand controller asks of it.
template <class TWindow> class Spy final : public TWindow {
public:
    // The log is held by reference, so it has to outlive the window. The tests pass `rig.log`, and
    // the rig is declared before the windows.
    Spy(QWidget* owner, std::vector<std::string>& log) : TWindow(owner), log_(log) {}

    // Each override writes its line before it calls the real method. A window that passes the call
    // on to another one therefore stands ahead of it in the log: the oscilloscope's own refresh
    // gives "refresh TFrameOscyloskop" and then "refresh TFormOscyloskopSearch".
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) override {
        Log("bind");
        TWindow::SetVirtualVark(model, reason);
    }
    void Process() override {
        Log("refresh");
        TWindow::Process();
    }
    void SetLanguageFileName(const std::string& path) override {
        Log("language");
        TWindow::SetLanguageFileName(path);
    }

private:
    // Builds one line such as "bind TFormBledyOBD", the same form that Prefixed gives the expected
    // names. `this->` is required because objectName() comes from a base class that depends on the
    // template parameter, where the compiler does not look for a bare name.
    void Log(const char* what) { log_.push_back(std::string(what) + " " + this->objectName().toStdString()); }
    std::vector<std::string>& log_;
};

// Every window of these subsystems, owned by the rig's main window as the program owns them.
struct AllWindows {
    // The windows are created in an order that differs from the expected fan-out orders:
    // TFrameKorekcjaOdObrotow comes before TFrameKorekcjaOdTemperatury here, but after it in the
    // bind and refresh lists. A fan-out that merely followed the order of creation would fail the
    // comparison.
    AllWindows(QWidget* owner, std::vector<std::string>& log) {
        add(new Spy<TFormAktualizacjaAdapteraOBD>(owner, log));
        add(new Spy<TFormAktualizacjaRejestratora>(owner, log));
        add(new Spy<TFormAktualizacjaSter>(owner, log));
        // The OBD windows hand the language on to their neighbours, as the program has them.
        auto* adaptation = new Spy<TFormAutoAdaptacja>(owner, log);
        ConnectAdaptation(*adaptation);
        add(adaptation);
        auto* codes = new Spy<TFormBledyOBD>(owner, log);
        ConnectTroubleCodes(*codes);
        add(codes);
        add(new Spy<TFormKorekcjeWtr>(owner, log));
        add(new Spy<TFormMsgBoxMapaNieZebrana>(owner, log));
        add(new Spy<TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji>(owner, log));
        add(new Spy<TFormOscyloskopSearch>(owner, log));
        add(new Spy<TFormRamkaZamrozona>(owner, log));
        add(new Spy<TFrameAutoKalibracja>(owner, log));
        add(new Spy<TFrameKorekcjaOdCisnienia>(owner, log));
        add(new Spy<TFrameKorekcjaOdObrotow>(owner, log));
        add(new Spy<TFrameKorekcjaOdTemperatury>(owner, log));
        auto* oscilloscope = new Spy<TFrameOscyloskop>(owner, log);
        ConnectOscilloscope(oscilloscope->GetGuiLogic()); // its search window, as the program has it
        add(oscilloscope);
        add(new Spy<TFrameRejestrator>(owner, log));
        add(new Spy<TFrameWykresMap>(owner, log));
    }
    // Deletes the windows while their parent still lives. Qt takes a deleted child off its
    // parent's list, so the main window does not delete it a second time later.
    ~AllWindows() {
        for (TProgramWindowShell* window : windows) {
            delete window;
        }
    }
    // A copy would hold the same raw pointers and delete each window twice.
    AllWindows(const AllWindows&) = delete;
    AllWindows& operator=(const AllWindows&) = delete;

    // Takes over the window: whatever is added here is deleted by the destructor, so it must come
    // from `new`.
    void add(TProgramWindowShell* window) { windows.push_back(window); }
    std::vector<TProgramWindowShell*> windows;
};

// Puts the call's name before each window name, keeping the order: "bind" with {"TFormMain"} gives
// {"bind TFormMain"}.
std::vector<std::string> Prefixed(const char* what, const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        lines.push_back(std::string(what) + " " + name);
    }
    return lines;
}

// Runs three fan-outs over one set of windows and compares the complete log each time, so a window
// left out, reached twice or reached out of turn fails the case. The TFormMain entries come from
// the rig, as AllWindows creates no such window.
TEST(PlaceholderWindows, FanOutsReachEveryWindowOnceInTheirOrder) {
    BrandRig rig;
    // Declared after the rig so that it is destroyed first: the windows are children of the rig's
    // main window and write to the rig's log.
    AllWindows windows(rig.mainWindow.get(), rig.log);
    const std::string english = rig.LangFile("English.lng");
    const struct {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> expected;
    } cases[] = {
        {"bind",
         [&] { rig.brandController->SetVirtualVark(nullptr, TBindReason::Controller); },
         {"TFormAktualizacjaAdapteraOBD", "TFormAktualizacjaRejestratora", "TFormAktualizacjaSter",
          "TFormAutoAdaptacja", "TFormBledyOBD", "TFormKorekcjeWtr", "TFormMsgBoxMapaNieZebrana",
          "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji", "TFormOscyloskopSearch", "TFormRamkaZamrozona",
          "TFrameAutoKalibracja", "TFrameKorekcjaOdCisnienia", "TFrameKorekcjaOdTemperatury",
          "TFrameKorekcjaOdObrotow", "TFrameOscyloskop", "TFrameRejestrator", "TFrameWykresMap",
          "TFormMain"}},
        {"refresh",
         [&] {
             // The oscilloscope has the search window to refresh only while that is shown.
             QWidget* search = FindProgramWidget("TFormOscyloskopSearch");
             // The window is found by its object name, and it exists because AllWindows has
             // created it. It is hidden again after the refresh so that the next case starts with
             // it closed.
             search->show();
             rig.brandController->Process();
             search->hide();
         },
         {"TFormAktualizacjaAdapteraOBD", "TFormAktualizacjaRejestratora", "TFormAktualizacjaSter",
          "TFormAutoAdaptacja", "TFormBledyOBD", "TFormKorekcjeWtr", "TFormMsgBoxMapaNieZebrana",
          "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji", "TFormMain", "TFormRamkaZamrozona",
          "TFrameAutoKalibracja", "TFrameKorekcjaOdCisnienia", "TFrameKorekcjaOdTemperatury",
          // the search window is refreshed by the oscilloscope's own refresh
          "TFrameKorekcjaOdObrotow", "TFrameOscyloskop", "TFormOscyloskopSearch", "TFrameRejestrator",
          "TFrameWykresMap"}},
        {"language",
         [&] { rig.brandController->SetLanguageFile(english); },
         {"TFormAktualizacjaAdapteraOBD", "TFormAktualizacjaRejestratora", "TFormAktualizacjaSter",
          "TFormAutoAdaptacja", "TFormBledyOBD", "TFormRamkaZamrozona", "TFormKorekcjeWtr",
          "TFormMsgBoxMapaNieZebrana", "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji", "TFormMain",
          "TFormOscyloskopSearch", "TFrameAutoKalibracja", "TFrameKorekcjaOdTemperatury", "TFrameOscyloskop",
          "TFrameWykresMap"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what earlier cases, or the creation of the windows, may have logged, so that the
        // comparison sees this call alone.
        rig.log.clear();
        c.run();
        EXPECT_EQ(rig.log, Prefixed(c.what, c.expected));
    }
    // The language reached the windows' own translators, and only those of the listed ones.
    for (TProgramWindowShell* window : windows.windows) {
        const std::string name = window->objectName().toStdString();
        // Index 2 is the language case and has to follow it if the table is reordered. That case
        // has also just run, which is what gave the translators the file name checked below.
        const bool listed =
            std::find(cases[2].expected.begin(), cases[2].expected.end(), name) != cases[2].expected.end();
        // Checks both directions: listed windows hold the English file, while the others,
        // TFrameKorekcjaOdCisnienia, TFrameKorekcjaOdObrotow and TFrameRejestrator, still have no
        // file name.
        EXPECT_EQ(window->GetLangTranslator().GetLanguageFileName(), listed ? english : std::string())
            << name;
    }
}

// Of the windows behind the two choices, just the map box is created, so start-up has to leave the
// UVO2 choice visible and hide the OBD one.
TEST(PlaceholderWindows, StartUpShowsTheAdaptationChoicesWhoseWindowsExist) {
    BrandRig rig;
    auto* adaptation = new TFormAutoAdaptacja(rig.mainWindow.get());
    auto* mapBox = new TFormMsgBoxMapaNieZebrana(rig.mainWindow.get());
    rig.brandController->OnStarted();
    // isVisibleTo asks whether the button would show if the form were shown. The form stays hidden
    // here, so isVisible would be false for both buttons and prove nothing.
    EXPECT_FALSE(adaptation->RadioButtonAdaptacjaOBD->isVisibleTo(adaptation));
    EXPECT_TRUE(adaptation->RadioButtonAdaptacjaUVO2->isVisibleTo(adaptation));
    delete mapBox;
    delete adaptation;
}

// The lock is checked on the central widget and the menu bar, not on the main window itself. In
// Qt, disabling a widget disables its children too, including windows it owns, so a lock on the
// whole main window would also freeze the box that has to be answered.
TEST(PlaceholderWindows, MessageBoxesLockTheMainWindowWhileShown) {
    BrandRig rig;
    const struct {
        const char* name;
        // A function instead of a ready window, so that each box is created in its own round and
        // the two do not exist side by side.
        std::function<QWidget*(QWidget*)> create;
    } cases[] = {
        {"map not collected", [](QWidget* owner) { return new TFormMsgBoxMapaNieZebrana(owner); }},
        {"options after calibration",
         [](QWidget* owner) { return new TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji(owner); }},
    };
    auto* content = new QWidget;
    // The main window owns the widget from here on, so the test does not delete it.
    rig.mainWindow->setCentralWidget(content);
    auto* menu = rig.mainWindow->menuBar();
    // A window the main window owns beside the box, which the box must not lock.
    QWidget neighbour(rig.mainWindow.get(), Qt::Tool);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed at the end of each round, before the next box is created and well before the
        // main window that is its parent.
        std::unique_ptr<QWidget> box(c.create(rig.mainWindow.get()));
        rig.mainWindow->show();
        // Stops the test if the content is already disabled, as the lock check below would then
        // pass without the box having done anything.
        ASSERT_TRUE(content->isEnabled());
        box->show();
        EXPECT_FALSE(content->isEnabled());
        EXPECT_FALSE(menu->isEnabled());
        // The box answers: its buttons take clicks, and so does the other owned window.
        EXPECT_TRUE(box->isEnabled());
        // Looks the buttons up by type at any depth, so a button added to a box later is covered
        // without changing the test.
        for (const QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        }
        EXPECT_TRUE(neighbour.isEnabled());
        // Closes the window directly instead of pressing a button, so the unlocking has to hang on
        // the closing itself. The OK button's route has its own test below.
        box->close();
        EXPECT_TRUE(content->isEnabled());
        EXPECT_TRUE(menu->isEnabled());
    }
}

// Follows the route a user takes: ShowText opens the box and locks the content, and a click on OK
// closes it and unlocks. The second round uses the same box object, so the lock must not depend on
// the box being newly created.
TEST(PlaceholderWindows, MapBoxOkClosesItAndUnlocksTheMainWindow) {
    BrandRig rig;
    auto* content = new QWidget;
    rig.mainWindow->setCentralWidget(content);
    rig.mainWindow->show();
    TFormMsgBoxMapaNieZebrana box(rig.mainWindow.get());
    box.ShowText("1892");
    ASSERT_TRUE(box.isVisible());
    ASSERT_FALSE(content->isEnabled());
    ASSERT_TRUE(box.ButtonOK->isEnabled());
    box.ButtonOK->click(); // a disabled button ignores the click
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(content->isEnabled());
    // Shown again, it locks and unlocks again.
    box.ShowText("1892");
    EXPECT_FALSE(content->isEnabled());
    box.ButtonOK->click();
    EXPECT_TRUE(content->isEnabled());
}

// Windows shown beside the main window stay above it only: a message box or a modal window
// opened later lies over them, and other programs' windows too.
TEST(PlaceholderWindows, OwnedWindowsStayAboveTheMainWindowOnly) {
    BrandRig rig;
    // Must come before the loop: a widget has no native window handle until it is shown or
    // created. With a null handle here, the transient parent comparison below could succeed as
    // null against null.
    rig.mainWindow->show();
    const struct {
        const char* name;
        Qt::WindowType type;
        std::function<QWidget*(QWidget*)> create;
    } cases[] = {
        {"injectors", Qt::Tool, [](QWidget* owner) { return new TFormKorekcjeWtr(owner); }},
        {"auto-adaptation", Qt::Tool, [](QWidget* owner) { return new TFormAutoAdaptacja(owner); }},
        {"OBD trouble codes", Qt::Tool, [](QWidget* owner) { return new TFormBledyOBD(owner); }},
        {"freeze frame", Qt::Tool, [](QWidget* owner) { return new TFormRamkaZamrozona(owner); }},
        {"LED thresholds", Qt::Tool, [](QWidget* owner) { return new TFormUstawienieLED(owner); }},
        {"program options", Qt::Dialog, [](QWidget* owner) { return new TFormOpcjeProgramu(owner); }},
        {"port search", Qt::Dialog, [](QWidget* owner) { return new TFormAutoSearch(owner); }},
        {"oscilloscope search", Qt::Dialog, [](QWidget* owner) { return new TFormOscyloskopSearch(owner); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.create(rig.mainWindow.get()));
        // This hint would keep the window above other programs' windows as well, not just above
        // its owner.
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(window->windowType(), c.type);
        window->show();
        // The handle appears with show(). The assertion ends the test here because the next line
        // dereferences it.
        ASSERT_NE(window->windowHandle(), nullptr);
        // The transient parent is what tells the window system to keep this window above that one
        // window.
        EXPECT_EQ(window->windowHandle()->transientParent(), rig.mainWindow->windowHandle());
        window->hide();
    }
}

// The two windows are not connected to each other here; the frame's event has to reach the
// corrections window by way of the rig. The events are fired by hand, so no calibration needs to
// run.
TEST(PlaceholderWindows, CalibrationRunLocksAndUnlocksTheMainControls) {
    BrandRig rig;
    TFrameAutoKalibracja frame(rig.mainWindow.get());
    TFormKorekcjeWtr corrections(rig.mainWindow.get());
    frame.GetGuiLogic().OnLockUserInterface.Fire(nullptr);
    EXPECT_FALSE(corrections.isEnabled());
    frame.GetGuiLogic().OnUnlockUserInterface.Fire(nullptr);
    EXPECT_TRUE(corrections.isEnabled());
}

// The steps repeat both Activate and Deactivate, so a second call in a row must change nothing,
// and the last step shows that the timer starts again after a stop. The interval has to read 1000
// ms even while the timer is stopped.
TEST(PlaceholderWindows, RecorderStatusTimerFollowsThePage) {
    TFrameRejestrator recorder(nullptr);
    EXPECT_FALSE(recorder.GetStatusTimer().isActive());
    const struct {
        bool activate;
        bool active;
    } steps[] = {{true, true}, {true, true}, {false, false}, {false, false}, {true, true}};
    for (const auto& step : steps) {
        if (step.activate) {
            recorder.Activate();
        } else {
            recorder.Deactivate();
        }
        EXPECT_EQ(recorder.GetStatusTimer().isActive(), step.active);
        EXPECT_EQ(recorder.GetStatusTimer().interval(), 1000);
    }
}

// The recorder is never shown, so its divider has no real position on screen. Saving must then
// write back the loaded 234 and not a size taken from a splitter that was not laid out.
TEST(PlaceholderWindows, RecorderKeepsItsDividerWhenNeverLaidOut) {
    BrandRig rig;
    TCustomIniFile ini;
    ini.setValue("DataRecorder/Splitter1Position", 234);
    TFrameRejestrator recorder(nullptr);
    recorder.LoadSettings(ini);
    // Without this the 234 stored above would still be in the settings, and the check would pass
    // even if SaveSettings wrote nothing.
    ini.clear();
    recorder.SaveSettings(ini);
    EXPECT_EQ(ini.value("DataRecorder/Splitter1Position").toInt(), 234);
}

// A rejected theme must give false and exactly one message box, an accepted one true and none. The
// names are matched with regard to case: "theme_1" is refused.
TEST(PlaceholderWindows, UnknownChartThemeIsOneWarning) {
    BrandRig rig;
    TFrameWykresMap frame(nullptr);
    T3DViewChanger& changer = frame.GetGuiLogic().GetViewChanger();
    const struct {
        const char* theme;
        bool loads;
    } cases[] = {{"THEME_0", true}, {"THEME_4", true}, {"THEME_5", false}, {"", false}, {"theme_1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        // Cleared in each round so that the count belongs to one LoadTheme call.
        rig.presenter->boxes.clear();
        EXPECT_EQ(changer.LoadTheme(c.theme), c.loads);
        EXPECT_EQ(rig.presenter->boxes.size(), c.loads ? 0u : 1u);
    }
    // The three refused names came after THEME_4, so a failed load leaves the last good theme in
    // place.
    EXPECT_EQ(changer.GetTheme(), "THEME_4");
    EXPECT_FALSE(frame.GetGuiLogic().ShowDeviationView());
}

// The number of colours must not follow the number of flags: it is eight before any series is set,
// with two flags and with twelve.
TEST(PlaceholderWindows, OscilloscopeAlwaysHasEightInjectorColours) {
    TFrameOscyloskop frame(nullptr);
    TGuiOscyloskop& logic = frame.GetGuiLogic();
    // The lookup by type has to give the logic of this very frame, not another instance.
    EXPECT_EQ(GuiLogicOf<TGuiOscyloskop>().get(), &logic);
    EXPECT_EQ(logic.GetWykresyCzasBenzColors().size(), 8u);
    logic.SetWykresyCzasBenz({true, false}, 0x0000FFu);
    // Twelve flags still give eight colours. White cannot get any lighter, so all eight shades are
    // expected to be the same 0xFFFFFF.
    logic.SetWykresyCzasGaz(std::vector<bool>(12, true), 0xFFFFFFu);
    EXPECT_EQ(logic.GetWykresyCzasBenzColors(), LighterShades(0x0000FFu, 8));
    EXPECT_EQ(logic.GetWykresyCzasGazColors(), std::vector<TColor>(8, 0xFFFFFFu));
}

// One form serves all three cases. In the first two the late timer still sets its result to 7, so
// the "not connected" case also shows that a result left over from before is not returned for a
// window that was not shown.
TEST(PlaceholderWindows, ControllerUpdateIsShownModallyOnlyForAConnectedController) {
    BrandRig rig;
    TFormAktualizacjaSter update(rig.mainWindow.get());
    const struct {
        const char* name;
        std::shared_ptr<TAVirtualVark> model;
        bool shown;
    } cases[] = {
        {"no model", nullptr, false},
        {"not connected", std::make_shared<ConnectionOnlyModel>(false), false},
        {"connected", std::make_shared<ConnectionOnlyModel>(true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool wasModal = false;
        // Starts at -1 so that a timer that did not run cannot be mistaken for a nested call that
        // returned 0.
        int nested = -1;
        // Has to be set before RunControllerUpdate, which blocks while the window is open. The
        // zero timer then fires inside the modal event loop, the one place where the open window
        // can be examined and closed.
        QTimer::singleShot(0, &update, [&] {
            wasModal = update.isVisible() && update.isModal();
            nested = rig.brandController->RunControllerUpdate(c.model);
            // The result is set before closing, as closing ends the wait. The 7 is just a
            // recognisable value that must come back through RunControllerUpdate.
            update.SetModalResult(7);
            update.close();
        });
        EXPECT_EQ(rig.brandController->RunControllerUpdate(c.model), c.shown ? 7 : 0);
        EXPECT_EQ(wasModal, c.shown);
        if (c.shown) {
            EXPECT_EQ(nested, 0); // already visible: not shown a second time
        } else {
            // With no modal loop the timer is still pending. It has to run now, while `wasModal`
            // and `nested`, which it holds by reference, exist; otherwise it would fire in a later
            // round and write to variables that are gone.
            QCoreApplication::processEvents(); // the timer of a window never shown
        }
        EXPECT_FALSE(update.isVisible());
    }
}

} // namespace

namespace {

// Deletes the form from within its own ShowModal. The wait must end and return without reading the
// form's members, since the object no longer exists at that point.
TEST(PlaceholderWindows, AWindowDestroyedWhileModalEndsItsWait) {
    QWidget owner;
    auto* form = new TFormAktualizacjaRejestratora(&owner);
    // A result set beforehand that must not come back: the destroyed form gives 0, not 5.
    form->SetModalResult(5);
    // The timer is tied to the owner, which outlives the form, and fires once ShowModal is
    // processing events.
    QTimer::singleShot(0, &owner, [form] { delete form; });
    EXPECT_EQ(form->ShowModal(), 0);
    // The form must also be gone from the lookup by name, or a later search would hand out a
    // dangling pointer.
    EXPECT_EQ(FindProgramWindow("TFormAktualizacjaRejestratora"), nullptr);
}

} // namespace
