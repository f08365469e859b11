#pragma once

#include "Bytes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SimulatedVarkV2;

/// A simulated generation-2 controller at the far end of a pseudo-terminal, for tests of
/// the real serial port. The program opens `SlavePath()` like a serial device; a thread
/// reads requests from the master side, cuts them into frames by the length that each
/// command has, lets the simulator answer and writes the answer back.
///
/// The line is raw from the start and keeps its settings while the program closes and
/// reopens the slave, as a real serial device does. Bytes that do not start a known
/// request are skipped one by one; a request that stops arriving is dropped after a gap.
///
/// The frame faults (silence, wrong sum or command, n-th try) are the simulator's; the
/// faults of the line itself are set here.
class PtySimulator {
public:
    /// Opens the pseudo-terminal and starts answering; raises std::runtime_error when the
    /// system has no pseudo-terminal to give. The simulator must outlive this object.
    explicit PtySimulator(SimulatedVarkV2& simulator);
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    /// The device path the program opens, e.g. /dev/pts/3.
    [[nodiscard]] const std::string& SlavePath() const { return slavePath_; }

    // Faults of the line.
    /// Answers go out in pieces of this many bytes with a pause between them (0: whole).
    void SplitAnswer(std::size_t bytesPerPiece);
    /// The pause between the pieces of a split answer, in real milliseconds.
    void SetPieceGap(int ms);
    /// These bytes go out before every answer.
    void GarbageFirst(const TBytes& garbage);
    /// The next answer stops after its first half and the line goes dead, as if the cable
    /// had been pulled while the controller was talking.
    void DropLineMidAnswer();
    /// Requests are heard only while the program's line runs at this rate (0: any rate);
    /// at any other rate the controller sees noise and keeps silent.
    void SetLineSpeed(std::uint32_t baud);
    /// How long a started request may pause before its bytes are dropped, in real ms.
    void SetRequestGap(int ms);

    // Other things on the line besides the simulated controller.
    /// Whenever these bytes arrive while the program's line runs at this rate (0: any rate),
    /// the line answers with those bytes: a controller in its bootloader, a device of another
    /// protocol, a device that only listens at another rate. Silence the simulator to leave
    /// the line to them alone.
    void AnswerOnTheLine(const TBytes& heard, const TBytes& answer, std::uint32_t baud);

    /// Pulls the cable: the answering stops and the master side closes, so the program's
    /// end of the line sees a hang-up. Safe to call more than once; the destructor calls it.
    void PullCable();
    void Close() { PullCable(); }
    /// False once the cable was pulled or the line dropped mid-answer.
    [[nodiscard]] bool IsLineUp() const { return lineUp_; }

    /// Every write to the line, in order: the pieces in which the answers went out.
    [[nodiscard]] std::vector<TBytes> Writes() const;
    /// Bytes taken from the line so far, heard or not; lets a test wait until the
    /// simulator has seen what it wrote.
    [[nodiscard]] std::size_t BytesRead() const { return bytesRead_; }

private:
    void Run();
    void TakeFrames(TBytes& pending);
    void Deliver(const TBytes& answer);
    [[nodiscard]] bool WriteAll(const TBytes& bytes);
    void WaitUntilTaken();
    [[nodiscard]] bool WaitOrStop(int ms);
    [[nodiscard]] bool LineAtExpectedSpeed() const;
    void CloseLine();
    void HearOnTheLine(const std::uint8_t* bytes, std::size_t count);
    [[nodiscard]] bool LineAt(std::uint32_t baud) const;

    struct TLineAnswer {
        TBytes heard;
        TBytes answer;
        std::uint32_t baud = 0;
    };

    SimulatedVarkV2& simulator_;
    std::string slavePath_;
    int master_ = -1;
    int ownSlave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> lineUp_{true};
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> bytesRead_{0};

    mutable std::mutex mutex_;
    std::size_t bytesPerPiece_ = 0;
    int pieceGapMs_ = 5;
    TBytes garbage_;
    bool dropLine_ = false;
    std::uint32_t lineSpeed_ = 0;
    int requestGapMs_ = 100;
    std::vector<TBytes> writes_;
    std::vector<TLineAnswer> lineAnswers_;
    TBytes heardOnTheLine_;

    std::thread thread_;
};
