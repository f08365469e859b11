#pragma once

#include "IniText.h"
#include "RegularFile.h"
#include "TCustomIniFile.h"

#include <cstdint>
#include <string>
#include <vector>

/// The program's settings ini file. Its keys live in memory for the whole run (`Settings`):
/// the file is read once at the start, bounded and without waiting, and written only by
/// `Save`. No scratch file or folder is ever used: the text is read and written in memory.
///
/// The save reads the file again and changes in it only the keys this run changed, so that
/// keys written into it by hand meanwhile stay; the new text goes to a new file renamed over
/// the old one, so the file's place is never waited on, half written or locked.
///
/// A name that leads to no regular file (a pipe, a folder, a device) or to a file too large for
/// an ini is neither read nor written, nor is a link at the name that someone else could have
/// put there: the settings then last for this run only, and nothing of them reaches any file.
class TSettingsIni {
public:
    TSettingsIni(std::string path, std::int64_t maxBytes);
    TSettingsIni(const TSettingsIni&) = delete;
    TSettingsIni& operator=(const TSettingsIni&) = delete;

    /// The keys, read and changed by the windows. They reach no file until `Save`.
    [[nodiscard]] TCustomIniFile& Settings() { return settings_; }
    /// Why the file was not taken at the start: `None` when it was read or did not exist yet.
    [[nodiscard]] TFileRefusal Refusal() const { return refusal_; }
    /// The system's error number behind an `Unreadable` refusal.
    [[nodiscard]] int RefusalError() const { return refusalError_; }
    /// Why a link at the file's name is not followed, in one English sentence for the logs;
    /// empty when there is no such link or it is followed. A link is followed only when it
    /// and the folder it lies in are the user's own and nobody else may write that folder.
    [[nodiscard]] const std::string& LinkRefusal() const { return linkRefusal_; }
    /// Whether `Save` leaves the file alone: it was refused at the start.
    [[nodiscard]] bool IsMemoryOnly() const {
        return refusal_ != TFileRefusal::None || !linkRefusal_.empty();
    }

    /// Removes the temporary files of this program's own that a save cut short (a crash, a
    /// power cut) left beside the file, and gives their names. Only while no other copy of the
    /// program can be saving: a save under way has one too.
    std::vector<std::string> RemoveStaleSaves();

    /// Writes the keys this run changed (set, changed or removed) into the file as it is now,
    /// replacing it whole. Nothing is written while the settings are kept in memory only
    /// (true), nor when something other than a regular file, or a link someone else could
    /// have put there, has taken the file's place meanwhile, nor when the file can no longer
    /// be read (false). False, with the reason in one English sentence for the logs, when the
    /// file could not be written; the old file is then left as it was.
    [[nodiscard]] bool Save(std::string& error);

private:
    /// Reads the file at the name `target`, which is no link, into entries.
    [[nodiscard]] TFileRefusal ReadFile(const std::string& target, TIniEntries& entries, int& error) const;

    std::string path_;
    std::int64_t maxBytes_;
    TFileRefusal refusal_ = TFileRefusal::None;
    int refusalError_ = 0;
    std::string linkRefusal_;
    /// The keys as the file held them when it was read or written last: what this run changed
    /// is what differs from them.
    TIniEntries base_;
    TCustomIniFile settings_;
};
