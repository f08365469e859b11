/*
 * Plays the recorder's side of an exchange through files: a request left in SYS.IN is taken and
 * cleared by Step, which schedules a scripted reply and writes it as a 512-byte frame once the
 * fake clock reaches the due time. One reply can wait at a time, so a new request replaces an
 * unanswered one. The pump drives this by moving the clock and then stepping the recorder.
 */
#include "SimulatedRecorder.h"

#include "FakeClock.h"

#include <QDir>
#include <QFile>

namespace {

void WriteAt(const QString& path, qint64 offset, const std::vector<std::uint8_t>& bytes) {
    QFile file(path);
    // ReadWrite keeps the bytes around the written range, so a frame can land in the middle of the
    // raw volume; WriteOnly alone would truncate the file.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset)) {
        return;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void CreateFile(const QString& path, qint64 size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.resize(size);
    }
}

} // namespace

// Bitwise CRC-16 with polynomial 0x1021, start value 0 and the high bit first: the single byte
// 0x01 gives 0x1021, and a run of zeros gives 0.
std::uint16_t SimulatedRecorder::Crc(const std::uint8_t* bytes, std::size_t length) {
    unsigned crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= static_cast<unsigned>(bytes[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000U) ? ((crc << 1) ^ 0x1021U) : (crc << 1);
            crc &= 0xFFFFU;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

SimulatedRecorder::SimulatedRecorder(FakeClock& clock, const QString& root) : clock_(clock) {
    if (root.isEmpty()) {
        temp_ = std::make_unique<QTemporaryDir>();
        // The subfolder keeps DevicePath(), which is the root plus ".device", inside the temp
        // folder too, so it is removed with it.
        root_ = temp_->path() + "/drive";
    } else {
        root_ = root;
    }
    QDir().mkpath(SettingsFolder());
    QDir().mkpath(RecordingsFolder());
    CreateFile(SettingsFolder() + "SYS.IN", 512);
    CreateFile(SettingsFolder() + "SYS.OUT", 512);
    Script(63, TScript::Answer({42, 18}));
}

TRecorderVolume SimulatedRecorder::Volume(const std::string& label) const {
    return {root_.toStdString(), label, DevicePath().toStdString()};
}

void SimulatedRecorder::UseRawReplies(std::uint32_t offset, std::int64_t deviceSize) {
    raw_ = true;
    rawOffset_ = offset;
    deviceSize_ = deviceSize;
    CreateFile(DevicePath(), deviceSize);
    WriteConfig(0x12345678, offset);
}

void SimulatedRecorder::WriteConfig(std::uint32_t kept, std::uint32_t offset, bool rightCrc,
                                    std::uint8_t signatureByte) {
    std::vector<std::uint8_t> bytes{0, signatureByte, 0xAA, 0xAC, 0xAC};
    for (std::uint32_t value : {kept, offset}) {
        for (int i = 0; i < 4; ++i) {
            // Low byte first: 0x12345678 is stored as 78 56 34 12.
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    const std::uint16_t crc =
        static_cast<std::uint16_t>(Crc(bytes.data(), bytes.size()) + (rightCrc ? 0 : 1));
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    // Emptied first because WriteAt would leave the tail of a longer old file.
    CreateFile(SettingsFolder() + "CONFIG.DAT", 0);
    WriteAt(SettingsFolder() + "CONFIG.DAT", 0, bytes);
}

void SimulatedRecorder::WriteReply(std::uint8_t status, const std::vector<std::uint8_t>& data, bool badCrc) {
    WriteReplyTo(raw_, status, data, badCrc);
}

void SimulatedRecorder::WriteReplyTo(bool raw, std::uint8_t status, const std::vector<std::uint8_t>& data,
                                     bool badCrc) {
    std::vector<std::uint8_t> frame(512, 0);
    frame[0] = status;
    // Data must fit in bytes 1 to 509; the CRC covers the first 510 bytes and fills the last two,
    // low byte first.
    std::copy(data.begin(), data.end(), frame.begin() + 1);
    const std::uint16_t crc = static_cast<std::uint16_t>(Crc(frame.data(), 510) + (badCrc ? 1 : 0));
    frame[510] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[511] = static_cast<std::uint8_t>(crc >> 8);
    if (raw) {
        // A volume neither grows nor comes back by being written to.
        if (QFile::exists(DevicePath()) && rawOffset_ + 512 <= deviceSize_) {
            WriteAt(DevicePath(), rawOffset_, frame);
        }
    } else {
        WriteAt(SettingsFolder() + "SYS.OUT", 0, frame);
    }
}

void SimulatedRecorder::Step() {
    QFile in(SettingsFolder() + "SYS.IN");
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = in.readAll();
        in.close();
        // An all-zero file means no request, which is also the state the constructor and the
        // clearing below leave.
        const bool written = bytes.size() == 512 && bytes.count('\0') != 512;
        if (written) {
            requests.emplace_back(bytes.begin(), bytes.end());
            WriteAt(SettingsFolder() + "SYS.IN", 0, std::vector<std::uint8_t>(512, 0));
            const auto code = static_cast<std::uint8_t>(bytes[0]);
            const auto found = scripts_.find(code);
            pendingScript_ = found != scripts_.end() ? found->second : TScript{};
            const bool crcRight = Crc(reinterpret_cast<const std::uint8_t*>(bytes.data()), 510) ==
                                  static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[510]) |
                                                             static_cast<std::uint8_t>(bytes[511]) << 8);
            if (!crcRight) {
                // A damaged request is still answered, with the script's delay and data but a
                // failure status.
                pendingScript_.status = 2;
            }
            // Taken: the old reply is withdrawn until the new one is ready.
            pendingCode_ = code;
            WriteReplyTo(raw_ && code != 63, 0, {}, false);
            // A script that never answers also cancels a reply still waiting from an earlier
            // request.
            pending_ = !pendingScript_.never;
            dueAt_ = clock_.NowMs() + pendingScript_.delayMs;
        }
    }
    // Checked in the same call, so a script with zero delay is answered at once.
    if (pending_ && clock_.NowMs() >= dueAt_) {
        pending_ = false;
        // The version answer also goes where a PC that does not know the version yet looks.
        const bool raw = raw_ && pendingCode_ != 63;
        WriteReplyTo(raw, pendingScript_.status, pendingScript_.data, pendingScript_.badCrc);
    }
}

void SimulatedRecorderPump::Pause(TMillis ms) {
    ++pauses;
    // The delay counts from the step that takes the request: with pauses of 10 ms and a delay of
    // 30, a request written at 0 is taken at 10 and answered at 40, in the fourth pause.
    clock_.Advance(ms);
    if (recorder_ != nullptr) {
        recorder_->Step();
    }
}
