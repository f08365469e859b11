#include "SimulatedVarkV7Part.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {

using P = SimulatedVarkV7Part;

struct TCommandRow {
    std::uint8_t command;
    P::TCommandInfo info;
};

// clang-format off
constexpr TCommandRow kCommands[] = {
    {90, {1, P::kMapImageSize, 1, 2}},   // read a map: 1 petrol, 2 gas
    {91, {P::kMapImageSize, 0}},         // write the petrol map
    {92, {P::kMapImageSize, 0}},         // write the gas map
    {93, {0, 338}},                      // read the rpm correction map
    {94, {0, 43}},                       // read the adaptation lock map
    {95, {43, 0}},                       // write the adaptation lock map
    {97, {1, 0}},  {98, {1, 0}},  {99, {1, 0}},  {100, {1, 0}},
    {101, {1, 0}}, {102, {1, 0}}, {103, {1, 0}}, {104, {1, 0}},
    {105, {1, P::kLimitsSize, 0, 0}},    // read the adaptation map limits
    {106, {2, 0, 0, 1}},                 // 0: the start limit; 1: reset the start count
    {107, {1, 1, 0, 0}},                 // read the start count
    {108, {1, 0}}, {109, {1, 0}},
    {110, {1, 5, 0, 0}},                 // read the LED thresholds and the level-sensor type
};
// clang-format on

// Where the generation-7 settings lie in the image.
constexpr std::size_t kRpmCorrectionMap = 647;
constexpr std::size_t kRpmCorrectionMapSize = 338;
constexpr std::size_t kLedThresholds = 343;
constexpr std::size_t kLockMap = 1350;
constexpr std::size_t kLockMapSize = 43;
constexpr std::size_t kFlags = 1393;
constexpr std::size_t kStartLimit = 1404;
constexpr std::size_t kAdaptationFlags = 630;

// Settings of one byte: command -> image offset.
struct TByteSetting {
    std::uint8_t command;
    std::size_t offset;
};
constexpr TByteSetting kByteSettings[] = {{97, 1395}, {98, 1396}, {100, 1397}, {101, 1398}, {103, 1399}};

// Settings of one bit: command -> bit of the flag byte; the request's bit 0x01 carries it.
struct TBitSetting {
    std::uint8_t command;
    std::uint8_t mask;
};
constexpr TBitSetting kBitSettings[] = {{99, 0x02}, {102, 0x04}, {104, 0x08}, {108, 0x10}, {109, 0x40}};

void SetBit(TBytes& image, std::size_t offset, std::uint8_t mask, bool on) {
    image.at(offset) = on ? static_cast<std::uint8_t>(image.at(offset) | mask)
                          : static_cast<std::uint8_t>(image.at(offset) & ~mask);
}

TBytes Slice(const TBytes& bytes, std::size_t first, std::size_t count) {
    return TBytes(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                  bytes.begin() + static_cast<std::ptrdiff_t>(first + count));
}

void Put(TBytes& target, std::size_t offset, const TBytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace

std::optional<P::TCommandInfo> SimulatedVarkV7Part::Command(std::uint8_t command) {
    const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [command](const TCommandRow& row) { return row.command == command; });
    if (it == std::end(kCommands)) {
        return std::nullopt;
    }
    return it->info;
}

bool SimulatedVarkV7Part::TakesData(const TCommandInfo& info, const TBytes& data) {
    if (info.firstDataMin < 0) {
        return true;
    }
    return !data.empty() && data[0] >= info.firstDataMin && data[0] <= info.firstDataMax;
}

void SimulatedVarkV7Part::FillImage(TBytes& image) {
    // Nothing locked from adaptation; 3-D adaptation on, assistant on (its bit clear); emptying
    // at 2.0 bar with intensity 5, OBD adaptation from 1000 rpm, 3-D adaptation from a 4.7 %
    // deviation, one camshaft pulse per turn, three starts in limp-home mode at most; manifold
    // pressures from 20 to 31 and from 60 to 71 by row.
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(kLockMap), kLockMapSize, 0);
    Put(image, kFlags, {0x01, 0, 50, 10, 6, 20, 1, 0, 0, 0, 0, 3});
    for (std::size_t row = 0; row < 12; ++row) {
        image.at(1405 + row) = static_cast<std::uint8_t>(20 + row);
        image.at(1417 + row) = static_cast<std::uint8_t>(60 + row);
    }
}

void SimulatedVarkV7Part::FillLive(TBytes& live) {
    // Load 40, OBD not active and the car's values at rest, the trims at 0 %.
    Put(live, 66, {40, 0x00, 0, 128, 128, 128, 128, 0, 0, 128, 128, 128, 128, 128});
}

std::optional<TBytes> SimulatedVarkV7Part::Execute(std::uint8_t command, const TBytes& data, TBytes& image) {
    const std::optional<TCommandInfo> info = Command(command);
    if (!info || data.size() != info->dataLength || !TakesData(*info, data)) {
        return std::nullopt;
    }
    switch (command) {
    case 90:
        return Map(data[0] == 1 ? kPetrol : kGas);
    case 91:
        SetMap(kPetrol, data);
        return TBytes{};
    case 92:
        SetMap(kGas, data);
        return TBytes{};
    case 93:
        return Slice(image, kRpmCorrectionMap, kRpmCorrectionMapSize);
    case 94:
        return Slice(image, kLockMap, kLockMapSize);
    case 95:
        Put(image, kLockMap, data);
        return TBytes{};
    case 105:
        return limits_;
    case 106:
        if (data[0] == 0) {
            image.at(kStartLimit) = data[1];
        } else {
            startCount_ = 0;
        }
        return TBytes{};
    case 107:
        return TBytes{startCount_};
    case 110:
        return Slice(image, kLedThresholds, 5);
    default:
        break;
    }
    for (const TByteSetting& setting : kByteSettings) {
        if (setting.command == command) {
            image.at(setting.offset) = data[0];
        }
    }
    for (const TBitSetting& setting : kBitSettings) {
        if (setting.command == command) {
            SetBit(image, kFlags, setting.mask, (data[0] & 0x01U) != 0);
        }
    }
    return TBytes{};
}

void SimulatedVarkV7Part::WriteAdaptationFlags(const TBytes& data, TBytes& image) {
    SetBit(image, kFlags, 0x20, (data.at(0) & 0x04U) != 0);
    SetBit(image, kFlags, 0x01, (data.at(0) & 0x02U) != 0);
    SetBit(image, kAdaptationFlags, 0x20, (data.at(0) & 0x01U) != 0);
}

void SimulatedVarkV7Part::StreamChunk(TBytes& live) {
    const std::size_t index = nextChunk_;
    const bool odd = (index % 2) != 0;
    std::uint8_t header = static_cast<std::uint8_t>(index);
    if (status_[kGas][odd ? 1 : 0]) {
        header = static_cast<std::uint8_t>(header | 0x80U);
    }
    if (status_[kPetrol][odd ? 1 : 0]) {
        header = static_cast<std::uint8_t>(header | 0x40U);
    }
    live.at(56) = header;
    std::uint8_t marks = 0;
    for (std::size_t p = 0; p < 4; ++p) {
        const std::size_t cell = index * 4 + p;
        live.at(57 + p) = maps_[kPetrol][29 + cell];
        live.at(61 + p) = maps_[kGas][29 + cell];
        for (const int which : {kPetrol, kGas}) {
            const bool marked = ((maps_[static_cast<std::size_t>(which)][cell / 8] >> (cell % 8)) & 1U) != 0;
            if (marked) {
                marks = static_cast<std::uint8_t>(marks | (1U << (2 * p + static_cast<std::size_t>(which))));
            }
        }
    }
    live.at(65) = marks;
    nextChunk_ = static_cast<std::uint8_t>((index + 1) % kChunks);
}

TBytes SimulatedVarkV7Part::LearntMapImage(int which) {
    constexpr std::size_t kColumns = 19;
    TBytes image(kMapImageSize, 0);
    for (std::size_t cell = 0; cell < 8 * kColumns; ++cell) {
        image[cell / 8] = static_cast<std::uint8_t>(image[cell / 8] | (1U << (cell % 8)));
        const std::size_t raw = 30 + 6 * (cell / kColumns) + 4 * (cell % kColumns);
        image[29 + cell] = static_cast<std::uint8_t>(which == kGas ? raw + raw / 10 : raw);
    }
    return image;
}

void SimulatedVarkV7Part::ClearMap(int which) {
    maps_.at(static_cast<std::size_t>(which)).assign(kMapImageSize, 0);
}

void SimulatedVarkV7Part::SetMap(int which, const TBytes& image) {
    if (image.size() != kMapImageSize) {
        throw std::invalid_argument("simulated map image of another size");
    }
    maps_.at(static_cast<std::size_t>(which)) = image;
}

void SimulatedVarkV7Part::SetMapStatus(int which, bool statusA, bool statusB) {
    status_.at(static_cast<std::size_t>(which)) = {statusA, statusB};
}

void SimulatedVarkV7Part::SetLimits(const TBytes& limits) {
    if (limits.size() != kLimitsSize) {
        throw std::invalid_argument("simulated adaptation map limits of another size");
    }
    limits_ = limits;
}
