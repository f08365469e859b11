#pragma once

#include "RegularFile.h"

#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// The names a reader must refuse without waiting and without filling memory: a pipe nobody
/// writes to, a device that never ends, a folder, and a regular file one byte over the
/// reader's bound (sparse, so it takes no disk).
///
/// A reader that opens the pipe the blocking way would wait for ever; so that a broken reader
/// fails its test instead of hanging it, a writer opens and closes the pipe once a reader has
/// waited ten seconds, and `Rescued` then tells.
class UnreadableFiles {
public:
    struct Case {
        const char* what;
        std::string path;
        TFileRefusal refusal;
    };

    /// The names end in the extension (".ust", ".lng" and so on).
    UnreadableFiles(std::int64_t maxBytes, const std::string& extension);
    ~UnreadableFiles();
    UnreadableFiles(const UnreadableFiles&) = delete;
    UnreadableFiles& operator=(const UnreadableFiles&) = delete;

    [[nodiscard]] const std::vector<Case>& Cases() const { return cases_; }
    /// True when a reader had to be freed from the pipe.
    [[nodiscard]] bool Rescued() const { return rescued_; }

private:
    QTemporaryDir folder_;
    std::vector<Case> cases_;
    std::string pipe_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::atomic<bool> rescued_{false};
    std::thread rescuer_;
};
