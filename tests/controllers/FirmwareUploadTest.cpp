// The firmware upload against the simulated controller and its bootloader on the in-memory
// port, on the fake clock: what goes on the wire, how answers and silences are taken, what
// refuses a start, and how every interruption ends so that a second try completes.

#include "Exception.h"
#include "FailingWatchdogLogic.h"
#include "KontrolerVark_v2TestRig.h"
#include "RecognitionRig.h"
#include "TInicjalizatorWersji.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Sim = SimulatedVarkV2;
// Runs whole firmware uploads on a fake clock, with a simulated controller answering on an
// in-memory port. Starting an upload does the settings read, the pause and the bootloader question
// in one blocking call; after that the segments go out from repeated Process calls, each preceded
// by an advance of the clock. The tests judge the result by the frames written, the image the
// simulator captured and the failure key. Interrupted uploads are followed by a new recognition,
// which replaces the model under test, so the helpers reach the logic through a pointer to the
// current model.
constexpr double kModel = 3; // the simulated controller's model (image byte 21)
constexpr std::size_t kSegment = 272;
// A segment travels as its 272 bytes and one check byte. The tests recognise segments on the wire
// by this length of 273 alone.
constexpr std::size_t kSegmentFrame = kSegment + 1;

// An image whose segments differ and never begin with the start byte.
TBytes Image(std::size_t segments) {
    TBytes image(segments * kSegment);
    for (std::size_t i = 0; i < image.size(); ++i) {
        // The remainder keeps all bytes below the start byte 0xF0, and the added segment number
        // shifts the pattern: segments 0, 1 and 2 begin with 0, 225 and 210. The pattern repeats
        // after 16 segments, so an image longer than that would no longer reveal swapped segments.
        image[i] = static_cast<std::uint8_t>((i * 7 + i / kSegment) % 0xF0);
    }
    return image;
}

// A port whose blocking waits can run an action once (the cable pulled in a pause).
class HookPort : public InMemoryPort {
public:
    // Returns true once it has done its work, which removes it; false keeps it for the next wait.
    std::function<bool()> onWait;

protected:
    void WaitForInput(TMillis ms) override {
        // The action runs before the wait itself, so a line it silences is already dead during
        // this wait.
        if (onWait && onWait()) {
            onWait = nullptr;
        }
        InMemoryPort::WaitForInput(ms);
    }
};

// The fixture owns two possible models: the one connected in SetUp and the one found by the latest
// recognition. The helpers work on whichever is current, while checks written on model stay with
// the first.
class FirmwareUpload : public ConnectedV2On<FakeClock> {
protected:
    void SetUp() override {
        // The port with the wait hook has to be in place before Connect, which builds the
        // connection on it.
        port = hookPort;
        // The upload's start waits inside the call, where no Step can move the time, so the port's
        // waits need the fake clock as well.
        port->SetWaitClock(&clock);
        Connect();
        ASSERT_FALSE(HasFatalFailure());
        ReadImage();
        // The connection record is written now, and the log cleared last, so that the frames
        // counted later belong to the upload.
        RecordConnection();
        Answer();
        current = model.get();
        Logic().AllowWriting();
        port->ClearLog();
    }

    // The simulator answers through a filter that can cut the line at a chosen frame.
    void Answer() {
        port->SetResponder([this](const TBytes& frame) -> std::optional<TBytes> {
            if (cutWhen && cutWhen(frame)) {
                // The condition is dropped as it fires, so a retry is not cut again. The simulator
                // falls silent before it is asked, which leaves the very frame that met the
                // condition unanswered.
                cutWhen = nullptr;
                sim.SetSilent(true);
            }
            return sim.Answer(frame);
        });
    }

    [[nodiscard]] TKontrolerVark_v2& Up() const { return LogicOf(*current); }

    // Recognises whatever answers on the port now: the application or its bootloader.
    void Recognise() {
        // The assignment releases the model recognised before, so current must be moved to the new
        // one before Up is used again. The new model has its own logic, and writing has to be
        // allowed on it anew.
        recognised = initialiser.Recognise(port);
        ASSERT_NE(recognised, nullptr);
        current = recognised.get();
        Answer();
        LogicOf(*current).AllowWriting();
    }

    // The window's 50 ms timer until the transfer is idle (bounded).
    int RunTransfer(int maxSteps = 2000) {
        // The limit of 2000 steps is 100 seconds of fake time. It stops a hung transfer from
        // hanging the test; the caller's checks then report it as not idle or not succeeded.
        int steps = 0;
        while (!Up().IsFirmwareUpdateIdle() && steps < maxSteps) {
            Step();
            ++steps;
        }
        return steps;
    }
    // The clock moves first, so that Process already sees the interval as elapsed.
    void Step(TMillis ms = 50) {
        clock.Advance(ms);
        Up().Process();
    }

    [[nodiscard]] std::vector<TBytes> Segments() const {
        std::vector<TBytes> frames;
        for (const TBytes& frame : port->WrittenFrames()) {
            if (frame.size() == kSegmentFrame) {
                frames.push_back(frame);
            }
        }
        return frames;
    }

    // A failed transfer must leave both queues open and a reason to show. A user's abort differs:
    // there the main queue stays blocked until the end delay is over.
    void ExpectEndedWithoutSuccess() {
        EXPECT_TRUE(Up().IsFirmwareUpdateIdle());
        EXPECT_FALSE(Up().IsFirmwareUpdateSucceeded());
        EXPECT_FALSE(Up().GetFirmwareFailureKey().empty());
        EXPECT_FALSE(current->GetMainQueue().IsBlocked());
        EXPECT_FALSE(current->GetSecondQueue().IsBlocked());
    }

    // After the end delay, the retry on the controller as recognition finds it now.
    void RetryCompletes(const TBytes& image) {
        // Steps past the two seconds in which a new start is refused after a transfer has ended.
        Step(2100);
        Step();
        sim.SetSilent(false);
        // The last two numbers are the version the simulator reports after the restart, in image
        // bytes 0 and 1; the final check of byte 0 relies on the 3.
        sim.ExpectFirmware(image.size(), 3, 1);
        // As the application does after a failure: the link of the old model closes.
        (void)current->Disconnect();
        Recognise();
        // A fatal assertion inside a helper only leaves that helper, so the caller has to ask for
        // it before using the recognised model.
        ASSERT_FALSE(HasFatalFailure());
        port->ClearLog();
        Up().StartFirmwareUpdate(kModel, image);
        ASSERT_TRUE(Up().IsFirmwareUpdateRunning()) << Up().GetFirmwareFailureKey();
        RunTransfer();
        EXPECT_TRUE(Up().IsFirmwareUpdateSucceeded());
        EXPECT_EQ(sim.CapturedImage(), image);
        EXPECT_FALSE(sim.InBootloader());
        EXPECT_EQ(sim.ImageByte(0), 3);
    }

    std::shared_ptr<HookPort> hookPort = std::make_shared<HookPort>();
    std::function<bool(const TBytes&)> cutWhen;
    // Recognition waits through a pump on the same fake clock, so it costs no real time.
    TInicjalizatorWersji initialiser{std::make_shared<recognition::FakePump>(clock)};
    std::shared_ptr<TVark_v2> recognised;
    TVark_v2* current = nullptr;
};

TEST_F(FirmwareUpload, AConnectedControllerTakesTheImageByteForByteAndRestarts) {
    const TBytes image = Image(3);
    sim.ExpectFirmware(image.size(), 3, 0);
    const TMillis start = clock.NowMs();
    Up().StartFirmwareUpdate(kModel, image);
    ASSERT_TRUE(Up().IsFirmwareUpdateRunning()) << Up().GetFirmwareFailureKey();
    // The settings were read again and the bootloader asked; nothing else goes any more.
    EXPECT_EQ(FramesOfCommand(0x0C), 1);
    EXPECT_EQ(FramesOfCommand(0x08), 1);
    // The pause between the settings read and the bootloader question falls inside the start call,
    // so it is measured around that call.
    EXPECT_GE(clock.NowMs() - start, 500);
    const TMillis asked = clock.NowMs();

    std::vector<double> progress;
    TMillis firstSegmentAt = 0;
    while (!Up().IsFirmwareUpdateIdle()) {
        Step();
        // Zero stands for no segment seen yet; the time is noted at the first step that finds one
        // on the wire.
        if (firstSegmentAt == 0 && !Segments().empty()) {
            firstSegmentAt = clock.NowMs();
        }
        progress.push_back(Up().GetFirmwareUpdateProgress());
        // A write offered meanwhile is confirmed without reaching the controller.
        Par(120).SetValue(2);
    }
    // The bootloader gets at least 550 ms after the question before the first segment, which is
    // eleven steps of 50 ms.
    EXPECT_GE(firstSegmentAt - asked, 550);
    EXPECT_TRUE(Up().IsFirmwareUpdateSucceeded());
    EXPECT_EQ(sim.CapturedImage(), image);
    ASSERT_EQ(Segments().size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        // The expected frame is cut from the image and closed with the simulator's own sum, so
        // order, content and check byte are compared together.
        TBytes expected(image.begin() + static_cast<std::ptrdiff_t>(i * kSegment),
                        image.begin() + static_cast<std::ptrdiff_t>((i + 1) * kSegment));
        expected.push_back(Sim::Sum(expected));
        EXPECT_EQ(Segments()[i], expected);
    }
    EXPECT_EQ(Wire().size(), 5U) << "the read, the question and three segments";
    EXPECT_DOUBLE_EQ(progress.front(), 1.0);
    EXPECT_DOUBLE_EQ(progress.back(), 100.0);
    // Afterwards the model keeps no port and no link; the port stays open for the next
    // recognition, which finds the new firmware.
    EXPECT_EQ(model->GetPort(), nullptr);
    EXPECT_FALSE(model->IsConnected());
    EXPECT_TRUE(port->IsOpen());
    EXPECT_FALSE(model->GetMainQueue().IsBlocked());
    EXPECT_FALSE(sim.InBootloader());
    EXPECT_EQ(sim.ImageByte(0), 3);
}

TEST_F(FirmwareUpload, TheCheckByteIsTheSumOfTheSegmentModulo256) {
    TBytes image(kSegment, 0x00);
    image[270] = 0xFF;
    image[271] = 0x02;
    Up().StartFirmwareUpdate(kModel, image);
    RunTransfer();
    ASSERT_EQ(Segments().size(), 1U);
    // 0xFF + 0x02 is 0x101, of which the low byte 0x01 remains.
    EXPECT_EQ(Segments()[0].back(), 0x01);
    EXPECT_TRUE(Up().IsFirmwareUpdateSucceeded());
}

struct AnswerCase {
    const char* what;
    // One entry answers one sending: 0x00 accepts, 0x01 rejects and an empty entry is silence.
    // When the script has run out the simulator accepts, as the case with an empty script shows.
    std::vector<std::optional<std::uint8_t>> script;
    bool succeeds;
    std::size_t sendings; // of a one-segment image
};

// The test framework finds this overload by the argument's type and prints the case's name in
// place of its raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.what;
}

class SegmentAnswers : public FirmwareUpload, public testing::WithParamInterface<AnswerCase> {};

// A segment may be sent four times in all. Acceptance of the fourth sending still succeeds, a
// fourth rejection or silence ends the transfer, and a failure key is present exactly when it
// failed.
TEST_P(SegmentAnswers, DecideWhetherTheSegmentGoesAgain) {
    const AnswerCase& c = GetParam();
    sim.ScriptSegmentAnswers(c.script);
    Up().StartFirmwareUpdate(kModel, Image(1));
    RunTransfer();
    EXPECT_EQ(Up().IsFirmwareUpdateSucceeded(), c.succeeds);
    EXPECT_EQ(Segments().size(), c.sendings);
    EXPECT_EQ(Up().GetFirmwareFailureKey().empty(), c.succeeds);
}

INSTANTIATE_TEST_SUITE_P(
    FirmwareUpload, SegmentAnswers,
    testing::Values(AnswerCase{"00 at once", {}, true, 1}, AnswerCase{"01 then 00", {0x01, 0x00}, true, 2},
                    AnswerCase{"four rejections", {0x01, 0x01, 0x01, 0x01}, false, 4},
                    AnswerCase{"00 on the fourth sending", {0x01, 0x01, 0x01, 0x00}, true, 4},
                    AnswerCase{"silence three times, then 00", {std::nullopt, std::nullopt, std::nullopt, 0x00}, true, 4},
                    AnswerCase{"silence four times", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, false, 4}));

// Were the count carried over, the first rejection of the second segment would be the fourth
// sending and end the upload; instead both segments take three, six together.
TEST_F(FirmwareUpload, AttemptsStartAgainForTheNextSegment) {
    // Three sendings of each segment are within the limit.
    sim.ScriptSegmentAnswers({0x01, 0x01, 0x00, 0x01, 0x01, 0x00});
    Up().StartFirmwareUpdate(kModel, Image(2));
    RunTransfer();
    EXPECT_TRUE(Up().IsFirmwareUpdateSucceeded());
    EXPECT_EQ(Segments().size(), 6U);
}

struct RefusalCase {
    const char* what;
    double modelNumber;
    std::size_t length;
    const char* key;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.what;
}

class Refusals : public FirmwareUpload, public testing::WithParamInterface<RefusalCase> {};

// The image and the model number are checked before anything is touched, so after a refusal the
// queue is open, the link still stands and the wire is empty.
TEST_P(Refusals, StopNothingAndSendNothing) {
    const RefusalCase& c = GetParam();
    Up().StartFirmwareUpdate(c.modelNumber, TBytes(c.length, 0x11));
    EXPECT_FALSE(Up().IsFirmwareUpdateRunning());
    EXPECT_EQ(Up().GetFirmwareFailureKey(), c.key);
    EXPECT_TRUE(Wire().empty());
    EXPECT_FALSE(model->GetMainQueue().IsBlocked());
    EXPECT_TRUE(model->IsConnected());
}

// The length has to be a whole, non-zero multiple of 272, so one byte more or less is refused.
// Model 3.5 shows that the number is not cut down to 3 before it is compared.
INSTANTIATE_TEST_SUITE_P(FirmwareUpload, Refusals,
                         testing::Values(RefusalCase{"empty image", kModel, 0, "Upd_FailImage"},
                                         RefusalCase{"273 bytes", kModel, 273, "Upd_FailImage"},
                                         RefusalCase{"271 bytes", kModel, 271, "Upd_FailImage"},
                                         RefusalCase{"model 3.5 for 3", 3.5, 272, "Upd_FailModel"},
                                         RefusalCase{"model 4 for 3", 4, 272, "Upd_FailModel"}));

TEST_F(FirmwareUpload, AWholeModelNumberMatchesAndAHalfOneDoesNot) {
    sim.SetImageByte(image::kBootloaderModel, 12);
    // The changed model byte reaches the program only with a new read of the settings.
    ReadImage();
    port->ClearLog();
    Up().StartFirmwareUpdate(12.5, Image(1));
    EXPECT_EQ(Up().GetFirmwareFailureKey(), "Upd_FailModel");
    // A refused start leaves no end delay behind, so the correct number is accepted straight after
    // it.
    Up().StartFirmwareUpdate(12.0, Image(1));
    EXPECT_TRUE(Up().IsFirmwareUpdateRunning()) << Up().GetFirmwareFailureKey();
}

TEST_F(FirmwareUpload, EveryStartClearsTheSuccessOfTheOneBefore) {
    Up().StartFirmwareUpdate(kModel, Image(1));
    RunTransfer();
    ASSERT_TRUE(Up().IsFirmwareUpdateSucceeded());
    // Five bytes are no whole segment, so this start is refused, and yet the earlier success is
    // gone: the result is cleared even when no transfer follows.
    Up().StartFirmwareUpdate(kModel, TBytes(5, 0));
    EXPECT_FALSE(Up().IsFirmwareUpdateSucceeded());
}

TEST_F(FirmwareUpload, AnAbortEndsAtOnceAndBlocksAStartForTwoSeconds) {
    Up().StartFirmwareUpdate(kModel, Image(4));
    // 600 ms carry the transfer past the pause before the first segment, and the next step finds
    // one segment sent.
    Step(600);
    Step();
    ASSERT_EQ(Segments().size(), 1U);
    Up().AbortFirmwareUpdate();
    EXPECT_FALSE(Up().IsFirmwareUpdateRunning());
    EXPECT_FALSE(Up().IsFirmwareUpdateSucceeded());
    EXPECT_DOUBLE_EQ(Up().GetFirmwareUpdateProgress(), 1.0);
    EXPECT_TRUE(model->GetMainQueue().IsBlocked()) << "released only when the end delay has passed";

    // The controller, in its bootloader now, is found again within the two seconds.
    port->ClearLog();
    Up().SetBootloaderMode(true);
    // Image and model are the ones accepted before, so it is the end delay that refuses this
    // start.
    Up().StartFirmwareUpdate(kModel, Image(4));
    EXPECT_FALSE(Up().IsFirmwareUpdateRunning());
    EXPECT_TRUE(Wire().empty());
    // 1900 ms is just short of the two seconds and the queue is still blocked; 200 ms more make
    // 2100 and release it.
    Step(1900);
    EXPECT_TRUE(model->GetMainQueue().IsBlocked());
    Step(200);
    EXPECT_FALSE(model->GetMainQueue().IsBlocked());
    EXPECT_FALSE(model->IsConnected());
    EXPECT_TRUE(sim.InBootloader());
    RetryCompletes(Image(4));
}

TEST_F(FirmwareUpload, ABootloaderFoundByRecognitionTakesTheImageOnItsOwnPort) {
    sim.EnterBootloader();
    Recognise();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(initialiser.IsBootloaderFound());
    EXPECT_TRUE(Up().IsBootloaderMode());
    EXPECT_TRUE(Up().IsFirmwareUpdateAvailable());
    EXPECT_FALSE(current->IsConnected());

    const TBytes image = Image(2);
    sim.ExpectFirmware(image.size(), 3, 2);
    port->ClearLog();
    Up().StartFirmwareUpdate(kModel, image);
    ASSERT_TRUE(Up().IsFirmwareUpdateRunning()) << Up().GetFirmwareFailureKey();
    // Makes sure both frames exist before they are indexed.
    ASSERT_GE(port->WrittenFrames().size(), 2U);
    // The first frame is a short check that a bootloader answers, the second the information
    // request. Both close with the sum of their bytes modulo 256: F0 + 0C + 01 gives FD, F0 + 08 +
    // 08 gives 00.
    EXPECT_EQ(port->WrittenFrames()[0], (TBytes{0xF0, 0x0C, 0x01, 0xFD}));
    EXPECT_EQ(port->WrittenFrames()[1], (TBytes{0xF0, 0x08, 0x08, 0x00}));
    RunTransfer();
    EXPECT_TRUE(Up().IsFirmwareUpdateSucceeded());
    EXPECT_EQ(sim.CapturedImage(), image);
    EXPECT_EQ(sim.ImageByte(1), 2);
}

TEST_F(FirmwareUpload, ABootloaderOfAnotherModelIsRefusedAtTheCheck) {
    sim.EnterBootloader();
    Recognise();
    ASSERT_FALSE(HasFatalFailure());
    // The model is changed after recognition, so the difference can come to light only in the
    // check made by the start. It has a failure key of its own, apart from the one for a wrong
    // model number in the file.
    sim.SetImageByte(image::kBootloaderModel, 4);
    Up().StartFirmwareUpdate(kModel, Image(1));
    EXPECT_FALSE(Up().IsFirmwareUpdateRunning());
    EXPECT_EQ(Up().GetFirmwareFailureKey(), "Upd_FailOtherModel");
    EXPECT_EQ(sim.SegmentsHeard(), 0);
}

// Where the line goes dead, and in which mode the upload starts.
struct Interruption {
    const char* what;
    bool bootloader;
    // Called before the simulator handles the frame, so SegmentsHeard does not yet count the
    // segment being looked at.
    std::function<bool(const TBytes&, const Sim&)> cutAt;
    bool duringPause = false;
};

void PrintTo(const Interruption& c, std::ostream* os) {
    *os << c.what;
}

bool IsSegment(const TBytes& frame) {
    return frame.size() == kSegmentFrame;
}

class Interruptions : public FirmwareUpload, public testing::WithParamInterface<Interruption> {};

// Wherever the line dies, the upload must end by itself with the queues open, and the controller,
// left in the application or in its bootloader, must take the full image at the second try.
TEST_P(Interruptions, EndWithoutSuccessAndASecondTryCompletes) {
    const Interruption& c = GetParam();
    if (c.bootloader) {
        sim.EnterBootloader();
        Recognise();
        ASSERT_FALSE(HasFatalFailure());
    }
    if (c.cutAt) {
        cutWhen = [this, &c](const TBytes& frame) { return c.cutAt(frame, sim); };
    }
    if (c.duringPause) {
        // Once the settings have come, the next wait is the pause before the question.
        hookPort->onWait = [this] {
            const std::vector<TBytes> heard = sim.Requests();
            // Waits while the settings are still being read also come through here. The pause is
            // recognised by the read being the last request heard and its answer fully taken from
            // the port; until then false keeps the hook.
            if (heard.empty() || heard.back().size() < 2 || heard.back()[1] != 0x0C || port->PendingInput() != 0) {
                return false;
            }
            sim.SetSilent(true);
            return true;
        };
    }
    // The cuts count on five segments: with 0, 2 and 4 heard before, the frame is the first, the
    // third and the last. Another length needs another number for the last case.
    const TBytes image = Image(5);
    Up().StartFirmwareUpdate(kModel, image);
    RunTransfer();
    ExpectEndedWithoutSuccess();
    RetryCompletes(image);
}

INSTANTIATE_TEST_SUITE_P(
    FirmwareUpload, Interruptions,
    testing::Values(
        Interruption{"at the settings read", false,
                     [](const TBytes& f, const Sim&) { return f.size() > 1 && f[1] == 0x0C; }},
        Interruption{"in the pause", false, nullptr, true},
        Interruption{"at the check", true, [](const TBytes& f, const Sim&) { return f == TBytes{0xF0, 0x0C, 0x01, 0xFD}; }},
        Interruption{"at the information request", false,
                     [](const TBytes& f, const Sim&) { return f.size() > 1 && f[1] == 0x08; }},
        Interruption{"at the first segment", false,
                     [](const TBytes& f, const Sim& s) { return IsSegment(f) && s.SegmentsHeard() == 0; }},
        Interruption{"at a middle segment", true,
                     [](const TBytes& f, const Sim& s) { return IsSegment(f) && s.SegmentsHeard() == 2; }},
        Interruption{"at the last segment", false,
                     [](const TBytes& f, const Sim& s) { return IsSegment(f) && s.SegmentsHeard() == 4; }}));


TEST_F(FirmwareUpload, AFailureInAStepEndsTheTransferAtOnce) {
    // The creator must be exchanged before recognition, as the logic is created together with the
    // recognised model.
    SetKontrolerVark_v2Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new FailingWatchdogLogic()); });
    sim.EnterBootloader();
    Recognise();
    ASSERT_FALSE(HasFatalFailure());
    Up().StartFirmwareUpdate(kModel, Image(2));
    ASSERT_TRUE(Up().IsFirmwareUpdateRunning());
    // Armed after the start, so that the exception comes from a step of the running transfer and
    // not from the start. The flag is static and has to be lowered again before the following
    // steps.
    FailingWatchdogLogic::armed = true;
    // The exception reaches the caller, but the transfer must have ended itself before that; the
    // next step then runs without throwing.
    EXPECT_THROW(Step(), Exception);
    FailingWatchdogLogic::armed = false;
    ExpectEndedWithoutSuccess();
    EXPECT_EQ(Up().GetFirmwareFailureKey(), "Upd_FailError");
    EXPECT_TRUE(Up().IsFirmwareEndDelayRunning());
    EXPECT_NO_THROW(Step());
    // Puts the ordinary creator back, as the retry recognises the controller again and needs a
    // logic that works.
    TKontrolerVark_v2::InstallCreator();
    RetryCompletes(Image(2));
}

} // namespace
