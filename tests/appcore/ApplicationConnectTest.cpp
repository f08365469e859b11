// Connecting for real: the serial port on a pseudo-terminal with the simulated controller, or
// another thing, at the far end, and the program's own pump. Every outcome of a connection
// is reported once, by its message, and leaves the tick in its state.
//
// Time runs for real; each wait is bounded.

#include "ApplicationRig.h"
#include "ProgramActivity.h"
#include "PtySimulator.h"
#include "RunEventsUntil.h"
#include "TUpdateApplication.h"
#include "TVark_v2.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace application {
namespace {

using Sim = SimulatedVarkV2;
using SteadyClock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPatience{8000};
const TBytes kSettingsRead = {0xF0, 0x0C, 0x00, 0xFC};
const TBytes kOtherProtocolRead = {0xAA, 0x0C, 0x00, 0xB6};

std::vector<TModelFactoryRow> WithGeneration8() {
    std::vector<TModelFactoryRow> rows = ModelFactoryTable();
    rows.push_back({8, [](std::shared_ptr<TVirtualVarkCommPort> port, const std::string& file) {
                        return std::make_unique<TVark_v2>(std::move(port), file);
                    }});
    return rows;
}

class OnTheLine : public testing::Test {
protected:
    explicit OnTheLine(std::vector<TModelFactoryRow> models = ModelFactoryTable())
        : rig(Time::Real, std::move(models)) {
        rig.rs232->SetPortName(pty.SlavePath());
        // Heard at the third write of the probe only, as a controller that catches one of them.
        controller.AnswerOnlyOnTry(3);
    }
    void SetUp() override { ASSERT_FALSE(rig.Start().endNow); }

    /// One tick that connects; true when it came back within patience.
    bool ConnectBounded() {
        const SteadyClock::time_point start = SteadyClock::now();
        rig.app->Connect();
        rig.app->Process();
        controller.AnswerNormally();
        return SteadyClock::now() - start < kPatience;
    }
    /// Runs the program's events and ticks until done; false when patience ran out.
    bool RunUntil(const std::function<bool()>& done) {
        return RunEventsUntil(
            done, [this] { rig.app->Process(); }, kPatience, 5);
    }

    /// Runs the program's own events until done; false when patience ran out. Nothing else
    /// ticks: a timer of the wait's own would wake the program too.
    static bool RunProgramEvents(const std::function<bool()>& done) {
        const SteadyClock::time_point giveUp = SteadyClock::now() + kPatience;
        while (!done()) {
            if (SteadyClock::now() > giveUp) {
                return false;
            }
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    Sim controller;
    PtySimulator pty{controller};
    ApplicationRig rig;
};

struct OutcomeCase {
    const char* name;
    std::function<void(Sim&, PtySimulator&, ApplicationRig&)> arrange;
    bool generation8;
    std::vector<std::string> boxes;
    std::string shown;
    std::int8_t state;
    int connected;
    int updateMode;
};

class ConnectionOutcome : public OnTheLine, public testing::WithParamInterface<OutcomeCase> {
protected:
    ConnectionOutcome() : OnTheLine(GetParam().generation8 ? WithGeneration8() : ModelFactoryTable()) {}
};

TEST_P(ConnectionOutcome, IsReportedOnceAndLeavesTheTickInItsState) {
    const OutcomeCase& c = GetParam();
    c.arrange(controller, pty, rig);
    ASSERT_TRUE(ConnectBounded());

    EXPECT_EQ(rig.BoxKeys(), c.boxes);
    if (!c.shown.empty()) {
        ASSERT_FALSE(rig.presenter->boxes.empty());
        EXPECT_NE(rig.presenter->boxes[0].text.find(c.shown), std::string::npos)
            << rig.presenter->boxes[0].text;
    }
    EXPECT_EQ(rig.app->GetState(), c.state);
    EXPECT_EQ(rig.Fired("Connecting"), 1);
    EXPECT_EQ(rig.Fired("Connected"), c.connected);
    EXPECT_EQ(rig.Fired("UpdateModeConnected"), c.updateMode);
    EXPECT_EQ(rig.brand->Count("RunControllerUpdate"), c.updateMode);
    EXPECT_EQ(rig.app->IsLiveReadTimerEnabled(), c.connected == 1);
    EXPECT_EQ(rig.app->GetModel(), rig.app->GetInitialiser()->GetModel());
    EXPECT_EQ(rig.brand->boundModel, rig.app->GetModel());
    ASSERT_FALSE(rig.brand->bindReasons.empty());
    EXPECT_EQ(rig.brand->bindReasons.back(), TBindReason::Controller) << "an identified controller's model";
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());

    if (c.state == TKontrolerAplikacji::kStateDisconnect) {
        // The next tick closes the link.
        rig.app->Process();
        EXPECT_EQ(rig.Fired("Disconnected"), 1);
        EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
        EXPECT_FALSE(rig.rs232->IsOpen());
    }
    if (c.connected == 1) {
        // Live data flows to the oscilloscope.
        EXPECT_TRUE(RunUntil([this] {
            rig.app->OnPollTimer();
            return rig.brand->Count("ProcessOscilloscope") > 0;
        }));
        EXPECT_EQ(rig.BoxKeys(), c.boxes);
    }
}

void Silent(Sim& controller, PtySimulator& /*pty*/, ApplicationRig& /*rig*/) {
    controller.SetSilent(true);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionOutcome,
    testing::Values(OutcomeCase{"Answer",
                                [](Sim&, PtySimulator&, ApplicationRig&) {},
                                false,
                                {},
                                "",
                                TKontrolerAplikacji::kStateNormal,
                                1,
                                0},
                    OutcomeCase{
                        "Silence", Silent, false, {"801"}, "", TKontrolerAplikacji::kStateDisconnect, 0, 0},
                    OutcomeCase{"PortDoesNotOpen",
                                [](Sim&, PtySimulator&, ApplicationRig& rig) {
                                    rig.rs232->SetPortName("/dev/zemo-no-such-line");
                                },
                                false,
                                {"800"},
                                "/dev/zemo-no-such-line [800_NoDevice]",
                                TKontrolerAplikacji::kStateDisconnect,
                                0,
                                0},
                    OutcomeCase{"FirmwareTooNew",
                                [](Sim& controller, PtySimulator&, ApplicationRig&) {
                                    controller.SetImageBytes(0, {11, 0});
                                },
                                false,
                                {"807"},
                                "[807] 11 www.zemo.test",
                                TKontrolerAplikacji::kStateDisconnect,
                                0,
                                0},
                    OutcomeCase{"DeviceAtAddressAA",
                                [](Sim& controller, PtySimulator& pty, ApplicationRig&) {
                                    controller.SetSilent(true);
                                    pty.AnswerOnTheLine(kOtherProtocolRead,
                                                        recognition::OtherProtocolAnswer(20), 9600);
                                },
                                false,
                                {"808"},
                                "",
                                TKontrolerAplikacji::kStateDisconnect,
                                0,
                                0},
                    OutcomeCase{"AnswerAt57600",
                                [](Sim& controller, PtySimulator& pty, ApplicationRig&) {
                                    controller.SetSilent(true);
                                    pty.AnswerOnTheLine(recognition::kSecondProbe,
                                                        recognition::kSecondProbeAnswer, 57600);
                                },
                                false,
                                {"809"},
                                "[809] Zemo gas systems www.zemo.test",
                                TKontrolerAplikacji::kStateDisconnect,
                                0,
                                0},
                    OutcomeCase{"Bootloader",
                                [](Sim& controller, PtySimulator& pty, ApplicationRig&) {
                                    controller.SetSilent(true);
                                    pty.AnswerOnTheLine(kSettingsRead, recognition::BootloaderAnswer(), 9600);
                                },
                                false,
                                {},
                                "",
                                TKontrolerAplikacji::kStateUpdateOnly,
                                0,
                                1},
                    OutcomeCase{"UpdateOnlyFirmware",
                                [](Sim& controller, PtySimulator&, ApplicationRig&) {
                                    controller.SetImageBytes(0, {8, 1});
                                },
                                true,
                                {"835"},
                                "",
                                TKontrolerAplikacji::kStateUpdateOnly,
                                0,
                                1}),
    [](const testing::TestParamInfo<OutcomeCase>& row) { return std::string(row.param.name); });

struct ResetCase {
    const char* name;
    std::uint8_t resets;
    std::vector<std::string> boxes;
    std::string shown;
};

class ResetsSinceTheLastConnection : public OnTheLine, public testing::WithParamInterface<ResetCase> {};

TEST_P(ResetsSinceTheLastConnection, AreReportedAfterTheIdentification) {
    controller.SetImageByte(Sim::kResetCountAt, GetParam().resets);
    ASSERT_TRUE(ConnectBounded());
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_EQ(rig.BoxKeys(), GetParam().boxes);
    if (!GetParam().shown.empty()) {
        EXPECT_EQ(rig.presenter->boxes.at(0).text.rfind(GetParam().shown, 0), 0u)
            << rig.presenter->boxes.at(0).text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetsSinceTheLastConnection,
                         testing::Values(ResetCase{"None", 0, {}, ""},
                                         ResetCase{"One", 1, {"802_V1"}, "[802_V1] 1 "},
                                         ResetCase{"Two", 2, {"802_V2"}, "[802_V2] 2 "}),
                         [](const testing::TestParamInfo<ResetCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(OnTheLine, AControllerThatReportsServiceDueGetsTheOfferOnce) {
    // A cleared flag bit is an active error.
    controller.SetLiveByte(47, static_cast<std::uint8_t>(controller.LiveByte(47) & ~0x08));
    ASSERT_TRUE(ConnectBounded());
    ASSERT_TRUE(RunUntil([this] {
        rig.app->OnPollTimer();
        return rig.brand->Count("ProcessOscilloscope") >= 3;
    }));
    EXPECT_EQ(rig.brand->Count("OfferServiceIntervalSetting"), 1);
}

TEST_F(OnTheLine, APulledCableShows801OnceAndReportsTheDisconnectTwice) {
    ASSERT_TRUE(ConnectBounded());
    ASSERT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    pty.PullCable();
    ASSERT_TRUE(RunUntil([this] { return rig.Fired("Disconnected") >= 2; }));
    // Later ticks report nothing more.
    int ticks = 0;
    ASSERT_TRUE(RunUntil([&ticks] { return ++ticks > 10; }));
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"801"});
    EXPECT_EQ(rig.Fired("Disconnected"), 2);
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_FALSE(rig.app->IsLiveReadTimerEnabled());
}

// While a firmware update awaits the controller's return, the program looks for it again and
// again: a look that finds nothing tells nothing, and leaves no silence to the next connection.
TEST_F(OnTheLine, AQuietConnectionThatFindsNoControllerTellsNothing) {
    ASSERT_TRUE(ConnectBounded());
    const std::shared_ptr<TVark_v2> shown = rig.app->GetModel();
    const std::size_t binds = rig.brand->bindReasons.size();
    controller.SetSilent(true);
    rig.app->ConnectQuietly();
    EXPECT_TRUE(rig.app->IsConnecting());
    rig.app->Process();
    EXPECT_FALSE(rig.app->IsConnecting());
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateDisconnect);
    rig.app->Process();
    EXPECT_TRUE(rig.BoxKeys().empty());
    EXPECT_FALSE(rig.rs232->IsOpen());
    // The windows keep what they showed: no model of a controller that did not answer.
    EXPECT_EQ(rig.app->GetModel(), shown);
    EXPECT_EQ(rig.brand->bindReasons.size(), binds);
    rig.app->Connect();
    rig.app->Process();
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"801"});
}

// The update's looks follow one another with no tick between them, and the first comes
// straight after the upload, while the windows still show the last live values: each look
// takes the shown model's link down and refreshes the windows before it probes, or they show
// those values as live through the whole wait. The controller back, they are live again.
TEST_F(OnTheLine, QuietLooksShowTheLinkDownWhileTheyProbeUntilTheControllerAnswers) {
    ASSERT_TRUE(ConnectBounded());
    const std::shared_ptr<TVark_v2> shown = rig.app->GetModel();
    const std::size_t binds = rig.brand->bindReasons.size();
    int refreshesDown = 0;
    int refreshesUp = 0;
    rig.brand->onProcess = [&] {
        const std::shared_ptr<TVark_v2> model = rig.app->GetModel();
        ++(model && model->IsConnected() ? refreshesUp : refreshesDown);
    };
    std::vector<int> downAtProbe;
    rig.events["Connecting"].action = [&] { downAtProbe.push_back(refreshesDown); };
    controller.SetSilent(true);
    for (int look = 0; look < 2; ++look) {
        rig.app->ConnectQuietly();
        rig.app->Process();
        EXPECT_FALSE(rig.app->IsConnecting());
    }
    EXPECT_EQ(downAtProbe, (std::vector<int>{1, 2})) << "each look shows the link down before it probes";
    EXPECT_EQ(refreshesUp, 0);
    EXPECT_TRUE(rig.BoxKeys().empty());
    EXPECT_EQ(rig.app->GetModel(), shown);
    EXPECT_EQ(rig.brand->bindReasons.size(), binds);

    controller.AnswerNormally();
    rig.app->ConnectQuietly();
    rig.app->Process();
    ASSERT_TRUE(rig.app->GetModel() && rig.app->GetModel()->IsConnected());
    EXPECT_EQ(rig.brand->bindReasons.size(), binds + 1);
    EXPECT_GE(refreshesUp, 1);
    EXPECT_TRUE(rig.BoxKeys().empty());
}

// A quiet look replaced by the technician's own connection, through the port search as the
// port menu starts it, leaves that connection to tell what it found, as every one does.
TEST_F(OnTheLine, AQuietLookGivenUpForASearchLeavesTheSearchToTellWhatItFound) {
    controller.SetImageBytes(0, {11, 0});
    rig.comPorts = {pty.SlavePath()};
    rig.app->ConnectQuietly();
    rig.app->Disconnect();
    rig.app->Process();
    rig.app->StartPortAutoSearch();
    rig.app->Process();
    rig.app->Process();
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"807"});
}

// While a firmware update awaits the controller's return, its 50 ms timer looks for the
// controller whenever no connection is under way. The technician's own port search is one: the
// look leaves it to find the controller, on the port where it answers.
TEST_F(OnTheLine, TheLookOfAnUpdateLeavesThePortSearchOfTheTechnicianToFinish) {
    rig.comPorts = {"/dev/zemo-no-such-line", pty.SlavePath()};
    const std::unique_ptr<TUpdateApplication> update = MakeUpdateApplication(*rig.app);
    int looks = 0;
    QTimer lookTimer;
    QObject::connect(&lookTimer, &QTimer::timeout, [&] {
        const std::shared_ptr<TVark_v2> model = rig.app->GetModel();
        if (!update->IsConnecting() && !(model && model->IsConnected())) {
            ++looks;
            update->LookForController();
        }
    });
    rig.app->StartPortAutoSearch();
    lookTimer.start(50);
    EXPECT_TRUE(RunUntil([this] {
        const std::shared_ptr<TVark_v2> model = rig.app->GetModel();
        return model && model->IsConnected() && rig.app->GetState() == TKontrolerAplikacji::kStateNormal;
    }));
    lookTimer.stop();
    EXPECT_EQ(looks, 0) << "a look broke off the search";
    EXPECT_EQ(rig.Fired("PortFound"), 1);
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

// The "801" box runs its own event loop: the windows must have seen the lost link before it,
// with every rest ended, or they keep showing the last values while the box is open.
TEST_F(OnTheLine, TheWindowsAreRefreshedWithTheLinkDownBeforeThe801BoxIsShown) {
    ASSERT_TRUE(ConnectBounded());
    ASSERT_TRUE(RunUntil([this] {
        rig.app->OnPollTimer();
        return rig.brand->Count("ProcessOscilloscope") >= 2;
    }));
    int refreshesAtLoss = -1;
    std::uint64_t activityAtLoss = 0;
    rig.events["Disconnected"].action = [&] {
        if (refreshesAtLoss < 0) {
            refreshesAtLoss = rig.brand->Count("Process");
            activityAtLoss = ProgramActivityCount();
        }
    };
    bool shown = false;
    bool connectedWhileShown = true;
    int refreshesWhileShown = 0;
    std::uint64_t activityWhileShown = 0;
    rig.presenter->whileShown = [&] {
        shown = true;
        connectedWhileShown = rig.app->GetModel()->IsConnected();
        refreshesWhileShown = rig.brand->Count("Process");
        activityWhileShown = ProgramActivityCount();
    };
    pty.PullCable();
    ASSERT_TRUE(RunUntil([&shown] { return shown; }));
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"801"});
    EXPECT_FALSE(connectedWhileShown) << "the model is down before the box";
    EXPECT_GT(refreshesWhileShown, refreshesAtLoss) << "the windows were refreshed before the box";
    EXPECT_GT(activityWhileShown, activityAtLoss) << "a resting window wakes for the lost link";
}

// Waiting for the technician with nothing to do, the program stops ticking; what the
// technician does comes as an event, and from there the ticks run as long as there is work.
TEST_F(OnTheLine, AProgramAtRestTicksNoMoreAndConnectsWhenAskedThroughAnEvent) {
    rig.brand->windowsAtRest = true;
    const auto runEvents = [this](const std::function<bool()>& done) { return RunProgramEvents(done); };
    ASSERT_TRUE(runEvents([this] { return rig.app->IsProcessingResting(); }));
    const int ticks = rig.brand->Count("Process");
    int slices = 0;
    ASSERT_TRUE(runEvents([&slices] { return ++slices > 40; }));
    EXPECT_EQ(rig.brand->Count("Process"), ticks) << "no tick while at rest";

    rig.events["Connected"].action = [this] { controller.AnswerNormally(); };
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { rig.app->Connect(); }, Qt::QueuedConnection);
    ASSERT_TRUE(runEvents([this] { return rig.brand->Count("ProcessOscilloscope") >= 3; }))
        << "connected, the live data flows";
    EXPECT_EQ(rig.Fired("Connected"), 1);
    EXPECT_FALSE(rig.app->IsProcessingResting());
    EXPECT_TRUE(rig.presenter->boxes.empty());

    pty.PullCable();
    ASSERT_TRUE(runEvents([this] { return rig.app->IsProcessingResting(); })) << "at rest again";
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"801"});
}

// With the link up, a tick is something happening only when the link brought news: the
// port's steps between the ticks and the live-read timer are the link's own work, and the
// ticks that read part of an answer change nothing anyone sees.
TEST_F(OnTheLine, WithTheLinkUpOnlyWhatTheLinkBringsIsActivity) {
    ASSERT_TRUE(ConnectBounded());
    ASSERT_TRUE(RunProgramEvents([this] { return rig.brand->Count("ProcessOscilloscope") >= 1; }));
    const int ticks = rig.brand->Count("Process");
    const int reads = rig.brand->Count("ProcessOscilloscope");
    const std::uint64_t activity = ProgramActivityCount();
    const std::uint64_t news = LinkNewsCount();
    ASSERT_TRUE(
        RunProgramEvents([this, reads] { return rig.brand->Count("ProcessOscilloscope") >= reads + 5; }));
    const auto noted = static_cast<int>(ProgramActivityCount() - activity);
    const int answered = rig.brand->Count("ProcessOscilloscope") - reads;
    // Each read brings two pieces of news, its exchange's end and its packet's completion,
    // which the same tick sees as a rule.
    EXPECT_GE(noted, answered) << "every answered read";
    EXPECT_LE(noted, answered + 2) << "but nothing else, " << LinkNewsCount() - news << " news";
    EXPECT_LT(noted, rig.brand->Count("Process") - ticks) << "ticks that only wait";
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

TEST_F(OnTheLine, TheSearchFindsTheControllerOnAListedPort) {
    rig.comPorts = {"/dev/zemo-no-such-line", pty.SlavePath()};
    rig.app->StartPortAutoSearch();
    const SteadyClock::time_point start = SteadyClock::now();
    rig.app->Process();
    controller.AnswerNormally();
    ASSERT_LT(SteadyClock::now() - start, kPatience);

    EXPECT_EQ(rig.probed,
              (std::vector<std::string>{"/dev/zemo-no-such-line", pty.SlavePath(), pty.SlavePath()}));
    EXPECT_EQ(rig.Fired("PortFound"), 1);
    EXPECT_EQ(rig.app->GetCurrentPort(), rig.rs232);
    EXPECT_TRUE(rig.rs232->IsOpen());
    rig.app->Process();
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_EQ(rig.Fired("Connected"), 1);
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

TEST_F(OnTheLine, AControllerOnThePreferredPortIsFoundWithoutAnnouncingASearch) {
    rig.comPorts = {"/dev/zemo-no-such-line"};
    rig.app->SetTryCurrentPortFirst();
    rig.app->StartPortAutoSearch();
    rig.app->Process();
    controller.AnswerNormally();

    EXPECT_EQ(rig.Fired("PortFound"), 1);
    EXPECT_EQ(rig.Fired("PortSearchStarted"), 0);
    EXPECT_TRUE(rig.probed.empty());
    rig.app->Process();
    EXPECT_EQ(rig.Fired("Connected"), 1);
}

} // namespace
} // namespace application
