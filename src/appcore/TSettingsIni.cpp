#include "TSettingsIni.h"

#include "TSerializacjaDanych.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <exception>
#include <utility>

#include <sys/stat.h>

namespace {

/// Settings that no file backs. QSettings keeps its keys for a file and, whenever they change,
/// writes that file, taking a lock file beside it; an empty name puts both in the current
/// folder. So the name given is one beneath /dev/null, which is no folder on any system: no
/// file can exist or be made there, so every write fails at once and touches nothing, while
/// the keys stay in memory. Each store gets its own name, as QSettings shares the keys of
/// stores of one name.
std::unique_ptr<QSettings> MemoryOnlySettings() {
    static std::atomic<unsigned> count{0};
    const QString name = QStringLiteral("/dev/null/zemo-settings-%1.ini").arg(count.fetch_add(1) + 1);
    return std::make_unique<QSettings>(name, QSettings::IniFormat);
}

void CopyKeys(const QSettings& from, QSettings& to) {
    const QStringList keys = from.allKeys();
    for (const QString& key : keys) {
        to.setValue(key, from.value(key));
    }
}

/// A file for QSettings' own reader and writer to work on, in a folder of the program's own
/// that goes with it: QSettings reads and writes only files, and locks them.
class TScratchIni {
public:
    TScratchIni() : path_(folder_.isValid() ? folder_.filePath(QStringLiteral("Settings.ini")) : QString()) {}

    [[nodiscard]] bool IsValid() const { return folder_.isValid(); }
    [[nodiscard]] const QString& Path() const { return path_; }
    [[nodiscard]] QString Error() const { return folder_.errorString(); }

private:
    QTemporaryDir folder_;
    QString path_;
};

} // namespace

TSettingsIni::TSettingsIni(std::string path, std::int64_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes), settings_(MemoryOnlySettings()) {
    TRegularFile file = TRegularFile::Open(path_, maxBytes_);
    if (!file.IsOpen()) {
        // No file yet: the first save makes it.
        refusal_ = file.Refusal() == TFileRefusal::Missing ? TFileRefusal::None : file.Refusal();
        refusalError_ = file.Error();
        return;
    }
    std::string content;
    refusal_ = file.ReadAll(content);
    refusalError_ = file.Error();
    if (refusal_ == TFileRefusal::None && !Parse(content)) {
        refusal_ = TFileRefusal::Unreadable;
    }
}

TSettingsIni::~TSettingsIni() = default;

bool TSettingsIni::Parse(const std::string& content) {
    const TScratchIni scratch;
    if (!scratch.IsValid()) {
        return false;
    }
    QFile file(scratch.Path());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(content.data(), static_cast<qint64>(content.size())) !=
            static_cast<qint64>(content.size()) ||
        !file.flush()) {
        return false;
    }
    file.close();
    // A damaged file gives what keys it can, as QSettings reads any ini.
    const QSettings read(scratch.Path(), QSettings::IniFormat);
    if (read.status() == QSettings::AccessError) {
        return false;
    }
    CopyKeys(read, *settings_);
    return true;
}

bool TSettingsIni::Serialize(std::string& content, std::string& error) const {
    content.clear();
    const TScratchIni scratch;
    if (!scratch.IsValid()) {
        error = "No temporary folder for the settings: " + scratch.Error().toStdString() + ".";
        return false;
    }
    {
        QSettings written(scratch.Path(), QSettings::IniFormat);
        CopyKeys(*settings_, written);
        written.sync();
        if (written.status() != QSettings::NoError) {
            error = "The settings could not be put in the ini format.";
            return false;
        }
    }
    QFile file(scratch.Path());
    if (!file.open(QIODevice::ReadOnly)) {
        error = "The settings could not be put in the ini format: " + file.errorString().toStdString() + ".";
        return false;
    }
    const QByteArray bytes = file.readAll();
    content.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool TSettingsIni::Save(std::string& error) {
    if (IsMemoryOnly()) {
        return true;
    }
    // Looked at again before each write: a pipe or a folder put in the file's place since the
    // start is left as it is (a pipe would hold a writer for ever).
    struct stat named {};
    if (::stat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        error = "The settings were not saved: \"" + path_ + "\" is no regular file now.";
        return false;
    }
    std::string content;
    if (!Serialize(content, error)) {
        return false;
    }
    // Written beside the file and renamed over it: the old file stays whole until the new one
    // is on disk, keeps its permission bits, and a link to it stays a link.
    TSerializacjaDanych out;
    out.WriteBuffer(content.data(), static_cast<int>(content.size()));
    try {
        if (!out.SaveToFile(path_)) {
            error = "The settings were not saved: \"" + path_ + "\" is read-only.";
            return false;
        }
    } catch (const std::exception& failure) {
        error = std::string("The settings were not saved. ") + failure.what();
        return false;
    }
    return true;
}
