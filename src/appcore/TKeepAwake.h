#pragma once

/// Keeps the computer from falling asleep while it sits idle with the program running. The
/// display may still turn off, and a suspend the user asks for still happens.
class TKeepAwake {
public:
    TKeepAwake() = default;
    TKeepAwake(const TKeepAwake&) = delete;
    TKeepAwake& operator=(const TKeepAwake&) = delete;
    virtual ~TKeepAwake() = default;

    /// Called periodically for the whole run; repeating it costs nothing.
    virtual void KeepSystemAwake() = 0;
};
