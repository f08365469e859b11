#pragma once

#include "Clock.h"
#include "TNotifyEventList.h"
#include "TTimeCounter.h"

#include <cstdint>
#include <memory>
#include <string>

class TRecorderLink;
class TSerializacjaDanych;

/// A firmware image handed to the data recorder, from the file written on its drive to the
/// recorder's return with the image's version. The image is written and read back, the
/// apply command sent, and a countdown runs while the recorder restarts; after it the
/// recorder has to be found again within `kReturnMs` and report the version byte and build
/// the image carries. The state moves on as time passes whenever it is asked, so a
/// recorder that never comes back ends in `Failed`, not in a wait.
///
/// The recorder tab drives it: it reports each status refresh towards the recorder
/// (`CheckReturn`) and follows `OnWriting` and `OnStarted`; the update window starts it and
/// follows its state.
class TRecorderFirmwareApply {
public:
    static constexpr double kCountdownSeconds = 10.0;
    /// How long after the countdown the recorder has to come back with the new firmware.
    static constexpr TMillis kReturnMs = 60000;

    enum class TState { Idle, Counting, Verifying, Succeeded, Failed };

    explicit TRecorderFirmwareApply(std::shared_ptr<TRecorderLink> link);
    TRecorderFirmwareApply(const TRecorderFirmwareApply&) = delete;
    TRecorderFirmwareApply& operator=(const TRecorderFirmwareApply&) = delete;

    /// In folder mode there is no recorder to apply anything to.
    void SetFolderMode(bool folderMode) { folderMode_ = folderMode; }

    /// Writes the image as the recorder's firmware file, reads it back, and only when it
    /// came back whole asks the recorder to apply it and starts the countdown. False, with
    /// nothing sent, when there is no recorder or the file did not come back whole
    /// (`GetError` says why).
    [[nodiscard]] bool Apply(const std::shared_ptr<TSerializacjaDanych>& image);
    /// A status refresh towards the recorder ended; `versionRead` says whether the recorder
    /// reported its firmware version. After the countdown this judges the returning
    /// recorder; otherwise it changes nothing.
    void CheckReturn(bool versionRead);

    /// The countdown after the apply command runs.
    [[nodiscard]] bool IsPending();
    /// 1 at the start of the countdown up to 100 at its end; 0 before any apply.
    [[nodiscard]] int GetProgress();
    [[nodiscard]] TState GetState();
    /// Why the last apply failed (or, while verifying, why it would), already translated.
    [[nodiscard]] const std::string& GetError() const { return error_; }

    /// The image is about to be written: a recording shown from the drive is closed first.
    TNotifyEventList OnWriting;
    /// The apply command went out and the recorder was let go: the tab refreshes its status.
    TNotifyEventList OnStarted;

private:
    void Poll();
    void Fail(const std::string& reason);

    std::shared_ptr<TRecorderLink> link_;
    TTimeCounter countdown_;
    TState state_ = TState::Idle;
    TMillis deadline_ = 0;
    std::uint8_t expectedFirst_ = 0;
    std::uint8_t expectedSecond_ = 0;
    std::string error_;
    bool folderMode_ = false;
};
