#pragma once

#include <cstddef>
#include <string_view>

// Lines of the recorder's text files. Whoever last wrote INFO.LOG (the recorder, an editor on
// another system) chose its line ends: "\r\n", "\n" and a lone "\r" all end a line.

/// The length of the first line of the text with its line end; npos when the text holds no
/// whole line yet: it has no line end, or it ends in "\r" and `moreFollows` says that a "\n"
/// of the same line end may still come.
[[nodiscard]] std::size_t LineLength(std::string_view text, bool moreFollows);
/// The line without the line end it ends with.
[[nodiscard]] std::string_view WithoutLineEnd(std::string_view line);
