// What the recorder tab tells about the recorder's last error record and when the error is
// acknowledged, decided without a window.

#include "FakeClock.h"
#include "MessageBoxFlags.h"
#include "SimulatedRecorder.h"
#include "TRecorderErrorNotice.h"
#include "TRecorderLink.h"

#include <gtest/gtest.h>

namespace {

using TAcknowledge = TRecorderErrorNotice::TAcknowledge;

TEST(RecorderErrorNotice, Error125IsAcknowledgedAtOnceAndAnyOtherOnlyOnYes) {
    // 124 and 126 enclose the one code treated differently. In "124/\r\n2" the line end is
    // dropped, giving the argument "124/2". For code 0 no notice is expected, so the fields after
    // shown are not compared.
    const struct {
        int code;
        std::string text;
        bool shown;
        std::string key;
        std::optional<std::string> argument;
        int buttons;
        TAcknowledge acknowledge;
    } cases[] = {
        {0, "", false, "", std::nullopt, 0, TAcknowledge::AtOnce},
        {125, "125/1/300/2013-5-7 9:3:12", true, "558", std::nullopt, MB_OK, TAcknowledge::AtOnce},
        {7, "7/1/300/2013-5-7 9:3:12", true, "557", "7/1/300/2013-5-7 9:3:12", MB_YESNO, TAcknowledge::OnYes},
        {124, "124/\r\n2", true, "557", "124/2", MB_YESNO, TAcknowledge::OnYes},
        {126, "126", true, "557", "126", MB_YESNO, TAcknowledge::OnYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<TRecorderErrorNotice> notice = TRecorderErrorNotice::For(c.code, c.text);
        // A mismatch has to stop the test here, since the checks below dereference the notice.
        ASSERT_EQ(notice.has_value(), c.shown);
        if (!notice) {
            continue;
        }
        EXPECT_EQ(notice->key, c.key);
        EXPECT_EQ(notice->argument, c.argument);
        EXPECT_EQ(notice->buttons, c.buttons);
        EXPECT_EQ(notice->acknowledge, c.acknowledge);
    }
}

TEST(RecorderErrorNotice, IsReadFromTheRecordersErrorRecord) {
    const struct {
        const char* name;
        // An empty code scripts a recorder that stays silent, which must end like code 0: without
        // a notice.
        std::optional<std::uint8_t> code; // none: the recorder never answers
        std::optional<std::string> key;
    } cases[] = {
        {"error 7", 7, "557"},
        {"error 125", 125, "558"},
        {"no error", 0, std::nullopt},
        {"no answer", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        // Declared after the clock it takes and before the pump that gets its address, so it
        // outlives the link that owns a share of the pump.
        SimulatedRecorder recorder{clock};
        auto volumes = std::make_shared<FakeRecorderVolumes>();
        TRecorderLink link{volumes, std::make_shared<SimulatedRecorderPump>(clock, &recorder)};
        volumes->volumes = {recorder.Volume()};
        (void)link.DetectRecorder();
        // One millisecond more than ten seconds lies between the two detection calls; the second
        // one finds the volume past the scan delay.
        clock.Advance(10'001);
        (void)link.DetectRecorder();
        // The error record is read only in raw-reply mode, from firmware above 4.2.18.
        link.SetFirmwareVersion(43, 0);
        recorder.UseRawReplies(1'048'576);
        ASSERT_TRUE(link.ReadConfig());
        if (c.code) {
            // The reply starts with the code and 1, then 0x2C, 0x01 is 300 with the low byte first
            // (0x012C). The last four bytes carry the time, so code 7 reads as "7/1/300/2013-5-7
            // 9:3:12".
            recorder.Script(
                69, SimulatedRecorder::TScript::Answer({*c.code, 1, 0x2C, 0x01, 0x50, 0x1D, 0xBA, 0x3E}));
        } else {
            recorder.Script(69, SimulatedRecorder::TScript::Never());
        }
        const std::optional<TRecorderErrorNotice> notice = TRecorderErrorNotice::Read(link);
        // Comparing optionals covers both outcomes in one check: a missing notice equals an empty
        // key, and a wrong key still fails.
        EXPECT_EQ(notice ? std::optional<std::string>(notice->key) : std::nullopt, c.key);
        // Code 125 comes from the same reply bytes but its notice has no argument, so only the
        // notice for code 7 is compared here.
        if (notice && notice->argument) {
            EXPECT_EQ(*notice->argument, "7/1/300/2013-5-7 9:3:12");
        }
    }
}

} // namespace
