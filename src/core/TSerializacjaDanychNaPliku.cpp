#include "TSerializacjaDanychNaPliku.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <memory>

class TSerializacjaDanychNaPliku::FileStore final : public TSerializacjaDanych::Store {
public:
    explicit FileStore(std::unique_ptr<QFile> file) : file_(std::move(file)) {}

    [[nodiscard]] std::int64_t Size() const override { return file_->size(); }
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
    const QString name = QString::fromStdString(path);
    if (!QFileInfo::exists(name)) {
        return false;
    }
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::ReadOnly) || file->size() > INT_MAX) {
        return false;
    }
    SetStore(std::make_unique<FileStore>(std::move(file)));
    return true;
}

void TSerializacjaDanychNaPliku::Clear() {
    ReplaceContent({});
}

void TSerializacjaDanychNaPliku::Close() {
    SetStore(nullptr);
}
