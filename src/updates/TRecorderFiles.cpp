#include "TRecorderFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kDirectAlignment = 4096;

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
};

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

// Direct I/O wants the buffer, the offset and the length aligned to the device's block.
bool ReadDirect(const std::string& path, std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    const std::uint64_t start = offset - offset % kDirectAlignment;
    const std::uint64_t end = offset + size;
    const std::size_t span =
        static_cast<std::size_t>((end - start + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment);
    TFd file(::open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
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
    while (result.size() > 1 && (result.back() == '/' || result.back() == '\\')) {
        result.pop_back();
    }
    if (result.empty() || result.back() != '/') {
        result += '/';
    }
    return result;
}

bool IsRegularFileInFolder(const std::string& path, const std::string& folder) {
    const QFileInfo file(QString::fromStdString(path));
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalFolder = QDir(QString::fromStdString(folder)).canonicalPath();
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty()) {
        return false;
    }
    const QFileInfo target(canonicalFile);
    return target.isFile() && QDir(target.absolutePath()).canonicalPath() == canonicalFolder;
}

std::int64_t DeviceSize(const std::string& path) {
    TFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        return -1;
    }
    const off_t end = ::lseek(file.fd, 0, SEEK_END);
    return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

bool ReadUncached(const std::string& path, std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    if (ReadDirect(path, offset, size, out)) {
        return true;
    }
    // No direct I/O here (a RAM-backed folder, a file system without it): drop what the
    // cache holds of the file and read it normally.
    TFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        return false;
    }
    (void)::posix_fadvise(file.fd, 0, 0, POSIX_FADV_DONTNEED);
    return ReadAll(file.fd, offset, size, out);
}

bool WriteExistingFileSynced(const std::string& path, const std::uint8_t* bytes, std::size_t size,
                             std::string& error) {
    TFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(file.fd, bytes + done, size - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            error = put < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(file.fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteFileVerified(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    // QSaveFile syncs its temporary file before the rename that puts it in place.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        error = file.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    // The rename itself reaches the device only with its folder.
    const std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    TFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd < 0 || ::fsync(directory.fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> back(bytes.size());
    if (DeviceSize(path) != static_cast<std::int64_t>(bytes.size()) ||
        (!bytes.empty() && !ReadUncached(path, 0, back.size(), back.data())) || back != bytes) {
        error = "the file read back differs from what was written";
        return false;
    }
    return true;
}
