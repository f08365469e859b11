// The simulated controller's bootloader: its own four-byte requests, the segments of an upload
// and the restart into the application once the whole image has arrived.

#include "SimulatedVarkV2.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kSettingsRead = 0x0C;
constexpr std::uint8_t kBootloaderInfo = 0x08;
constexpr std::size_t kBootloaderRequestLength = 4;

} // namespace

void SimulatedVarkV2::EnterBootloader() {
    const std::lock_guard lock(mutex_);
    bootloader_ = true;
    receiving_ = false;
    handOver_ = false;
}

void SimulatedVarkV2::RestartOldApplication() {
    const std::lock_guard lock(mutex_);
    bootloader_ = false;
    receiving_ = false;
    handOver_ = false;
}

bool SimulatedVarkV2::InBootloader() const {
    const std::lock_guard lock(mutex_);
    return bootloader_;
}

void SimulatedVarkV2::ScriptSegmentAnswers(std::vector<std::optional<std::uint8_t>> answers) {
    const std::lock_guard lock(mutex_);
    segmentScript_ = std::move(answers);
}

void SimulatedVarkV2::ExpectFirmware(std::size_t length, std::uint8_t major, std::uint8_t minor) {
    const std::lock_guard lock(mutex_);
    expectedLength_ = length;
    newMajor_ = major;
    newMinor_ = minor;
}

void SimulatedVarkV2::ExpectFirmwareBuilt(int year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                                          std::uint8_t minute, std::uint8_t second) {
    const std::lock_guard lock(mutex_);
    newBuild_ = TBytes{
        day,    month, static_cast<std::uint8_t>(year >> 8), static_cast<std::uint8_t>(year & 0xFF), hour,
        minute, second};
}

TBytes SimulatedVarkV2::CapturedImage() const {
    const std::lock_guard lock(mutex_);
    return captured_;
}

int SimulatedVarkV2::SegmentsHeard() const {
    const std::lock_guard lock(mutex_);
    return segmentsHeard_;
}

bool SimulatedVarkV2::TakesSegment(const TBytes& pending) const {
    const std::lock_guard lock(mutex_);
    if (bootloader_) {
        // A bootloader whose upload was given up hears the next request of the program (the
        // recognition's probe, a new check) as such, not as the start of another segment.
        const bool request = pending.size() >= kBootloaderRequestLength && pending[0] == kStartByte &&
                             Sum(TBytes(pending.begin(), pending.begin() + 3)) == pending[3] &&
                             ((pending[1] == kSettingsRead && pending[2] <= 0x01) ||
                              (pending[1] == kBootloaderInfo && pending[2] == kBootloaderInfo));
        return receiving_ && !request;
    }
    // A segment meant for the bootloader that does not look like a request of the application.
    return handOver_ && !pending.empty() && pending[0] != kStartByte;
}

TBytes SimulatedVarkV2::BootloaderInfoFrame() const {
    TBytes payload(image_.begin() + kBootloaderInfoStart, image_.begin() + kBootloaderInfoStart + kBootloaderInfoSize);
    payload.push_back(0);
    return AnswerFrame(kStartByte, kBootloaderInfo, payload);
}

std::optional<TBytes> SimulatedVarkV2::AnswerAsBootloader(const TBytes& request) {
    if (request.size() == kSegmentLength + 1) {
        return receiving_ ? TakeSegment(request) : std::nullopt;
    }
    // The bootloader reads four bytes; the recognition's probe carries more behind them. A
    // command also ends an upload that the program gave up.
    if (request.size() < kBootloaderRequestLength || request[0] != kStartByte ||
        Sum(TBytes(request.begin(), request.begin() + 3)) != request[3]) {
        return std::nullopt;
    }
    const bool probeOrCheck = request[1] == kSettingsRead && (request[2] == 0x00 || request[2] == 0x01);
    const bool info = request[1] == kBootloaderInfo && request[2] == kBootloaderInfo;
    if (!probeOrCheck && !info) {
        return std::nullopt;
    }
    receiving_ = info;
    if (info) {
        captured_.clear();
    }
    return BootloaderInfoFrame();
}

std::optional<TBytes> SimulatedVarkV2::TakeSegment(const TBytes& segment) {
    ++segmentsHeard_;
    const TBytes data(segment.begin(), segment.end() - 1);
    std::uint8_t answer = Sum(data) == segment.back() ? 0x00 : 0x01;
    if (!segmentScript_.empty()) {
        const std::optional<std::uint8_t> scripted = segmentScript_.front();
        segmentScript_.erase(segmentScript_.begin());
        if (!scripted) {
            return std::nullopt;
        }
        answer = *scripted;
    }
    if (answer != 0x00) {
        return TBytes{answer};
    }
    captured_.insert(captured_.end(), data.begin(), data.end());
    if (expectedLength_ != 0 && captured_.size() >= expectedLength_) {
        // The whole image: the controller restarts its new application, which begins with
        // the factory settings.
        bootloader_ = false;
        receiving_ = false;
        std::copy(factorySettings_.begin(), factorySettings_.end(), image_.begin() + kSettingsStart);
        image_[kFirmwareInfoStart] = newMajor_;
        image_[kFirmwareInfoStart + 1] = newMinor_;
        if (newBuild_) {
            std::copy(newBuild_->begin(), newBuild_->end(), image_.begin() + kFirmwareInfoStart + 2);
        }
    }
    return TBytes{0x00};
}
