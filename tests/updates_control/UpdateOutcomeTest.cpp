// What every connection of a controller does after its firmware update, as one table of what
// the technician and the controller do: updates from the application and from the bootloader,
// with a settings backup or without, the controller back in time, late, never or in its
// bootloader, the hour passing, a retry, another controller updated meanwhile. Each case runs
// twice, the second time with the program restarted between every two steps: what a step
// leaves is the record's, never the run's.

#include "ControllerUpdateRig.h"

namespace {

using namespace updaterig;

// How the controller answers an upload.
enum class TReturn {
    /// Takes every segment and is back with the image's firmware at once.
    Took,
    /// Takes every segment, and answers again, with the image's firmware, only after the bound.
    Late,
    /// Takes every segment, stays silent past the bound, and starts the firmware it had.
    Never,
    /// Takes every segment and starts at once the firmware it had.
    OldFirmware,
    /// Takes every segment and stays in its bootloader.
    Bootloader,
    /// Refuses the segments and waits in its bootloader.
    Refused,
};

enum class TAct {
    /// Connects and updates the controller from its application; the backup answered as given.
    Update,
    /// Updates the controller waiting in its bootloader; a question of a backup answered as given.
    UpdateFromBootloader,
    /// The controller is back as its last upload left it (or with the firmware it had, where it
    /// never took the new one), and is connected.
    Connect,
    /// Another controller is updated from its bootloader, and takes it.
    OtherControllerUpdated,
    /// An hour and a minute pass.
    HourPasses,
};

struct TStep {
    TAct act;
    int answer = kYes;
    TReturn back = TReturn::Took;
};

TStep Update(int answer, TReturn back) {
    return {TAct::Update, answer, back};
}
TStep FromBootloader(int answer, TReturn back) {
    return {TAct::UpdateFromBootloader, answer, back};
}
TStep Connect() {
    return {TAct::Connect};
}
TStep OtherControllerUpdated(int answer = kNo) {
    return {TAct::OtherControllerUpdated, answer};
}
TStep HourPasses() {
    return {TAct::HourPasses};
}

enum class TWritten { Nothing, Backup, Factory };

struct TOutcomeCase {
    const char* what;
    std::vector<TStep> steps;
    /// What goes into the car's controller at the last step; nothing goes in before it.
    TWritten written;
    /// The boxes of the last step.
    std::vector<std::string> told;
    /// The car's controller keeps its record after the last step.
    bool recordKept;
};

void PrintTo(const TOutcomeCase& c, std::ostream* os) {
    *os << c.what;
}

// Settings, learnt maps and error flags: what a restore sends.
bool WritesSettings(const TBytes& frame) {
    return frame.size() >= 2 && frame[0] == 0xF0 &&
           (frame[1] == 0x26 || frame[1] == 0x2A || frame[1] == 0x4F || frame[1] == 0x10 || frame[1] == 0x1A);
}

class UpdateOutcome : public ControllerUpdateRig, public testing::WithParamInterface<std::tuple<TOutcomeCase, bool>> {
protected:
    void AfterSetUp() override {
        fields = ImageFields(2, 7);
        AddPackage(fields);
        // The car's settings, which only its own backup holds once the new firmware has
        // started with its factory settings.
        ChangeSettings();
        other = std::make_unique<Sim>(2);
        other->SetImageByte(Sim::kSerialNumberStart + 6, 0x43);
        other->EnterBootloader();
    }

    // The controller takes the image as the case says; the upload runs to its end.
    void Upload(TReturn back) {
        if (back == TReturn::Took || back == TReturn::Late) {
            ExpectImage(fields);
        } else {
            sim.ExpectFirmware(0, 0, 0);
        }
        const int last = sim.SegmentsHeard() + 3;
        if (back == TReturn::Late || back == TReturn::Never) {
            cutAfter = [this, last](const TBytes& frame) { return frame.size() == 273 && sim.SegmentsHeard() == last; };
        }
        if (back == TReturn::OldFirmware) {
            onAnswered = [this, last](const TBytes& frame) {
                if (frame.size() == 273 && sim.SegmentsHeard() == last) {
                    sim.RestartOldApplication();
                }
            };
        }
        if (back == TReturn::Refused) {
            sim.ScriptSegmentAnswers({0x01, 0x01, 0x01, 0x01});
        }
        lastReturn = back;
        RunUpdate();
        onAnswered = nullptr;
        cutAfter = nullptr;
        sim.ScriptSegmentAnswers({});
        RunApplication(100);
    }

    void Do(const TStep& step) {
        switch (step.act) {
        case TAct::Update:
            ConnectNow();
            presenter->Answer(step.answer);
            ASSERT_TRUE(update->StartUpdate(0));
            Upload(step.back);
            break;
        case TAct::UpdateFromBootloader:
            ASSERT_TRUE(sim.InBootloader());
            sim.SetSilent(false);
            app->Connect();
            app->Tick();
            ASSERT_TRUE(update->MayShowWindow());
            presenter->Answer(step.answer);
            ASSERT_TRUE(update->StartUpdate(0));
            Upload(step.back);
            break;
        case TAct::Connect:
            sim.SetSilent(false);
            if (lastReturn == TReturn::Never || lastReturn == TReturn::Refused) {
                sim.RestartOldApplication();
            }
            ConnectNow();
            RunApplication(500);
            break;
        case TAct::OtherControllerUpdated: {
            otherOnLine = true;
            other->EnterBootloader();
            other->ExpectFirmware(fields.image.size(), fields.major, fields.minor);
            app->Connect();
            app->Tick();
            presenter->Answer(step.answer);
            ASSERT_TRUE(update->StartUpdate(0));
            RunUpdate();
            RunApplication(500);
            ASSERT_TRUE(Shown("1031_3")) << "the other controller took its update";
            otherOnLine = false;
            app->Disconnect();
            app->Tick();
            break;
        }
        case TAct::HourPasses:
            now = now.addSecs(61 * 60);
            break;
        }
    }

    FirmwareObjectFields fields;
    TReturn lastReturn = TReturn::Took;
};

TEST_P(UpdateOutcome, EveryConnectionDoesWhatTheControllersRecordSays) {
    const auto& [c, restartBetweenSteps] = GetParam();
    std::size_t lastStepFrom = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        if (restartBetweenSteps && i != 0) {
            RestartProgram();
        }
        if (i + 1 == c.steps.size()) {
            const std::vector<TBytes> heard = sim.Requests();
            EXPECT_TRUE(std::none_of(heard.begin(), heard.end(), WritesSettings))
                << "a setting went into the car's controller before the last step";
            lastStepFrom = heard.size();
            presenter->boxes.clear();
        }
        ASSERT_NO_FATAL_FAILURE(Do(c.steps[i]));
    }
    const std::vector<TBytes> all = sim.Requests();
    const std::vector<TBytes> heard(all.begin() + static_cast<std::ptrdiff_t>(lastStepFrom), all.end());
    const bool upload = std::any_of(heard.begin(), heard.end(), [](const TBytes& f) { return f.size() >= 2 && f[1] == 0x1A; });
    const bool factory = std::any_of(heard.begin(), heard.end(), [](const TBytes& f) { return f.size() == 3 && f[1] == 0x26; });
    switch (c.written) {
    case TWritten::Nothing:
        EXPECT_TRUE(std::none_of(heard.begin(), heard.end(), WritesSettings)) << "a setting went in";
        break;
    case TWritten::Backup:
        EXPECT_TRUE(upload);
        EXPECT_TRUE(SettingsKept()) << "the car's own backup went back";
        break;
    case TWritten::Factory:
        EXPECT_TRUE(factory);
        EXPECT_FALSE(upload);
        EXPECT_EQ(sim.Settings(), sim.FactorySettings());
        break;
    }
    EXPECT_EQ(Keys(), c.told);
    std::optional<TUpdateRecord> record;
    for (const TUpdateRecord& kept : update->Records().All()) {
        if (kept.serial == Logic().GetSerialNumberText()) {
            record = kept;
        }
    }
    EXPECT_EQ(record.has_value(), c.recordKept);
    // A backup kept is the car's, and it is where its record says.
    if (record && record->HasSettingsBackup()) {
        const std::optional<QByteArray> backup = TControllerUpdate::ReadSettingsBackup(update->Records().BackupPath(*record));
        ASSERT_TRUE(backup);
        EXPECT_EQ(TControllerUpdate::SettingsDigest(*backup), record->settingsDigest);
    }
}

const std::vector<std::string> kRestoredBackup{"1031_5", "1031_3", "Upd_RestoredBackup"};
const std::vector<std::string> kFromBootloaderBackup{"1031_6", "1031_3", "Upd_RestoredBackup"};

const TOutcomeCase kCases[] = {
    {"back in time, a backup", {Update(kYes, TReturn::Took)}, TWritten::Backup, kRestoredBackup, false},
    {"back in time, no backup", {Update(kNo, TReturn::Took)}, TWritten::Factory,
     {"1031_5", "1031_3", "Upd_RestoredFactory"}, false},
    {"back in time with its old firmware", {Update(kYes, TReturn::OldFirmware)}, TWritten::Nothing, {"1031_5", "1031_4"},
     true},
    {"back late, a backup", {Update(kYes, TReturn::Late), Connect()}, TWritten::Backup, {"Upd_TookLate"}, false},
    {"back late, no backup", {Update(kNo, TReturn::Late), Connect()}, TWritten::Factory, {"Upd_TookLate"}, false},
    {"back late, past the hour", {Update(kYes, TReturn::Late), HourPasses(), Connect()}, TWritten::Nothing,
     {"Upd_HeldLate"}, true},
    {"back late, past the hour, no backup", {Update(kNo, TReturn::Late), HourPasses(), Connect()}, TWritten::Nothing,
     {}, false},
    {"back late, past the hour, retried", {Update(kYes, TReturn::Late), HourPasses(), Connect(), Update(kYes, TReturn::Took)},
     TWritten::Backup, {"Upd_HeldLate", "Upd_RetryKeepsBackup", "1031_3", "Upd_RestoredBackup"}, false},
    {"never back with it", {Update(kYes, TReturn::Never), Connect()}, TWritten::Nothing, {"Upd_HeldNotNew"}, true},
    {"never back with it, no backup", {Update(kNo, TReturn::Never), Connect()}, TWritten::Nothing, {"Upd_HeldNotNew"},
     true},
    {"left in its bootloader, updated from it", {Update(kYes, TReturn::Bootloader), FromBootloader(kYes, TReturn::Took)},
     TWritten::Backup, kFromBootloaderBackup, false},
    {"segments refused, updated from the bootloader", {Update(kYes, TReturn::Refused), FromBootloader(kYes, TReturn::Took)},
     TWritten::Backup, kFromBootloaderBackup, false},
    {"segments refused, from the bootloader, late", {Update(kYes, TReturn::Refused), FromBootloader(kYes, TReturn::Late), Connect()},
     TWritten::Backup, {"Upd_TookLate"}, false},
    {"segments refused, from the bootloader, the backup declined",
     {Update(kYes, TReturn::Refused), FromBootloader(kNo, TReturn::Took)}, TWritten::Nothing, {"1031_6", "1031_3"}, true},
    {"segments refused, no backup, from the bootloader", {Update(kNo, TReturn::Refused), FromBootloader(kYes, TReturn::Took)},
     TWritten::Factory, {"1031_3", "Upd_RestoredFactory"}, false},
    {"segments refused, retried from the old firmware", {Update(kYes, TReturn::Refused), Connect(), Update(kYes, TReturn::Took)},
     TWritten::Backup, {"Upd_HeldUploadBroke", "Upd_RetryKeepsBackup", "1031_3", "Upd_RestoredBackup"}, false},
    {"segments refused, the old firmware back", {Update(kYes, TReturn::Refused), Connect()}, TWritten::Nothing,
     {"Upd_HeldUploadBroke"}, true},
    {"segments refused, no backup, another controller updated meanwhile",
     {Update(kNo, TReturn::Refused), OtherControllerUpdated(), Connect()}, TWritten::Nothing, {"Upd_HeldUploadBroke"},
     true},
    {"segments refused, a backup, another controller updated meanwhile",
     {Update(kYes, TReturn::Refused), OtherControllerUpdated(kNo), Connect()}, TWritten::Nothing,
     {"Upd_HeldUploadBroke"}, true},
    {"segments refused, its backup taken for another controller's",
     {Update(kYes, TReturn::Refused), OtherControllerUpdated(kYes), Connect()}, TWritten::Nothing,
     {"Upd_HeldUploadBroke"}, true},
    {"segments refused, another controller updated, then it is",
     {Update(kYes, TReturn::Refused), OtherControllerUpdated(kNo), FromBootloader(kYes, TReturn::Took)},
     TWritten::Backup, kFromBootloaderBackup, false},
};

INSTANTIATE_TEST_SUITE_P(ControllerUpdate, UpdateOutcome,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<UpdateOutcome::ParamType>& named) {
                             std::string name = std::get<0>(named.param).what;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name + (std::get<1>(named.param) ? "_restarted" : "");
                         });

// A controller that restarts slowly, 11.5 s after its last segment, is looked for on its port
// all the while, and found well within the bound: the update took, in time.
TEST_F(ControllerUpdateRig, AControllerThatRestartsSlowlyIsFoundWithinTheBound) {
    const FirmwareObjectFields image = ImageFields(2, 7);
    AddPackage(image);
    ChangeSettings();
    ConnectNow();
    ExpectImage(image);
    const int last = sim.SegmentsHeard() + 3;
    std::int64_t lastSegmentAt = -1;
    cutAfter = [&](const TBytes& frame) {
        if (frame.size() == 273 && sim.SegmentsHeard() == last) {
            lastSegmentAt = clock.NowMs();
            return true;
        }
        return false;
    };
    presenter->Answer(kYes);
    ASSERT_TRUE(update->StartUpdate(0));
    std::size_t probesWhileSilent = 0;
    for (int i = 0; i < 3000 && update->IsBusy(); ++i) {
        clock.Advance(50);
        update->Tick();
        const std::size_t heard = sim.Requests().size();
        app->Tick();
        if (lastSegmentAt >= 0 && sim.InBootloader() == false && clock.NowMs() < lastSegmentAt + 11500) {
            probesWhileSilent += sim.Requests().size() - heard;
        }
        if (lastSegmentAt >= 0 && clock.NowMs() >= lastSegmentAt + 11500) {
            sim.SetSilent(false);
        }
    }
    RunApplication(500);
    EXPECT_GT(probesWhileSilent, 10U) << "looked for all the while";
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_3", "Upd_RestoredBackup"}));
    EXPECT_TRUE(SettingsKept());
}

// A controller whose serial number cannot be read is not recognised when it is back: the
// question says so before the backup is made, and nothing is written back after the update.
TEST_F(ControllerUpdateRig, AControllerWithoutASerialNumberIsToldThatNothingGoesBack) {
    const FirmwareObjectFields image = ImageFields(2, 7);
    AddPackage(image);
    ChangeSettings();
    sim.SetImageByte(Sim::kSerialNumberStart, 0xFF);
    ConnectNow();
    const std::size_t before = sim.Requests().size();
    ASSERT_NO_FATAL_FAILURE(UpdateThatTakes(image, kYes));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5_NoSerial", "1031_3"}));
    const std::vector<TBytes> heard = sim.Requests();
    EXPECT_TRUE(std::none_of(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end(), WritesSettings));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(update->SettingsBackupPath()))) << "kept for the technician";
}

// The controller's bootloader names the firmware it holds: from it, with nothing recorded, a
// controller that starts that firmware again is no success, even of the image's version.
TEST_F(ControllerUpdateRig, FromTheBootloaderTheReturnIsJudgedAgainstTheFirmwareItNamed) {
    const FirmwareObjectFields image = ImageFields(2, 7);
    AddPackage(image);
    // Firmware 2.7 built 2012, and the bootloader says so.
    sim.SetImageByte(1, 7);
    sim.SetImageBytes(Sim::kBootloaderInfoStart, {2, 7, 14, 3, 0x07, 0xDC, 10, 20, 30});
    sim.EnterBootloader();
    app->Connect();
    app->Tick();
    ASSERT_TRUE(update->MayShowWindow());
    sim.ExpectFirmware(0, 0, 0);
    onAnswered = [this](const TBytes& frame) {
        if (frame.size() == 273 && sim.SegmentsHeard() == 3) {
            sim.RestartOldApplication();
        }
    };
    ASSERT_TRUE(update->StartUpdate(0));
    RunUpdate();
    ASSERT_EQ(Keys(), std::vector<std::string>{"1031_4"});
    EXPECT_NE(presenter->boxes[0].text.find("Upd_FailSameFirmware"), std::string::npos) << presenter->boxes[0].text;
}

// While the return of a connected update is awaited another controller answers on the port,
// with the image's version: it is not the controller updated, so its firmware says nothing of
// that update. Nothing is judged by it; the controller updated is judged when it is back.
TEST_F(ControllerUpdateRig, AnotherControllerAnsweringDuringTheWaitIsNotTheReturn) {
    const FirmwareObjectFields image = ImageFields(2, 7);
    AddPackage(image);
    ChangeSettings();
    ConnectNow();
    ExpectImage(image);
    const int last = sim.SegmentsHeard() + 3;
    cutAfter = [&](const TBytes& frame) { return frame.size() == 273 && sim.SegmentsHeard() == last; };
    other = std::make_unique<Sim>(2);
    other->SetImageByte(Sim::kSerialNumberStart + 6, 0x43);
    other->SetImageByte(1, 7);
    other->SetLiveByte(1, 0x01);
    presenter->Answer(kYes);
    ASSERT_TRUE(update->StartUpdate(0));
    UploadWithoutTheReturn();
    otherOnLine = true;
    RunUpdate();
    RunApplication(500);
    // Not back within the bound, as the box says, and judged once it is.
    ASSERT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    EXPECT_NE(presenter->boxes.back().text.find("Upd_FailNotBack"), std::string::npos) << presenter->boxes.back().text;
    EXPECT_FALSE(SettingsKept() && other->ImageByte(340) == 6) << "nothing of the backup went into it";
    EXPECT_EQ(OnlyRecord().outcome, TUpdateRecord::TOutcome::Awaited) << "its return is still awaited";

    // The controller updated is back, with the image: the update took, and its backup goes in.
    otherOnLine = false;
    sim.SetSilent(false);
    presenter->boxes.clear();
    ConnectNow();
    RunApplication(500);
    EXPECT_EQ(Keys(), std::vector<std::string>{"Upd_TookLate"});
    EXPECT_TRUE(SettingsKept());
    EXPECT_TRUE(update->Records().All().empty());
}

// A controller that tells no build time shows none, not the one of the controller connected
// before it.
TEST_F(ControllerUpdateRig, AControllerThatTellsNoBuildTimeShowsNoneOfTheOneBefore) {
    ConnectNow();
    ASSERT_NE(update->ControllerRow()[2], "");
    other = std::make_unique<Sim>(2);
    other->SetImageByte(Sim::kSerialNumberStart + 6, 0x43);
    other->SetImageByte(Sim::kFirmwareInfoStart + 4, 0);
    other->SetImageByte(Sim::kFirmwareInfoStart + 5, 0);
    other->SetLiveByte(1, 0x01);
    otherOnLine = true;
    ConnectNow();
    EXPECT_EQ(update->ControllerRow()[2], "");
}

} // namespace
