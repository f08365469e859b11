#pragma once

#include "Clock.h"
#include "TRecorderFolder.h"
#include "TTimeCounter.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TRecognitionPump;
class TRecorderVolumes;

/// The data recorder's link. The recorder is a removable drive labelled "VARK-REJ": a
/// command is a 512-byte request written into SYS.IN, the answer a 512-byte reply that the
/// recorder writes into SYS.OUT (or, from firmware above 4.2.18, into a reply area of the
/// raw volume). Every operation blocks the calling thread, a command at most about a
/// second while its reply is polled.
class TRecorderLink {
public:
    static constexpr const char* kLabel = "VARK-REJ";
    static constexpr std::size_t kFrameSize = 512;
    static constexpr std::size_t kDataSize = 509;
    static constexpr std::size_t kConfigSize = 15;
    static constexpr TMillis kReplyTimeoutMs = 1000;
    static constexpr TMillis kPollPauseMs = 10;
    static constexpr double kScanDelaySeconds = 10.0;
    static constexpr const char* kFirmwareFile = "firmware.img";

    enum TCommand : std::uint8_t {
        kSetClock = 1,
        kCommand2 = 2,
        kReadVersion = 63,
        kReadLastError = 69,
        kApplyFirmware = 70,
        kAcknowledgeError = 254
    };

    using TFrame = std::array<std::uint8_t, kFrameSize>;
    using TReplyData = std::array<std::uint8_t, kDataSize>;
    using TLocalTimeSource = std::function<QDateTime()>;

    /// Why a drive labelled as the recorder was not taken: a folder or file of its layout is
    /// a symbolic link or leads onto another file system (`where` names it below the root).
    struct TRefusal {
        TFolderFault fault = TFolderFault::None;
        std::string where;
    };

    /// Calendar fields of a recorder time.
    struct TRecorderTime {
        int year = 1980;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    /// `pump` pauses between the polls of a reply; the volumes are where the drive is sought.
    TRecorderLink(std::shared_ptr<TRecorderVolumes> volumes, std::shared_ptr<TRecognitionPump> pump);
    ~TRecorderLink();
    TRecorderLink(const TRecorderLink&) = delete;
    TRecorderLink& operator=(const TRecorderLink&) = delete;

    /// Where command 1 takes the PC's local time from (the system clock unless replaced).
    void SetLocalTimeSource(TLocalTimeSource source);
    [[nodiscard]] QDateTime LocalTime() const;

    // Finding the recorder.
    [[nodiscard]] std::vector<std::string> ListDriveRoots() const;
    [[nodiscard]] std::vector<std::string> ReadVolumeLabels(const std::vector<std::string>& roots) const;
    /// Takes SYS.IN, SYS.OUT and CONFIG.DAT from the folder; true when the first two are
    /// there as regular files of a folder that is no link (`refusal` says why not, when a
    /// link or another file system is in the way).
    bool SetSettingsFolder(const TFolderPlace& folder, TRefusal* refusal = nullptr);
    /// One detection step on the drives; returns the presence as it was before the step.
    bool DetectRecorder();
    /// One detection step in folder mode: `hasRecordings` says whether the folder holds any.
    bool DetectFolder(const TFolderPlace& folder, bool hasRecordings);
    void OnScanDelayElapsed();

    // Commands.
    [[nodiscard]] bool CanSendCommand(std::uint8_t code) const;
    /// The request frame of the command: code, payload, zeros, CRC low and high byte.
    [[nodiscard]] std::optional<TFrame> BuildRequest(std::uint8_t code,
                                                     const std::vector<std::uint8_t>& payload) const;
    /// True when the request was written and, unless no reply is expected, the recorder
    /// answered it with status 1 and a valid CRC within the time limit.
    [[nodiscard]] bool SendCommand(std::uint8_t code, const std::vector<std::uint8_t>& payload = {});
    /// Reads the reply once; true (and the data) only for a complete reply, done, with a
    /// valid CRC. Status and CRC field are delivered whenever 512 bytes were read.
    [[nodiscard]] bool ReadReply(std::uint8_t& status, std::uint16_t& crcField, TReplyData& data);
    [[nodiscard]] bool ReadReply(TReplyData& data);
    /// Command 1 with the local time now; the time sent when it succeeded.
    [[nodiscard]] std::optional<QDateTime> SetRecorderClock();

    [[nodiscard]] std::uint16_t ComputeCrc(const std::uint8_t* bytes, std::size_t length) const;

    // Firmware and configuration.
    [[nodiscard]] static bool IsRawReplyFirmware(std::uint8_t first, std::uint8_t second);
    [[nodiscard]] static std::string FirmwareVersionText(std::uint8_t first, std::uint8_t second);
    /// Keeps the version; a version above 4.2.18 switches raw replies on (never off).
    void SetFirmwareVersion(std::uint8_t first, std::uint8_t second);
    /// Command 63 and the reply read again: the version text, or nothing when it failed.
    /// `answered` says whether the command itself succeeded.
    [[nodiscard]] std::optional<std::string> ReadFirmwareVersion(bool& answered);
    [[nodiscard]] bool ReadConfig();
    /// Puts the image into the settings folder as "firmware.img" (a new file, read back,
    /// then renamed over the old one); false with the reason when any of that failed.
    [[nodiscard]] bool WriteFirmwareImage(const std::vector<std::uint8_t>& bytes, std::string& error) const;
    [[nodiscard]] bool CheckConfigCrc(const std::vector<std::uint8_t>& buffer) const;

    // The recorder's error record.
    [[nodiscard]] bool ReadLastError(int& code, std::string& text);
    [[nodiscard]] static std::string FormatRecorderTime(std::uint32_t seconds);
    [[nodiscard]] static std::optional<TRecorderTime> SplitRecorderTime(std::uint32_t seconds);
    [[nodiscard]] static bool IsLeapYear(int year);
    /// The link's share of acknowledging an error: no reply awaited, presence dropped, a
    /// refresh asked for; `beforeSend` runs before command 254 goes out.
    void AcknowledgeError(const std::function<void()>& beforeSend = {});
    /// The tab dropped the presence itself (a firmware apply or an acknowledged error): the
    /// drive is sought again once the scan delay has passed.
    void DropPresence();
    /// Back to automatic mode: presence dropped, a scan at the next step, raw replies off.
    void RequestScan();

    // State.
    [[nodiscard]] bool IsPresent() const { return present_; }
    [[nodiscard]] bool IsRefreshNeeded() const { return refreshNeeded_; }
    void SetRefreshNeeded(bool needed) { refreshNeeded_ = needed; }
    [[nodiscard]] bool IsScanRequested() const { return scanRequested_; }
    [[nodiscard]] bool IsRawReplyMode() const { return rawReplyMode_; }
    void SetNoReply() { noReply_ = true; }
    [[nodiscard]] bool IsNoReply() const { return noReply_; }
    [[nodiscard]] const std::string& GetRecorderRoot() const { return recorderRoot_; }
    /// The recordings folder as a path, for showing; it is reached through `GetRecordingsPlace`.
    [[nodiscard]] std::string GetRecordingsFolder() const { return recordingsPlace_.Path(); }
    [[nodiscard]] const TFolderPlace& GetRecordingsPlace() const { return recordingsPlace_; }
    /// The last labelled drive that was not taken, and why; none once the recorder is found.
    [[nodiscard]] const std::optional<TRefusal>& GetRefusal() const { return refusal_; }
    [[nodiscard]] const std::string& GetSysInPath() const { return sysIn_; }
    [[nodiscard]] const std::string& GetSysOutPath() const { return sysOut_; }
    [[nodiscard]] const std::string& GetConfigPath() const { return config_; }
    [[nodiscard]] std::uint8_t GetFirmwareFirst() const { return firmwareFirst_; }
    [[nodiscard]] std::uint8_t GetFirmwareSecond() const { return firmwareSecond_; }
    [[nodiscard]] std::uint32_t GetConfigValue() const { return configValue_; }
    [[nodiscard]] std::uint32_t GetRawReplyOffset() const { return rawReplyOffset_; }
    [[nodiscard]] TTimeCounter& GetScanDelay() { return scanDelay_; }

private:
    [[nodiscard]] bool WriteRequest(const TFrame& frame) const;
    [[nodiscard]] bool ReadReplyFrame(TFrame& frame) const;
    void NotePresence(bool was);

    std::shared_ptr<TRecorderVolumes> volumes_;
    std::shared_ptr<TRecognitionPump> pump_;
    TLocalTimeSource localTime_;
    std::array<std::uint16_t, 256> crcTable_{};
    TTimeCounter scanDelay_;

    bool present_ = false;
    bool refreshNeeded_ = true;
    bool scanRequested_ = false;
    bool noReply_ = false;
    bool rawReplyMode_ = false;
    std::vector<std::string> lastSeenRoots_;
    std::string recorderRoot_;
    std::string recorderDevice_;
    TFolderPlace recordingsPlace_;
    TFolderPlace settingsPlace_;
    std::optional<TRefusal> refusal_;
    std::string sysIn_;
    std::string sysOut_;
    std::string config_;
    std::uint8_t firmwareFirst_ = 0;
    std::uint8_t firmwareSecond_ = 0;
    std::uint32_t configValue_ = 0;
    std::uint32_t rawReplyOffset_ = 0;
};
