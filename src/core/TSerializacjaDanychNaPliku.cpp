#include "TSerializacjaDanychNaPliku.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <memory>

#include <unistd.h>

class TSerializacjaDanychNaPliku::FileStore final : public TSerializacjaDanych::Store {
public:
    FileStore(std::unique_ptr<QFile> file, std::int64_t limit) : file_(std::move(file)), limit_(limit) {}

    // A file that grows while it is read is taken no further than the bound it was opened with.
    [[nodiscard]] std::int64_t Size() const override { return std::min<std::int64_t>(file_->size(), limit_); }
    [[nodiscard]] std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override { position_ = position; }

    std::int64_t Read(void* data, std::int64_t count) override {
        if (count <= 0 || position_ >= Size()) {
            return 0;
        }
        if (file_->pos() != position_ && !file_->seek(position_)) {
            return 0;
        }
        const qint64 n = file_->read(static_cast<char*>(data), count);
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
        const qint64 oldPos = file_->pos();
        qint64 n = 0;
        if (file_->seek(0)) {
            n = file_->read(reinterpret_cast<char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        }
        file_->seek(oldPos);
        bytes.resize(static_cast<std::size_t>(std::max<qint64>(n, 0)));
        return bytes;
    }

private:
    std::unique_ptr<QFile> file_;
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

bool TSerializacjaDanychNaPliku::LoadFromFile(const std::string& path) {
    const std::int64_t limit = std::min<std::int64_t>(GetFileSizeLimit(), INT_MAX);
    TRegularFile opened = TRegularFile::Open(path, limit);
    SetLoadRefusal(opened.Refusal());
    if (!opened.IsOpen()) {
        return false;
    }
    auto file = std::make_unique<QFile>();
    const int fd = opened.Release();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        SetLoadRefusal(TFileRefusal::Unreadable);
        return false;
    }
    SetStore(std::make_unique<FileStore>(std::move(file), limit));
    return true;
}

void TSerializacjaDanychNaPliku::Clear() {
    ReplaceContent({});
}

void TSerializacjaDanychNaPliku::Close() {
    SetStore(nullptr);
}
