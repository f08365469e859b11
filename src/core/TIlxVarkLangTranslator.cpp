#include "TIlxVarkLangTranslator.h"

#include "RegularFile.h"
#include "TVirtVarkLangTranslator.h"
#include "TextSubstitution.h"

#include <filesystem>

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
    std::string content;
    if (ReadRegularFile(vvLanguageFileName_, TVirtVarkLangTranslator::kMaxFileSize, content) != TFileRefusal::None) {
        lines_.clear();
        fileRead_ = false;
        return;
    }
    lines_ = SplitLines(content);
    for (std::string& line : lines_) {
        ReplaceLineBreakEscapes(line);
    }
    fileRead_ = true;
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
        for (const std::string& line : lines_) {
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
