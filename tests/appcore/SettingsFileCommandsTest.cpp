// Loading and saving controller settings files and restoring the factory settings, as the
// application does them: every load outcome with its message, the other-hardware dialogue
// (asked once when connected, adopted offline), a save that is refused or cannot be written
// (the old file stays), and a factory reset that is declined, confirmed or not confirmed by
// the controller. The files are small fixtures written by an offline model.

#include "ApplicationRig.h"

#include "KontrolerVark_v2TestRig.h"
#include "MessageBoxFlags.h"
#include "PtySimulator.h"
#include "RunEventsUntil.h"
#include "TSerializacjaDanych.h"
#include "TVark_v2.h"
#include "UnreadableFiles.h"

#include <QFile>

#include <chrono>

namespace application {
namespace {

constexpr int kReducerThreshold = 105;
constexpr std::size_t kReducerThresholdAt = 339 + 14;
constexpr std::size_t kVersionByte = 62;
constexpr std::uint8_t kFactoryRequest = 0x26;
constexpr std::uint8_t kSettingsWrite = 0x1A;

/// A settings file written by an offline model of this identity holding the threshold.
TBytes FixtureFor(const THardwareIdentityRecord& identity, double threshold) {
    TVark_v2 source(nullptr, "");
    source.Initialize(nullptr);
    LogicOf(source).ApplyIdentityRecord(identity);
    ScalarOf(source, kReducerThreshold).SetValue(threshold);
    TSerializacjaDanych out;
    LogicOf(source).SaveSettings(out);
    return StreamContent(out);
}

/// The other-hardware fixture: a controller model of variant 4.
TBytes ForeignFile() {
    return FixtureFor({5, 0, 0, 4}, 60);
}

class SettingsFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(rig.Start().endNow); }

    std::string Path(const char* name) const { return rig.folder.filePath(name).toStdString(); }
    std::string Write(const char* name, const TBytes& bytes) const {
        QFile file(QString::fromStdString(Path(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return Path(name);
    }
    static QByteArray Read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    [[nodiscard]] double Threshold() const {
        return ScalarOf(*rig.app->GetModel(), kReducerThreshold).GetValue();
    }

    ApplicationRig rig{Time::Fake};
};

struct LoadCase {
    const char* name;
    std::function<TBytes(const TBytes& own)> file; // none: the file does not exist
    std::vector<std::string> boxes;
    bool loaded;
};

class OfflineLoad : public SettingsFiles, public testing::WithParamInterface<LoadCase> {};

TEST_P(OfflineLoad, ReportsItsOutcomeAndChangesTheModelOnlyWhenLoaded) {
    // The program's own file, with another threshold than the model holds now.
    ScalarOf(*rig.app->GetModel(), kReducerThreshold).SetValue(60);
    (void)rig.app->SaveSettingsFile(Path("own.ust"));
    ScalarOf(*rig.app->GetModel(), kReducerThreshold).SetValue(40);
    const QByteArray saved = Read(Path("own.ust"));
    const TBytes own(saved.begin(), saved.end());
    ASSERT_FALSE(own.empty());
    const std::string path = GetParam().file ? Write("load.ust", GetParam().file(own)) : Path("missing.ust");
    const int binds = rig.brand->Count("SetVirtualVark");

    rig.app->LoadSettingsFile(path);

    EXPECT_EQ(rig.BoxKeys(), GetParam().boxes);
    EXPECT_NEAR(Threshold(), GetParam().loaded ? 60 : 40, 1);
    EXPECT_EQ(rig.brand->Count("SetVirtualVark") - binds, GetParam().loaded ? 1 : 0)
        << "bound again after a load";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OfflineLoad,
    testing::Values(LoadCase{"Missing", nullptr, {"806"}, false},
                    LoadCase{"NotASettingsFile",
                             [](const TBytes&) {
                                 return TBytes{'n', 'o', 'p', 'e'};
                             },
                             {"90_V2"},
                             false},
                    // Cut inside the open-loop map: the last four bytes of a file of
                    // generation 8 or later may be missing, as older programs wrote them.
                    LoadCase{"CutShort",
                             [](const TBytes& own) { return TBytes(own.begin(), own.end() - 100); },
                             {"90_V2"},
                             false},
                    LoadCase{"NewerVersion",
                             [](const TBytes& own) {
                                 TBytes newer = own;
                                 newer.at(kVersionByte) = 99;
                                 return newer;
                             },
                             {"90_V4"},
                             false},
                    LoadCase{"Own", [](const TBytes& own) { return own; }, {}, true},
                    LoadCase{
                        "OtherHardwareIsAdopted", [](const TBytes&) { return ForeignFile(); }, {}, true}),
    [](const testing::TestParamInfo<LoadCase>& row) { return std::string(row.param.name); });

TEST_F(SettingsFiles, AnythingButARegularFileWithinItsBoundIsRefusedWithItsReasonAndChangesNothing) {
    ScalarOf(*rig.app->GetModel(), kReducerThreshold).SetValue(40);
    const int binds = rig.brand->Count("SetVirtualVark");
    const UnreadableFiles files(TKontrolerVark_v2::kMaxSettingsFileSize, ".ust");
    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        rig.presenter->boxes.clear();
        rig.app->LoadSettingsFile(c.path);
        ASSERT_EQ(rig.BoxKeys(), std::vector<std::string>{FileRefusalKey(c.refusal)});
        EXPECT_NE(rig.presenter->boxes[0].text.find(c.path), std::string::npos) << "the box names the file";
        EXPECT_NEAR(Threshold(), 40, 1);
    }
    EXPECT_FALSE(files.Rescued()) << "the load waited on the pipe";
    EXPECT_EQ(rig.brand->Count("SetVirtualVark"), binds);
}

TEST_F(SettingsFiles, OfflineTheModelTakesTheFilesHardware) {
    rig.brand->bindReasons.clear();
    rig.app->LoadSettingsFile(Write("foreign.ust", ForeignFile()));
    EXPECT_TRUE(rig.presenter->boxes.empty()) << "nothing to ask without a controller";
    EXPECT_EQ(ScalarOf(*rig.app->GetModel(), 30).GetValue(), 5);
    // The windows keep their views and draw the file's values, once; an edit on its way is
    // dropped for them.
    EXPECT_EQ(rig.brand->bindReasons, std::vector<TBindReason>{TBindReason::SettingsLoaded});
}

TEST_F(SettingsFiles, ASaveOntoAReadOnlyFileSays804AndLeavesTheOldFile) {
    const std::string path = Write("old.ust", {'o', 'l', 'd'});
    QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner);
    (void)rig.app->SaveSettingsFile(path);
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"804"});
    EXPECT_NE(rig.presenter->boxes.at(0).text.find("[804_2]"), std::string::npos) << "the reason is given";
    EXPECT_EQ(Read(path), QByteArray("old"));
}

TEST_F(SettingsFiles, OfflineFactoryResetAsksAndAppliesTheProgramsDefaults) {
    TAVirtualVarkScalarParam& threshold = ScalarOf(*rig.app->GetModel(), kReducerThreshold);
    threshold.SetValue(77);
    rig.presenter->Answer(IDNO);
    rig.app->RestoreFactorySettings();
    EXPECT_NEAR(threshold.GetValue(), 77, 1) << "No changes nothing";

    rig.presenter->Answer(IDYES);
    const int refreshes = rig.brand->Count("Process");
    rig.app->RestoreFactorySettings();
    EXPECT_EQ(rig.BoxKeys(), (std::vector<std::string>{"92_V1", "92_V1"}));
    EXPECT_NE(threshold.GetValue(), 77);
    EXPECT_GT(rig.brand->Count("Process"), refreshes);
}

// A controller on the line of a real serial port (a pseudo-terminal), in real, bounded time:
// the blocking exchanges of a load, a save and a reset wait for it as they would for a car.
class ConnectedSettingsFiles : public testing::Test {
protected:
    ConnectedSettingsFiles() {
        rig.rs232->SetPortName(pty.SlavePath());
        controller.AnswerOnlyOnTry(3);
    }
    void SetUp() override {
        ASSERT_FALSE(rig.Start().endNow);
        rig.app->Connect();
        rig.app->Process();
        controller.AnswerNormally();
        ASSERT_TRUE(rig.app->GetModel() && rig.app->GetModel()->IsConnected());
        LogicOf(*rig.app->GetModel()).AllowWriting();
        Settle();
        rig.presenter->boxes.clear();
        controller.ClearRequests();
    }
    /// The program's events and ticks until the model has nothing left to send.
    void Settle() {
        ASSERT_TRUE(RunEventsUntil(
            [this] {
                const std::shared_ptr<TVark_v2> model = rig.app->GetModel();
                return !model->GetMainQueue().HasPendingPackets() &&
                       !model->GetSecondQueue().HasPendingPackets();
            },
            [this] { rig.app->Process(); }, std::chrono::milliseconds(8000), 5));
    }
    std::string Write(const char* name, const TBytes& bytes) const {
        const std::string path = rig.folder.filePath(name).toStdString();
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
    [[nodiscard]] double Threshold() const {
        return ScalarOf(*rig.app->GetModel(), kReducerThreshold).GetValue();
    }
    [[nodiscard]] int Frames(std::uint8_t command) const {
        int count = 0;
        for (const TBytes& frame : controller.Requests()) {
            count += frame.size() > 1 && frame[1] == command ? 1 : 0;
        }
        return count;
    }
    /// The program's events and ticks until done; false when patience ran out.
    bool RunUntil(const std::function<bool()>& done) {
        return RunEventsUntil(
            done, [this] { rig.app->Process(); }, std::chrono::milliseconds(10000), 5);
    }

    SimulatedVarkV2 controller;
    PtySimulator pty{controller};
    ApplicationRig rig{Time::Real};
};

TEST_F(ConnectedSettingsFiles, OtherHardwareIsAskedOnceAndNoSendsNothing) {
    const std::string path = Write("foreign.ust", ForeignFile());
    const double before = Threshold();
    rig.presenter->Answer(IDNO);
    rig.app->LoadSettingsFile(path);
    Settle();
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"90_V3"});
    EXPECT_EQ(rig.presenter->boxes.at(0).flags & MB_YESNO, MB_YESNO);
    EXPECT_EQ(Frames(kFactoryRequest) + Frames(kSettingsWrite), 0);
    EXPECT_EQ(Threshold(), before);
}

TEST_F(ConnectedSettingsFiles, YesLoadsTheFileIntoTheControllerOnce) {
    const std::string path = Write("foreign.ust", ForeignFile());
    rig.presenter->Answer(IDYES);
    rig.app->LoadSettingsFile(path);
    Settle();
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"90_V3"});
    EXPECT_EQ(Frames(kSettingsWrite), 1);
    EXPECT_NEAR(Threshold(), 60, 1);

    // The permission was used up: the next load asks again.
    rig.presenter->Answer(IDNO);
    rig.app->LoadSettingsFile(path);
    EXPECT_EQ(rig.BoxKeys(), (std::vector<std::string>{"90_V3", "90_V3"}));
}

// An upload the controller never confirms comes after the factory reset: the windows show
// the factory settings read back from the controller, the message says the file was not
// written, and the file dialog opens on the same file at once.
TEST_F(ConnectedSettingsFiles, AnUploadNeverConfirmedShowsTheFactorySettingsAndOffersTheFileAgain) {
    const std::string path = Write("file.ust", FixtureFor({1, 0, 11, 4}, 60));
    controller.SetDeafTo(kSettingsWrite);
    rig.app->LoadSettingsFile(path);
    ASSERT_TRUE(RunUntil([this] { return rig.brand->Count("LoadSettingsFileWithDialog") > 0; }));

    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"90_V5"}) << "the link stays up";
    EXPECT_TRUE(rig.app->GetModel()->IsConnected());
    EXPECT_EQ(Frames(kFactoryRequest), 1);
    EXPECT_GE(Frames(kSettingsWrite), 1);
    EXPECT_EQ(controller.Settings(), controller.FactorySettings());
    EXPECT_EQ(rig.app->GetModel()->GetHardParam(kReducerThreshold)->GetByte(0),
              controller.ImageByte(kReducerThresholdAt));
    EXPECT_GT(std::abs(Threshold() - 60), 1) << "not the file's value";
    EXPECT_EQ(rig.app->GetSettingsFileToRetry(), path);
    EXPECT_EQ(rig.brand->Count("LoadSettingsFileWithDialog"), 1);
}

// The cable pulled between the factory reset and the upload: the loss is reported, and the
// values the windows show are marked as not read from the controller.
TEST_F(ConnectedSettingsFiles, ACablePulledBeforeTheUploadMarksTheValuesNotRead) {
    const std::string path = Write("file.ust", FixtureFor({1, 0, 11, 4}, 60));
    rig.app->LoadSettingsFile(path);
    ASSERT_EQ(Frames(kFactoryRequest), 1);
    ASSERT_EQ(Frames(kSettingsWrite), 0) << "the upload goes in a later tick";
    pty.PullCable();
    ASSERT_TRUE(RunUntil([this] {
        const std::vector<std::string> keys = rig.BoxKeys();
        return std::find(keys.begin(), keys.end(), "90_V7") != keys.end();
    }));

    const std::vector<std::string> keys = rig.BoxKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "801"), keys.end());
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "90_V7"), 1);
    EXPECT_FALSE(rig.app->GetModel()->IsConnected());
    EXPECT_TRUE(LogicOf(*rig.app->GetModel()).AreSettingsNotRead());
    EXPECT_EQ(controller.Settings(), controller.FactorySettings());
    EXPECT_EQ(rig.app->GetSettingsFileToRetry(), path);
    EXPECT_EQ(rig.brand->Count("LoadSettingsFileWithDialog"), 0) << "nothing to load into";
}

// A controller that does not answer the factory settings every load starts from is named as
// the reason, not the file.
TEST_F(ConnectedSettingsFiles, ALoadTheControllerDoesNotAnswerSaysSoAndSendsNoSettings) {
    const std::string path = Write("file.ust", FixtureFor({1, 0, 11, 4}, 60));
    controller.SetSilent(true);
    rig.app->LoadSettingsFile(path);
    const std::vector<std::string> keys = rig.BoxKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "90_V6"), keys.end());
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "90_V2"), keys.end());
    EXPECT_EQ(Frames(kSettingsWrite), 0);
}

TEST_F(ConnectedSettingsFiles, ASaveThatCannotReadTheControllerSays804WithTheReason) {
    const std::string path = Write("old.ust", {'o', 'l', 'd'});
    controller.SetSilent(true);
    (void)rig.app->SaveSettingsFile(path);
    // The silent controller is also reported lost ("801") while the save waits for it.
    ASSERT_FALSE(rig.presenter->boxes.empty());
    EXPECT_EQ(rig.BoxKeys().back(), "804");
    EXPECT_NE(rig.presenter->boxes.back().text.find("[804_1]"), std::string::npos);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
}

TEST_F(ConnectedSettingsFiles, FactoryResetIsRequestedOnlyOnYesAndAFailureIsSaid) {
    rig.presenter->Answer(IDNO);
    rig.app->RestoreFactorySettings();
    EXPECT_EQ(Frames(kFactoryRequest), 0);

    rig.presenter->Answer(IDYES);
    rig.app->RestoreFactorySettings();
    EXPECT_EQ(Frames(kFactoryRequest), 1);
    EXPECT_EQ(rig.BoxKeys(), (std::vector<std::string>{"92_V1", "92_V1"}));

    controller.SetSilent(true);
    rig.presenter->Answer(IDYES);
    const int refreshes = rig.brand->Count("Process");
    rig.app->RestoreFactorySettings();
    EXPECT_EQ(rig.BoxKeys().back(), "92_V2") << "after the link loss the silence caused";
    EXPECT_GT(rig.brand->Count("Process"), refreshes) << "the windows show what the model holds";
}

} // namespace
} // namespace application
