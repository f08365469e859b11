#include "PipeRescuer.h"

#include <chrono>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

PipeRescuer::PipeRescuer(std::string pipe, std::vector<int> openFlags)
    : pipe_(std::move(pipe)), openFlags_(std::move(openFlags)) {
    rescuer_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        if (stop_.wait_for(lock, std::chrono::seconds(10), [this] { return stopping_; })) {
            return;
        }
        // Whoever is still blocked on the pipe gets it; they may try again, so this goes on until
        // the watch ends.
        while (!stop_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; })) {
            for (const int flags : openFlags_) {
                const int fd = ::open(pipe_.c_str(), flags | O_NONBLOCK);
                if (fd >= 0) {
                    rescued_ = true;
                    ::close(fd);
                }
            }
        }
    });
}

PipeRescuer::~PipeRescuer() {
    Stop();
}

void PipeRescuer::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    if (rescuer_.joinable()) {
        rescuer_.join();
    }
}
