#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// Frees whoever a broken test leaves blocked opening a pipe, so that the test fails instead of
/// hanging: once ten seconds have passed it opens the pipe the non-blocking way with each of the
/// flags given (`O_WRONLY` frees a reader, `O_RDONLY` a writer), again and again until it is
/// stopped, and `Rescued` then tells.
class PipeRescuer {
public:
    PipeRescuer(std::string pipe, std::vector<int> openFlags);
    ~PipeRescuer();
    PipeRescuer(const PipeRescuer&) = delete;
    PipeRescuer& operator=(const PipeRescuer&) = delete;

    /// Ends the watch; called again, it does nothing.
    void Stop();
    /// True when the ten seconds passed before `Stop`: with `O_WRONLY`, someone was blocked
    /// reading and was freed; an `O_RDONLY` opening always succeeds, so with it this says only
    /// that the test was still waiting then.
    [[nodiscard]] bool Rescued() const { return rescued_; }

private:
    std::string pipe_;
    std::vector<int> openFlags_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::atomic<bool> rescued_{false};
    std::thread rescuer_;
};
