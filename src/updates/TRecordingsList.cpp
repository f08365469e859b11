#include "TRecordingsList.h"

#include "FileWriteTime.h"
#include "TextLines.h"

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

/// Looks up by a string_view without building a string.
struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename T> using TTextMap = std::unordered_map<std::string, T, TTextHash, std::equal_to<>>;

/// Which recording an index line's path names: the file of that name, or else the one whose
/// name differs only in case (the recorder's file system does not tell them apart); of
/// several such (a folder on a disk that does tell them apart), the first by name. The
/// owner depends on the names alone, never on the order of the records: the list and a
/// deletion give each line to the same recording. The same few paths come back on line
/// after line: each is looked up once.
class TIndexOwners {
public:
    explicit TIndexOwners(const std::vector<std::shared_ptr<TRekordRejestratora>>& records) {
        for (const auto& record : records) {
            byName_.emplace(record->name, record.get());
            const auto [known, added] = byUpperName_.emplace(Upper(record->name), record.get());
            if (!added && record->name < known->second->name) {
                known->second = record.get();
            }
        }
    }

    TRekordRejestratora* OwnerOf(std::string_view path) {
        const auto known = byPath_.find(path);
        if (known != byPath_.end()) {
            return known->second;
        }
        TRekordRejestratora* owner = nullptr;
        if (const std::optional<std::string> name = TRecordingsList::NameFromIndexPath(std::string(path))) {
            const auto exact = byName_.find(*name);
            const auto anyCase = byUpperName_.find(Upper(*name));
            owner = exact != byName_.end()          ? exact->second
                    : anyCase != byUpperName_.end() ? anyCase->second
                                                    : nullptr;
        }
        byPath_.emplace(std::string(path), owner);
        return owner;
    }

private:
    TTextMap<TRekordRejestratora*> byName_;
    TTextMap<TRekordRejestratora*> byUpperName_;
    TTextMap<TRekordRejestratora*> byPath_;
};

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
    return opened &&
           (opened->HasRegularFile(".osc") || opened->Kind(kInfoLog) != TRecorderFolder::TEntry::Missing);
}

TZdarzenieRekordu* TRecordingsList::RowEvent(int gridRow) const {
    if (gridRow < 1 || static_cast<std::size_t>(gridRow) > rows_.size()) {
        return nullptr;
    }
    return rows_[static_cast<std::size_t>(gridRow - 1)];
}

TRecordingsList::TRowPlace TRecordingsList::PlaceOf(const TZdarzenieRekordu& event) {
    return {event.record->name, event.record->stamp, event.lineIndex, event.start};
}

int TRecordingsList::RowOf(const TRowPlace& place) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TZdarzenieRekordu& event = *rows_[i];
        // A recording's own row stays its row when lines before its own left the index; a
        // mark is known by its line.
        if (event.start == place.start && (event.start || event.lineIndex == place.lineIndex) &&
            event.record->stamp == place.stamp && event.record->name == place.name) {
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

void TRecordingsList::ReloadRecordings(bool present, const TFolderPlace& folder) {
    rows_.clear();
    records_.clear();
    const std::unique_ptr<TRecorderFolder> opened = present ? TRecorderFolder::Open(folder) : nullptr;
    if (opened) {
        const std::string prefix = folder.Path();
        // The table of mounts, which says what the system made of a FAT stick's times, is
        // read once for every file listed.
        const TWriteTimes times;
        for (TListedFile& file : opened->ListRegularFileStamps(".osc")) {
            auto record = std::make_shared<TRekordRejestratora>();
            record->path = prefix + file.name;
            record->name = std::move(file.name);
            record->stamp = file.stamp;
            record->lastWrite = times.Reading(file.status);
            records_.push_back(std::move(record));
        }
        AssignKeys();
        LoadIndex(*opened);
    }
    const TDateForm dates = DateForm();
    for (const auto& record : records_) {
        record->BuildEventTexts(dates);
    }
    std::stable_sort(records_.begin(), records_.end(), CompareRecordsByStart);
    BuildRows(dates);
}

void TRecordingsList::AssignKeys() {
    // Keys compare in any case, as names do on the recorder's file system. A folder may hold
    // a hundred thousand recordings: each name is taken apart once.
    struct TKeys {
        std::string shortKey;
        std::string upperKey;
        std::string upperName;
    };
    std::vector<TKeys> keys;
    keys.reserve(records_.size());
    std::unordered_map<std::string_view, int> shortKeys;
    std::unordered_set<std::string_view> names;
    shortKeys.reserve(records_.size());
    names.reserve(records_.size());
    for (const auto& record : records_) {
        std::string shortKey = KeyOfName(record->name);
        std::string upperKey = Upper(shortKey);
        keys.push_back({std::move(shortKey), std::move(upperKey), Upper(record->name)});
    }
    for (const TKeys& key : keys) {
        ++shortKeys[key.upperKey];
        names.insert(key.upperName);
    }
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const TKeys& key = keys[i];
        const bool itsOwn = !key.shortKey.empty() && shortKeys[key.upperKey] == 1 &&
                            (key.upperKey == key.upperName || names.find(key.upperKey) == names.end());
        records_[i]->key = itsOwn ? key.shortKey : records_[i]->name;
    }
}

void TRecordingsList::BuildRows(const TDateForm& dates) {
    // Every recording keeps its row; the marks' rows are bounded, or an index near its size
    // limit would hold the list up for seconds. The newest marks are those kept: the
    // records run from the oldest, each one's events in the order they were written.
    std::size_t marks = 0;
    for (const auto& record : records_) {
        marks += static_cast<std::size_t>(
            std::count_if(record->events.begin() + 1, record->events.end(),
                          [](const auto& event) { return event->kind == TZdarzenieRekordu::kMarkKind; }));
    }
    marksLeftOut_ = marks > kMaxMarkRows ? marks - kMaxMarkRows : 0;
    std::size_t toLeaveOut = marksLeftOut_;
    for (const auto& record : records_) {
        rows_.push_back(record->events.front().get());
        for (std::size_t i = 1; i < record->events.size(); ++i) {
            TZdarzenieRekordu& event = *record->events[i];
            if (event.kind != TZdarzenieRekordu::kMarkKind) {
                continue;
            }
            if (toLeaveOut > 0) {
                --toLeaveOut;
                continue;
            }
            event.timeText = TZdarzenieRekordu::FormatTime(event.time, dates);
            rows_.push_back(&event);
        }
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
    // An index near its size limit holds a quarter of a million lines: each is taken apart
    // in place, and only the lines of existing recordings cost more than that.
    TIndexOwners owners(records_);
    std::vector<std::string_view> pieces;
    std::size_t badTimes = 0;
    std::string_view rest(*bytes);
    for (std::size_t i = 0; !rest.empty(); ++i) {
        const std::size_t length = std::min(LineLength(rest, false), rest.size());
        const std::string_view line = WithoutLineEnd(rest.substr(0, length));
        rest.remove_prefix(length);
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
        TRekordRejestratora* const owner = owners.OwnerOf(pieces[1]);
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
    // Only the file listed goes: under its name there may now stand another (another stick
    // of the same identity, the recording written anew). Nothing is written then. From here
    // on the folder is the one opened, whatever is mounted at its path.
    if (opened->Stamp(record.name) != std::optional<TFileStamp>(record.stamp)) {
        return {false, "567_2", record.name, "not the file listed"};
    }
    std::string error;
    if (opened->Kind(kInfoLog) != TRecorderFolder::TEntry::Missing) {
        // The index may be as large as its limit: it is rewritten line by line. Its other
        // lines stay exactly as the recorder wrote them.
        TIndexOwners owners(records_);
        std::vector<std::string_view> pieces;
        const auto keep = [&](std::string_view line) {
            if (line.empty() || line[0] != '#') {
                return true;
            }
            SplitPieces(line, pieces);
            return pieces.size() < 2 || owners.OwnerOf(pieces[1]) != &record;
        };
        bool dropped = false;
        if (!opened->RewriteLines(kInfoLog, kInfoLogLimit, keep, dropped, error)) {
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
