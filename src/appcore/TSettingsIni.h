#pragma once

#include "RegularFile.h"

#include <cstdint>
#include <memory>
#include <string>

class QSettings;

/// The program's settings ini file. Its keys live in memory for the whole run: the file is read
/// once, bounded and without waiting, and written only by `Save`, through a new file renamed over
/// the old one, so the file's place is never waited on, half written or locked.
///
/// A name that leads to no regular file (a pipe, a folder, a device) or to a file too large for
/// an ini is neither read nor written: the settings then last for this run only, and nothing
/// of them reaches any file.
class TSettingsIni {
public:
    TSettingsIni(std::string path, std::int64_t maxBytes);
    ~TSettingsIni();
    TSettingsIni(const TSettingsIni&) = delete;
    TSettingsIni& operator=(const TSettingsIni&) = delete;

    /// The keys, read and changed by the windows. They reach no file until `Save`.
    [[nodiscard]] QSettings& Settings() { return *settings_; }
    /// Why the file was not taken at the start: `None` when it was read or did not exist yet.
    [[nodiscard]] TFileRefusal Refusal() const { return refusal_; }
    /// The system's error number behind an `Unreadable` refusal.
    [[nodiscard]] int RefusalError() const { return refusalError_; }
    /// Whether `Save` leaves the file alone: it was refused at the start.
    [[nodiscard]] bool IsMemoryOnly() const { return refusal_ != TFileRefusal::None; }

    /// Writes every key to the file, replacing it whole. Nothing is written while the settings
    /// are kept in memory only (true), nor when something other than a regular file has taken
    /// the file's place meanwhile (false). False, with the reason in one English sentence for
    /// the logs, when the file could not be written; the old file is then left as it was.
    [[nodiscard]] bool Save(std::string& error);

private:
    /// The keys in the ini format, as they would be written.
    [[nodiscard]] bool Serialize(std::string& content, std::string& error) const;
    /// Takes the keys of an ini text; false when the text could not be turned into keys.
    [[nodiscard]] bool Parse(const std::string& content);

    std::string path_;
    std::int64_t maxBytes_;
    TFileRefusal refusal_ = TFileRefusal::None;
    int refusalError_ = 0;
    std::unique_ptr<QSettings> settings_;
};
