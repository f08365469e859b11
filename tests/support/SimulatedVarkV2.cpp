#include "SimulatedVarkV2.h"

#include "SimulatedVarkV5V6.h"
#include "SimulatedVarkV7Part.h"
#include "SimulatedVarkV8Part.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace {

using S = SimulatedVarkV2;

// What the controller knows of each command: the data bytes that follow the command byte,
// the payload of its answer, and the one data byte that some requests must carry.
struct TCommand {
    std::uint8_t command;
    std::size_t dataLength;
    std::size_t answerLength;
    int fixedData;
};

constexpr int kAnyData = -1;

constexpr TCommand kCommands[] = {
    {0x01, 1, S::kLiveSize, 0x01}, {0x02, 5, 0, kAnyData},
    {0x03, 2, 0, kAnyData},        {0x05, 1, S::kImageSize, 0x00},
    {0x08, 1, 15, 0x08},           {0x0A, 1, 0, kAnyData},
    {0x0B, 256, 0, kAnyData},      {0x0C, 1, S::kImageSize, 0x00},
    {0x0D, 5, 0, kAnyData},        {0x0E, 1, 0, kAnyData},
    {0x0F, 1, 0, kAnyData},        {0x10, 1, 0, 0x00},
    {0x12, 1, 0, kAnyData},        {0x13, 1, 0, kAnyData},
    {0x17, 1, 0, kAnyData},        {0x18, 1, 0, kAnyData},
    {0x19, 3, 0, kAnyData},        {0x1A, S::kSettingsSize, 0, kAnyData},
    {0x1B, 1, 0, kAnyData},        {0x1E, 1, 0, kAnyData},
    {0x1F, 1, 0, kAnyData},        {0x20, 10, 0, kAnyData},
    {0x21, 1, 0, kAnyData},        {0x22, 2, 0, kAnyData},
    {0x23, 1, 0, kAnyData},        {0x24, 1, 0, kAnyData},
    {0x25, 0, 0, kAnyData},        {0x26, 0, S::kImageSize, kAnyData},
    {0x27, 1, 0, kAnyData},        {0x28, 1, 0, kAnyData},
    {0x29, 1, 0, kAnyData},        {0x2A, 1, 0, kAnyData},
    {0x2B, 1, 0, kAnyData},        {0x2D, 1, 0, kAnyData},
    {0x2E, 1, 0, kAnyData},        {0x2F, 1, 0, kAnyData},
    {0x30, 1, 0, kAnyData},        {0x31, 1, 0, kAnyData},
    {0x33, 1, 0, kAnyData},        {0x34, 0, 0, kAnyData},
    {0x35, 8, 0, kAnyData},        {0x37, 1, 0, kAnyData},
    {0x38, 1, 0, kAnyData},        {0x39, 1, 0, kAnyData},
    {0x3A, 1, 0, kAnyData},        {0x3B, S::kInfoAreaSize, S::kInfoAreaSize, kAnyData},
    {0x3C, 0, 0, kAnyData},        {0x3D, 1, 0, kAnyData},
    {0x3E, 338, 0, kAnyData},      {0x3F, 31, 0, kAnyData},
    {0x40, 2, 0, kAnyData},        {0x41, 2, 0, kAnyData},
    {0x42, 2, 0, kAnyData},        {0x43, 1, 0, kAnyData},
    {0x44, 1, 0, kAnyData},        {0x45, 1, 0, kAnyData},
};

const TCommand* FindCommand(std::uint8_t command) {
    const auto* it = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [command](const TCommand& c) { return c.command == command; });
    return it == std::end(kCommands) ? nullptr : it;
}

// What generation 4 adds: its write requests (the adapter tunnel 0x52 has a length of its own).
constexpr TCommand kCommandsV4[] = {
    {0x46, 1, 0, kAnyData}, {0x47, 1, 0, kAnyData},  {0x48, 256, 0, kAnyData}, {0x49, 1, 0, kAnyData},
    {0x4A, 1, 0, kAnyData}, {0x4B, 61, 0, kAnyData}, {0x4C, 1, 0, kAnyData},   {0x4D, 1, 0, kAnyData},
    {0x4E, 1, 0, kAnyData}, {0x4F, 1, 0, 0xFF},      {0x50, 1, 0, kAnyData},   {0x51, 1, 0, kAnyData},
    {0x53, 2, 0, kAnyData},
};

// A command as a generation-7 controller knows it: its image and live block, and the
// requests it adds.
TCommand WithSizesV7(TCommand known) {
    using V7 = SimulatedVarkV7Part;
    if (known.answerLength == S::kImageSize) {
        known.answerLength = V7::kImageSize;
    } else if (known.command == 0x01) {
        known.answerLength = V7::kLiveSize;
    }
    if (known.command == 0x1A) {
        known.dataLength = V7::kImageSize - S::kSettingsStart;
    }
    return known;
}

std::optional<TCommand> FindCommandV7(std::uint8_t command) {
    const std::optional<SimulatedVarkV7Part::TCommandInfo> info = SimulatedVarkV7Part::Command(command);
    if (!info) {
        return std::nullopt;
    }
    return TCommand{command, info->dataLength, info->answerLength, kAnyData};
}

// The command as a controller of this generation knows it; the image and live block grow
// with the generation.
std::optional<TCommand> FindCommandOf(std::uint8_t command, int generation);

// A command as a generation-8 controller knows it: its image, the calibration end that
// carries the manifold pressure, the settings read with sub-command 1, and the requests it
// adds (some by firmware version).
std::optional<TCommand> FindCommandV8(std::uint8_t command, int generation, std::uint8_t minor) {
    using V8 = SimulatedVarkV8Part;
    if (const std::optional<V8::TCommandInfo> info = V8::Command(command, generation, minor)) {
        return TCommand{command, info->dataLength, info->answerLength, kAnyData};
    }
    std::optional<TCommand> known = FindCommandOf(command, 7);
    if (!known) {
        return known;
    }
    if (known->answerLength == SimulatedVarkV7Part::kImageSize) {
        known->answerLength = V8::kImageSize;
    }
    if (command == 0x1A) {
        known->dataLength = V8::kImageSize - S::kSettingsStart;
    } else if (command == 0x02) {
        known->dataLength = 6;
    } else if (command == 0x0C) {
        known->fixedData = kAnyData; // the recognition's probe still asks with sub-command 0
    }
    return known;
}

std::optional<TCommand> FindCommandOf(std::uint8_t command, int generation) {
    if (generation >= 7) {
        if (std::optional<TCommand> added = FindCommandV7(command)) {
            return added;
        }
    }
    const TCommand* found = FindCommand(command);
    if (found == nullptr && generation >= 4) {
        const auto* it = std::find_if(std::begin(kCommandsV4), std::end(kCommandsV4),
                                      [command](const TCommand& c) { return c.command == command; });
        found = it == std::end(kCommandsV4) ? nullptr : it;
    }
    if (found == nullptr) {
        if (const std::optional<std::size_t> later = simulated_v5v6::DataLength(command, generation)) {
            return TCommand{command, *later, 0, kAnyData};
        }
        return std::nullopt;
    }
    TCommand known = *found;
    if (generation >= 7) {
        return WithSizesV7(known);
    }
    if (generation >= 4) {
        if (known.answerLength == S::kImageSize) {
            known.answerLength = simulated_v5v6::ImageSize(generation);
        } else if (known.command == 0x01) {
            known.answerLength = S::kLiveSizeV4;
        }
        if (known.command == 0x1A) {
            known.dataLength = simulated_v5v6::ImageSize(generation) - S::kSettingsStart;
        }
    }
    return known;
}

// The command as a controller of this generation and firmware (minor version) knows it.
std::optional<TCommand> FindCommandFor(std::uint8_t command, int generation, std::uint8_t minor) {
    return generation >= 8 ? FindCommandV8(command, generation, minor) : FindCommandOf(command, generation);
}

// A data byte the controller keeps but does not report in its image.
constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();

std::vector<std::size_t> Run(std::size_t first, std::size_t count) {
    std::vector<std::size_t> offsets(count);
    for (std::size_t i = 0; i < count; ++i) {
        offsets[i] = first + i;
    }
    return offsets;
}

// Where the data bytes of a write request land in the image: data byte i at entry i.
// Two-byte values keep their hundreds (or high) byte in the first block of the settings
// and their units (or low) byte near the end, which is why some writes scatter.
std::vector<std::size_t> ImageOffsetsOf(std::uint8_t command) {
    switch (command) {
    case 0x02:
        return {354, 355, 356, 357, 358};
    case 0x0A:
        return {339};
    case 0x0B:
        return Run(374, 256);
    case 0x0D:
        return {343, 344, 345, 346, 347};
    case 0x0E:
        return {363};
    case 0x0F:
        return {353};
    case 0x12:
        return {350};
    case 0x13:
        return {348};
    case 0x18:
        return {349};
    case 0x19:
        return {355, kNowhere, 356};
    case 0x1A: // as long as the settings section of the longest image; the request decides
        return Run(S::kSettingsStart, SimulatedVarkV8Part::kImageSize - S::kSettingsStart);
    case 0x1B:
        return {340};
    case 0x1E:
        return {358};
    case 0x1F:
        return {359};
    case 0x20:
        return Run(364, 10);
    case 0x22:
        return {633, 360};
    case 0x23:
        return {361};
    case 0x24:
        return {362};
    case 0x27:
        return {351};
    case 0x2B:
        return {354};
    case 0x2F:
        return {631};
    case 0x30:
        return {632};
    case 0x35:
        return Run(634, 8);
    case 0x37:
        return {643};
    case 0x38:
        return {644};
    case 0x39:
        return {645};
    case 0x3A:
        return {646};
    case 0x3B:
        return Run(S::kInfoAreaStart, S::kInfoAreaSize);
    case 0x3E:
        return Run(647, 338);
    case 0x3F:
        return Run(985, 31);
    case 0x40:
        return {341, 1016};
    case 0x41:
        return {342, 1017};
    case 0x42:
        return {642, 1018};
    case 0x43:
        return {1019};
    case 0x44:
        return {1020};
    case 0x46:
        return {1021};
    case 0x47:
        return {1022};
    case 0x48:
        return Run(1023, 256);
    case 0x49:
        return {1279};
    case 0x4A:
        return {1280};
    case 0x4B:
        return Run(1281, 61);
    case 0x4E:
        return {1342};
    case 0x51:
        return {1343};
    case 0x53:
        return {1344, 1345};
    default:
        return {};
    }
}

// One-bit settings: the request's bit 0x01 goes to this bit of the image.
struct TSwitch {
    std::uint8_t command;
    std::size_t offset;
    std::uint8_t mask;
};

constexpr TSwitch kSwitches[] = {
    {0x17, 352, 0x02}, {0x21, 352, 0x08}, {0x28, 352, 0x20}, {0x29, 352, 0x40},
    {0x2D, 352, 0x80}, {0x2E, 630, 0x01}, {0x33, 630, 0x02}, {0x3D, 630, 0x04},
    {0x45, 630, 0x08}, {0x4C, 630, 0x10}, {0x4D, 630, 0x20}, {0x50, 630, 0x40},
};

void Put(TBytes& target, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
}

void Fill(TBytes& target, std::size_t offset, std::size_t count, std::uint8_t value) {
    std::fill_n(target.begin() + static_cast<std::ptrdiff_t>(offset), count, value);
}

std::size_t ImageSizeOf(int generation) {
    if (generation >= 8) {
        return SimulatedVarkV8Part::kImageSize;
    }
    if (generation >= 7) {
        return SimulatedVarkV7Part::kImageSize;
    }
    return simulated_v5v6::ImageSize(generation);
}

std::size_t LiveSizeOf(int generation) {
    if (generation >= 7) {
        return SimulatedVarkV7Part::kLiveSize;
    }
    return generation >= 4 ? S::kLiveSizeV4 : S::kLiveSize;
}

TBytes DefaultImage(int generation) {
    TBytes image(ImageSizeOf(generation), 0);
    // Firmware 2.5 built 14.03.2012 10:20:30; model 3, type 0, board 1.
    Put(image, 0, {2, 5, 14, 3, 0x07, 0xDC, 10, 20, 30, 3, 0, 1});
    // Bootloader 1.2 built 01.02.2011 09:15:45; model 3, type 0, board 1; four cylinders;
    // needs PC program 1 or later.
    Put(image, 12, {1, 2, 1, 2, 0x07, 0xDB, 9, 15, 45, 3, 0, 1, 4, 1});
    // Serial number in BCD as the controller keeps it: bytes 2 to 4 are the production date
    // (year in two digits, month, day: 2012-03-09); 0xFF ends the number.
    Put(image, S::kSerialNumberStart, {0x10, 0x05, 0x12, 0x03, 0x09, 0x00, 0x42});
    for (std::size_t i = 7; i < S::kSerialNumberSize; ++i) {
        image[S::kSerialNumberStart + i] = 0xFF;
    }
    // Working-time counters in half seconds, least significant byte first: 30 min on petrol,
    // 1 h on gas, the same up to the last connection, no service interval.
    Put(image, 42, {0x10, 0x0E, 0, 0, 0x20, 0x1C, 0, 0, 0x10, 0x0E, 0, 0, 0x20, 0x1C, 0, 0});
    // Dated records: year (low byte first), month, day, hour, minute, second, four more
    // bytes. First and last test, first and last connection with a PC, first settings change.
    Put(image, 62, {0xDC, 0x07, 3, 20, 8, 0, 0});
    Put(image, 73, {0xDC, 0x07, 3, 20, 8, 30, 0});
    Put(image, 84, {0xDC, 0x07, 3, 20, 9, 0, 0});
    Put(image, 95, {0xDC, 0x07, 4, 2, 14, 10, 5});
    Put(image, 106, {0xDC, 0x07, 3, 20, 9, 5, 0});
    image[184] = 1; // brand code
    image[S::kConnectionCodeAt] = 0x5A;
    Fill(image, S::kErrorListStart, S::kErrorListSize, 0xFF); // an empty error list

    // Settings: one cylinder per coil, four cylinders, gas from 1500 rpm up to 6000 rpm.
    Put(image, 339, {0, 3, 15, 60});
    Put(image, 343, {50, 100, 150, 200}); // LED thresholds 1, 2, 3, 4 V
    Put(image, 347, {0, 0, 0, 4, 4, 0x00});
    // Reducer 35 °C, working pressure 1.00, calibration 3.0 ms x 1.30 at 20 °C, minimum
    // pressure 0.50, switch-off 500 ms, gas after 30 s, 500 ms between injectors, 1.5 ms
    // opening time, injector type 1.
    Put(image, 353, {35, 100, 30, 130, 20, 50, 50, 60, 50, 15, 1});
    for (std::size_t i = 0; i < 10; ++i) {
        image[364 + i] = static_cast<std::uint8_t>(20 * (i + 1)); // multiplier points 2 to 20 ms
    }
    Fill(image, 374, 256, 130); // multiplier map 1.30 everywhere
    image[630] = 0x00;
    Put(image, 631, {20, 20, 0}); // 200 ms, 2.0 s, high byte of the gas delay
    Fill(image, 634, 8, 128);     // no injector correction
    Put(image, 642, {8, 5, 255, 0, 34});
    Fill(image, 647, 338, 128); // rpm corrections about 0
    Fill(image, 985, 26, 128);  // temperature corrections 0
    Put(image, 1011, {128, 148, 168, 188, 208});
    Put(image, 1016, {0, 0, 0, 0, 50}); // units of the rpm values, control 0, heater 5.0 s
    if (generation >= 4) {
        // Cut threshold 0.5, no enleanment, an address table 0..25, 80 % load, an rpm table
        // 0..12, injectors 1 to 4 on bank 1, a power-drop enleanment of 1 s.
        Put(image, 1021, {5, 128});
        for (std::size_t i = 0; i < 256; ++i) {
            image[1023 + i] = static_cast<std::uint8_t>(i / 10 > 25 ? 25 : i / 10);
        }
        Put(image, 1279, {80, 128});
        for (std::size_t i = 0; i < 61; ++i) {
            image[1281 + i] = static_cast<std::uint8_t>(i * 156 / 60);
        }
        Put(image, 1342, {128, 0x0F, 100, 0});
    }
    simulated_v5v6::FillDefaultImage(image, generation);
    if (generation >= 7) {
        SimulatedVarkV7Part::FillImage(image);
    }
    if (generation >= 8) {
        SimulatedVarkV8Part::FillImage(image);
    }
    return image;
}

TBytes DefaultLive(int generation) {
    TBytes live(LiveSizeOf(generation), 0);
    // Connection code, ignition on and engine running, valve automatic and closed.
    Put(live, 0, {0x5A, 0x05, 0x02, 0x00, 0x00});
    for (std::size_t cylinder = 0; cylinder < 4; ++cylinder) {
        Put(live, 6 + 2 * cylinder, {35, 0}); // petrol 3.5 ms
    }
    // 850 rpm, gas 1.20 and manifold 0.35, reducer 40 °C, gas 25 °C, no errors.
    Put(live, 38, {8, 50, 0x00, 0x78, 0x00, 0x23, 40, 25, 0xFF, 0xFF, 0xFF});
    // 13.8 V supply, 2.5 V gas level in LED range 2, both lambdas 0.45 V, multiplier 1.30.
    Put(live, 50, {212, 125, 2, 23, 23, 130});
    if (generation >= 7) {
        SimulatedVarkV7Part::FillLive(live);
    } else if (generation >= 4) {
        // Load 40, OBD not active, the car's values at rest, the controller's trims at 0 %.
        Put(live, 68, {40, 0x00, 0, 128, 128, 128, 128, 0, 0, 128, 128, 128, 128});
    }
    return live;
}

void CheckRange(const TBytes& memory, std::size_t offset, std::size_t count) {
    if (offset > memory.size() || count > memory.size() - offset) {
        throw std::out_of_range("simulated controller memory");
    }
}

} // namespace

SimulatedVarkV2::SimulatedVarkV2(int generation)
    : generation_(generation), image_(DefaultImage(generation)), live_(DefaultLive(generation)),
      factorySettings_(image_.begin() + kSettingsStart, image_.end()) {
    if (generation < 2 || generation > 10) {
        throw std::invalid_argument("simulated controller generation");
    }
    image_[kFirmwareInfoStart] = static_cast<std::uint8_t>(generation);
}

std::optional<TBytes> SimulatedVarkV2::Answer(const TBytes& written) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(written);
    // A write that carries a request to this controller followed by one to another address
    // (the recognition's probe) is heard as that first request.
    TBytes request = written;
    if (!bootloader_ && request.size() > 4 && request[0] == kStartByte) {
        const std::optional<std::size_t> length = RequestLengthOf(request);
        if (length && *length < request.size() && request[*length] != kStartByte) {
            request.resize(*length);
        }
    }
    if (handOver_ && request.size() == kSegmentLength + 1 && !Understands(request)) {
        // The application hands over to its bootloader, which takes this first segment; it
        // has done so even when the line to it is dead.
        bootloader_ = true;
        receiving_ = true;
        captured_.clear();
    }
    handOver_ = false;
    if (silent_) {
        return std::nullopt;
    }
    if (bootloader_) {
        return AnswerAsBootloader(request);
    }
    if (!Understands(request) || !HeardThisTry(request)) {
        return std::nullopt;
    }
    const std::uint8_t command = request[1];
    // Asked for its bootloader's information, the application stands ready to hand over.
    handOver_ = command == 0x08;
    if (deafTo_ && *deafTo_ == command) {
        return std::nullopt;
    }
    if (command == kAdapterTunnel) {
        std::optional<TBytes> adapterAnswer = adapter_.Answer(request);
        if (!adapterAnswer) {
            return std::nullopt;
        }
        return AnswerFrame(request[0], command, *adapterAnswer);
    }
    const TBytes data(request.begin() + 2, request.end() - 1);
    const TBytes payload = Execute(command, data);
    TBytes answer =
        AnswerFrame(request[0], wrongCommand_ ? static_cast<std::uint8_t>(command + 1) : command, payload);
    if (wrongSum_) {
        answer.back() = static_cast<std::uint8_t>(answer.back() + 1);
    }
    return answer;
}

SimulatedVarkV2::TResponder SimulatedVarkV2::Responder() {
    return [this](const TBytes& request) { return Answer(request); };
}

SimulatedVarkV2::TResponder SimulatedVarkV2::PacedResponder(TDelivery deliver, std::size_t pieceSize) {
    return [this, deliver = std::move(deliver), pieceSize](const TBytes& request) -> std::optional<TBytes> {
        const std::optional<TBytes> answer = Answer(request);
        if (!answer || !deliver) {
            return answer;
        }
        const std::size_t step = std::max<std::size_t>(1, pieceSize);
        for (std::size_t at = 0; at < answer->size(); at += step) {
            const std::size_t end = std::min(answer->size(), at + step);
            deliver(TBytes(answer->begin() + static_cast<std::ptrdiff_t>(at),
                           answer->begin() + static_cast<std::ptrdiff_t>(end)),
                    LineTime(end));
        }
        return std::nullopt;
    };
}

void SimulatedVarkV2::SetLineRate(std::uint32_t baud) {
    const std::lock_guard lock(mutex_);
    lineRate_ = baud;
}

std::int64_t SimulatedVarkV2::LineTime(std::size_t bytes) const {
    const std::lock_guard lock(mutex_);
    if (lineRate_ == 0) {
        return 0;
    }
    const auto bits = static_cast<std::int64_t>(bytes) * 10 * 1000;
    return (bits + lineRate_ - 1) / lineRate_;
}

std::uint8_t SimulatedVarkV2::Sum(const TBytes& bytes) {
    unsigned total = 0;
    for (const std::uint8_t byte : bytes) {
        total += byte;
    }
    return static_cast<std::uint8_t>(total % 256U);
}

TBytes SimulatedVarkV2::RequestFrame(const TBytes& payload) {
    TBytes frame = payload;
    frame.push_back(Sum(payload));
    return frame;
}

TBytes SimulatedVarkV2::AnswerFrame(std::uint8_t startByte, std::uint8_t command, const TBytes& payload) {
    const std::size_t total = payload.size() + 5;
    TBytes frame;
    frame.reserve(total);
    frame.push_back(startByte);
    frame.push_back(static_cast<std::uint8_t>(total / 256U));
    frame.push_back(static_cast<std::uint8_t>(total % 256U));
    frame.push_back(command);
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(Sum(frame));
    return frame;
}

std::optional<std::size_t> SimulatedVarkV2::RequestLength(std::uint8_t command) {
    const TCommand* found = FindCommand(command);
    if (found == nullptr) {
        return std::nullopt;
    }
    return found->dataLength + 3;
}

std::optional<std::size_t> SimulatedVarkV2::RequestLengthOf(const TBytes& start) const {
    if (bootloader_) {
        return receiving_ ? kSegmentLength + 1 : 4;
    }
    if (start.size() < 2) {
        return std::nullopt;
    }
    if (start[1] == kAdapterTunnel && generation_ >= 4) {
        if (start.size() < 4) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(start[2] | (start[3] << 8)) + 5;
    }
    const std::optional<TCommand> found = FindCommandFor(start[1], generation_, image_[1]);
    if (!found) {
        return std::nullopt;
    }
    return found->dataLength + 3;
}

bool SimulatedVarkV2::Understands(const TBytes& request) const {
    if (bootloader_) {
        return request.size() == (receiving_ ? kSegmentLength + 1 : 4);
    }
    if (request.size() < 3 || request[0] != kStartByte) {
        return false;
    }
    const std::optional<std::size_t> length = RequestLengthOf(request);
    if (!length || request.size() != *length) {
        return false;
    }
    if (request[1] != kAdapterTunnel) {
        const std::optional<TCommand> found = FindCommandFor(request[1], generation_, image_[1]);
        if (found->fixedData != kAnyData && request[2] != found->fixedData) {
            return false;
        }
        if (!TakesDataV7(request)) {
            return false;
        }
    }
    return Sum(TBytes(request.begin(), request.end() - 1)) == request.back();
}

std::size_t SimulatedVarkV2::AnswerPayloadLength(std::uint8_t command) {
    const TCommand* found = FindCommand(command);
    return found == nullptr ? 0 : found->answerLength;
}

TBytes SimulatedVarkV2::Image() const {
    const std::lock_guard lock(mutex_);
    return image_;
}

std::uint8_t SimulatedVarkV2::ImageByte(std::size_t offset) const {
    const std::lock_guard lock(mutex_);
    return image_.at(offset);
}

TBytes SimulatedVarkV2::ImageBytes(std::size_t offset, std::size_t count) const {
    const std::lock_guard lock(mutex_);
    CheckRange(image_, offset, count);
    const auto first = image_.begin() + static_cast<std::ptrdiff_t>(offset);
    return TBytes(first, first + static_cast<std::ptrdiff_t>(count));
}

void SimulatedVarkV2::SetImageByte(std::size_t offset, std::uint8_t value) {
    const std::lock_guard lock(mutex_);
    image_.at(offset) = value;
}

void SimulatedVarkV2::SetImageBytes(std::size_t offset, const TBytes& bytes) {
    const std::lock_guard lock(mutex_);
    CheckRange(image_, offset, bytes.size());
    std::copy(bytes.begin(), bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(offset));
}

TBytes SimulatedVarkV2::LiveBlock() const {
    const std::lock_guard lock(mutex_);
    return live_;
}

std::uint8_t SimulatedVarkV2::LiveByte(std::size_t offset) const {
    const std::lock_guard lock(mutex_);
    return live_.at(offset);
}

TBytes SimulatedVarkV2::LiveBytes(std::size_t offset, std::size_t count) const {
    const std::lock_guard lock(mutex_);
    CheckRange(live_, offset, count);
    const auto first = live_.begin() + static_cast<std::ptrdiff_t>(offset);
    return TBytes(first, first + static_cast<std::ptrdiff_t>(count));
}

void SimulatedVarkV2::SetLiveByte(std::size_t offset, std::uint8_t value) {
    const std::lock_guard lock(mutex_);
    live_.at(offset) = value;
}

void SimulatedVarkV2::SetLiveBytes(std::size_t offset, const TBytes& bytes) {
    const std::lock_guard lock(mutex_);
    CheckRange(live_, offset, bytes.size());
    std::copy(bytes.begin(), bytes.end(), live_.begin() + static_cast<std::ptrdiff_t>(offset));
}

TBytes SimulatedVarkV2::Settings() const {
    const std::lock_guard lock(mutex_);
    return TBytes(image_.begin() + kSettingsStart, image_.end());
}

SimulatedObdAdapter& SimulatedVarkV2::Adapter() {
    return adapter_;
}

const SimulatedObdAdapter& SimulatedVarkV2::Adapter() const {
    return adapter_;
}

TBytes SimulatedVarkV2::FactorySettings() const {
    const std::lock_guard lock(mutex_);
    return factorySettings_;
}

bool SimulatedVarkV2::IsCalibrating() const {
    const std::lock_guard lock(mutex_);
    return calibrating_;
}

bool SimulatedVarkV2::IsFastGasLevelReading() const {
    const std::lock_guard lock(mutex_);
    return fastGasLevelReading_;
}

std::vector<TBytes> SimulatedVarkV2::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void SimulatedVarkV2::ClearRequests() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

void SimulatedVarkV2::SetSilent(bool silent) {
    const std::lock_guard lock(mutex_);
    silent_ = silent;
}

void SimulatedVarkV2::SetWrongSum(bool wrongSum) {
    const std::lock_guard lock(mutex_);
    wrongSum_ = wrongSum;
}

void SimulatedVarkV2::SetWrongCommand(bool wrongCommand) {
    const std::lock_guard lock(mutex_);
    wrongCommand_ = wrongCommand;
}

void SimulatedVarkV2::AnswerOnlyOnTry(int n) {
    const std::lock_guard lock(mutex_);
    onlyOnTry_ = n;
    try_ = TTry{};
}

void SimulatedVarkV2::AnswerNormally() {
    const std::lock_guard lock(mutex_);
    silent_ = false;
    wrongSum_ = false;
    wrongCommand_ = false;
    onlyOnTry_ = 0;
    try_ = TTry{};
    deafTo_.reset();
}

void SimulatedVarkV2::SetDeafTo(std::uint8_t command) {
    const std::lock_guard lock(mutex_);
    deafTo_ = command;
}

bool SimulatedVarkV2::IsRequest(const TBytes& request) {
    if (request.size() < 3 || request[0] != kStartByte) {
        return false;
    }
    const TCommand* found = FindCommand(request[1]);
    if (found == nullptr || request.size() != found->dataLength + 3) {
        return false;
    }
    if (found->fixedData != kAnyData && request[2] != found->fixedData) {
        return false;
    }
    return Sum(TBytes(request.begin(), request.end() - 1)) == request.back();
}

bool SimulatedVarkV2::HeardThisTry(const TBytes& request) {
    if (onlyOnTry_ <= 1) {
        return true;
    }
    if (try_.request != request) {
        try_ = TTry{request, 0};
    }
    if (++try_.count < onlyOnTry_) {
        return false;
    }
    // The next send of the same frame is a request of its own.
    try_.count = 0;
    return true;
}

void SimulatedVarkV2::SetRunningEngine(bool running) {
    const std::lock_guard lock(mutex_);
    runningEngine_ = running;
}

namespace {

/// A triangle wave over whole steps between low and high (inclusive): it never stands still.
int Swing(int step, int low, int high) {
    const int span = high - low;
    const int at = step % (2 * span);
    return low + (at <= span ? at : 2 * span - at);
}

} // namespace

void SimulatedVarkV2::StepEngine() {
    const int step = ++engineStep_;
    // Rpm as the controller sends it: hundreds in byte 38, the rest in byte 39.
    const int rpm = Swing(step * 37, 800, 3600);
    live_.at(38) = static_cast<std::uint8_t>(rpm / 100);
    live_.at(39) = static_cast<std::uint8_t>(rpm % 100);
    for (std::size_t cylinder = 0; cylinder < 4; ++cylinder) {
        // Petrol and gas times in 0.1 ms, low byte first; each cylinder a little apart.
        const int petrol = Swing(step + static_cast<int>(cylinder) * 3, 25, 90);
        const int gas = petrol + petrol / 4 + 2;
        live_.at(6 + 2 * cylinder) = static_cast<std::uint8_t>(petrol & 0xFF);
        live_.at(7 + 2 * cylinder) = static_cast<std::uint8_t>(petrol >> 8);
        live_.at(22 + 2 * cylinder) = static_cast<std::uint8_t>(gas & 0xFF);
        live_.at(23 + 2 * cylinder) = static_cast<std::uint8_t>(gas >> 8);
    }
    // Gas and manifold pressure in 0.01 bar, high byte first.
    const int gasPressure = Swing(step, 105, 135);
    const int manifold = Swing(step * 3, 25, 95);
    live_.at(40) = static_cast<std::uint8_t>(gasPressure >> 8);
    live_.at(41) = static_cast<std::uint8_t>(gasPressure & 0xFF);
    live_.at(42) = static_cast<std::uint8_t>(manifold >> 8);
    live_.at(43) = static_cast<std::uint8_t>(manifold & 0xFF);
    // Reducer and gas temperatures in °C.
    live_.at(44) = static_cast<std::uint8_t>(Swing(step, 40, 80));
    live_.at(45) = static_cast<std::uint8_t>(Swing(step, 20, 45));
    // Both lambdas swing rich and lean, in steps of 0.0196 V.
    live_.at(53) = static_cast<std::uint8_t>(Swing(step * 7, 5, 45));
    live_.at(54) = static_cast<std::uint8_t>(Swing(step * 7 + 20, 5, 45));
}

TBytes SimulatedVarkV2::Execute(std::uint8_t command, const TBytes& data) {
    if (command == 0x01 && runningEngine_) {
        StepEngine();
    }
    if (generation_ >= 8) {
        if (std::optional<TBytes> answer = ExecuteV8(command, data)) {
            return *answer;
        }
    }
    if (generation_ >= 7) {
        if (std::optional<TBytes> answer = ExecuteV7(command, data)) {
            return *answer;
        }
    }
    switch (command) {
    case 0x01:
        return live_;
    case 0x02: // the end of a calibration brings its results
        calibrating_ = false;
        WriteBytes(command, data);
        return simulated_v5v6::CalibrationEndAnswer(image_, generation_);
    case 0x03: // synchronous switching lives in the settings, valve and injectors in the live state
        WriteSwitch(352, 0x04, (data[0] & 0x02U) != 0);
        live_[2] = static_cast<std::uint8_t>((live_[2] & 0xFEU) | (data[0] & 0x01U));
        live_[4] = data[1];
        return {};
    case 0x05:
        calibrating_ = false;
        return image_;
    case 0x08: {
        TBytes info(image_.begin() + kBootloaderInfoStart,
                    image_.begin() + kBootloaderInfoStart + kBootloaderInfoSize);
        info.push_back(0);
        return info;
    }
    case 0x0C:
        return image_;
    case 0x10:
        Fill(image_, kErrorListStart, kErrorListSize, 0xFF);
        Fill(live_, kLiveErrorFlagsStart, kLiveErrorFlagsSize, 0xFF);
        return {};
    case 0x25:
        calibrating_ = true;
        return {};
    case 0x26:
        std::copy(factorySettings_.begin(), factorySettings_.end(), image_.begin() + kSettingsStart);
        return image_;
    case 0x2A: // bit 0x01 clears the learnt petrol map, bit 0x02 the gas map
        if ((data[0] & 0x01U) != 0) {
            Fill(live_, 57, 5, 0);
            live_[67] = static_cast<std::uint8_t>(live_[67] & 0xFEU);
        }
        if ((data[0] & 0x02U) != 0) {
            Fill(live_, 62, 5, 0);
            live_[67] = static_cast<std::uint8_t>(live_[67] & 0xFDU);
        }
        return {};
    case 0x31:
        fastGasLevelReading_ = (data[0] & 0x01U) != 0;
        return {};
    case 0x3B:
        WriteBytes(command, data);
        return TBytes(image_.begin() + kInfoAreaStart, image_.begin() + kInfoAreaStart + kInfoAreaSize);
    default:
        if (simulated_v5v6::Execute(command, data, image_, generation_)) {
            return {};
        }
        break;
    }
    const auto* found = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                     [command](const TSwitch& s) { return s.command == command; });
    if (found != std::end(kSwitches)) {
        WriteSwitch(found->offset, found->mask, (data[0] & 0x01U) != 0);
    } else {
        WriteBytes(command, data);
    }
    return {};
}

void SimulatedVarkV2::WriteBytes(std::uint8_t command, const TBytes& data) {
    const std::vector<std::size_t> offsets = ImageOffsetsOf(command);
    for (std::size_t i = 0; i < offsets.size() && i < data.size(); ++i) {
        if (offsets[i] != kNowhere) {
            image_[offsets[i]] = data[i];
        }
    }
}

void SimulatedVarkV2::WriteSwitch(std::size_t offset, std::uint8_t mask, bool on) {
    const auto keep = static_cast<std::uint8_t>(image_[offset] & static_cast<std::uint8_t>(~mask));
    image_[offset] = on ? static_cast<std::uint8_t>(keep | mask) : keep;
}
