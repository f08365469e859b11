#include "TVirtualVarkCommPort.h"

#include "ProgramActivity.h"
#include "TScopeGuard.h"

#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <limits>

namespace {
constexpr std::size_t kReadScratchReserve = 1000;
constexpr std::size_t kReceiveReserve = 10000;
// Bytes nobody waits for are kept only up to this amount, so a chattering line cannot
// grow the buffer for the whole life of the program.
constexpr std::size_t kIdleReceiveLimit = 64 * 1024;
constexpr std::uint32_t kDefaultBytesPerSecond = 1200;
constexpr TMillis kWriteDeadline = 300;
constexpr double kAnswerEndReserve = 9999.0;
constexpr double kMatchedAnswerReserve = 200.0;
constexpr TMillis kAwaitingHoldBack = 50;
constexpr TMillis kGiveUpPause = 1000;
constexpr std::int32_t kResyncLimit = 10;
constexpr std::size_t kResyncMinimum = 4;
// An answer carrying its own length is at least its header plus the sum (5 bytes), and
// never longer than any answer of the protocol.
constexpr std::uint32_t kShortestAnswer = 5;
constexpr std::uint32_t kLongestAnswer = 3000;
// Both real ports run the line at 8N1: a byte takes ten bits on the wire (start, eight data,
// stop), so no answer is whole sooner than ten bits a byte allow.
constexpr double kWireBitsPerByte = 10.0;
// A USB converter hands on what it received when its latency timer runs out (16 ms by
// default): bytes still lacking may come at once, up to that much line time early.
constexpr TMillis kConverterHoldBack = 16;

template <class T> void EraseAll(std::vector<T*>& list, const T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

TVirtualVarkCommPort::TVirtualVarkCommPort() {
    readScratch_.reserve(kReadScratchReserve);
    received_.reserve(kReceiveReserve);
}

TVirtualVarkCommPort::~TVirtualVarkCommPort() {
    StopOwnTimer();
    for (TVirtualVarkCommPortSocket* channel : channels_) {
        channel->port_ = nullptr;
    }
    channels_.clear();
    awaiting_.clear();
}

void TVirtualVarkCommPort::RemoveSocket(TVirtualVarkCommPortSocket* channel) {
    if (channel == nullptr) {
        return;
    }
    const bool heldTheLine =
        current_ == channel && std::find(awaiting_.begin(), awaiting_.end(), channel) != awaiting_.end();
    EraseAll(channels_, channel);
    EraseAll(awaiting_, channel);
    if (current_ == channel) {
        current_ = nullptr;
    }
    if (heldTheLine) {
        // Nobody will take the answer it waited for: the line must not stay reserved.
        FreeLine();
    }
    if (channel->port_ == this) {
        channel->port_ = nullptr;
    }
}

std::uint32_t TVirtualVarkCommPort::GetAnswerMargin() const {
    return answerMargin_;
}

bool TVirtualVarkCommPort::Open() {
    // An exchange that was awaiting an answer cannot get it any more: end it, so that no
    // client waits on a channel that nobody will ever serve.
    for (TVirtualVarkCommPortSocket* channel : awaiting_) {
        channel->busy_ = false;
        channel->error_ = true;
        channel->answerHeader_.clear();
    }
    awaiting_.clear();
    received_.clear();
    // Bytes dropped on an earlier connection say nothing about this one.
    resyncCount_ = 0;
    // The device starts afresh: nothing written before may hold the line.
    FreeLine();
    lastErrorText_.clear();
    opened_ = true;
    return true;
}

std::string TVirtualVarkCommPort::GetLastErrorText() const {
    return lastErrorText_;
}

void TVirtualVarkCommPort::FreeLine() {
    // Writing needs a tick past the next-allowed time.
    nextAllowed_ = NowMs() - 1;
    // A request held back by the gap may go now.
    ArmOwnTimer();
}

void TVirtualVarkCommPort::DrainDevice() {
    // Bounded: a device that keeps delivering cannot hold the step.
    for (int round = 0; round < 4; ++round) {
        const std::uint32_t waiting = BytesAvailable();
        if (waiting == 0) {
            return;
        }
        readScratch_.resize(waiting);
        if (Read(readScratch_.data(), waiting) <= 0) {
            return;
        }
    }
}

void TVirtualVarkCommPort::DiscardStaleInput() {
    if (!awaiting_.empty()) {
        return;
    }
    received_.clear();
    resyncCount_ = 0;
    if (opened_) {
        try {
            DrainDevice();
        } catch (const std::exception& error) {
            ReportError(std::string(error.what()));
        } catch (...) {
            ReportError(std::nullopt);
        }
    }
    FreeLine();
}

bool TVirtualVarkCommPort::IsOpen() {
    return false;
}

bool TVirtualVarkCommPort::Close() {
    opened_ = false;
    return true;
}

void TVirtualVarkCommPort::SetBaudRate(std::uint32_t baud) {
    bytesPerSecond_ = baud / 8;
    if (bytesPerSecond_ == 0) {
        bytesPerSecond_ = kDefaultBytesPerSecond;
    }
}

std::unique_ptr<TVirtualVarkCommPortSocket> TVirtualVarkCommPort::CreateSocket() {
    std::unique_ptr<TVirtualVarkCommPortSocket> channel(new TVirtualVarkCommPortSocket(this));
    channels_.push_back(channel.get());
    return channel;
}

void TVirtualVarkCommPort::ReportError(const std::optional<std::string>& message) {
    ShowError("Hardware communication port driver problem: " + message.value_or("Unknown problem"));
}

void TVirtualVarkCommPort::SetErrorHandler(TErrorHandler handler) {
    errorHandler_ = std::move(handler);
}

void TVirtualVarkCommPort::ShowError(const std::string& text) const {
    if (!errorHandler_) {
        qWarning("%s", text.c_str());
        return;
    }
    try {
        errorHandler_(text);
    } catch (...) {
        // Reporting must not turn into another failure of the step.
        qWarning("%s", text.c_str());
    }
}

void TVirtualVarkCommPort::OnTimer() {
    if (inStep_) {
        return;
    }
    inStep_ = true;
    const TScopeGuard clearFlag([this] { inStep_ = false; });
    try {
        Process();
    } catch (const std::exception& error) {
        const std::string message = error.what();
        ReportError(message.empty() ? std::nullopt : std::optional<std::string>(message));
    } catch (...) {
        ReportError(std::nullopt);
    }
    // Whoever ran the step (the processing tick, a channel poll), the own timer counts its
    // next step from this one: a step that ended the exchange spares the own wake-up.
    ArmOwnTimer();
}

void TVirtualVarkCommPort::Process() {
    WriteRequests();
    ReadDevice();
    if (!awaiting_.empty()) {
        MatchAnswers();
    } else if (received_.size() > kIdleReceiveLimit) {
        received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(
                                                                   received_.size() - kIdleReceiveLimit));
    }
}

TMillis TVirtualVarkCommPort::LineTime(std::uint32_t bytes, double factor, double extra) const {
    const double bytesPerMs = static_cast<double>(bytesPerSecond_) * 0.001;
    return static_cast<TMillis>(static_cast<double>(bytes) * factor / bytesPerMs + extra);
}

void TVirtualVarkCommPort::WriteRequests() {
    const TMillis now = NowMs();
    if (now <= nextAllowed_) {
        return;
    }
    // Channels created by a client while this loop runs wait for the next step.
    const std::size_t count = channels_.size();
    for (std::size_t i = 0; i < count && i < channels_.size(); ++i) {
        TVirtualVarkCommPortSocket& channel = *channels_[i];
        if (!channel.sendPending_) {
            continue;
        }
        channel.sendPending_ = false;
        const auto size = static_cast<std::uint32_t>(channel.request_.size());
        const TMillis perByte = (1000 + bytesPerSecond_ - 1) / bytesPerSecond_;
        TMillis t = NowMs();
        const TMillis writeDeadline = t + kWriteDeadline + perByte * size;
        std::uint32_t written = 0;
        if (opened_ && size > 0) {
            try {
                if (awaiting_.empty()) {
                    // Nobody awaits an answer, so whatever came before this request belongs
                    // to an exchange already given up: it must not answer this one, nor count
                    // against the stray bytes this one may meet.
                    received_.clear();
                    DrainDevice();
                    resyncCount_ = 0;
                }
                do {
                    current_ = &channel;
                    if (written < size) {
                        const std::int32_t n = Write(channel.request_.data() + written, size - written);
                        if (n > 0) {
                            written += std::min(static_cast<std::uint32_t>(n), size - written);
                        }
                    }
                    t = NowMs();
                    // A device that went away mid-write (the real ports drop the opened
                    // flag) will take no more bytes: stop spinning on the GUI thread.
                } while (written != size && t < writeDeadline && opened_);
            } catch (...) {
                // The step ends with the device failure; the channel must not stay busy.
                EndExchange(channel, true);
                nextAllowed_ = NowMs() + channel.gapAfterError_;
                throw;
            }
        }
        if (written != size) {
            EndExchange(channel, true);
            nextAllowed_ = t + channel.gapAfterError_;
        } else if (channel.expectedAnswerLength_ == 0 && channel.answerHeader_.empty()) {
            EndExchange(channel, false);
            nextAllowed_ = t;
        } else {
            awaiting_.push_back(&channel);
            channel.writtenAt_ = t;
            channel.answerStartDeadline_ =
                t + channel.extraAnswerTime_ + LineTime(channel.requestLength_, 1.1, answerMargin_);
            channel.answerEndDeadline_ = channel.answerStartDeadline_ +
                                         LineTime(channel.expectedAnswerLength_, 1.5, kAnswerEndReserve);
            nextAllowed_ = channel.answerEndDeadline_ + kAwaitingHoldBack;
        }
    }
}

void TVirtualVarkCommPort::ReadDevice() {
    if (!opened_) {
        return;
    }
    // Asked once: what arrives meanwhile is read by the next step.
    const std::uint32_t n = BytesAvailable();
    if (n == 0) {
        return;
    }
    readScratch_.resize(n);
    const std::int32_t got = Read(readScratch_.data(), n);
    if (got > 0) {
        const auto taken = static_cast<std::ptrdiff_t>(std::min(static_cast<std::uint32_t>(got), n));
        received_.insert(received_.end(), readScratch_.begin(), readScratch_.begin() + taken);
    }
}

void TVirtualVarkCommPort::MatchAnswers() {
    TVirtualVarkCommPortSocket* owner = FindAnswerOwner();
    if (owner == nullptr && received_.size() >= kResyncMinimum) {
        DiscardOldestBytes();
    }
    if (owner != nullptr && !received_.empty()) {
        ReceiveInto(*owner);
    }
    CheckDeadlines();
}

TVirtualVarkCommPortSocket* TVirtualVarkCommPort::FindAnswerOwner() {
    // An answer in progress takes every further byte.
    for (TVirtualVarkCommPortSocket* channel : awaiting_) {
        if (!channel->answer_.empty()) {
            return channel;
        }
    }
    std::uint32_t announcedLength = 0;
    TVirtualVarkCommPortSocket* channel = ChannelOfKeptBytes(announcedLength);
    if (channel == nullptr) {
        return nullptr;
    }
    if (channel->lengthInHeader_) {
        channel->expectedAnswerLength_ = announcedLength;
    }
    channel->answerEndDeadline_ =
        NowMs() + LineTime(channel->expectedAnswerLength_, 2.0, kMatchedAnswerReserve);
    return channel;
}

TVirtualVarkCommPortSocket* TVirtualVarkCommPort::ChannelOfKeptBytes(std::uint32_t& announcedLength) const {
    if (received_.empty()) {
        return nullptr;
    }
    for (TVirtualVarkCommPortSocket* channel : awaiting_) {
        const TBytes& pattern = channel->answerHeader_;
        if (pattern.size() > received_.size()) {
            continue;
        }
        bool agrees = true;
        for (std::size_t k = 0; k < pattern.size() && agrees; ++k) {
            const bool lengthByte = channel->lengthInHeader_ && (k == 1 || k == 2);
            agrees = lengthByte || received_[k] == pattern[k];
        }
        if (!agrees) {
            continue;
        }
        if (channel->lengthInHeader_) {
            if (received_.size() < 3) {
                return nullptr;
            }
            const std::uint32_t length = received_[1] * 256U + received_[2];
            if (length < kShortestAnswer || length > kLongestAnswer) {
                return nullptr;
            }
            announcedLength = length;
        }
        return channel;
    }
    return nullptr;
}

bool TVirtualVarkCommPort::HasWorkInHand() const {
    if (awaiting_.empty() || received_.empty()) {
        return false;
    }
    // Enough kept bytes that fit nobody make the step drop one of them (or give up); kept bytes
    // that fit an answer go into it. Fewer bytes that fit nobody yet wait for more.
    if (received_.size() >= kResyncMinimum) {
        return true;
    }
    const bool answerInProgress = std::any_of(awaiting_.begin(), awaiting_.end(),
                                              [](const auto* channel) { return !channel->answer_.empty(); });
    std::uint32_t announcedLength = 0;
    return answerInProgress || ChannelOfKeptBytes(announcedLength) != nullptr;
}

void TVirtualVarkCommPort::DiscardOldestBytes() {
    if (resyncCount_ < kResyncLimit) {
        received_.erase(received_.begin());
        ++resyncCount_;
        return;
    }
    // The line keeps producing bytes that fit nobody: fail everyone and pause.
    nextAllowed_ = NowMs() + answerMargin_ + kGiveUpPause;
    for (TVirtualVarkCommPortSocket* channel : awaiting_) {
        EndExchange(*channel, true);
    }
    awaiting_.clear();
    received_.clear();
    // The pause calms the line; the exchanges after it get their own allowance of stray
    // bytes, or one give-up would fail every later answer that starts with one.
    resyncCount_ = 0;
}

void TVirtualVarkCommPort::ReceiveInto(TVirtualVarkCommPortSocket& channel) {
    const TMillis t = NowMs();
    const std::size_t have = channel.answer_.size();
    const std::size_t expected = channel.expectedAnswerLength_;
    const std::size_t need = expected > have ? expected - have : 0;
    const auto take = static_cast<std::ptrdiff_t>(std::min(need, received_.size()));
    channel.answer_.insert(channel.answer_.end(), received_.begin(), received_.begin() + take);
    received_.erase(received_.begin(), received_.begin() + take);
    if (channel.answer_.size() >= expected) {
        nextAllowed_ = t + channel.gapAfterSuccess_;
        EndExchange(channel, false);
        EraseAll(awaiting_, &channel);
        resyncCount_ = 0;
    }
}

void TVirtualVarkCommPort::CheckDeadlines() {
    const TMillis t = NowMs();
    for (auto it = awaiting_.begin(); it != awaiting_.end();) {
        TVirtualVarkCommPortSocket& channel = **it;
        const bool late =
            channel.answer_.empty() ? t > channel.answerStartDeadline_ : t > channel.answerEndDeadline_;
        if (late) {
            nextAllowed_ = t + channel.gapAfterError_;
            EndExchange(channel, true);
            it = awaiting_.erase(it);
        } else {
            ++it;
        }
    }
}

void TVirtualVarkCommPort::EndExchange(TVirtualVarkCommPortSocket& channel, bool failed) {
    NoteLinkNews();
    channel.busy_ = false;
    channel.error_ = failed;
    channel.answerHeader_.clear();
}

void TVirtualVarkCommPort::RemoveAwaiting(TVirtualVarkCommPortSocket* channel) {
    EraseAll(awaiting_, channel);
}

void TVirtualVarkCommPort::WaitForInput(TMillis /*ms*/) {}

TMillis TVirtualVarkCommPort::NextDeadline() const {
    TMillis next = std::numeric_limits<TMillis>::max();
    for (const TVirtualVarkCommPortSocket* channel : channels_) {
        if (channel->sendPending_) {
            // Requests go out once the clock is past this moment.
            next = std::min(next, nextAllowed_ + 1);
        }
    }
    for (const TVirtualVarkCommPortSocket* channel : awaiting_) {
        const TMillis late =
            channel->answer_.empty() ? channel->answerStartDeadline_ : channel->answerEndDeadline_;
        next = std::min(next, late + 1);
    }
    return next;
}

void TVirtualVarkCommPort::WaitForActivity(TMillis until) {
    // Bytes that the last step took from the device all at once are handled one step at a
    // time (stray bytes are dropped one per step): the device has nothing more to wake the
    // wait, so sleeping now would leave a whole answer lying until its deadline ran out.
    if (!opened_ || HasWorkInHand()) {
        return;
    }
    const TMillis wake = std::min(until, NextDeadline());
    const TMillis now = NowMs();
    if (wake <= now) {
        return;
    }
    // The device wait returns at once when bytes are already waiting there.
    WaitForInput(wake - now);
}

TMillis TVirtualVarkCommPort::GetExchangeBound(std::uint32_t requestLength, std::uint32_t answerLength,
                                               std::uint32_t extraAnswerTime, std::uint32_t gap) const {
    const TMillis perByte = (1000 + bytesPerSecond_ - 1) / bytesPerSecond_;
    const TMillis write = kWriteDeadline + perByte * requestLength;
    const TMillis answerStart = extraAnswerTime + LineTime(requestLength, 1.1, answerMargin_);
    // Once the answer has begun it has this long to end (see FindAnswerOwner).
    const TMillis answerEnd = LineTime(answerLength, 2.0, kMatchedAnswerReserve);
    // A line full of bytes that fit nobody makes the port pause before the next request.
    const TMillis resync = answerMargin_ + kGiveUpPause;
    return write + answerStart + answerEnd + kAwaitingHoldBack + gap + resync;
}

bool TVirtualVarkCommPort::IsAtRest() const {
    return !opened_ && received_.empty() && !IsExchangeUnderway();
}

bool TVirtualVarkCommPort::IsExchangeUnderway() const {
    return !awaiting_.empty() ||
           std::any_of(channels_.begin(), channels_.end(),
                       [](const TVirtualVarkCommPortSocket* channel) { return channel->sendPending_; });
}

TMillis TVirtualVarkCommPort::WireTime(std::uint32_t bytes) const {
    return static_cast<TMillis>(static_cast<double>(bytes) * kWireBitsPerByte * 1000.0 /
                                (static_cast<double>(bytesPerSecond_) * 8.0));
}

TMillis TVirtualVarkCommPort::AnswerCanBeWhole(const TVirtualVarkCommPortSocket& channel, TMillis now) const {
    // A length that the answer's header brings is not known before the header came: until
    // then the answer may be as short as any.
    const std::uint32_t expected = channel.lengthInHeader_ && channel.answer_.empty()
                                       ? std::min(channel.expectedAnswerLength_, kShortestAnswer)
                                       : channel.expectedAnswerLength_;
    // The request goes out first, the whole answer after it.
    const TMillis byLine = channel.writtenAt_ + WireTime(channel.requestLength_ + expected);
    if (now < byLine) {
        return byLine;
    }
    // Late already (a controller that thinks, a converter that holds bytes back): not before
    // the line can have carried what is still lacking, and never faster than the awaiting pace.
    const std::size_t have = channel.answer_.size() + received_.size();
    const auto lacking = static_cast<std::uint32_t>(expected > have ? expected - have : 0);
    return now + std::max<TMillis>(kAwaitingStepInterval, WireTime(lacking) - kConverterHoldBack);
}

int TVirtualVarkCommPort::GetStepInterval() const {
    const TMillis now = NowMs();
    if (!IsExchangeUnderway()) {
        // Arriving bytes wait safely in the device; each step reads them before it checks a
        // deadline, so a slower pace delays an answer a little but never fails it.
        return kIdleStepInterval;
    }
    // A request that waits to go out goes as soon as the line is free (on the next pass of
    // the event loop when it is free now); an answer is looked at once it can be whole. A
    // step that found part of it comes back for the rest. Deadlines are met on time.
    TMillis next = NextDeadline();
    for (const TVirtualVarkCommPortSocket* channel : awaiting_) {
        next = std::min(next, AnswerCanBeWhole(*channel, now));
    }
    return static_cast<int>(std::clamp<TMillis>(next - now, 0, std::numeric_limits<int>::max()));
}

void TVirtualVarkCommPort::StartOwnTimer() {
    if (!ownTimer_) {
        ownTimer_ = std::make_unique<QTimer>();
        ownTimer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(ownTimer_.get(), &QTimer::timeout, [this] { OnOwnTimer(); });
    }
    ownTimerOn_ = true;
    ownStepAt_ = NowMs();
    ownTimer_->start(0);
}

bool TVirtualVarkCommPort::IsOwnTimer(const QObject* object) const {
    return ownTimer_ && object == ownTimer_.get();
}

void TVirtualVarkCommPort::StopOwnTimer() {
    ownTimerOn_ = false;
    if (ownTimer_) {
        ownTimer_->stop();
    }
}

void TVirtualVarkCommPort::ArmOwnTimer() {
    if (!ownTimerOn_ || !ownTimer_) {
        return;
    }
    // Idle, the step only costs: the timer rests until a request is on its way (the
    // processing tick still runs a step now and then).
    if (!IsExchangeUnderway()) {
        ownTimer_->stop();
        return;
    }
    // A step that changed nothing leaves the timer as it is, rather than register it anew.
    const int interval = GetStepInterval();
    const TMillis stepAt = NowMs() + interval;
    if (ownTimer_->isActive() && stepAt == ownStepAt_) {
        return;
    }
    ownStepAt_ = stepAt;
    ownTimer_->start(interval);
}

void TVirtualVarkCommPort::OnOwnTimer() {
    if (inStep_) {
        // A step is under way further down the stack (a box shown from it runs the event
        // loop): come back at the awaiting pace rather than spin until it ends.
        ownTimer_->start(kAwaitingStepInterval);
        ownStepAt_ = NowMs() + kAwaitingStepInterval;
        return;
    }
    const std::uint64_t news = LinkNewsCount();
    OnTimer();
    if (LinkNewsCount() != news && ownStepNews_) {
        ownStepNews_();
    }
}

void TVirtualVarkCommPort::OnSendRequested() {
    ArmOwnTimer();
}
