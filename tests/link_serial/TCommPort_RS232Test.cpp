/*
 * Exercises a serial port class against a pseudo-terminal: the port opens the slave path as its
 * device, while the tests read requests and send answers at the master end. Line settings are also
 * read from the master, so they show what the system has in force. Protocol time comes from a fake
 * clock, and an exchange advances either by calling OnTimer by hand or by letting the Qt event
 * loop run the port's own timer. Waits for real bytes are bounded by the steady clock instead. The
 * port-list tests need no open line; one replaces the system's device listing with a fake.
 */
#include "FakeClock.h"
#include "PseudoTerminal.h"
#include "QuietPorts.h"
#include "RunEventsUntil.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// In both frames the last byte is the sum of those before it: F0+01+01 = F2 here, and F0+00+05+01
// = F6 in the answer.
const TBytes kRequest{0xF0, 0x01, 0x01, 0xF2};
const TBytes kAnswer{0xF0, 0x00, 0x05, 0x01, 0xF6};

class SerialPortTest : public testing::Test {
protected:
    void SetUp() override {
        // Error texts are collected here, so a test can assert that an operation reported nothing.
        port.SetErrorHandler([this](const std::string& text) { reports.push_back(text); });
        port.SetPortName(line.SlavePath());
    }

    // Both ends of a pseudo-terminal share one set of line settings on Linux, so asking the master
    // shows what the port set on the slave. A failed tcgetattr marks the test as failed but still
    // returns zeroed settings.
    [[nodiscard]] termios LineSettings() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(line.Master(), &settings), 0);
        return settings;
    }
    [[nodiscard]] speed_t LineSpeed() const {
        const termios settings = LineSettings();
        return ::cfgetospeed(&settings);
    }

    // Queues one exchange whose expected length and header match kAnswer: 5 bytes starting with
    // 0xF0. The port must still be stepped, by OnTimer or by the event loop, before the tests look
    // for the request at the master end.
    void SendRequest() {
        channel->SetRequest(kRequest);
        channel->SetExpectedAnswerLength(5);
        channel->SetAnswerHeader({0xF0});
        channel->Send();
    }

    FakeClock clock;
    PseudoTerminal line;
    QuietRS232Port port;
    // Created from the port, so it has to be declared after it; members are destroyed in reverse
    // order, which lets the channel go before the port and the port before the line.
    std::unique_ptr<TVirtualVarkCommPortSocket> channel = port.CreateSocket();
    std::vector<std::string> reports;
};

TEST(SerialPortName, IsTheListedDeviceOrAnAbsolutePath) {
    struct Case {
        std::string name;
        std::string path;
    };
    // A bare name gets "/dev/" put in front, while a name that starts with a slash is kept as the
    // path. GetPortName returns the text as it was set in both cases.
    const Case cases[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"ttyS12", "/dev/ttyS12"},
        {"ttyACM1", "/dev/ttyACM1"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"},
    };
    QuietRS232Port port;
    for (const Case& c : cases) {
        port.SetPortName(c.name);
        EXPECT_EQ(port.GetPortName(), c.name);
        EXPECT_EQ(port.GetDevicePath(), c.path);
    }
}

TEST_F(SerialPortTest, SetsUpTheLineForTheControllerLink) {
    ASSERT_TRUE(port.Open());
    const termios settings = LineSettings();

    // CSIZE is a mask of several bits, so the masked value is compared with CS8 instead of being
    // tested for non-zero.
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0U);
    EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // With software flow control on, the bytes 0x11 and 0x13 inside a binary frame would be taken
    // as stop and start signals and lost.
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | INPCK), 0U);
    // Canonical mode would hold bytes back until a line end, echo would return received bytes to
    // the sender, and ISIG would turn bytes such as 0x03 into signals.
    EXPECT_EQ(settings.c_lflag & (ECHO | ICANON | ISIG), 0U);
    // No rate was set in this test, so this is the port's default.
    EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B9600));
}

TEST_F(SerialPortTest, TakesOnlyTheThreeLineRates) {
    struct Step {
        std::uint32_t asked;
        speed_t onTheLine;
    };
    // The order matters, since a refused rate must leave the previous one in force: 115200 and
    // 4800 come after 57600 and stay there, and 0 comes after 9600.
    const Step steps[] = {{19200, B19200}, {57600, B57600}, {115200, B57600},
                          {4800, B57600},  {9600, B9600},   {0, B9600}};
    port.SetBaudRate(19200);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B19200)) << "the rate set before Open";
    for (const Step& step : steps) {
        port.SetBaudRate(step.asked);
        EXPECT_EQ(LineSpeed(), step.onTheLine) << step.asked << " baud asked";
    }
}

// At 9600 baud a 4-byte request must see its first answer byte within 503 ms; had the
// port taken the refused 300 baud for its timing, it would wait until 618 ms.
TEST_F(SerialPortTest, TimingFollowsTheRateOnTheLineNotARefusedOne) {
    ASSERT_TRUE(port.Open());
    port.SetBaudRate(300);
    SendRequest();
    port.OnTimer();
    ASSERT_EQ(line.Receive(kRequest.size()), kRequest);

    // 560 lies between the two limits, 503 and 618, so the exchange has ended with an error only
    // if the timing still follows 9600 baud.
    clock.Advance(560);
    port.OnTimer();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());
}

// Only a character device under /dev/ is opened, whatever the name says; a refused name
// is never opened at all, and Open shows nothing but keeps its reason.
TEST_F(SerialPortTest, OpensOnlyADeviceNodeAndKeepsWhyNot) {
    namespace fs = std::filesystem;
    // Resolved first, so that the paths in the expected reasons hold no link even if the temporary
    // folder is reached through one.
    const fs::path folder = fs::canonical(fs::temp_directory_path());
    // The process id keeps test runs going on at the same time from using each other's files.
    const fs::path file = folder / ("zemo-serial-test-" + std::to_string(::getpid()));
    const fs::path fifo = folder / ("zemo-serial-fifo-" + std::to_string(::getpid()));
    const fs::path link = folder / ("zemo-serial-link-" + std::to_string(::getpid()));
    { std::ofstream(file) << "keep me"; }
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PseudoTerminal busyLine;
    QuietRS232Port holder;
    holder.SetPortName(busyLine.SlavePath());
    // Stays open through the whole loop below; the last case depends on it.
    ASSERT_TRUE(holder.Open());

    struct Case {
        std::string name;
        std::string reason;
    };
    // The cases also fix the order of the checks. "pts/../null" would resolve to /dev/null, a
    // character device, so getting the ".." reason shows that the name is checked before the
    // device is tried.
    const Case cases[] = {
        {"/dev/zemo-test-no-such-port", "No such file or directory"},
        {file.string(), "Not a device under /dev/: " + file.string()},
        {fifo.string(), "Not a device under /dev/: " + fifo.string()},
        {folder.string(), "Not a device under /dev/: " + folder.string()},
        {"/dev/pts", "Not a character device: /dev/pts"},
        {"/dev/null", "Inappropriate ioctl for device"}, // a device, but no terminal
        {"pts/../null", "The port name must not contain \"..\": /dev/pts/../null"},
        {busyLine.SlavePath(), "Device or resource busy"}, // another port holds it
    };
    for (const Case& c : cases) {
        port.SetPortName(c.name);
        EXPECT_FALSE(port.Open()) << c.name;
        EXPECT_FALSE(port.IsOpen()) << c.name;
        EXPECT_EQ(port.GetLastErrorText(), c.reason) << c.name;
    }
    EXPECT_TRUE(reports.empty()) << "Open shows no box";

    // A link is followed to the device it names.
    fs::create_symlink(line.SlavePath(), link);
    // The link itself lies outside /dev/, so opening it shows that the place of its target
    // decides, not the place of the link.
    port.SetPortName(link.string());
    EXPECT_TRUE(port.Open());
    // A successful Open clears the reason left by the last refused name.
    EXPECT_EQ(port.GetLastErrorText(), "");

    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    fs::remove(file);
    fs::remove(fifo);
    fs::remove(link);
}

TEST_F(SerialPortTest, PausesAfterOpeningAndAfterClosingAnOpenDevice) {
    EXPECT_TRUE(port.Close());
    EXPECT_TRUE(port.pauses.empty()) << "a port that was never open closes at once";

    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.Close());
    // The list covers the whole test: 50 ms from Open, then 500 ms from Close, with nothing added
    // by the first Close.
    EXPECT_EQ(port.pauses, (std::vector<TMillis>{50, 500}));
}

TEST_F(SerialPortTest, ASecondOpenKeepsTheDeviceItHas) {
    ASSERT_TRUE(port.Open());
    // False does not mean closed here: the call is refused, but the first connection stays usable,
    // as the exchange below shows.
    EXPECT_FALSE(port.Open());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(port.IsOpen());

    SendRequest();
    port.OnTimer();
    EXPECT_EQ(line.Receive(kRequest.size()), kRequest);
}

// Nobody steps the port by hand here: its own timer does, from the event loop.
TEST_F(SerialPortTest, ItsTimerRunsTheExchangeWhileOpen) {
    ASSERT_TRUE(port.Open());
    SendRequest();
    const auto runEventsUntil = [](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // The condition runs once more after the loop, so it must tolerate a repeated call; a
        // result reached right at the limit still counts.
        return done();
    };
    TBytes written;
    ASSERT_TRUE(runEventsUntil([&] {
        // A zero wait keeps this from blocking the thread whose event loop runs the port's timer.
        // The request may arrive in pieces, so they are gathered over several calls.
        const TBytes got = line.Receive(kRequest.size(), std::chrono::milliseconds(0));
        written.insert(written.end(), got.begin(), got.end());
        return written.size() >= kRequest.size();
    }));
    EXPECT_EQ(written, kRequest);

    line.Send(kAnswer);
    ASSERT_TRUE(runEventsUntil([&] { return !channel->IsBusy(); }));
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

// Counting the waiting bytes takes them from the system in the same call: the reads give them
// first and in order, then what came after; a closed line forgets them.
TEST_F(SerialPortTest, CountedBytesAreReadFirstAndInOrderAndForgottenOnClosing) {
    using namespace std::chrono_literals;
    // Polls in real time for up to two seconds. Calling BytesAvailable has an effect of its own,
    // since it moves waiting bytes into the port, and a count beyond the wanted one fails.
    const auto countReaches = [this](std::uint32_t count) {
        const auto limit = std::chrono::steady_clock::now() + 2s;
        while (port.BytesAvailable() < count && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(2ms);
        }
        return port.BytesAvailable() == count;
    };
    ASSERT_TRUE(port.Open());
    line.Send({1, 2, 3});
    ASSERT_TRUE(countReaches(3));
    line.Send({4, 5});
    // Gives 4 and 5 time to arrive without calling BytesAvailable, so they are still with the
    // system when the reads begin.
    std::this_thread::sleep_for(20ms);
    std::vector<std::uint8_t> got(2);
    ASSERT_EQ(port.Read(got.data(), 2), 2);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2}));
    // The answer is 1 although 4 and 5 wait too: bytes still with the system are not added while a
    // counted one is left.
    EXPECT_EQ(port.BytesAvailable(), 1U) << "the counted byte still waits";
    got.assign(3, 0);
    // One read spans both sources: 3 from the counted bytes, then 4 and 5 from the system.
    ASSERT_EQ(port.Read(got.data(), 3), 3);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{3, 4, 5}));
    EXPECT_EQ(port.BytesAvailable(), 0U);

    line.Send({6});
    // Counting moves the 6 into the port before Close, so the zero after reopening shows that the
    // port dropped its own store.
    ASSERT_TRUE(countReaches(1));
    ASSERT_TRUE(port.Close());
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.BytesAvailable(), 0U) << "nothing of the last connection";
    EXPECT_TRUE(reports.empty());
}

// Between exchanges the port's own timer rests; the next request wakes it.
TEST_F(SerialPortTest, ItsTimerRestsBetweenExchangesAndTheNextRequestWakesIt) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(port.Open());
    // The second round starts from a timer that has had time to rest, which is the case under
    // test.
    for (int exchange = 0; exchange < 2; ++exchange) {
        SCOPED_TRACE("exchange " + std::to_string(exchange));
        SendRequest();
        TBytes written;
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                const TBytes got = line.Receive(kRequest.size(), 0ms);
                written.insert(written.end(), got.begin(), got.end());
                return written.size() >= kRequest.size();
            },
            [&] { clock.Advance(5); }, 2s, 5));
        EXPECT_EQ(written, kRequest);
        line.Send(kAnswer);
        ASSERT_TRUE(RunEventsUntil([&] { return !channel->IsBusy(); }, [&] { clock.Advance(5); }, 2s, 5));
        EXPECT_FALSE(channel->HasError());
        EXPECT_EQ(channel->GetAnswer(), kAnswer);
        // Long enough for the timer to find nothing on its way.
        (void)RunEventsUntil([] { return false; }, [&] { clock.Advance(5); }, 60ms, 5);
    }
}

// Names and descriptions are set independently, so a test can change one without the other and
// count how often descriptions are asked for.
class FakeEnumerator final : public TSerialPortEnumerator {
public:
    std::vector<std::string> ListDeviceNames() override { return names; }
    std::vector<TSerialPortDescription> ListDescriptions() override {
        ++descriptionQueries;
        return descriptions;
    }

    std::vector<std::string> names;
    std::vector<TSerialPortDescription> descriptions;
    int descriptionQueries = 0;
};

TEST(SerialPortList, PairsDescriptionsWithNamesAndLooksThemUpOnlyWhenNamesChange) {
    auto owned = std::make_unique<FakeEnumerator>();
    // Taken before the port receives ownership; moving the unique_ptr leaves the object in place,
    // so the reference holds for as long as the port keeps it.
    FakeEnumerator& system = *owned;
    QuietRS232Port port(std::move(owned));
    using Names = std::vector<std::string>;

    // No names before and none now counts as unchanged: this call asks for no descriptions, or the
    // count checked below would be 2.
    EXPECT_EQ(port.RefreshPortList(), Names{});
    EXPECT_EQ(port.GetPortList(), Names{});

    system.names = {"ttyS0", "ttyUSB0", "ttyACM0"};
    system.descriptions = {{"ttyUSB0", "USB serial"},
                           {"lp0", "Printer port"}, // no serial device of that name
                           {"ttyACM0", "CDC modem"},
                           {"ttyUSB0", "FT232R USB UART"}}; // the later one counts
    EXPECT_EQ(port.RefreshPortList(), system.names);
    // Descriptions follow the order of the names, not their own; a name without one gets an empty
    // text, so both lists keep the same length.
    EXPECT_EQ(port.GetPortList(), (Names{"", "FT232R USB UART", "CDC modem"}));

    system.descriptions = {{"ttyS0", "Renamed"}};
    EXPECT_EQ(port.RefreshPortList(), system.names);
    EXPECT_EQ(port.GetPortList(), (Names{"", "FT232R USB UART", "CDC modem"}));
    EXPECT_EQ(system.descriptionQueries, 1) << "same names: descriptions are not asked again";

    system.names = {"ttyS0"};
    EXPECT_EQ(port.RefreshPortList(), system.names);
    // The description changed earlier appears only now, because the shorter name list triggers a
    // new lookup.
    EXPECT_EQ(port.GetPortList(), Names{"Renamed"});

    system.names.clear();
    EXPECT_EQ(port.RefreshPortList(), Names{});
    EXPECT_EQ(port.GetPortList(), Names{});
}

// Uses the machine's real devices, so it must also pass where there are none; the loop then checks
// nothing.
TEST(SerialPortList, ComesFromTheSystem) {
    TCommPort_RS232 port;
    const std::vector<std::string> names = port.RefreshPortList();
    EXPECT_EQ(port.GetPortList().size(), names.size());
    for (const std::string& name : names) {
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find('/'), std::string::npos) << name << " is a name, not a path";
    }
}

} // namespace
