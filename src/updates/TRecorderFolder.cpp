#include "TRecorderFolder.h"

#include "MountTable.h"
#include "RegularFile.h"
#include "TFd.h"
#include "TRecorderFiles.h"
#include "TextLines.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

/// Writes all the bytes at `offset`.
bool WriteAt(int fd, const char* bytes, std::size_t size, std::uint64_t offset, std::string& error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            error = put < 0 ? Reason(errno) : "nothing written";
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool Flush(int fd, std::string& error) {
    if (::fsync(fd) != 0) {
        error = Reason(errno);
        return false;
    }
    return true;
}

/// Reads up to `size` bytes at the position; the count, 0 at the end, -1 on failure.
ssize_t ReadSome(int fd, char* out, std::size_t size, std::string& error) {
    for (;;) {
        const ssize_t got = ::read(fd, out, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = Reason(errno);
        }
        return got;
    }
}

TFileStamp StampOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
            static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

std::string OpenFailure() {
    return errno == EINVAL || errno == ELOOP ? "not a regular file" : Reason(errno);
}

/// What is written and read back moves in pieces of this size.
constexpr std::size_t kPiece = 1024 * 1024;

} // namespace

// ---------------------------------------------------------------------------------------------
// The place

TFolderPlace::TFolderPlace(std::string rootFolder, std::vector<std::string> belowRoot)
    : root(std::move(rootFolder)), below(std::move(belowRoot)) {}

TFolderPlace TFolderPlace::Held(const std::string& folder) {
    TFolderPlace place(folder);
    place.held = std::make_shared<THeldFolder>(folder);
    return place;
}

// ---------------------------------------------------------------------------------------------
// Where a folder lies

namespace {

std::function<TFolderWhereabouts(int)>& WhereaboutsSource() {
    static std::function<TFolderWhereabouts(int)> source;
    return source;
}

TFolderWhereabouts WhereaboutsOf(int folder) {
    return WhereaboutsSource() ? WhereaboutsSource()(folder) : SystemFolderWhereabouts(folder);
}

/// The name in `folder` of the block device `device` ("" when none is there).
std::string DiskName(const std::string& folder, std::uint64_t device) {
    std::string name;
    DIR* names = ::opendir(folder.c_str());
    if (names == nullptr) {
        return name;
    }
    while (const dirent* entry = ::readdir(names)) {
        const std::string candidate = entry->d_name;
        struct stat status {};
        if (candidate != "." && candidate != ".." &&
            ::stat((folder + "/" + candidate).c_str(), &status) == 0 && S_ISBLK(status.st_mode) &&
            static_cast<std::uint64_t>(status.st_rdev) == device) {
            name = candidate;
            break;
        }
    }
    ::closedir(names);
    return name;
}

} // namespace

TFolderWhereabouts SystemFolderWhereabouts(int folder, const std::string& disks) {
    TFolderWhereabouts whereabouts;
    struct stat status {};
    if (::fstat(folder, &status) != 0) {
        return whereabouts;
    }
    const auto device = static_cast<std::uint64_t>(status.st_dev);
    const std::string path = PathOfOpenFile(folder);
    whereabouts.place = path;
    if (const std::optional<TMountEntry> mount = MountOf(folder)) {
        const std::string& point = mount->mountPoint;
        if (point == "/" || path.compare(0, point.size(), point) == 0) {
            const std::string inside = point == "/" ? path : path.substr(point.size());
            whereabouts.place = mount->root == "/" ? (inside.empty() ? "/" : inside) : mount->root + inside;
        }
        whereabouts.inodesKept =
            mount->fileSystem != "vfat" && mount->fileSystem != "msdos" && mount->fileSystem != "exfat";
    }
    if (const std::string uuid = DiskName(disks + "/by-uuid", device); !uuid.empty()) {
        whereabouts.volume = "uuid " + uuid;
    } else if (const std::string label = DiskName(disks + "/by-label", device); !label.empty()) {
        struct statvfs volume {};
        if (::fstatvfs(folder, &volume) == 0) {
            whereabouts.volume =
                "label " + label + " of " +
                std::to_string(static_cast<std::uint64_t>(volume.f_blocks) * volume.f_frsize) + " bytes";
        }
    }
    return whereabouts;
}

void SetFolderWhereaboutsSource(std::function<TFolderWhereabouts(int folder)> source) {
    WhereaboutsSource() = std::move(source);
}

// ---------------------------------------------------------------------------------------------
// The folder picked

THeldFolder::THeldFolder(std::string path) : path_(std::move(path)) {
    // Let go and never held: the first `Retake` takes the folder at the path as the one picked.
    state_ = TState::LetGo;
    (void)Retake();
}

THeldFolder::~THeldFolder() = default;

void THeldFolder::LetGo() {
    folder_.reset();
    if (state_ == TState::Held) {
        state_ = TState::LetGo;
    }
}

THeldFolder::TState THeldFolder::Retake() {
    if (state_ == TState::Held) {
        return state_;
    }
    // The path itself is taken as it is (the technician may have picked it through a link);
    // what it leads to must be the folder picked.
    TFd folder(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (folder.fd < 0 || ::fstat(folder.fd, &status) != 0) {
        state_ = TState::Gone;
        return state_;
    }
    const auto device = static_cast<std::uint64_t>(status.st_dev);
    const auto inode = static_cast<std::uint64_t>(status.st_ino);
    bool same = false;
    if (!known_ && state_ == TState::LetGo) {
        // The first opening, when it was picked: this is the folder.
        known_ = true;
        device_ = device;
        inode_ = inode;
        whereabouts_ = WhereaboutsOf(folder.fd);
        same = true;
    } else if (known_) {
        // A stick mounted anew gets another device number, and FAT makes its inode numbers up
        // at every mount (another stick's folder may get the number this one had): on a volume
        // that tells itself apart, the same place on the same volume is the same folder, and
        // the same inode too where the file system keeps inode numbers.
        // The whereabouts (the table of mounts, the names of the disks) are looked up only
        // where the numbers leave it open.
        const auto samePlace = [&] {
            const TFolderWhereabouts now = WhereaboutsOf(folder.fd);
            return now.volume == whereabouts_.volume && now.place == whereabouts_.place;
        };
        const bool sameNumbers = device == device_ && inode == inode_;
        if (whereabouts_.volume.empty()) {
            same = sameNumbers;
        } else if (whereabouts_.inodesKept) {
            same = sameNumbers || (inode == inode_ && samePlace());
        } else {
            same = samePlace();
        }
    }
    if (!same) {
        state_ = known_ ? TState::Another : TState::Gone;
        return state_;
    }
    device_ = device;
    inode_ = inode;
    folder_.reset(new TRecorderFolder(folder.Release()));
    state_ = TState::Held;
    ++takes_;
    return state_;
}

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
    const TRecorderFolder* held = place.held ? place.held->GetFolder() : nullptr;
    if (place.held ? held == nullptr : place.root.empty()) {
        fault = TFolderFault::Missing;
        return nullptr;
    }
    // The root is where the system mounted the volume, or what the technician picked (and
    // is held): it is taken as it is.
    TFd folder(held != nullptr ? ::openat(held->fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                               : ::open(place.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

TRegularFile TRecorderFolder::OpenForReading(const std::string& name) const {
    return TRegularFile::OpenIn(fd_, name, std::numeric_limits<std::int64_t>::max());
}

std::vector<std::string> TRecorderFolder::ListRegularFiles(const std::string& suffix) const {
    std::vector<std::string> names;
    for (TListedFile& file : ListRegularFileStamps(suffix)) {
        names.push_back(std::move(file.name));
    }
    return names;
}

bool TRecorderFolder::ForEachRegularFile(const std::string& suffix,
                                         const std::function<bool(TListedFile&)>& take) const {
    // The listing gets its own handle: closing the stream closes it.
    const int handle = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return false;
    }
    DIR* directory = ::fdopendir(handle);
    if (directory == nullptr) {
        ::close(handle);
        return false;
    }
    bool stopped = false;
    while (const dirent* entry = ::readdir(directory)) {
        TListedFile file;
        file.name = entry->d_name;
        if (EndsWithAnyCase(file.name, suffix) && IsPlainName(file.name) &&
            ::fstatat(fd_, file.name.c_str(), &file.status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(file.status.st_mode)) {
            file.stamp = StampOf(file.status);
            if (!take(file)) {
                stopped = true;
                break;
            }
        }
    }
    ::closedir(directory);
    return stopped;
}

std::vector<TListedFile> TRecorderFolder::ListRegularFileStamps(const std::string& suffix) const {
    std::vector<TListedFile> files;
    (void)ForEachRegularFile(suffix, [&files](TListedFile& file) {
        files.push_back(std::move(file));
        return true;
    });
    std::sort(files.begin(), files.end(),
              [](const TListedFile& a, const TListedFile& b) { return a.name < b.name; });
    return files;
}

bool TRecorderFolder::HasRegularFile(const std::string& suffix) const {
    return ForEachRegularFile(suffix, [](TListedFile& /*file*/) { return false; });
}

std::optional<TFileStamp> TRecorderFolder::Stamp(const std::string& name) const {
    struct stat status {};
    if (!IsPlainName(name) || ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return StampOf(status);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool TRecorderFolder::ReadFile(const std::string& name, std::int64_t limit, std::string& bytes,
                               std::string& error) const {
    bytes.clear();
    TFd file(OpenRegular(fd_, name, O_RDONLY));
    if (file.fd < 0) {
        error = OpenFailure();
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
        const ssize_t got = ReadSome(file.fd, bytes.data() + done, bytes.size() - done, error);
        if (got < 0) {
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

/// A new file beside the one it replaces, written in pieces, that takes the old one's name
/// only once it reads back past the cache as it was written (a stick that keeps less than
/// it takes loses nothing). Unless it took the name, it is removed again.
class TRecorderFolder::TReplacement {
public:
    TReplacement(const TRecorderFolder& folder, const std::string& name)
        : folder_(folder), name_(name), temporary_(name + ".new") {}
    ~TReplacement() {
        // The file itself is closed with `file_`.
        if (created_ && !renamed_) {
            (void)::unlinkat(folder_.fd_, temporary_.c_str(), 0);
        }
    }
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    [[nodiscard]] bool Open(std::string& error) {
        // A left-over of an earlier attempt goes first; whatever it is (a link included),
        // only the name is removed.
        if (::unlinkat(folder_.fd_, temporary_.c_str(), 0) != 0 && errno != ENOENT) {
            error = Reason(errno);
            return false;
        }
        file_.fd = ::openat(folder_.fd_, temporary_.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file_.fd < 0) {
            error = Reason(errno);
            return false;
        }
        created_ = true;
        return true;
    }

    [[nodiscard]] bool Append(const char* bytes, std::size_t size, std::string& error) {
        pending_.append(bytes, size);
        return pending_.size() < kPiece || WritePending(error);
    }

    [[nodiscard]] bool Commit(std::string& error) {
        if (!WritePending(error) || !Flush(file_.fd, error)) {
            return false;
        }
        ::close(file_.Release());
        // Read back in pieces: the file may be as large as the index may grow.
        QCryptographicHash readBack(kCheck);
        std::vector<std::uint8_t> piece(kPiece);
        for (std::uint64_t at = 0; at < written_; at += kPiece) {
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, written_ - at));
            if (!folder_.ReadUncached(temporary_, at, size, piece.data())) {
                error = "the file cannot be read back";
                return false;
            }
            readBack.addData(QByteArrayView(piece.data(), static_cast<qsizetype>(size)));
        }
        if (readBack.result() != writtenDigest_.result()) {
            error = "the file read back differs from what was written";
            return false;
        }
        if (::renameat(folder_.fd_, temporary_.c_str(), folder_.fd_, name_.c_str()) != 0) {
            error = Reason(errno);
            return false;
        }
        renamed_ = true;
        // The rename itself reaches the device only with its folder.
        return Flush(folder_.fd_, error);
    }

private:
    /// Tells a device's faults apart, nobody's forgery: any good digest does.
    static constexpr QCryptographicHash::Algorithm kCheck = QCryptographicHash::Md5;

    [[nodiscard]] bool WritePending(std::string& error) {
        if (!WriteAt(file_.fd, pending_.data(), pending_.size(), written_, error)) {
            return false;
        }
        writtenDigest_.addData(QByteArrayView(pending_.data(), static_cast<qsizetype>(pending_.size())));
        written_ += pending_.size();
        pending_.clear();
        return true;
    }

    const TRecorderFolder& folder_;
    std::string name_;
    std::string temporary_;
    TFd file_{-1};
    bool created_ = false;
    bool renamed_ = false;
    std::string pending_;
    std::uint64_t written_ = 0;
    QCryptographicHash writtenDigest_{kCheck};
};

bool TRecorderFolder::WriteExisting(const std::string& name, const std::uint8_t* bytes, std::size_t size,
                                    std::string& error) const {
    TFd file(OpenRegular(fd_, name, O_WRONLY));
    if (file.fd < 0) {
        error = OpenFailure();
        return false;
    }
    return WriteAt(file.fd, reinterpret_cast<const char*>(bytes), size, 0, error) && Flush(file.fd, error);
}

bool TRecorderFolder::Replace(const std::string& name, const std::uint8_t* bytes, std::size_t size,
                              std::string& error) const {
    if (!IsPlainName(name)) {
        error = "not a file name";
        return false;
    }
    TReplacement replacement(*this, name);
    return replacement.Open(error) && replacement.Append(reinterpret_cast<const char*>(bytes), size, error) &&
           replacement.Commit(error);
}

bool TRecorderFolder::RewriteLines(const std::string& name, std::int64_t limit,
                                   const std::function<bool(std::string_view line)>& keep, bool& dropped,
                                   std::string& error) const {
    dropped = false;
    TFd source(OpenRegular(fd_, name, O_RDONLY));
    if (source.fd < 0) {
        error = OpenFailure();
        return false;
    }
    const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
    struct stat status {};
    if (::fstat(source.fd, &status) != 0 || status.st_size > limit) {
        error = status.st_size > limit ? tooLarge : Reason(errno);
        return false;
    }
    // Nothing is written until a line goes: up to there the file stays as it is, and a
    // file that keeps every line is not written at all.
    std::unique_ptr<TReplacement> replacement;
    std::uint64_t lineStart = 0;
    // Whether the last line kept ends in a lone "\r": the next kept line must not begin with
    // the "\n" that would join the two into one line.
    bool keptEndsInLoneCr = false;
    const auto take = [&](std::string_view line) {
        const std::uint64_t start = lineStart;
        lineStart += line.size();
        if (keep(WithoutLineEnd(line))) {
            // Only an empty line ends in "\n" alone; after a lone "\r" it could only have
            // come once a line between them went. The line before keeps its "\r" and gets
            // the "\n" of a CR LF, so that both stay lines of their own.
            const bool joins = keptEndsInLoneCr && line.front() == '\n';
            keptEndsInLoneCr = line.back() == '\r';
            if (!replacement) {
                return true;
            }
            return (!joins || replacement->Append("\n", 1, error)) &&
                   replacement->Append(line.data(), line.size(), error);
        }
        dropped = true;
        if (replacement) {
            return true;
        }
        replacement = std::make_unique<TReplacement>(*this, name);
        if (!replacement->Open(error)) {
            return false;
        }
        // Every line before this one stays: they are copied as they stand.
        std::vector<char> copy(static_cast<std::size_t>(std::min<std::uint64_t>(start, kPiece)));
        for (std::uint64_t at = 0; at < start; at += copy.size()) {
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(copy.size(), start - at));
            const ssize_t got = ::pread(source.fd, copy.data(), size, static_cast<off_t>(at));
            if (got != static_cast<ssize_t>(size)) {
                error = got < 0 ? Reason(errno) : "the file shrank while it was read";
                return false;
            }
            if (!replacement->Append(copy.data(), size, error)) {
                return false;
            }
        }
        return true;
    };
    // A line read only in part waits in `partial` for the rest, as does a line ending in
    // "\r" at the end of a piece: its "\n" may begin the next one.
    std::string partial;
    const auto feed = [&](std::string_view rest) {
        while (!rest.empty()) {
            if (!partial.empty() && partial.back() == '\r') {
                if (rest.front() == '\n') {
                    partial += '\n';
                    rest.remove_prefix(1);
                }
                if (!take(partial)) {
                    return false;
                }
                partial.clear();
                continue;
            }
            const std::size_t length = LineLength(rest, true);
            if (length == std::string_view::npos) {
                partial.append(rest);
                break;
            }
            std::string_view line = rest.substr(0, length);
            rest.remove_prefix(length);
            if (!partial.empty()) {
                partial.append(line);
                line = partial;
            }
            if (!take(line)) {
                return false;
            }
            partial.clear();
        }
        return true;
    };
    std::vector<char> piece(kPiece);
    std::int64_t total = 0;
    for (;;) {
        const ssize_t got = ReadSome(source.fd, piece.data(), piece.size(), error);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        total += got;
        if (total > limit) {
            error = tooLarge;
            return false;
        }
        if (!feed(std::string_view(piece.data(), static_cast<std::size_t>(got)))) {
            return false;
        }
    }
    if (!partial.empty() && !take(partial)) {
        return false;
    }
    return !replacement || replacement->Commit(error);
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
