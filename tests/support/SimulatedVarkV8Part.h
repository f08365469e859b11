#pragma once

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

/// What a simulated generation-8 controller keeps and answers beyond generation 7: the
/// open-loop correction map, the injector characteristics it holds, and its requests 111 to
/// 124. Command 123 (the gas injection-time limit) depends on the firmware's minor version:
/// unknown below 8.6, two data bytes at 8.6, three from 8.7 on. Generations 9 and 10 answer
/// the characteristics with eight bytes, take three bytes with command 123 whatever the minor
/// version, and add command 125, the highest injector-type index.
///
/// Not locked on its own: the owning simulator locks around every call.
class SimulatedVarkV8Part {
public:
    static constexpr std::size_t kImageSize = 1567;
    static constexpr std::size_t kOpenLoopMapSize = 96;
    static constexpr std::size_t kCharacteristicsSize = 5;
    static constexpr std::size_t kCharacteristicsSizeV9 = 8;
    /// Unless set otherwise: every injector type of generation 10.
    static constexpr std::uint8_t kDefaultMaxInjectorIndex = 35;
    static constexpr std::size_t kOptionFlags = 1566;
    static constexpr std::size_t kManifoldPressure = 1565;

    /// Data bytes after the command byte and payload of the answer; none for a command that
    /// generation 8 does not add or that this firmware does not know.
    struct TCommandInfo {
        std::size_t dataLength = 0;
        std::size_t answerLength = 0;
    };
    [[nodiscard]] static std::optional<TCommandInfo> Command(std::uint8_t command, int generation,
                                                             std::uint8_t minor);
    /// The generation-8 part of a default image: hot start from 60 degrees, the limit at
    /// 10 ms from 40 degrees and 4000 rpm, a flat pressure map, auto-stop on.
    static void FillImage(TBytes& image);

    /// The answer payload of a request of generation 8 (its memory changed as the request
    /// says); none for a command generation 8 does not add.
    [[nodiscard]] std::optional<TBytes> Execute(std::uint8_t command, const TBytes& data, TBytes& image,
                                                int generation);

    [[nodiscard]] const TBytes& OpenLoopMap() const { return openLoop_; }
    void SetOpenLoopMap(const TBytes& map);
    /// Five or eight bytes; a generation-8 answer carries the first five.
    void SetCharacteristics(const TBytes& characteristics);
    void SetMaxInjectorIndex(std::uint8_t index) { maxInjectorIndex_ = index; }

private:
    TBytes openLoop_ = TBytes(kOpenLoopMapSize, 128);
    TBytes characteristics_ = TBytes(kCharacteristicsSizeV9, 0);
    std::uint8_t maxInjectorIndex_ = kDefaultMaxInjectorIndex;
};
