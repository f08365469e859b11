// The main window on offline and generation-2 models: the map sub-tabs, the page lock, the
// splitter setting, the menu captions and commands, the status bar and the about box.

#include "MainWindowRig.h"
#include "MessageBoxFlags.h"
#include "ProgramForms.h"
#include "RealLogicCreatorV10.h"
#include "TCustomIniFile.h"
#include "TFormAboutBox.h"
#include "TFormAktualizacjaRejestratora.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TFrameOscyloskop.h"
#include "TFrameRejestrator.h"
#include "TFrameStanSamochoduPanel.h"
#include "TFrameWykresMap.h"
#include "TGuiOscyloskop.h"
#include "TGuiStatusPolaczenia.h"
#include "TGuiWykresMap.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkPanel.h"
#include "TPageControl.h"
#include "TVCLControlWrapper.h"
#include "TVirtVarkLangTranslator.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

/// Records every address the desktop is asked to open, instead of opening it.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // The desktop calls the slot by the name given here as a string, so the compiler does not
    // notice if "Open" and the slot drift apart. The registration is process-wide and one receiver
    // holds a scheme, so a test keeps a single recorder alive at a time.
    UrlRecorder() {
        for (const char* scheme : {"https", "http", "file"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
        }
    }
    // Gives the three schemes back to the platform's own handling, since the registration belongs
    // to the process and not to this object. The list has to match the constructor's, or a scheme
    // stays redirected for the tests that follow.
    ~UrlRecorder() override {
        for (const char* scheme : {"https", "http", "file"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
    // The registration refers to one object's address, so a copy would hold a list of its own that
    // no request reaches.
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    // Kept in the order of the requests; the about box test relies on that when it reads entries 0
    // and 1.
    std::vector<QUrl> opened;

public slots:
    // Invoked through Qt's meta-object system, which is why it is a slot taking a QUrl.
    void Open(const QUrl& url) { opened.push_back(url); }
};

using MainWindow = MainWindowFixture;

// Sends a real press and release to the middle of the tab, so the change passes through the bar's
// own mouse handling as a user's click does. `sendEvent` delivers at once and leaves ownership
// with the caller, so both events can live on the stack and the outcome can be checked right after
// the return. The index must be that of an existing tab.
void Click(QTabBar* bar, int index) {
    const QPoint at = bar->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // `button` names what was released and `buttons` what is still held afterwards, hence
    // `NoButton` here while the press has the left button in both places.
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QApplication::sendEvent(bar, &release);
}

// Asks whether the frame sits directly in the panel and is not itself hidden. `isHidden` looks at
// the frame's own state rather than at the screen, so the answer also holds in tests that never
// show the window, where `isVisible` would be false. A null frame counts as not hosted.
bool HostedIn(const QWidget* frame, const QWidget* panel) {
    return frame != nullptr && frame->parentWidget() == panel && !frame->isHidden();
}

TEST_F(MainWindow, OffersTheMapSubTabsOfTheControllersCorrectionsInTheirOrder) {
    const struct {
        const char* name;
        Capabilities capabilities;
        // Translation keys of the expected captions, from left to right. The first two come with
        // every model here; 470 needs the temperature correction, 480 rpm and 475 pressure, so
        // {false, true, true} drops 470 and keeps the order of the others.
        std::vector<const char*> keys;
    } cases[] = {
        {"no correction", {false, false, false}, {"410", "440"}},
        {"all three", {true, true, true}, {"410", "440", "470", "480", "475"}},
        {"rpm and pressure", {false, true, true}, {"410", "440", "480", "475"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The logic copies the capabilities when it is created, so each case needs a model of its
        // own; changing them afterwards would not alter a bound one.
        form->SetVirtualVark(OfflineWith(c.capabilities));
        EXPECT_EQ(SubTabs(), Texts(c.keys));
        // The kinds run parallel to the tabs, one for each, and the next test reads a kind by its
        // tab's index.
        EXPECT_EQ(form->MapTabKinds().size(), c.keys.size());
    }
}

TEST_F(MainWindow, ARebindKeepsTheSelectedKindOfSubTabWhereverItMovedElseShowsTheMaps) {
    form->SetVirtualVark(OfflineWith({true, true, true}));
    // With all three corrections the order is maps, deviation, temperature, rpm, pressure, so
    // index 3 is rpm.
    form->TabControlMapy->setCurrentIndex(3);
    ASSERT_TRUE(HostedIn(form->RpmCorrection(), form->Panel6));

    // Without the temperature tab, rpm moves from 3 to 2. Keeping the bare index would fail, as
    // three tabs leave no index 3.
    form->SetVirtualVark(OfflineWith({false, true, false}));
    EXPECT_EQ(form->TabControlMapy->currentIndex(), 2) << "the rpm sub-tab moved up one place";
    EXPECT_EQ(form->MapTabKinds()[2], TFormMain::tcmKorekcjaOdObrotow);
    EXPECT_TRUE(HostedIn(form->RpmCorrection(), form->Panel6));

    // The rpm tab is gone, although four tabs remain and index 2 would still be valid. The
    // selection falls back to the maps because the kind is missing, not because the index is out
    // of range.
    form->SetVirtualVark(OfflineWith({true, false, true}));
    EXPECT_EQ(form->TabControlMapy->currentIndex(), 0);
    EXPECT_TRUE(HostedIn(form->MapChart(), form->Panel6));
    EXPECT_TRUE(form->RpmCorrection()->isHidden());
}

TEST_F(MainWindow, TheDeviationViewRefusedWhileAMapIsEmptyReselectsTheSubTabBefore) {
    form->SetVirtualVark(OfflineWith({true, true, false}));
    form->TabControlMapy->setCurrentIndex(3);
    // Tab 1 asks for the deviation view, which a model with empty maps refuses. The refusal puts
    // the selection back before `setCurrentIndex` returns, so the next line already sees 3 and not
    // 0 or 1.
    form->TabControlMapy->setCurrentIndex(1);
    EXPECT_EQ(form->TabControlMapy->currentIndex(), 3);
    EXPECT_TRUE(HostedIn(form->RpmCorrection(), form->Panel6));
    // The chart's own logic must not be left in the deviation view either, or the chart and the
    // selected tab would disagree when the maps are shown next.
    EXPECT_FALSE(GuiLogicOf<TGuiWykresMap>()->IsDeviationView());
}

TEST_F(MainWindow, PageChangesObeyTheLockAndTheOscilloscopeFollowsThePage) {
    form->SetVirtualVark(OfflineWith({true, true, false}));
    const struct {
        const char* name;
        // Each row reaches a page by a different route, and all of them have to respect the same
        // lock.
        std::function<void(TFormMain&)> ask;
        // Members rather than widgets, so the table names the page and the oscilloscope's host and
        // the loop resolves both on the form it is testing.
        QWidget* TFormMain::*page;
        QFrame* TFormMain::*oscilloscopeHost;
    } cases[] = {
        {"page click", [](TFormMain& f) { Click(f.PageControl1->tabBar(), 1); },
         &TFormMain::TabAutoKalibracja, &TFormMain::Panel3},
        {"Okno item", [](TFormMain& f) { f.MainMenuMapa->trigger(); }, &TFormMain::TabMapa,
         &TFormMain::Panel9},
        {"map show request", [](TFormMain&) { GuiLogicOf<TGuiWykresMap>()->OnShowRequest.Fire(nullptr); },
         &TFormMain::TabMapa, &TFormMain::Panel9},
    };
    for (const bool allowed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (allowed ? " allowed" : " locked"));
            // Unlocked first, because going back to the parameters page is itself a page change
            // and a lock left by the previous case would refuse it.
            form->setProperty("AllowPageChange", true);
            ASSERT_TRUE(form->SelectPage(form->TabParametry));
            // Moves away from the maps sub-tab, so that the show request has something to change
            // and the check for index 0 below means something.
            form->TabControlMapy->setCurrentIndex(3);
            form->setProperty("AllowPageChange", allowed);

            c.ask(*form);
            // Both sides are booleans: when locked, the page must not be current, and when
            // allowed, it must be. The same holds for the oscilloscope, which moves into the new
            // page's panel along with the change.
            EXPECT_EQ(form->PageControl1->currentWidget() == (*form).*c.page, allowed);
            EXPECT_EQ(HostedIn(form->Oscilloscope(), (*form).*c.oscilloscopeHost), allowed);
        }
        // The show request selects the maps sub-tab, page change or not.
        EXPECT_EQ(form->TabControlMapy->currentIndex(), 0);
    }
    // The lock covers calls from code as well as clicks, and `SelectPage` reports the refusal by
    // its result.
    form->setProperty("AllowPageChange", false);
    EXPECT_FALSE(form->SelectPage(form->TabBledy));
}

TEST_F(MainWindow, WithItsHiddenPagesLaterItBuildsWhatShowsAtFirstAndAPageIsWholeWhenShown) {
    // The old window goes first. Assigning alone would build the second while the first still
    // lived, and the lookups by name below could meet frames of either.
    form.reset();
    // The second argument puts off building the frames of the pages that are hidden at the start.
    form = std::make_unique<TFormMain>(nullptr, true);
    form->SetVirtualVark(OfflineWith({true, true, false}));
    const char* const shown[] = {"TFrameTabParametryZemo", "TFrameWskazniki", "TFrameWskaznikiCzasuWtr",
                                 "TFrameCentralka", "TFrameStanSamochoduPanel"};
    const char* const later[] = {"TFrameOscyloskop",
                                 "TFrameAutoKalibracja",
                                 "TFrameBledy",
                                 "TFrameWykresMap",
                                 "TFrameKorekcjaOdObrotow",
                                 "TFrameRejestrator",
                                 "TFrameKorekcjaOdTemperatury"};
    // Asked before anything else touches the window, because accessors such as `Oscilloscope()` or
    // `MapChart()` would build the late frames themselves. The lookups by name below do not.
    EXPECT_FALSE(form->HiddenFramesBuilt());
    for (const char* name : shown) {
        EXPECT_NE(FindBuiltProgramWindow(name), nullptr) << name;
    }
    for (const char* name : later) {
        EXPECT_EQ(FindBuiltProgramWindow(name), nullptr) << name;
    }

    // Opening one page builds the late frames of all pages, so the errors and recorder frames in
    // the list exist too, though the click was on the calibration page.
    Click(form->PageControl1->tabBar(), 1);
    ASSERT_EQ(form->PageControl1->currentWidget(), form->TabAutoKalibracja);
    EXPECT_TRUE(form->HiddenFramesBuilt());
    for (const char* name : later) {
        EXPECT_NE(FindBuiltProgramWindow(name), nullptr) << name;
    }
    EXPECT_TRUE(HostedIn(form->Oscilloscope(), form->Panel3)) << "the page shows its oscilloscope at once";
    EXPECT_NE(form->Recorder(), nullptr);

    // Bound again, as the program binds every window once the late ones came.
    form->SetVirtualVark(OfflineWith({true, true, false}));
    // Temperature and rpm are offered, so the tabs are maps, deviation, temperature, rpm, and
    // index 3 is rpm once more.
    form->TabControlMapy->setCurrentIndex(3);
    EXPECT_TRUE(HostedIn(form->RpmCorrection(), form->Panel6));
    // The chart was built after the window, so its request arrives only if the window connected to
    // it at that later point.
    GuiLogicOf<TGuiWykresMap>()->OnShowRequest.Fire(nullptr);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabMapa)
        << "the map chart's request reaches the window";
    EXPECT_TRUE(HostedIn(form->MapChart(), form->Panel6));
    EXPECT_TRUE(HostedIn(form->Oscilloscope(), form->Panel9));
}

TEST_F(MainWindow, WithItsHiddenPagesLaterAFrameAskedForIsBuiltWithTheOthers) {
    form.reset();
    form = std::make_unique<TFormMain>(nullptr, true);
    form->SetVirtualVark(OfflineWith({false, false, false}));
    ASSERT_FALSE(form->HiddenFramesBuilt());
    // The accessor never hands out null for a frame still to come: it builds the whole late group,
    // as the errors frame below shows, and leaves the current page alone.
    EXPECT_NE(form->MapChart(), nullptr);
    EXPECT_TRUE(form->HiddenFramesBuilt());
    EXPECT_NE(FindBuiltProgramWindow("TFrameBledy"), nullptr);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabParametry) << "asking shows nothing";
}

TEST_F(MainWindow, TheRecorderTabFollowsTheRecordingTheOscilloscopeShowsAndClosesIt) {
    form->SetVirtualVark(OfflineWith({true, true, false}));
    TFrameRejestrator* recorder = nullptr;
    for (QWidget* child : form->findChildren<QWidget*>()) {
        // Keeps the first match. The recorder is found among the window's children, which also
        // proves that it is hosted there.
        recorder = recorder != nullptr ? recorder : dynamic_cast<TFrameRejestrator*>(child);
    }
    ASSERT_NE(recorder, nullptr);
    QAbstractButton* close = recorder->ButtonZamknij;
    ASSERT_NE(close, nullptr);
    TGuiOscyloskop& view = form->Oscilloscope()->GetGuiLogic();
    view.SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    EXPECT_FALSE(close->isEnabled());

    // A fatal failure inside the helper ends just the helper; the wrapper makes it end the test as
    // well, before the checks run without a recording.
    ASSERT_NO_FATAL_FAILURE(OpenRecording(view));
    EXPECT_TRUE(close->isEnabled()) << "the tab knows a recording is shown, whoever opened it";

    close->click();
    EXPECT_FALSE(view.IsFileMode()) << "the tab's close returns the oscilloscope to live data";
    EXPECT_FALSE(close->isEnabled());
}

// A recorder file opened from the tab is read while it is shown, so its drive cannot be
// ejected: the tab says so beside its status, and once the tab is left the status bar does,
// in the language in use, until the recording is closed.
TEST_F(MainWindow, ARecorderFileShownKeepsItsDriveBusyAndTheProgramSaysSo) {
    CreateProgramForms(*form);
    QTemporaryDir folder;
    // The copy is the folder's single file, so the first row, which `OpenFirstRecordingOfFolder`
    // selects, is this recording.
    ASSERT_TRUE(QFile::copy(QString(ZEMO_SOURCE_DIR) + "/tests/oscilloscope/fixtures/recorder_gen2.rej",
                            folder.filePath("00012 A.OSC")));
    TFrameRejestrator* tab = OpenFirstRecordingOfFolder(folder.path());
    const TGuiOscyloskop& view = form->Oscilloscope()->GetGuiLogic();
    ASSERT_TRUE(view.IsRecorderFile());
    // `isVisibleTo` asks whether the label would show if the tab did, so the result does not
    // depend on which page is in front.
    EXPECT_TRUE(tab->LabelDriveBusy->isVisibleTo(tab));
    EXPECT_TRUE(tab->LabelDriveBusy->text().contains(QString::fromStdString(Translate("566"))));
    EXPECT_TRUE(form->PanelStatus3->GetCaption().isEmpty()) << "the tab itself says it";

    for (const char* language : {"English.lng", "Polish.lng"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(form->SelectPage(form->TabParametry));
        rig.brandController->SetLanguageFile(rig.LangFile(language));
        // A new language file does not touch texts already set; they change at the next bind.
        // Binding the same model again does that while the recording stays open, so the busy
        // notice must survive it in the new language.
        rig.brandController->SetVirtualVark(shared, TBindReason::SameModel);
        EXPECT_EQ(form->PanelStatus3->GetCaption().toStdString(), Translate("551_V8"));
        EXPECT_FALSE(form->PanelStatus3->toolTip().isEmpty());
        ASSERT_TRUE(form->SelectPage(form->TabRejestrator));
        EXPECT_TRUE(form->PanelStatus3->GetCaption().isEmpty());
    }

    ASSERT_TRUE(form->SelectPage(form->TabParametry));
    ASSERT_TRUE(form->SelectPage(form->TabRejestrator));
    tab->ButtonZamknijClick();
    EXPECT_FALSE(view.IsFileMode());
    EXPECT_FALSE(tab->LabelDriveBusy->isVisibleTo(tab));
    // The caption is empty on the recorder tab in any case, so the test has to leave the tab to
    // see that closing the recording removed the notice.
    ASSERT_TRUE(form->SelectPage(form->TabParametry));
    EXPECT_TRUE(form->PanelStatus3->GetCaption().isEmpty()) << "nothing holds the drive any more";
}

// The update window is handed the main window's recorder tab, not left to look for one.
TEST_F(MainWindow, TheRecorderUpdateWindowFollowsTheRecorderTab) {
    CreateProgramForms(*form);
    auto* update = dynamic_cast<TFormAktualizacjaRejestratora*>(
        form->findChild<QWidget*>("TFormAktualizacjaRejestratora"));
    ASSERT_NE(update, nullptr);
    // Enabled by hand, so that finding the button disabled afterwards can only be the work of the
    // event.
    update->ButtonAktualizuj->setEnabled(true);
    form->Recorder()->OnRecorderLost.Fire(form->Recorder());
    EXPECT_FALSE(update->ButtonAktualizuj->isEnabled());
}

TEST_F(MainWindow, TheSplitterTakesSeventyPercentByDefaultAndLeavesTheOscilloscopeAHundred) {
    form->show();
    form->setProperty("AllowPageChange", true);
    // Lets the pending layout events run, since the splitter's sizes and the panel's height mean
    // nothing before the layout is done.
    QApplication::processEvents();
    TCustomIniFile ini;
    // Loaded at start-up, before the maps page was ever on screen.
    form->LoadSettings(ini);
    // The settings were loaded while the page had no height to take seventy percent of, so the
    // position has to be settled when the page is first shown.
    ASSERT_TRUE(form->SelectPage(form->TabMapa));
    QApplication::processEvents();
    const int panel = form->Panel5->height();
    // Keeps the expected values apart. Above 450 the default is more than 300 and the upper limit,
    // the height less 100, more than 350, so the stored 300 is neither the default nor clipped. At
    // 500 the default would be 350 and the limit 400.
    ASSERT_GT(panel, 450);
    EXPECT_EQ(form->SplitterMapyIOsc->sizes().value(0), static_cast<int>(panel * 0.7));

    const struct {
        const char* name;
        // An invalid QVariant stands for a key that is not in the file at all, as opposed to one
        // with an unusable value.
        QVariant stored;
        int expected;
    } cases[] = {
        {"no key", QVariant(), static_cast<int>(panel * 0.7)},
        {"too large", 5000, panel - 100},
        {"not a number", "wide", static_cast<int>(panel * 0.7)},
        {"in range", 300, 300},
    };
    for (const auto& c : cases) {
        // Loading must give the same position whether the splitter is on screen or waits on a
        // hidden page, so each value is tried both ways.
        for (QWidget* shownPage : {form->TabMapa, form->TabParametry}) {
            SCOPED_TRACE(std::string(c.name) +
                         (shownPage == form->TabMapa ? " on the maps page" : " elsewhere"));
            ASSERT_TRUE(form->SelectPage(shownPage));
            // Clears the previous case's value; without this the "no key" case would find 300 on
            // later runs of the table or in a reordered one.
            ini.remove("Main/Splitter2Position");
            if (c.stored.isValid()) {
                ini.setValue("Main/Splitter2Position", c.stored);
            }
            form->LoadSettings(ini);
            // Changes nothing when the maps page is already in front; otherwise this is the moment
            // when the remembered position has to be applied.
            ASSERT_TRUE(form->SelectPage(form->TabMapa));
            QApplication::processEvents();
            EXPECT_EQ(form->SplitterMapyIOsc->sizes().value(0), c.expected);
        }
    }
    form->SaveSettings(ini);
    EXPECT_EQ(ini.value("Main/Splitter2Position").toInt(), 300);
}

TEST_F(MainWindow, EveryBindRetranslatesTheMenuAndThePages) {
    form->SetVirtualVark(shared);
    EXPECT_EQ(form->MainMenuOkno->title().toStdString(), "Window");
    EXPECT_EQ(form->MainMenuPolacz->text().toStdString(), "Connect");
    EXPECT_EQ(form->PageControl1->tabText(0).toStdString(), "Parameters");
    // This caption comes from the connected logic and not from the language file, so it is
    // compared with the logic's own text.
    EXPECT_EQ(form->MainMenuAktualizacjaVark->text().toStdString(), Logic().GetVariantName());
    EXPECT_FALSE(form->MainMenuAktualizacjaAdapteraOBD->isVisible());
    EXPECT_EQ(form->MainMenuAktualizacjaAdapteraOBD->text().toStdString(), "???");
    EXPECT_TRUE(form->ButtonAutoAdaptacja->isHidden()) << "no adaptation parameter in generation 2";

    rig.brandController->SetLanguageFile(rig.LangFile("Polish.lng"));
    EXPECT_EQ(form->MainMenuOkno->title().toStdString(), "Window") << "until the next bind";
    form->SetVirtualVark(shared);
    EXPECT_EQ(form->MainMenuOkno->title().toStdString(), "Okno");
    EXPECT_EQ(form->MainMenuPolacz->text().toStdString(), "Połącz");
    EXPECT_EQ(form->PageControl1->tabText(3).toStdString(), "Mapy");
    EXPECT_EQ(form->ButtonOdczytUstawien->text().toStdString(), "Odczyt ustawień");
    EXPECT_EQ(form->PanelStatus1->GetCaption().toStdString(), "Brak połączenia");
}

// The button's colour follows the adaptation, also after any number of quiet refreshes.
TEST_F(MainWindow, TheAdaptationButtonTurnsGreenWhileTheAdaptationIsOn) {
    const RealLogicCreatorV10 realLogic;
    const std::shared_ptr<TVark_v2> offline = OfflineWith({});
    form->SetVirtualVark(offline);
    ASSERT_FALSE(form->ButtonAutoAdaptacja->isHidden()) << "the offline model has the adaptation";
    TAVirtualVarkScalarParam* calibrated = offline->GetScalarObject(174);
    TAVirtualVarkScalarParam* adaptation = offline->GetScalarObject(720);
    ASSERT_NE(calibrated, nullptr);
    ASSERT_NE(adaptation, nullptr);
    calibrated->SetValue(1);
    offline->Process();
    // Reads the palette afresh at each call, so the check sees the current colour and not one
    // taken before the change.
    const auto colour = [&] { return form->ButtonAutoAdaptacja->palette().color(QPalette::ButtonText); };
    // On, off and on again, so that both changes are seen and green has to come back after blue.
    for (const double on : {1.0, 0.0, 1.0}) {
        SCOPED_TRACE(on);
        // Rounds without any change, in case a refresh that finds nothing new would stop the
        // button from noticing the next real change.
        for (int i = 0; i < 5; ++i) {
            form->Process();
            offline->Process();
        }
        adaptation->SetValue(on);
        // The model runs before the window here, so that the window's refresh finds the new value;
        // several rounds leave room for a change that takes more than one to arrive.
        for (int i = 0; i < 3; ++i) {
            offline->Process();
            form->Process();
        }
        EXPECT_EQ(colour(), on == 1.0 ? QColor(0, 128, 0) : QColor(0, 0, 255));
    }
}

TEST_F(MainWindow, TheControllerUpdateNeedsAConnectionAndAStoppedEngine) {
    const struct {
        const char* name;
        bool connected;
        std::uint8_t liveByte1;
        // The texts of the message boxes in order; an empty list means that the update starts
        // without any objection.
        std::vector<std::string> boxes;
        int flags;
    } cases[] = {
        {"offline", false, 0x00, {Translate("801")}, MB_ICONEXCLAMATION},
        {"engine running", true, 0x04, {Translate("1000_1")}, MB_ICONINFORMATION},
        {"engine stopped", true, 0x00, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator's byte reaches the model's live parameters through a live read, so it is
        // set first and `ReadLive` follows before the menu item looks at the engine.
        sim.SetLiveByte(1, c.liveByte1);
        ReadLive();
        form->SetVirtualVark(c.connected ? std::shared_ptr<TVark_v2>(shared) : OfflineWith({}));
        // The presenter collects boxes over the whole test, so each case starts from an empty
        // list.
        rig.presenter->boxes.clear();
        form->MainMenuAktualizacjaVark->trigger();
        std::vector<std::string> shown;
        for (const auto& box : rig.presenter->boxes) {
            shown.push_back(box.text);
            // Asks that the expected icon bits are all present and lets other flags, such as the
            // buttons, be whatever they are.
            EXPECT_TRUE((box.flags & c.flags) == c.flags);
        }
        EXPECT_EQ(shown, c.boxes);
    }
    // The last case left the connected model bound, so the adapter item is tried on a connection
    // first and then offline.
    rig.presenter->boxes.clear();
    form->MainMenuAktualizacjaAdapteraOBD->trigger();
    EXPECT_TRUE(rig.presenter->boxes.empty()) << "connected";
    form->SetVirtualVark(OfflineWith({}));
    form->MainMenuAktualizacjaAdapteraOBD->trigger();
    // Triggered after the adapter item while offline: the single box below belongs to that one,
    // and this item adds none.
    form->MainMenuInformacjaosterowniku->trigger();
    ASSERT_EQ(rig.presenter->boxes.size(), 1U) << "the information item does nothing offline";
    EXPECT_EQ(rig.presenter->boxes[0].text, Translate("801"));
}

TEST_F(MainWindow, TheConnectionPanelFollowsTheApplicationsEvents) {
    // No link is made in this test. The events are fired by hand, so the panel has to follow them
    // alone and not the state of a model.
    form->SetVirtualVark(OfflineWith({}));
    const struct {
        TNotifyEventList TKontrolerAplikacji::*event;
        const char* key;
        QColor colour;
    } cases[] = {
        {&TKontrolerAplikacji::OnConnecting, "700_3", QColor(Qt::yellow)},
        {&TKontrolerAplikacji::OnConnected, "700_1", clBtnFace()},
        {&TKontrolerAplikacji::OnDisconnected, "700_2", QColor(Qt::red)},
        {&TKontrolerAplikacji::OnUpdateModeConnected, "700_1", clBtnFace()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ((*rig.app).*c.event).Fire(nullptr);
        EXPECT_EQ(form->PanelStatus1->GetCaption().toStdString(), Translate(c.key));
        EXPECT_EQ(form->PanelStatus1->palette().color(QPalette::Window), c.colour);
    }
}

TEST_F(MainWindow, AClickOnTheConnectionPanelDisconnectsConnectsOrWaits) {
    int connectRequests = 0;
    // Counts the requests in place of starting a connection, so the application's state changes
    // just where the test or the click changes it.
    GuiLogicOf<TGuiStatusPolaczenia>()->SetConnectRequest([&connectRequests] { ++connectRequests; });
    const auto click = [this] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form->PanelStatus1, &press);
        QApplication::sendEvent(form->PanelStatus1, &release);
    };

    // A connected model is bound, so the click means disconnect: the application's state changes
    // and no connection is requested.
    form->SetVirtualVark(shared);
    click();
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateDisconnect);
    EXPECT_EQ(connectRequests, 0);

    form->SetVirtualVark(OfflineWith({}));
    click();
    EXPECT_EQ(connectRequests, 1);

    // Puts the application into its connecting state, in which a click must neither ask again, so
    // the count stays at 1, nor break off the attempt.
    rig.app->Connect();
    click();
    EXPECT_EQ(connectRequests, 1) << "nothing while connecting";
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateConnect);
}

TEST_F(MainWindow, TheVersionPanelShowsTheBoundControllersFirmwareText) {
    form->SetVirtualVark(shared);
    EXPECT_EQ(form->PanelStatus2->GetCaption().toStdString(), Logic().GetFirmwareInfoText());
    // Two empty texts would also be equal, so this makes sure that the line above compared
    // something.
    EXPECT_FALSE(form->PanelStatus2->GetCaption().isEmpty());
}

TEST(CarState, OnlyThePairsOfTheTableChangeThePanel) {
    const struct {
        double ignition;
        double valve;
        // Null stands for a pair that yields no state, which leaves the panel as it was. Ignition
        // 0 wins over every valve value listed, while ignition 1 knows valve 0 and 1 only: {1, 2}
        // gives nothing, {0, 2} still gives "720_1".
        const char* key;
    } cases[] = {
        {0, 0, "720_1"}, {0, 1, "720_1"}, {0, 2, "720_1"}, {1, 0, "720_2"},
        {1, 1, "720_3"}, {1, 2, nullptr}, {2, 1, nullptr}, {-1, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ignition) + " " + std::to_string(c.valve));
        const auto state = TFrameStanSamochoduPanel::CarStateOf(c.ignition, c.valve);
        // Has to be fatal on a mismatch, because the key is compared below and would be null for a
        // pair that should have no state.
        ASSERT_EQ(state.has_value(), c.key != nullptr);
        if (state) {
            EXPECT_STREQ(state->key, c.key);
        }
    }
}

TEST_F(MainWindow, TheCarStatePanelFollowsIgnitionAndValveFromTheController) {
    auto* frame = form->findChild<TFrameStanSamochoduPanel*>("TFrameStanSamochoduPanel");
    ASSERT_NE(frame, nullptr);
    frame->SetLanguageFileName(rig.LangFile("English.lng"));
    frame->SetVirtualVark(shared);
    const struct {
        std::uint8_t ignition;
        std::uint8_t valve;
        const char* text;
        QColor colour;
    } cases[] = {
        {0x01, 0x01, "Gas", QColor(0, 128, 0)},
        {0x01, 0x00, "Petrol", QColor(0, 0, 255)},
        {0x00, 0x01, "Ignition off", QColor(128, 128, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sim.SetLiveByte(1, c.ignition);
        sim.SetLiveByte(2, c.valve);
        // The frame is refreshed before each tick, as the running program does, so the test passes
        // through the in-between states and not just the final one.
        ReadLive([frame] { frame->Process(); });
        EXPECT_EQ(frame->Panel1->GetCaption().toStdString(), c.text);
        EXPECT_EQ(frame->Panel1->palette().color(QPalette::Window), c.colour);
    }
    // A lost link leaves no state to show until the next live answer.
    sim.SetLiveByte(1, 0x01);
    // From here the simulator holds the values for "Gas", while the panel last said "Ignition
    // off". An empty caption therefore shows neither the old state nor one that has not been read
    // yet.
    sim.SetLiveByte(2, 0x01);
    ASSERT_FALSE(model->Disconnect());
    frame->Process();
    EXPECT_EQ(frame->Panel1->GetCaption().toStdString(), "");
    // The application connects again: a new model, bound to every window.
    std::unique_ptr<TVark_v2> lost = std::move(model);
    // The old model was moved aside and not destroyed, because `shared` has an empty deleter and
    // keeps nothing alive, while other windows may still be bound to the old model.
    port = std::make_shared<InMemoryPort>();
    model = ConnectedModel(port, sim);
    ASSERT_NE(model, nullptr);
    // The fixture's `model` remains the owner; the empty deleter keeps this pointer from deleting
    // it a second time.
    frame->SetVirtualVark(std::shared_ptr<TVark_v2>(model.get(), [](TVark_v2*) {}));
    // Connected again but without a live answer, so the panel must stay empty until `ReadLive` has
    // fetched the values.
    frame->Process();
    EXPECT_EQ(frame->Panel1->GetCaption().toStdString(), "");
    ReadLive([frame] { frame->Process(); });
    EXPECT_EQ(frame->Panel1->GetCaption().toStdString(), "Gas");

    // Nobody sees the panel: the program's refreshes leave it alone, and the first one once
    // it is seen shows the state the controller reported meanwhile.
    ASSERT_FALSE(frame->isVisible());
    sim.SetLiveByte(2, 0x00);
    // The model takes in the closed valve during this read, but the unseen panel keeps "Gas". The
    // refresh after `show` must then catch up without a further read.
    ReadLive([frame] { frame->ProcessLeavingUnseenControls(); });
    EXPECT_EQ(frame->Panel1->GetCaption().toStdString(), "Gas");
    form->show();
    frame->ProcessLeavingUnseenControls();
    EXPECT_EQ(frame->Panel1->GetCaption().toStdString(), "Petrol");
    EXPECT_EQ(frame->Panel1->palette().color(QPalette::Window), QColor(0, 0, 255));
    form.reset(); // before the lost model its windows were bound to
}

TEST_F(MainWindow, TheAboutBoxShowsTheVersionAndOpensItsWebAddressInTheBrowser) {
    // Created before anything is clicked, so that no browser or file manager opens during the
    // test.
    UrlRecorder urls;
    // The form is the parent and deletes the box with itself, so there is no delete here.
    auto* about = new TFormAboutBox(form.get());
    about->SetLanguageFileName(rig.LangFile("English.lng"));
    about->SetVirtualVark(shared);
    EXPECT_EQ(about->windowTitle().toStdString(), "About the program");
    EXPECT_EQ(about->IlxVarkLabel1->text().toStdString(), "version");
    EXPECT_EQ(about->LabelExeVersion->text().toStdString(), rig.app->GetFileVersion());
    EXPECT_EQ(about->size(), QSize(487, 300));
    EXPECT_EQ(rig.brandController->GetWebAddress(), "https://zemo.example/");
    EXPECT_TRUE(about->Label3->text().startsWith("The Zemo project\n"))
        << about->Label3->text().toStdString();

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press goes first, whatever the order of the declarations above; a release alone is not a
    // click.
    QApplication::sendEvent(about->LabelWWW, &press);
    QApplication::sendEvent(about->LabelWWW, &release);
    // The menu item opens the folder only if it exists; the next test leaves it out and gets a
    // message instead.
    ASSERT_TRUE(QDir(rig.folder.path()).mkdir("Docs"));
    form->MainMenuDokumentacja->trigger();
    // Fatal, because the two lines below index the list.
    ASSERT_EQ(urls.opened.size(), 2U);
    EXPECT_EQ(urls.opened[0], QUrl("https://zemo.example/"));
    EXPECT_EQ(urls.opened[1], QUrl::fromLocalFile(rig.folder.path() + "/Docs"));
}

TEST_F(MainWindow, TheDocumentationWithoutItsFolderSaysItIsNotInstalled) {
    UrlRecorder urls;
    rig.presenter->boxes.clear();
    form->MainMenuDokumentacja->trigger();
    EXPECT_TRUE(urls.opened.empty());
    ASSERT_EQ(rig.presenter->boxes.size(), 1U);
    // Looks for the path and not for the whole sentence, so the user learns where the folder was
    // expected and the wording stays free to change.
    EXPECT_NE(rig.presenter->boxes[0].text.find((rig.folder.path() + "/Docs").toStdString()),
              std::string::npos)
        << rig.presenter->boxes[0].text;
}

TEST_F(MainWindow, TheErrorsPageButtonIsOliveWithMessagesAndRedWithCurrentErrors) {
    bool messages = false;
    bool current = false;
    // Both questions capture the flags by reference and are asked again for each colour, so
    // changing a flag is enough and nothing has to be set anew in the loop.
    form->SetErrorsState([&messages] { return messages; }, [&current] { return current; });
    const int errors = form->PageControl1->indexOf(form->TabBledy);
    const struct {
        bool messages;
        bool current;
        QColor colour;
    } cases[] = {
        {false, false, TFormMain::WindowColour()},
        {true, false, QColor(128, 128, 0)},
        {true, true, QColor(255, 0, 0)},
        {false, true, QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        messages = c.messages;
        current = c.current;
        // Current errors take precedence: red appears with or without messages, and olive needs
        // messages and no current error.
        EXPECT_EQ(form->PageTabColour(errors), c.colour);
        // The parameters page stands for the other tabs, which keep the window's colour whatever
        // the errors say.
        EXPECT_EQ(form->PageTabColour(0), TFormMain::WindowColour());
    }
}

TEST(LanguageFiles, HoldEveryTextOfTheMainWindow) {
    for (const char* file : {"English.lng", "Polish.lng"}) {
        // Reads the language files of the source tree directly, so this test needs neither a
        // window nor a model.
        TVirtVarkLangTranslator translator(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        for (const char* key :
             {"1",     "1_V1",  "1_V2",  "2",    "2_V1", "2_V2", "2_V3",   "2_V4",  "2_V5",  "3",
              "4",     "1034",  "5",     "6",    "6_V1", "6_V2", "7",      "10",    "200",   "300",
              "400",   "550",   "410",   "440",  "470",  "480",  "475",    "1800",  "90",    "90_H",
              "91",    "91_H",  "92",    "92_H", "900",  "901",  "1000_1", "700_1", "700_2", "700_3",
              "720_1", "720_2", "720_3", "2100", "2101", "2110", "5_V1"}) {
            // The marker inside a translated text is taken as the sign of a key that the file
            // lacks. A text needed by the main window belongs in the list above, or its absence
            // from one language goes unnoticed here.
            EXPECT_EQ(translator.Translate(key).find(" -Err in transl."), std::string::npos)
                << file << " " << key;
        }
    }
}

} // namespace
} // namespace mainwindow

#include "MainWindowTest.moc"
