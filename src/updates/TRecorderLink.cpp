/*
 * Finds a recorder drive among the mounted volumes and exchanges 512-byte, CRC-checked frames with
 * it. DetectRecorder sets the presence and the settings folder; SendCommand then builds a frame,
 * writes it to SYS.IN and polls for the answer, and callers fetch the answer's data with
 * ReadReply. The firmware version decides whether replies come from SYS.OUT or from the raw
 * volume, and ReadConfig supplies the raw offset, so both must be read before raw replies can
 * work. Detection and commands share the presence, the raw mode and the one-shot noReply_ flag
 * without a lock, so calls must not overlap.
 */
#include "TRecorderLink.h"

#include "TRecognitionPump.h"
#include "TRecorderFiles.h"
#include "TRecorderVolumes.h"

#include <string_view>
#include <utility>

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;
// Expected in bytes 1 to 4 of CONFIG.DAT; byte 0 is covered only by the CRC.
constexpr std::array<std::uint8_t, 4> kConfigSignature{0x55, 0xAA, 0xAC, 0xAC};
constexpr int kFirstRecorderYear = 1980;
// A 32-bit count of seconds from 1980 reaches into 2116, so SplitRecorderTime needs this limit to
// turn the highest values down.
constexpr int kLastRecorderYear = 2107;

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    // Each byte is widened before its shift, because a promoted int could overflow at << 24. Bytes
    // 78 56 34 12 (hex) give 0x12345678.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t LittleEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

const std::vector<std::string> kSettingsFolder{"Rejestrator", "Ustawienia"};
const std::vector<std::string> kRecordingsFolder{"Rejestrator", "Dane rejestracji"};

/// Faults that make a labelled drive suspect, not merely incomplete.
bool IsRefusal(TFolderFault fault) {
    return fault == TFolderFault::Link || fault == TFolderFault::OtherFileSystem;
}

/// The file's path below the folder's root, as the technician finds it on the drive.
std::string RelativeName(const TFolderPlace& folder, const std::string& name) {
    std::string path;
    // Folders "A" and "B" with the name "SYS.IN" give "A/B/SYS.IN"; with no folders the bare name
    // is left.
    for (const std::string& part : folder.below) {
        path += part + "/";
    }
    return path + name;
}

} // namespace

TRecorderLink::TRecorderLink(std::shared_ptr<TRecorderVolumes> volumes,
                             std::shared_ptr<TRecognitionPump> pump)
    : volumes_(std::move(volumes)), pump_(std::move(pump)) {
    // Entry i is the CRC of the single byte i, worked bit by bit from the top. For i = 1 the value
    // 0x0100 becomes 0x8000 after seven shifts, and the eighth drops the top bit and leaves
    // 0x1021. ComputeCrc depends on this table.
    for (std::size_t i = 0; i < crcTable_.size(); ++i) {
        auto crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000U) != 0 ? (crc << 1) ^ kPolynomial : crc << 1);
        }
        crcTable_[i] = crc;
    }
    // Neither present_ nor scanRequested_ is set at the start, so the first search on the drives
    // waits for this delay unless RequestScan asks for it sooner.
    scanDelay_.SetInterval(kScanDelaySeconds);
    scanDelay_.OnElapsed.Add(this, &TRecorderLink::OnScanDelayElapsed);
    scanDelay_.Start();
}

TRecorderLink::~TRecorderLink() = default;

void TRecorderLink::SetLocalTimeSource(TLocalTimeSource source) {
    localTime_ = std::move(source);
}

QDateTime TRecorderLink::LocalTime() const {
    return localTime_ ? localTime_() : QDateTime::currentDateTime();
}

// ---------------------------------------------------------------------------------------------
// Finding the recorder

std::vector<std::string> TRecorderLink::ListDriveRoots() const {
    std::vector<std::string> roots;
    if (volumes_) {
        for (const TRecorderVolume& volume : volumes_->List()) {
            roots.push_back(volume.root);
        }
    }
    return roots;
}

// The result has one label for each root, in the same order. Roots are compared as exact strings,
// and one that is not mounted keeps "".
std::vector<std::string> TRecorderLink::ReadVolumeLabels(const std::vector<std::string>& roots) const {
    std::vector<std::string> labels(roots.size());
    if (!volumes_) {
        return labels;
    }
    const std::vector<TRecorderVolume> volumes = volumes_->List();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        for (const TRecorderVolume& volume : volumes) {
            if (volume.root == roots[i]) {
                labels[i] = volume.label;
                break;
            }
        }
    }
    return labels;
}

// The place and the three paths are stored before any check, so they change even when the result
// is false. CONFIG.DAT is not tested here; ReadConfig does that.
bool TRecorderLink::SetSettingsFolder(const TFolderPlace& folder, TRefusal* refusal) {
    settingsPlace_ = folder;
    const std::string path = folder.Path();
    sysIn_ = path + "SYS.IN";
    sysOut_ = path + "SYS.OUT";
    config_ = path + "CONFIG.DAT";
    TRefusal why;
    const std::unique_ptr<TRecorderFolder> settings = TRecorderFolder::Open(folder, why.fault, why.where);
    bool usable = settings != nullptr;
    for (const char* name : {"SYS.IN", "SYS.OUT"}) {
        if (!usable) {
            break;
        }
        const TRecorderFolder::TEntry kind = settings->Kind(name);
        usable = kind == TRecorderFolder::TEntry::RegularFile;
        // A link is entered as the reason so that the caller hears of it; another wrong kind makes
        // the folder unusable without a refusal.
        if (kind == TRecorderFolder::TEntry::Link) {
            why = {TFolderFault::Link, RelativeName(folder, name)};
        }
    }
    if (refusal != nullptr && !usable && IsRefusal(why.fault)) {
        *refusal = why;
    }
    return usable;
}

void TRecorderLink::OnScanDelayElapsed() {
    scanRequested_ = true;
}

// Raw mode belongs to the recorder that was there before: after a change the firmware version has
// to be set again to switch it back on.
void TRecorderLink::NotePresence(bool was) {
    if (present_ != was) {
        refreshNeeded_ = true;
        rawReplyMode_ = false;
    }
}

// A present recorder is checked again at each step, so a pulled drive is noticed at once. An
// absent one is searched for only when a scan was requested, by the elapsed delay or by
// RequestScan.
bool TRecorderLink::DetectRecorder() {
    scanDelay_.Poll();
    const bool was = present_;
    const std::vector<TRecorderVolume> volumes = volumes_ ? volumes_->List() : std::vector<TRecorderVolume>{};
    std::vector<std::string> roots;
    roots.reserve(volumes.size());
    for (const TRecorderVolume& volume : volumes) {
        roots.push_back(volume.root);
    }
    if (present_) {
        lastSeenRoots_ = std::move(roots);
    } else if (roots != lastSeenRoots_) {
        // A drive was plugged or pulled: give it time to settle before its label is read.
        scanDelay_.Restart();
        lastSeenRoots_ = std::move(roots);
    }
    if (present_ || scanRequested_) {
        scanRequested_ = false;
        // The old findings go first, so a search without success leaves no root, device or
        // recordings place of an earlier drive behind.
        present_ = false;
        recorderRoot_.clear();
        recorderDevice_.clear();
        recordingsPlace_ = {};
        refusal_.reset();
        for (const TRecorderVolume& volume : volumes) {
            if (volume.label != kLabel) {
                continue;
            }
            TRefusal refusal;
            if (!SetSettingsFolder({volume.root, kSettingsFolder}, &refusal)) {
                // The fault is set only for a link or a foreign file system; a labelled drive that
                // merely lacks its files is passed over without a refusal.
                if (refusal.fault != TFolderFault::None) {
                    refusal_ = refusal;
                }
                continue;
            }
            // Deleting recordings reaches only into the drive's own folder: a recordings
            // folder that leads elsewhere refuses the whole drive. A drive without one
            // simply has no recordings.
            if (!TRecorderFolder::Open({volume.root, kRecordingsFolder}, refusal.fault, refusal.where) &&
                IsRefusal(refusal.fault)) {
                refusal_ = refusal;
                continue;
            }
            present_ = true;
            recorderRoot_ = volume.root;
            recorderDevice_ = volume.device;
            recordingsPlace_ = {volume.root, kRecordingsFolder};
            // A good drive wipes the refusal noted for an earlier one with the same label.
            refusal_.reset();
            break;
        }
    }
    NotePresence(was);
    return was;
}

// The settings folder is not touched here. The device is left empty, so ReadReplyFrame finds no
// raw replies in folder mode.
bool TRecorderLink::DetectFolder(const TFolderPlace& folder, bool hasRecordings) {
    const bool was = present_;
    recorderRoot_.clear();
    recorderDevice_.clear();
    recordingsPlace_ = folder;
    refusal_.reset();
    present_ = hasRecordings;
    NotePresence(was);
    return was;
}

// rawReplyMode_ must stay as it is: AcknowledgeError calls this before sending command 254, which
// CanSendCommand lets through only in raw mode.
void TRecorderLink::DropPresence() {
    present_ = false;
    refreshNeeded_ = true;
    // The drive list may never change (the recorder restarts behind the same mount): look
    // for it again once the scan delay has passed.
    scanDelay_.Restart();
}

// This sets present_ without NotePresence, so it has to ask for the refresh and leave raw mode
// itself.
void TRecorderLink::RequestScan() {
    present_ = false;
    scanRequested_ = true;
    refreshNeeded_ = true;
    rawReplyMode_ = false;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TRecorderLink::CanSendCommand(std::uint8_t code) const {
    return rawReplyMode_ || code == kSetClock || code == kCommand2 || code == kReadVersion ||
           code == kApplyFirmware;
}

// Starts at 0 and takes the high bit first, so leading zero bytes change nothing: 00 01 gives
// 0x1021, just as 01 does. A frame of zeros therefore has a valid CRC, and SendCommand reads its
// status 0 as not done yet.
std::uint16_t TRecorderLink::ComputeCrc(const std::uint8_t* bytes, std::size_t length) const {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc = static_cast<std::uint16_t>(crcTable_[static_cast<std::uint8_t>((crc >> 8) ^ bytes[i])] ^
                                         (crc << 8));
    }
    return crc;
}

std::optional<TRecorderLink::TFrame>
TRecorderLink::BuildRequest(std::uint8_t code, const std::vector<std::uint8_t>& payload) const {
    // Code, 509 data bytes and two CRC bytes fill the 512; a longer payload would run into the CRC
    // field or past the frame.
    if (payload.size() > kDataSize) {
        return std::nullopt;
    }
    TFrame frame{};
    frame[0] = code;
    std::copy(payload.begin(), payload.end(), frame.begin() + 1);
    // The CRC covers the first 510 bytes, zero padding included. 0x1234 is stored as 34, then 12,
    // the order LittleEndian16 reads back.
    const std::uint16_t crc = ComputeCrc(frame.data(), kFrameSize - 2);
    frame[kFrameSize - 2] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[kFrameSize - 1] = static_cast<std::uint8_t>(crc >> 8);
    return frame;
}

bool TRecorderLink::WriteRequest(const TFrame& frame) const {
    const std::unique_ptr<TRecorderFolder> settings = TRecorderFolder::Open(settingsPlace_);
    std::string error;
    return settings && settings->WriteExisting("SYS.IN", frame.data(), frame.size(), error);
}

bool TRecorderLink::ReadReplyFrame(TFrame& frame) const {
    if (!rawReplyMode_) {
        const std::unique_ptr<TRecorderFolder> settings = TRecorderFolder::Open(settingsPlace_);
        return settings && settings->ReadUncached("SYS.OUT", 0, kFrameSize, frame.data());
    }
    if (recorderDevice_.empty()) {
        return false;
    }
    // The offset comes from the recorder's own file: a reply area beyond the volume is
    // no reply.
    const std::int64_t size = DeviceSize(recorderDevice_);
    // The offset is widened to 64 bits before the sum, which could wrap in 32 bits and slip past
    // the check. On a volume of 4096 bytes, offset 3584 still fits and 3585 does not.
    if (size < 0 ||
        static_cast<std::uint64_t>(rawReplyOffset_) + kFrameSize > static_cast<std::uint64_t>(size)) {
        return false;
    }
    return ReadUncached(recorderDevice_, rawReplyOffset_, kFrameSize, frame.data());
}

bool TRecorderLink::ReadReply(std::uint8_t& status, std::uint16_t& crcField, TReplyData& data) {
    TFrame frame{};
    if (!ReadReplyFrame(frame)) {
        return false;
    }
    // Status and CRC field are handed out before the check, so they can be looked at after a false
    // result; `data` is filled only when the check passes.
    status = frame[0];
    crcField = LittleEndian16(frame.data() + kFrameSize - 2);
    if (status != 1 || ComputeCrc(frame.data(), kFrameSize - 2) != crcField) {
        return false;
    }
    std::copy(frame.begin() + 1, frame.begin() + 1 + kDataSize, data.begin());
    return true;
}

bool TRecorderLink::ReadReply(TReplyData& data) {
    std::uint8_t status = 0;
    std::uint16_t crc = 0;
    return ReadReply(status, crc, data);
}

bool TRecorderLink::SendCommand(std::uint8_t code, const std::vector<std::uint8_t>& payload) {
    if (!CanSendCommand(code)) {
        return false;
    }
    const std::optional<TFrame> request = BuildRequest(code, payload);
    if (!request) {
        return false;
    }
    // Taken before the write, so a slow write uses up part of the time limit. The limit is tested
    // after a read, so at least one read is still made.
    const TMillis start = NowMs();
    if (!WriteRequest(*request)) {
        noReply_ = false;
        return false;
    }
    if (pump_) {
        pump_->Pause(kPollPauseMs);
    }
    if (noReply_) {
        // The flag holds for one written request; the next command waits for its reply again.
        noReply_ = false;
        return true;
    }
    // Only a reply that is whole and done counts; a garbled one may still be on its way.
    for (;;) {
        TFrame frame{};
        if (ReadReplyFrame(frame) &&
            ComputeCrc(frame.data(), kFrameSize - 2) == LittleEndian16(frame.data() + kFrameSize - 2)) {
            // Status 1 means done and 0 keeps the polling going; another value under a valid CRC
            // ends it as a failure.
            if (frame[0] == 1) {
                return true;
            }
            if (frame[0] != 0) {
                return false;
            }
        }
        // Without a pump there is nothing to pause with, so the reply is read just once.
        if (NowMs() >= start + kReplyTimeoutMs || !pump_) {
            return false;
        }
        pump_->Pause(kPollPauseMs);
    }
}

std::optional<QDateTime> TRecorderLink::SetRecorderClock() {
    // One reading of the clock serves both payload and result, so the caller gets the time that
    // was sent. 5 March 2024, 14:07:30 goes out as 5, 3, 24, 14, 7, 30.
    const QDateTime now = LocalTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const std::vector<std::uint8_t> payload{
        static_cast<std::uint8_t>(date.day()),        static_cast<std::uint8_t>(date.month()),
        static_cast<std::uint8_t>(date.year() % 100), static_cast<std::uint8_t>(time.hour()),
        static_cast<std::uint8_t>(time.minute()),     static_cast<std::uint8_t>(time.second())};
    if (!SendCommand(kSetClock, payload)) {
        return std::nullopt;
    }
    return now;
}

// ---------------------------------------------------------------------------------------------
// Firmware and configuration

bool TRecorderLink::IsRawReplyFirmware(std::uint8_t first, std::uint8_t second) {
    // The first number holds two parts of the version, 42 for 4.2: 42/18 gives false, 42/19 and
    // 43/0 give true.
    return first > 42 || (first == 42 && second > 18);
}

std::string TRecorderLink::FirmwareVersionText(std::uint8_t first, std::uint8_t second) {
    std::string head = std::to_string(first);
    // The point goes before the last digit: 42 becomes "4.2", and with 18 the text is "4.2.18".
    head.insert(head.size() - 1, ".");
    return head + "." + std::to_string(second);
}

void TRecorderLink::SetFirmwareVersion(std::uint8_t first, std::uint8_t second) {
    firmwareFirst_ = first;
    firmwareSecond_ = second;
    if (IsRawReplyFirmware(first, second)) {
        rawReplyMode_ = true;
    }
}

std::optional<std::string> TRecorderLink::ReadFirmwareVersion(bool& answered) {
    // SendCommand does not hand over the frame it polled, so the reply is read a second time. If
    // that read fails, `answered` is true although no version is returned.
    answered = SendCommand(kReadVersion);
    TReplyData data{};
    if (!answered || !ReadReply(data)) {
        return std::nullopt;
    }
    SetFirmwareVersion(data[0], data[1]);
    return FirmwareVersionText(data[0], data[1]);
}

bool TRecorderLink::CheckConfigCrc(const std::vector<std::uint8_t>& buffer) const {
    // The size is tested first because the stored CRC lies in bytes 13 and 14, behind the 13 bytes
    // it covers.
    return buffer.size() >= kConfigSize &&
           ComputeCrc(buffer.data(), 13) == LittleEndian16(buffer.data() + 13);
}

bool TRecorderLink::ReadConfig() {
    if (!present_) {
        return false;
    }
    const std::unique_ptr<TRecorderFolder> settings = TRecorderFolder::Open(settingsPlace_);
    // Only its head counts.
    if (!settings || settings->Kind("CONFIG.DAT") != TRecorderFolder::TEntry::RegularFile) {
        return false;
    }
    std::vector<std::uint8_t> buffer(kConfigSize);
    if (!settings->ReadUncached("CONFIG.DAT", 0, kConfigSize, buffer.data()) || !CheckConfigCrc(buffer) ||
        !std::equal(kConfigSignature.begin(), kConfigSignature.end(), buffer.begin() + 1)) {
        return false;
    }
    // Both values are stored only after all checks, so a failed read keeps the earlier ones. They
    // take bytes 5 to 8 and 9 to 12, low byte first.
    configValue_ = LittleEndian32(buffer.data() + 5);
    rawReplyOffset_ = LittleEndian32(buffer.data() + 9);
    return true;
}

bool TRecorderLink::WriteFirmwareImage(const std::vector<std::uint8_t>& bytes, std::string& error) const {
    TFolderFault fault = TFolderFault::None;
    std::string where;
    const std::unique_ptr<TRecorderFolder> settings = TRecorderFolder::Open(settingsPlace_, fault, where);
    if (!settings) {
        error = where.empty() ? "no settings folder" : where + " cannot be opened";
        return false;
    }
    return settings->Replace(kFirmwareFile, bytes.data(), bytes.size(), error);
}

// ---------------------------------------------------------------------------------------------
// The error record

bool TRecorderLink::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Counts from 1 January 1980, 0:00:00, by taking off whole years, then whole months. For 5187661,
// 1980 is not used up, January and a 29-day February come off, and 3661 seconds remain: 1 March
// 1980, 1:01:01. The highest value accepted is 4039286399, the last second of 2107.
std::optional<TRecorderLink::TRecorderTime> TRecorderLink::SplitRecorderTime(std::uint32_t seconds) {
    static constexpr std::array<int, 12> kMonthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::uint64_t rest = seconds;
    TRecorderTime time;
    for (time.year = kFirstRecorderYear;; ++time.year) {
        if (time.year > kLastRecorderYear) {
            return std::nullopt;
        }
        const std::uint64_t yearSeconds =
            std::uint64_t{IsLeapYear(time.year) ? 366U : 365U} * std::uint64_t{86400};
        if (rest < yearSeconds) {
            break;
        }
        rest -= yearSeconds;
    }
    for (time.month = 1;; ++time.month) {
        const int days = kMonthDays[static_cast<std::size_t>(time.month - 1)] +
                         (time.month == 2 && IsLeapYear(time.year) ? 1 : 0);
        const std::uint64_t monthSeconds = static_cast<std::uint64_t>(days) * std::uint64_t{86400};
        if (rest < monthSeconds) {
            break;
        }
        rest -= monthSeconds;
    }
    time.day = static_cast<int>(rest / 86400) + 1;
    rest %= 86400;
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest % 3600 / 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

std::string TRecorderLink::FormatRecorderTime(std::uint32_t seconds) {
    const std::optional<TRecorderTime> time = SplitRecorderTime(seconds);
    if (!time) {
        return "?";
    }
    // Fields are not padded with zeros, so the text reads like "1980-3-1 1:1:1" and does not sort
    // by time.
    return std::to_string(time->year) + "-" + std::to_string(time->month) + "-" + std::to_string(time->day) +
           " " + std::to_string(time->hour) + ":" + std::to_string(time->minute) + ":" +
           std::to_string(time->second);
}

// False means either a failed exchange or code 0, and both leave code 0 and an empty text. Data
// bytes 5, 2, 0x2C, 0x01 and four zeros give "5/2/300/1980-1-1 0:0:0".
bool TRecorderLink::ReadLastError(int& code, std::string& text) {
    code = 0;
    text.clear();
    TReplyData data{};
    if (!SendCommand(kReadLastError) || !ReadReply(data)) {
        return false;
    }
    code = data[0];
    if (code == 0) {
        return false;
    }
    text = std::to_string(code) + "/" + std::to_string(data[1]) + "/" +
           std::to_string(LittleEndian16(data.data() + 2)) + "/" +
           FormatRecorderTime(LittleEndian32(data.data() + 4));
    return true;
}

void TRecorderLink::AcknowledgeError(const std::function<void()>& beforeSend) {
    // Set before the send, so that SendCommand returns after the write and one pause without
    // polling for an answer.
    noReply_ = true;
    DropPresence();
    if (beforeSend) {
        beforeSend();
    }
    (void)SendCommand(kAcknowledgeError);
}
