/*
 * Reads exact byte ranges from files and devices without relying on what the page cache holds. A
 * direct read is tried first, and when it fails for whatever reason the file is opened again, its
 * cached pages are dropped and a plain read follows. Descriptors pass from the opening helper to
 * the reader, which closes them on every path.
 */
#include "TRecorderFiles.h"

#include "TFd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kDirectAlignment = 4096;

// A short read continues where it stopped; the end of the file before `size` bytes counts as
// failure.
bool ReadAll(int fd, std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

/// Opens the file; with `regularOnly` anything else is closed again and refused.
int OpenForReading(int folder, const std::string& name, int flags, bool regularOnly) {
    TFd file(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | flags));
    if (file.fd < 0) {
        return -1;
    }
    // The type is taken from the open descriptor, not from the name, so it describes the very file
    // that will be read.
    struct stat status {};
    if (regularOnly && (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        return -1;
    }
    // Ownership moves to the caller; without clearing the field the destructor would close the
    // handle being returned.
    const int handle = file.fd;
    file.fd = -1;
    return handle;
}

// Direct I/O wants the buffer, the offset and the length aligned to the device's block.
bool ReadDirect(int handle, std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    // The range is widened to whole blocks. Offset 5000 with size 100 gives start 4096, end 5100
    // and a span of 4096, and the wanted bytes begin at 904 in the buffer.
    const std::uint64_t start = offset - offset % kDirectAlignment;
    const std::uint64_t end = offset + size;
    const std::size_t span =
        static_cast<std::size_t>((end - start + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment);
    // Takes over the handle, so a failed open, passed in as -1, simply ends here.
    TFd file(handle);
    if (file.fd < 0) {
        return false;
    }
    std::unique_ptr<void, decltype(&std::free)> buffer(std::aligned_alloc(kDirectAlignment, span),
                                                       &std::free);
    if (!buffer) {
        return false;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer.get());
    std::size_t done = 0;
    while (done < span) {
        const ssize_t got = ::pread(file.fd, bytes + done, span - done, static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Ending early is normal when the file stops inside the last block. An error is treated
        // alike, since a short read can leave the next offset unaligned; the check below decides
        // whether the wanted range was covered.
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done < static_cast<std::size_t>(end - start)) {
        return false;
    }
    std::memcpy(out, bytes + (offset - start), size);
    return true;
}

} // namespace

std::string WithTrailingSlash(const std::string& folder) {
    std::string result = folder;
    // "a//" becomes "a/", while a lone "/" is kept as the root.
    while (result.size() > 1 && (result.back() == '/' || result.back() == '\\')) {
        result.pop_back();
    }
    if (result.empty() || result.back() != '/') {
        result += '/';
    }
    return result;
}

std::int64_t DeviceSize(const std::string& path) {
    TFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        return -1;
    }
    // Seeking to the end also works for a block device, for which stat reports no size.
    const off_t end = ::lseek(file.fd, 0, SEEK_END);
    return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

bool ReadUncachedAt(int folder, const std::string& name, int flags, bool regularOnly, std::uint64_t offset,
                    std::size_t size, std::uint8_t* out) {
    if (ReadDirect(OpenForReading(folder, name, flags | O_DIRECT, regularOnly), offset, size, out)) {
        return true;
    }
    // No direct I/O here (a RAM-backed folder, a file system without it): drop what the
    // cache holds of the file and read it normally.
    TFd file(OpenForReading(folder, name, flags, regularOnly));
    if (file.fd < 0) {
        return false;
    }
    (void)::posix_fadvise(file.fd, 0, 0, POSIX_FADV_DONTNEED);
    return ReadAll(file.fd, offset, size, out);
}

bool ReadUncached(const std::string& path, std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    // With AT_FDCWD a relative path starts at the working directory, and `regularOnly` stays off
    // so that a raw volume can be read too.
    return ReadUncachedAt(AT_FDCWD, path, 0, false, offset, size, out);
}
