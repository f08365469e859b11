#pragma once

#include "Bytes.h"
#include "SimulatedObdAdapter.h"
#include "SimulatedVarkV7Part.h"
#include "SimulatedVarkV8Part.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

/// A generation-2 controller in memory, for tests only. It keeps the controller's memory
/// (settings image, live block; the information area, the error list and the settings
/// section are parts of the image) and answers request frames the way the controller
/// does: reads return the memory, writes change it, every answer is framed and summed.
///
/// The framing here is written on its own on purpose, never with the program's frame
/// code, so that tests can hold one against the other.
///
/// Every operation locks, so a pseudo-terminal runner may answer from its own thread
/// while the test pokes the memory.
class SimulatedVarkV2 {
public:
    using TResponder = std::function<std::optional<TBytes>(const TBytes& request)>;

    // The memory.
    static constexpr std::size_t kImageSize = 1021;
    static constexpr std::size_t kLiveSize = 68;
    /// A generation-4 controller's image and live block.
    static constexpr std::size_t kImageSizeV4 = 1346;
    static constexpr std::size_t kLiveSizeV4 = 81;
    /// A generation-7 controller's image and live block.
    static constexpr std::size_t kImageSizeV7 = SimulatedVarkV7Part::kImageSize;
    static constexpr std::size_t kLiveSizeV7 = SimulatedVarkV7Part::kLiveSize;
    /// The command that carries a request to the OBD adapter behind a generation-4 controller.
    static constexpr std::uint8_t kAdapterTunnel = 0x52;
    static constexpr std::size_t kFirmwareInfoStart = 0;
    static constexpr std::size_t kBootloaderInfoStart = 12;
    static constexpr std::size_t kBootloaderInfoSize = 14;
    static constexpr std::size_t kSerialNumberStart = 26;
    static constexpr std::size_t kSerialNumberSize = 16;
    static constexpr std::size_t kInfoAreaStart = 42;
    static constexpr std::size_t kInfoAreaSize = 255;
    static constexpr std::size_t kConnectionCodeAt = 297;
    static constexpr std::size_t kResetCountAt = 298;
    static constexpr std::size_t kErrorListStart = 299;
    static constexpr std::size_t kErrorListSize = 40;
    static constexpr std::size_t kSettingsStart = 339;
    static constexpr std::size_t kSettingsSize = 682;
    /// Live bytes 46 to 48 hold the error flags, a cleared bit being an active error.
    static constexpr std::size_t kLiveErrorFlagsStart = 46;
    static constexpr std::size_t kLiveErrorFlagsSize = 3;

    static constexpr std::uint8_t kStartByte = 0xF0;

    /// A controller with plausible content: firmware and bootloader information, a
    /// serial number, a filled information area, connection code 0x5A in the image and
    /// in the live block, no errors, and factory settings. Generations 2 and 3 speak the
    /// same protocol; generation 4 has a longer image and live block, its own write
    /// requests and an OBD adapter behind the tunnel command; generations 5 and 6 grow the
    /// image (1347 and 1350 bytes) and add their write requests. The generation is the major
    /// firmware version the controller reports (firmware generation.5).
    explicit SimulatedVarkV2(int generation = 2);

    [[nodiscard]] int Generation() const { return generation_; }

    /// The answer frame to one request frame, or no value when the controller keeps
    /// silent: a wrong start byte, an unknown command, a wrong length for the command,
    /// a wrong sub-command byte or a wrong sum is never answered and changes nothing.
    [[nodiscard]] std::optional<TBytes> Answer(const TBytes& request);
    /// `Answer` as a responder for the in-memory port; the simulator must outlive it.
    [[nodiscard]] TResponder Responder();
    /// Hands a piece of an answer to the port, to arrive this many ms after the request.
    using TDelivery = std::function<void(const TBytes& piece, std::int64_t afterMs)>;
    /// Answers as `Responder` does, but hands each answer to `deliver` in pieces of at most
    /// `pieceSize` bytes, each timed by when its last byte is through the line at the rate
    /// of `SetLineRate`; the responder itself then returns no answer. A port that delivers
    /// the pieces at those times shows the controller's real timing.
    [[nodiscard]] TResponder PacedResponder(TDelivery deliver, std::size_t pieceSize = 32);
    /// Line rate in baud of the paced answers: 10 bits a byte (start, 8 data, stop).
    void SetLineRate(std::uint32_t baud);
    /// Whole milliseconds that this many bytes take at the line rate, rounded up.
    [[nodiscard]] std::int64_t LineTime(std::size_t bytes) const;

    // Framing, as the controller sees it.
    /// The sum of all bytes modulo 256.
    [[nodiscard]] static std::uint8_t Sum(const TBytes& bytes);
    /// A request frame: the payload (start byte, command, data) followed by its sum.
    [[nodiscard]] static TBytes RequestFrame(const TBytes& payload);
    /// An answer frame: start byte, total length big-endian, command, payload, sum.
    [[nodiscard]] static TBytes AnswerFrame(std::uint8_t startByte, std::uint8_t command,
                                            const TBytes& payload);
    /// Bytes on the wire of the request that starts with these bytes, as this controller's
    /// generation knows it; no value for an unknown command or too few bytes to tell.
    [[nodiscard]] std::optional<std::size_t> RequestLengthOf(const TBytes& start) const;
    /// `IsRequest` for this controller's generation.
    [[nodiscard]] bool Understands(const TBytes& request) const;
    /// The OBD adapter behind a generation-4 controller.
    [[nodiscard]] SimulatedObdAdapter& Adapter();
    [[nodiscard]] const SimulatedObdAdapter& Adapter() const;
    /// Generation 2: bytes on the wire of a request of this command, its sum included; no
    /// value for a command the controller does not know.
    [[nodiscard]] static std::optional<std::size_t> RequestLength(std::uint8_t command);
    /// Payload bytes of the answer to this command (0 for an acknowledgement).
    [[nodiscard]] static std::size_t AnswerPayloadLength(std::uint8_t command);
    /// True for a frame the controller understands: start byte, known command, the
    /// command's length and sub-command byte, right sum.
    [[nodiscard]] static bool IsRequest(const TBytes& frame);

    // Reading and poking the memory by offset; offsets past the end raise std::out_of_range.
    [[nodiscard]] TBytes Image() const;
    [[nodiscard]] std::uint8_t ImageByte(std::size_t offset) const;
    [[nodiscard]] TBytes ImageBytes(std::size_t offset, std::size_t count) const;
    void SetImageByte(std::size_t offset, std::uint8_t value);
    void SetImageBytes(std::size_t offset, const TBytes& bytes);
    [[nodiscard]] TBytes LiveBlock() const;
    [[nodiscard]] std::uint8_t LiveByte(std::size_t offset) const;
    [[nodiscard]] TBytes LiveBytes(std::size_t offset, std::size_t count) const;
    void SetLiveByte(std::size_t offset, std::uint8_t value);
    void SetLiveBytes(std::size_t offset, const TBytes& bytes);
    [[nodiscard]] TBytes InfoArea() const { return ImageBytes(kInfoAreaStart, kInfoAreaSize); }
    [[nodiscard]] TBytes ErrorList() const { return ImageBytes(kErrorListStart, kErrorListSize); }
    /// The settings section: from its start to the end of the image.
    [[nodiscard]] TBytes Settings() const;
    /// The settings section that the factory-settings request restores.
    [[nodiscard]] TBytes FactorySettings() const;
    /// Set by the start of a calibration, cleared by its end or abort.
    [[nodiscard]] bool IsCalibrating() const;
    /// The switch of the fast gas-level reading, which the controller does not report.
    [[nodiscard]] bool IsFastGasLevelReading() const;

    /// Every frame handed to `Answer`, in order, whether answered or not.
    [[nodiscard]] std::vector<TBytes> Requests() const;
    void ClearRequests();

    // Failure modes; `AnswerNormally` ends them all.
    /// The controller hears nothing: no answer and no change of memory.
    void SetSilent(bool silent);
    /// The request takes effect, but the answer's last byte is one off.
    void SetWrongSum(bool wrongSum);
    /// The request takes effect, but the answer names the next command (its sum fits).
    void SetWrongCommand(bool wrongCommand);
    /// Each request is heard only on its n-th try: the same frame sent n times in a row
    /// gets one answer, at the n-th send, and takes effect then; a different frame starts
    /// counting anew. 0 or 1 answers every try.
    void AnswerOnlyOnTry(int n);
    /// Requests of this command are heard but neither answered nor carried out; the others
    /// are served as usual.
    void SetDeafTo(std::uint8_t command);
    void AnswerNormally();

    /// A running engine: every live block answered from now on differs from the one before,
    /// as a car at work gives them (rpm, petrol and gas injection times, both pressures, both
    /// temperatures and both lambda voltages move). Off by default: the live block then stays
    /// as it was set.
    void SetRunningEngine(bool running);

    // Generation 7: the two maps the controller learns (0 petrol, 1 gas), as 257-byte images
    // of 29 mark bytes and 228 cell bytes, streamed a chunk per live block.
    [[nodiscard]] TBytes Map3D(int which) const;
    void SetMap3D(int which, const TBytes& image);
    void SetMap3DStatus(int which, bool statusA, bool statusB);
    /// The chunk index that the next live block carries.
    [[nodiscard]] std::uint8_t NextMapChunk() const;
    [[nodiscard]] std::uint8_t EmergencyStartCount() const;
    void SetEmergencyStartCount(std::uint8_t count);
    [[nodiscard]] TBytes AdaptationMapLimits() const;
    void SetAdaptationMapLimits(const TBytes& limits);

    // Generation 8: the open-loop correction map and the injector characteristics it holds
    // (five bytes; eight from generation 9 on, a shorter set padded with 0).
    // Its firmware version is generation.5 unless image byte 1 is set otherwise.
    [[nodiscard]] TBytes OpenLoopMap() const;
    void SetOpenLoopMap(const TBytes& map);
    void SetInjectorCharacteristics(const TBytes& characteristics);
    /// Generations 9 and 10: the highest injector-type index that command 125 answers.
    void SetMaxInjectorIndex(std::uint8_t index);

    // The bootloader, framed on its own: it hears four-byte requests (address, command,
    // sub-command, sum) and answers the recognition's probe (settings read, sub-command 0),
    // the bootloader check (settings read, sub-command 1) and the bootloader-information
    // request alike with the bootloader information; after that request every 273 bytes are
    // one segment, 272 image bytes and their sum, answered by the single byte 00 (accepted)
    // or 01 (wrong sum). An application controller that answered the information request
    // hands over to its bootloader when the next frame is a segment.
    static constexpr std::size_t kSegmentLength = 272;
    /// The controller answers from its bootloader from now on, as after a failed update.
    void EnterBootloader();
    [[nodiscard]] bool InBootloader() const;
    /// The bootloader gives an upload up and starts the application it still holds: the
    /// firmware and the settings are those from before the upload.
    void RestartOldApplication();
    /// The answers to the next segments, one each; no value keeps silent. A scripted 00
    /// accepts the segment whatever its sum. Once used up, the sum decides.
    void ScriptSegmentAnswers(std::vector<std::optional<std::uint8_t>> answers);
    /// The length of the image being uploaded and the version it carries: once that many
    /// bytes were accepted the controller restarts its application with this version.
    /// Without it the bootloader never restarts.
    void ExpectFirmware(std::size_t length, std::uint8_t major, std::uint8_t minor);
    /// The build time the application of the expected image reports once it has started, as
    /// the image's package gives it; without it the controller keeps the build time it had.
    void ExpectFirmwareBuilt(int year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                             std::uint8_t minute, std::uint8_t second);
    /// The bytes of the accepted segments since the bootloader began to receive.
    [[nodiscard]] TBytes CapturedImage() const;
    /// Frames taken as segments, accepted or not.
    [[nodiscard]] int SegmentsHeard() const;
    /// For a line reader: the bytes that start here are a segment, cut by its length alone.
    [[nodiscard]] bool TakesSegment(const TBytes& pending) const;

private:
    /// The bootloader's answer to a frame it hears; none for silence.
    std::optional<TBytes> AnswerAsBootloader(const TBytes& request);
    std::optional<TBytes> TakeSegment(const TBytes& segment);
    [[nodiscard]] TBytes BootloaderInfoFrame() const;

    struct TTry {
        TBytes request;
        int count = 0;
    };

    [[nodiscard]] bool HeardThisTry(const TBytes& request);
    TBytes Execute(std::uint8_t command, const TBytes& data);
    void WriteBytes(std::uint8_t command, const TBytes& data);
    void WriteSwitch(std::size_t offset, std::uint8_t mask, bool on);
    /// The next moment of the running engine written into the live block.
    void StepEngine();
    /// A request as generation 7 answers it where it differs from generation 4; none otherwise.
    std::optional<TBytes> ExecuteV7(std::uint8_t command, const TBytes& data);
    /// A generation-7 request carries a sub-command its command takes (true for the others).
    [[nodiscard]] bool TakesDataV7(const TBytes& request) const;

    /// A request as generation 8 (or later) answers it where it differs from generation 7;
    /// none otherwise.
    std::optional<TBytes> ExecuteV8(std::uint8_t command, const TBytes& data);

    const int generation_;
    mutable std::mutex mutex_;
    TBytes image_;
    TBytes live_;
    TBytes factorySettings_;
    bool calibrating_ = false;
    bool fastGasLevelReading_ = false;
    std::vector<TBytes> requests_;
    bool silent_ = false;
    bool wrongSum_ = false;
    bool wrongCommand_ = false;
    int onlyOnTry_ = 0;
    TTry try_;
    std::optional<std::uint8_t> deafTo_;
    bool runningEngine_ = false;
    int engineStep_ = 0;
    std::uint32_t lineRate_ = 9600;
    bool bootloader_ = false;
    bool receiving_ = false;
    bool handOver_ = false;
    std::vector<std::optional<std::uint8_t>> segmentScript_;
    std::size_t expectedLength_ = 0;
    std::uint8_t newMajor_ = 0;
    std::uint8_t newMinor_ = 0;
    /// Day, month, year (high byte first), hour, minute and second of the expected image.
    std::optional<TBytes> newBuild_;
    TBytes captured_;
    int segmentsHeard_ = 0;
    SimulatedObdAdapter adapter_;
    SimulatedVarkV7Part v7_;
    SimulatedVarkV8Part v8_;
};
