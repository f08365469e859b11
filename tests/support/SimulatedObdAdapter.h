#pragma once

#include "Bytes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

/// The OBD adapter behind a simulated generation-4 controller, for tests only. It answers the
/// adapter requests that the controller passes on through its tunnel command: the session,
/// the identity, the search, the trouble codes (stored, pending, clear), the freeze-frame
/// request, the firmware-update request and the segments of a firmware image.
///
/// A request is [start, tunnel command, length - 5 (two bytes, low first), two header bytes,
/// time budget (two bytes), adapter flag, adapter command, data..., sum]; the answer data is
/// [reply byte, adapter command | 0x80, data...]. Written on its own on purpose, never with
/// the program's adapter code.
class SimulatedObdAdapter {
public:
    static constexpr std::uint8_t kEcho = 0x80;
    static constexpr std::uint8_t kRefusal = 0x81;
    static constexpr std::size_t kCommandAt = 9;
    static constexpr std::size_t kFlagAt = 8;

    /// One adapter request as the adapter heard it.
    struct THeard {
        std::uint8_t command = 0;
        bool flag = false;
        TBytes data;
    };

    /// The answer data to one whole tunnel request (its sum already checked), or no value
    /// while the adapter is absent.
    [[nodiscard]] std::optional<TBytes> Answer(const TBytes& request);

    /// An absent adapter never answers.
    void SetPresent(bool present);
    void SetIdentity(std::uint8_t major, std::uint8_t minor, std::uint8_t board);
    /// The answer data of the stored-codes and pending-codes requests: a source byte, then two
    /// bytes per code.
    void SetStoredCodes(const TBytes& codes);
    void SetPendingCodes(const TBytes& codes);
    /// The answer data of the freeze-frame request.
    void SetFreezeFrame(const TBytes& frame);
    /// The answer data of the freeze-frame request for one PID of one frame, in place of
    /// the common one; no value makes the adapter keep silent to it.
    void SetFreezeFrameAnswer(std::uint8_t pid, std::uint8_t frame, std::optional<TBytes> data);
    /// The adapter refuses this command (answers the single datum 0x81) until told otherwise.
    void Refuse(std::uint8_t command, bool refuse = true);
    /// The adapter hears this command but keeps silent to it until told otherwise.
    void Ignore(std::uint8_t command, bool ignore = true);

    // The firmware update: the update request (0x7F) asks the adapter into its update mode;
    // then every segment comes as a 0x7F request with header byte 4 = 0x11 and 272 bytes,
    // acknowledged by the single datum 0x80.
    static constexpr std::uint8_t kSegmentMark = 0x11;
    static constexpr std::size_t kHeaderByte4At = 4;
    static constexpr std::uint8_t kSegmentAcknowledged = 0x80;
    /// The datum the update request gets; 3 means ready.
    void SetUpdateAnswer(std::uint8_t answer);
    /// How the adapter treats one segment frame.
    enum class TSegmentReply { Acknowledge, Wrong, Silent };
    /// The replies to the next segment frames, in order; the frames after them are
    /// acknowledged. A wrong reply carries the datum 0x7F.
    void ScriptSegmentReplies(std::vector<TSegmentReply> replies);
    /// The segments acknowledged, in the order they came.
    [[nodiscard]] std::vector<TBytes> Segments() const;

    [[nodiscard]] bool IsSessionOpen() const;
    [[nodiscard]] TBytes StoredCodes() const;
    [[nodiscard]] TBytes PendingCodes() const;
    /// Every request heard, in order.
    [[nodiscard]] std::vector<THeard> Heard() const;
    void ClearHeard();

private:
    mutable std::mutex mutex_;
    bool present_ = true;
    bool sessionOpen_ = false;
    TBytes identity_ = {2, 3, 1};
    TBytes storedCodes_ = {0x7E, 0x01, 0x33, 0x04, 0x20};
    TBytes pendingCodes_ = {0x7E, 0x00, 0x00};
    TBytes freezeFrame_ = {0x7E, 0x00};
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::optional<TBytes>> freezeFrameAnswers_;
    std::uint8_t updateAnswer_ = 3;
    std::vector<TSegmentReply> segmentReplies_;
    std::size_t segmentFrames_ = 0;
    std::vector<TBytes> segments_;
    std::vector<std::uint8_t> refused_;
    std::vector<std::uint8_t> ignored_;
    std::vector<THeard> heard_;
};
