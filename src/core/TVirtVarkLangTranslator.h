#pragma once

#include "LanguageLines.h"

#include <cstdint>
#include <memory>
#include <string>

/// The controller model's lookup of text keys in a language file ("key=text" lines). The
/// file is read on the first translation after its name was set, so naming a file is cheap.
class TVirtVarkLangTranslator {
public:
    explicit TVirtVarkLangTranslator(const std::string& fileName);

    /// The largest language file that is read. A language file holds a line for each of a few
    /// thousand keys: some hundred kilobytes at most, so a larger file is no language file.
    static constexpr std::int64_t kMaxFileSize = 1024 * 1024;

    /// Names the language file; the next Translate takes its lines, even when the name is the
    /// same as before, and reads it again when it changed on disk since it was last read (the
    /// windows' translators share the reading rule). An empty name keeps the texts already
    /// read.
    void SetFile(const std::string& fileName);
    [[nodiscard]] const std::string& GetFile() const { return fileName_; }

    /// The text after the first "=" of the first line that starts with the key and "=". A key
    /// that is missing, or a file that could not be read, gives the key followed by
    /// " -Err in transl.", so the gap shows on screen where it occurs. Anything but a regular
    /// file of at most `kMaxFileSize` counts as a file that could not be read.
    [[nodiscard]] std::string Translate(const std::string& key);

private:
    std::shared_ptr<const TLanguageLines> lines_; // null while no file was read
    std::string fileName_;
    bool reloadNeeded_ = true;
};
