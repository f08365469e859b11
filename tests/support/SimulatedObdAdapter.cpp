#include "SimulatedObdAdapter.h"

#include <algorithm>

std::optional<TBytes> SimulatedObdAdapter::Answer(const TBytes& request) {
    const std::lock_guard lock(mutex_);
    if (!present_ || request.size() <= kCommandAt + 1) {
        return std::nullopt;
    }
    const std::uint8_t command = request[kCommandAt];
    const bool flag = request[kFlagAt] != 0;
    heard_.push_back({command, flag, TBytes(request.begin() + kCommandAt + 1, request.end() - 1)});
    TBytes answer = {0x00, static_cast<std::uint8_t>(command | kEcho)};
    if (std::find(refused_.begin(), refused_.end(), command) != refused_.end()) {
        answer.push_back(kRefusal);
        return answer;
    }
    const auto append = [&answer](const TBytes& data) {
        answer.insert(answer.end(), data.begin(), data.end());
    };
    switch (command) {
    case 0x03:
        append(storedCodes_);
        break;
    case 0x04:
        storedCodes_.resize(std::min<std::size_t>(storedCodes_.size(), 1));
        pendingCodes_.resize(std::min<std::size_t>(pendingCodes_.size(), 1));
        break;
    case 0x07:
        append(pendingCodes_);
        break;
    case 0x31:
        append(freezeFrame_);
        break;
    case 0x40:
        sessionOpen_ = flag;
        break;
    case 0x7D:
        append(identity_);
        break;
    case 0x7F:
        answer.push_back(0x00);
        break;
    default:
        break;
    }
    return answer;
}

void SimulatedObdAdapter::SetPresent(bool present) {
    const std::lock_guard lock(mutex_);
    present_ = present;
}

void SimulatedObdAdapter::SetIdentity(std::uint8_t major, std::uint8_t minor, std::uint8_t board) {
    const std::lock_guard lock(mutex_);
    identity_ = {major, minor, board};
}

void SimulatedObdAdapter::SetStoredCodes(const TBytes& codes) {
    const std::lock_guard lock(mutex_);
    storedCodes_ = codes;
}

void SimulatedObdAdapter::SetPendingCodes(const TBytes& codes) {
    const std::lock_guard lock(mutex_);
    pendingCodes_ = codes;
}

void SimulatedObdAdapter::SetFreezeFrame(const TBytes& frame) {
    const std::lock_guard lock(mutex_);
    freezeFrame_ = frame;
}

void SimulatedObdAdapter::Refuse(std::uint8_t command, bool refuse) {
    const std::lock_guard lock(mutex_);
    refused_.erase(std::remove(refused_.begin(), refused_.end(), command), refused_.end());
    if (refuse) {
        refused_.push_back(command);
    }
}

bool SimulatedObdAdapter::IsSessionOpen() const {
    const std::lock_guard lock(mutex_);
    return sessionOpen_;
}

TBytes SimulatedObdAdapter::StoredCodes() const {
    const std::lock_guard lock(mutex_);
    return storedCodes_;
}

TBytes SimulatedObdAdapter::PendingCodes() const {
    const std::lock_guard lock(mutex_);
    return pendingCodes_;
}

std::vector<SimulatedObdAdapter::THeard> SimulatedObdAdapter::Heard() const {
    const std::lock_guard lock(mutex_);
    return heard_;
}

void SimulatedObdAdapter::ClearHeard() {
    const std::lock_guard lock(mutex_);
    heard_.clear();
}
