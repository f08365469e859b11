/*
 * Encodes values as bytes at a cursor, decodes them again, and moves whole contents to and from
 * files. Typed writes end in PutBytes and typed reads in ReadBuffer; both turn a short transfer
 * into an exception and reach the bytes through the Store that GetStore hands out. The store holds
 * the position, so replacing the store also replaces the cursor. Loading reads a file completely
 * before it installs a fresh MemoryStore. Saving goes through ReplaceFile, which prepares a
 * temporary file and renames it, or falls back to WriteInPlace when the folder accepts no new
 * file.
 */
#include "TSerializacjaDanych.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kReadError = "Stream read error";
const char* const kWriteError = "Stream write error";

// Sizes and positions are 32-bit quantities for every user of the stream.
constexpr std::int64_t kMaxSize = INT_MAX;

[[noreturn]] void ThrowIn(const char* operation) {
    throw Exception(std::string("error! in TSerializacjaDanych::") + operation);
}

QString ToQString(const std::string& path) {
    return QString::fromStdString(path);
}

// The whole file from its start; false with errno on failure.
bool ReadAll(int fd, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint8_t chunk[65536];
    off_t at = 0;
    for (;;) {
        // pread takes an explicit offset, so the descriptor's own position neither matters nor
        // moves. A short read is normal and just advances the offset; only a result of 0 means the
        // end of the file.
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
        at += n;
    }
}

// Makes the file exactly these bytes; false with errno on failure.
bool WriteAllAt(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that stores nothing sets no errno, so EIO is supplied to give the caller a
            // reason to report.
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // Cutting comes last and removes the tail of a longer old file: 4 bytes written over 10 leave
    // bytes 4 to 9 behind until this call.
    return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

// The path is the name the caller asked for, so messages do not show the temporary name. The error
// number is passed in because cleanup calls made before the throw may change errno.
[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error) {
    throw Exception(std::string(what) + " \"" + path + "\". " + std::system_category().message(error));
}

} // namespace

// The store behind a stream in memory. Its position is independent of the vector's size and may
// lie beyond it, which Read and Write each have to allow for.
class TSerializacjaDanych::MemoryStore final : public TSerializacjaDanych::Store {
public:
    explicit MemoryStore(std::vector<std::uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}

    [[nodiscard]] std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    [[nodiscard]] std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override { position_ = position; }

    std::int64_t Read(void* data, std::int64_t count) override {
        // A position beyond the end would make the difference negative; it counts as nothing
        // available, so no pointer past the data is formed.
        const std::int64_t available = std::max<std::int64_t>(0, Size() - position_);
        const std::int64_t n = std::clamp<std::int64_t>(count, 0, available);
        if (n > 0) {
            std::memcpy(data, bytes_.data() + position_, static_cast<std::size_t>(n));
            position_ += n;
        }
        return n;
    }

    std::int64_t Write(const void* data, std::int64_t count) override {
        // A count of zero stores nothing and does not extend the content, even with the position
        // beyond the end. PutBytes still accepts it, since 0 bytes were asked for and 0 written.
        if (count <= 0) {
            return 0;
        }
        // A write is taken whole or not at all; one that would end past kMaxSize changes neither
        // bytes nor position. With size 4, position 6 and count 2, end is 8: bytes 4 and 5 become
        // zero and the data lands in 6 and 7.
        const std::int64_t end = position_ + count;
        if (end > kMaxSize) {
            return 0;
        }
        if (end > Size()) {
            // A write beyond the end fills the gap with zero bytes.
            bytes_.resize(static_cast<std::size_t>(end), 0);
        }
        std::memcpy(bytes_.data() + position_, data, static_cast<std::size_t>(count));
        position_ = end;
        return count;
    }

    [[nodiscard]] std::vector<std::uint8_t> Content() const override { return bytes_; }

    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

TSerializacjaDanych::TSerializacjaDanych() : store_(std::make_unique<MemoryStore>()) {}

TSerializacjaDanych::~TSerializacjaDanych() = default;

// The cast gives nullptr both for a missing store and for one of another kind. The pointer refers
// into the current store and dangles once ReplaceContent or SetStore installs another.
std::vector<std::uint8_t>* TSerializacjaDanych::MemoryContent() {
    auto* memory = dynamic_cast<MemoryStore*>(store_.get());
    return memory != nullptr ? &memory->Bytes() : nullptr;
}

const std::vector<std::uint8_t>* TSerializacjaDanych::MemoryContent() const {
    // The cast only lets both forms share one lookup; nothing is modified, and the result is const
    // again for the caller.
    return const_cast<TSerializacjaDanych*>(this)->MemoryContent();
}

void TSerializacjaDanych::ReplaceContent(std::vector<std::uint8_t> bytes) {
    store_ = std::make_unique<MemoryStore>(std::move(bytes));
}

void TSerializacjaDanych::SetStore(std::unique_ptr<Store> store) {
    store_ = std::move(store);
}

// Const because it does not change which store is held, yet it returns a store that can be
// modified: reads called on it move the position.
TSerializacjaDanych::Store& TSerializacjaDanych::GetStore(const char* operation) const {
    if (store_ == nullptr) {
        ThrowIn(operation);
    }
    return *store_;
}

bool TSerializacjaDanych::IsReadOnlyFile(const std::string& path) {
    const QFileInfo info(ToQString(path));
    // Looks at the owner's write bit alone, not at whether this process could open the file for
    // writing.
    return info.exists() && !info.permission(QFileDevice::WriteOwner);
}

void TSerializacjaDanych::WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The new content goes to a temporary file beside the target, which is renamed over
    // the target only once every byte is on disk: a failure leaves the old file whole.
    // Not QSaveFile: it reports a short write (a full disk, a size limit) as success.
    std::string target = path;
    const QFileInfo info(ToQString(path));
    // A link is resolved first so that the rename replaces the file it points to and the link
    // survives. canonicalFilePath() is empty for a link to nothing; the link's own name then stays
    // the target and the new file takes its place.
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) {
        target = info.canonicalFilePath().toStdString();
    }
    (void)ReplaceFile(path, target, bytes);
}

bool TSerializacjaDanych::ReplaceFileAtName(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                            const TReplaceRules& rules) {
    return ReplaceFile(path, path, bytes, rules);
}

// Must match the name ReplaceFile builds. For "a.set" the head is ".a.set." (7), followed by 8
// digits and ".tmp" (4), so only names of 19 characters go further. That length check keeps the
// later comparisons within the string. Capital hex digits do not match, because "%08x" writes
// small ones.
bool TSerializacjaDanych::IsTemporaryNameFor(const std::string& fileName, const std::string& name) {
    const std::string head = "." + name + ".";
    const std::string tail = ".tmp";
    constexpr std::size_t kDigits = 8;
    if (fileName.size() != head.size() + kDigits + tail.size() ||
        fileName.compare(0, head.size(), head) != 0 ||
        fileName.compare(head.size() + kDigits, tail.size(), tail) != 0) {
        return false;
    }
    return std::all_of(fileName.begin() + static_cast<std::ptrdiff_t>(head.size()),
                       fileName.begin() + static_cast<std::ptrdiff_t>(head.size() + kDigits),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool TSerializacjaDanych::ReplaceFile(const std::string& path, const std::string& target,
                                      const std::vector<std::uint8_t>& bytes, const TReplaceRules& rules) {
    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    std::random_device random;
    std::string temporary;
    int fd = -1;
    // O_EXCL makes the open fail if the name is taken, even by a link, so an existing file is
    // never overwritten. Only that case is worth another random suffix; any other error would
    // repeat and ends the loop.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", random());
        temporary = folder + "." + base + "." + suffix + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, rules.mode.value_or(0666));
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        const int error = errno;
        struct stat existing {};
        // The user may write the file but not its folder: write it in place instead.
        if ((error == EACCES || error == EPERM) && ::lstat(target.c_str(), &existing) == 0 &&
            S_ISREG(existing.st_mode)) {
            // In place there is no finished copy waiting for approval, so the question comes
            // before the first byte of the file is touched.
            if (rules.mayReplace && !rules.mayReplace()) {
                return false;
            }
            WriteInPlace(path, target, bytes, rules.mode);
            return true;
        }
        ThrowFileError("Cannot create file", path, error);
    }
    // Ends the save after the temporary file exists: closes it, removes it and throws. The errno
    // argument is evaluated before close and unlink can overwrite it.
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        ThrowFileError("Cannot write file", path, error);
    };
    struct stat old {};
    // The mode given to open is reduced by the umask; fchmod is not, so the exact bits are set
    // here. Without a rule, the bits of the regular file being replaced are carried over, since
    // the rename would otherwise leave the file with those of the temporary one.
    if (rules.mode) {
        if (::fchmod(fd, *rules.mode) != 0) {
            fail(errno);
        }
    } else if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
               ::fchmod(fd, old.st_mode & 07777) != 0) {
        fail(errno);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            fail(n < 0 ? errno : EIO);
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename does, or a power cut could leave the target's
    // name on incomplete content.
    if (::fsync(fd) != 0) {
        fail(errno);
    }
    // A failed close is also a failed write. It does not go through fail, which would close the
    // descriptor a second time, when its number may already belong to another file.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        ThrowFileError("Cannot write file", path, error);
    }
    if (rules.mayReplace && !rules.mayReplace()) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Both names are in the same folder, so the rename swaps the file in one step and a reader
    // opens either the old content or the new.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        ThrowFileError("Cannot write file", path, error);
    }
    // The rename lives in the folder: until the folder is on disk, a power cut could
    // bring the old file back after the user was told that it was saved.
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        // EINVAL is what a file system answers when it cannot sync a folder, so it is not counted
        // as a failure. Other errors are raised although the rename has already happened: the
        // target then holds the new content, but its survival of a power cut is not assured.
        const bool synced = ::fsync(folderFd) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(folderFd);
        if (!synced) {
            ThrowFileError("Cannot write file", path, error);
        }
    }
    return true;
}

void TSerializacjaDanych::WriteInPlace(const std::string& path, const std::string& target,
                                       const std::vector<std::uint8_t>& bytes, std::optional<mode_t> mode) {
    // Opened for reading too, because the old contents are fetched through the same descriptor.
    // O_NOFOLLOW makes the open fail if a link has taken the place of the regular file seen by
    // lstat.
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        ThrowFileError("Cannot write file", path, errno);
    }
    const auto fail = [&](int error) {
        ::close(fd);
        ThrowFileError("Cannot write file", path, error);
    };
    if (mode && ::fchmod(fd, *mode) != 0) {
        fail(errno);
    }
    // The old contents are kept first, to be put back should the new ones not fit.
    std::vector<std::uint8_t> old;
    if (!ReadAll(fd, old)) {
        fail(errno);
    }
    if (!WriteAllAt(fd, bytes) || ::fsync(fd) != 0) {
        // Saved before the old contents are written back, so the message gives the reason for the
        // first failure.
        const int error = errno;
        if (!WriteAllAt(fd, old) || ::fsync(fd) != 0) {
            ::close(fd);
            throw Exception("Cannot write file \"" + path + "\". " + std::system_category().message(error) +
                            ". Its old contents could not be put back either.");
        }
        fail(error);
    }
    ::close(fd);
}

bool TSerializacjaDanych::SaveToFile(const std::string& path) {
    return SaveMemoryTo(path, true, "SaveToFile");
}

bool TSerializacjaDanych::SaveToFileAtName(const std::string& path) {
    return SaveMemoryTo(path, false, "SaveToFileAtName");
}

// The common part of both saves. Without rules ReplaceFile has nobody to ask, so it returns true
// or throws, and its result can be dropped.
bool TSerializacjaDanych::SaveMemoryTo(const std::string& path, bool followLink, const char* operation) {
    if (IsReadOnlyFile(path)) {
        return false;
    }
    const auto* memory = MemoryContent();
    if (memory == nullptr) {
        ThrowIn(operation);
    }
    if (followLink) {
        WriteWholeFile(path, *memory);
    } else {
        (void)ReplaceFile(path, path, *memory);
    }
    return true;
}

bool TSerializacjaDanych::LoadFromFile(const std::string& path) {
    loadRefusal_ = TFileRefusal::None;
    if (MemoryContent() == nullptr) {
        return false;
    }
    std::string content;
    // The file goes into a separate string first, so a refusal leaves the present content and
    // position untouched. The limit is capped at kMaxSize whatever value was set.
    loadRefusal_ = ReadRegularFile(path, std::min(fileSizeLimit_, kMaxSize), content);
    if (loadRefusal_ != TFileRefusal::None) {
        return false;
    }
    ReplaceContent(std::vector<std::uint8_t>(content.begin(), content.end()));
    return true;
}

int TSerializacjaDanych::GetSize() const {
    return static_cast<int>(GetStore("GetSize").Size());
}

int TSerializacjaDanych::GetRemaining() const {
    const Store& store = GetStore("GetRemaining");
    if (store.Position() > store.Size()) {
        throw Exception("Stream position > size");
    }
    return static_cast<int>(store.Size() - store.Position());
}

int TSerializacjaDanych::GetPosition() const {
    // SetPosition accepts values above INT_MAX; a position of 4000000000 is reported as 2147483647
    // instead of turning negative.
    return static_cast<int>(std::min(GetStore("GetPosition").Position(), kMaxSize));
}

void TSerializacjaDanych::SetPosition(std::uint32_t offset) {
    GetStore("SetPosition").Seek(offset);
}

void TSerializacjaDanych::Clear() {
    auto* memory = MemoryContent();
    if (memory == nullptr) {
        ThrowIn("Clear");
    }
    memory->clear();
    // Emptying the vector does not move the position; left where it was, the next write would
    // first fill the gap with zero bytes.
    store_->Seek(0);
}

void TSerializacjaDanych::Skip(std::int32_t count) {
    Store& store = GetStore("Skip");
    // The sum is made in 64 bits, so it cannot overflow. From position 10, a count of -12 gives -2
    // and raises, leaving the position at 10.
    const std::int64_t target = store.Position() + count;
    if (target < 0) {
        ThrowIn("Skip");
    }
    store.Seek(target);
}

void TSerializacjaDanych::Append(const TSerializacjaDanych& other) {
    // Works on a copy, so a stream can be appended to itself although the write may reallocate its
    // own bytes. Bytes already at the position are overwritten, not shifted.
    const std::vector<std::uint8_t> bytes = other.GetStore("Append").Content();
    PutBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TSerializacjaDanych::PutBytes(const void* data, std::int64_t count) {
    if (count < 0 || GetStore("Write").Write(data, count) != count) {
        throw Exception(kWriteError);
    }
}

void TSerializacjaDanych::WriteByte(std::uint8_t value) {
    PutBytes(&value, 1);
}

void TSerializacjaDanych::WriteDouble(double value) {
    // Shifting the bit pattern gives the same order on every host: 1.0 is 3FF0000000000000 in hex
    // and is stored as 00 00 00 00 00 00 F0 3F.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    PutBytes(bytes, 8);
}

void TSerializacjaDanych::WriteInt32(std::int32_t value) {
    // Unsigned, so negative values shift out as their two's complement bytes: 258 becomes 02 01 00
    // 00 and -1 becomes FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    PutBytes(bytes, 4);
}

void TSerializacjaDanych::WriteString(const std::string& text) {
    if (text.size() > static_cast<std::size_t>(kMaxSize)) {
        throw Exception(kWriteError);
    }
    WriteInt32(static_cast<std::int32_t>(text.size()));
    PutBytes(text.data(), static_cast<std::int64_t>(text.size()));
}

void TSerializacjaDanych::WriteBuffer(const void* data, int count) {
    PutBytes(data, count);
}

void TSerializacjaDanych::WriteChar(char value) {
    WriteBuffer(&value, 1);
}

void TSerializacjaDanych::WriteShortString(const std::string& text, std::uint8_t width) {
    // The length byte could not tell a reader where a longer text ends.
    if (text.size() > 255) {
        ThrowIn("WriteShortString");
    }
    const auto length = static_cast<std::uint8_t>(text.size());
    std::string field(1, static_cast<char>(length));
    field += text;
    // Width is a minimum, not a cut. "abc" with width 5 gives 03, the text and two zero bytes;
    // with width 2 it gives 03 and all three letters.
    if (width > length) {
        field.append(static_cast<std::size_t>(width - length), '\0');
    }
    PutBytes(field.data(), static_cast<std::int64_t>(field.size()));
}

void TSerializacjaDanych::WriteFixedString(const std::string& text, std::uint8_t width) {
    // No length is stored: "abcdef" with width 4 becomes "abcd", and "ab" becomes the two letters
    // and two zero bytes, which ReadFixedString returns as part of the text.
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    PutBytes(field.data(), width);
}

void TSerializacjaDanych::ReadBuffer(void* data, int count) {
    Store& store = GetStore("ReadBuffer");
    // Checked before anything is read, so a request for 4 bytes with 2 left fails without moving
    // the position. Beyond the end the difference is negative, and even a read of 0 bytes fails.
    if (count < 0 || store.Size() - store.Position() < count) {
        throw Exception(kReadError);
    }
    if (store.Read(data, count) != count) {
        throw Exception(kReadError);
    }
}

std::uint8_t TSerializacjaDanych::ReadByte() {
    std::uint8_t value = 0;
    ReadBuffer(&value, 1);
    return value;
}

double TSerializacjaDanych::ReadDouble() {
    std::uint8_t bytes[8];
    ReadBuffer(bytes, 8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | bytes[i];
    }
    return std::bit_cast<double>(bits);
}

std::int32_t TSerializacjaDanych::ReadInt32() {
    std::uint8_t bytes[4];
    ReadBuffer(bytes, 4);
    std::uint32_t bits = 0;
    // Starts at the last byte, the most significant one: 02 01 00 00 builds up 0, 0, 1 and then
    // 258.
    for (int i = 3; i >= 0; --i) {
        bits = (bits << 8) | bytes[i];
    }
    return static_cast<std::int32_t>(bits);
}

std::string TSerializacjaDanych::ReadString() {
    const std::int32_t length = ReadInt32();
    // Tested before the text is allocated, so a damaged length cannot ask for a huge block of
    // memory.
    if (length > 100000) {
        return {};
    }
    if (length < 0) {
        ThrowIn("ReadString");
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    ReadBuffer(text.data(), length);
    return text;
}

char TSerializacjaDanych::ReadChar() {
    char value = 0;
    ReadBuffer(&value, 1);
    return value;
}

std::string TSerializacjaDanych::ReadShortString(std::uint8_t width) {
    // A field cut short by the end of the stream is a truncated file: it fails like any
    // other read past the end, and the position stays where the field began.
    const int start = GetPosition();
    const std::uint8_t length = ReadByte();
    // The field occupies the larger of the two after its length byte. Length 3 with width 5 reads
    // 3 and skips 2; length 7 with width 5 reads 7 and skips none.
    const int rest = std::max<int>(length, width);
    if (GetRemaining() < rest) {
        SetPosition(static_cast<std::uint32_t>(start));
        throw Exception(kReadError);
    }
    std::string text(length, '\0');
    ReadBuffer(text.data(), length);
    Skip(rest - length);
    return text;
}

std::string TSerializacjaDanych::ReadFixedString(std::uint8_t width) {
    // At the end of the stream this gives an empty text without an error, but a position beyond
    // the end makes GetRemaining raise.
    const int count = std::min<int>(width, GetRemaining());
    std::string text(static_cast<std::size_t>(count), '\0');
    ReadBuffer(text.data(), count);
    return text;
}
