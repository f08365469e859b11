#pragma once

#include <thread>

/// Reads the system's font configuration on a thread of its own. Reading it takes several
/// milliseconds, and the first text a window measures would wait for it; started first thing
/// in main, it is read while the application object connects to the display. The first
/// measure finds it read; should the thread still be reading, fontconfig reads it once more for
/// the asker and keeps one of the two, so nothing is ever wrong, only not faster.
class TFontConfigWarmUp {
public:
    TFontConfigWarmUp();
    ~TFontConfigWarmUp();
    TFontConfigWarmUp(const TFontConfigWarmUp&) = delete;
    TFontConfigWarmUp& operator=(const TFontConfigWarmUp&) = delete;

    /// Waits for the reading to end; at once when it has, or when no thread could be started.
    void Finish();

private:
    std::thread reader_;
};
