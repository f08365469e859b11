#pragma once

#include "LanguageLines.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

/// The windows' lookup of text keys in a language file ("key=text" lines). Unlike the
/// model's translator it turns the two characters backslash and n into a line break, keeps
/// the previous texts when the named file does not exist, and can put one value into the
/// next translated text.
class TIlxVarkLangTranslator {
public:
    TIlxVarkLangTranslator() = default;

    /// Names the language file; it is read by the next Translate, even when the name is the
    /// same as before. Every window has a translator of its own and they all name the same
    /// file: the lines of a file unchanged on disk (same size and modification time, that
    /// time well before it was read) are read once and shared.
    void SetLanguageFileName(const std::string& fileName);
    [[nodiscard]] const std::string& GetLanguageFileName() const { return vvLanguageFileName_; }

    /// The text after the first "=" of the first line that starts with the key and "=", with
    /// a pending replacement applied. A key missing from a read file gives the key, "=" and
    /// " -Err in transl."; without a read file, the key followed by " -Err in transl.".
    [[nodiscard]] std::string Translate(const std::string& key);

    /// The next Translate, and only that one, replaces the first occurrence of the pattern in
    /// the found text by the value, or puts the value in front of a text without the pattern.
    /// A number is shown as a whole number. Replaces whatever was pending before; an empty
    /// pattern leaves nothing pending.
    void ReplaceInNextTranslate(const std::string& pattern, const std::string& value);
    void ReplaceInNextTranslate(const std::string& pattern, int value);
    void ReplaceInNextTranslate(const std::string& pattern, double value);

    /// How many times a language file was read from disk by any translator.
    [[nodiscard]] static std::uint64_t FilesRead();

private:
    void LoadFile();
    [[nodiscard]] std::string PendingValueText() const;

    std::string vvLanguageFileName_;
    std::shared_ptr<const TLanguageLines> lines_; // null while no file was read
    bool reloadNeeded_ = true;
    std::string pendingPattern_;
    std::variant<std::string, int, double> pendingValue_;
};
