#include "TVirtVarkLangTranslator.h"

#include <fstream>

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
    std::ifstream in(fileName_, std::ios::binary);
    if (!in.is_open()) {
        return;
    }
    // Whole lines of any length: a long text cut into pieces would lose everything after
    // the cut, and the pieces could even be taken for lines of their own.
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // files written with CR LF breaks
        }
        lines_.push_back(line);
    }
    if (in.bad()) {
        lines_.clear(); // a file that failed half way counts as not read
        return;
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
