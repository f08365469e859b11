/*
 * Checks the FTDI port against a scripted fake driver, and the libftdi driver against whatever the
 * machine offers. The fixture hands the fake to the port but keeps a raw pointer, through which
 * tests attach converters, set statuses, raise failures and read the call log. An exchange is
 * prepared on the channel, started with Send and moved on by calling OnTimer. Time comes from a
 * fake clock, so a deadline passes only when a test moves that clock; one failure case swaps in a
 * clock that advances by itself.
 */
#include "Exception.h"
#include "FakeClock.h"
#include "FakeFtdiDriver.h"
#include "QuietPorts.h"
#include "TLibFtdiDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

const std::string kProblem = "USB FTDI hardware communication port driver problem: ";
const std::string kSerial = "FT4XK2Q1";

// Members are public so that the failure cases below can act on the fixture.
class FtdiPortTest : public testing::Test {
public:
    // Leaves the port closed, because the calls and failures of Open are themselves under test.
    // The raw driver pointer is valid only as long as the port, which owns the fake.
    FtdiPortTest() {
        auto owned = std::make_unique<FakeFtdiDriver>();
        driver = owned.get();
        driver->converters = {{kSerial, "FT232R USB UART"}};
        port = std::make_unique<QuietFtdiPort>(std::move(owned));
        port->SetErrorHandler([this](const std::string& text) { reports.push_back(text); });
        port->SetDeviceIdentifier(kSerial);
        channel = port->CreateSocket();
    }

    // Asks for a 5-byte answer that starts with 0xF0. On an open port the request is written by
    // the next OnTimer; on a closed or switched-off port the channel ends with an error instead.
    void SendRequest() {
        channel->SetRequest({0xF0, 0x01, 0x01, 0xF2});
        channel->SetExpectedAnswerLength(5);
        channel->SetAnswerHeader({0xF0});
        channel->Send();
    }

    // Members are destroyed in reverse order, so the channel goes before the port that created it,
    // and the clock goes last. Keep this order when adding members.
    FakeClock clock;
    FakeFtdiDriver* driver = nullptr;
    std::unique_ptr<QuietFtdiPort> port;
    std::unique_ptr<TVirtualVarkCommPortSocket> channel;
    Texts reports;
};

TEST_F(FtdiPortTest, OpensWithTheLineFormatOfTheControllerLink) {
    // Statuses of the set-up calls are only recorded; a failed purge leaves bytes that the
    // port then reads away itself.
    driver->SetStatus("SetFlowControl", 3);
    // With the purge failing, the three bytes sent next are still in the device when Open asks for
    // the queue status, which leads to the final "Read 3" in the expected calls.
    driver->SetStatus("Purge", 4);
    driver->FarEndSends({0xF0, 0x00, 0x05});

    ASSERT_TRUE(port->Open());
    EXPECT_EQ(driver->calls,
              (Texts{"OpenBySerialNumber FT4XK2Q1", "SetBaudRate 9600", "SetLineFormat 8 0 0",
                     "SetFlowControl 0 17 19", "PollModemStatus", "SetTimeouts 1 1500", "SetLatencyTimer 16",
                     "Purge 1 1", "PollModemStatus", "GetQueueStatus", "Read 3"}));
    // Five statuses reach the hook. The 3 from SetFlowControl is among them and does not stop
    // Open; the 4 from Purge is not passed on.
    EXPECT_EQ(port->statuses, (std::vector<TFtdiDriver::TStatus>{0, 0, 0, 3, 0}));
    EXPECT_EQ(port->BytesAvailable(), 0U);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FtdiPortTest, OpensByTheWholeSerialNumberOrTellsWhyNot) {
    struct Case {
        std::string identifier;
        bool attached;
        std::string reason;
    };
    const std::string longSerial = "A-SERIAL-NUMBER-FAR-LONGER-THAN-FIFTEEN-CHARACTERS";
    // The order matters for the reason text: the last case succeeds right after "Device not
    // found", so its empty reason shows that a successful Open clears the old one.
    const Case cases[] = {
        {"", false, "No converter serial number to open"},
        {"FTNOTHERE", false, "Device not found"},
        {longSerial, true, ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the first logged call belongs to this case's Open.
        driver->calls.clear();
        if (c.attached) {
            driver->converters.push_back({c.identifier, "FT232R USB UART"});
        }
        port->SetDeviceIdentifier(c.identifier);
        EXPECT_EQ(port->Open(), c.attached) << c.identifier;
        EXPECT_EQ(port->GetLastErrorText(), c.reason) << c.identifier;
        EXPECT_TRUE(reports.empty()) << "no box from Open: " << c.identifier;
        if (c.identifier.empty()) {
            // An empty identifier is refused by the port itself, before the driver is asked.
            EXPECT_TRUE(driver->calls.empty());
        } else {
            ASSERT_FALSE(driver->calls.empty());
            EXPECT_EQ(driver->calls.front(), "OpenBySerialNumber " + c.identifier);
        }
    }
    EXPECT_TRUE(port->IsOpen()) << "a converter that could not be opened does not switch the port off";
}

// A clock that moves on by a millisecond every time it is read.
class MovingClock final : public TClock {
public:
    // Installs itself as the current clock. The destructor leaves no clock installed rather than
    // the one before, so a test with its own clock must set that again afterwards.
    explicit MovingClock(TMillis start) : now_(start) { SetClock(this); }
    ~MovingClock() override { SetClock(nullptr); }
    MovingClock(const MovingClock&) = delete;
    MovingClock& operator=(const MovingClock&) = delete;
    // The step comes before the result: started at 1000, the first read gives 1001. A loop that
    // waits for a deadline by reading the clock therefore ends without anyone advancing it.
    [[nodiscard]] TMillis NowMs() const override { return ++now_; }

private:
    mutable TMillis now_;
};

// A failure of the driver itself, in any call, is reported once and switches the port off
// for the rest of the run.
struct FailureCase {
    std::string name;
    std::string call;
    // Empty means the driver raises without a text; the port then reports "Unknown problem".
    std::optional<std::string> message;
    // Brings the port to the failing call; the test arms the failure beforehand.
    std::function<void(FtdiPortTest&)> trigger;
    // True when the failure strikes inside Open, where the text is kept for GetLastErrorText and
    // the error handler is not called.
    bool failsOpen = false;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of dumping
// the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FtdiDriverFailureTest : public FtdiPortTest, public testing::WithParamInterface<FailureCase> {};

// Arms the failure, triggers it and checks where its text went. Then it goes through the port's
// operations and expects harmless results, with no further driver call, pause or report.
TEST_P(FtdiDriverFailureTest, SwitchesThePortOffForTheRestOfTheRun) {
    const FailureCase& c = GetParam();
    driver->RaiseOn(c.call, c.message);
    c.trigger(*this);
    const std::string problem = kProblem + c.message.value_or("Unknown problem");
    if (c.failsOpen) {
        // Open shows no box: the reason goes to whoever opened the port.
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(port->GetLastErrorText(), problem);
    } else {
        ASSERT_EQ(reports, Texts{problem});
    }

    // Counted after the trigger, whose own calls and pauses differ from case to case.
    const std::size_t callsBefore = driver->calls.size();
    const std::size_t pausesBefore = port->pauses.size();
    // Puts a full answer in the device, so that the zeros from Read and BytesAvailable below come
    // from the port being off and not from an empty line.
    driver->FarEndSends({0xF0, 0x00, 0x05, 0x01, 0xF6});
    std::uint8_t buffer[8] = {};
    // Filled beforehand to show that listing on a switched-off port leaves the caller's lists
    // alone instead of emptying them.
    Texts serials{"kept"}, descriptions{"kept"}, labels{"kept"};

    EXPECT_FALSE(port->Open());
    EXPECT_FALSE(port->IsOpen());
    EXPECT_TRUE(port->Close());
    EXPECT_EQ(port->Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(port->Write(buffer, sizeof buffer), 0);
    EXPECT_EQ(port->BytesAvailable(), 0U);
    port->GetDeviceList(serials, descriptions, labels);
    port->SetBaudRate(19200);
    SendRequest();
    port->OnTimer();

    EXPECT_EQ(serials, Texts{"kept"});
    EXPECT_EQ(descriptions, Texts{"kept"});
    EXPECT_EQ(labels, Texts{"kept"});
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());
    EXPECT_EQ(driver->calls.size(), callsBefore) << "no driver call once switched off";
    EXPECT_EQ(port->pauses.size(), pausesBefore) << "closing a switched-off port does not pause";
    EXPECT_EQ(reports.size(), c.failsOpen ? 0U : 1U);
    EXPECT_EQ(port->GetLastErrorText(), problem) << "a later Open says why it fails";
}

// The first three cases fail within Open, which also queries the queue status; the other three
// open the port first and fail later.
INSTANTIATE_TEST_SUITE_P(
    AnyDriverCall, FtdiDriverFailureTest,
    testing::Values(FailureCase{"OpeningRaises", "OpenBySerialNumber", "USB stack gone",
                                [](FtdiPortTest& fixture) { EXPECT_FALSE(fixture.port->Open()); }, true},
                    FailureCase{"SettingUpRaisesWithoutMessage", "SetLatencyTimer", std::nullopt,
                                [](FtdiPortTest& fixture) { EXPECT_FALSE(fixture.port->Open()); }, true},
                    FailureCase{"StatusQueryRaises", "GetQueueStatus", "status query failed",
                                [](FtdiPortTest& fixture) { EXPECT_FALSE(fixture.port->Open()); }, true},
                    FailureCase{"WritingRaises", "Write", "write failed",
                                [](FtdiPortTest& fixture) {
                                    ASSERT_TRUE(fixture.port->Open());
                                    // Once switched off the port writes nothing, and the scheduler keeps
                                    // trying until the write deadline: let time pass while it does.
                                    {
                                        // The fixture's clock stands still, so the write deadline
                                        // would never come within a single OnTimer.
                                        MovingClock moving(fixture.clock.NowMs());
                                        fixture.SendRequest();
                                        fixture.port->OnTimer();
                                        // Carries the elapsed time over, so that time does not
                                        // jump back when the fixture's clock returns.
                                        fixture.clock.Set(moving.NowMs());
                                    }
                                    // Has to follow the inner block: the moving clock's destructor
                                    // clears the current clock and would undo this.
                                    SetClock(&fixture.clock);
                                    EXPECT_FALSE(fixture.channel->IsBusy());
                                    EXPECT_TRUE(fixture.channel->HasError());
                                }},
                    FailureCase{"ReadingRaises", "Read", "read failed",
                                [](FtdiPortTest& fixture) {
                                    ASSERT_TRUE(fixture.port->Open());
                                    // Sent after Open, because Open reads waiting bytes away and
                                    // would hit the armed failure too early.
                                    fixture.driver->FarEndSends({0x55});
                                    fixture.port->OnTimer();
                                }},
                    FailureCase{"ClosingRaises", "Close", std::nullopt,
                                [](FtdiPortTest& fixture) {
                                    ASSERT_TRUE(fixture.port->Open());
                                    EXPECT_TRUE(fixture.port->Close());
                                    EXPECT_EQ(fixture.port->pauses, std::vector<TMillis>{100})
                                        << "pauses also after a failed close";
                                }}),
    [](const testing::TestParamInfo<FailureCase>& failure) { return failure.param.name; });

TEST_F(FtdiPortTest, AConverterTheUserHasNoRightsToSaysSoWhenItDoesNotOpen) {
    // Copied into a string at once, since a later strerror call may overwrite the buffer it
    // returns.
    const std::string denied = std::strerror(EACCES);
    driver->converters = {{kSerial, "FT232R USB UART", denied}};
    Texts serials, descriptions, labels;
    port->GetDeviceList(serials, descriptions, labels);
    EXPECT_EQ(serials, Texts{""}) << "listed, as libftdi lists it, without its strings";
    EXPECT_EQ(labels, Texts{"USB0"});
    // Both ways to name the converter must lead to the refusal text: the empty serial number its
    // list entry carries, and the real one remembered from before.
    const struct {
        const char* what;
        std::string identifier;
    } cases[] = {{"its entry in the list", ""}, {"its serial number from an earlier run", kSerial}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port->SetDeviceIdentifier(c.identifier);
        EXPECT_FALSE(port->Open());
        EXPECT_NE(port->GetLastErrorText().find(denied), std::string::npos) << port->GetLastErrorText();
    }
    port->SetDeviceIdentifier("");
    EXPECT_EQ(port->GetDeviceLabel(), "USB0");

    // Readable again (the rule installed): nothing is said of a refusal any more.
    driver->converters = {{kSerial, "FT232R USB UART"}, {"", "serial number unreadable"}};
    port->GetDeviceList(serials, descriptions, labels);
    // The identifier is still empty, but the entry without a serial number now carries no refusal,
    // so the general reason comes back.
    EXPECT_FALSE(port->Open());
    EXPECT_EQ(port->GetLastErrorText(), "No converter serial number to open");
    port->SetDeviceIdentifier(kSerial);
    EXPECT_EQ(port->GetDeviceLabel(), "USB0");
    EXPECT_TRUE(port->Open());
}

TEST_F(FtdiPortTest, ListsEveryConverterAttached) {
    Texts serials, descriptions, labels;
    port->GetDeviceList(serials, descriptions, labels);
    EXPECT_EQ(serials, Texts{kSerial});
    EXPECT_EQ(labels, Texts{"USB0"});

    // Eight converters with long serial numbers show that neither the number of entries nor the
    // length of a name is cut.
    driver->converters.clear();
    for (int i = 0; i < 8; ++i) {
        driver->converters.push_back(
            {"SERIAL-NUMBER-OF-CONVERTER-" + std::to_string(i), "FT232R " + std::to_string(i)});
    }
    port->GetDeviceList(serials, descriptions, labels);
    ASSERT_EQ(serials.size(), 8U);
    EXPECT_EQ(serials[7], "SERIAL-NUMBER-OF-CONVERTER-7");
    EXPECT_EQ(descriptions[7], "FT232R 7");
    EXPECT_EQ(labels, (Texts{"USB0", "USB1", "USB2", "USB3", "USB4", "USB5", "USB6", "USB7"}));

    // Going from eight entries to two also shows that each listing replaces the caller's lists
    // rather than adding to them.
    driver->converters = {{"A1", "first"}, {"", "serial number unreadable"}};
    port->GetDeviceList(serials, descriptions, labels);
    EXPECT_EQ(serials, (Texts{"A1", ""}))
        << "an unreadable entry stays empty rather than naming another converter";
    EXPECT_EQ(descriptions, (Texts{"first", "serial number unreadable"}));
    EXPECT_EQ(labels, (Texts{"USB0", "USB1"}));
    port->SetDeviceIdentifier(serials[1]);
    EXPECT_FALSE(port->Open()) << "the unreadable entry cannot be opened";

    driver->SetStatus("CountDevices", 1);
    // Nothing is attached any more, so the two labels that remain can only come from the earlier
    // listing.
    driver->converters.clear();
    port->GetDeviceList(serials, descriptions, labels);
    EXPECT_EQ(labels, (Texts{"USB0", "USB1"})) << "uncountable: the previous listing";

    // The same empty bus, now countable: a count of zero is a valid result and empties the lists.
    driver->SetStatus("CountDevices", 0);
    port->GetDeviceList(serials, descriptions, labels);
    EXPECT_EQ(serials, Texts{});
    EXPECT_EQ(descriptions, Texts{});
    EXPECT_EQ(labels, Texts{});
}

// Unlike the failures that switch the port off, these two are thrown to the caller without a
// report, and the port stays usable: it opens after the failed listing and is still open after the
// failed rate change.
TEST_F(FtdiPortTest, FailuresOfListingAndRateSettingGoToTheCaller) {
    Texts serials, descriptions, labels;
    driver->RaiseOn("ListSerialNumbers", "listing failed");
    EXPECT_THROW(port->GetDeviceList(serials, descriptions, labels), Exception);
    ASSERT_TRUE(port->Open());
    driver->RaiseOn("SetBaudRate", "rate failed");
    EXPECT_THROW(port->SetBaudRate(19200), Exception);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(port->IsOpen());
}

TEST_F(FtdiPortTest, TakesAnyRateAndKeepsItForTheNextOpen) {
    // On a closed port the rate is only stored, and Open applies it; on an open one, as below, it
    // reaches the converter at once.
    port->SetBaudRate(250000);
    EXPECT_EQ(std::count(driver->calls.begin(), driver->calls.end(), "SetBaudRate 250000"), 0)
        << "a closed converter is not asked";
    ASSERT_TRUE(port->Open());
    EXPECT_EQ(driver->lineRate, 250000U);
    port->SetBaudRate(115200);
    EXPECT_EQ(driver->lineRate, 115200U);
}

// At 9600 baud a 4-byte request must see its first answer byte within 503 ms; at 300 baud
// only by 618 ms. The timing follows the rate the converter took.
TEST_F(FtdiPortTest, TimingFollowsTheRateTheConverterTook) {
    struct Case {
        TFtdiDriver::TStatus rateStatus;
        bool failedAt560;
        std::uint32_t rateAtNextOpen;
    };
    // The moment 560 ms lies between the two deadlines. With status 0 the converter takes 300
    // baud, the limit is 618 ms and the channel is still waiting. With status 3 the port stays at
    // 9600, the limit of 503 ms has passed and the exchange has failed.
    for (const Case c : {Case{0, false, 300}, Case{3, true, 9600}}) {
        ASSERT_TRUE(port->Open());
        driver->SetStatus("SetBaudRate", c.rateStatus);
        port->SetBaudRate(300);
        SendRequest();
        port->OnTimer();
        clock.Advance(560);
        port->OnTimer();
        EXPECT_EQ(channel->HasError() && !channel->IsBusy(), c.failedAt560) << "rate status " << c.rateStatus;

        // In the first case the exchange is still running here, so it is ended before the port
        // closes.
        channel->Cancel();
        port->Close();
        // Accept rates again before reopening, so that the rate seen at the driver is the one the
        // port kept: 300 if it was taken, 9600 if it was refused.
        driver->SetStatus("SetBaudRate", 0);
        ASSERT_TRUE(port->Open());
        EXPECT_EQ(driver->lineRate, c.rateAtNextOpen);
        // The port keeps its rate across a close, so the next case would otherwise start at 300.
        port->SetBaudRate(9600);
        port->Close();
        clock.Advance(10'000);
    }
}

TEST_F(FtdiPortTest, ClosingPausesEvenWhenNothingWasOpen) {
    EXPECT_TRUE(port->Close());
    ASSERT_TRUE(port->Open());
    EXPECT_TRUE(port->Close());
    EXPECT_FALSE(port->IsOpen());
    // One pause of 100 ms for each Close, including the first, on a port that was never opened.
    // Only a switched-off port closes without pausing.
    EXPECT_EQ(port->pauses, (std::vector<TMillis>{100, 100}));
}

// The libftdi driver on whatever this machine has: no converter with a made-up serial
// number, and nothing on a converter that is not open. Without USB access at all the
// driver may only raise.
TEST(LibFtdiDriver, FailsCleanlyWithoutItsConverter) {
    TLibFtdiDriver driver;
    // Starts at 7, as does got, so that the zero expected afterwards proves the driver sets its
    // output even when the call fails.
    std::uint32_t waiting = 7;
    std::uint8_t byte = 0;
    std::uint32_t got = 7;
    EXPECT_NE(driver.GetQueueStatus(waiting), 0);
    EXPECT_EQ(waiting, 0U);
    EXPECT_NE(driver.Read(&byte, 1, got), 0);
    EXPECT_EQ(got, 0U);
    EXPECT_NE(driver.Close(), 0);
    // From here on the driver needs USB access. Where there is none, an Exception passes the test
    // as long as it carries a text.
    try {
        EXPECT_NE(driver.OpenBySerialNumber("ZEMO-NO-SUCH-CONVERTER"), 0);
        EXPECT_FALSE(driver.GetErrorText().empty());
        std::uint32_t count = 0;
        std::vector<std::string> serials;
        // The two results are compared only if both calls succeed; how many converters are
        // attached does not matter, just that the count and the list agree.
        if (driver.CountDevices(count) == 0 && driver.ListSerialNumbers(serials) == 0) {
            EXPECT_EQ(serials.size(), count);
        }
    } catch (const Exception& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
}

} // namespace
