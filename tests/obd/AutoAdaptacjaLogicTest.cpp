// What the auto-adaptation window shows, writes and tells, decided from parameter states and a
// scripted run of connections, without a window.

#include "TLogikaAutoAdaptacji.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using L = TLogikaAutoAdaptacji;
using TNotices = std::vector<L::TNotice>;

// An input with the parameters present at the values given, none changed.
L::TInput With(std::initializer_list<std::pair<L::TPar, double>> values, bool connected = true) {
    L::TInput in;
    for (const auto& [p, value] : values) {
        in.params[p] = {true, value, false};
    }
    in.connected = connected;
    return in;
}

// The same values marked as new in this cycle.
L::TInput Changed(L::TInput in, std::initializer_list<L::TPar> changed) {
    // Works on its own copy, so a shared input such as NoticeScript::base keeps its flags. Just
    // the flag is set here: naming a parameter that With did not supply does not itself mark it as
    // present.
    for (const L::TPar p : changed) {
        in.params[p].changed = true;
    }
    return in;
}

L::TNotice Warning(const char* key) {
    return {L::TNoticeKind::Warning, key};
}
L::TNotice Information(const char* key) {
    return {L::TNoticeKind::Information, key};
}

struct BindCase {
    const char* name;
    std::vector<std::pair<L::TPar, double>> values;
    int mode;
    bool obdEnabled;
    bool uvo2Enabled;
    bool enabledChecked;
    bool obdDataShown;
    int groupHeight;
    int clientHeight;
    // 731 wins over 730 when both are present, and 0 stands for neither.
    int threshold;
    bool thresholdEditable;
    L::TWindow window;
};

class BindingOnParameters : public testing::TestWithParam<BindCase> {};

TEST_P(BindingOnParameters, DecidesModePanelsAndHeight) {
    const BindCase& c = GetParam();
    L::TInput in;
    for (const auto& [p, value] : c.values) {
        in.params[p] = {true, value, false};
    }
    L logic;
    logic.Bind(in);
    const L::TView& view = logic.View();
    EXPECT_EQ(logic.GetMode(), c.mode);
    EXPECT_EQ(view.radioObdEnabled, c.obdEnabled);
    EXPECT_EQ(view.radioUvo2Enabled, c.uvo2Enabled);
    // The ticked option and the visible panel are derived from the expected mode instead of having
    // columns of their own, so no row of the table can contradict itself.
    EXPECT_EQ(view.radioObdChecked, c.mode == L::Obd);
    EXPECT_EQ(view.radioUvo2Checked, c.mode == L::Uvo2);
    EXPECT_EQ(view.panelObdVisible, c.mode == L::Obd);
    EXPECT_EQ(view.panelUvo2Visible, c.mode == L::Uvo2);
    EXPECT_EQ(view.enabledChecked, c.enabledChecked);
    EXPECT_EQ(view.groupObdDataVisible, c.obdDataShown);
    EXPECT_EQ(view.panelStatusVisible, c.obdDataShown);
    EXPECT_EQ(view.groupAdaptationHeight, c.groupHeight);
    // While the OBD data are shown, the client height is the group height plus 271: 105 gives 376
    // and 210 gives 481. With them hidden it shrinks to 46.
    EXPECT_EQ(view.clientHeight, c.clientHeight);
    EXPECT_EQ(view.thresholdNumber, c.threshold);
    EXPECT_EQ(view.thresholdEditEnabled, c.thresholdEditable);
    EXPECT_EQ(logic.Effects().window, c.window);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    States, BindingOnParameters,
    testing::Values(
        // name, values; mode, OBD radio enabled, UVO II radio enabled, box ticked, OBD data shown,
        // group height, client height, threshold number, threshold editable, window.
        // Generations 4 to 6: the OBD adaptation alone.
        BindCase{"Only720", {{L::P720, 0}, {L::P730, 20}}, L::Obd, true, false, false, true, 105, 376, 730, true, L::TWindow::Keep},
        BindCase{"Uvo2On", {{L::P720, 0}, {L::P1232, 1}}, L::Uvo2, true, true, true, true, 210, 481, 0, false, L::TWindow::Hide},
        BindCase{"ObdOnUvo2Off", {{L::P720, 1}, {L::P1232, 0}}, L::Obd, true, true, true, true, 105, 376, 0, false, L::TWindow::Hide},
        BindCase{"ThresholdReadOnly", {{L::P720, 0}, {L::P731, 15}}, L::Obd, true, false, false, true, 105, 376, 731, false, L::TWindow::Keep},
        BindCase{"BothThresholdsShowTheReadOnlyOne", {{L::P720, 0}, {L::P730, 1}, {L::P731, 15}}, L::Obd, true, false, false, true, 105, 376, 731, false, L::TWindow::Keep},
        // Generations 2 and 3: no adaptation at all.
        BindCase{"Neither", {}, L::Obd, false, false, false, false, 105, 46, 0, false, L::TWindow::Close}),
    [](const testing::TestParamInfo<BindCase>& test) { return test.param.name; });
// clang-format on

// A change of language or a loaded settings file binds the same model again: the window the
// technician has open stays open. A new model (another controller) hides it as before.
TEST(AutoAdaptacjaLogic, ABindingToTheSameModelLeavesTheWindowAsItIs) {
    const L::TInput in = With({{L::P720, 0}, {L::P1232, 1}});
    const struct {
        bool sameModel;
        L::TWindow window;
    } bindings[] = {{false, L::TWindow::Hide},
                    {true, L::TWindow::Keep},
                    {true, L::TWindow::Keep},
                    {false, L::TWindow::Hide}};
    L logic;
    for (const auto& b : bindings) {
        // The same logic object takes all four bindings, and TakeEffects hands over and clears the
        // window order after each, so the Hide of one binding cannot be mistaken for that of the
        // next. The mode must come out as UVO II each time, since P1232 reads 1.
        logic.Bind(in, b.sameModel);
        EXPECT_EQ(logic.TakeEffects().window, b.window) << b.sameModel;
        EXPECT_EQ(logic.GetMode(), L::Uvo2);
    }
}

TEST(AutoAdaptacjaLogic, ReadsOneWithinATenThousandth) {
    // Values are doubles, so they are compared with a tolerance: 1.00009 is 0.00009 away and
    // counts as 1, while 1.0002 is 0.0002 away and does not.
    const struct {
        double value;
        bool one;
    } cases[] = {{1.0, true}, {1.00009, true}, {0.99991, true}, {1.0002, false}, {0.0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(L::Reads({true, c.value, false}, 1.0), c.one) << c.value;
    }
}

// A generation-7 controller, UVO II on, assistant and probe as given: the connection script
// runs bind, connect and refreshes.
class NoticeScript : public testing::Test {
protected:
    // Chosen so that no notice is due from the values alone: the mixture threshold P823 is not
    // zero, the probe type P120 is not 4, P687 is 0 and the OBD link P680 is down. Each test
    // changes just what its case needs.
    L::TInput base =
        With({{L::P120, 1}, {L::P680, 0}, {L::P687, 0}, {L::P720, 0}, {L::P823, 0.5}, {L::P1232, 1}});

    // Runs one refresh and takes the notices away with the effects, so a second call returns what
    // the second refresh raised and not the earlier notices again.
    TNotices Refresh(const L::TInput& in) {
        logic.Process(in);
        return logic.TakeEffects().notices;
    }
    // Binding itself asks for the window to be hidden; dropping the effects here keeps that out of
    // what the scripts check.
    void Bind() {
        logic.Bind(base);
        (void)logic.TakeEffects();
    }
    L logic;
};

TEST_F(NoticeScript, NoLoopInformationWarnedOncePerConnection) {
    Bind();
    logic.Connected();
    L::TInput noInfo = base;
    noInfo.params[L::P687].value = 1;
    EXPECT_EQ(Refresh(Changed(noInfo, {L::P687})), TNotices{Warning("1931")});
    // The flag is still set and the value still 1, but the refresh before has used the warning up.
    // The Connected() call below arms it again.
    EXPECT_EQ(Refresh(Changed(noInfo, {L::P687})), TNotices{});
    logic.Connected();
    EXPECT_EQ(Refresh(Changed(noInfo, {L::P687})), TNotices{Warning("1931")});
    // Without a connection the warning is spent.
    logic.Connected();
    noInfo.connected = false;
    EXPECT_EQ(Refresh(Changed(noInfo, {L::P687})), TNotices{});
    // Turning the connected flag back on is not a new connection: without another Connected() call
    // the warning stays used up.
    noInfo.connected = true;
    EXPECT_EQ(Refresh(Changed(noInfo, {L::P687})), TNotices{});
}

TEST_F(NoticeScript, ZeroMixtureThresholdWarnedOnceAndHeldWhileABoxIsOpen) {
    Bind();
    L::TInput zero = base;
    zero.params[L::P823].value = 0;
    // Before a first connection the check is spent.
    EXPECT_EQ(Refresh(Changed(zero, {L::P823})), TNotices{});
    EXPECT_EQ(Refresh(zero), TNotices{});

    logic.Connected();
    // The refresh that sees the change stays silent and the warning is left for a later one. The
    // open box then holds it back, and the first refresh after the box is gone tells it.
    EXPECT_EQ(Refresh(Changed(zero, {L::P823})), TNotices{});
    L::TInput boxOpen = zero;
    boxOpen.boxOpen = true;
    EXPECT_EQ(Refresh(boxOpen), TNotices{});
    zero.mixtureEditVisible = true;
    EXPECT_EQ(Refresh(zero), TNotices{Warning("1826")});
    EXPECT_EQ(Refresh(Changed(zero, {L::P823})), TNotices{});
    EXPECT_EQ(Refresh(zero), TNotices{});

    // A new probe type checks again; the edit hidden gives the other text.
    logic.LambdaTypeChanged(zero);
    zero.mixtureEditVisible = false;
    EXPECT_EQ(Refresh(zero), TNotices{Warning("1826_1")});
    EXPECT_TRUE(logic.View().mixtureEditEnabled);

    // Probe type 4 has no threshold to set.
    L::TInput type4 = zero;
    type4.params[L::P120].value = 4;
    logic.LambdaTypeChanged(type4);
    EXPECT_FALSE(logic.View().mixtureEditEnabled);
    EXPECT_EQ(Refresh(type4), TNotices{});
}

TEST_F(NoticeScript, AdaptationReadyTellsProbeTypeAndMapOnceConnected) {
    Bind();
    L::TInput type4 = base;
    type4.params[L::P120].value = 4;
    // Before a connection the event leaves nothing to show.
    logic.AdaptationReady(type4);
    L::TInput offline = type4;
    offline.connected = false;
    EXPECT_EQ(Refresh(offline), TNotices{});

    logic.Connected();
    // The event itself shows nothing: it leaves its notices for the next refresh without an open
    // box, and they then come together, the probe type first.
    logic.AdaptationReady(type4);
    L::TInput boxOpen = type4;
    boxOpen.boxOpen = true;
    EXPECT_EQ(Refresh(boxOpen), TNotices{});
    EXPECT_EQ(Refresh(type4), (TNotices{Information("1828"), {L::TNoticeKind::MapBoxText, "1892"}}));
    EXPECT_EQ(Refresh(type4), TNotices{});
    // Every event tells again.
    logic.AdaptationReady(type4);
    EXPECT_EQ(Refresh(type4), (TNotices{Information("1828"), {L::TNoticeKind::MapBoxText, "1892"}}));
}

TEST_F(NoticeScript, ProbeType4WithUvo2ArmedOncePerConnectionByRefresh) {
    Bind();
    // The changed flags arm the notice, so type4 keeps them through all three refreshes: the first
    // is lost for want of a connection, the second tells, and the third shows that the flags alone
    // do not repeat it.
    L::TInput type4 = Changed(base, {L::P120, L::P1232});
    type4.params[L::P120].value = 4;
    // Armed before a first connection: nothing.
    EXPECT_EQ(Refresh(type4), TNotices{});
    logic.Connected();
    EXPECT_EQ(Refresh(type4), TNotices{Information("1828")});
    EXPECT_EQ(Refresh(type4), TNotices{});
}

TEST_F(NoticeScript, AssistantNoticesOncePerConnectionAndOnlyWithUvo2On) {
    Bind();
    logic.AssistantValueSet(base, 1);
    logic.AssistantValueSet(base, 0);
    // Assistant notices come straight from AssistantValueSet, so the effects are taken without a
    // Process call in between.
    EXPECT_EQ(logic.TakeEffects().notices, TNotices{});

    logic.Connected();
    L::TInput uvo2Off = base;
    uvo2Off.params[L::P1232].value = 0;
    // With UVO II off the call is silent and does not use up the notice, which the loop below
    // still gets on the same connection.
    logic.AssistantValueSet(uvo2Off, 1);
    EXPECT_EQ(logic.TakeEffects().notices, TNotices{});
    for (int i = 0; i < 2; ++i) {
        logic.AssistantValueSet(base, 1);
        logic.AssistantValueSet(base, 0);
    }
    EXPECT_EQ(logic.TakeEffects().notices,
              (TNotices{{L::TNoticeKind::MapBoxPetrolMapState, ""}, Information("1824_1")}));
}

// A refresh left out while nobody sees the window must be one that would have done nothing:
// where the logic says it rests, a refresh without changes writes, tells and shows nothing and
// moves no state; where it says it works, one refresh does what waited and then it rests.
TEST_F(NoticeScript, RestsOnlyWhereARefreshWithoutChangesDoesNothing) {
    // The field rests is the answer expected before the first refresh; told and window are what
    // that refresh must bring out. A script may change both the logic and its input.
    const struct {
        const char* name;
        std::function<void(L&, L::TInput&)> script;
        bool rests;
        TNotices told;
        L::TWindow window;
    } cases[] = {
        {"connected, nothing waits", [](L& l, L::TInput&) { l.Connected(); }, true, {}, L::TWindow::Keep},
        {"offline from the start",
         [](L&, L::TInput& in) { in.connected = false; },
         false,
         {},
         L::TWindow::Keep},
        {"connection lost",
         [](L& l, L::TInput& in) {
             l.Connected();
             in.connected = false;
         },
         false,
         {},
         L::TWindow::Keep},
        {"OBD link up, window not shown yet on this connection",
         [](L& l, L::TInput& in) {
             // The link is up in the values without a changed flag: the level alone keeps the
             // logic from resting, because the window still has to be shown.
             l.Connected();
             in.params[L::P680].value = 1;
         },
         false,
         {},
         L::TWindow::Show},
        {"adaptation ready told on the next refresh",
         [](L& l, L::TInput& in) {
             l.Connected();
             in.params[L::P120].value = 4;
             l.AdaptationReady(in);
         },
         false,
         {Information("1828"), {L::TNoticeKind::MapBoxText, "1892"}},
         L::TWindow::Keep},
        {"zero mixture threshold warned on the next refresh",
         [](L& l, L::TInput& in) {
             l.Connected();
             in.params[L::P823].value = 0;
             l.LambdaTypeChanged(in);
         },
         false,
         {Warning("1826_1")},
         L::TWindow::Keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logic for each case, so that none inherits what an earlier one armed or used up.
        logic = L();
        Bind();
        L::TInput in = base;
        c.script(logic, in);
        const auto rests = [&] {
            return logic.IsAtRest(in.connected, L::Reads(in.params[L::P680], 1.0));
        };
        ASSERT_EQ(rests(), c.rests);
        // A copy is needed: View() gives access to the logic's own view, which Process may change
        // before the comparison.
        const L::TView before = logic.View();
        logic.Process(in);
        L::TEffects effects = logic.TakeEffects();
        EXPECT_EQ(effects.notices, c.told);
        EXPECT_EQ(effects.window, c.window);
        EXPECT_TRUE(effects.writes.empty());
        // A logic that was working may change its view in this refresh, so the view is compared
        // just for the resting cases.
        if (c.rests) {
            EXPECT_TRUE(logic.View() == before);
        }
        // Whatever waited is done: the next refreshes change nothing.
        EXPECT_TRUE(rests());
        // Being offline counts as work until one refresh has seen it, after which even the offline
        // cases rest; from here a further refresh must leave everything as it is.
        const L::TView settled = logic.View();
        logic.Process(in);
        effects = logic.TakeEffects();
        EXPECT_TRUE(effects.notices.empty() && effects.writes.empty() && effects.window == L::TWindow::Keep);
        EXPECT_TRUE(logic.View() == settled);
    }

    // A warning held while a box is open keeps the logic working until it is told.
    logic = L();
    Bind();
    logic.Connected();
    L::TInput zero = base;
    zero.params[L::P823].value = 0;
    logic.LambdaTypeChanged(zero);
    zero.boxOpen = true;
    // Answering that it rests would let the caller leave refreshes out, and the warning would stay
    // untold after the box closes. Two rounds show that waiting does not use it up.
    for (int i = 0; i < 2; ++i) {
        logic.Process(zero);
        EXPECT_TRUE(logic.TakeEffects().notices.empty());
        EXPECT_FALSE(logic.IsAtRest(true, false));
    }
    zero.boxOpen = false;
    EXPECT_EQ(Refresh(zero), TNotices{Warning("1826_1")});
    EXPECT_TRUE(logic.IsAtRest(true, false));
}

TEST(AutoAdaptacjaLogic, WindowShownByItselfOncePerConnectionWhenTheObdLinkComesUp) {
    L logic;
    L::TInput in = With({{L::P680, 0}, {L::P720, 0}});
    logic.Bind(in);
    logic.Connected();
    (void)logic.TakeEffects();
    in.params[L::P680] = {true, 1, true};
    logic.Process(in);
    EXPECT_EQ(logic.TakeEffects().window, L::TWindow::Show);
    EXPECT_EQ(logic.View().statusKey, "1925_1");
    // The link drops and returns on the same connection. The window is left as it is, because the
    // one showing per connection has been used up.
    in.params[L::P680].value = 0;
    logic.Process(in);
    in.params[L::P680].value = 1;
    logic.Process(in);
    EXPECT_EQ(logic.TakeEffects().window, L::TWindow::Keep);
    // A new connection allows the showing again even though the link stays up across it.
    logic.Connected();
    logic.Process(in);
    EXPECT_EQ(logic.TakeEffects().window, L::TWindow::Show);
}

TEST(AutoAdaptacjaLogic, StatusFollowsTheObdConnection) {
    const struct {
        const char* name;
        std::vector<std::pair<L::TPar, double>> values;
        // The parameters marked as new for the refresh. The status is reached from these, without
        // a Bind or a Connected call.
        std::vector<L::TPar> changed;
        L::TKolor colour;
        const char* key;
    } cases[] = {
        {"active", {{L::P680, 1}}, {L::P680}, L::TKolor::Off, "1925_1"},
        {"inactive", {{L::P680, 0}}, {L::P680}, L::TKolor::Off, "1925_2"},
        {"connecting", {{L::P680, 0}, {L::P683, 1}, {L::P1300, 1}}, {L::P683}, L::TKolor::Yellow, "1925_3"},
        {"ignition off", {{L::P680, 0}, {L::P683, 1}, {L::P1300, 0}}, {L::P1300}, L::TKolor::Off, "1925_2"},
        {"impossible", {{L::P680, 0}, {L::P682, 1}}, {L::P682}, L::TKolor::Off, "1925_2"},
    };
    for (const auto& c : cases) {
        L logic;
        L::TInput in;
        in.params[L::P720] = {true, 0, false};
        for (const auto& [p, value] : c.values) {
            in.params[p] = {true, value, false};
        }
        for (const L::TPar p : c.changed) {
            in.params[p].changed = true;
        }
        logic.Process(in);
        // The colour alone does not tell active from inactive, as both are Off; the key does.
        // Yellow appears with P683 and P1300 both at 1: with P1300 at 0 the same P683 shows as
        // inactive.
        EXPECT_EQ(logic.View().status, c.colour) << c.name;
        EXPECT_EQ(logic.View().statusKey, c.key) << c.name;
    }
}

TEST(AutoAdaptacjaLogic, IndicatorsFollowLoopAndMapState) {
    L logic;
    L::TInput in =
        With({{L::P680, 1}, {L::P686, 0}, {L::P807, -3.25}, {L::P808, 1}, {L::P821, 0}, {L::P827, 0}});
    // P686 works the other way round: 0 means the loop is closed and gives CL, 1 gives OL. No Bind
    // precedes, so Process alone fills the indicators.
    logic.Process(Changed(in, {L::P686, L::P807, L::P821}));
    EXPECT_EQ(logic.View().closedLoop, L::TKolor::ClosedLoop);
    EXPECT_EQ(logic.View().closedLoopMark, "CL");
    EXPECT_EQ(logic.View().closedLoopKey, "1930_2");
    // -3.25 is exact in binary, so this is a true half: rounding halves to even would give -3,2.
    EXPECT_EQ(logic.View().deviation, "-3,3") << "halves away from zero, with the decimal comma";
    EXPECT_EQ(logic.View().uvo2LoopMark, "M1");
    EXPECT_EQ(logic.View().uvo2Loop, L::TKolor::OpenLoopM1);
    EXPECT_FALSE(logic.View().warmingUp);

    in.params[L::P686].value = 1;
    in.params[L::P808].value = 0;
    in.params[L::P821].value = 1;
    in.params[L::P827].value = 1;
    logic.Process(Changed(in, {L::P686, L::P808, L::P821, L::P827}));
    EXPECT_EQ(logic.View().closedLoopMark, "OL");
    EXPECT_EQ(logic.View().closedLoopKey, "1930_1");
    EXPECT_EQ(logic.View().closedLoop, L::TKolor::Off);
    EXPECT_EQ(logic.View().deviation, "--");
    EXPECT_EQ(logic.View().uvo2LoopMark, "M2");
    EXPECT_EQ(logic.View().uvo2Loop, L::TKolor::Off);
    EXPECT_TRUE(logic.View().warmingUp);

    // The whole map counts just together with the partly filled one: whole on its own gives the
    // same ButtonFace as neither.
    const struct {
        bool partly;
        bool whole;
        L::TKolor colour;
    } maps[] = {{true, true, L::TKolor::Green},
                {true, false, L::TKolor::Yellow},
                {false, true, L::TKolor::ButtonFace},
                {false, false, L::TKolor::ButtonFace}};
    for (const auto& m : maps) {
        in.petrolMap = {true, true, m.partly, m.whole};
        // No parameter is marked as changed for these refreshes, so the map colour must be worked
        // out from petrolMap itself.
        logic.Process(in);
        EXPECT_EQ(logic.View().mapState, m.colour) << m.partly << m.whole;
    }
}

TEST(AutoAdaptacjaLogic, NewFrameShapeBlinksOnlyWhileFramesComeIn) {
    L logic;
    L::TInput in = With({{L::P681, 1}, {L::P720, 0}});
    logic.Bind(in);
    std::vector<L::TKolor> seen;
    for (int i = 0; i < 3; ++i) {
        // Each call stands for one frame and flips the colour; the first leaves it Off, the second
        // makes it Red.
        logic.LiveData();
        seen.push_back(logic.View().newFrame);
    }
    EXPECT_EQ(seen, (std::vector<L::TKolor>{L::TKolor::Off, L::TKolor::Red, L::TKolor::Off}));
    in.params[L::P681] = {true, 0, true};
    logic.Process(in);
    logic.LiveData();
    logic.LiveData();
    EXPECT_EQ(logic.View().newFrame, L::TKolor::Off);
}

TEST(AutoAdaptacjaLogic, ClicksWriteOnlyWithTheAdaptationOnAndNeverIntoARecording) {
    const L::TInput uvo2On = With({{L::P174, 1}, {L::P720, 0}, {L::P1232, 1}});
    const L::TInput off = With({{L::P174, 1}, {L::P720, 0}, {L::P1232, 0}});
    using TWrites = std::vector<std::pair<int, double>>;
    {
        L logic;
        logic.Bind(uvo2On);
        (void)logic.TakeEffects();
        // The argument true asks for the OBD mode. As the adaptation is on, the choice is written
        // at once: P720 gets 1 first and P1232 gets 0 after it, and the writes are compared in
        // this order.
        logic.ModeClick(uvo2On, true);
        EXPECT_EQ(logic.TakeEffects().writes, (TWrites{{720, 1}, {1232, 0}}));
        EXPECT_EQ(logic.GetMode(), L::Obd);
    }
    {
        L logic;
        logic.Bind(off);
        (void)logic.TakeEffects();
        logic.ModeClick(off, false);
        EXPECT_EQ(logic.TakeEffects().writes, TWrites{});
        EXPECT_EQ(logic.GetMode(), L::Uvo2);
        EXPECT_FALSE(logic.View().enabledChecked);
    }
    {
        // Switching off is allowed on an uncalibrated controller, switching on is not.
        L logic;
        L::TInput uncalibrated = uvo2On;
        uncalibrated.params[L::P174].value = 0;
        logic.Bind(uncalibrated);
        (void)logic.TakeEffects();
        logic.EnabledClick(uncalibrated, false);
        EXPECT_EQ(logic.TakeEffects().writes, (TWrites{{720, 0}, {1232, 0}}));
        // Writes are handed over as effects and do not alter the input, so the test puts the new
        // value in by hand before the next click.
        uncalibrated.params[L::P1232].value = 0;
        logic.EnabledClick(uncalibrated, true);
        const L::TEffects effects = logic.TakeEffects();
        EXPECT_EQ(effects.writes, TWrites{});
        EXPECT_EQ(effects.notices, TNotices{Warning("1920_1")});
        EXPECT_FALSE(logic.View().enabledChecked);
    }
    {
        L logic;
        logic.Bind(uvo2On);
        // From here a recording's values are shown, and both clicks must end without a write
        // although clicks like these write above.
        logic.FileShown();
        (void)logic.TakeEffects();
        logic.EnabledClick(uvo2On, false);
        logic.ModeClick(uvo2On, true);
        const L::TEffects effects = logic.TakeEffects();
        EXPECT_EQ(effects.writes, TWrites{});
        // The box shows the recording's values again; the radio only chose the panel.
        EXPECT_TRUE(logic.View().enabledChecked);
        EXPECT_EQ(logic.GetMode(), L::Obd);
        EXPECT_TRUE(logic.View().panelObdVisible);
    }
}

TEST(AutoAdaptacjaLogic, RecordingsHideAndRestoreTheWindow) {
    L logic;
    L::TInput in = With({{L::P680, 1}, {L::P720, 1}});
    logic.Bind(in);
    (void)logic.TakeEffects();
    logic.FileShown();
    EXPECT_EQ(logic.TakeEffects().window, L::TWindow::Hide);
    EXPECT_FALSE(logic.View().obdDataEnabled);
    logic.FileClosed(in);
    EXPECT_EQ(logic.TakeEffects().window, L::TWindow::Hide);
    EXPECT_TRUE(logic.View().obdDataEnabled);

    // A recording with adaptation data shows the window and freezes the binding; it stays
    // shown after the recording when it was shown before.
    in.windowVisible = true;
    logic.FileShown();
    // FileShown asks for Hide and the adaptation data then ask for Show. The effects are taken
    // after both calls, so the later order has to win.
    logic.AdaptationFileShown(in);
    EXPECT_EQ(logic.TakeEffects().window, L::TWindow::Show);
    EXPECT_TRUE(logic.IsBindingFrozen());
    EXPECT_TRUE(logic.View().legendEnabled[0]);
    logic.FileClosed(in);
    EXPECT_EQ(logic.TakeEffects().window, L::TWindow::Keep);
    EXPECT_FALSE(logic.IsBindingFrozen());
}

TEST(AutoAdaptacjaLogic, AWindowClosedForARecordingStaysClosedForThatRecording) {
    L logic;
    const L::TInput in = With({{L::P680, 1}, {L::P720, 1}, {L::P1232, 0}});
    logic.Bind(in);
    (void)logic.TakeEffects();
    const auto show = [&](const std::string& recording) {
        logic.FileShown();
        logic.AdaptationFileShown(in, recording);
        return logic.TakeEffects().window;
    };
    EXPECT_EQ(show("a.rej"), L::TWindow::Show);
    // Closing while a.rej is shown marks that name, and the mark outlives both FileClosed and the
    // showing of another recording.
    logic.ClosedByUser();
    logic.FileClosed(in);
    (void)logic.TakeEffects();
    EXPECT_EQ(show("a.rej"), L::TWindow::Hide) << "shown again, the recording leaves it closed";
    logic.FileClosed(in);
    EXPECT_EQ(show("b.rej"), L::TWindow::Show) << "another recording opens it";
    logic.FileClosed(in);
    EXPECT_EQ(show("a.rej"), L::TWindow::Hide);
    logic.FileClosed(in);

    // Closed while live data are shown, or for a recording without a name: no recording is marked.
    logic.ClosedByUser();
    EXPECT_EQ(show("c.rej"), L::TWindow::Show);
    logic.FileClosed(in);
    EXPECT_EQ(show(""), L::TWindow::Show);
    logic.ClosedByUser();
    logic.FileClosed(in);
    EXPECT_EQ(show(""), L::TWindow::Show);
}

// Whatever moves the mode or the option, the option checked is the one of the panel shown.
TEST(AutoAdaptacjaLogic, TheCheckedOptionAlwaysNamesThePanelShown) {
    // Checks the view against itself: exactly one option is checked, its panel is the visible one,
    // and the mode agrees.
    const auto agree = [](const L& logic) {
        const L::TView& v = logic.View();
        EXPECT_EQ(v.radioObdChecked, v.panelObdVisible);
        EXPECT_EQ(v.radioUvo2Checked, v.panelUvo2Visible);
        EXPECT_NE(v.radioObdChecked, v.radioUvo2Checked);
        EXPECT_EQ(v.panelObdVisible, logic.GetMode() == L::Obd);
    };
    // Adaptation off while the OBD link is up: the link alone would keep the OBD panel.
    L::TInput in = With({{L::P174, 1}, {L::P680, 1}, {L::P720, 0}, {L::P1232, 0}});
    L logic;
    logic.Bind(in);
    agree(logic);
    ASSERT_EQ(logic.GetMode(), L::Obd);
    // The argument false picks UVO II. Both adaptations are off, so nothing is written and the
    // choice lives in the logic alone.
    logic.ModeClick(in, false);
    EXPECT_TRUE(logic.TakeEffects().writes.empty());
    EXPECT_EQ(logic.GetMode(), L::Uvo2) << "the click chose the UVO II panel";
    agree(logic);
    logic.ModeClick(in, true);
    EXPECT_EQ(logic.GetMode(), L::Obd);
    agree(logic);

    // The link going down and up again decides anew, and the option follows.
    logic.ModeClick(in, false);
    // The hand-picked UVO II panel does not survive this: once the link is back, the mode is OBD.
    in.params[L::P680] = {true, 0, true};
    logic.Process(in);
    agree(logic);
    in.params[L::P680] = {true, 1, true};
    logic.Process(in);
    EXPECT_EQ(logic.GetMode(), L::Obd);
    agree(logic);

    // The enabled box ticked in either mode, then switched off.
    for (const bool obd : {false, true}) {
        // P174 is 1, so ticking the box is not refused for want of calibration. The input keeps
        // both options at 0 throughout, so each click starts from an adaptation that is off.
        logic.ModeClick(in, obd);
        logic.EnabledClick(in, true);
        agree(logic);
        logic.EnabledClick(in, false);
        agree(logic);
    }
}

TEST(AutoAdaptacjaLogic, AdvancedToggleAndNoLoopInfoDisableParts) {
    L logic;
    L::TInput in = With({{L::P680, 1}, {L::P687, 1}, {L::P720, 1}});
    logic.Bind(in);
    EXPECT_EQ(logic.View().clientHeight, 376);
    logic.AdvancedClick();
    EXPECT_EQ(logic.View().groupAdaptationHeight, 308);
    EXPECT_TRUE(logic.View().advancedUnfolded);
    logic.AdvancedClick();
    EXPECT_EQ(logic.View().groupAdaptationHeight, 105);
    // P687 at 1 disables the adaptation part, while the OBD data stay usable.
    EXPECT_FALSE(logic.View().adaptationEnabled);
    EXPECT_TRUE(logic.View().obdDataEnabled);
    for (int i = 0; i < L::kLegendCount; ++i) {
        // With P687 at 1 the entries 4, 5 and 8 to 10 are disabled, and those from 11 on are
        // disabled as P1232 is absent; 0 to 3, 6 and 7 stay enabled.
        const bool loopDependent = i == 4 || i == 5 || i == 8 || i == 9 || i == 10;
        const bool uvo2 = i >= 11;
        EXPECT_EQ(logic.View().legendEnabled[static_cast<std::size_t>(i)], !loopDependent && !uvo2) << i;
    }
}

} // namespace
