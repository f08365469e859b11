#pragma once

#include "Clock.h"
#include "TRecognitionPump.h"
#include "TRecorderVolumes.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeClock;

/// Volumes for tests: whatever the test lists.
class FakeRecorderVolumes final : public TRecorderVolumes {
public:
    [[nodiscard]] std::vector<TRecorderVolume> List() const override { return volumes; }
    std::vector<TRecorderVolume> volumes;
};

/// The data recorder as a folder: its settings folder with SYS.IN, SYS.OUT and CONFIG.DAT,
/// its recordings folder, and a file posing as its raw volume. It takes a request from
/// SYS.IN (and clears the file, as having read it) whenever it is stepped, and writes its
/// reply once the scripted delay has passed on the fake clock. Its CRC is its own code. With
/// raw replies on, every reply but the version's goes into the raw area of its volume.
class SimulatedRecorder {
public:
    /// How the recorder answers one command code.
    struct TScript {
        TMillis delayMs = 30;
        bool never = false;      ///< takes the request, never answers
        std::uint8_t status = 1; ///< 1 done, anything else failed
        bool badCrc = false;     ///< the reply's CRC field is off by one
        std::vector<std::uint8_t> data;

        static TScript Answer(std::vector<std::uint8_t> bytes, TMillis after = 30) {
            TScript script;
            script.data = std::move(bytes);
            script.delayMs = after;
            return script;
        }
        static TScript After(TMillis ms, std::uint8_t status = 1, bool badCrc = false) {
            TScript script;
            script.delayMs = ms;
            script.status = status;
            script.badCrc = badCrc;
            return script;
        }
        static TScript Never() {
            TScript script;
            script.never = true;
            return script;
        }
    };

    /// Builds the layout under `root` (a fresh temp folder when empty).
    explicit SimulatedRecorder(FakeClock& clock, const QString& root = {});

    [[nodiscard]] std::string Root() const { return root_.toStdString(); }
    [[nodiscard]] QString SettingsFolder() const { return root_ + "/Rejestrator/Ustawienia/"; }
    [[nodiscard]] QString RecordingsFolder() const { return root_ + "/Rejestrator/Dane rejestracji/"; }
    [[nodiscard]] QString DevicePath() const { return root_ + ".device"; }
    /// The volume as the system would list it.
    [[nodiscard]] TRecorderVolume Volume(const std::string& label = "VARK-REJ") const;

    void Script(std::uint8_t code, TScript script) { scripts_[code] = std::move(script); }
    /// Replies go into the raw volume file at `offset` (also written into CONFIG.DAT).
    void UseRawReplies(std::uint32_t offset, std::int64_t deviceSize = 4 * 1024 * 1024);
    /// CONFIG.DAT with the signature, the kept value, the offset and a right (or wrong) CRC.
    void WriteConfig(std::uint32_t kept, std::uint32_t offset, bool rightCrc = true,
                     std::uint8_t signatureByte = 0x55);
    /// Writes a reply frame now, as the recorder would.
    void WriteReply(std::uint8_t status, const std::vector<std::uint8_t>& data, bool badCrc = false);

    /// Writes a reply frame into the raw area or into SYS.OUT.
    void WriteReplyTo(bool raw, std::uint8_t status, const std::vector<std::uint8_t>& data, bool badCrc);

    /// Takes a pending request and answers one whose time has come.
    void Step();

    /// Every request taken, in order, as the 512 bytes written.
    std::vector<std::vector<std::uint8_t>> requests;

    [[nodiscard]] static std::uint16_t Crc(const std::uint8_t* bytes, std::size_t length);

private:
    FakeClock& clock_;
    std::unique_ptr<QTemporaryDir> temp_;
    QString root_;
    std::map<std::uint8_t, TScript> scripts_;
    bool raw_ = false;
    std::uint32_t rawOffset_ = 0;
    std::int64_t deviceSize_ = 0;
    bool pending_ = false;
    TMillis dueAt_ = 0;
    TScript pendingScript_;
    std::uint8_t pendingCode_ = 0;
};

/// A pause that moves the fake clock and lets the recorder act meanwhile.
class SimulatedRecorderPump final : public TRecognitionPump {
public:
    SimulatedRecorderPump(FakeClock& clock, SimulatedRecorder* recorder)
        : clock_(clock), recorder_(recorder) {}
    void Pause(TMillis ms) override;
    void ProcessEvents() override {}
    void SetRecorder(SimulatedRecorder* recorder) { recorder_ = recorder; }
    int pauses = 0;

private:
    FakeClock& clock_;
    SimulatedRecorder* recorder_;
};
