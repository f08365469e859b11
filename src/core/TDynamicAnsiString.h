#pragma once

#include <string>

/// A label text with a placeholder, filled afresh from the template on every call, so a
/// number that changes while the label is shown never piles up in the text.
class TDynamicAnsiString {
public:
    TDynamicAnsiString() = default;
    explicit TDynamicAnsiString(const std::string& text);

    /// Makes the text both the template and the current text.
    void SetText(const std::string& text);
    const std::string& operator=(const std::string& text);

    [[nodiscard]] const std::string& GetText() const { return current_; }
    [[nodiscard]] const char* c_str() const { return current_.c_str(); }

    /// The template with the first occurrence of the pattern replaced by the value; this
    /// becomes the current text. A template without the pattern is the text unchanged.
    const std::string& ReplaceWithText(const std::string& pattern, const std::string& value);
    /// As ReplaceWithText, with the integer in decimal.
    const std::string& ReplaceWithInt(const std::string& pattern, int value);
    /// As ReplaceWithText, with the number rounded to a whole number.
    const std::string& ReplaceWithFloat(const std::string& pattern, double value);

private:
    std::string template_;
    std::string current_;
};
