/*
 * Loads trouble-code descriptions from a text into a table with one slot for each possible code,
 * and looks them up. LoadFromFile reads the file and hands its content to LoadFromText, which cuts
 * it into lines, splits each into fields and stores the description at the index CodeToIndex
 * gives. Describe uses the same index, so storing and finding cannot disagree. The table keeps its
 * full size at all times, even before a load or after a failed one.
 */
#include "TObdCodeTexts.h"

#include "RegularFile.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcObdCodes, "zemo.obd.codes")

const std::string kNone;

// The fields of one line by their separators; one delimiter character is dropped at each
// end of each field, whatever it is. False when the line lacks the code or the description.
bool SplitLine(std::string_view line, std::string_view& code, std::string& text) {
    // In 'P0008';'Abc' the first separator is at 7, so the code is the 5 characters from position
    // 1. A separator below 2 would make the unsigned length d - 2 wrap round.
    const std::size_t d = line.find(';');
    if (d == std::string_view::npos || d < 2) {
        return false;
    }
    code = line.substr(1, d - 2);
    const std::size_t f = line.find(';', d + 1);
    if (f == std::string_view::npos || f < d + 3) {
        return false;
    }
    text.assign(line.substr(d + 2, f - d - 3));
    // The extra field needs both its delimiters after the separator; otherwise the length size - f
    // - 3 would wrap round.
    if (f + 3 <= line.size()) {
        const std::string_view extra = line.substr(f + 2, line.size() - f - 3);
        if (!extra.empty()) {
            text.append(", ").append(extra);
        }
    }
    return !text.empty();
}

} // namespace

TObdCodeTexts::TObdCodeTexts() : codeTexts_(kEntries) {}

int TObdCodeTexts::CodeToIndex(std::string_view code) {
    if (code.size() != 5) {
        throw std::invalid_argument("not a trouble code: " + std::string(code));
    }
    int index = 0;
    switch (code[0]) {
    case 'P':
        break;
    case 'C':
        index = 10000;
        break;
    case 'B':
        index = 20000;
        break;
    case 'U':
        index = 30000;
        break;
    default:
        throw std::invalid_argument("not a trouble code: " + std::string(code));
    }
    int number = 0;
    // Four digits reach at most 9999, so a code stays within its letter's block and the highest
    // index, U9999, is 39999, the last slot.
    for (std::size_t i = 1; i < code.size(); ++i) {
        const char digit = code[i];
        if (digit < '0' || digit > '9') {
            throw std::invalid_argument("not a trouble code: " + std::string(code));
        }
        number = number * 10 + (digit - '0');
    }
    return index + number;
}

std::string TObdCodeTexts::FileNameFor(const std::string& languageFilePath) {
    // Only the path is parsed, the file need not exist. The comparison is case-sensitive:
    // "polish.lng" selects the English file.
    const bool polish =
        QFileInfo(QString::fromStdString(languageFilePath)).fileName() == QLatin1String("Polish.lng");
    return polish ? "kodyOBD_pl.txt" : "kodyOBD_en.txt";
}

TObdCodeTexts::TLoadResult TObdCodeTexts::LoadFromText(std::string_view text) {
    // Refilled with empty strings, not cleared, because Describe indexes without a bounds check.
    codeTexts_.assign(kEntries, std::string());
    TLoadResult result;
    result.fileRead = true;
    std::string_view code;
    std::string description;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // CR LF is skipped as one line end, a lone CR or LF as one character. After a last line
        // without an end, start passes the size and the loop stops.
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        if (line.empty()) {
            continue;
        }
        if (!SplitLine(line, code, description)) {
            ++result.unusableLines;
            continue;
        }
        try {
            codeTexts_[static_cast<std::size_t>(CodeToIndex(code))] = description;
            // Counts stored lines, not distinct codes: a code given twice adds 2.
            ++result.entries;
        } catch (const std::invalid_argument&) {
            ++result.unusableLines;
        }
    }
    return result;
}

TObdCodeTexts::TLoadResult TObdCodeTexts::LoadFromFile(const std::string& path) {
    std::string content;
    const TFileRefusal refusal = ReadRegularFile(path, kMaxFileSize, content);
    if (refusal != TFileRefusal::None) {
        // Emptied here too, so that descriptions from an earlier load do not remain after a
        // refused file.
        codeTexts_.assign(kEntries, std::string());
        qCWarning(lcObdCodes, "%s Codes are shown without their descriptions.",
                  DescribeFileRefusal(refusal, path, kMaxFileSize).c_str());
        return {};
    }
    const TLoadResult result = LoadFromText(content);
    if (result.unusableLines > 0) {
        qCWarning(lcObdCodes, "%d lines of the trouble-code descriptions %s give no description.",
                  result.unusableLines, path.c_str());
    }
    return result;
}

const std::string& TObdCodeTexts::Describe(std::string_view code) const {
    try {
        // The reference leads into the table, so a later load changes the text behind it.
        return codeTexts_[static_cast<std::size_t>(CodeToIndex(code))];
    } catch (const std::invalid_argument&) {
        return kNone;
    }
}
