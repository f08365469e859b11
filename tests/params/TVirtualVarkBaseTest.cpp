// The model base: lookups by number and interface, the state of the link, the processing
// cycle, the language change, and what disconnecting does to traffic still under way.

#include "FakeClock.h"
#include "InMemoryPort.h"
#include "ScalarParamOf.h"
#include "TVirtVarkLangTranslator.h"
#include "TestModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

class ModelTest : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp keeps the test body from running, so no test goes on with a closed
        // port.
        ASSERT_TRUE(port->Open());
        port->SetResponder(AnswerTestFrame);
    }

    std::string WriteFile(const std::string& name, const std::string& content) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // The stream is a temporary that ends with this statement, so the file is written and
        // closed before its path is returned. Writing the same name again replaces the content,
        // which the language test uses.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }
    // One processing tick of the application.
    void Tick() {
        // The order matters: time moves first, the port steps on it, and the model then processes
        // what that step left behind.
        clock.Advance(20);
        port->OnTimer();
        model->Process();
    }
    void RunUntilIdle() {
        // The limit of 200 ticks turns a transfer that never ends into a failed test instead of a
        // hang.
        for (int i = 0; i < 200 && model->IsBusy(); ++i) {
            Tick();
        }
        // An ASSERT leaves only this helper, so the calling test still runs on after a failure
        // here.
        ASSERT_FALSE(model->IsBusy());
        // One more cycle after the last answer ends the change state it caused, so callers can
        // expect IsChanged to be false.
        Tick();
    }
    static Texts TextsOf(const TVirtualVarkParamWithString& param) {
        std::vector<double> values;
        Texts texts;
        param.GetOptions(values, texts);
        return texts;
    }

    FakeClock clock;
    QTemporaryDir dir;
    // The members depend on their order: this file needs the directory to exist, and the model
    // below needs both the file's path and the port. On the way out the model goes first, while
    // its port and directory are still there.
    std::string english = WriteFile("en.lng", "Par101_V1=One\nPar101_V3=Three\n");
    std::shared_ptr<InMemoryPort> port = std::make_shared<InMemoryPort>();
    std::unique_ptr<TestModel> model = std::make_unique<TestModel>(port, english);
};

TEST_F(ModelTest, LookupsHandOutOnlyAvailableObjectsOfTheAskedKind) {
    const struct {
        int number;
        // Each column is the expected answer of one lookup. The raw object offers none of the
        // asked interfaces yet counts as present, while the hidden one is registered but disabled
        // and is found by nothing. Free, negative and too large numbers answer false and do not
        // throw.
        bool handler, scalar, command, twoSeries, texts, has;
    } rows[] = {
        {TestModel::kValue, true, true, false, false, false, true},
        {TestModel::kChoice, true, true, false, false, true, true},
        {TestModel::kCurve, true, false, false, true, false, true},
        {TestModel::kCommand, false, false, true, false, false, true},
        {TestModel::kRaw, false, false, false, false, false, true},
        {TestModel::kHidden, false, false, false, false, false, false},
        {7, false, false, false, false, false, false},
        {-1, false, false, false, false, false, false},
        {9999, false, false, false, false, false, false},
        {10000, false, false, false, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        TAVirtualVarkParamHandler* handler = nullptr;
        TAVirtualVarkScalarParam* scalar = nullptr;
        TAVirtualVarkCommandHandler* command = nullptr;
        TAVirtualVark2DParam* twoSeries = nullptr;
        TAVirtualVarkParamWithString* texts = nullptr;
        EXPECT_EQ(model->GetParamHandler(row.number, handler), row.handler);
        EXPECT_EQ(model->GetScalarParam(row.number, scalar), row.scalar);
        EXPECT_EQ(model->GetCommandHandler(row.number, command), row.command);
        EXPECT_EQ(model->Get2DParam(row.number, twoSeries), row.twoSeries);
        EXPECT_EQ(model->GetParamWithString(row.number, texts), row.texts);
        // The pointers are checked besides the return values, so a lookup that answers false must
        // also leave null behind.
        EXPECT_EQ(handler != nullptr, row.handler);
        EXPECT_EQ(scalar != nullptr, row.scalar);
        // ScalarParamOf must hand out the same pointer as the lookup it shortens, and null where
        // that finds none.
        EXPECT_EQ(ScalarParamOf(model.get(), row.number), scalar);
        EXPECT_EQ(command != nullptr, row.command);
        EXPECT_EQ(twoSeries != nullptr, row.twoSeries);
        EXPECT_EQ(texts != nullptr, row.texts);
        EXPECT_EQ(model->HasParam(row.number), row.has);
    }
    EXPECT_EQ(ScalarParamOf(nullptr, TestModel::kValue), nullptr) << "no model";

    // Every face of the one choice object is handed out.
    TAVirtualVarkScalarParam* scalar = nullptr;
    TAVirtualVarkParamWithString* texts = nullptr;
    ASSERT_TRUE(model->GetScalarParam(TestModel::kChoice, scalar));
    ASSERT_TRUE(model->GetParamWithString(TestModel::kChoice, texts));
    // Each pointer is compared as its own interface, because two bases of one object can lie at
    // different addresses.
    EXPECT_EQ(scalar, static_cast<TAVirtualVarkScalarParam*>(model->choice.get()));
    EXPECT_EQ(texts, static_cast<TAVirtualVarkParamWithString*>(model->choice.get()));
}

TEST_F(ModelTest, ParamInfoShowsTheRawEntryAndWhetherItIsAValueParameter) {
    TAVirtualVarkScalarParam* scalar = nullptr;
    EXPECT_FALSE(model->GetScalarParam(TestModel::kCommand, scalar));
    // Asking for a free number must leave no trace: the row for 7 below still expects requested to
    // be false.
    EXPECT_FALSE(model->HasParam(7));

    const struct {
        int number;
        // The result tells whether the entry is a value parameter, not whether it is enabled: the
        // hidden one gives true, while the command and the raw object give false although they are
        // registered.
        bool result;
        EParamBucketInfo state;
        const char* name;
        bool requested;
    } rows[] = {
        // Looked up above as the wrong kind: still marked requested.
        {TestModel::kCommand, false, EParamBucketInfo::Registered, "Cmd_Test", true},
        {TestModel::kHidden, true, EParamBucketInfo::Registered, "Par_Hidden", false},
        {TestModel::kValue, true, EParamBucketInfo::Registered, "Par_Value", false},
        {TestModel::kRaw, false, EParamBucketInfo::Registered, "Par_Raw", false},
        {7, false, EParamBucketInfo::Free, "", false},
        {10000, false, EParamBucketInfo::Free, "", false},
        {-3, false, EParamBucketInfo::Free, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        TAVirtualVarkParamHandler* handler = model->value.get(); // overwritten in every case
        // These outputs start with values that no row expects, the flag as the opposite of its
        // row, so an output left unwritten fails the test.
        EParamBucketInfo state = EParamBucketInfo::Deleted;
        std::string name = "junk";
        bool requested = !row.requested;
        EXPECT_EQ(model->GetParamInfo(row.number, handler, state, name, requested), row.result);
        EXPECT_EQ(handler != nullptr, row.result);
        EXPECT_EQ(state, row.state);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(requested, row.requested);
    }
}

TEST_F(ModelTest, ConnectAndDisconnectAnswerTrueWhenTheyFail) {
    EXPECT_FALSE(model->Connect()) << "connected through the port";
    EXPECT_TRUE(model->IsConnected());
    EXPECT_TRUE(model->IsConnectionConsistent());

    port->SetDevicePresent(false); // a pulled cable
    EXPECT_FALSE(model->IsConnected());
    // The model was not told to disconnect while the device is gone, so the two disagree. After an
    // orderly Disconnect both sides are down and the state is consistent again, though still not
    // connected.
    EXPECT_FALSE(model->IsConnectionConsistent());
    port->SetDevicePresent(true);

    EXPECT_FALSE(model->Disconnect()) << "disconnected with the port closed";
    EXPECT_FALSE(port->DeviceOpen());
    EXPECT_FALSE(model->IsConnected());
    EXPECT_TRUE(model->IsConnectionConsistent());
    EXPECT_TRUE(model->Disconnect()) << "was not connected any more";

    // Connecting again does not give the queue its channel back: nothing reaches the wire.
    ASSERT_TRUE(port->Open());
    EXPECT_FALSE(model->Connect());
    // The write must still come to an end, as RunUntilIdle asserts that the model is no longer
    // busy, yet no frame is written.
    model->value->SetValue(1.0);
    RunUntilIdle();
    EXPECT_TRUE(port->WrittenFrames().empty());
}

TEST_F(ModelTest, DisconnectFailsWhenThePortWillNotClose) {
    class StuckPort : public InMemoryPort {
    public:
        // Really closes the port but reports a failure, so the test shows that Disconnect goes by
        // the answer of Close and not by the state of the device.
        bool Close() override {
            (void)InMemoryPort::Close();
            return false;
        }
    };
    const auto stuck = std::make_shared<StuckPort>();
    ASSERT_TRUE(stuck->Open());
    TestModel stuckModel(stuck);
    EXPECT_FALSE(stuckModel.Connect());
    EXPECT_TRUE(stuckModel.Disconnect());
}

TEST(OfflineModelTest, HasNoChannelNeverConnectsAndConfirmsWritesWithoutTraffic) {
    TestModel offline(nullptr);
    EXPECT_EQ(offline.GetChannel(), nullptr);
    EXPECT_FALSE(offline.IsConnected());
    EXPECT_TRUE(offline.Connect()) << "no port to connect through";
    EXPECT_FALSE(offline.IsConnected());
    EXPECT_TRUE(offline.IsConnectionConsistent());
    EXPECT_TRUE(offline.Disconnect());
    EXPECT_TRUE(offline.HasParam(TestModel::kValue));

    // Without a port the write must not wait for an answer: one Process ends the transfer and
    // lifts the lock. The value still being 2.0 after the next one shows that it was confirmed and
    // not rolled back.
    offline.value->SetValue(2.0);
    offline.Process();
    EXPECT_FALSE(offline.IsBusy());
    EXPECT_FALSE(offline.value->IsTransferPending());
    EXPECT_FALSE(offline.value->IsLocked());
    offline.Process();
    EXPECT_DOUBLE_EQ(offline.value->GetValue(), 2.0);
}

TEST_F(ModelTest, ProcessSendsWritesAndRefreshAnnouncesEveryParameterAgain) {
    ASSERT_FALSE(model->Connect());
    model->Process();
    // The first cycle may still show the change from the start. The second ends it, so the changes
    // seen below come from the write and the refresh.
    model->Process();
    ASSERT_FALSE(model->value->IsChanged());

    model->value->SetValue(4.26);
    EXPECT_TRUE(model->IsBusy());
    RunUntilIdle();
    ASSERT_EQ(port->WrittenFrames().size(), 1u);
    // 4.26 goes out as 43 steps of 0.1, the third byte here, which is why the value reads 4.3
    // afterwards and not 4.26.
    EXPECT_EQ(port->WrittenFrames()[0], (TBytes{0xF0, 0x21, 43, 0, 0x3C}));
    EXPECT_FALSE(model->value->IsLocked());
    EXPECT_NEAR(model->value->GetValue(), 4.3, 1e-9);
    ASSERT_FALSE(model->value->IsChanged());

    Counter announced;
    model->curve->OnValueChanged.Add(&announced, &Counter::Hit);
    model->hidden->OnValueChanged.Add(&announced, &Counter::Hit);
    // The events fire within this call and IsChanged is set at once, with no Process in between.
    // One counter listens to two parameters, so 2 means one event from each.
    model->RefreshAllParams();
    EXPECT_EQ(announced.count, 2) << "disabled parameters are refreshed too";
    EXPECT_TRUE(model->value->IsChanged());
    EXPECT_TRUE(model->curve->IsChanged());
}

// Disconnecting while one packet is on the wire and another waits: both end failed.
class DisconnectInFlightTest : public ModelTest, public testing::WithParamInterface<bool> {};

// The parameter chooses which packet goes out first, so both the command and the write are tested
// once on the wire and once waiting.
TEST_P(DisconnectInFlightTest, EndsThePacketInFlightAndTheWaitingOne) {
    const bool commandFirst = GetParam();
    ASSERT_FALSE(model->Connect());
    // This write is answered and confirmed, which makes 1.0 the value that the rollback at the end
    // has to restore.
    model->value->SetValue(1.0);
    RunUntilIdle();
    // From here the port stays silent, so the next packet sent remains in flight. Clearing the log
    // lets the later count of one frame mean that packet alone.
    port->AnswerNothing();
    port->ClearLog();

    Counter commandFailed;
    model->command->OnFailed.Add(&commandFailed, &Counter::Hit);
    if (commandFirst) {
        model->command->Execute();
        // The tick between the two requests puts the first on the wire before the second is
        // queued. Without it the order would be left to the queue.
        Tick();
        model->value->SetValue(3.0);
    } else {
        model->value->SetValue(3.0);
        Tick();
        model->command->Execute();
    }
    // Gives the second packet a chance to go out. It must not, as the first is still unanswered,
    // so the log stays at one frame.
    Tick();
    ASSERT_EQ(port->WrittenFrames().size(), 1u) << "one packet is on the wire";
    ASSERT_TRUE(model->command->IsBusy());
    ASSERT_TRUE(model->value->IsLocked());

    EXPECT_FALSE(model->Disconnect());

    EXPECT_FALSE(model->command->IsBusy());
    EXPECT_EQ(commandFailed.count, 1);
    EXPECT_FALSE(model->value->IsLocked());
    EXPECT_FALSE(model->value->IsWritePending());
    EXPECT_FALSE(model->value->IsTransferPending());
    EXPECT_FALSE(model->GetQueue().HasPendingPackets());
    // The rollback restores the bytes, and a cycle has to decode them before the value is read.
    model->Process();
    EXPECT_DOUBLE_EQ(model->value->GetValue(), 1.0) << "the write rolled back";
}

// Bool() runs the test with false and true, and the function gives each run a readable name in
// place of an index.
INSTANTIATE_TEST_SUITE_P(WhichGoesFirst, DisconnectInFlightTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& row) {
                             return row.param ? "CommandOnTheWire" : "WriteOnTheWire";
                         });

TEST_F(ModelTest, LanguageChangeRetranslatesEveryTextParameterAndFiresOnce) {
    EXPECT_EQ(TextsOf(*model->choice), (Texts{"One", "CNG", "Three"}));

    // Initialize translates everything again with the current file, as it is now.
    WriteFile("en.lng", "Par101_V1=First\n");
    model->Initialize(nullptr);
    EXPECT_TRUE(model->IsInitialized());
    EXPECT_EQ(TextsOf(*model->choice), (Texts{"First", "CNG", "Par101_V3 -Err in transl."}));

    Counter changed;
    model->OnLanguageChanged.Add(&changed, &Counter::Hit);
    const std::string german = WriteFile("de.lng", "Par101_V1=Eins\nPar101_V3=Drei\n");
    model->SetLanguageFile(german);

    // Several parameters are translated again, but listeners hear of it once. The new texts are
    // already there when SetLanguageFile returns, with no Process needed.
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(model->GetLanguageFile(), german);
    EXPECT_EQ(TextsOf(*model->choice), (Texts{"Eins", "CNG", "Drei"}));
    EXPECT_EQ(TextsOf(*model->hidden), Texts{"Eins"}) << "disabled parameters too";
    EXPECT_EQ(model->Translate("Par101_V3"), "Drei");
    // A key that the file does not hold comes back with the error text appended, not as an empty
    // string.
    EXPECT_EQ(model->Translate("801"), "801 -Err in transl.");
}

TEST_F(ModelTest, AModelGoesCleanlyWithAPacketInFlight) {
    ASSERT_FALSE(model->Connect());
    port->AnswerNothing();
    model->value->SetValue(1.0);
    Tick();
    Tick();
    // Makes sure that the packet really is on the wire, as otherwise the test would only destroy
    // an idle model.
    ASSERT_EQ(port->WrittenFrames().size(), 1u);

    model.reset();
    // The port lives on and keeps stepping: the model's channel has left it.
    clock.Advance(2000);
    port->OnTimer();

    // A model that holds the last share of its port.
    auto lastShare = std::make_shared<InMemoryPort>();
    ASSERT_TRUE(lastShare->Open());
    // Moving the pointer leaves the test without a share of its own, so the port is destroyed
    // along with the model while the command is still under way.
    auto owner = std::make_unique<TestModel>(std::move(lastShare));
    EXPECT_FALSE(owner->Connect());
    owner->command->Execute();
    owner->Process();
    owner.reset();
}

} // namespace
