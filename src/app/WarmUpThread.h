#pragma once

#include <functional>
#include <thread>

/// Work of the start-up that no window waits for yet, done on a thread of its own while the
/// main thread goes on. The work must be safe to run beside the main thread; should the
/// main thread need its result before it is done, it does the work itself or waits for it,
/// so nothing is ever wrong, only not faster. The work runs in the C locale, whatever the
/// process's locale is set to meanwhile.
class TWarmUpThread {
public:
    /// Starts the work; without work, starts nothing.
    explicit TWarmUpThread(std::function<void()> work);
    ~TWarmUpThread();
    TWarmUpThread(const TWarmUpThread&) = delete;
    TWarmUpThread& operator=(const TWarmUpThread&) = delete;

    /// Waits for the work to end; at once when it has, or when no thread could be started.
    void Finish();

private:
    std::thread worker_;
};

/// Reads the system's font configuration, which the first text a window measures would
/// otherwise wait several milliseconds for. Before the application object exists.
void ReadFontConfiguration();

/// Loads the image format plugins, which the first image read would otherwise load. Once
/// the application object exists.
void LoadImageFormatPlugins();
