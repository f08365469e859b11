#pragma once

#include "TRecorderFolder.h"
#include "TRekordRejestratora.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The recordings of the recorder (or of a folder): one record per "*.osc" file with its
/// events from the index INFO.LOG, sorted by start, and the rows the recorder tab shows (a
/// record's first event, then each later event of kind 4, the newest `kMaxMarkRows` of
/// those). An index line belongs to the recording its path names.
class TRecordingsList {
public:
    /// An index larger than this is not the recorder's and is not read.
    static constexpr std::int64_t kInfoLogLimit = 16 * 1024 * 1024;
    static constexpr const char* kInfoLog = "INFO.LOG";
    /// At most this many later marks get a row of their own, the newest; every recording
    /// keeps its row.
    static constexpr std::size_t kMaxMarkRows = 10000;

    /// The outcome of a deletion: the message key and the reason when it failed.
    struct TOutcome {
        bool ok = true;
        std::string key;
        std::string name;
        std::string reason;
    };

    /// The regular "*.osc" files of the folder (the extension in any case), as found, sorted
    /// by name.
    [[nodiscard]] static std::vector<std::string> ListRecordingFiles(const TFolderPlace& folder);
    /// The folder holds a recording or an INFO.LOG.
    [[nodiscard]] static bool HasRecordings(const TFolderPlace& folder);
    /// Rebuilds records and rows from the folder; no records when nothing is present.
    void ReloadRecordings(bool present, const TFolderPlace& folder);

    [[nodiscard]] const std::vector<std::shared_ptr<TRekordRejestratora>>& GetRecords() const {
        return records_;
    }
    [[nodiscard]] const std::vector<TZdarzenieRekordu*>& GetRows() const { return rows_; }
    /// How many of the oldest marks got no row.
    [[nodiscard]] std::size_t GetMarksLeftOut() const { return marksLeftOut_; }
    /// The event shown in the grid row (row 0 is the header), null when there is none.
    [[nodiscard]] TZdarzenieRekordu* RowEvent(int gridRow) const;

    /// What a row stands for, beyond one listing: an event of a file as listed.
    struct TRowPlace {
        std::string name;
        TFileStamp stamp;
        std::int32_t lineIndex = 0;
        bool start = false;
    };
    [[nodiscard]] static TRowPlace PlaceOf(const TZdarzenieRekordu& event);
    /// The grid row of that event of that file as listed, -1 when it has none now.
    [[nodiscard]] int RowOf(const TRowPlace& place) const;

    /// Removes the recording's own lines from INFO.LOG, then its file. The file stays when
    /// the index could not be written. Nothing is written or deleted when the file under the
    /// recording's name is no longer the one listed ("567_2").
    [[nodiscard]] TOutcome DeleteRecording(const TRekordRejestratora& record,
                                           const TFolderPlace& folder) const;
    /// Deletes every recording file of the folder and then, when all went, INFO.LOG; the
    /// first failure is reported, the rest is still tried.
    [[nodiscard]] TOutcome DeleteAll(const TFolderPlace& folder) const;

    // The pieces of an INFO.LOG line.
    [[nodiscard]] static std::vector<std::string> SplitText(const std::string& text,
                                                            const std::string& delimiter);
    /// A recording's short key: its name up to the first blank, or the whole name when it has
    /// no blank. A recording whose short key is empty or not its own alone is keyed by its
    /// whole name: no two recordings share a key.
    [[nodiscard]] static std::string KeyOfName(const std::string& name);
    /// The file name an index path speaks of: the part after the last "/" or "\"; nothing
    /// when it is empty, holds ".." or control characters.
    [[nodiscard]] static std::optional<std::string> NameFromIndexPath(const std::string& path);
    /// The text without its control characters, for showing.
    [[nodiscard]] static std::string Printable(const std::string& text);

private:
    void AssignKeys();
    void LoadIndex(const TRecorderFolder& folder);
    void BuildRows(const TDateForm& dates);

    std::vector<std::shared_ptr<TRekordRejestratora>> records_;
    std::vector<TZdarzenieRekordu*> rows_;
    std::size_t marksLeftOut_ = 0;
};
