#include "LanguageLines.h"

#include "RegularFile.h"
#include "TextSubstitution.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <utility>

TLanguageLines::TLanguageLines(std::vector<std::string> lines) : lines_(std::move(lines)) {
    first_.reserve(lines_.size());
    for (const std::string& line : lines_) {
        const std::string::size_type equals = line.find('=');
        if (equals != std::string::npos) {
            const std::string_view whole(line);
            // The first line of a key wins.
            (void)first_.try_emplace(whole.substr(0, equals), whole.substr(equals + 1));
        }
    }
}

std::optional<std::string_view> TLanguageLines::TextOf(std::string_view key) const {
    if (key.find('=') == std::string_view::npos) {
        // A line starts with the key and "=" exactly when its text before its first "=" is
        // the key.
        const auto found = first_.find(key);
        if (found == first_.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    for (const std::string& line : lines_) {
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
            return std::string_view(line).substr(line.find('=') + 1);
        }
    }
    return std::nullopt;
}

namespace {

/// Splits at CR LF, LF or CR; a break at the very end starts no further line.
std::vector<std::string> SplitAtEveryBreak(const std::string& content) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < content.size()) {
        const std::string::size_type end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
        if (content[end] == '\r' && start < content.size() && content[start] == '\n') {
            ++start;
        }
    }
    for (std::string& line : lines) {
        ReplaceLineBreakEscapes(line);
    }
    return lines;
}

/// Splits at LF, dropping one CR in front of it. Whole lines of any length: a long text cut
/// into pieces would lose everything after the cut, and the pieces could even be taken for
/// lines of their own.
std::vector<std::string> SplitAtLineFeeds(const std::string& content) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < content.size()) {
        std::string::size_type end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // files written with CR LF breaks
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

struct TReadFile {
    std::string path;
    TLanguageLineBreaks breaks = TLanguageLineBreaks::Windows;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    /// The file as read, for its lines taken the other way.
    std::shared_ptr<const std::string> content;
    std::shared_ptr<const TLanguageLines> lines;
};

std::mutex& ReadFileLock() {
    static std::mutex lock;
    return lock;
}

/// The language files read lately, the latest last, each as the windows or the model take
/// it. The language menu reads every language file in turn while the windows and the model
/// read the one in use: kept by name, none is read twice.
std::vector<TReadFile>& ReadFiles() {
    static std::vector<TReadFile> files;
    return files;
}

/// A few more than the language files a program holds, each as the windows and the model
/// take it.
constexpr std::size_t kReadFilesKept = 12;

std::uint64_t& ReadCount() {
    static std::uint64_t count = 0;
    return count;
}

/// A file changed within a couple of seconds of its reading could change again without its
/// modification time showing it (the time is kept coarsely): such a file is read again.
constexpr std::chrono::seconds kSettledAge{2};

} // namespace

std::shared_ptr<const TLanguageLines> ReadLanguageLines(const std::string& path, TLanguageLineBreaks breaks,
                                                        std::int64_t maxBytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::filesystem::file_time_type modified =
        error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, error);
    const auto unchanged = [&](const TReadFile& file) {
        return !error && file.path == path && file.size == size && file.modified == modified &&
               modified < std::filesystem::file_time_type::clock::now() - kSettledAge;
    };
    const std::lock_guard<std::mutex> guard(ReadFileLock());
    std::vector<TReadFile>& files = ReadFiles();
    const auto known = std::find_if(files.begin(), files.end(), [&](const TReadFile& file) {
        return file.path == path && file.breaks == breaks;
    });
    if (known != files.end()) {
        if (unchanged(*known)) {
            return known->lines;
        }
        files.erase(known);
    }
    std::shared_ptr<const std::string> content;
    if (const auto other = std::find_if(files.begin(), files.end(), unchanged); other != files.end()) {
        content = other->content;
    } else {
        std::string read;
        ++ReadCount();
        if (ReadRegularFile(path, maxBytes, read) != TFileRefusal::None) {
            return nullptr;
        }
        content = std::make_shared<const std::string>(std::move(read));
    }
    auto lines = std::make_shared<const TLanguageLines>(
        breaks == TLanguageLineBreaks::Windows ? SplitAtEveryBreak(*content) : SplitAtLineFeeds(*content));
    if (!error) {
        if (files.size() >= kReadFilesKept) {
            files.erase(files.begin());
        }
        files.push_back({path, breaks, size, modified, content, lines});
    }
    return lines;
}

std::uint64_t LanguageFilesRead() {
    const std::lock_guard<std::mutex> guard(ReadFileLock());
    return ReadCount();
}
