#pragma once

#include <string>

/// Replaces the first occurrence of the pattern in the text by the value. Returns false and
/// leaves the text alone when the pattern does not occur (an empty pattern never occurs).
bool ReplaceFirst(std::string& text, const std::string& pattern, const std::string& value);

/// The number with at most maxDecimals decimals and no trailing zeros (the "0.###" family
/// of number formats): halves round away from zero, no group separators, and the decimal
/// separator of the default locale. A value that rounds to zero never shows a minus sign.
[[nodiscard]] std::string FormatDecimal(double value, int maxDecimals);

/// Turns every backslash followed by n into a line break, as the language files and the
/// dialog texts write it.
void ReplaceLineBreakEscapes(std::string& text);
