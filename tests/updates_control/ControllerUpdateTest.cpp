// The controller update as the window drives it, against the simulated controller on the
// in-memory port and fake time: the backups and questions before the upload, the check that
// the controller came back with the new firmware, the settings written back afterwards, and
// how every interruption ends with the backups kept and a second try from the bootloader
// completing.

#include "ControllerUpdateRig.h"
#include "Exception.h"
#include "FailingWatchdogLogic.h"
#include "TVark_v8.h"

#include <QDir>

namespace {

using namespace updaterig;

class ControllerUpdate : public ControllerUpdateRig {
protected:
    using ControllerUpdateRig::ControllerUpdateRig;
};

TEST_F(ControllerUpdate, AConnectedControllerIsUpdatedWithItsSettingsKept) {
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    ChangeSettings();
    ConnectNow();
    ASSERT_EQ(update->Packages().GetCount(), 1U);
    sim.ExpectFirmware(fields.image.size(), 2, 7);
    presenter->Answer(kYes); // back the settings up
    ASSERT_TRUE(update->StartUpdate(0));
    EXPECT_FALSE(app->processing);
    EXPECT_TRUE(BackupsExist());
    RunUpdate();
    EXPECT_EQ(sim.CapturedImage(), fields.image);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_3"}));
    EXPECT_TRUE(app->processing);
    EXPECT_DOUBLE_EQ(Value(41), 2);
    EXPECT_DOUBLE_EQ(Value(42), 7);
    RunApplication(500);
    EXPECT_TRUE(SettingsKept()) << "the backup went back into the controller";
    EXPECT_EQ(app->settingsLoaded, 1) << "every window shows the settings written back";
    EXPECT_FALSE(BackupsExist());
}

TEST_F(ControllerUpdate, WithoutASettingsBackupTheFactorySettingsAreRestored) {
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    ConnectNow();
    const std::size_t before = sim.Requests().size();
    ASSERT_NO_FATAL_FAILURE(UpdateThatTakes(fields, kNo));
    EXPECT_EQ(app->settingsLoaded, 1) << "every window shows the whole settings written, as after a file";
    const std::vector<TBytes> heard = sim.Requests();
    EXPECT_TRUE(std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end(),
                            [](const TBytes& f) { return f.size() == 3 && f[1] == 0x26; }))
        << "the factory settings were asked for";
    EXPECT_EQ(sim.Settings(), sim.FactorySettings());
    EXPECT_FALSE(BackupsExist());
}

// An update that did not take: the controller is back with the firmware it ran before,
// its settings as they were. Nothing is written into it at the reconnection, neither the
// backup nor the factory settings, and both backups stay for the next try, as the failure's
// box says; the next try that takes writes them back as always.
enum class TNotTaken { SegmentsRefused, OldFirmwareRestarted, SameVersionOfAnotherBuildRestarted };

struct NotTakenCase {
    const char* what;
    int generation;
    int answer;
    TNotTaken how;
};

void PrintTo(const NotTakenCase& c, std::ostream* os) {
    *os << c.what;
}

bool IsFactoryRequest(const TBytes& frame) {
    return frame.size() == 3 && frame[1] == 0x26;
}

// The factory settings, the clear of a learnt 3D map, of the adaptation and of the error flags,
// or a settings upload: nothing a controller whose update did not take may be sent.
bool WritesSettings(const TBytes& frame) {
    return frame.size() >= 2 && frame[0] == 0xF0 &&
           (frame[1] == 0x26 || frame[1] == 0x2A || frame[1] == 0x4F || frame[1] == 0x10 || frame[1] == 0x1A);
}

class NotTaken : public ControllerUpdate, public testing::WithParamInterface<NotTakenCase> {
protected:
    NotTaken() : ControllerUpdate(GetParam().generation) {}

    [[nodiscard]] std::vector<TBytes> HeardSince(std::size_t from) const {
        const std::vector<TBytes> heard = sim.Requests();
        return {heard.begin() + static_cast<std::ptrdiff_t>(std::min(from, heard.size())), heard.end()};
    }
};

TEST_P(NotTaken, WritesNothingAtTheReconnectionAndKeepsBothBackups) {
    const NotTakenCase& c = GetParam();
    // Firmware 8.9 updated to 8.12, or 2.5 to 2.7; or 8.12 built in 2010 to the 8.12 built in
    // 2017.
    const bool eight = c.generation == 8;
    const bool sameVersion = c.how == TNotTaken::SameVersionOfAnotherBuildRestarted;
    if (eight) {
        sim.SetImageByte(1, sameVersion ? 12 : 9);
        sim.SetImageBytes(4, {0x07, 0xDA});
    } else {
        ChangeSettings();
    }
    FirmwareObjectFields fields = ImageFields(eight ? 8 : 2, eight ? 12 : 7);
    fields.year = 2017;
    AddPackage(fields);
    ConnectNow();
    const TBytes settings = sim.Settings();
    if (c.how == TNotTaken::SegmentsRefused) {
        sim.ScriptSegmentAnswers({0x01, 0x01, 0x01, 0x01});
    } else if (sameVersion) {
        // Every segment taken; the controller starts the 8.12 it had, built in 2010.
        sim.ExpectFirmware(fields.image.size(), 8, 12);
    } else {
        // Every segment taken, yet the bootloader starts the application it had.
        onAnswered = [this](const TBytes&) {
            if (sim.InBootloader() && sim.SegmentsHeard() == 3) {
                sim.RestartOldApplication();
            }
        };
    }
    presenter->Answer(c.answer);
    const std::size_t atStart = sim.Requests().size();
    ASSERT_TRUE(update->StartUpdate(0));
    RunUpdate();
    RunApplication(100);
    ASSERT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    // Each box says what is true for this controller and this answer.
    EXPECT_EQ(presenter->boxes[0].text.find("Upd_FactoryClearsMaps") != std::string::npos, eight);
    const std::string& failure = presenter->boxes[1].text;
    EXPECT_NE(failure.find(c.answer == kYes ? "Upd_KeptBackup" : "Upd_KeptIdentity"), std::string::npos)
        << failure;
    EXPECT_EQ(failure.find(c.answer == kYes ? "Upd_KeptIdentity" : "Upd_KeptBackup"), std::string::npos)
        << failure;
    EXPECT_EQ(failure.find("Upd_FactoryClearsMaps") != std::string::npos, eight && c.answer == kNo)
        << failure;
    {
        const std::vector<TBytes> heard = HeardSince(atStart);
        EXPECT_TRUE(std::none_of(heard.begin(), heard.end(), WritesSettings)) << "a setting went in";
    }
    EXPECT_NE(failure.find(c.how == TNotTaken::SegmentsRefused ? "Upd_FailSegment" : "Upd_FailSameFirmware"),
              std::string::npos)
        << failure;
    const TUpdateRecord id = OnlyRecord();
    ASSERT_TRUE(id.firmwareBefore);
    EXPECT_EQ((*id.firmwareBefore)[0], eight ? 8 : 2);
    EXPECT_EQ((*id.firmwareBefore)[1], eight ? (sameVersion ? 12 : 9) : 5);
    EXPECT_EQ(id.outcome, TUpdateRecord::TOutcome::DidNotTake);
    EXPECT_EQ(id.everySegmentAccepted, c.how != TNotTaken::SegmentsRefused);

    // The technician connects again, within the hour.
    onAnswered = nullptr;
    sim.RestartOldApplication();
    const std::size_t before = sim.Requests().size();
    app->Connect();
    RunApplication(500);
    ASSERT_TRUE(app->normal);
    const std::vector<TBytes> heard = HeardSince(before);
    EXPECT_TRUE(std::none_of(heard.begin(), heard.end(), WritesSettings)) << "a setting went in";
    EXPECT_EQ(sim.Settings(), settings) << "the controller's settings were written";
    // Told once at the connection: why nothing went in, and what is kept.
    const std::string held = c.how == TNotTaken::SegmentsRefused ? "Upd_HeldUploadBroke" : "Upd_HeldNotNew";
    ASSERT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4", held}));
    const std::string& notice = presenter->boxes.back().text;
    EXPECT_NE(notice.find(c.answer == kYes ? "Upd_HeldBackup" : "Upd_HeldIdentity"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("Upd_HeldHow") != std::string::npos, c.answer == kYes) << notice;
    EXPECT_TRUE(IdBackupExists());
    EXPECT_EQ(QFile::exists(QString::fromStdString(update->SettingsBackupPath())), c.answer == kYes);

    // The next try, on a connection of its own, takes: the backup, or the factory settings,
    // go in as always.
    ConnectNow();
    presenter->boxes.clear();
    sim.ScriptSegmentAnswers({});
    const std::size_t beforeRetry = sim.Requests().size();
    ASSERT_NO_FATAL_FAILURE(UpdateThatTakes(fields, c.answer));
    // The technician is told what went in: the backup, or the factory settings, which clear
    // the learnt 3D maps of generation 8.
    const std::string restored = c.answer == kYes ? "Upd_RestoredBackup" : "Upd_RestoredFactory";
    // The backup made before the first try is the car's: the retry keeps it and makes none.
    const std::string asked = c.answer == kYes ? "Upd_RetryKeepsBackup" : "1031_5";
    EXPECT_EQ(Keys(), (std::vector<std::string>{asked, "1031_3", restored}));
    const std::string maps = c.answer == kYes ? "Upd_RestoredBackupMaps" : "Upd_RestoredFactoryMaps";
    EXPECT_EQ(presenter->boxes.back().text.find(maps) != std::string::npos, eight)
        << presenter->boxes.back().text;
    const std::vector<TBytes> retry = HeardSince(beforeRetry);
    if (c.answer == kNo) {
        EXPECT_TRUE(std::any_of(retry.begin(), retry.end(), IsFactoryRequest));
    }
    // The backup's box names what went with it, as the controller heard it: the error flags
    // cleared everywhere, the learnt adaptation too from generation 8 on.
    if (c.answer == kYes) {
        const auto sent = [&retry](std::uint8_t command) {
            return std::any_of(retry.begin(), retry.end(), [command](const TBytes& frame) {
                return frame.size() >= 2 && frame[0] == 0xF0 && frame[1] == command;
            });
        };
        EXPECT_TRUE(sent(0x10));
        EXPECT_EQ(sent(0x4F), eight);
        const std::string cleared = eight ? "Upd_RestoredClearsAdaptation" : "Upd_RestoredClearsErrors";
        EXPECT_NE(presenter->boxes.back().text.find(cleared), std::string::npos) << presenter->boxes.back().text;
    }
    if (!eight) {
        EXPECT_EQ(SettingsKept(), c.answer == kYes);
    }
    EXPECT_FALSE(BackupsExist());
}

INSTANTIATE_TEST_SUITE_P(ControllerUpdate, NotTaken,
                         testing::Values(NotTakenCase{"generation 8, segments refused, no backup", 8, kNo,
                                                      TNotTaken::SegmentsRefused},
                                         NotTakenCase{"generation 2, segments refused, a backup", 2, kYes,
                                                      TNotTaken::SegmentsRefused},
                                         NotTakenCase{"generation 2, old firmware restarted, no backup", 2,
                                                      kNo, TNotTaken::OldFirmwareRestarted},
                                         NotTakenCase{"generation 8, old firmware restarted, a backup", 8,
                                                      kYes, TNotTaken::OldFirmwareRestarted},
                                         NotTakenCase{"8.12 of 2010 back after the 8.12 of 2017, no backup",
                                                      8, kNo, TNotTaken::SameVersionOfAnotherBuildRestarted},
                                         NotTakenCase{"8.12 of 2010 back after the 8.12 of 2017, a backup", 8,
                                                      kYes, TNotTaken::SameVersionOfAnotherBuildRestarted}));

// Every segment taken, the controller comes back with 2.6: neither the 2.5 it ran nor the
// image's 2.7. That is no success, and nothing goes into it.
TEST_F(ControllerUpdate, AReturnWithAVersionOtherThanTheImagesIsAFailure) {
    ChangeSettings();
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    ConnectNow();
    sim.ExpectFirmware(fields.image.size(), 2, 6);
    presenter->Answer(kYes);
    const std::size_t atStart = sim.Requests().size();
    ASSERT_TRUE(update->StartUpdate(0));
    RunUpdate();
    RunApplication(500);
    ASSERT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    EXPECT_NE(presenter->boxes[1].text.find("Upd_FailOldVersion"), std::string::npos)
        << presenter->boxes[1].text;
    const std::vector<TBytes> heard = sim.Requests();
    EXPECT_TRUE(
        std::none_of(heard.begin() + static_cast<std::ptrdiff_t>(atStart), heard.end(), WritesSettings))
        << "a setting went in";
    EXPECT_TRUE(BackupsExist());
}

// A connected update with a settings backup breaks off and leaves the controller in its
// bootloader; the program is restarted, the restore of the backup confirmed, and that update
// fails too. Until an update succeeds nothing is written into the controller, at any
// connection and across another restart; both backups stay. The update that takes writes the
// backup back and says so.
class OnGeneration8 : public ControllerUpdate {
protected:
    OnGeneration8() : ControllerUpdate(8) {}
};

TEST_F(OnGeneration8, AfterAFailedUpdateNothingIsWrittenUntilOneSucceeds) {
    sim.SetImageByte(1, 9);
    const FirmwareObjectFields fields = ImageFields(8, 12, 6);
    AddPackage(fields);
    ConnectNow();
    const TBytes settings = sim.Settings();
    cutAfter = [this](const TBytes& frame) { return frame.size() == 273 && sim.SegmentsHeard() == 3; };
    presenter->Answer(kYes);
    ASSERT_TRUE(update->StartUpdate(0));
    RunUpdate();
    ASSERT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    ASSERT_TRUE(sim.InBootloader());
    sim.SetSilent(false);

    const auto nothingWritten = [this](std::size_t from, const char* when) {
        const std::vector<TBytes> heard = sim.Requests();
        for (std::size_t i = from; i < heard.size(); ++i) {
            EXPECT_FALSE(WritesSettings(heard[i])) << when << ": frame " << int(heard[i][1]);
        }
        EXPECT_TRUE(QFile::exists(QString::fromStdString(update->SettingsBackupPath()))) << when;
        EXPECT_TRUE(IdBackupExists()) << when;
    };
    for (const bool segmentsRefused : {true, false}) {
        SCOPED_TRACE(segmentsRefused ? "the retry's segments refused" : "a retry given up by closing");
        RestartProgram();
        presenter->boxes.clear();
        app->Connect();
        app->Tick();
        ASSERT_FALSE(app->normal) << "in its bootloader";
        ASSERT_TRUE(update->MayShowWindow());
        presenter->Answer(kYes); // write the backup back after this update
        if (segmentsRefused) {
            sim.ScriptSegmentAnswers({0x01, 0x01, 0x01, 0x01});
        }
        ASSERT_TRUE(update->StartUpdate(0));
        if (!segmentsRefused) {
            const int heard = sim.SegmentsHeard();
            for (int i = 0; i < 100 && sim.SegmentsHeard() < heard + 2; ++i) {
                clock.Advance(50);
                update->Tick();
            }
            ASSERT_TRUE(update->IsSending());
            presenter->Answer(kYes);
            ASSERT_TRUE(update->MayCloseWindow());
            update->OnWindowClosed();
        }
        RunUpdate();
        const std::vector<std::string> failed =
            segmentsRefused ? std::vector<std::string>{"1031_6", "1031_4"}
                            : std::vector<std::string>{"1031_6", "Upd_AskAbort", "1031_4"};
        ASSERT_EQ(Keys(), failed);
        EXPECT_NE(presenter->boxes.back().text.find("Upd_KeptBackup"), std::string::npos)
            << presenter->boxes.back().text;

        // The controller starts the firmware it had; the technician connects again, and later
        // restarts the program and connects once more.
        sim.RestartOldApplication();
        std::vector<std::string> told = failed;
        for (const bool restarted : {false, true}) {
            if (restarted) {
                RestartProgram();
            }
            const std::size_t before = sim.Requests().size();
            ConnectNow();
            RunApplication(500);
            nothingWritten(before, restarted ? "after a restart" : "at the reconnection");
            EXPECT_EQ(sim.Settings(), settings);
            // Each connection tells once why nothing went in and what is kept.
            told.push_back("Upd_HeldUploadBroke");
            EXPECT_EQ(Keys(), told) << "nothing told of a restore";
            EXPECT_NE(presenter->boxes.back().text.find("Upd_HeldBackup"), std::string::npos);
        }
        sim.EnterBootloader();
    }

    // From the bootloader again: this update takes, and the backup goes back.
    RestartProgram();
    presenter->boxes.clear();
    app->Connect();
    app->Tick();
    ExpectImage(fields);
    presenter->Answer(kYes);
    ASSERT_TRUE(update->StartUpdate(0));
    RunUpdate();
    RunApplication(500);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_6", "1031_3", "Upd_RestoredBackup"}));
    EXPECT_NE(presenter->boxes.back().text.find("Upd_RestoredBackupMaps"), std::string::npos);
    EXPECT_FALSE(BackupsExist());
}

// While the return is awaited the program may bind its unconnected model of another
// generation: the failure's box still speaks of the controller that was updated, a
// generation 2 without learnt 3D maps.
TEST_F(ControllerUpdate, TheFailureBoxSpeaksOfTheControllerUpdatedNotOfTheModelBoundSince) {
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    ConnectNow();
    ExpectImage(fields);
    const int last = sim.SegmentsHeard() + 3;
    cutAfter = [this, last](const TBytes& frame) { return frame.size() == 273 && sim.SegmentsHeard() == last; };
    presenter->Answer(kNo);
    ASSERT_TRUE(update->StartUpdate(0));
    for (int i = 0; i < 3000 && update->IsUploading(); ++i) {
        clock.Advance(50);
        update->Tick();
        app->Tick();
    }
    ASSERT_TRUE(update->IsBusy()) << "the return is awaited";
    auto unconnected = std::make_shared<TVark_v8>(nullptr, "");
    unconnected->Initialize(nullptr);
    update->SetModel(unconnected);
    RunUpdate();
    ASSERT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    const std::string& failure = presenter->boxes.back().text;
    EXPECT_NE(failure.find("Upd_KeptIdentity"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("Upd_FactoryClearsMaps"), std::string::npos) << failure;
    update->SetModel(app->model);
}

// From its bootloader the controller tells no serial number: no identity backup is written
// that no controller could match, and one such left by an earlier build goes at the next
// connection, while one that a settings backup was made with stays.
TEST_F(ControllerUpdate, NoIdentityBackupIsKeptThatNoControllerCanMatch) {
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    sim.EnterBootloader();
    app->Connect();
    app->Tick();
    ASSERT_TRUE(update->MayShowWindow());
    ExpectImage(fields);
    ASSERT_TRUE(update->StartUpdate(0));
    EXPECT_FALSE(BackupsExist()) << "nothing to write back, no serial number to match";
    const std::size_t before = sim.Requests().size();
    RunUpdate();
    RunApplication(500);
    ASSERT_TRUE(app->normal);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_3"}));
    const std::vector<TBytes> heard = sim.Requests();
    EXPECT_TRUE(
        std::none_of(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end(), WritesSettings));
    EXPECT_FALSE(BackupsExist());

    const std::string zeros(32, '0');
    const struct {
        const char* what;
        TUpdateRecord id;
        bool kept;
    } cases[] = {
        {"the bootloader's zeros, of an earlier build", RecordOf(ToDateTime(now), zeros), false},
        {"no serial number, no settings backup", RecordOf(ToDateTime(now), "", TUpdateRecord::kNoSettings), false},
        {"the zeros, with the settings backup made with them",
         RecordOf(ToDateTime(now), zeros, TUpdateRecord::kSettingsWritten, TControllerUpdate::SettingsDigest("settings")),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(update->Records().WriteAll({c.id}));
        app->Disconnect();
        ConnectNow();
        RunApplication(20);
        EXPECT_EQ(IdBackupExists(), c.kept);
        (void)QFile::remove(QString::fromStdString(update->IdBackupPath()));
    }
}

// The same image again: the firmware the controller comes back with is the one it ran, but
// the program saw its upload take, so the restore goes as always once that is confirmed.
TEST_F(ControllerUpdate, TheSameFirmwareAgainIsRestoredOnceItsReturnIsConfirmed) {
    const FirmwareObjectFields fields = ImageFields(2, 5);
    AddPackage(fields);
    ChangeSettings();
    ConnectNow();
    ASSERT_NO_FATAL_FAILURE(UpdateThatTakes(fields, kYes));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_3", "Upd_RestoredBackup"}));
    EXPECT_TRUE(SettingsKept()) << "the backup went back into the controller";
    EXPECT_FALSE(BackupsExist());
}

struct RestoreCase {
    const char* what;
    int minutesLater;
    bool otherSerial;
    bool restored;
    /// The controller's serial number was never programmed: it reads as an empty text.
    bool noSerial;
    /// The PC's zone; and whether the update starts an hour before its clocks go forward.
    const char* zone = nullptr;
    bool beforeTheClocksGoForward = false;
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.what;
}

class RestoreWindow : public ControllerUpdate, public testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreWindow, OnlyTheSameControllerWithinTheHourGetsItsSettingsBack) {
    const RestoreCase& c = GetParam();
    DatesOfTheProgramForTest dates;
    if (c.zone != nullptr) {
        dates.UseZone(c.zone);
        now = QDateTime(now.date(), now.time());
    }
    if (c.beforeTheClocksGoForward) {
        now = QDateTime(QDate(2024, 3, 31), QTime(1, 30));
    }
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    ChangeSettings();
    if (c.noSerial) {
        sim.SetImageByte(Sim::kSerialNumberStart, 0xFF);
    }
    ConnectNow();
    sim.ExpectFirmware(fields.image.size(), 2, 7);
    presenter->Answer(kYes);
    // The update ends; the controller is back only later, maybe another one.
    ASSERT_TRUE(update->StartUpdate(0));
    UploadWithoutTheReturn();
    now = now.addSecs(60LL * c.minutesLater);
    if (c.otherSerial) {
        sim.SetImageByte(Sim::kSerialNumberStart + 6, 0x43);
    }
    app->Connect();
    RunUpdate();
    RunApplication(500);
    EXPECT_EQ(SettingsKept(), c.restored);
    EXPECT_EQ(BackupsExist(), !c.restored) << "a backup not written back stays";
}

INSTANTIATE_TEST_SUITE_P(
    ControllerUpdate, RestoreWindow,
    testing::Values(RestoreCase{"59 minutes later", 59, false, true, false},
                    RestoreCase{"61 minutes later", 61, false, false, false},
                    RestoreCase{"another serial number", 1, true, false, false},
                    RestoreCase{"no serial number, like the next one without", 1, false, false, true},
                    RestoreCase{"61 minutes later in Warsaw", 61, false, false, false, "Europe/Warsaw"},
                    RestoreCase{"59 minutes later, across the clocks going forward", 59, false, true, false,
                                "Europe/Warsaw", true}));

// A settings backup that was not made together with the identity backup of this update,
// whether left on disk from an earlier update (another controller, or this one before its
// settings changed) or put in the backup's place afterwards, is never written into the
// controller: it is set aside under another name, and the restore goes on as without one.
struct ForeignBackupCase {
    const char* what;
    int answer;
    bool placedAfterTheStart;
};

void PrintTo(const ForeignBackupCase& c, std::ostream* os) {
    *os << c.what;
}

class ForeignBackup : public ControllerUpdate, public testing::WithParamInterface<ForeignBackupCase> {};

TEST_P(ForeignBackup, IsSetAsideAndNeverWrittenIn) {
    const ForeignBackupCase& c = GetParam();
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    const std::uint8_t own = sim.ImageByte(340);
    // The settings of another controller, saved while it was connected.
    ChangeSettings();
    ConnectNow();
    const std::string foreignPath = folder.Root() + "foreign.ust";
    ASSERT_TRUE(app->SaveSettingsFile(foreignPath));
    const std::optional<QByteArray> foreign = TControllerUpdate::ReadSettingsBackup(foreignPath);
    ASSERT_TRUE(foreign);
    const auto placeForeign = [&] {
        (void)QFile::remove(QString::fromStdString(update->SettingsBackupPath()));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(foreignPath), QString::fromStdString(update->SettingsBackupPath())));
    };
    if (!c.placedAfterTheStart) {
        // Left by an update from which that controller never came back.
        placeForeign();
        ASSERT_TRUE(update->Records().WriteAll({RecordOf(ToDateTime(now.addDays(-1)), "0102")}));
    }
    // This controller, as it is now.
    sim.SetImageByte(340, own);
    ConnectNow();
    ASSERT_EQ(sim.ImageByte(340), own);
    sim.ExpectFirmware(fields.image.size(), 2, 7);
    presenter->Answer(c.answer);
    ASSERT_TRUE(update->StartUpdate(0));
    if (c.placedAfterTheStart) {
        placeForeign();
    }
    RunUpdate();
    RunApplication(500);
    // The technician learns where it went: before the upload when it was there before, at
    // the restore (which waits for the update's outcome) when it came later.
    EXPECT_EQ(Keys(), c.placedAfterTheStart
                          ? (std::vector<std::string>{"1031_5", "1031_3", "Upd_BackupSetAside",
                                                      "Upd_RestoredFactory"})
                          : (std::vector<std::string>{"1031_5", "Upd_BackupSetAsideBefore", "1031_3",
                                                      "Upd_RestoredFactory"}));
    EXPECT_NE(sim.ImageByte(340), 6) << "the other controller's settings went in";
    EXPECT_EQ(sim.Settings(), sim.FactorySettings());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(update->SettingsBackupPath())));
    // This controller's record went with its restore; the other one's stays for it.
    const std::vector<TUpdateRecord> left = update->Records().All();
    ASSERT_EQ(left.size(), c.placedAfterTheStart ? 0U : 1U);
    if (!left.empty()) {
        EXPECT_EQ(left[0].serial, "0102");
    }
    const QDir data(QString::fromStdString(folder.DataFolder()));
    const QStringList aside = data.entryList({"settingsBackup-*.ust"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << "the backup is kept under another name";
    EXPECT_EQ(TControllerUpdate::ReadSettingsBackup(data.filePath(aside[0]).toStdString()), foreign);
    const std::size_t told = c.placedAfterTheStart ? 2 : 1;
    EXPECT_NE(presenter->boxes[told].text.find(data.filePath(aside[0]).toStdString()), std::string::npos)
        << presenter->boxes[told].text;
}

INSTANTIATE_TEST_SUITE_P(ControllerUpdate, ForeignBackup,
                         testing::Values(ForeignBackupCase{"left from before, no new backup", kNo, false},
                                         ForeignBackupCase{"put in place after a new backup", kYes, true}));

// The settings backup of an update that took is there at the restore but cannot be read (too
// large for a settings file, or no regular file at all): that is no missing backup. Nothing is
// written into the controller, neither the backup nor the factory settings, the technician is
// told, and the backup and its record stay for another try.
TEST_F(ControllerUpdate, ABackupThatCannotBeReadAtTheRestoreIsNeitherReplacedNorDeleted) {
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    const struct {
        const char* what;
        std::function<void(const QString&)> spoil;
    } cases[] = {
        {"larger than a settings file",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.resize(2 * 1024 * 1024));
         }},
        {"a folder",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkdir(path));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChangeSettings();
        ConnectNow();
        ExpectImage(fields);
        presenter->boxes.clear();
        presenter->Answer(kYes);
        ASSERT_TRUE(update->StartUpdate(0));
        UploadWithoutTheReturn();
        const QString backup = QString::fromStdString(update->SettingsBackupPath());
        ASSERT_NO_FATAL_FAILURE(c.spoil(backup));
        const std::size_t before = sim.Requests().size();
        app->Connect();
        RunUpdate();
        RunApplication(500);
        const std::vector<TBytes> heard = sim.Requests();
        EXPECT_TRUE(
            std::none_of(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end(), WritesSettings))
            << "a setting went in";
        EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_3", "Upd_RestoreFailed"}));
        EXPECT_TRUE(QFileInfo::exists(backup)) << "the backup was deleted";
        EXPECT_TRUE(update->Records().Find(Logic().GetSerialNumberText())) << "its record went";
        // Put right by the technician, for the next case.
        (void)QDir(backup).removeRecursively();
        (void)QFile::remove(backup);
        ASSERT_TRUE(update->Records().WriteAll({}));
    }
}

// The controller of a record an earlier build left (time and serial alone) is back within the
// hour while another controller's record and settings backup wait beside it: judging the one
// leaves the other, and its backup, for its own controller.
TEST_F(ControllerUpdate, AnEarliestBuildsRecordJudgedLeavesTheOtherControllersRecord) {
    ConnectNow();
    const std::string serial = Logic().GetSerialNumberText();
    const QByteArray otherSettings("the other car's settings");
    TUpdateRecord waiting = RecordOf(ToDateTime(now), "0102", TUpdateRecord::kSettingsWritten,
                                     TControllerUpdate::SettingsDigest(otherSettings));
    waiting.backupName = "settingsBackup-20240506-095000.ust";
    {
        QFile backup(QString::fromStdString(update->Records().BackupPath(waiting)));
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        ASSERT_EQ(backup.write(otherSettings), otherSettings.size());
    }
    ASSERT_TRUE(update->Records().WriteAll({RecordOf(ToDateTime(now.addSecs(-600)), serial), waiting}));
    ConnectNow();
    RunApplication(500);
    const std::optional<TUpdateRecord> kept = update->Records().Find("0102");
    ASSERT_TRUE(kept) << "the other controller's record was lost";
    EXPECT_EQ(kept->settingsDigest, waiting.settingsDigest);
    EXPECT_EQ(kept->backupName, waiting.backupName);
    EXPECT_FALSE(update->Records().Find(serial)) << "this controller's record went with its restore";
    EXPECT_EQ(TControllerUpdate::ReadSettingsBackup(update->Records().BackupPath(waiting)), otherSettings);
}

TEST_F(ControllerUpdate, RefusalsComeBeforeAnyQuestionOrBackup) {
    FirmwareObjectFields odd = ImageFields(2, 7);
    odd.image.resize(300);
    AddPackage(odd);
    ConnectNow();
    ASSERT_EQ(update->Packages().GetCount(), 1U);
    EXPECT_FALSE(update->StartUpdate(0));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_4"}));
    EXPECT_NE(presenter->boxes.back().text.find("Upd_FailImage"), std::string::npos);
    EXPECT_FALSE(BackupsExist());
    EXPECT_TRUE(app->processing);

    // The engine running, whatever its value: the window refuses as the menu does.
    sim.SetLiveByte(38, 8);
    for (const std::uint8_t running : {0x05, 0x07}) {
        presenter->boxes.clear();
        sim.SetLiveByte(1, running);
        ASSERT_TRUE(app->model->RequestLiveData());
        RunApplication(10);
        if (Value(1301) != 0.0) {
            EXPECT_FALSE(update->StartUpdate(0));
            EXPECT_EQ(Keys(), (std::vector<std::string>{"1000_1"}));
        }
    }
}

TEST_F(ControllerUpdate, AnImageOlderThanTheFirmwareIsAskedAboutFirst) {
    FirmwareObjectFields old = ImageFields(2, 7);
    old.year = 2010; // the controller's firmware was built in 2012
    AddPackage(old);
    ConnectNow();
    presenter->Answer(kNo);
    EXPECT_FALSE(update->StartUpdate(0));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_2"}));
    EXPECT_FALSE(BackupsExist());
    EXPECT_TRUE(app->processing);
}

TEST_F(ControllerUpdate, NewerFirmwareIsOfferedOncePerConnection) {
    AddPackage(ImageFields(2, 5), "same.fpg");
    AddPackage(ImageFields(2, 6), "newer.fpg");
    update->SetAutoNotify(true);
    ConnectNow();
    ASSERT_EQ(update->Packages().GetCount(), 2U);
    presenter->Answer(kYes);
    const std::optional<unsigned> offered = update->OfferNewerFirmware();
    ASSERT_TRUE(offered);
    EXPECT_EQ(update->Packages().GetVersionText(*offered), "2.6");
    EXPECT_FALSE(update->OfferNewerFirmware());
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1035"}));
}

TEST_F(ControllerUpdate, OnlyTheSameVersionIsNotOffered) {
    AddPackage(ImageFields(2, 5));
    update->SetAutoNotify(true);
    ConnectNow();
    EXPECT_FALSE(update->OfferNewerFirmware());
    EXPECT_TRUE(presenter->boxes.empty());
}

// Where the update is cut off; each ends without success and a second try completes.
struct Interruption {
    const char* what;
    std::function<bool(const TBytes&, const Sim&)> cutAt;
    bool closeWindow = false;
    bool afterAnswer = false;
};

void PrintTo(const Interruption& c, std::ostream* os) {
    *os << c.what;
}

class Interruptions : public ControllerUpdate, public testing::WithParamInterface<Interruption> {};

TEST_P(Interruptions, EndWithoutSuccessKeepTheBackupsAndASecondTryCompletes) {
    const Interruption& c = GetParam();
    const FirmwareObjectFields fields = ImageFields(2, 7, 4);
    AddPackage(fields);
    ChangeSettings();
    ConnectNow();
    presenter->Answer(kYes);
    (c.afterAnswer ? cutAfter : cutWhen) = [this, &c](const TBytes& frame) { return c.cutAt && c.cutAt(frame, sim); };
    ASSERT_TRUE(update->StartUpdate(0));
    if (c.closeWindow) {
        for (int i = 0; i < 30; ++i) {
            clock.Advance(50);
            update->Tick();
        }
        update->OnWindowClosed();
    }
    RunUpdate();
    RunApplication(100);
    EXPECT_FALSE(Shown("1031_3"));
    ASSERT_TRUE(Shown("1031_4"));
    EXPECT_TRUE(app->processing);
    EXPECT_FALSE(update->IsBusy());
    EXPECT_TRUE(BackupsExist());
    if (app->model) {
        EXPECT_FALSE(app->model->GetMainQueue().IsBlocked());
    }

    // The controller waits in its bootloader: the user connects again, and the window,
    // filled for it, updates it; the settings kept from before go back.
    presenter->boxes.clear();
    sim.SetSilent(false);
    sim.ExpectFirmware(fields.image.size(), 2, 7);
    if (!sim.InBootloader()) {
        sim.EnterBootloader();
    }
    app->Connect();
    app->Tick();
    ASSERT_FALSE(app->normal);
    ASSERT_TRUE(update->MayShowWindow());
    ASSERT_EQ(update->Packages().GetCount(), 1U);
    presenter->Answer(kYes); // write the backup back
    ASSERT_TRUE(update->StartUpdate(0));
    RunUpdate();
    RunApplication(500);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_6", "1031_3", "Upd_RestoredBackup"}));
    EXPECT_EQ(sim.CapturedImage(), fields.image);
    EXPECT_TRUE(SettingsKept());
    EXPECT_FALSE(BackupsExist());
}

bool IsSegment(const TBytes& frame) {
    return frame.size() == 273;
}

INSTANTIATE_TEST_SUITE_P(
    ControllerUpdate, Interruptions,
    testing::Values(
        Interruption{"at a middle segment", [](const TBytes& f, const Sim& s) { return IsSegment(f) && s.SegmentsHeard() == 2; }},
        Interruption{"in the end delay", [](const TBytes& f, const Sim& s) { return IsSegment(f) && s.SegmentsHeard() == 4; },
                     false, true},
        Interruption{"at the reconnection", [](const TBytes& f, const Sim&) { return f.size() == 8; }},
        Interruption{"by closing the window", nullptr, true}));

TEST_F(ControllerUpdate, WhileTheControllerIsStillInItsBootloaderTheWindowIsFilledForAnotherTry) {
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    ConnectNow();
    presenter->Answer(kNo);
    // The whole image arrives but the controller never restarts its application.
    ASSERT_TRUE(update->StartUpdate(0));
    RunUpdate();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    EXPECT_NE(presenter->boxes.back().text.find("Upd_FailStillBootloader"), std::string::npos);
    EXPECT_TRUE(update->MayShowWindow());
    EXPECT_EQ(update->Packages().GetCount(), 1U);
    EXPECT_TRUE(IdBackupExists());
}


TEST_F(ControllerUpdate, AFailureInATickEndsTheUpdateAndTheProgramRunsOn) {
    SetKontrolerVark_v2Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new FailingWatchdogLogic()); });
    AddPackage(ImageFields(2, 7));
    ConnectNow();
    presenter->Answer(kNo);
    ASSERT_TRUE(update->StartUpdate(0));
    FailingWatchdogLogic::armed = true;
    EXPECT_NO_THROW(RunUpdate());
    FailingWatchdogLogic::armed = false;
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    EXPECT_NE(presenter->boxes.back().text.find("Upd_FailError"), std::string::npos);
    EXPECT_TRUE(app->processing);
    EXPECT_FALSE(update->IsBusy());
    EXPECT_FALSE(app->model->GetMainQueue().IsBlocked());
    EXPECT_TRUE(IdBackupExists());
}

// A controller of firmware 8.0 can only be updated: the backups from before stay.
class UpdateOnly : public ControllerUpdate {
protected:
    UpdateOnly() : ControllerUpdate(8) {}
};

TEST_F(UpdateOnly, TheBackupsFromBeforeStayAndTheirRestoreIsAsked) {
    sim.SetImageByte(1, 0);
    AddPackage(ImageFields(8, 5));
    PackageFolder::WriteText(update->SettingsBackupPath(), "settings");
    ASSERT_TRUE(update->Records().WriteAll(
        {RecordOf(1.0, "x", TUpdateRecord::kSettingsWritten, TControllerUpdate::SettingsDigest("settings"))}));
    app->Connect();
    app->Tick();
    ASSERT_TRUE(update->MayShowWindow());
    ASSERT_TRUE(Logic().IsUpdateOnlyMode());
    ASSERT_EQ(update->Packages().GetCount(), 1U);
    SetTranslateHook([](const std::string& key) { return "[" + key + "] %s %SERIAL% %DATE%"; });
    presenter->Answer(2); // Cancel
    EXPECT_FALSE(update->StartUpdate(0));
    presenter->Answer(kYes);
    EXPECT_TRUE(update->StartUpdate(0));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_6", "1031_6"}));
    EXPECT_NE(presenter->boxes.back().text.find(" x 31.12.1899 "), std::string::npos)
        << "the question names whose backup it is: " << presenter->boxes.back().text;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(update->SettingsBackupPath())));
    const TUpdateRecord id = OnlyRecord();
    EXPECT_EQ(id.serial, "x") << "a confirmed restore keeps the identity from before";
    EXPECT_TRUE(id.image) << "the record awaits this update's return";
    EXPECT_EQ(id.outcome, TUpdateRecord::TOutcome::Awaited);
    RunUpdate();
}

// A settings backup beside an identity backup that did not record it (one written by an
// earlier build) is not offered: it is set aside, and the technician is told where it went.
TEST_F(UpdateOnly, ASettingsBackupMadeWithoutItsIdentityIsSetAsideUnaskedButTold) {
    sim.SetImageByte(1, 0);
    AddPackage(ImageFields(8, 5));
    PackageFolder::WriteText(update->SettingsBackupPath(), "settings");
    ASSERT_TRUE(update->Records().WriteAll({RecordOf(1.0, "x")}));
    app->Connect();
    app->Tick();
    ASSERT_TRUE(Logic().IsUpdateOnlyMode());
    EXPECT_TRUE(update->StartUpdate(0));
    EXPECT_FALSE(OnlyRecord().image) << "the earlier record is no record of this update";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(update->SettingsBackupPath())));
    const QDir data(QString::fromStdString(folder.DataFolder()));
    const QStringList aside = data.entryList({"settingsBackup-*.ust"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(Keys(), std::vector<std::string>{"Upd_BackupSetAsideBefore"});
    EXPECT_EQ(presenter->boxes[0].text,
              "[Upd_BackupSetAsideBefore] " + data.filePath(aside[0]).toStdString());
    RunUpdate();
}

// From below 8 to 8: the new firmware answers as a generation-8 controller.
class ToGeneration8 : public ControllerUpdate {
protected:
    ToGeneration8() : ControllerUpdate(2) {}
};

class LambdaRule : public ToGeneration8, public testing::WithParamInterface<std::uint8_t> {};

// Without a settings backup the factory settings come back, and the rule alone decides.
TEST_P(LambdaRule, TypeZeroBecomesFourAfterTheRestoreAndOthersStay) {
    const std::uint8_t lambda = GetParam();
    after = std::make_unique<Sim>(8);
    // The generation-8 controller reports firmware 8.5.
    const FirmwareObjectFields fields = ImageFields(8, 5);
    AddPackage(fields);
    sim.SetImageByte(645, lambda); // the lambda type, parameter 120
    ConnectNow();
    ASSERT_EQ(Value(120), lambda);
    ASSERT_EQ(update->Packages().GetCount(), 1U);
    sim.ExpectFirmware(fields.image.size(), 8, 5);
    presenter->Answer(kNo);
    ASSERT_TRUE(update->StartUpdate(0));
    EXPECT_EQ(update->IsLambdaCorrectionPending(), lambda == 0);
    RunUpdate();
    RunApplication(500);
    EXPECT_TRUE(Shown("1031_3"));
    EXPECT_EQ(Value(120), lambda == 0 ? 4.0 : 0.0) << "the factory value stays unless the rule applies";
    EXPECT_TRUE(Shown("1829")) << "an update from below 8 to 8 or later";
    EXPECT_FALSE(BackupsExist());
}

TEST_F(ToGeneration8, AnOlderSettingsFileSentToGeneration8IsNoticedOnce) {
    after = std::make_unique<Sim>(8);
    const FirmwareObjectFields fields = ImageFields(8, 5);
    AddPackage(fields);
    ConnectNow();
    ASSERT_NO_FATAL_FAILURE(UpdateThatTakes(fields, kYes));
    EXPECT_TRUE(Shown("1031_3"));
    const std::vector<std::string> keys = Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "1829"), 1);
    EXPECT_FALSE(BackupsExist());
}

INSTANTIATE_TEST_SUITE_P(ControllerUpdate, LambdaRule, testing::Values(0, 2));

} // namespace
