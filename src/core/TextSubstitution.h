#pragma once

#include <string>
#include <vector>

/// Replaces the first occurrence of the pattern in the text by the value. Returns false and
/// leaves the text alone when the pattern does not occur (an empty pattern never occurs).
bool ReplaceFirst(std::string& text, const std::string& pattern, const std::string& value);

/// A placeholder and the text that takes its place.
struct TSubstitution {
    std::string placeholder;
    std::string value;
};

/// The template with its placeholders filled, in the order given: each goes into the first
/// occurrence of its placeholder in the template's own text that is still unfilled, so the
/// same placeholder given twice fills its first two occurrences. A value never takes part in a
/// later substitution: a file name holding "%s" stays as it is and the next value still finds
/// its place. A placeholder the template lacks is dropped.
[[nodiscard]] std::string FillTemplate(const std::string& text, const std::vector<TSubstitution>& substitutions);

/// The number with at most maxDecimals decimals and no trailing zeros (the "0.###" family
/// of number formats): halves round away from zero, no group separators, and the decimal
/// separator of the default locale. A value that rounds to zero never shows a minus sign.
[[nodiscard]] std::string FormatDecimal(double value, int maxDecimals);

/// Turns every backslash followed by n into a line break, as the language files and the
/// dialog texts write it.
void ReplaceLineBreakEscapes(std::string& text);
