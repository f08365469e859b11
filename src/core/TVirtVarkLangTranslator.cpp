#include "TVirtVarkLangTranslator.h"

#include "RegularFile.h"

#include <utility>

TVirtVarkLangTranslator::TVirtVarkLangTranslator(const std::string& fileName) {
    SetFile(fileName);
}

void TVirtVarkLangTranslator::SetFile(const std::string& fileName) {
    fileName_ = fileName;
    reloadNeeded_ = true;
}

void TVirtVarkLangTranslator::ReadFile() {
    fileRead_ = false;
    lines_.clear();
    std::string content;
    if (ReadRegularFile(fileName_, kMaxFileSize, content) != TFileRefusal::None) {
        return;
    }
    // Whole lines of any length: a long text cut into pieces would lose everything after
    // the cut, and the pieces could even be taken for lines of their own.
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
        lines_.push_back(std::move(line));
        start = end + 1;
    }
    fileRead_ = true;
}

std::string TVirtVarkLangTranslator::Translate(const std::string& key) {
    if (reloadNeeded_) {
        reloadNeeded_ = false;
        if (!fileName_.empty()) {
            ReadFile();
        }
    }
    if (fileRead_) {
        const std::string prefix = key + "=";
        for (const std::string& line : lines_) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                return line.substr(line.find('=') + 1);
            }
        }
    }
    return key + " -Err in transl.";
}
