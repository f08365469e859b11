/*
 * Keeps a template and the text last made from it. Every replacement starts again from the
 * template, so "Row %1" filled with 3 and then 4 gives "Row 3" and "Row 4"; for the same reason a
 * second call undoes what the first one filled in.
 */
#include "TDynamicAnsiString.h"

#include "TextSubstitution.h"

TDynamicAnsiString::TDynamicAnsiString(const std::string& text) : template_(text), current_(text) {}

void TDynamicAnsiString::SetText(const std::string& text) {
    template_ = text;
    current_ = text;
}

const std::string& TDynamicAnsiString::operator=(const std::string& text) {
    SetText(text);
    return current_;
}

const std::string& TDynamicAnsiString::ReplaceWithText(const std::string& pattern, const std::string& value) {
    current_ = template_;
    ReplaceFirst(current_, pattern, value);
    return current_;
}

const std::string& TDynamicAnsiString::ReplaceWithInt(const std::string& pattern, int value) {
    return ReplaceWithText(pattern, std::to_string(value));
}

const std::string& TDynamicAnsiString::ReplaceWithFloat(const std::string& pattern, double value) {
    return ReplaceWithText(pattern, FormatDecimal(value, 0));
}
