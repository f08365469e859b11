/*
 * Both functions work on views of the caller's text and copy nothing, so that text must outlive
 * the results.
 */
#include "TextLines.h"

std::size_t LineLength(std::string_view text, bool moreFollows) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        return std::string_view::npos;
    }
    if (text[end] == '\n') {
        return end + 1;
    }
    // "a\r\nb" gives 3, "a\rb" gives 2.
    if (end + 1 < text.size()) {
        return text[end + 1] == '\n' ? end + 2 : end + 1;
    }
    return moreFollows ? std::string_view::npos : end + 1;
}

std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    // Tested after the "\n", so that "\r\n" goes whole.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}
