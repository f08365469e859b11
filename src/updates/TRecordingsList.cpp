#include "TRecordingsList.h"

#include <QString>
#include <QtDebug>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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

std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Upper(const std::string& text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
        std::string upper = text;
        for (char& ch : upper) {
            if (ch >= 'a' && ch <= 'z') {
                ch = static_cast<char>(ch - 'a' + 'A');
            }
        }
        return upper;
    }
    return QString::fromStdString(text).toUpper().toStdString();
}

/// The trimmed pieces between the ";" of the line, as SplitText cuts them.
void SplitPieces(std::string_view line, std::vector<std::string_view>& pieces) {
    pieces.clear();
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t at = line.find(';', start);
        const std::size_t stop = at == std::string_view::npos ? line.size() : at;
        pieces.push_back(TrimmedView(line.substr(start, stop - start)));
        start = stop + 1;
    }
}

bool IsControl(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
}

/// The digits at the 1-based position, or -1 when they are not all digits.
int FieldAt(std::string_view text, std::size_t position, std::size_t width) {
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

/// A decimal integer with an optional sign and nothing else; nothing when it does not fit.
std::optional<long long> StrictInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

/// The INFO.LOG of the folder, nothing when it is missing, not a regular file (a link is
/// not followed), too large or unreadable (`error` then says why, empty when it is missing).
std::optional<std::string> ReadIndex(const TRecorderFolder& folder, std::string& error) {
    if (folder.Kind(TRecordingsList::kInfoLog) == TRecorderFolder::TEntry::Missing) {
        return std::nullopt;
    }
    std::string bytes;
    if (!folder.ReadFile(TRecordingsList::kInfoLog, TRecordingsList::kInfoLogLimit, bytes, error)) {
        return std::nullopt;
    }
    return bytes;
}

/// The lines of the bytes, each with its own line end.
std::vector<std::string_view> LinesWithEnds(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string_view WithoutLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

TRecordingsList::TOutcome FolderFailure(const TFolderPlace& folder, TFolderFault fault,
                                        const std::string& where) {
    std::string reason = "the recordings folder cannot be opened";
    if (fault == TFolderFault::Link) {
        reason = where + " is a symbolic link";
    } else if (fault == TFolderFault::OtherFileSystem) {
        reason = where + " lies on another file system";
    }
    return {false, "567_1", folder.Path(), reason};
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

std::vector<std::string> TRecordingsList::ListRecordingFiles(const TFolderPlace& folder) {
    std::vector<std::string> files;
    const std::unique_ptr<TRecorderFolder> opened = TRecorderFolder::Open(folder);
    if (!opened) {
        return files;
    }
    const std::string prefix = folder.Path();
    for (const std::string& name : opened->ListRegularFiles(".osc")) {
        files.push_back(prefix + name);
    }
    return files;
}

bool TRecordingsList::HasRecordings(const TFolderPlace& folder) {
    const std::unique_ptr<TRecorderFolder> opened = TRecorderFolder::Open(folder);
    return opened && (!opened->ListRegularFiles(".osc").empty() ||
                      opened->Kind(kInfoLog) != TRecorderFolder::TEntry::Missing);
}

TZdarzenieRekordu* TRecordingsList::RowEvent(int gridRow) const {
    if (gridRow < 1 || static_cast<std::size_t>(gridRow) > rows_.size()) {
        return nullptr;
    }
    return rows_[static_cast<std::size_t>(gridRow - 1)];
}

void TRecordingsList::ReloadRecordings(bool present, const TFolderPlace& folder) {
    rows_.clear();
    records_.clear();
    const std::unique_ptr<TRecorderFolder> opened = present ? TRecorderFolder::Open(folder) : nullptr;
    if (opened) {
        const std::string prefix = folder.Path();
        for (const std::string& name : opened->ListRegularFiles(".osc")) {
            auto record = std::make_shared<TRekordRejestratora>();
            record->path = prefix + name;
            record->name = name;
            record->key = KeyOfName(record->name);
            records_.push_back(std::move(record));
        }
        LoadIndex(*opened);
    }
    for (const auto& record : records_) {
        record->BuildEventTexts();
    }
    std::stable_sort(records_.begin(), records_.end(), CompareRecordsByStart);
    // Every recording keeps its row; the marks' rows are bounded, or an index near its size
    // limit would hold the list up for seconds.
    std::size_t markRows = 0;
    std::size_t marksLeftOut = 0;
    for (const auto& record : records_) {
        rows_.push_back(record->events.front().get());
        for (std::size_t i = 1; i < record->events.size(); ++i) {
            TZdarzenieRekordu& event = *record->events[i];
            if (event.kind != TZdarzenieRekordu::kMarkKind) {
                continue;
            }
            if (markRows == kMaxMarkRows) {
                ++marksLeftOut;
                continue;
            }
            ++markRows;
            event.timeText = TZdarzenieRekordu::FormatTime(event.time);
            rows_.push_back(&event);
        }
    }
    if (marksLeftOut > 0) {
        qWarning("Recordings list: %zu marks beyond the first %zu are not listed", marksLeftOut,
                 kMaxMarkRows);
    }
}

void TRecordingsList::LoadIndex(const TRecorderFolder& folder) {
    std::string error;
    const std::optional<std::string> bytes = ReadIndex(folder, error);
    if (!bytes) {
        if (!error.empty()) {
            qWarning("Recordings index not read: %s", error.c_str());
        }
        return;
    }
    // Names and keys in any case: the recorder's file system does not tell them apart.
    std::unordered_set<std::string> files;
    std::unordered_map<std::string, TRekordRejestratora*> byKey;
    for (const auto& record : records_) {
        files.insert(Upper(record->name));
        byKey.emplace(Upper(record->key), record.get());
    }
    // An index near its size limit holds a quarter of a million lines: each is taken apart
    // in place, and only the lines of existing recordings cost more than that.
    std::unordered_map<std::string, TRekordRejestratora*> owners;
    std::vector<std::string_view> pieces;
    std::size_t badTimes = 0;
    std::string_view rest(*bytes);
    for (std::size_t i = 0; !rest.empty(); ++i) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = WithoutLineEnd(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line[0] != '#') {
            continue;
        }
        SplitPieces(line, pieces);
        if (pieces.size() < 5 ||
            std::any_of(pieces.begin(), pieces.end(), [](std::string_view piece) { return piece.empty(); })) {
            continue;
        }
        const std::string_view stamp = TrimmedView(pieces[0].substr(1));
        const int day = FieldAt(stamp, 1, 2);
        const int month = FieldAt(stamp, 4, 2);
        const int year = FieldAt(stamp, 7, 4);
        const int hour = FieldAt(stamp, 12, 2);
        const int minute = FieldAt(stamp, 15, 2);
        const int second = FieldAt(stamp, 18, 2);
        if (std::min({day, month, year, hour, minute, second}) < 0) {
            continue;
        }
        // The same few paths come back on line after line.
        std::string path(pieces[1]);
        auto known = owners.find(path);
        if (known == owners.end()) {
            TRekordRejestratora* found = nullptr;
            const std::optional<std::string> name = NameFromIndexPath(path);
            if (name && files.find(Upper(*name)) != files.end()) {
                const auto owner = byKey.find(Upper(KeyOfName(*name)));
                found = owner == byKey.end() ? nullptr : owner->second;
            }
            known = owners.emplace(std::move(path), found).first;
        }
        TRekordRejestratora* const owner = known->second;
        if (owner == nullptr) {
            continue;
        }
        TDateTime time = 0;
        if (const auto encoded = TryEncodeDateTime(
                year, static_cast<unsigned>(month), static_cast<unsigned>(day), static_cast<unsigned>(hour),
                static_cast<unsigned>(minute), static_cast<unsigned>(second))) {
            time = *encoded;
        } else if (++badTimes == 1) {
            qWarning("Recordings index line %zu: %s is no date and time", i + 1,
                     Printable(std::string(stamp)).c_str());
        }
        auto event = std::make_unique<TZdarzenieRekordu>(owner);
        event->time = time;
        event->lineIndex = static_cast<std::int32_t>(i);
        if (const std::optional<long long> kind = StrictInteger(pieces[2])) {
            event->kind = static_cast<std::uint8_t>(static_cast<unsigned long long>(*kind) & 0xFFU);
            const std::optional<long long> sample = StrictInteger(pieces[3]);
            if (sample && *sample >= INT32_MIN && *sample <= INT32_MAX) {
                event->sample = static_cast<std::int32_t>(*sample);
            }
        }
        owner->events.push_back(std::move(event));
    }
    if (badTimes > 1) {
        qWarning("Recordings index: %zu lines in all are no date and time", badTimes);
    }
}

// ---------------------------------------------------------------------------------------------
// Deleting

TRecordingsList::TOutcome TRecordingsList::DeleteRecording(const TRekordRejestratora& record,
                                                           const TFolderPlace& folder) const {
    TOutcome outcome;
    outcome.name = record.name;
    TFolderFault fault = TFolderFault::None;
    std::string where;
    const std::unique_ptr<TRecorderFolder> opened = TRecorderFolder::Open(folder, fault, where);
    if (!opened) {
        TOutcome failure = FolderFailure(folder, fault, where);
        failure.name = record.name;
        return failure;
    }
    std::string error;
    const std::optional<std::string> bytes = ReadIndex(*opened, error);
    if (!error.empty()) {
        return {false, "804", kInfoLog, error};
    }
    if (bytes) {
        const std::string ownKey = Upper(record.key);
        std::string kept;
        bool removed = false;
        for (const std::string_view line : LinesWithEnds(*bytes)) {
            bool own = false;
            const std::string text(WithoutLineEnd(line));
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
        if (removed && !opened->Replace(kInfoLog, reinterpret_cast<const std::uint8_t*>(kept.data()),
                                        kept.size(), error)) {
            return {false, "804", kInfoLog, error};
        }
    }
    if (!opened->Remove(record.name, error)) {
        return {false, "567_1", record.name, error};
    }
    return outcome;
}

TRecordingsList::TOutcome TRecordingsList::DeleteAll(const TFolderPlace& folder) const {
    TFolderFault fault = TFolderFault::None;
    std::string where;
    const std::unique_ptr<TRecorderFolder> opened = TRecorderFolder::Open(folder, fault, where);
    if (!opened) {
        // No folder, nothing to delete; one that is a link is never entered.
        return fault == TFolderFault::Missing ? TOutcome{} : FolderFailure(folder, fault, where);
    }
    TOutcome first;
    const auto fail = [&first](const std::string& name, const std::string& reason) {
        if (first.ok) {
            first = {false, "567_1", name, reason};
        }
    };
    std::string error;
    for (const std::string& name : opened->ListRegularFiles(".osc")) {
        if (!opened->Remove(name, error)) {
            fail(name, error);
        }
    }
    // The index goes only with all its recordings: a recording left behind keeps its events.
    if (first.ok && opened->Kind(kInfoLog) != TRecorderFolder::TEntry::Missing &&
        !opened->Remove(kInfoLog, error)) {
        fail(kInfoLog, error);
    }
    return first;
}
