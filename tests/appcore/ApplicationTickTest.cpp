// The processing tick on fake time: its guards against re-entry, a failure escaping it, the
// live read it fires by hand, the power events, and the simulated controller behind an FTDI
// converter whose answers the rig hands over between ticks.

#include "ApplicationRig.h"
#include "Exception.h"
#include "KontrolerVark_v2TestRig.h"
#include "PcIdentity.h"
#include "ProgramActivity.h"
#include "TAVirtualVarkParamHandler.h"
#include "TVark_v2.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

namespace application {
namespace {

using Sim = SimulatedVarkV2;

const TBytes kLiveRead = Sim::RequestFrame({0xF0, 0x01, 0x01});

int LiveReads(const Sim& sim) {
    int count = 0;
    for (const TBytes& request : sim.Requests()) {
        count += request == kLiveRead ? 1 : 0;
    }
    return count;
}

class Tick : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(rig.Start().endNow); }
    /// Ticks until the last tick left the link to the port's own timer (at most ten ticks).
    bool TickUntilWaitingForLink() {
        for (int i = 0; i < 10 && !rig.app->IsWaitingForLink(); ++i) {
            rig.Tick(1);
        }
        return rig.app->IsWaitingForLink();
    }
    ApplicationRig rig{Time::Fake};
};

TEST_F(Tick, ATickInsideATickReturnsAtOnceAndOneInsideARefreshOnlyRunsThePorts) {
    int nested = 0;
    rig.brand->onProcess = [&] {
        if (nested++ == 0) {
            rig.app->Process();
        }
    };
    const int before = rig.brand->Count("Process");
    rig.app->Process();
    EXPECT_EQ(rig.brand->Count("Process"), before + 1) << "the inner tick refreshed nothing";
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());

    nested = 0;
    rig.app->RefreshViews();
    EXPECT_EQ(rig.brand->Count("Process"), before + 2) << "a tick arriving during a refresh skips its work";
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
}

struct FailureCase {
    const char* name;
    std::function<void()> fail;
    std::string shown;
};

class FailureInATick : public Tick, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureInATick, IsShownThenTheLinkGoesDownAndTheTickRunsOn) {
    rig.ConnectOverFtdi();
    ASSERT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    ASSERT_TRUE(rig.app->GetModel()->IsConnected());
    bool failing = true;
    rig.brand->onProcess = [&] {
        if (failing) {
            failing = false;
            GetParam().fail();
        }
    };
    rig.app->Process();
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    EXPECT_EQ(rig.presenter->boxes[0].text, GetParam().shown);
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateDisconnect);
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());

    const int refreshes = rig.brand->Count("Process");
    rig.Tick(2);
    EXPECT_EQ(rig.Fired("Disconnected"), 1);
    EXPECT_FALSE(rig.app->GetModel()->IsConnected());
    EXPECT_FALSE(rig.ftdi->IsOpen());
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_EQ(rig.brand->Count("Process"), refreshes + 1) << "normal work goes on";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureInATick,
    testing::Values(FailureCase{"Exception", [] { throw Exception("bad image"); },
                                "TKontrolerAplikacji::Process() - bad image"},
                    FailureCase{"Anything", [] { throw 42; }, "TKontrolerAplikacji::Process() - "}),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST_F(Tick, AControllerBehindAConverterIsIdentifiedAndReadLiveEvery100Ms) {
    rig.ConnectOverFtdi();
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_EQ(rig.Fired("Connecting"), 1);
    EXPECT_EQ(rig.Fired("Connected"), 1);
    EXPECT_TRUE(rig.app->IsLiveReadTimerEnabled());
    EXPECT_EQ(rig.brand->boundModel, rig.app->GetModel());
    EXPECT_TRUE(rig.presenter->boxes.empty());

    // The live-read timer's event marks the read due; the next tick sends it, and the new
    // sample reaches the oscilloscope.
    const int before = LiveReads(rig.sim);
    rig.app->OnPollTimer();
    rig.Tick(5);
    EXPECT_EQ(LiveReads(rig.sim), before + 1);
    EXPECT_GE(rig.brand->Count("ProcessOscilloscope"), 1);
}

// The update window of a controller found in its bootloader stays open while the controller
// restarts with its new firmware: the ticks it lets in meanwhile recognise the controller,
// as they do after an update of a connected one, so the window sees it come back.
TEST_F(Tick, WhileTheUpdateWindowOfABootloaderIsOpenTheTicksRecogniseTheController) {
    rig.sim.EnterBootloader();
    int connectedInside = -1;
    rig.brand->onRunControllerUpdate = [&] {
        EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateUpdateOnly);
        // The upload is over and the controller starts its application; the window asks for
        // the connection.
        rig.sim.RestartOldApplication();
        rig.sim.AnswerOnlyOnTry(3);
        rig.app->Connect();
        rig.Tick(1);
        rig.sim.AnswerNormally();
        rig.Tick(10);
        connectedInside = rig.Fired("Connected");
    };
    rig.ConnectOverFtdi();
    EXPECT_EQ(rig.Fired("UpdateModeConnected"), 1);
    EXPECT_EQ(rig.brand->Count("RunControllerUpdate"), 1);
    EXPECT_EQ(connectedInside, 1) << "no tick ran while the window was open";
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_TRUE(rig.app->GetModel()->IsConnected());
}

// Windows that rest unseen are left out while nothing happens: every event but the tick's own
// timer is something happening.
TEST_F(Tick, EveryEventButTheTicksOwnTimerIsActivity) {
    QCoreApplication::processEvents(); // whatever the start left
    const int ticks = rig.brand->Count("Process");
    const std::uint64_t before = ProgramActivityCount();
    QElapsedTimer waited;
    waited.start();
    while (rig.brand->Count("Process") < ticks + 3 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_GE(rig.brand->Count("Process"), ticks + 3) << "the tick's timer runs";
    EXPECT_EQ(ProgramActivityCount(), before);

    QObject receiver;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_GT(ProgramActivityCount(), before);
}

// A repaint only draws what a window's earlier work decided: the running engine's values,
// redrawn a few times a second, must not end the rest of windows that wait for news.
TEST_F(Tick, DrawingWhatIsShownIsNoActivity) {
    QCoreApplication::processEvents(); // whatever the start left
    QObject receiver;
    for (const QEvent::Type type : {QEvent::Paint, QEvent::UpdateRequest, QEvent::UpdateLater}) {
        const std::uint64_t before = ProgramActivityCount();
        QEvent event(type);
        QCoreApplication::sendEvent(&receiver, &event);
        EXPECT_EQ(ProgramActivityCount(), before) << "event type " << type;
    }
    const std::uint64_t before = ProgramActivityCount();
    QEvent shown(QEvent::Show);
    QCoreApplication::sendEvent(&receiver, &shown);
    EXPECT_GT(ProgramActivityCount(), before) << "any other event is";
}

// Waiting for the technician, the program rests: the tick's timer stops once two ticks in a
// row found the link quiet, the ports, the model and every window at rest. An event, or a
// request that changes the state from outside one, sets it going again.
TEST_F(Tick, TheTimerRestsAfterTwoTicksAtRestUntilAnEventOrAStateRequest) {
    rig.Tick(3);
    EXPECT_FALSE(rig.app->IsProcessingResting()) << "windows with work";
    rig.brand->windowsAtRest = true;
    rig.Tick(1);
    EXPECT_FALSE(rig.app->IsProcessingResting()) << "one tick at rest is not enough";
    rig.Tick(1);
    ASSERT_TRUE(rig.app->IsProcessingResting());
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled()) << "resting is not paused";

    const std::vector<std::pair<const char*, std::function<void()>>> wakes = {
        {"an event",
         [] {
             QObject receiver;
             QEvent event(QEvent::User);
             QCoreApplication::sendEvent(&receiver, &event);
         }},
        {"a connect", [this] { rig.app->Connect(); }},
        {"a port search", [this] { rig.app->StartPortAutoSearch(); }},
        {"a disconnect", [this] { rig.app->Disconnect(); }},
    };
    for (const auto& [what, wake] : wakes) {
        SCOPED_TRACE(what);
        wake();
        EXPECT_FALSE(rig.app->IsProcessingResting());
        EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
        // The connect and the search end here without a port; the two ticks after it rest.
        rig.Tick(20);
        EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
        EXPECT_TRUE(rig.app->IsProcessingResting());
    }

    // A pause for the system's sleep is not ended by an event.
    rig.app->SuspendProcessing();
    QObject receiver;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_FALSE(rig.app->IsProcessingTimerEnabled());
    rig.app->ResumeProcessing();
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
    EXPECT_FALSE(rig.app->IsProcessingResting());
}

TEST_F(Tick, ALiveReadTimerHeldUpMoreThan200MsIsFiredByHand) {
    rig.ConnectOverFtdi();
    rig.app->OnPollTimer();
    rig.Tick(5);
    const int before = LiveReads(rig.sim);
    // No timer event comes (nothing runs the event loop); 200 ms after the last one is not
    // yet late, 201 ms is.
    rig.clock->Advance(200 - 5 * TKontrolerAplikacji::kProcessingIntervalMs);
    rig.app->Process();
    rig.ServeFtdi();
    EXPECT_EQ(LiveReads(rig.sim), before);
    rig.clock->Advance(1);
    rig.app->Process();
    rig.ServeFtdi();
    rig.Tick(3);
    EXPECT_EQ(LiveReads(rig.sim), before + 1);
}

// The live-read timer runs on real time while the ticks run on fake time: a read whose timer
// comes due within half a tick goes with that tick, which starts the timer's period anew, so
// the timer comes due with the ticks instead of waking the program between them.
TEST_F(Tick, ALiveReadDueWithinHalfATickGoesWithItAndStartsItsTimerAnew) {
    rig.ConnectOverFtdi();
    const auto sleepUntilDue = [] {
        QThread::msleep(TKontrolerAplikacji::kLiveReadIntervalMs -
                        TKontrolerAplikacji::kLiveReadWithTickMs / 2);
    };
    // The timer was started by the connection; no timer event is ever handled here.
    rig.Tick(1);
    const int before = LiveReads(rig.sim);
    sleepUntilDue();
    rig.Tick(3);
    EXPECT_EQ(LiveReads(rig.sim), before + 1);
    // Started anew by the tick that sent the read: a quarter of a period later nothing is due.
    QThread::msleep(TKontrolerAplikacji::kLiveReadIntervalMs / 4);
    rig.Tick(1);
    EXPECT_EQ(LiveReads(rig.sim), before + 1);
    sleepUntilDue();
    rig.Tick(3);
    EXPECT_EQ(LiveReads(rig.sim), before + 2);
}

// While an answer is on its way the port's own timer takes the steps the line needs, and ticks
// in between would find nothing: the tick waits until the exchange ends or anything else
// happens. The answer's end brings a tick at once.
TEST_F(Tick, WhileTheAnswerIsOnItsWayTheTickWaitsForThePortsOwnStep) {
    rig.ConnectOverFtdi();
    const int before = LiveReads(rig.sim);
    rig.app->OnPollTimer();
    ASSERT_TRUE(TickUntilWaitingForLink()) << "the live read is out, its answer awaited";
    EXPECT_EQ(LiveReads(rig.sim), before + 1);
    // The one tick at once, run by the events that are due. A machine that stalled for a tick's
    // period since the wait ended may have had the tick's own timer come due as well.
    QElapsedTimer sinceWaitEnded;
    const auto expectATickAtOnce = [&](int ticksBefore, const char* what) {
        QCoreApplication::processEvents();
        if (sinceWaitEnded.elapsed() < TKontrolerAplikacji::kProcessingIntervalMs) {
            EXPECT_EQ(rig.brand->Count("Process"), ticksBefore + 1) << what;
        } else {
            EXPECT_GE(rig.brand->Count("Process"), ticksBefore + 1) << what;
        }
    };

    QObject receiver;
    QEvent painted(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&receiver, &painted);
    EXPECT_TRUE(rig.app->IsWaitingForLink()) << "a paint draws what is known";
    QEvent other(QEvent::User);
    const int ticksBefore = rig.brand->Count("Process");
    sinceWaitEnded.start();
    QCoreApplication::sendEvent(&receiver, &other);
    EXPECT_FALSE(rig.app->IsWaitingForLink()) << "any other event may bring work";
    expectATickAtOnce(ticksBefore, "a tick at once");
    rig.ServeFtdi();

    rig.app->OnPollTimer();
    ASSERT_TRUE(TickUntilWaitingForLink());
    // The controller has answered (between the ticks); once the line can have carried it the
    // own timer's step finds the answer whole.
    const int ticks = rig.brand->Count("Process");
    const int samples = rig.brand->Count("ProcessOscilloscope");
    rig.clock->Advance(TKontrolerAplikacji::kLinkWaitIntervalMs);
    sinceWaitEnded.start();
    rig.ftdi->OnOwnTimer();
    EXPECT_FALSE(rig.app->IsWaitingForLink());
    EXPECT_EQ(rig.brand->Count("Process"), ticks) << "ended by the port's step";
    expectATickAtOnce(ticks, "the tick comes at once");
    rig.Tick(1);
    EXPECT_GT(rig.brand->Count("ProcessOscilloscope"), samples) << "the answer was taken";

    // What a tick's own work sends is part of that tick: it brings no tick of its own.
    rig.app->OnPollTimer();
    ASSERT_TRUE(TickUntilWaitingForLink());
    rig.brand->onProcess = [] {
        QObject sender;
        QEvent sent(QEvent::User);
        QCoreApplication::sendEvent(&sender, &sent);
    };
    const int afterWait = rig.brand->Count("Process");
    QElapsedTimer sinceTick;
    sinceTick.start();
    rig.Tick(1);
    rig.brand->onProcess = nullptr;
    QCoreApplication::processEvents();
    if (sinceTick.elapsed() < TKontrolerAplikacji::kProcessingIntervalMs) {
        EXPECT_EQ(rig.brand->Count("Process"), afterWait + 1);
    }
}

// An event inside a tick (a window's refresh sends one, a box runs its own loop) may give work
// that the tick has already passed: that tick does not wait, whether or not the one before did.
TEST_F(Tick, AnEventInsideATickKeepsThatTickFromWaitingForTheLink) {
    rig.ConnectOverFtdi();
    rig.sim.SetSilent(true); // the answer stays on its way
    rig.app->OnPollTimer();
    ASSERT_TRUE(TickUntilWaitingForLink()) << "the live read is out, its answer awaited";

    QObject receiver;
    bool sendEvent = true;
    rig.brand->onProcess = [&] {
        if (sendEvent) {
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&receiver, &event);
        }
    };
    rig.Tick(1, 1);
    EXPECT_FALSE(rig.app->IsWaitingForLink()) << "after a tick that waited";
    rig.Tick(1, 1);
    EXPECT_FALSE(rig.app->IsWaitingForLink()) << "after a tick that did not wait";
    sendEvent = false;
    rig.Tick(1, 1);
    EXPECT_TRUE(rig.app->IsWaitingForLink()) << "a tick with nothing inside it waits again";
}

TEST_F(Tick, PowerEventsHideAndPauseThenShowAndResume) {
    rig.ConnectOverFtdi();
    rig.app->OnPowerEvent(true);
    EXPECT_EQ(rig.brand->Count("HideMainWindow"), 1);
    EXPECT_FALSE(rig.app->IsProcessingTimerEnabled());
    EXPECT_FALSE(rig.app->IsLiveReadTimerEnabled());

    rig.app->OnPowerEvent(false);
    EXPECT_EQ(rig.brand->Count("ShowMainWindow"), 1);
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
    EXPECT_TRUE(rig.app->IsLiveReadTimerEnabled());
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

// A box shown inside a tick runs its own event loop, and the system may go to sleep then: the
// tick's end leaves the timers stopped until the system wakes.
TEST_F(Tick, GoingToSleepInsideATickLeavesTheTimersStoppedUntilTheSystemWakes) {
    rig.ConnectOverFtdi();
    rig.brand->onProcess = [this] {
        rig.brand->onProcess = nullptr;
        rig.app->OnPowerEvent(true);
    };
    rig.Tick(1);
    EXPECT_FALSE(rig.app->IsProcessingTimerEnabled());
    EXPECT_FALSE(rig.app->IsLiveReadTimerEnabled());
    rig.app->OnPowerEvent(false);
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
    EXPECT_TRUE(rig.app->IsLiveReadTimerEnabled());
}

TEST_F(Tick, AFailureInAPowerEventIsShownAndTheProgramRunsOn) {
    rig.brand->onHideMainWindow = [] { throw Exception("no window"); };
    rig.app->OnPowerEvent(true);
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    EXPECT_EQ(rig.presenter->boxes[0].text, "no window");
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
    const int refreshes = rig.brand->Count("Process");
    rig.app->Process();
    EXPECT_EQ(rig.brand->Count("Process"), refreshes + 1);
}

TEST_F(Tick, APulledConverterShows801OnceAndReportsTheDisconnectTwice) {
    rig.ConnectOverFtdi();
    ASSERT_TRUE(rig.app->GetModel()->IsConnected());
    rig.driver->Unplug();
    rig.Tick(10);
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"801"});
    EXPECT_EQ(rig.Fired("Disconnected"), 2);
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_FALSE(rig.app->IsLiveReadTimerEnabled());
}

TEST_F(Tick, StoppingTheSearchOutsideASearchDoesNothing) {
    rig.app->StopPortAutoSearch();
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
}

// ---------------------------------------------------------------------------------------------
// The port search on fake time: every FTDI converter, then every COM port, twice.

struct SearchCase {
    const char* name;
    std::vector<FakeFtdiDriver::Converter> converters;
    std::vector<std::string> comPorts;
    bool controllerOnConverter;
    bool stopInFirstProbe;
    std::vector<std::string> probed;
    std::vector<std::string> boxes;
    std::int8_t state;
};

class PortSearch : public Tick, public testing::WithParamInterface<SearchCase> {};

TEST_P(PortSearch, ProbesEachPortInTurnAndEndsWithItsOutcome) {
    const SearchCase& c = GetParam();
    rig.driver->converters = c.converters;
    rig.comPorts = c.comPorts;
    if (!c.controllerOnConverter) {
        rig.sim.SetSilent(true);
    }
    if (c.stopInFirstProbe) {
        rig.pump->onEvents = [this] { rig.app->StopPortAutoSearch(); };
    }
    rig.app->StartPortAutoSearch();
    rig.app->Process();

    EXPECT_EQ(rig.probed, c.probed);
    EXPECT_EQ(rig.BoxKeys(), c.boxes);
    EXPECT_EQ(rig.app->GetState(), c.state);
    EXPECT_EQ(rig.Fired("Connecting"), 1);
    EXPECT_EQ(rig.Fired("PortSearchStarted"), 1);
    EXPECT_EQ(rig.Fired("PortSearchFinished"), 1);
    EXPECT_FALSE(rig.app->IsPortAutoSearchRunning());
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
    EXPECT_EQ(rig.Fired("PortFound"), c.state == TKontrolerAplikacji::kStateIdentify ? 1 : 0);
    EXPECT_EQ(rig.Fired("Disconnected"), c.state == TKontrolerAplikacji::kStateIdentify ? 0 : 1);
    if (c.state == TKontrolerAplikacji::kStateIdentify) {
        EXPECT_EQ(rig.app->GetCurrentPort(), rig.ftdi);
        EXPECT_TRUE(rig.ftdi->IsOpen()) << "the port of the controller stays open";
        rig.app->Process();
        EXPECT_EQ(rig.Fired("Connected"), 1);
        EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    } else {
        EXPECT_FALSE(rig.ftdi->IsOpen());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortSearch,
    testing::Values(
        SearchCase{"NoPorts", {}, {}, false, false, {""}, {"801"}, TKontrolerAplikacji::kStateNormal},
        SearchCase{"NothingAnswersTwice",
                   {{"FT0001", "FT232R"}},
                   {"/dev/zemo-no-line"},
                   false,
                   false,
                   {"USB0", "/dev/zemo-no-line", "USB0", "/dev/zemo-no-line", "/dev/zemo-no-line"},
                   {"801"},
                   TKontrolerAplikacji::kStateNormal},
        SearchCase{"FoundOnTheFirstConverter",
                   {{"FT0001", "FT232R"}, {"FT0002", "FT232R"}},
                   {"/dev/zemo-no-line"},
                   true,
                   false,
                   {"USB0", "USB0"},
                   {},
                   TKontrolerAplikacji::kStateIdentify},
        SearchCase{"StoppedInTheFirstProbe",
                   {{"FT0001", "FT232R"}},
                   {"/dev/zemo-no-line"},
                   false,
                   true,
                   {"USB0", "USB0"},
                   {},
                   TKontrolerAplikacji::kStateDisconnect}),
    [](const testing::TestParamInfo<SearchCase>& row) { return std::string(row.param.name); });

TEST_F(Tick, ASearchThatFailsOnItsWayStillEndsAndSaysWhy) {
    rig.driver->RaiseOn("CountDevices", "USB driver gone");
    rig.app->StartPortAutoSearch();
    rig.app->Process();

    EXPECT_EQ(rig.Fired("PortSearchStarted"), 1);
    EXPECT_EQ(rig.Fired("PortSearchFinished"), 1);
    EXPECT_FALSE(rig.app->IsPortAutoSearchRunning());
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    EXPECT_EQ(rig.presenter->boxes[0].text.rfind("TKontrolerAplikacji::Process() - ", 0), 0u);
    EXPECT_NE(rig.presenter->boxes[0].text.find("USB driver gone"), std::string::npos)
        << rig.presenter->boxes[0].text;
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateDisconnect);
}

TEST_F(Tick, AControllerOnThePreferredPortIsFoundWithoutAnnouncingASearch) {
    rig.driver->converters = {{"FT0001", "FT232R"}};
    rig.app->SelectFTDIPort();
    rig.ftdi->SetDeviceIdentifier("FT0001");
    rig.app->SetTryCurrentPortFirst();
    rig.app->StartPortAutoSearch();
    rig.app->Process();

    EXPECT_EQ(rig.Fired("PortFound"), 1);
    EXPECT_EQ(rig.Fired("PortSearchStarted"), 0);
    EXPECT_EQ(rig.Fired("PortSearchFinished"), 0);
    EXPECT_TRUE(rig.probed.empty());
    EXPECT_FALSE(rig.app->IsPortAutoSearchRunning());
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateIdentify);
    rig.app->Process();
    EXPECT_EQ(rig.Fired("Connected"), 1);
}

} // namespace
} // namespace application

namespace application {
namespace {

// Writing refused after the foreign-PC warning leaves a link that can neither read nor write:
// it is reported lost once, and the program shows itself not connected.
TEST_F(Tick, DecliningTheForeignPcWarningEndsTheConnectionOnce) {
    SetPcCodeSource([] { return 0x11223344U; });
    // The newest settings modification, on 1 December 2026 at 10:00, came from another PC.
    rig.sim.SetImageBytes(128, {0xEA, 0x07, 12, 1, 10, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE});
    rig.ConnectOverFtdi();
    const std::shared_ptr<TVark_v2> model = rig.app->GetModel();
    ASSERT_TRUE(model->IsConnected());
    int asked = 0;
    struct Warning {
        int& asked;
        void Show() { ++asked; } // closed without allowing anything
    } warning{asked};
    LogicOf(*model).OnForeignPcModification.Add(&warning, &Warning::Show);

    TAVirtualVarkScalarParam& threshold = ScalarOf(*model, 105);
    threshold.SetValue(threshold.GetValue() == 40 ? 50 : 40);
    for (int tick = 0; tick < 50; ++tick) {
        if (tick % 5 == 0) {
            rig.app->OnPollTimer();
        }
        rig.Tick(1);
    }
    LogicOf(*model).OnForeignPcModification.RemoveObject(&warning);
    SetPcCodeSource({});

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"801"});
    EXPECT_EQ(rig.Fired("Disconnected"), 2) << "the loss, then the closed link";
    EXPECT_FALSE(model->IsConnected());
    EXPECT_FALSE(rig.ftdi->IsOpen());
    EXPECT_FALSE(rig.app->IsLiveReadTimerEnabled());
}

} // namespace
} // namespace application

namespace application {
namespace {

// Right after connecting the line may be held for a while, and the live read is due every
// 100 ms meanwhile: at most one live read waits, the others are skipped, so that no burst of
// reads goes out once the line is free.
std::string GenerationName(const testing::TestParamInfo<int>& row) {
    return "Generation" + std::to_string(row.param);
}

class FirstSecondsOfAGeneration : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_FALSE(rig.Start().endNow); }
    // The simulated controller as the program connects to one of the generation.
    void ConnectToTheGeneration() {
        if (GetParam() >= 9) {
            rig.sim.SetMaxInjectorIndex(30);
        }
        if (GetParam() == 10) {
            rig.sim.SetImageByte(1, 1); // 10.2 and later may only be updated
        }
        rig.ConnectOverFtdi();
        ASSERT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    }
    ApplicationRig rig{Time::Fake, ModelFactoryTable(), {}, GetParam()};
};

TEST_P(FirstSecondsOfAGeneration, SendOneLiveReadAtATime) {
    ConnectToTheGeneration();
    if (HasFatalFailure()) {
        return;
    }
    rig.sim.ClearRequests();
    // The controller hears nothing for the first second: each read holds the line until its
    // answer is overdue.
    rig.sim.SetSilent(true);
    std::vector<int> perTick;
    for (int tick = 0; tick < 150; ++tick) {
        if (tick == 50) {
            rig.sim.SetSilent(false);
        }
        if (tick % 5 == 0) {
            rig.app->OnPollTimer();
        }
        const int before = LiveReads(rig.sim);
        rig.Tick(1);
        perTick.push_back(LiveReads(rig.sim) - before);
    }
    EXPECT_EQ(*std::max_element(perTick.begin(), perTick.end()), 1) << "one live read per tick at most";
    // Heard (or not) one at a time: not more than one per 100 ms.
    EXPECT_LE(LiveReads(rig.sim), 30);
    EXPECT_GE(LiveReads(rig.sim), 10) << "the reads go on once the controller answers";
    EXPECT_TRUE(rig.app->GetModel()->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Generations, FirstSecondsOfAGeneration, testing::Range(2, 11), GenerationName);

// A program left waiting beside the car for hours: once nothing happens, its ticks turn no
// parameter's change state on, so that its windows find nothing to redraw and leave their
// controls alone, and its model rests, so that with its windows at rest the tick's timer
// stops until something happens.
class QuietTicksOfAGeneration : public FirstSecondsOfAGeneration {};

TEST_P(QuietTicksOfAGeneration, CountNoChangeBeforeConnectingNorOnceTheLinkIsClosed) {
    rig.brand->windowsAtRest = true;
    rig.Tick(10);
    EXPECT_TRUE(rig.app->GetModel()->IsAtRest()) << "waiting before any connection";
    EXPECT_TRUE(rig.app->IsProcessingResting()) << "waiting before any connection";
    std::uint64_t before = ParamChangeCount();
    std::uint64_t activity = ProgramActivityCount();
    std::uint64_t cycles = rig.app->GetModel()->GetRegistry().GetFullCycleCount();
    rig.Tick(100);
    EXPECT_EQ(ParamChangeCount(), before) << "waiting before any connection";
    EXPECT_EQ(ProgramActivityCount(), activity) << "waiting before any connection";
    EXPECT_EQ(rig.app->GetModel()->GetRegistry().GetFullCycleCount(), cycles) << "no parameter cycle to run";

    ConnectToTheGeneration();
    if (HasFatalFailure()) {
        return;
    }
    // With the link up, the ticks that brought news are activity, and only those.
    int newsTicks = 0;
    int quietTicks = 0;
    for (int tick = 0; tick < 50; ++tick) {
        if (tick % 5 == 0) {
            rig.app->OnPollTimer();
        }
        activity = ProgramActivityCount();
        const std::uint64_t news = LinkNewsCount();
        rig.Tick(1);
        const bool brought = LinkNewsCount() != news;
        EXPECT_EQ(ProgramActivityCount() != activity, brought) << "tick " << tick;
        (brought ? newsTicks : quietTicks) += 1;
        EXPECT_FALSE(rig.app->GetModel()->IsAtRest()) << "with the link up, tick " << tick;
        EXPECT_FALSE(rig.app->IsProcessingResting()) << "with the link up, tick " << tick;
    }
    EXPECT_GE(newsTicks, 10) << "every live read answered";
    EXPECT_GE(quietTicks, 10) << "ticks that only wait";
    rig.app->Disconnect();
    activity = ProgramActivityCount();
    rig.Tick(10);
    EXPECT_GT(ProgramActivityCount(), activity) << "the link going down";
    ASSERT_FALSE(rig.app->GetModel()->IsConnected());
    before = ParamChangeCount();
    activity = ProgramActivityCount();
    cycles = rig.app->GetModel()->GetRegistry().GetFullCycleCount();
    rig.Tick(100);
    EXPECT_EQ(ParamChangeCount(), before) << "waiting after the link was closed";
    EXPECT_EQ(ProgramActivityCount(), activity) << "waiting after the link was closed";
    EXPECT_EQ(rig.app->GetModel()->GetRegistry().GetFullCycleCount(), cycles) << "no parameter cycle to run";
    EXPECT_TRUE(rig.app->GetModel()->IsAtRest()) << "waiting after the link was closed";
    EXPECT_TRUE(rig.app->IsProcessingResting()) << "waiting after the link was closed";
}

INSTANTIATE_TEST_SUITE_P(Generations, QuietTicksOfAGeneration, testing::Range(2, 11), GenerationName);

} // namespace
} // namespace application
