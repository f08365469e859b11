#pragma once

#include <memory>

class TVirtualVarkTransmissionPacket;

/// The outcome of one request that a calibration step waits for; only an answer to a request
/// sent after it was awaited counts as success.
class TAwaitedRequest {
public:
    explicit TAwaitedRequest(std::shared_ptr<TVirtualVarkTransmissionPacket> packet);
    ~TAwaitedRequest();
    TAwaitedRequest(const TAwaitedRequest&) = delete;
    TAwaitedRequest& operator=(const TAwaitedRequest&) = delete;

    [[nodiscard]] bool IsWaiting() const { return !succeeded_ && !failed_; }
    [[nodiscard]] bool HasSucceeded() const { return succeeded_; }
    [[nodiscard]] bool HasFailed() const { return failed_; }

private:
    void OnSent() { sent_ = true; }
    void OnSucceeded();
    void OnFailed() { failed_ = true; }

    std::shared_ptr<TVirtualVarkTransmissionPacket> packet_;
    bool sent_ = false;
    bool succeeded_ = false;
    bool failed_ = false;
};
