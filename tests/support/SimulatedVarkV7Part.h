#pragma once

#include "Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

/// What a simulated generation-7 controller keeps and answers beyond generation 6: the two
/// maps it learns (each 29 mark bytes and 228 cell bytes) with their status flags, the
/// limits of the adaptation map, the count of starts in limp-home mode, and its requests 90 to
/// 110. `SimulatedVarkV2` holds one and hands it the requests and memory of generation 7.
///
/// Not locked on its own: the owning simulator locks around every call.
class SimulatedVarkV7Part {
public:
    static constexpr std::size_t kImageSize = 1429;
    static constexpr std::size_t kLiveSize = 80;
    static constexpr std::size_t kMapImageSize = 257;
    static constexpr std::size_t kMapCells = 228;
    static constexpr std::size_t kChunks = kMapCells / 4;
    static constexpr std::size_t kLimitsSize = 25;
    static constexpr int kPetrol = 0;
    static constexpr int kGas = 1;

    /// Data bytes after the command byte, payload of the answer, and the range of the first
    /// data byte that a request must carry (-1: any).
    struct TCommandInfo {
        std::size_t dataLength = 0;
        std::size_t answerLength = 0;
        int firstDataMin = -1;
        int firstDataMax = -1;
    };
    /// The request's first data byte is one this command takes.
    [[nodiscard]] static bool TakesData(const TCommandInfo& info, const TBytes& data);
    /// One of the requests generation 7 adds (90 to 95, 97 to 110); none for another command.
    [[nodiscard]] static std::optional<TCommandInfo> Command(std::uint8_t command);
    /// A map image as a controller that has learnt the lower eight of its twelve rows holds it:
    /// the injection time rising with rpm and pressure, gas (`which`) a little above petrol.
    [[nodiscard]] static TBytes LearntMapImage(int which);
    /// The generation-7 part of a default image and live block of the generation-7 sizes.
    static void FillImage(TBytes& image);
    static void FillLive(TBytes& live);

    /// The answer payload of a request of generation 7 (its memory changed as the request
    /// says); none for a command generation 7 does not add.
    [[nodiscard]] std::optional<TBytes> Execute(std::uint8_t command, const TBytes& data, TBytes& image);
    /// Command 77 of generation 7: bit 2 the adaptation assistant (set while it is off), bit 1
    /// 3-D adaptation, bit 0 adaptation.
    static void WriteAdaptationFlags(const TBytes& data, TBytes& image);
    /// Puts the next chunk of both maps into live bytes 56 to 65 and moves the stream on:
    /// chunk index 0 to 56 and again, status A in frames of an even index, B in odd ones.
    void StreamChunk(TBytes& live);
    /// Forgets what the map has learned: every cell 0 and unmarked.
    void ClearMap(int which);

    [[nodiscard]] const TBytes& Map(int which) const { return maps_.at(static_cast<std::size_t>(which)); }
    /// Raises std::invalid_argument for an image of another size.
    void SetMap(int which, const TBytes& image);
    void SetMapStatus(int which, bool statusA, bool statusB);
    [[nodiscard]] std::uint8_t NextChunk() const { return nextChunk_; }
    [[nodiscard]] std::uint8_t StartCount() const { return startCount_; }
    void SetStartCount(std::uint8_t count) { startCount_ = count; }
    [[nodiscard]] const TBytes& Limits() const { return limits_; }
    void SetLimits(const TBytes& limits);

private:
    std::array<TBytes, 2> maps_{TBytes(kMapImageSize, 0), TBytes(kMapImageSize, 0)};
    std::array<std::array<bool, 2>, 2> status_{};
    TBytes limits_ = TBytes(kLimitsSize, 0);
    std::uint8_t startCount_ = 0;
    std::uint8_t nextChunk_ = 0;
};
