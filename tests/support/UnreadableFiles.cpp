#include "UnreadableFiles.h"

#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UnreadableFiles::UnreadableFiles(std::int64_t maxBytes, const std::string& extension) {
    const std::string folder = folder_.path().toStdString();
    pipe_ = folder + "/pipe" + extension;
    EXPECT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
    const std::string directory = folder + "/folder" + extension;
    EXPECT_EQ(::mkdir(directory.c_str(), 0700), 0);
    const std::string large = folder + "/large" + extension;
    const int fd = ::open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(maxBytes + 1)), 0);
    ::close(fd);
    cases_ = {
        {"a pipe nobody writes to", pipe_, TFileRefusal::NotRegularFile},
        {"a device without end", "/dev/zero", TFileRefusal::NotRegularFile},
        {"a folder", directory, TFileRefusal::NotRegularFile},
        {"a file one byte over the bound", large, TFileRefusal::TooLarge},
    };
    rescuer_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        if (stop_.wait_for(lock, std::chrono::seconds(10), [this] { return stopping_; })) {
            return;
        }
        // A reader still blocked on the pipe gets an empty pipe; it may try again, so this goes
        // on until the test ends.
        while (!stop_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
            const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                rescued_ = true;
                ::close(writer);
            }
        }
    });
}

UnreadableFiles::~UnreadableFiles() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    rescuer_.join();
}
