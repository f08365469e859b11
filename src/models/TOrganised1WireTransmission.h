#pragma once

#include "Bytes.h"
#include "TVirtualVarkEvent.h"
#include "TVirtualVarkTimeCounter.h"

#include <cstdint>
#include <memory>
#include <vector>

class TVark_v4;
class TVirtualVarkTransmissionPacket;

/// How a raw segment transfer to the OBD adapter frames and paces its segments: each segment
/// travels as prefix, segment, suffix and a sum byte, and counts as acknowledged only when the
/// reply equals `expectedReply` byte for byte.
struct TOpisSposobuTransmisji1Wire {
    std::int32_t stepPeriodMs = 0;      ///< least time from one segment frame to the next
    std::int32_t extraAnswerTimeMs = 0; ///< added to each segment frame's reply deadline
    TBytes prefix;
    TBytes suffix;
    TBytes expectedReply;
    TBytes spare; ///< carried along; the transfer does not read it
};

/// Runs a list of adapter requests and one-second pauses one after the other, usually wrapped
/// in the adapter's session: session open, two wake-ups, the steps, session close. A failure
/// of the session open or of either wake-up ends the run at once, with the session closed; a
/// later step's failure does not stop the run (its caller reads that request's own outcome).
///
/// While a run is going, the list cannot be changed: `Clear`, `AddPacket`, `AddPause` and
/// `WrapInSession` refuse and leave the run intact.
///
/// The pauses end on the program's clock; `Poll` ends a pause that is due when no timer tick
/// has come yet, so an owner calls it from its periodic processing.
class TOrganised1WireTransmission {
public:
    /// The pause step.
    static constexpr double kPauseSeconds = 1.0;
    /// Session open and the two wake-ups: their failure stops a wrapped run.
    static constexpr int kGuardedStepsOfASession = 3;

    /// The owner's session and wake-up requests frame the run; the owner outlives this object.
    explicit TOrganised1WireTransmission(TVark_v4* owner);
    ~TOrganised1WireTransmission();
    TOrganised1WireTransmission(const TOrganised1WireTransmission&) = delete;
    TOrganised1WireTransmission& operator=(const TOrganised1WireTransmission&) = delete;

    /// Removes every step; false, changing nothing, while a run is going.
    [[nodiscard]] bool Clear();
    /// Appends a request step; false, changing nothing, while a run is going or for no request.
    [[nodiscard]] bool AddPacket(std::shared_ptr<TVirtualVarkTransmissionPacket> packet);
    /// Appends a one-second pause; false, changing nothing, while a run is going.
    [[nodiscard]] bool AddPause();
    /// Frames the list in the adapter's session (open, two wake-ups, and the close when
    /// close-at-end is set); false, changing nothing, while a run is going. Each call frames
    /// the list again.
    [[nodiscard]] bool WrapInSession();
    /// Starts a run from the first step; does nothing while one is going. A run can end
    /// inside Start when the queue refuses the first request.
    void Start();
    /// Ends a pause that is due.
    void Poll();
    /// True after the last run completed; a run in progress still shows the previous outcome.
    [[nodiscard]] bool Succeeded() const { return succeeded_; }
    [[nodiscard]] bool IsRunning() const { return running_; }
    [[nodiscard]] std::size_t GetStepCount() const { return steps_.size(); }
    /// The request of a step; none for a pause or an index past the end.
    [[nodiscard]] std::shared_ptr<TVirtualVarkTransmissionPacket> GetStep(std::size_t index) const;

    void SetCloseAtEnd(bool close) { closeAtEnd_ = close; }
    /// The request sent twice after the session opens; none means the owner's wake-up.
    void SetWakeUpPacket(std::shared_ptr<TVirtualVarkTransmissionPacket> packet) {
        wakeUp_ = std::move(packet);
    }

    TVirtualVarkEvent OnFinished;
    TVirtualVarkEvent OnSucceeded;
    TVirtualVarkEvent OnFailed;

private:
    void RunNextStep();
    void Detach(std::size_t index);
    void End(bool succeeded);

    TVark_v4* owner_;
    TVirtualVarkTimeCounter pause_;
    bool succeeded_ = false;
    bool running_ = false;
    int stepIndex_ = -1;
    std::vector<std::shared_ptr<TVirtualVarkTransmissionPacket>> steps_;
    int guardedSteps_ = 0;
    bool closeAtEnd_ = true;
    std::shared_ptr<TVirtualVarkTransmissionPacket> wakeUp_;
};
