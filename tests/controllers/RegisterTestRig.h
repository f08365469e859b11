#pragma once

// A connected generation-2 model for the connection register and the settings file: the
// simulator answers, the monotonic clock moves a millisecond each time it is read (so blocking
// reads reach their bounds) and on demand, and the PC code and the wall clock are the test's.

#include "KontrolerVark_v2TestRig.h"
#include "PcIdentity.h"

#include <QDateTime>

#include <cstdint>

// Moves one millisecond whenever it is read, and as far as a test asks.
class WalkingClock final : public TClock {
public:
    WalkingClock() { SetClock(this); }
    ~WalkingClock() override { SetClock(nullptr); }
    WalkingClock(const WalkingClock&) = delete;
    WalkingClock& operator=(const WalkingClock&) = delete;

    [[nodiscard]] TMillis NowMs() const override { return ++now_; }
    void Advance(TMillis ms) { now_ += ms; }

private:
    mutable TMillis now_ = 1'000'000;
};

constexpr std::uint32_t kOurPc = 0x11223344;
constexpr std::uint32_t kForeignPc = 0xDEADBEEF;

// Offset in the settings image of a time area.
constexpr std::size_t AreaOffset(int number) {
    return number >= 620 ? 128 + 11 * static_cast<std::size_t>(number - 620)
                         : 62 + 11 * static_cast<std::size_t>(number - 610);
}

/// A moment as the register keeps it: the reading of its clock, with no zone.
inline QDateTime Reading(const QDateTime& moment) {
    return {moment.date(), moment.time(), Qt::UTC};
}

inline TBytes AreaBytes(const QDateTime& moment, std::uint32_t code) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    return {static_cast<std::uint8_t>(d.year() & 0xFF),    static_cast<std::uint8_t>(d.year() >> 8),
            static_cast<std::uint8_t>(d.month()),          static_cast<std::uint8_t>(d.day()),
            static_cast<std::uint8_t>(t.hour()),           static_cast<std::uint8_t>(t.minute()),
            static_cast<std::uint8_t>(t.second()),         static_cast<std::uint8_t>(code & 0xFF),
            static_cast<std::uint8_t>((code >> 8) & 0xFF), static_cast<std::uint8_t>((code >> 16) & 0xFF),
            static_cast<std::uint8_t>(code >> 24)};
}

// Connected to a legacy controller (variant 2) with every time area empty; nothing read yet.
class RegisterRig : public ConnectedV2On<WalkingClock> {
protected:
    void SetUp() override {
        SetPcCodeSource([] { return kOurPc; });
        SetLocalDateTimeSource([this] { return wallNow; });
        sim.SetImageBytes(62, TBytes(121, 0));
        sim.SetImageBytes(image::kBootloaderModel, {1, 0, 11, 4});
        Connect();
    }
    void TearDown() override {
        model.reset();
        SetPcCodeSource({});
        SetLocalDateTimeSource({});
    }

    void SetArea(int number, const QDateTime& moment, std::uint32_t code) {
        sim.SetImageBytes(AreaOffset(number), AreaBytes(moment, code));
    }

    QDateTime wallNow{QDate(2026, 12, 16), QTime(10, 0, 0)};
};
