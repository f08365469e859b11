#include "TSerializacjaDanychNaPliku.h"

#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/// Reads at the stream's own position with `pread`: the descriptor may be shared with
/// another reader of the same opened file, whose reads must not move this one's place.
class TSerializacjaDanychNaPliku::FileStore final : public TSerializacjaDanych::Store {
public:
    FileStore(int fd, std::int64_t limit) : fd_(fd), limit_(limit) {}
    ~FileStore() override { ::close(fd_); }
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    // A file that grows while it is read is taken no further than the bound it was opened with.
    [[nodiscard]] std::int64_t Size() const override {
        struct stat status {};
        if (::fstat(fd_, &status) != 0) {
            return 0;
        }
        return std::min<std::int64_t>(status.st_size, limit_);
    }
    [[nodiscard]] std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override { position_ = position; }

    std::int64_t Read(void* data, std::int64_t count) override {
        const std::int64_t size = Size();
        if (count <= 0 || position_ >= size) {
            return 0;
        }
        const std::int64_t n = ReadAt(static_cast<char*>(data), std::min(count, size - position_), position_);
        if (n <= 0) {
            return 0;
        }
        position_ += n;
        return n;
    }

    // The file is opened for reading only.
    std::int64_t Write(const void* /*data*/, std::int64_t /*count*/) override { return 0; }

    [[nodiscard]] std::vector<std::uint8_t> Content() const override {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Size()));
        const std::int64_t n =
            ReadAt(reinterpret_cast<char*>(bytes.data()), static_cast<std::int64_t>(bytes.size()), 0);
        bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
        return bytes;
    }

private:
    /// Up to `count` bytes at `offset`; fewer only at the end of the file or on a failure.
    std::int64_t ReadAt(char* data, std::int64_t count, std::int64_t offset) const {
        std::int64_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, data + done, static_cast<std::size_t>(count - done),
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += n;
        }
        return done;
    }

    int fd_;
    std::int64_t limit_;
    std::int64_t position_ = 0;
};

TSerializacjaDanychNaPliku::TSerializacjaDanychNaPliku() {
    SetStore(nullptr);
}

TSerializacjaDanychNaPliku::~TSerializacjaDanychNaPliku() = default;

bool TSerializacjaDanychNaPliku::SaveToFile(const std::string& path) {
    if (IsReadOnlyFile(path)) {
        return false;
    }
    Store& store = GetStore("SaveToFile");
    const std::vector<std::uint8_t> bytes = store.Content();
    WriteWholeFile(path, bytes);
    store.Seek(static_cast<std::int64_t>(bytes.size()));
    return true;
}

std::int64_t TSerializacjaDanychNaPliku::Limit() const {
    return std::min<std::int64_t>(GetFileSizeLimit(), INT_MAX);
}

bool TSerializacjaDanychNaPliku::LoadFromFile(const std::string& path) {
    return LoadFromOpenFile(TRegularFile::Open(path, Limit()));
}

bool TSerializacjaDanychNaPliku::LoadFromOpenFile(const TRegularFile& file) {
    SetLoadRefusal(file.Refusal());
    if (!file.IsOpen()) {
        return false;
    }
    const std::int64_t limit = Limit();
    // Opened by someone else, with a bound of theirs: this stream's own bound holds too.
    struct stat status {};
    if (::fstat(file.Descriptor(), &status) != 0) {
        SetLoadRefusal(TFileRefusal::Unreadable);
        return false;
    }
    if (status.st_size > limit) {
        SetLoadRefusal(TFileRefusal::TooLarge);
        return false;
    }
    const int fd = ::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLoadRefusal(TFileRefusal::Unreadable);
        return false;
    }
    SetStore(std::make_unique<FileStore>(fd, limit));
    return true;
}

void TSerializacjaDanychNaPliku::Clear() {
    ReplaceContent({});
}

void TSerializacjaDanychNaPliku::Close() {
    SetStore(nullptr);
}
