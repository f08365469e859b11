#include "TRecordingsList.h"

#include "TRecorderFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QtDebug>

#include <algorithm>
#include <unordered_map>

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string Upper(const std::string& text) {
    return QString::fromStdString(text).toUpper().toStdString();
}

bool IsControl(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
}

/// The digits at the 1-based position, or -1 when they are not all digits.
int FieldAt(const std::string& text, std::size_t position, std::size_t width) {
    if (position - 1 + width > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = position - 1; i < position - 1 + width; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<long long> StrictInteger(const std::string& text) {
    bool ok = false;
    const long long value = QString::fromStdString(text).toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

/// The INFO.LOG of the folder as bytes, nothing when it is missing, not a regular file
/// in the folder, too large or unreadable (`error` then says why, empty when it is missing).
std::optional<QByteArray> ReadIndex(const std::string& folder, std::string& error) {
    const std::string path = WithTrailingSlash(folder) + TRecordingsList::kInfoLog;
    if (!QFile::exists(QString::fromStdString(path))) {
        return std::nullopt;
    }
    if (!IsRegularFileInFolder(path, folder)) {
        error = "not a regular file";
        return std::nullopt;
    }
    QFile file(QString::fromStdString(path));
    if (file.size() > TRecordingsList::kInfoLogLimit) {
        error = "larger than " + std::to_string(TRecordingsList::kInfoLogLimit) + " bytes";
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString().toStdString();
        return std::nullopt;
    }
    return file.readAll();
}

/// The lines of the bytes, each with its own line end.
std::vector<std::string> LinesWithEnds(const QByteArray& bytes) {
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        lines.emplace_back(bytes.constData() + start, static_cast<std::size_t>(end - start));
        start = end;
    }
    return lines;
}

std::string WithoutLineEnd(const std::string& line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pieces

std::vector<std::string> TRecordingsList::SplitText(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t at = text.find(delimiter, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
    return pieces;
}

std::string TRecordingsList::KeyOfName(const std::string& name) {
    // Names without a blank cannot share a key: each such recording would show every event
    // of the others.
    return Trimmed(name.substr(0, name.find(' ')));
}

std::optional<std::string> TRecordingsList::NameFromIndexPath(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (name.empty() || name.find("..") != std::string::npos ||
        std::any_of(name.begin(), name.end(), IsControl)) {
        return std::nullopt;
    }
    return name;
}

std::string TRecordingsList::Printable(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char ch : text) {
        if (!IsControl(ch)) {
            shown += ch;
        }
    }
    return shown;
}

// ---------------------------------------------------------------------------------------------
// Rebuilding

std::vector<std::string> TRecordingsList::ListRecordingFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty()) {
        return files;
    }
    const QDir dir(QString::fromStdString(folder));
    const std::string prefix = WithTrailingSlash(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.osc")},
                                             QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name)) {
        files.push_back(prefix + name.toStdString());
    }
    return files;
}

TZdarzenieRekordu* TRecordingsList::RowEvent(int gridRow) const {
    if (gridRow < 1 || static_cast<std::size_t>(gridRow) > rows_.size()) {
        return nullptr;
    }
    return rows_[static_cast<std::size_t>(gridRow - 1)];
}

void TRecordingsList::ReloadRecordings(bool present, const std::string& folder) {
    rows_.clear();
    records_.clear();
    if (present) {
        for (const std::string& path : ListRecordingFiles(folder)) {
            auto record = std::make_shared<TRekordRejestratora>();
            record->path = path;
            record->name = path.substr(path.find_last_of('/') + 1);
            record->key = KeyOfName(record->name);
            records_.push_back(std::move(record));
        }
        LoadIndex(folder);
    }
    for (const auto& record : records_) {
        record->BuildEventTexts();
    }
    std::stable_sort(records_.begin(), records_.end(), CompareRecordsByStart);
    for (const auto& record : records_) {
        rows_.push_back(record->events.front().get());
        for (std::size_t i = 1; i < record->events.size(); ++i) {
            if (record->events[i]->kind == TZdarzenieRekordu::kMarkKind) {
                rows_.push_back(record->events[i].get());
            }
        }
    }
}

void TRecordingsList::LoadIndex(const std::string& folder) {
    std::string error;
    const std::optional<QByteArray> bytes = ReadIndex(folder, error);
    if (!bytes) {
        if (!error.empty()) {
            qWarning("Recordings index of %s not read: %s", folder.c_str(), error.c_str());
        }
        return;
    }
    // Names and keys in any case: the recorder's file system does not tell them apart.
    std::unordered_map<std::string, bool> files;
    std::unordered_map<std::string, TRekordRejestratora*> byKey;
    for (const auto& record : records_) {
        files.emplace(Upper(record->name), true);
        byKey.emplace(Upper(record->key), record.get());
    }
    const std::vector<std::string> lines = LinesWithEnds(*bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = WithoutLineEnd(lines[i]);
        if (line.empty() || line[0] != '#') {
            continue;
        }
        std::vector<std::string> pieces = SplitText(line, ";");
        if (pieces.size() < 5) {
            continue;
        }
        for (std::string& piece : pieces) {
            piece = Trimmed(piece);
        }
        if (std::any_of(pieces.begin(), pieces.end(),
                        [](const std::string& piece) { return piece.empty(); })) {
            continue;
        }
        const std::string stamp = Trimmed(pieces[0].substr(1));
        const int day = FieldAt(stamp, 1, 2);
        const int month = FieldAt(stamp, 4, 2);
        const int year = FieldAt(stamp, 7, 4);
        const int hour = FieldAt(stamp, 12, 2);
        const int minute = FieldAt(stamp, 15, 2);
        const int second = FieldAt(stamp, 18, 2);
        if (std::min({day, month, year, hour, minute, second}) < 0) {
            continue;
        }
        const std::optional<std::string> name = NameFromIndexPath(pieces[1]);
        if (!name || files.find(Upper(*name)) == files.end()) {
            continue;
        }
        const auto owner = byKey.find(Upper(KeyOfName(*name)));
        if (owner == byKey.end()) {
            continue;
        }
        TDateTime time = 0;
        if (const auto encoded = TryEncodeDateTime(
                year, static_cast<unsigned>(month), static_cast<unsigned>(day), static_cast<unsigned>(hour),
                static_cast<unsigned>(minute), static_cast<unsigned>(second))) {
            time = *encoded;
        } else {
            qWarning("Recordings index line %zu: %s is no date and time", i + 1, Printable(stamp).c_str());
        }
        auto event = std::make_unique<TZdarzenieRekordu>(owner->second);
        event->time = time;
        event->lineIndex = static_cast<std::int32_t>(i);
        if (const std::optional<long long> kind = StrictInteger(pieces[2])) {
            event->kind = static_cast<std::uint8_t>(static_cast<unsigned long long>(*kind) & 0xFFU);
            const std::optional<long long> sample = StrictInteger(pieces[3]);
            if (sample && *sample >= INT32_MIN && *sample <= INT32_MAX) {
                event->sample = static_cast<std::int32_t>(*sample);
            }
        }
        event->timeText = TZdarzenieRekordu::FormatTime(time);
        owner->second->events.push_back(std::move(event));
    }
}

// ---------------------------------------------------------------------------------------------
// Deleting

TRecordingsList::TOutcome TRecordingsList::DeleteRecording(const TRekordRejestratora& record,
                                                           const std::string& folder) const {
    TOutcome outcome;
    outcome.name = record.name;
    const std::string indexPath = WithTrailingSlash(folder) + kInfoLog;
    std::string error;
    const std::optional<QByteArray> bytes = ReadIndex(folder, error);
    if (!error.empty()) {
        return {false, "804", kInfoLog, error};
    }
    if (bytes) {
        const std::string ownKey = Upper(record.key);
        std::string kept;
        bool removed = false;
        for (const std::string& line : LinesWithEnds(*bytes)) {
            bool own = false;
            const std::string text = WithoutLineEnd(line);
            if (!text.empty() && text[0] == '#') {
                const std::vector<std::string> pieces = SplitText(text, ";");
                const std::optional<std::string> name =
                    pieces.size() >= 2 ? NameFromIndexPath(Trimmed(pieces[1])) : std::nullopt;
                own = name && Upper(KeyOfName(*name)) == ownKey;
            }
            removed = removed || own;
            if (!own) {
                kept += line;
            }
        }
        if (removed) {
            QSaveFile file(QString::fromStdString(indexPath));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(kept.data(), static_cast<qint64>(kept.size())) !=
                    static_cast<qint64>(kept.size()) ||
                !file.commit()) {
                return {false, "804", kInfoLog, file.errorString().toStdString()};
            }
        }
    }
    if (!IsRegularFileInFolder(record.path, folder)) {
        return {false, "567_1", record.name, "not a file of the recordings folder"};
    }
    QFile file(QString::fromStdString(record.path));
    if (!file.remove()) {
        return {false, "567_1", record.name, file.errorString().toStdString()};
    }
    return outcome;
}

TRecordingsList::TOutcome TRecordingsList::DeleteAll(const std::string& folder) const {
    TOutcome first;
    const auto fail = [&first](const std::string& name, const std::string& reason) {
        if (first.ok) {
            first = {false, "567_1", name, reason};
        }
    };
    for (const std::string& path : ListRecordingFiles(folder)) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        QFile file(QString::fromStdString(path));
        if (!IsRegularFileInFolder(path, folder)) {
            fail(name, "not a file of the recordings folder");
        } else if (!file.remove()) {
            fail(name, file.errorString().toStdString());
        }
    }
    // The index goes only with all its recordings: a recording left behind keeps its events.
    const std::string indexPath = WithTrailingSlash(folder) + kInfoLog;
    if (first.ok && QFile::exists(QString::fromStdString(indexPath))) {
        QFile index(QString::fromStdString(indexPath));
        if (!IsRegularFileInFolder(indexPath, folder)) {
            fail(kInfoLog, "not a regular file");
        } else if (!index.remove()) {
            fail(kInfoLog, index.errorString().toStdString());
        }
    }
    return first;
}
