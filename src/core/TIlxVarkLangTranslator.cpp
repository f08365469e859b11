/*
 * Looks up texts by key in a language file that is read only when needed. SetLanguageFileName just
 * marks the file for reading; the next Translate loads the lines, finds the text and puts in the
 * pending value. The ReplaceInNextTranslate overloads share a single pattern and value, so the
 * last call before Translate wins.
 */
#include "TIlxVarkLangTranslator.h"

#include "TVirtVarkLangTranslator.h"
#include "TextSubstitution.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace {

bool IsExistingFile(const std::string& fileName) {
    std::error_code error;
    // With the error argument, a file system failure is reported there instead of thrown, and
    // counts as no file.
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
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
    lines_ = ReadLanguageLines(vvLanguageFileName_, TLanguageLineBreaks::Windows,
                               TVirtVarkLangTranslator::kMaxFileSize);
}

std::uint64_t TIlxVarkLangTranslator::FilesRead() {
    return LanguageFilesRead();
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
        // Lowered whether or not the file exists, so a missing file is looked for once per
        // SetLanguageFileName and not at every Translate.
        reloadNeeded_ = false;
        // A language file that has gone missing keeps the texts already shown.
        if (!vvLanguageFileName_.empty() && IsExistingFile(vvLanguageFileName_)) {
            LoadFile();
        }
    }
    std::string result;
    if (!lines_) {
        result = key + " -Err in transl.";
    } else if (const std::optional<std::string_view> text = lines_->TextOf(key)) {
        result = *text;
        // With pattern "%d" and value 5, "Row %d" becomes "Row 5", while "Row" becomes "5Row",
        // with no blank between.
        if (!pendingPattern_.empty() && !ReplaceFirst(result, pendingPattern_, PendingValueText())) {
            result.insert(0, PendingValueText());
        }
    } else {
        result = key + "= -Err in transl.";
    }
    // An empty pattern means nothing is pending, so the value may stay. This also runs when the
    // key was not found: the replacement is used up either way.
    pendingPattern_.clear();
    return result;
}
