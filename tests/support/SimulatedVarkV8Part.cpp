#include "SimulatedVarkV8Part.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {

using P = SimulatedVarkV8Part;

constexpr std::size_t kLambdaThreshold = 1394;
constexpr std::size_t kHotStartTemperature = 1400;
constexpr std::size_t kGasInjectionTimeLimit = 1401;
constexpr std::size_t kPressureMap = 1429;
constexpr std::size_t kPressureMapSize = 136; // 126 values and 10 anchor points
constexpr std::uint8_t kMaxInjectorIndexRead = 125;

// Settings of one bit: command -> bit of the option flags; the request's bit 0x01 carries it.
struct TBitSetting {
    std::uint8_t command;
    std::uint8_t mask;
};
constexpr TBitSetting kBitSettings[] = {{116, 0x01}, {117, 0x02}, {119, 0x04}, {124, 0x10}};

struct TCommandRow {
    std::uint8_t command;
    P::TCommandInfo info;
};
// clang-format off
constexpr TCommandRow kCommands[] = {
    {111, {1, P::kOpenLoopMapSize}}, {112, {1, 0}}, {113, {1, 1}}, {115, {kPressureMapSize, 0}},
    {116, {1, 0}}, {117, {1, 0}}, {118, {1, P::kCharacteristicsSize}}, {119, {1, 0}},
    {120, {P::kOpenLoopMapSize, 0}}, {121, {1, 1}}, {122, {1, 1}}, {124, {1, 0}},
};
// clang-format on

void Put(TBytes& target, std::size_t offset, const TBytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace

std::optional<P::TCommandInfo> SimulatedVarkV8Part::Command(std::uint8_t command, int generation,
                                                            std::uint8_t minor) {
    if (generation >= 9) {
        switch (command) {
        case 118:
            return TCommandInfo{1, P::kCharacteristicsSizeV9};
        case 123:
            return TCommandInfo{3, 0};
        case kMaxInjectorIndexRead:
            return TCommandInfo{1, 1};
        default:
            break;
        }
    }
    if (command == 123) {
        if (minor < 6) {
            return std::nullopt;
        }
        return TCommandInfo{minor == 6 ? 2U : 3U, 0};
    }
    const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [command](const TCommandRow& row) { return row.command == command; });
    if (it == std::end(kCommands)) {
        return std::nullopt;
    }
    return it->info;
}

void SimulatedVarkV8Part::FillImage(TBytes& image) {
    image.at(kLambdaThreshold) = 25;
    Put(image, kHotStartTemperature, {60, 50, 40, 40});
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(kPressureMap), 126, 128);
    for (std::size_t i = 0; i < 10; ++i) {
        image.at(kPressureMap + 126 + i) = static_cast<std::uint8_t>(15 * (i + 1));
    }
    image.at(kManifoldPressure) = 100;
    image.at(kOptionFlags) = 0x01;
}

std::optional<TBytes> SimulatedVarkV8Part::Execute(std::uint8_t command, const TBytes& data, TBytes& image,
                                                   int generation) {
    const std::optional<TCommandInfo> info = Command(command, generation, image.at(1));
    if (!info || data.size() != info->dataLength) {
        return std::nullopt;
    }
    switch (command) {
    case 111:
        return openLoop_;
    case 112:
        image.at(kLambdaThreshold) = data[0];
        return TBytes{};
    case 113:
        return TBytes{image.at(kLambdaThreshold)};
    case 115:
        Put(image, kPressureMap, data);
        return TBytes{};
    case 118:
        return TBytes(characteristics_.begin(),
                      characteristics_.begin() + static_cast<std::ptrdiff_t>(info->answerLength));
    case kMaxInjectorIndexRead:
        return TBytes{maxInjectorIndex_};
    case 120:
        openLoop_ = data;
        return TBytes{};
    case 121:
        return TBytes{0};
    case 122:
        return TBytes{image.at(kOptionFlags)};
    case 123:
        Put(image, kGasInjectionTimeLimit, data);
        return TBytes{};
    default:
        break;
    }
    for (const TBitSetting& setting : kBitSettings) {
        if (setting.command == command) {
            const auto keep = static_cast<std::uint8_t>(image.at(kOptionFlags) & ~setting.mask);
            image.at(kOptionFlags) =
                (data[0] & 0x01U) != 0 ? static_cast<std::uint8_t>(keep | setting.mask) : keep;
        }
    }
    return TBytes{};
}

void SimulatedVarkV8Part::SetOpenLoopMap(const TBytes& map) {
    if (map.size() != kOpenLoopMapSize) {
        throw std::invalid_argument("simulated open-loop map of another size");
    }
    openLoop_ = map;
}

void SimulatedVarkV8Part::SetCharacteristics(const TBytes& characteristics) {
    if (characteristics.size() != kCharacteristicsSize && characteristics.size() != kCharacteristicsSizeV9) {
        throw std::invalid_argument("simulated injector characteristics of another size");
    }
    characteristics_ = characteristics;
    characteristics_.resize(kCharacteristicsSizeV9, 0);
}
