/*
 * Opens and reads files only when they are regular and within a byte bound, and puts a refusal
 * into words. The opening methods check the name first, open it without waiting and pass the
 * descriptor to Checked, which repeats the check on what was really opened. The resulting
 * TRegularFile either owns the descriptor or carries the refusal and the system's error number.
 * ReadAll returns that refusal or reads up to the bound, so callers can open and read without a
 * test in between.
 */
#include "RegularFile.h"

#include "MessageBoxFlags.h"
#include "TDialogBox.h"
#include "Translate.h"

#include <cerrno>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ENOTDIR counts as missing: a part of the path is no folder, so nothing can lie below it.
TFileRefusal RefusalOfOpenError(int error) {
    return error == ENOENT || error == ENOTDIR ? TFileRefusal::Missing : TFileRefusal::Unreadable;
}

/// A file may be read only as a regular file within its bound: looked at by its name before it
/// is opened, and again as opened.
std::optional<TFileRefusal> RefusalOfNamed(const struct stat& named, std::int64_t maxBytes) {
    if (!S_ISREG(named.st_mode)) {
        return TFileRefusal::NotRegularFile;
    }
    // A file of exactly `maxBytes` is still accepted.
    if (named.st_size > maxBytes) {
        return TFileRefusal::TooLarge;
    }
    return std::nullopt;
}

} // namespace

TRegularFile TRegularFile::Open(const std::string& path, std::int64_t maxBytes) {
    // The name is looked at before it is opened: opening a device may already do something
    // (a serial port's lines change, a tape rewinds).
    struct stat named {};
    // `stat` follows links, so a link to a regular file can be opened here, unlike in OpenIn.
    if (::stat(path.c_str(), &named) != 0) {
        const int error = errno;
        return {RefusalOfOpenError(error), error};
    }
    if (const std::optional<TFileRefusal> refusal = RefusalOfNamed(named, maxBytes)) {
        return {*refusal, 0};
    }
    // Without waiting: a pipe put in the file's place would otherwise wait for a writer.
    return Checked(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), maxBytes);
}

TRegularFile TRegularFile::OpenIn(int folder, const std::string& name, std::int64_t maxBytes) {
    // The name must be a single entry of the folder; a slash or ".." would lead out of it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return {TFileRefusal::NotRegularFile, 0};
    }
    struct stat named {};
    // The link itself is looked at, not its target. A link is no regular file, so it is refused
    // whatever it points to.
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        return {RefusalOfOpenError(error), error};
    }
    if (const std::optional<TFileRefusal> refusal = RefusalOfNamed(named, maxBytes)) {
        return {*refusal, 0};
    }
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    // A link put in the file's place after the look at its name makes O_NOFOLLOW fail with ELOOP.
    // Checked would report that as unreadable; here it gets the same refusal as a link seen
    // earlier.
    if (fd < 0 && errno == ELOOP) {
        return {TFileRefusal::NotRegularFile, 0};
    }
    return Checked(fd, maxBytes);
}

// Only the last part of the path may not be a link; links among the folders before it are
// followed. "a/b.txt" is split into "a" and "b.txt", "b.txt" is looked for in "." and "/b.txt" in
// "/". A path that ends in a slash leaves an empty name, which OpenIn refuses.
TRegularFile TRegularFile::OpenAtName(const std::string& path, std::int64_t maxBytes) {
    const std::string::size_type slash = path.rfind('/');
    const std::string folderPath =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        return {RefusalOfOpenError(error), error};
    }
    TRegularFile file = OpenIn(folder, slash == std::string::npos ? path : path.substr(slash + 1), maxBytes);
    ::close(folder);
    return file;
}

// For a negative descriptor the cause is read from `errno`, so a caller must let nothing change it
// between its open call and this one.
TRegularFile TRegularFile::Checked(int fd, std::int64_t maxBytes) {
    if (fd < 0) {
        const int error = errno;
        return {RefusalOfOpenError(error), error};
    }
    // The object owns the descriptor before the checks begin, so each early return below closes
    // it.
    TRegularFile file(fd, 0, maxBytes);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        // Copied before the return, since closing the descriptor on the way out may change
        // `errno`.
        const int error = errno;
        return {TFileRefusal::Unreadable, error};
    }
    // What was opened is looked at again: the name may have been given to another file since.
    if (const std::optional<TFileRefusal> refusal = RefusalOfNamed(opened, maxBytes)) {
        return {*refusal, 0};
    }
    // A regular file never blocks; whoever takes the descriptor gets it in the usual mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    // Serves ReadAll as a hint for reserving memory; how much is read does not depend on it.
    file.size_ = opened.st_size;
    return file;
}

// The source is left with -1, so just one of the two objects closes the descriptor.
TRegularFile::TRegularFile(TRegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), maxBytes_(other.maxBytes_),
      refusal_(other.refusal_), error_(other.error_) {}

TRegularFile& TRegularFile::operator=(TRegularFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before it is overwritten, or it would leak. The
        // test above keeps an assignment to itself from closing its own file.
        Close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        maxBytes_ = other.maxBytes_;
        refusal_ = other.refusal_;
        error_ = other.error_;
    }
    return *this;
}

TRegularFile::~TRegularFile() {
    Close();
}

void TRegularFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// From here on the caller must close the descriptor; the destructor no longer does. Gives -1 when
// none was held.
int TRegularFile::Release() {
    return std::exchange(fd_, -1);
}

TFileRefusal TRegularFile::ReadAll(std::string& content) {
    content.clear();
    if (!IsOpen()) {
        return refusal_;
    }
    content.reserve(static_cast<std::size_t>(size_));
    char chunk[65536];
    off_t at = 0;
    for (;;) {
        // Reading at a given offset leaves the descriptor's own position alone, so a second call
        // starts at the beginning again.
        const ssize_t n = ::pread(fd_, chunk, sizeof chunk, at);
        // Interrupted by a signal before any data came; `at` has not moved, so the same place is
        // read again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error_ = errno;
            // What was read so far is dropped, so a failure never leaves part of a file in
            // `content`.
            content.clear();
            return TFileRefusal::Unreadable;
        }
        if (n == 0) {
            return TFileRefusal::None;
        }
        at += n;
        // Tested before the chunk is added, so `content` never outgrows the bound. With a bound of
        // 100000, a first chunk of 65536 is kept; a second full one brings `at` to 131072 and the
        // read is refused.
        if (at > maxBytes_) {
            // Grown since it was opened: no more is taken than the bound.
            content.clear();
            return TFileRefusal::TooLarge;
        }
        content.append(chunk, static_cast<std::size_t>(n));
    }
}

TFileRefusal ReadRegularFile(const std::string& path, std::int64_t maxBytes, std::string& content) {
    content.clear();
    TRegularFile file = TRegularFile::Open(path, maxBytes);
    // A refused open needs no branch of its own: ReadAll hands back the stored refusal and leaves
    // `content` empty.
    return file.ReadAll(content);
}

// Differs from ReadRegularFile in refusing a path whose last part is a link.
TFileRefusal ReadRegularFileAtName(const std::string& path, std::int64_t maxBytes, std::string& content) {
    content.clear();
    TRegularFile file = TRegularFile::OpenAtName(path, maxBytes);
    return file.ReadAll(content);
}

std::string DescribeFileRefusal(TFileRefusal refusal, const std::string& path, std::int64_t maxBytes,
                                int error) {
    const std::string name = "\"" + path + "\"";
    switch (refusal) {
    case TFileRefusal::None:
        return {};
    case TFileRefusal::Missing:
        return "The file " + name + " does not exist.";
    case TFileRefusal::NotRegularFile:
        return name + " is not a regular file (a folder, a pipe or a device); it is not read.";
    case TFileRefusal::TooLarge:
        return "The file " + name + " is larger than " + FormatFileSizeBound(maxBytes) + "; it is not read.";
    case TFileRefusal::Unreadable:
        break;
    }
    std::string text = "The file " + name + " cannot be read.";
    // Zero means no system error is known, and the sentence about the cause is left out. The other
    // refusals do not use `error`.
    if (error != 0) {
        text += " " + std::system_category().message(error) + ".";
    }
    return text;
}

const char* FileRefusalKey(TFileRefusal refusal) {
    switch (refusal) {
    case TFileRefusal::NotRegularFile:
        return "806_1";
    case TFileRefusal::TooLarge:
        return "806_2";
    // A missing file and an unreadable one share this text.
    default:
        return "806";
    }
}

void ShowFileRefusal(TFileRefusal refusal, const std::string& path, std::int64_t maxBytes) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    // Without a dialog box the refusal is dropped silently.
    if (!box) {
        return;
    }
    box->AddTextArg("%s", path);
    if (refusal == TFileRefusal::TooLarge) {
        box->AddTextArg("%SIZE%", FormatFileSizeBound(maxBytes));
    }
    (void)box->Show(TDialogBox::Error, Translate(FileRefusalKey(refusal)), MB_OK);
}

// Units are steps of 1024, rounded to the nearest whole number: 16777216 gives "16 MB", 1536 gives
// "2 kB" and 1023 gives "1023 B". The unit is chosen before rounding, so 1048575 gives "1024 kB".
std::string FormatFileSizeBound(std::int64_t maxBytes) {
    constexpr double kKiB = 1024.0;
    constexpr double kMiB = 1024.0 * 1024.0;
    const auto bytes = static_cast<double>(maxBytes);
    if (bytes >= kMiB) {
        return std::to_string(std::llround(bytes / kMiB)) + " MB";
    }
    if (bytes >= kKiB) {
        return std::to_string(std::llround(bytes / kKiB)) + " kB";
    }
    return std::to_string(maxBytes) + " B";
}
