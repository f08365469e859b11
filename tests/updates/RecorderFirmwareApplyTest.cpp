// The recorder firmware apply on its own, over the simulated recorder and a fake clock: what
// has to hold before anything is written, the countdown, the wait for the returning recorder
// and its version bytes, and that every wait ends in a failure reported as such.

#include "FakeClock.h"
#include "SimulatedRecorder.h"
#include "TRecorderFirmwareApply.h"
#include "TRecorderLink.h"
#include "TSerializacjaDanych.h"
#include "Translate.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using TState = TRecorderFirmwareApply::TState;
using Bytes = std::vector<std::uint8_t>;

// A recorder image: the tag's name, format 1, version 4.3 build 5, then a body.
Bytes ImageBytes(std::size_t size = 41 + 3000) {
    // Zero filling matters: byte 0 stays 0 in front of the name, and a header too short for the
    // fields below keeps zeros in their place.
    Bytes bytes(size, 0);
    const char* name = "IlxRejestratorFirmwareObraz";
    // The copy is cut to what fits behind byte 0: a size of 10 takes 9 characters of the name, a
    // size of 1 takes none.
    std::memcpy(bytes.data() + 1, name, std::min(std::strlen(name), size > 1 ? size - 1 : 0));
    // The three fields are written together or not at all. With 33 bytes the last index is 32, so
    // byte 33, the build, does not exist and bytes 31 and 32 stay 0 as well.
    if (size > 33) {
        bytes[31] = 1;
        bytes[32] = 43;
        bytes[33] = 5;
    }
    for (std::size_t i = 41; i < bytes.size(); ++i) {
        // The product is cut to a byte: index 41 gives 533, stored as 21. Neighbouring bytes
        // differ, so a shifted or shortened copy shows up in a comparison.
        bytes[i] = static_cast<std::uint8_t>(i * 13);
    }
    return bytes;
}

std::shared_ptr<TSerializacjaDanych> Stream(const Bytes& bytes) {
    auto image = std::make_shared<TSerializacjaDanych>();
    image->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    // The position is deliberately left inside the data. An apply that wrote from the current
    // position would lose the first 17 bytes, and the comparison with the written file would fail.
    image->SetPosition(17);
    return image;
}

// Everything one firmware apply needs, wired together. Members are initialised in the order they
// are declared, and each uses earlier ones: the recorder takes the clock, the pump the recorder's
// address, the link the pump, and the apply the link. Reordering them would hand out objects not
// yet built.
struct ApplyRig {
    FakeClock clock;
    SimulatedRecorder recorder{clock};
    std::shared_ptr<FakeRecorderVolumes> volumes = std::make_shared<FakeRecorderVolumes>();
    std::shared_ptr<SimulatedRecorderPump> pump = std::make_shared<SimulatedRecorderPump>(clock, &recorder);
    std::shared_ptr<TRecorderLink> link = std::make_shared<TRecorderLink>(volumes, pump);
    TRecorderFirmwareApply apply{link};
    /// What the subscribers saw, in order, with the state at that moment.
    std::vector<std::pair<std::string, TState>> events;

    ApplyRig() {
        // Translations become "#" plus their key, so the expected errors name keys and not
        // wording. The hook outlives the rig unless it is reset, which the destructor does.
        SetTranslateHook([](const std::string& key) { return "#" + key; });
        apply.OnWriting.Add(this, &ApplyRig::Writing);
        apply.OnStarted.Add(this, &ApplyRig::Started);
    }
    ~ApplyRig() { SetTranslateHook({}); }
    // The subscriptions hold this rig's address and the pump holds that of its recorder; a copy
    // would still point into the original.
    ApplyRig(const ApplyRig&) = delete;
    ApplyRig& operator=(const ApplyRig&) = delete;

    void Writing(void* /*sender*/) { events.emplace_back("writing", apply.GetState()); }
    void Started(void* /*sender*/) { events.emplace_back("started", apply.GetState()); }

    /// Plugs the recorder in and lets the scan delay pass.
    void Find() {
        volumes->volumes = {recorder.Volume()};
        (void)link->DetectRecorder();
        clock.Advance(10'001);
        (void)link->DetectRecorder();
        // A failed ASSERT leaves only this helper, not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_TRUE(link->IsPresent());
    }
    /// Found, the image handed over and the countdown run out.
    void Verifying() {
        Find();
        ASSERT_TRUE(apply.Apply(Stream(ImageBytes())));
        // At exactly ten seconds the state is still Counting, so one millisecond more is needed to
        // reach Verifying.
        clock.Advance(10'001);
        ASSERT_EQ(apply.GetState(), TState::Verifying);
    }
    [[nodiscard]] QByteArray Written() const {
        QFile file(recorder.SettingsFolder() + "firmware.img");
        // A missing file and an empty one both come back as an empty array; a test that must tell
        // them apart asks QFile::exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST(RecorderFirmwareApply, NothingIsWrittenOrSentWithoutARecorderAndAWholeImage) {
    // The folder mode case has a recorder and a whole image, yet must fail with the same error as
    // no recorder at all.
    const struct {
        const char* name;
        bool found;
        bool folderMode;
        std::optional<std::size_t> imageSize; // none: no image at all
        std::string error;
    } cases[] = {
        {"no recorder", false, false, 41 + 3000, "#RejUpd_FailNoRecorder"},
        {"folder mode", true, true, 41 + 3000, "#RejUpd_FailNoRecorder"},
        {"no image", true, false, std::nullopt, "#RejUpd_FailImage"},
        {"image without its build", true, false, 34 - 1, "#RejUpd_FailImage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyRig rig;
        if (c.found) {
            rig.Find();
        }
        rig.apply.SetFolderMode(c.folderMode);
        // Finding the recorder may have left requests behind; clearing them makes the list below
        // show only what Apply sends.
        rig.recorder.requests.clear();
        const std::shared_ptr<TSerializacjaDanych> image =
            c.imageSize ? Stream(ImageBytes(*c.imageSize)) : nullptr;
        EXPECT_FALSE(rig.apply.Apply(image));
        EXPECT_EQ(rig.apply.GetState(), TState::Failed);
        EXPECT_EQ(rig.apply.GetError(), c.error);
        EXPECT_FALSE(rig.apply.IsPending());
        EXPECT_TRUE(rig.events.empty()) << "no recording closed, no refresh";
        EXPECT_FALSE(QFile::exists(rig.recorder.SettingsFolder() + "firmware.img"));
        // The recorder takes up a waiting request when it steps. Without this call an empty list
        // would prove nothing.
        rig.recorder.Step();
        EXPECT_TRUE(rig.recorder.requests.empty());
        EXPECT_EQ(rig.link->IsPresent(), c.found);
    }
}

TEST(RecorderFirmwareApply, ARefusedApplyCommandIsAFailureAndKeepsTheRecorder) {
    ApplyRig rig;
    rig.Find();
    // The request file is gone: the command cannot be written.
    ASSERT_TRUE(QFile::remove(rig.recorder.SettingsFolder() + "SYS.IN"));
    EXPECT_FALSE(rig.apply.Apply(Stream(ImageBytes())));
    EXPECT_EQ(rig.apply.GetState(), TState::Failed);
    EXPECT_EQ(rig.apply.GetError(), "#RejUpd_FailCommand");
    EXPECT_FALSE(rig.apply.IsPending());
    EXPECT_TRUE(rig.link->IsPresent());
    // The writing event comes before the command is tried, so subscribers have seen it even though
    // the apply failed; the started event is missing because the countdown never began.
    EXPECT_EQ(rig.events, (std::vector<std::pair<std::string, TState>>{{"writing", TState::Idle}}));
}

TEST(RecorderFirmwareApply, TheImageIsWrittenThenAppliedAndCountedDownToTheWaitForTheRecorder) {
    ApplyRig rig;
    rig.Find();
    rig.recorder.requests.clear();
    EXPECT_EQ(rig.apply.GetState(), TState::Idle);
    EXPECT_EQ(rig.apply.GetProgress(), 0);
    const Bytes bytes = ImageBytes();
    ASSERT_TRUE(rig.apply.Apply(Stream(bytes)));
    // The whole image from byte 0 is expected, although the stream was handed over at position 17.
    EXPECT_EQ(rig.Written(),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    rig.recorder.Step();
    ASSERT_EQ(rig.recorder.requests.size(), 1u);
    EXPECT_EQ(rig.recorder.requests[0][0], TRecorderLink::kApplyFirmware);
    EXPECT_FALSE(rig.link->IsPresent()) << "the recorder restarts";
    // The state is still Idle while the image is about to be written and already Counting when the
    // start is announced.
    EXPECT_EQ(rig.events, (std::vector<std::pair<std::string, TState>>{{"writing", TState::Idle},
                                                                       {"started", TState::Counting}}));
    EXPECT_TRUE(rig.apply.GetError().empty());

    // The countdown: 1 at its start, 50 halfway, still counting at exactly ten seconds.
    EXPECT_TRUE(rig.apply.IsPending());
    EXPECT_EQ(rig.apply.GetProgress(), 1);
    rig.clock.Advance(5000);
    EXPECT_EQ(rig.apply.GetProgress(), 50);
    // A recorder seen during the countdown is not judged yet, even with the image's version.
    rig.link->SetFirmwareVersion(43, 5);
    rig.apply.CheckReturn(true);
    EXPECT_EQ(rig.apply.GetState(), TState::Counting);
    rig.clock.Advance(5000);
    EXPECT_EQ(rig.apply.GetState(), TState::Counting);
    EXPECT_EQ(rig.apply.GetProgress(), 100);

    // Cleared first so that the flag found set below can only come from the end of the countdown.
    rig.link->SetRefreshNeeded(false);
    rig.clock.Advance(1);
    EXPECT_EQ(rig.apply.GetState(), TState::Verifying);
    EXPECT_FALSE(rig.apply.IsPending());
    EXPECT_EQ(rig.apply.GetProgress(), 100);
    EXPECT_TRUE(rig.link->IsRefreshNeeded()) << "the recorder is asked for its version again";
    // The error is already filled in while the state is Verifying; a success later empties it and
    // other failures replace it.
    EXPECT_EQ(rig.apply.GetError(), "#RejUpd_FailNotBack") << "what the wait ends with";
}

TEST(RecorderFirmwareApply, OnlyTheImagesVersionAndBuildCountAsSuccess) {
    // The first byte holds two digits of the version and the second the build: 42 and 18 read as
    // "4.2.18". A higher version fails just like the old one, since only equality with 43 and 5
    // counts.
    const struct {
        const char* name;
        std::uint8_t first, second;
        TState state;
        std::string error;
    } cases[] = {
        {"the image's version", 43, 5, TState::Succeeded, ""},
        {"the old version", 42, 18, TState::Failed, "#RejUpd_FailVersion 4.2.18"},
        {"another build", 43, 6, TState::Failed, "#RejUpd_FailVersion 4.3.6"},
        {"another version, same build", 44, 5, TState::Failed, "#RejUpd_FailVersion 4.4.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyRig rig;
        rig.Verifying();
        rig.link->SetFirmwareVersion(c.first, c.second);
        rig.apply.CheckReturn(true);
        EXPECT_EQ(rig.apply.GetState(), c.state);
        EXPECT_EQ(rig.apply.GetError(), c.error);
        // The outcome stands: neither the deadline nor a later version changes it.
        rig.clock.Advance(TRecorderFirmwareApply::kReturnMs + 1);
        // These are the bytes of a success, so a failed case would turn into Succeeded here if the
        // outcome were still open.
        rig.link->SetFirmwareVersion(43, 5);
        rig.apply.CheckReturn(true);
        EXPECT_EQ(rig.apply.GetState(), c.state);
        EXPECT_EQ(rig.apply.GetError(), c.error);
        EXPECT_EQ(rig.apply.GetProgress(), 100);
    }
}

TEST(RecorderFirmwareApply, TheWaitForTheRecorderEndsInAFailure) {
    const struct {
        const char* name;
        bool checked;     // the tab refreshes towards a recorder every second
        bool versionRead; // and the recorder reports its version
        std::string error;
    } cases[] = {
        {"never found again", false, false, "#RejUpd_FailNotBack"},
        {"found, never tells its version", true, false, "#RejUpd_FailNoVersion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyRig rig;
        rig.Verifying();
        // Steps of 1000 ms bring the clock exactly to the deadline only while kReturnMs is a
        // multiple of 1000; otherwise the check after the loop would run past it.
        for (TMillis waited = 0; waited < TRecorderFirmwareApply::kReturnMs; waited += 1000) {
            if (c.checked) {
                // Cleared on each round so that CheckReturn itself has to ask for the next
                // refresh.
                rig.link->SetRefreshNeeded(false);
                // Without a version the wait goes on, but having seen the recorder changes the
                // final error from "#RejUpd_FailNotBack" to "#RejUpd_FailNoVersion".
                rig.apply.CheckReturn(c.versionRead);
                EXPECT_TRUE(rig.link->IsRefreshNeeded()) << "asked again at the next tick";
            }
            ASSERT_EQ(rig.apply.GetState(), TState::Verifying) << waited;
            rig.clock.Advance(1000);
        }
        // The deadline itself still waits; a millisecond past it the wait is over.
        EXPECT_EQ(rig.apply.GetState(), TState::Verifying);
        rig.clock.Advance(1);
        EXPECT_EQ(rig.apply.GetState(), TState::Failed);
        EXPECT_EQ(rig.apply.GetError(), c.error);
        EXPECT_FALSE(rig.apply.IsPending());
    }
}

TEST(RecorderFirmwareApply, AFailedApplyCanBeTriedAgain) {
    ApplyRig rig;
    rig.Find();
    // A null image fails the apply but leaves the recorder found, so the second call needs no new
    // detection.
    EXPECT_FALSE(rig.apply.Apply(nullptr));
    ASSERT_EQ(rig.apply.GetState(), TState::Failed);
    // Failed does not block a new start: the old error is emptied and the progress begins at 1
    // again.
    ASSERT_TRUE(rig.apply.Apply(Stream(ImageBytes())));
    EXPECT_EQ(rig.apply.GetState(), TState::Counting);
    EXPECT_TRUE(rig.apply.GetError().empty());
    EXPECT_EQ(rig.apply.GetProgress(), 1);
}

} // namespace
