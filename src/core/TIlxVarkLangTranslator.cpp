#include "TIlxVarkLangTranslator.h"

#include "RegularFile.h"
#include "TVirtVarkLangTranslator.h"
#include "TextSubstitution.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace {

bool IsExistingFile(const std::string& fileName) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

/// Splits at CR LF, LF or CR; a break at the very end starts no further line.
std::vector<std::string> SplitLines(const std::string& content) {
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
    return lines;
}

/// The lines of a language file read lately, shared by every translator that names it.
struct TReadFile {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::shared_ptr<const std::vector<std::string>> lines;
};

std::mutex& ReadFileLock() {
    static std::mutex lock;
    return lock;
}

/// The language files read lately, the latest last. The language menu reads every language
/// file in turn while the windows read the one in use: kept by name, none is read twice.
std::vector<TReadFile>& ReadFiles() {
    static std::vector<TReadFile> files;
    return files;
}

/// A few more than the language files a program holds.
constexpr std::size_t kReadFilesKept = 8;

std::uint64_t& ReadCount() {
    static std::uint64_t count = 0;
    return count;
}

/// A file changed within a couple of seconds of its reading could change again without its
/// modification time showing it (the time is kept coarsely): such a file is read again.
constexpr std::chrono::seconds kSettledAge{2};

} // namespace

void TIlxVarkLangTranslator::SetLanguageFileName(const std::string& fileName) {
    vvLanguageFileName_ = fileName;
    reloadNeeded_ = true;
}

void TIlxVarkLangTranslator::ReplaceInNextTranslate(const std::string& pattern, const std::string& value) {
    pendingPattern_ = pattern;
    pendingValue_ = value;
}

void TIlxVarkLangTranslator::ReplaceInNextTranslate(const std::string& pattern, int value) {
    pendingPattern_ = pattern;
    pendingValue_ = value;
}

void TIlxVarkLangTranslator::ReplaceInNextTranslate(const std::string& pattern, double value) {
    pendingPattern_ = pattern;
    pendingValue_ = value;
}

void TIlxVarkLangTranslator::LoadFile() {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(vvLanguageFileName_, error);
    const std::filesystem::file_time_type modified =
        error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(vvLanguageFileName_, error);
    const std::lock_guard<std::mutex> guard(ReadFileLock());
    std::vector<TReadFile>& files = ReadFiles();
    const auto known = std::find_if(files.begin(), files.end(),
                                    [this](const TReadFile& file) { return file.path == vvLanguageFileName_; });
    if (known != files.end()) {
        if (!error && known->size == size && known->modified == modified &&
            modified < std::filesystem::file_time_type::clock::now() - kSettledAge) {
            lines_ = known->lines;
            fileRead_ = true;
            return;
        }
        files.erase(known);
    }
    std::string content;
    ++ReadCount();
    if (ReadRegularFile(vvLanguageFileName_, TVirtVarkLangTranslator::kMaxFileSize, content) != TFileRefusal::None) {
        lines_.reset();
        fileRead_ = false;
        return;
    }
    auto lines = std::make_shared<std::vector<std::string>>(SplitLines(content));
    for (std::string& line : *lines) {
        ReplaceLineBreakEscapes(line);
    }
    lines_ = lines;
    fileRead_ = true;
    if (!error) {
        if (files.size() >= kReadFilesKept) {
            files.erase(files.begin());
        }
        files.push_back({vvLanguageFileName_, size, modified, lines_});
    }
}

std::uint64_t TIlxVarkLangTranslator::FilesRead() {
    const std::lock_guard<std::mutex> guard(ReadFileLock());
    return ReadCount();
}

std::string TIlxVarkLangTranslator::PendingValueText() const {
    if (const int* number = std::get_if<int>(&pendingValue_)) {
        return std::to_string(*number);
    }
    if (const double* number = std::get_if<double>(&pendingValue_)) {
        return FormatDecimal(*number, 0);
    }
    return std::get<std::string>(pendingValue_);
}

std::string TIlxVarkLangTranslator::Translate(const std::string& key) {
    if (reloadNeeded_) {
        reloadNeeded_ = false;
        // A language file that has gone missing keeps the texts already shown.
        if (!vvLanguageFileName_.empty() && IsExistingFile(vvLanguageFileName_)) {
            LoadFile();
        }
    }
    std::string result;
    if (!fileRead_) {
        result = key + " -Err in transl.";
    } else {
        const std::string prefix = key + "=";
        result = key + "= -Err in transl.";
        for (const std::string& line : *lines_) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                result = line.substr(line.find('=') + 1);
                if (!pendingPattern_.empty() && !ReplaceFirst(result, pendingPattern_, PendingValueText())) {
                    result.insert(0, PendingValueText());
                }
                break;
            }
        }
    }
    pendingPattern_.clear();
    return result;
}
