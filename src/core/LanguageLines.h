#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The lines of a language file ("key=text" lines, without their line breaks), with the first
/// line of every key found at once: a window binds a few hundred keys in a file of some
/// thousand lines, and scanning the file for each of them was a good part of a start.
class TLanguageLines {
public:
    explicit TLanguageLines(std::vector<std::string> lines);
    // The index points into the lines themselves.
    TLanguageLines(const TLanguageLines&) = delete;
    TLanguageLines& operator=(const TLanguageLines&) = delete;

    /// The text after the first "=" of the first line that starts with the key and "=";
    /// nothing when no line does.
    [[nodiscard]] std::optional<std::string_view> TextOf(std::string_view key) const;

private:
    std::vector<std::string> lines_;
    /// For each text in front of a line's first "=", the rest of the first line that has it.
    /// A key that itself holds a "=" is looked for line by line.
    std::unordered_map<std::string_view, std::string_view> first_;
};

/// How a file's lines are taken: the windows break lines at CR LF, LF or CR and turn the two
/// characters backslash and n into a line break; the model breaks them at LF alone and drops
/// one CR before it.
enum class TLanguageLineBreaks { Windows, Model };

/// The lines of a language file of at most `maxBytes`, or null when it is no regular file of
/// that size or cannot be read. Every translator that names a file takes its lines from
/// here: a file unchanged on disk (same size and modification time, that time well before it
/// was read) is read once and shared; one changed lately is read at every call.
[[nodiscard]] std::shared_ptr<const TLanguageLines>
ReadLanguageLines(const std::string& path, TLanguageLineBreaks breaks, std::int64_t maxBytes);

/// How many times a language file was read from disk.
[[nodiscard]] std::uint64_t LanguageFilesRead();
