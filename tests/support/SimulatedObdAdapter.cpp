/*
 * Turns one tunnel request into the adapter's answer data, or into silence by returning no value.
 * A request passes presence and length, recording, the ignored and refused lists and the segment
 * handling before it reaches the ordinary commands. The setters shape what later requests get, and
 * the getters return copies. Every method here locks the same mutex, so a test may script and
 * inspect while another thread is answering.
 */
#include "SimulatedObdAdapter.h"

#include <algorithm>

std::optional<TBytes> SimulatedObdAdapter::Answer(const TBytes& request) {
    const std::lock_guard lock(mutex_);
    // The shortest accepted request has 11 bytes, the command at index 9 and the sum at index 10,
    // which leaves the data range below empty. Anything shorter is not recorded.
    if (!present_ || request.size() <= kCommandAt + 1) {
        return std::nullopt;
    }
    const std::uint8_t command = request[kCommandAt];
    const bool flag = request[kFlagAt] != 0;
    heard_.push_back({command, flag, TBytes(request.begin() + kCommandAt + 1, request.end() - 1)});
    // The request is already recorded, so an ignored command still shows up in Heard(). Ignoring
    // wins over refusing.
    if (std::find(ignored_.begin(), ignored_.end(), command) != ignored_.end()) {
        return std::nullopt;
    }
    TBytes answer = {0x00, static_cast<std::uint8_t>(command | kEcho)};
    if (std::find(refused_.begin(), refused_.end(), command) != refused_.end()) {
        answer.push_back(kRefusal);
        return answer;
    }
    // Command 0x7F is both the update request and a segment; only the header byte tells them
    // apart.
    if (command == 0x7F && request[kHeaderByte4At] == kSegmentMark) {
        const TSegmentReply reply = segmentFrames_ < segmentReplies_.size() ? segmentReplies_[segmentFrames_]
                                                                            : TSegmentReply::Acknowledge;
        // Wrong and silent replies use up a script entry too, so a resent segment meets the next
        // one. With two entries, the third frame is acknowledged.
        ++segmentFrames_;
        if (reply == TSegmentReply::Silent) {
            return std::nullopt;
        }
        if (reply == TSegmentReply::Wrong) {
            answer.push_back(0x7F);
            return answer;
        }
        segments_.push_back(heard_.back().data);
        answer.push_back(kSegmentAcknowledged);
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
        // Keeps the leading source byte and drops the codes, so five bytes become one; the minimum
        // stops an empty list from growing.
        storedCodes_.resize(std::min<std::size_t>(storedCodes_.size(), 1));
        pendingCodes_.resize(std::min<std::size_t>(pendingCodes_.size(), 1));
        break;
    case 0x07:
        append(pendingCodes_);
        break;
    case 0x31: {
        // Both key bytes must come before the sum, so at least 13 bytes are needed; otherwise the
        // common freeze frame answers.
        const auto found = request.size() > kCommandAt + 3
                               ? freezeFrameAnswers_.find({request[kCommandAt + 1], request[kCommandAt + 2]})
                               : freezeFrameAnswers_.end();
        if (found == freezeFrameAnswers_.end()) {
            append(freezeFrame_);
        } else if (!found->second) {
            return std::nullopt;
        } else {
            append(*found->second);
        }
        break;
    }
    case 0x40:
        sessionOpen_ = flag;
        break;
    case 0x7D:
        append(identity_);
        break;
    case 0x7F:
        answer.push_back(updateAnswer_);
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
    // Removing first keeps at most one entry per command, so a single call with false lifts
    // repeated refusals.
    refused_.erase(std::remove(refused_.begin(), refused_.end(), command), refused_.end());
    if (refuse) {
        refused_.push_back(command);
    }
}

void SimulatedObdAdapter::Ignore(std::uint8_t command, bool ignore) {
    const std::lock_guard lock(mutex_);
    ignored_.erase(std::remove(ignored_.begin(), ignored_.end(), command), ignored_.end());
    if (ignore) {
        ignored_.push_back(command);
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

void SimulatedObdAdapter::SetUpdateAnswer(std::uint8_t answer) {
    const std::lock_guard lock(mutex_);
    updateAnswer_ = answer;
}

void SimulatedObdAdapter::ScriptSegmentReplies(std::vector<TSegmentReply> replies) {
    const std::lock_guard lock(mutex_);
    segmentReplies_ = std::move(replies);
    // The new script starts at the next segment frame; segments already acknowledged are kept.
    segmentFrames_ = 0;
}

std::vector<TBytes> SimulatedObdAdapter::Segments() const {
    const std::lock_guard lock(mutex_);
    return segments_;
}

void SimulatedObdAdapter::SetFreezeFrameAnswer(std::uint8_t pid, std::uint8_t frame,
                                               std::optional<TBytes> data) {
    const std::lock_guard lock(mutex_);
    freezeFrameAnswers_[{pid, frame}] = std::move(data);
}
