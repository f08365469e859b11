#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The descriptions of the OBD-II trouble codes in one language, indexed by code.
///
/// A description file has one code a line: the code field, ";", the description field and,
/// optionally, ";" and an extra field (a bank or a sensor), each field written between two
/// delimiter characters that are not part of it: 'P0008';'Engine Position System
/// Performance';'Bank 1'. Lines end with CR, LF or CR LF.
class TObdCodeTexts {
public:
    /// Entries of the table: P, C, B and U codes of four decimal digits each.
    static constexpr int kEntries = 40000;
    /// The largest description file that is read: a line for each code at most, each a code
    /// and a sentence well under 200 bytes, so a larger file is no description file.
    static constexpr std::int64_t kMaxFileSize = 8 * 1024 * 1024;

    /// What a load found.
    struct TLoadResult {
        /// The file could be read.
        bool fileRead = false;
        /// Entries stored.
        int entries = 0;
        /// Lines that stored nothing, empty lines not counted.
        int unusableLines = 0;
    };

    TObdCodeTexts();

    /// The index of a code: the letter's base (P 0, C 10000, B 20000, U 30000) plus its four
    /// digits read as a decimal number (P0301 gives 301, U0100 gives 30100). Raises
    /// std::invalid_argument for anything but one of the four letters and four ASCII digits.
    [[nodiscard]] static int CodeToIndex(std::string_view code);

    /// The description file that goes with a language file: the Polish one exactly when the
    /// file-name part of the path is "Polish.lng", the English one otherwise.
    [[nodiscard]] static std::string FileNameFor(const std::string& languageFilePath);

    /// Empties the table and fills it from the text of a description file; a later line with
    /// the same code replaces an earlier one.
    TLoadResult LoadFromText(std::string_view text);
    /// Empties the table and fills it from the file. A file that is missing, unreadable, no
    /// regular file or larger than `kMaxFileSize`, or lines that give no entry, are logged
    /// once (a warning), never shown.
    TLoadResult LoadFromFile(const std::string& path);

    /// The description of the code: the description, followed by ", " and the extra field
    /// when the line had one; empty for a code without an entry or one that is no code.
    [[nodiscard]] const std::string& Describe(std::string_view code) const;

private:
    std::vector<std::string> codeTexts_;
};
