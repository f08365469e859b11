// The recorder tab hands a firmware image to the simulated recorder: the file written and
// read back before the apply command, the countdown, and the check that the recorder came
// back with the image's version.

#include "RecorderTabRig.h"
#include "TSerializacjaDanych.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cstring>

namespace {

using namespace recordertab;
using TState = TFrameRejestrator::TFirmwareApply;

// A recorder image: the tag's name, format 1, version 4.3 build 5, then a body.
std::shared_ptr<TSerializacjaDanych> Image(std::vector<std::uint8_t>& bytes) {
    // The buffer is 3041 bytes: a 41-byte header, then 3000 bytes of body. The 27 characters of
    // the name fill bytes 1 to 27; byte 0 and the header bytes not set below stay zero.
    bytes.assign(41 + 3000, 0);
    const char* name = "IlxRejestratorFirmwareObraz";
    std::memcpy(bytes.data() + 1, name, std::strlen(name));
    bytes[31] = 1;
    // The version is held as major times ten plus minor, so 43 reads as 4.3; the build has its own
    // byte.
    bytes[32] = 43;
    bytes[33] = 5;
    for (std::size_t i = 41; i < bytes.size(); ++i) {
        // The cast keeps the low eight bits: at 41 the product 533 becomes 21. The varied body
        // lets a comparison notice shifted or missing bytes, which zeros would hide.
        bytes[i] = static_cast<std::uint8_t>(i * 13);
    }
    auto image = std::make_shared<TSerializacjaDanych>();
    image->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    // The position is left inside the header on purpose. The tests expect the file to hold the
    // image from byte 0, so writing from the current position would fail them.
    image->SetPosition(17);
    return image;
}

class RecorderFirmware : public RecorderTab {
protected:
    // Gives an empty array when the file cannot be opened, so a missing file fails the comparison
    // with the image.
    [[nodiscard]] QByteArray Written() const {
        QFile file(recorder.SettingsFolder() + "firmware.img");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Filled by Image() and kept here, so that a test can compare the file with what was handed
    // over.
    std::vector<std::uint8_t> bytes;
};

TEST_F(RecorderFirmware, TheImageIsWrittenWholeThenAppliedAndCountedDown) {
    Plug();
    // Drops what plugging in has sent, so that the apply command is request 0 below.
    recorder.requests.clear();
    ASSERT_TRUE(frame->ApplyFirmware(Image(bytes)));
    EXPECT_EQ(Written(),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    recorder.Step();
    ASSERT_EQ(recorder.requests.size(), 1u);
    std::vector<std::uint8_t> expected(512, 0);
    // 0x46 is 70, the command number named in the failed-write test.
    expected[0] = 0x46;
    expected[510] = 0x10;
    expected[511] = 0x69;
    EXPECT_EQ(recorder.requests[0], expected);
    EXPECT_FALSE(link->IsPresent());
    EXPECT_TRUE(frame->IsFirmwareApplyPending());
    EXPECT_EQ(frame->GetFirmwareApplyProgress(), 1);
    // No status tick is run in between: the progress goes from 1 to 50 by the clock alone.
    clock.Advance(5000);
    EXPECT_EQ(frame->GetFirmwareApplyProgress(), 50);
    EXPECT_EQ(frame->GetFirmwareApplyState(), TState::Counting);
}

TEST_F(RecorderFirmware, AFileThatCannotBeWrittenSendsNothing) {
    Plug();
    recorder.requests.clear();
    // Root ignores the folder's mode; a folder in the file's place refuses the file all the same.
    ASSERT_TRUE(QDir().mkpath(recorder.SettingsFolder() + "firmware.img"));
    QFile::setPermissions(recorder.SettingsFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(frame->ApplyFirmware(Image(bytes)));
    // Given back at once, so that the folder can be written and cleaned up again whatever the
    // checks below find.
    QFile::setPermissions(recorder.SettingsFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Lets the recorder take up a waiting request; without this step an empty list would prove
    // little.
    recorder.Step();
    EXPECT_TRUE(recorder.requests.empty()) << "no command 70";
    EXPECT_EQ(frame->GetFirmwareApplyState(), TState::Failed);
    // rfind with position 0 tests for a prefix only, as the text after the bracket is left open.
    EXPECT_EQ(frame->GetFirmwareApplyError().rfind("#RejUpd_FailWrite (", 0), 0u)
        << frame->GetFirmwareApplyError();
    EXPECT_FALSE(frame->IsFirmwareApplyPending());
    EXPECT_TRUE(link->IsPresent());
}

// A stick may carry a link in the firmware file's place, to any file the technician can
// write: the image replaces the link and never reaches that file.
TEST_F(RecorderFirmware, ALinkInPlaceOfTheFirmwareFileIsReplacedNotWrittenThrough) {
    QTemporaryDir outside;
    const QString target = outside.path() + "/precious";
    {
        // The inner scope closes the file, so its text is on disk before the image is applied.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("untouched");
    }
    ASSERT_TRUE(QFile::link(target, recorder.SettingsFolder() + "firmware.img"));
    Plug();
    ASSERT_TRUE(frame->ApplyFirmware(Image(bytes)));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "untouched");
    EXPECT_FALSE(QFileInfo(recorder.SettingsFolder() + "firmware.img").isSymLink());
    EXPECT_EQ(Written(),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
}

TEST_F(RecorderFirmware, OnlyTheRecorderBackWithTheImagesVersionCountsAsSuccess) {
    const struct {
        const char* name;
        std::optional<std::vector<std::uint8_t>> version; // none: the recorder stays away
        TState state;
        std::string error;
    } cases[] = {
        {"new version", std::vector<std::uint8_t>{43, 5}, TState::Succeeded, ""},
        {"old version", std::vector<std::uint8_t>{42, 18}, TState::Failed, "#RejUpd_FailVersion 4.2.18"},
        {"never back", std::nullopt, TState::Failed, "#RejUpd_FailNotBack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so the rig is rebuilt by hand for each: a state or error
        // left by one case cannot pass for the result of the next.
        TearDown();
        SetUp();
        // Before the update the recorder reports 4.2 build 18. The "old version" case gives the
        // same answer afterwards, and its error spells 42 and 18 as 4.2.18.
        recorder.Script(63, Script::Answer({42, 18}));
        Plug();
        ASSERT_TRUE(frame->ApplyFirmware(Image(bytes)));
        if (c.version) {
            recorder.Script(63, Script::Answer(*c.version));
        } else {
            // With no volume left the recorder cannot reappear, so the check has to give up by
            // itself.
            volumes->volumes.clear();
        }
        // The status ticks of the next 75 s.
        for (int second = 0; second < 75 && frame->GetFirmwareApplyState() == TState::Counting; ++second) {
            clock.Advance(1000);
            frame->TimerRefresStatusTimer();
        }
        // Verifying gets its own 75 ticks of one second. A state stuck in Counting skips this loop
        // and fails the comparison below.
        for (int second = 0; second < 75 && frame->GetFirmwareApplyState() == TState::Verifying; ++second) {
            clock.Advance(1000);
            frame->TimerRefresStatusTimer();
        }
        EXPECT_EQ(frame->GetFirmwareApplyState(), c.state);
        EXPECT_EQ(frame->GetFirmwareApplyError(), c.error);
    }
}

TEST_F(RecorderFirmware, FolderModeAppliesNothing) {
    QTemporaryDir dir;
    auto chooser = std::make_unique<ScriptedChoicePresenter>();
    // The answer is set before the chooser is moved into the frame, since the local pointer is
    // empty afterwards.
    chooser->AnswerFile(dir.path().toStdString());
    frame->SetChoicePresenter(std::move(chooser));
    frame->ButtonFolderClick();
    // No recorder is plugged in here; a chosen folder alone must be refused, with an error of its
    // own and no request sent.
    EXPECT_FALSE(frame->ApplyFirmware(Image(bytes)));
    EXPECT_EQ(frame->GetFirmwareApplyError(), "#RejUpd_FailNoRecorder");
    EXPECT_TRUE(recorder.requests.empty());
}

} // namespace
