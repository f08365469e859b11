// The generation-2 model's own operations: initialisation with and without a controller logic,
// processing and writing offline, the blocking reads, the refusals of the live read and the
// factory settings, disconnecting with writes waiting, the bootloader answer, the language
// change of the sensor texts and the demo settings.

#include "Exception.h"
#include "InMemoryPort.h"
#include "LinkV2TestRig.h"
#include "SimulatedVarkV2.h"
#include "TAVirtualVarkParamWithString.h"
#include "TSerializacjaDanych.h"
#include "TVVInstrukcjaIOS.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkTransmissionQueue_v2.h"
#include "Vark_v2TestRig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Sim = SimulatedVarkV2;

TEST(V2Offline, InitialiseCreatesTheLogicAndShowsTheOfflineIdentity) {
    // The creator has to be in place before Initialize runs. The next test makes the same calls
    // without one and gets no logic.
    FakeLogicCreator creator;
    TVark_v2 model(nullptr, "");
    EXPECT_EQ(model.GetControllerLogic(), nullptr);
    model.Initialize(nullptr);
    ASSERT_NE(creator.logic, nullptr);
    EXPECT_EQ(model.GetControllerLogic(), creator.logic);
    EXPECT_EQ(creator.logic->Count("AttachModel"), 1);
    ASSERT_EQ(creator.logic->Count("ApplyIdentityRecord"), 1);
    const THardwareIdentityRecord& identity = creator.logic->lastIdentity;
    EXPECT_EQ(identity.controllerModel, 3);
    EXPECT_EQ(identity.controllerType, 0);
    EXPECT_EQ(identity.boardVersion, 0);
    EXPECT_EQ(identity.cylinderCapability, 4);
    EXPECT_TRUE(model.IsInitialized());

    // One Process and one RefreshAllParams bring the logic's count to 2. The count runs from the
    // creation of the logic, so a cycle added inside Initialize would change it too.
    model.Process();
    model.RefreshAllParams();
    EXPECT_EQ(creator.logic->Count("Process"), 2);
    // Offline there is nothing to read live.
    EXPECT_FALSE(model.RequestLiveData());
}

TEST(V2Offline, WorksWithoutALogicWhereTheLogicIsNotNeeded) {
    TVark_v2 model(nullptr, "");
    model.Initialize(nullptr);
    EXPECT_EQ(model.GetControllerLogic(), nullptr);
    model.Process();
    EXPECT_FALSE(model.PollLiveDataSync());
    TSerializacjaDanych stream;
    // Loading and saving treat the lack of a logic differently: loading reports false, while
    // saving throws, so a caller that saves has to be ready for the exception.
    EXPECT_FALSE(model.LoadSettings(stream));
    EXPECT_THROW(model.SaveSettings(stream), Exception);
    // Without a logic the write gate never opens.
    const double before = Scalar(model, 105).GetValue();
    Scalar(model, 105).SetValue(50);
    model.Process();
    model.Process();
    EXPECT_EQ(Scalar(model, 105).GetValue(), before);
}

TEST(V2Offline, WritesWaitForTheGateAndAreConfirmedWithoutTraffic) {
    FakeLogicCreator creator;
    TVark_v2 model(nullptr, "");
    model.Initialize(nullptr);
    Outcomes outcomes;
    // Request 0x0F carries parameter 105, so the outcomes counted here are those of the writes to
    // 105 below.
    outcomes.Attach(*model.GetRequest({0x0F, std::nullopt}));

    // Before writing is allowed a settings write fails at the gate and rolls back.
    model.Process();
    // The value is read after a cycle, so it is the one the model shows at rest and the one a
    // rollback has to bring back.
    const double before = Scalar(model, 105).GetValue();
    Scalar(model, 105).SetValue(50);
    model.Process();
    model.Process();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(Scalar(model, 105).GetValue(), before);

    // The live switching request is never held back.
    Scalar(model, 172).SetValue(1);
    model.Process();
    model.Process();
    EXPECT_EQ(Scalar(model, 172).GetValue(), 1.0);

    // Despite its name, this call opens the write gate: the same write of 50 that failed above now
    // succeeds.
    model.GetMainQueue().SetRefuseResult();
    Scalar(model, 105).SetValue(50);
    model.Process();
    model.Process();
    EXPECT_EQ(outcomes.succeeded, 1);
    // Success without a send is the offline case: the write is confirmed although nothing went
    // out, and 50 stays as the value.
    EXPECT_EQ(outcomes.sent, 0);
    EXPECT_EQ(Scalar(model, 105).GetValue(), 50.0);
}

// A model on the in-memory port, answered by the simulated controller, with a scripted logic.
class V2Connected : public V2SimulatedLink {};

TEST_F(V2Connected, InitialisedWithTheLinkUpShowsNoOfflineIdentity) {
    EXPECT_EQ(Logic().Count("ApplyIdentityRecord"), 0);
    EXPECT_TRUE(model->IsConnected());
}

TEST_F(V2Connected, ReadSettingsTellsWhetherTheImageArrived) {
    // The read blocks until it is decided, so the frame and the answer can be checked right after
    // it. The last byte of the frame is the sum of those before it: F0 + 0C + 00 = FC.
    EXPECT_TRUE(model->ReadSettings());
    ASSERT_EQ(Wire().size(), 1u);
    EXPECT_EQ(Wire()[0], (TBytes{0xF0, 0x0C, 0x00, 0xFC}));
    EXPECT_EQ(model->GetSettingsReadPacket()->GetAnswerPayload(), sim.Image());

    // A controller that stays silent: four sends, then false; the parameters keep their values.
    port->ClearLog();
    sim.SetSilent(true);
    // A value placed by hand and decoded by the cycle. If the failed read below touched the
    // parameters, the 9 would be lost.
    Hard(*model, 41).SetByte(0, 9);
    model->Process();
    EXPECT_FALSE(model->ReadSettings());
    EXPECT_EQ(Wire().size(), 4u);
    EXPECT_EQ(Scalar(*model, 41).GetValue(), 9.0);

    // The last good answer does not make a later failure look like success.
    sim.AnswerNormally();
    // The controller answers again but with a bad checksum, so this failure comes from a rejected
    // answer and not from silence. The packet has already held a good image from the first read,
    // which must not count for this one.
    sim.SetWrongSum(true);
    EXPECT_FALSE(model->ReadSettings());
}

TEST(V2ReadSettings, OfflineReadSendsNothingAndIsNoSuccess) {
    TVark_v2 model(nullptr, "");
    model.Initialize(nullptr);
    EXPECT_FALSE(model.ReadSettings());
}

TEST_F(V2Connected, LiveReadIsRefusedWhileTheMainQueueWorksOrAFirmwareUpdateRuns) {
    Scalar(*model, 105).SetValue(50); // a write waits in the main queue
    EXPECT_FALSE(model->RequestLiveData());
    EXPECT_FALSE(model->GetSecondQueue().HasPendingPackets());
    // Emptying the main queue removes the first reason for refusal, so the next one can only come
    // from the running firmware update.
    model->GetMainQueue().ClearAll();

    Logic().firmwareUpdateRunning = true;
    EXPECT_FALSE(model->RequestLiveData());
    EXPECT_FALSE(model->GetSecondQueue().HasPendingPackets());

    Logic().firmwareUpdateRunning = false;
    EXPECT_TRUE(model->RequestLiveData());
    EXPECT_TRUE(model->GetSecondQueue().HasPendingPackets());
    // The busy state of the model is the main queue's only.
    model->ProcessQueues();
    EXPECT_FALSE(model->IsBusy());
    // The timer and the cycles are turned by hand here. The limit of 100 rounds makes a queue that
    // never drains fail the checks below instead of hanging the test.
    for (int i = 0; i < 100 && model->GetSecondQueue().HasPendingPackets(); ++i) {
        port->OnTimer();
        model->Process();
    }
    EXPECT_EQ(Wire().back(), (TBytes{0xF0, 0x01, 0x01, 0xF2}));
    EXPECT_EQ(model->GetLiveDataPacket()->GetAnswerPayload(), sim.LiveBlock());
}

TEST_F(V2Connected, PollWithoutAFirmwareUpdateSendsNothing) {
    Logic().liveDataUpdated = true;
    // The result is the logic's own flag, set one line above. It is asked exactly once, so outside
    // a firmware update the poll neither waits nor repeats.
    EXPECT_TRUE(model->PollLiveDataSync());
    EXPECT_TRUE(Wire().empty());
    EXPECT_EQ(Logic().Count("IsLiveDataUpdated"), 1);
}

TEST_F(V2Connected, FactorySettingsAreRefusedInUpdateOnlyModeAndBeforeWritingIsAllowed) {
    Logic().updateOnlyMode = true;
    EXPECT_FALSE(model->RestoreFactorySettings());
    EXPECT_TRUE(Wire().empty());

    // With update-only mode off and the gate still closed, the closed gate alone explains this
    // refusal.
    Logic().updateOnlyMode = false;
    EXPECT_FALSE(model->RestoreFactorySettings());
    EXPECT_TRUE(Wire().empty());

    model->GetMainQueue().SetRefuseResult();
    EXPECT_TRUE(model->RestoreFactorySettings());
    ASSERT_EQ(Wire().size(), 1u);
    // The command has no payload. Its checksum keeps only the low byte of the sum: F0 + 26 = 116
    // hex, sent as 16.
    EXPECT_EQ(Wire()[0], (TBytes{0xF0, 0x26, 0x16}));
}

TEST_F(V2Connected, DisconnectRollsBackTheWritesWaiting) {
    Outcomes outcomes[3];
    // Three settings that travel in three different requests, so the disconnect has to fail each
    // waiting write and not just the first in the queue.
    const TOwnRequestV2 requests[] = {{0x0F, std::nullopt}, {0x2B, std::nullopt}, {0x23, std::nullopt}};
    for (int i = 0; i < 3; ++i) {
        outcomes[i].Attach(*model->GetRequest(requests[i]));
    }
    model->Process();
    const double before[] = {Scalar(*model, 105).GetValue(), Scalar(*model, 106).GetValue(),
                             Scalar(*model, 110).GetValue()};
    Scalar(*model, 105).SetValue(50);
    Scalar(*model, 106).SetValue(1.5);
    Scalar(*model, 110).SetValue(100);

    // False is the expected result even though the link does end, as IsConnected shows below; it
    // must not be read as a failed disconnect.
    EXPECT_FALSE(model->Disconnect());
    for (const Outcomes& outcome : outcomes) {
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.sent, 0);
    }
    EXPECT_EQ(Logic().Count("ClearFirmwareUpdateAvailable"), 1);
    EXPECT_FALSE(model->IsConnected());
    // The old values are checked after one more cycle, which also runs with the link already down.
    model->Process();
    EXPECT_EQ(Scalar(*model, 105).GetValue(), before[0]);
    EXPECT_EQ(Scalar(*model, 106).GetValue(), before[1]);
    EXPECT_EQ(Scalar(*model, 110).GetValue(), before[2]);
    // Guards the test itself: if 105 had started at 50, the rollback check would pass without any
    // rollback.
    EXPECT_NE(before[0], 50.0);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(V2Connected, DisconnectEndsTheWriteInFlight) {
    Outcomes outcome;
    outcome.Attach(*model->GetRequest({0x0F, std::nullopt}));
    model->Process();
    const double before = Scalar(*model, 105).GetValue();
    model->GetMainQueue().SetRefuseResult(); // writing allowed
    // Silence keeps the write in flight. An answer could complete it before the disconnect, and
    // the lock checked below would be gone.
    sim.SetSilent(true);
    Scalar(*model, 105).SetValue(50);
    model->Process(); // the write goes out and waits for its answer
    ASSERT_EQ(outcome.sent, 1);
    ASSERT_TRUE(Hard(*model, 105).IsLocked());

    EXPECT_FALSE(model->Disconnect());
    EXPECT_EQ(outcome.failed, 1);
    // Both the lock and the pending mark have to fall with the failed write; the parameter then
    // shows its old value after the next cycle.
    EXPECT_FALSE(Hard(*model, 105).IsLocked());
    EXPECT_FALSE(Hard(*model, 105).IsWritePending());
    model->Process();
    EXPECT_EQ(Scalar(*model, 105).GetValue(), before);
}

TEST_F(V2Connected, LoadingRecordsWithTheLinkUpSendsTheSettings) {
    TSerializacjaDanych records;
    model->SaveParamsByNumber(records, {105});
    // Saving leaves the stream at its end, so it has to be rewound before the records can be read
    // back.
    records.SetPosition(0);
    EXPECT_TRUE(model->LoadParams(records));
    EXPECT_EQ(Logic().Count("SendSettings"), 1);

    // The logic reports loading as a number, which the model turns into a yes or no: 0 is success,
    // 4 is a failure.
    Logic().loadSettingsResult = 4;
    EXPECT_FALSE(model->LoadSettings(records));
    Logic().loadSettingsResult = 0;
    EXPECT_TRUE(model->LoadSettings(records));
}

// The test parameter is the payload length in bytes.
class V2BootloaderAnswer : public testing::TestWithParam<std::size_t> {};

TEST_P(V2BootloaderAnswer, OnlyFifteenBytesFillTheBootloaderGroup) {
    TVark_v2 model(nullptr, "");
    model.Initialize(nullptr);
    TBytes payload;
    // Each byte holds its index plus one, so an expected value names its source: 10 in parameter
    // 45 comes from byte 9, and 14 in parameter 58 from byte 13.
    for (std::size_t i = 0; i < GetParam(); ++i) {
        payload.push_back(static_cast<std::uint8_t>(i + 1));
    }
    if (payload.size() > 5) {
        payload[4] = 0x07; // year 2024, high byte first
        payload[5] = 0xE8;
    }
    // The framed answer is put straight into the packet, so no port is needed; the following cycle
    // spreads it over the parameters.
    model.GetBootloaderInfoPacket()->SetAnswer(Sim::AnswerFrame(0xF0, 0x08, payload));
    model.Process();

    const bool taken = GetParam() == 15;
    EXPECT_EQ(Scalar(model, 56).GetValue(), taken ? 1.0 : 0.0);
    EXPECT_EQ(Scalar(model, 52).GetValue(), taken ? 3.0 : 0.0);
    // Bytes 4 and 5 together: 0x07 * 256 + 0xE8 = 1792 + 232 = 2024.
    EXPECT_EQ(Scalar(model, 50).GetValue(), taken ? 2024.0 : 0.0);
    EXPECT_EQ(Scalar(model, 45).GetValue(), taken ? 10.0 : 0.0);
    EXPECT_EQ(Scalar(model, 48).GetValue(), taken ? 13.0 : 0.0);
    EXPECT_EQ(Scalar(model, 58).GetValue(), taken ? 14.0 : 0.0);
    // Byte 14 reaches nothing; the firmware group is not touched.
    EXPECT_EQ(Scalar(model, 41).GetValue(), 0.0);
}

// The accepted length and its two neighbours: an answer that is one byte too long is dropped
// whole, just like one that is too short.
INSTANTIATE_TEST_SUITE_P(Lengths, V2BootloaderAnswer, testing::Values(14u, 15u, 16u));

// The temporary stream closes at the end of its statement, so the content is on disk before the
// path is returned. The file lives only as long as the caller's directory.
std::string WriteLanguageFile(const QTemporaryDir& dir, const std::string& name, const std::string& content) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path) << content;
    return path;
}

TEST(V2Language, SensorOptionOneNamesTheSensorInTheLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TVark_v2 model(nullptr, WriteLanguageFile(dir, "pl.lng", "ParCustom1=czujnik\n"));
    auto& reducer = Object<TAVirtualVarkParamWithString>(model, 161);
    auto& gas = Object<TAVirtualVarkParamWithString>(model, 162);
    // The option texts are not filled by the constructor, although it already has the language
    // file; Initialize does that.
    EXPECT_EQ(reducer.GetTextForValue(1), "???");

    model.Initialize(nullptr);
    EXPECT_EQ(reducer.GetTextForValue(1), "KUV-F czujnik");
    EXPECT_EQ(gas.GetTextForValue(1), "KUV-G czujnik");
    EXPECT_EQ(reducer.GetTextForValue(0), "KUV-A");

    // The new file lacks ParCustom1, so the sensor name falls back to the key with an error note.
    // The texts change without a second Initialize, and parameter 177 proves that the file was
    // read.
    model.SetLanguageFile(WriteLanguageFile(dir, "en.lng", "ParCustom2_No=No\n"));
    EXPECT_EQ(reducer.GetTextForValue(1), "KUV-F ParCustom1 -Err in transl.");
    EXPECT_EQ(gas.GetTextForValue(1), "KUV-G ParCustom1 -Err in transl.");
    EXPECT_EQ(Object<TAVirtualVarkParamWithString>(model, 177).GetTextForValue(0), "No");
}

TEST(V2Demo, HeaderIsTheShortStringOfWidthThirty) {
    TVark_v2 model(nullptr, "");
    TSerializacjaDanych out;
    model.SaveDemoData(out);
    // One length byte plus the fixed width of 30. The text takes 17 of those, which leaves 13 zero
    // bytes of padding.
    ASSERT_EQ(out.GetSize(), 31);
    std::vector<std::uint8_t> bytes(31);
    out.SetPosition(0);
    out.ReadBuffer(bytes.data(), 31);
    std::vector<std::uint8_t> expected{17};
    for (const char c : std::string("UstawieniaDemo_v2")) {
        expected.push_back(static_cast<std::uint8_t>(c));
    }
    expected.resize(31, 0);
    EXPECT_EQ(bytes, expected);

    // A header with no records after it is a valid, empty set.
    out.SetPosition(0);
    EXPECT_TRUE(model.LoadDemoData(out));
}

TEST(V2Demo, RecordsAfterTheHeaderLoadOnlyUnderTheRightHeader) {
    TVark_v2 source(nullptr, "");
    // Without the open gate the 50 would be rolled back and the saved record would carry the old
    // value.
    source.GetMainQueue().SetRefuseResult();
    Scalar(source, 105).SetValue(50);
    source.Process();
    source.Process();

    TSerializacjaDanych good;
    source.SaveDemoData(good);
    source.SaveParamsByNumber(good, {105});
    TSerializacjaDanych other;
    // Only the last character differs and the width is the same, so the refusal has to come from
    // comparing the text.
    other.WriteShortString("UstawieniaDemo_v3", 30);
    source.SaveParamsByNumber(other, {105});

    TVark_v2 target(nullptr, "");
    target.Process();
    const double before = Scalar(target, 105).GetValue();
    ASSERT_NE(before, 50.0);
    other.SetPosition(0);
    EXPECT_FALSE(target.LoadDemoData(other));
    // The refused load has consumed the 31 header bytes and stopped there, before the record.
    EXPECT_EQ(other.GetPosition(), 31);
    target.Process();
    EXPECT_EQ(Scalar(target, 105).GetValue(), before);

    good.SetPosition(0);
    EXPECT_TRUE(target.LoadDemoData(good));
    target.Process();
    EXPECT_EQ(Scalar(target, 105).GetValue(), 50.0);

    // A header followed by a corrupt record loads nothing and says so.
    TSerializacjaDanych corrupt;
    // The header is right here, so the refusal comes from the record: a known parameter number
    // followed by a negative field.
    source.SaveDemoData(corrupt);
    corrupt.WriteInt32(105);
    corrupt.WriteInt32(-4);
    corrupt.SetPosition(0);
    EXPECT_FALSE(target.LoadDemoData(corrupt));
}

} // namespace
