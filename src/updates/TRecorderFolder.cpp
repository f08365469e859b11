#include "TRecorderFolder.h"

#include "TFd.h"
#include "TRecorderFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// A name of this folder, never a path and never the folder itself or its parent.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string Reason(int error) {
    return std::strerror(error);
}

bool EndsWithAnyCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

/// Opens a regular file of the folder without following a link and without waiting on a
/// pipe; -1 with errno set otherwise (EINVAL for anything but a regular file).
int OpenRegular(int folder, const std::string& name, int flags) {
    if (!IsPlainName(name)) {
        errno = EINVAL;
        return -1;
    }
    TFd file(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) {
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return file.Release();
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size, std::string& error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            error = put < 0 ? Reason(errno) : "nothing written";
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0) {
        error = Reason(errno);
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The place

TFolderPlace::TFolderPlace(std::string rootFolder, std::vector<std::string> belowRoot)
    : root(std::move(rootFolder)), below(std::move(belowRoot)) {}

std::string TFolderPlace::Path() const {
    if (root.empty()) {
        return {};
    }
    std::string path = root;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    if (path.back() != '/') {
        path += '/';
    }
    for (const std::string& folder : below) {
        path += folder + "/";
    }
    return path;
}

// ---------------------------------------------------------------------------------------------
// Opening

std::unique_ptr<TRecorderFolder> TRecorderFolder::Open(const TFolderPlace& place, TFolderFault& fault,
                                                       std::string& where) {
    fault = TFolderFault::None;
    where.clear();
    if (place.root.empty()) {
        fault = TFolderFault::Missing;
        return nullptr;
    }
    // The root is where the system mounted the volume, or what the technician picked: it
    // is taken as it is.
    TFd folder(::open(place.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat rootStatus {};
    if (folder.fd < 0 || ::fstat(folder.fd, &rootStatus) != 0) {
        fault = errno == ENOENT ? TFolderFault::Missing : TFolderFault::Unreadable;
        return nullptr;
    }
    for (const std::string& name : place.below) {
        where += (where.empty() ? "" : "/") + name;
        if (!IsPlainName(name)) {
            fault = TFolderFault::NotAFolder;
            return nullptr;
        }
        TFd next(::openat(folder.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            const int error = errno;
            struct stat status {};
            if (::fstatat(folder.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                fault = TFolderFault::Missing;
            } else if (S_ISLNK(status.st_mode)) {
                fault = TFolderFault::Link;
            } else if (!S_ISDIR(status.st_mode)) {
                fault = TFolderFault::NotAFolder;
            } else {
                fault = error == ENOENT ? TFolderFault::Missing : TFolderFault::Unreadable;
            }
            return nullptr;
        }
        struct stat status {};
        if (::fstat(next.fd, &status) != 0) {
            fault = TFolderFault::Unreadable;
            return nullptr;
        }
        if (status.st_dev != rootStatus.st_dev) {
            fault = TFolderFault::OtherFileSystem;
            return nullptr;
        }
        std::swap(folder.fd, next.fd);
    }
    where.clear();
    return std::unique_ptr<TRecorderFolder>(new TRecorderFolder(folder.Release()));
}

std::unique_ptr<TRecorderFolder> TRecorderFolder::Open(const TFolderPlace& place) {
    TFolderFault fault = TFolderFault::None;
    std::string where;
    return Open(place, fault, where);
}

TRecorderFolder::~TRecorderFolder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// ---------------------------------------------------------------------------------------------
// Entries

TRecorderFolder::TEntry TRecorderFolder::Kind(const std::string& name) const {
    struct stat status {};
    if (!IsPlainName(name) || ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return TEntry::Missing;
    }
    if (S_ISLNK(status.st_mode)) {
        return TEntry::Link;
    }
    return S_ISREG(status.st_mode) ? TEntry::RegularFile : TEntry::Other;
}

std::vector<std::string> TRecorderFolder::ListRegularFiles(const std::string& suffix) const {
    std::vector<std::string> names;
    // The listing gets its own handle: closing the stream closes it.
    const int handle = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return names;
    }
    DIR* directory = ::fdopendir(handle);
    if (directory == nullptr) {
        ::close(handle);
        return names;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (EndsWithAnyCase(name, suffix) && Kind(name) == TEntry::RegularFile) {
            names.push_back(name);
        }
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool TRecorderFolder::ReadFile(const std::string& name, std::int64_t limit, std::string& bytes,
                               std::string& error) const {
    bytes.clear();
    TFd file(OpenRegular(fd_, name, O_RDONLY));
    if (file.fd < 0) {
        error = errno == EINVAL || errno == ELOOP ? "not a regular file" : Reason(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) {
        error = Reason(errno);
        return false;
    }
    if (status.st_size > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    // Taken as it is now: a file that grows while it is read is read up to the limit only.
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = Reason(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return true;
}

bool TRecorderFolder::ReadUncached(const std::string& name, std::uint64_t offset, std::size_t size,
                                   std::uint8_t* out) const {
    return IsPlainName(name) && ReadUncachedAt(fd_, name, O_NOFOLLOW | O_NONBLOCK, true, offset, size, out);
}

// ---------------------------------------------------------------------------------------------
// Writing and deleting

bool TRecorderFolder::WriteExisting(const std::string& name, const std::uint8_t* bytes, std::size_t size,
                                    std::string& error) const {
    TFd file(OpenRegular(fd_, name, O_WRONLY));
    if (file.fd < 0) {
        error = errno == EINVAL || errno == ELOOP ? "not a regular file" : Reason(errno);
        return false;
    }
    return WriteAll(file.fd, bytes, size, error);
}

bool TRecorderFolder::Replace(const std::string& name, const std::uint8_t* bytes, std::size_t size,
                              std::string& error) const {
    if (!IsPlainName(name)) {
        error = "not a file name";
        return false;
    }
    const std::string temporary = name + ".new";
    // A left-over of an earlier attempt goes first; whatever it is (a link included), only
    // the name is removed.
    if (::unlinkat(fd_, temporary.c_str(), 0) != 0 && errno != ENOENT) {
        error = Reason(errno);
        return false;
    }
    {
        TFd file(
            ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.fd < 0) {
            error = Reason(errno);
            return false;
        }
        if (!WriteAll(file.fd, bytes, size, error)) {
            (void)::unlinkat(fd_, temporary.c_str(), 0);
            return false;
        }
    }
    std::vector<std::uint8_t> back(size);
    if (size > 0 &&
        (!ReadUncached(temporary, 0, size, back.data()) || !std::equal(back.begin(), back.end(), bytes))) {
        (void)::unlinkat(fd_, temporary.c_str(), 0);
        error = "the file read back differs from what was written";
        return false;
    }
    if (::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) {
        error = Reason(errno);
        (void)::unlinkat(fd_, temporary.c_str(), 0);
        return false;
    }
    // The rename itself reaches the device only with its folder.
    if (::fsync(fd_) != 0) {
        error = Reason(errno);
        return false;
    }
    return true;
}

bool TRecorderFolder::Remove(const std::string& name, std::string& error) const {
    const TEntry kind = Kind(name);
    if (kind != TEntry::RegularFile) {
        error = kind == TEntry::Missing ? Reason(ENOENT) : "not a regular file";
        return false;
    }
    if (::unlinkat(fd_, name.c_str(), 0) != 0) {
        error = Reason(errno);
        return false;
    }
    return true;
}
