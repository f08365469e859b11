/*
 * Exercises a simulated controller through a real pseudo-terminal. A test opens the slave path as
 * the program would, writes request bytes and compares what comes back with frames built by the
 * simulator's own AnswerFrame. The simulator works on its own thread, so tests either read with a
 * deadline or poll a condition before they change its state. Faults such as split answers,
 * garbage, a dropped line or a wrong speed are set on the pty, while silence and memory contents
 * are set on the simulated controller.
 */
#include "PtySimulator.h"
#include "SimulatedVarkV2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using S = SimulatedVarkV2;

const TBytes kLiveRequest{0xF0, 0x01, 0x01, 0xF2};
// The last byte is the low byte of the sum: F0 + 08 + 08 = 100, so the request ends in 00.
const TBytes kBootloaderRequest{0xF0, 0x08, 0x08, 0x00};

// How long a test waits for bytes that must come; only a broken simulator makes it wait
// that long.
constexpr int kPatienceMs = 5000;

// The program's end of the line: the slave, raw, as the serial port opens it.
class Line {
public:
    explicit Line(const std::string& path, speed_t speed = B9600) {
        // O_NONBLOCK lets Read enforce its own deadline, and O_NOCTTY keeps the terminal from
        // becoming the test process's controlling one. A failed open leaves fd_ negative, so tests
        // check IsOpen before any other call.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) {
            return;
        }
        SetSpeed(speed);
    }
    ~Line() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }

    void SetSpeed(speed_t speed) {
        termios t{};
        // A fatal assertion leaves only the function it stands in; the constructor or test that
        // called SetSpeed carries on.
        ASSERT_EQ(::tcgetattr(fd_, &t), 0);
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        ::cfsetspeed(&t, speed);
        // TCSANOW switches at once and does not wait for output already written, so a test that
        // changes speed first waits until the earlier bytes were read.
        ASSERT_EQ(::tcsetattr(fd_, TCSANOW, &t), 0);
    }

    void Write(const TBytes& bytes) {
        // The descriptor does not block, so a full line shows as a short count or -1 and fails
        // here instead of hanging the test.
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads until `count` bytes came, the far end hung up or patience ran out.
    TBytes Read(std::size_t count) {
        TBytes bytes;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        while (bytes.size() < count && std::chrono::steady_clock::now() < giveUp) {
            pollfd p{fd_, POLLIN, 0};
            // Waiting in slices of 50 ms brings the loop back to its deadline check even when
            // nothing arrives.
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            std::uint8_t buffer[2048];
            // The read is capped at what is still missing, so bytes of a following answer stay in
            // the line for the next Read.
            const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n > 0) {
                bytes.insert(bytes.end(), buffer, buffer + n);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // End of file, or an error other than "nothing yet" and "interrupted", means the
                // far end is gone. The flag is never reset, and bytes received before it are still
                // returned.
                hungUp_ = true;
                break;
            }
        }
        return bytes;
    }

    // True once the far end has gone: reads give end of file or an error.
    bool WaitForHangUp() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        // Bytes that are still waiting are read and thrown away; a hang-up that an earlier Read
        // already met ends the wait at once.
        while (!hungUp_ && std::chrono::steady_clock::now() < giveUp) {
            (void)Read(4096);
        }
        return hungUp_;
    }

private:
    int fd_ = -1;
    bool hungUp_ = false;
};

// Waits until the simulator's thread has done what the test needs to see.
bool WaitUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!done()) {
        // The condition is tested before the deadline, so one that already holds returns true
        // without sleeping.
        if (std::chrono::steady_clock::now() >= giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PtySimulatorTest : public testing::Test {
protected:
    // The pty works on this very object, so sim is declared first and is destroyed after pty.
    S sim;
    PtySimulator pty{sim};
};

TEST_F(PtySimulatorTest, AnswersARequestWrittenOnTheSlave) {
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    line.Write(kLiveRequest);
    // 73 bytes are the 68 of the live block plus five of framing: start byte, two length bytes,
    // command and sum.
    EXPECT_EQ(line.Read(73), S::AnswerFrame(0xF0, 0x01, sim.LiveBlock()));
    // Every byte value passes the line unchanged, control characters too.
    sim.SetLiveBytes(0, {0x0A, 0x0D, 0x11, 0x13, 0x03, 0x7F, 0x00, 0xFF});
    line.Write(kLiveRequest);
    EXPECT_EQ(line.Read(73), S::AnswerFrame(0xF0, 0x01, sim.LiveBlock()));
}

TEST_F(PtySimulatorTest, FramesRequestsByTheirCommandsLength) {
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    // A long request in two writes, then two requests in one write.
    TBytes settings{0xF0, 0x1A};
    // Start byte, command and 682 data bytes make 684; RequestFrame adds the sum, so 685 bytes go
    // out.
    settings.resize(684, 0x21);
    settings = S::RequestFrame(settings);
    line.Write(TBytes(settings.begin(), settings.begin() + 300));
    line.Write(TBytes(settings.begin() + 300, settings.end()));
    // Waiting for the acknowledgement first makes sure the write has been carried out before the
    // settings are compared.
    EXPECT_EQ(line.Read(5), S::AnswerFrame(0xF0, 0x1A, {}));
    EXPECT_EQ(sim.Settings(), TBytes(682, 0x21));

    TBytes both = kLiveRequest;
    both.insert(both.end(), kBootloaderRequest.begin(), kBootloaderRequest.end());
    line.Write(both);
    TBytes expected = S::AnswerFrame(0xF0, 0x01, sim.LiveBlock());
    // The payload is image bytes 12 to 25 and a closing zero, 15 bytes in all, which makes a
    // 20-byte answer.
    const TBytes boot = S::AnswerFrame(0xF0, 0x08, [&] {
        TBytes info = sim.ImageBytes(12, 14);
        info.push_back(0);
        return info;
    }());
    expected.insert(expected.end(), boot.begin(), boot.end());
    EXPECT_EQ(line.Read(expected.size()), expected);
}

TEST_F(PtySimulatorTest, SkipsNoiseAndBrokenRequests) {
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    // Noise, a start byte with an unknown command, a request cut short and one with a
    // wrong sum: only the last, good request is answered.
    TBytes bytes{0x00, 0x55, 0xF0, 0x04, 0xF0, 0x0A};
    // The right sum would be FD, as F0 + 0A + 03 = FD.
    const TBytes badSum{0xF0, 0x0A, 0x03, 0xFE};
    bytes.insert(bytes.end(), badSum.begin(), badSum.end());
    bytes.insert(bytes.end(), kBootloaderRequest.begin(), kBootloaderRequest.end());
    line.Write(bytes);
    const TBytes answer = line.Read(20);
    ASSERT_EQ(answer.size(), 20U);
    EXPECT_EQ(answer[3], 0x08);
    // Command 0A stores its data byte at image offset 339, so a 03 there would mean the broken
    // request had been obeyed.
    EXPECT_NE(sim.ImageByte(339), 0x03);
}

TEST_F(PtySimulatorTest, SilenceOfTheSimulatorIsKeptOnTheLine) {
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    sim.SetSilent(true);
    line.Write(kLiveRequest);
    // The silent request must have been heard before answering is switched on again, or it could
    // still get an answer.
    ASSERT_TRUE(WaitUntil([&] { return !sim.Requests().empty(); }));
    sim.AnswerNormally();
    line.Write(kBootloaderRequest);
    const TBytes answer = line.Read(20);
    ASSERT_EQ(answer.size(), 20U);
    EXPECT_EQ(answer[3], 0x08); // the first bytes back belong to the second request
}

TEST_F(PtySimulatorTest, SplitAnswerGoesOutInPieces) {
    pty.SplitAnswer(10);
    pty.SetPieceGap(1);
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    line.Write(kLiveRequest);
    EXPECT_EQ(line.Read(73), S::AnswerFrame(0xF0, 0x01, sim.LiveBlock()));
    const std::vector<TBytes> writes = pty.Writes();
    // 73 bytes in pieces of 10 give seven full pieces and a last one of 3.
    ASSERT_EQ(writes.size(), 8U);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(writes[i].size(), 10U);
    }
    EXPECT_EQ(writes[7].size(), 3U);
}

TEST_F(PtySimulatorTest, GarbageComesFirst) {
    // The garbage holds a start byte of its own, F0, so a reader cannot simply take the first F0
    // as the start of the answer.
    pty.GarbageFirst({0x00, 0xF0, 0x13});
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    line.Write(kLiveRequest);
    TBytes expected{0x00, 0xF0, 0x13};
    const TBytes answer = S::AnswerFrame(0xF0, 0x01, sim.LiveBlock());
    expected.insert(expected.end(), answer.begin(), answer.end());
    EXPECT_EQ(line.Read(expected.size()), expected);
}

TEST_F(PtySimulatorTest, DroppedLineEndsMidAnswer) {
    pty.DropLineMidAnswer();
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    line.Write(kLiveRequest);
    const TBytes answer = S::AnswerFrame(0xF0, 0x01, sim.LiveBlock());
    // Half of 73, rounded down, is 36. Read asks for all 73 and returns early because the line
    // hangs up.
    EXPECT_EQ(line.Read(73), TBytes(answer.begin(), answer.begin() + 36));
    EXPECT_TRUE(line.WaitForHangUp());
    EXPECT_FALSE(pty.IsLineUp());
}

TEST_F(PtySimulatorTest, PulledCableHangsUpTheLine) {
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    pty.PullCable();
    EXPECT_FALSE(pty.IsLineUp());
    EXPECT_TRUE(line.WaitForHangUp());
    pty.PullCable(); // again: nothing happens
    Line again(pty.SlavePath());
    EXPECT_FALSE(again.IsOpen());
}

TEST_F(PtySimulatorTest, LineSurvivesTheProgramReopeningIt) {
    {
        // The inner scope closes the first descriptor, so for a moment no program holds the slave
        // open, and the simulator has to live through that.
        Line first(pty.SlavePath());
        ASSERT_TRUE(first.IsOpen());
        first.Write(kLiveRequest);
        EXPECT_EQ(first.Read(73).size(), 73U);
    }
    Line second(pty.SlavePath());
    ASSERT_TRUE(second.IsOpen());
    second.Write(kBootloaderRequest);
    EXPECT_EQ(second.Read(20).size(), 20U);
}

TEST_F(PtySimulatorTest, HearsOnlyAtItsLineSpeed) {
    pty.SetLineSpeed(19200);
    Line line(pty.SlavePath(), B9600);
    ASSERT_TRUE(line.IsOpen());
    line.Write(kLiveRequest); // noise at the controller's speed: no answer
    // BytesRead counts the unheard bytes too. Changing the speed before they were read could let
    // them be judged at the new one.
    ASSERT_TRUE(WaitUntil([&] { return pty.BytesRead() == kLiveRequest.size(); }));
    line.SetSpeed(B19200);
    line.Write(kBootloaderRequest);
    const TBytes answer = line.Read(20);
    ASSERT_EQ(answer.size(), 20U);
    EXPECT_EQ(answer[3], 0x08);
    // The request sent at the wrong speed never reached the controller's log; the size is tested
    // first to guard the index.
    EXPECT_TRUE(sim.Requests().size() == 1U && sim.Requests()[0] == kBootloaderRequest);
}

TEST_F(PtySimulatorTest, AnotherDeviceOnTheLineAnswersWhatItHearsAtItsRateOnly) {
    const TBytes heard{0xAC, 0x00, 0x00, 0x04, 0x00, 0x00, 0xAB, 0x5B};
    const TBytes answer{0xAB, 0x00, 0x00};
    // With the controller silent, whatever comes back can only be from the other device.
    sim.SetSilent(true);
    pty.AnswerOnTheLine(heard, answer, 57600);
    Line line(pty.SlavePath(), B9600);
    ASSERT_TRUE(line.IsOpen());
    line.Write(heard); // at another rate: nothing
    ASSERT_TRUE(WaitUntil([&] { return pty.BytesRead() == heard.size(); }));
    line.SetSpeed(B57600);
    // Heard across two writes, with noise before it.
    line.Write({0x11, 0xAC, 0x00, 0x00});
    line.Write({0x04, 0x00, 0x00, 0xAB, 0x5B});
    EXPECT_EQ(line.Read(answer.size()), answer);
    // A single recorded write also proves that the first attempt, at 9600, drew no answer.
    EXPECT_EQ(pty.Writes(), std::vector<TBytes>{answer});
}

TEST(PtySimulatorShutdown, EndsWhileAnswersWaitUnread) {
    S sim;
    PtySimulator pty(sim);
    Line line(pty.SlavePath());
    ASSERT_TRUE(line.IsOpen());
    // Far more than the line holds: the simulator blocks writing until it is told to stop.
    const TBytes read = S::RequestFrame({0xF0, 0x0C, 0x00});
    // 200 requests of 4 bytes ask for 200 answers of 1026 bytes, about 205,000 bytes that nobody
    // reads.
    for (int i = 0; i < 200; ++i) {
        line.Write(read);
    }
    ASSERT_TRUE(WaitUntil([&] { return sim.Requests().size() >= 2; }));
    // The call has to return although the simulator's thread may be stuck in a write.
    pty.PullCable();
    EXPECT_FALSE(pty.IsLineUp());
}

} // namespace
