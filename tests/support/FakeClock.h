#pragma once

#include "Clock.h"

/// A clock that only moves when a test moves it. While it lives it is the program's
/// clock; the steady clock returns when it is destroyed.
class FakeClock final : public TClock {
public:
    explicit FakeClock(TMillis start = 1'000'000);
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    [[nodiscard]] TMillis NowMs() const override { return now_; }
    void Advance(TMillis ms) { now_ += ms; }
    void Set(TMillis ms) { now_ = ms; }

private:
    TMillis now_;
};
