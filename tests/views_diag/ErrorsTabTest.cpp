// The errors tab on a connected controller: current errors and messages from the live error
// flags, stored errors from the controller's error list, the clear button, and the rows of a
// later generation (the gas-pressure sensor error and the emergency-start limit).

#include "DiagRig.h"
#include "TFrameBledy.h"
#include "TGuiFrameBledy.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVark_v7.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "Translate.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFlags46 = SimulatedVarkV2::kLiveErrorFlagsStart;
constexpr std::size_t kFlags47 = kFlags46 + 1;
constexpr std::size_t kInjectorFlags = kFlags46 + 2;

// A live flag byte with the given bits active (an active error is a cleared bit).
std::uint8_t Active(std::uint8_t bits) {
    return static_cast<std::uint8_t>(~bits);
}

struct CountChanges {
    int count = 0;
    void On(void* /*sender*/) { ++count; }
};

template <class TModel> class ErrorsTabOn : public DiagRig<TModel> {
protected:
    void SetUp() override {
        DiagRig<TModel>::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        frame = std::make_unique<TFrameBledy>(nullptr);
        frame->OnErrorCountChanged().Add(&changes, &CountChanges::On);
    }
    void TearDown() override {
        frame.reset();
        DiagRig<TModel>::TearDown();
    }
    void Bind() {
        frame->SetVirtualVark(this->Shared());
        this->Cycle(*frame);
    }
    // The controller reports these live flag bytes; the tab refreshes through the read.
    void ControllerReports(std::size_t offset, std::uint8_t value) {
        this->sim.SetLiveByte(offset, value);
        this->ReadLive(*frame);
    }
    // The controller's error list, read with the settings image; the tab bound afterwards.
    void StoredList(const TBytes& block) {
        TBytes bytes(SimulatedVarkV2::kErrorListSize, 0xFF);
        std::copy(block.begin(), block.end(), bytes.begin());
        this->sim.SetImageBytes(SimulatedVarkV2::kErrorListStart, bytes);
        this->ReadImage();
        Bind();
    }
    [[nodiscard]] QStringList Current() const { return this->Lines(frame->Memo1); }
    [[nodiscard]] QStringList Stored() const { return this->Lines(frame->Memo2); }
    [[nodiscard]] QStringList Messages() const { return this->Lines(frame->Memo3); }
    [[nodiscard]] std::string Line(int n, int number, const std::string& tail = "") const {
        return std::to_string(n) + ". " + this->TextOf(number) + tail;
    }

    std::unique_ptr<TFrameBledy> frame;
    CountChanges changes;
};

// The program's refresh of the tab, which nobody sees here (the frame is never shown).
struct ProgramRefresh {
    TFrameBledy& frame;
    void Process() { frame.ProcessLeavingUnseenControls(); }
};

using ErrorsTab = ErrorsTabOn<TVark_v2>;
using LaterErrorsTab = ErrorsTabOn<ModelWithLaterErrors>;

TEST_F(ErrorsTab, CurrentErrorsAndMessagesFollowTheLiveFlags) {
    Bind();
    const struct {
        const char* name;
        std::uint8_t flags46;
        std::uint8_t flags47;
        std::uint8_t injectors;
        std::vector<std::string> current;
        std::vector<std::string> messages;
    } cases[] = {
        {"one current error", Active(0x08), Active(0), Active(0), {Line(1, 1503)}, {}},
        {"current errors in number order",
         Active(0x04 | 0x08),
         Active(0x04),
         Active(0),
         {Line(1, 1502), Line(2, 1503), Line(3, 1510)},
         {}},
        {"injector error with injectors 1 and 4, no colon",
         Active(0x01),
         Active(0),
         Active(0x01 | 0x08),
         {Line(1, 1500, " 1 4")},
         {}},
        {"injector error without an injector gives no line", Active(0x01), Active(0), Active(0), {}, {}},
        {"messages", Active(0x02), Active(0x08), Active(0), {}, {Line(1, 1501), Line(2, 1511)}},
        {"nothing", Active(0), Active(0), Active(0), {}, {}},
    };
    for (const auto& c : cases) {
        sim.SetLiveBytes(kFlags46, {c.flags46, c.flags47, c.injectors});
        ReadLive(*frame);
        EXPECT_EQ(Current(), Expected(c.current)) << c.name;
        EXPECT_EQ(Messages(), Expected(c.messages)) << c.name;
        EXPECT_EQ(frame->HasCurrentErrors(), !c.current.empty()) << c.name;
        EXPECT_EQ(frame->HasMessages(), !c.messages.empty()) << c.name;
    }
}

TEST_F(ErrorsTab, OnlyTheInjectorErrorChangingRebuildsNothing) {
    Bind();
    ControllerReports(kFlags46, Active(0x08));
    ASSERT_EQ(Current(), Expected({Line(1, 1503)}));
    const int before = changes.count;

    ControllerReports(kFlags46, Active(0x08 | 0x01));
    EXPECT_EQ(changes.count, before);
    EXPECT_EQ(Current(), Expected({Line(1, 1503)}));

    // An injector's own flag does rebuild, and then the group line appears.
    ControllerReports(kInjectorFlags, Active(0x04));
    EXPECT_GT(changes.count, before);
    EXPECT_EQ(Current(), Expected({Line(1, 1503), Line(2, 1500, " 3")}));
}

// The tab's colour follows the lists while another tab is shown: unseen, the tab rests only
// while none of its parameters changed since its last refresh; the live values of a running
// car, which it does not show, leave it resting.
TEST_F(ErrorsTab, AnUnseenTabFollowsTheFlagsAndRestsOnlyWhileNothingChanged) {
    Bind();
    ProgramRefresh unseen{*frame};
    ASSERT_FALSE(frame->isVisible());
    const auto settled = [this] { return frame->GetGuiLogic().IsSettled(); };
    const struct {
        const char* name;
        std::uint8_t flags46;
        std::vector<std::string> current;
        bool messages;
    } cases[] = {
        {"an error and a message appear", Active(0x08 | 0x02), {Line(1, 1503)}, true},
        {"another error", Active(0x04), {Line(1, 1502)}, false},
        {"all gone", Active(0), {}, false},
    };
    for (const auto& c : cases) {
        sim.SetLiveByte(kFlags46, c.flags46);
        ReadLive(unseen);
        EXPECT_EQ(Current(), Expected(c.current)) << c.name;
        EXPECT_EQ(frame->HasCurrentErrors(), !c.current.empty()) << c.name;
        EXPECT_EQ(frame->HasMessages(), c.messages) << c.name;
        EXPECT_TRUE(settled()) << c.name;
    }
    auto& injectionTime = dynamic_cast<TVirtualVarkHardParameter&>(*model->GetParamObject(1001));
    injectionTime.SetByte(0, static_cast<std::uint8_t>(injectionTime.GetByte(0) + 40));
    model->Process();
    ASSERT_TRUE(ScalarOf(*model, 1001).IsChanged());
    EXPECT_TRUE(settled()) << "a live value the tab does not show";
    model->RefreshAllParams();
    EXPECT_FALSE(settled()) << "a change the tab has not seen";
    unseen.Process();
    EXPECT_TRUE(settled());
    frame->SetVirtualVark(Shared());
    EXPECT_FALSE(settled()) << "a new bind is refreshed once at least";
}

TEST_F(ErrorsTab, StoredErrorsAreReadAtBindUpToTheCountOrTheClosingZero) {
    std::vector<std::uint8_t> full(SimulatedVarkV2::kErrorListSize, 5);
    full.back() = 7;
    std::vector<std::string> fullLines;
    for (int i = 1; i < 40; ++i) {
        fullLines.push_back(std::to_string(i) + ". " + TextOf(80, 5));
    }
    fullLines.push_back("40. " + TextOf(80, 7));

    const struct {
        const char* name;
        TBytes block;
        std::vector<std::string> lines;
    } cases[] = {
        // A group byte 0 with no member flag cleared, then the end: [2, 100, 0].
        {"group without members", {0x00, 0xFF, 0x00, 0xFF}, {"1. " + TextOf(80, 100) + ":"}},
        // Members 1 and 4 (bits 0 and 3 cleared) between codes 3 and 7.
        {"codes around a group",
         {3, 0x00, 0xF6, 0x00, 7, 0xFF},
         {"1. " + TextOf(80, 3), "2. " + TextOf(80, 100) + ": 1 4", "3. " + TextOf(80, 7)}},
        {"empty list [0]", {0xFF}, {}},
        {"only the closing zero [1, 0]", {13, 0xFF}, {}},
        // Forty codes fill the block: no closing 0, and the last code still has its line.
        {"full block without a closing zero", TBytes(full.begin(), full.end()), fullLines},
    };
    for (const auto& c : cases) {
        StoredList(c.block);
        EXPECT_EQ(Stored(), Expected(c.lines)) << c.name;
    }
}

TEST_F(ErrorsTab, RefreshLeavesTheStoredErrorsAlone) {
    StoredList({3, 0xFF});
    ASSERT_EQ(Stored().size(), 1);
    sim.SetImageBytes(SimulatedVarkV2::kErrorListStart, {4, 5, 0xFF});
    ReadImage();
    ReadLive(*frame);
    EXPECT_EQ(Stored(), Expected({"1. " + TextOf(80, 3)}));
}

TEST_F(ErrorsTab, ClearAsksTheControllerAndEmptiesAllThreeLists) {
    StoredList({3, 0xFF});
    sim.SetLiveBytes(kFlags46, {Active(0x08 | 0x02), Active(0), Active(0)});
    ReadLive(*frame);
    ASSERT_TRUE(frame->HasCurrentErrors());
    ASSERT_TRUE(frame->HasMessages());
    ASSERT_FALSE(Stored().isEmpty());
    sim.ClearRequests();
    const int before = changes.count;

    frame->ButtonKasuj->click();
    EXPECT_TRUE(Current().isEmpty());
    EXPECT_TRUE(Stored().isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(frame->HasCurrentErrors());
    EXPECT_FALSE(frame->HasMessages());
    EXPECT_GT(changes.count, before);

    Settle(*frame);
    int clearRequests = 0;
    for (const TBytes& request : sim.Requests()) {
        clearRequests += request.size() > 2 && request[1] == 0x10 && request[2] == 0x00 ? 1 : 0;
    }
    EXPECT_EQ(clearRequests, 1);
    // The controller cleared its flags: the next reads keep the lists empty.
    ReadLive(*frame);
    EXPECT_TRUE(Current().isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ErrorsTab, ListsAreReadOnlyAndTheSoundSwitchIsBound) {
    Bind();
    for (const QPlainTextEdit* memo : {frame->Memo1, frame->Memo2, frame->Memo3}) {
        EXPECT_TRUE(memo->isReadOnly()) << memo->objectName().toStdString();
    }
    EXPECT_TRUE(frame->IlxVarkCheckBox10->IsBound());
}

TEST_F(ErrorsTab, ListHeightsFollowTheHeightOfTheirArea) {
    frame->resize(600, 55 + 403);
    frame->show();
    frame->FrameResize();
    const int h = frame->Panel2->height();
    EXPECT_EQ(frame->Panel4->height(), h / 4);
    EXPECT_EQ(frame->Panel5->height(), h / 4);
    EXPECT_EQ(frame->Panel6->height(), static_cast<int>(h * 0.5 - 2));
}

// ---------------------------------------------------------------------------------------------
// Rows of a later generation

TEST_F(LaterErrorsTab, SensorErrorFollowsTheOtherCurrentErrors) {
    Bind();
    sim.SetLiveBytes(kFlags46, {Active(0x08), Active(ModelWithLaterErrors::kSensorErrorBit), Active(0)});
    ReadLive(*frame);
    EXPECT_EQ(Current(), Expected({Line(1, 1503), Line(2, 1513)}));
}

// The maximum's switched-off state belongs to a class of that generation; here it is read by a
// stand-in that takes the value 255 as "switched off".
class EmergencyLimit : public LaterErrorsTab {
protected:
    void SetUp() override {
        TGuiFrameBledy::SetSwitchedOffQuery([](TAVirtualVarkParamHandler* param, bool& switchedOff) {
            auto* value = dynamic_cast<TAVirtualVarkScalarParam*>(param);
            if (value == nullptr) {
                return false;
            }
            switchedOff = value->GetValue() == 255;
            return true;
        });
        LaterErrorsTab::SetUp();
    }
    void TearDown() override {
        LaterErrorsTab::TearDown();
        TGuiFrameBledy::SetSwitchedOffQuery(TGuiFrameBledy::DefaultSwitchedOffQuery());
    }
    void Starts(std::uint8_t maximum, std::uint8_t count) {
        sim.SetLiveBytes(ModelWithLaterErrors::kEmergencyMaximumByte, {maximum, count});
        ReadLive(*frame);
    }
};

TEST_F(EmergencyLimit, ReachedLimitIsShownAndRebuiltAtEveryRefresh) {
    SetTranslateHook([](const std::string& key) { return "<" + key + ">"; });
    Bind();
    Starts(3, 3);
    EXPECT_EQ(Messages(), Expected({"1. <48>"}));
    const int before = changes.count;
    frame->Process();
    frame->Process();
    EXPECT_EQ(changes.count, before + 2);
    // Unseen too: the line that stands for the limit is never left behind a refresh.
    frame->ProcessLeavingUnseenControls();
    EXPECT_EQ(changes.count, before + 3);
    EXPECT_FALSE(frame->GetGuiLogic().IsSettled());

    const struct {
        const char* name;
        std::uint8_t maximum;
        std::uint8_t count;
    } notShown[] = {{"below the limit", 3, 2}, {"limit switched off", 255, 255}};
    for (const auto& c : notShown) {
        Starts(c.maximum, c.count);
        EXPECT_TRUE(Messages().isEmpty()) << c.name;
    }
    SetTranslateHook({});
}

// The default reader takes the generation-7 maximum, a value with a switched-off code, and
// nothing else.
TEST(EmergencyLimitReader, ReadsTheSwitchedOffCodeOfTheGeneration7Maximum) {
    TVark_v7 model(nullptr, "");
    auto& maximum = dynamic_cast<TVVPar_template1OffsetByteWithDisable&>(*model.GetParamObject(1355));
    const auto read = TGuiFrameBledy::DefaultSwitchedOffQuery();
    bool switchedOff = false;
    ASSERT_TRUE(read(&maximum, switchedOff));
    EXPECT_EQ(switchedOff, !maximum.IsEnabled());
    TAVirtualVarkParamHandler* count = nullptr;
    ASSERT_TRUE(model.GetParamHandler(1356, count));
    EXPECT_FALSE(read(count, switchedOff)) << "a plain count is no maximum";
}

TEST_F(LaterErrorsTab, AMaximumWithoutASwitchedOffCodeIsNeverTaken) {
    Bind();
    sim.SetLiveBytes(ModelWithLaterErrors::kEmergencyMaximumByte, {3, 3});
    ReadLive(*frame);
    EXPECT_TRUE(Messages().isEmpty());
}

} // namespace
