/*
 * Looks up texts by key in a language file that is read lazily: SetFile only marks a reload, and
 * the next Translate carries it out.
 */
#include "TVirtVarkLangTranslator.h"

#include <optional>
#include <string_view>

TVirtVarkLangTranslator::TVirtVarkLangTranslator(const std::string& fileName) {
    SetFile(fileName);
}

void TVirtVarkLangTranslator::SetFile(const std::string& fileName) {
    fileName_ = fileName;
    reloadNeeded_ = true;
}

std::string TVirtVarkLangTranslator::Translate(const std::string& key) {
    if (reloadNeeded_) {
        // Cleared before the read, so a file that cannot be read is not tried again until the next
        // SetFile.
        reloadNeeded_ = false;
        if (!fileName_.empty()) {
            lines_ = ReadLanguageLines(fileName_, TLanguageLineBreaks::Model, kMaxFileSize);
        }
    }
    if (lines_) {
        if (const std::optional<std::string_view> text = lines_->TextOf(key)) {
            return std::string(*text);
        }
    }
    return key + " -Err in transl.";
}
