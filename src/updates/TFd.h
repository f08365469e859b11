#pragma once

#include <unistd.h>

/// A file descriptor closed when it goes out of scope, unless it was handed on.
struct TFd {
    int fd = -1;
    explicit TFd(int handle) : fd(handle) {}
    ~TFd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Release() {
        const int handle = fd;
        fd = -1;
        return handle;
    }
};
