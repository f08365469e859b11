#pragma once

#include "IniText.h"
#include "RegularFile.h"
#include "TCustomIniFile.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

struct stat;

/// The program's settings ini file. Its keys live in memory for the whole run (`Settings`):
/// the file is read once at the start, bounded and without waiting, and written only by
/// `Save`. No scratch file or folder is ever used: the text is read and written in memory.
///
/// The save reads the file again and changes in it only the keys this run changed, so that
/// keys written into it by hand meanwhile stay; the new text goes to a new file renamed over
/// the old one, so the file's place is never waited on, half written or locked. Should another
/// program write the file between that read and the rename, the save reads and merges again.
/// The file is the user's alone (0600), and never larger than the start reads.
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
    /// be read (false). The text is Qt's, or a compact spelling of the same keys where Qt's
    /// would not fit within the bound the start reads. False, with the reason in one English
    /// sentence for the logs, when the file could not be written, when no spelling fits the
    /// bound, or when another program kept writing the file through every try; the old file is
    /// then left as it was and the run keeps its settings.
    [[nodiscard]] bool Save(std::string& error);

    /// How often a save reads and merges the file again when another program wrote it
    /// meanwhile, before it leaves the file to that program.
    static constexpr int kSaveTries = 5;
    /// The file's permission bits: the settings are the user's alone.
    static constexpr mode_t kFileMode = 0600;
    /// Called by a save once the new text is on disk, just before the file is looked at again
    /// and replaced: where tests play another program writing the file meanwhile.
    void SetBeforeReplace(std::function<void()> hook) { beforeReplace_ = std::move(hook); }

private:
    /// What tells one state of the file from another: none when there is no file.
    struct TFileIdentity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};

        [[nodiscard]] bool operator==(const TFileIdentity& other) const;
    };

    /// Reads the file at the name `target`, which is no link, into entries; `identity` is
    /// the file's as it was before the read.
    [[nodiscard]] TFileRefusal ReadFile(const std::string& target, TIniEntries& entries, int& error,
                                        TFileIdentity* identity = nullptr) const;
    [[nodiscard]] static TFileIdentity IdentityOf(const struct stat& file);
    /// The file at the name `target` as it is now.
    [[nodiscard]] static TFileIdentity IdentityAt(const std::string& target);
    /// The text of the keys in the first spelling that fits the bound; false with the reason
    /// when none does.
    [[nodiscard]] bool FittingText(const TIniEntries& entries, QByteArray& text, std::string& error) const;

    std::string path_;
    std::int64_t maxBytes_;
    TFileRefusal refusal_ = TFileRefusal::None;
    int refusalError_ = 0;
    std::string linkRefusal_;
    /// The keys as the file held them when it was read or written last: what this run changed
    /// is what differs from them.
    TIniEntries base_;
    TCustomIniFile settings_;
    std::function<void()> beforeReplace_;
};
