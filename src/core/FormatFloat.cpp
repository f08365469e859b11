/*
 * Formats a number by a pattern, working on strings of decimal digits rather than on the binary
 * value. The pattern is split and parsed into sections, with the latest result kept per thread;
 * the value's sign picks a section, RoundedDigits makes the digits at that section's precision,
 * and Compose puts sign, literals and separator around them. Zero is judged after rounding, so the
 * section may still change once the digits are known.
 */
#include "FormatFloat.h"

#include "DecimalComma.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The program's one number format decides the separator.
const std::string& DecimalSeparator() {
    static const std::string separator = DecimalCommaLocale().decimalPoint().toStdString();
    return separator;
}

struct TSection {
    std::string prefix; // literal text before the first digit placeholder
    std::string suffix; // literal text after it, wherever it stood
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool hasPlaceholder = false;
};

// Returns at least one section, even for an empty format, so FormatFloat can use the first without
// a check. Quotes stay in the text because ParseSection needs them to tell literals from
// placeholders.
std::vector<std::string> SplitSections(const std::string& format) {
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

TSection ParseSection(const std::string& text) {
    TSection section;
    bool afterPoint = false;
    char quote = 0;
    for (char c : text) {
        std::string& literal = section.hasPlaceholder ? section.suffix : section.prefix;
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                literal += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            section.hasPlaceholder = true;
            if (afterPoint) {
                ++section.maxDecimals;
                // minDecimals becomes the place of the last "0", so a "#" before it is shown too:
                // "0.0#" gives 1 and 2, "0.#0" gives 2 and 2.
                section.minDecimals = c == '0' ? section.maxDecimals : section.minDecimals;
            } else if (c == '0') {
                ++section.minIntegerDigits;
            }
        } else if (c == '.') {
            section.hasPlaceholder = true;
            afterPoint = true;
        } else {
            literal += c;
        }
    }
    return section;
}

/// The decimal digits of |value| rounded half away from zero to `decimals` places: the
/// integer digits and the decimal digits. The value is first taken to 15 significant digits,
/// so that 2.675 rounds as the number written, not as its binary neighbour.
void RoundedDigits(double value, int decimals, std::string& integerPart, std::string& fraction) {
    char buffer[64];
    // As printf's "%.14e" writes it, without its look at the locale.
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value),
                                                       std::chars_format::scientific, 14);
    *written.ptr = '\0';
    // buffer: d.dddddddddddddde[+-]xx
    std::string mantissa;
    mantissa += buffer[0];
    // Skips the point at index 1; the 14 decimals end at index 15, "e" is at 16 and the signed
    // exponent starts at 17.
    mantissa.append(buffer + 2, 14);
    const int exponent = std::atoi(buffer + 17);
    // Digits with the decimal point after position `pointAt`.
    int pointAt = exponent + 1;
    // Leading zeros bring the point to the front: 0.05 has exponent -2 and pointAt -1, so one zero
    // is added and the digits start 05.
    if (pointAt < 0) {
        mantissa.insert(0, static_cast<std::size_t>(-pointAt), '0');
        pointAt = 0;
    }
    const int keep = pointAt + decimals;
    std::string digits;
    if (keep < static_cast<int>(mantissa.size())) {
        digits = mantissa.substr(0, static_cast<std::size_t>(std::max(keep, 0)));
        // The first dropped digit alone decides: 2.675 to 2 decimals keeps 267, sees 5 and gives
        // 268, that is 2 and 68.
        bool roundUp = keep >= 0 && mantissa[static_cast<std::size_t>(keep)] >= '5';
        if (roundUp) {
            int i = static_cast<int>(digits.size()) - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                // Each kept digit was 9, or none was kept: 9.996 to 2 decimals turns 999 into
                // 1000, and the moved point gives 10 and 00.
                digits.insert(0, "1");
                ++pointAt;
            }
        }
    } else {
        digits = mantissa + std::string(static_cast<std::size_t>(keep) - mantissa.size(), '0');
    }
    const auto intLength = static_cast<std::size_t>(std::max(pointAt, 0));
    integerPart = digits.substr(0, std::min(intLength, digits.size()));
    fraction = digits.size() > intLength ? digits.substr(intLength) : std::string();
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    const std::size_t firstNonZero = integerPart.find_first_not_of('0');
    // Leading zeros go, which leaves the part empty below 1. IsZero relies on this, and Compose
    // puts back as many as the pattern asks for.
    integerPart = firstNonZero == std::string::npos ? std::string() : integerPart.substr(firstNonZero);
}

bool IsZero(const std::string& integerPart, const std::string& fraction) {
    return integerPart.empty() && fraction.find_first_not_of('0') == std::string::npos;
}

std::string Compose(const TSection& section, const std::string& sign, std::string integerPart,
                    std::string fraction) {
    if (!section.hasPlaceholder) {
        return section.prefix + section.suffix;
    }
    while (static_cast<int>(integerPart.size()) < section.minIntegerDigits) {
        integerPart.insert(0, "0");
    }
    // Drops only zeros past minDecimals: 1.5 by "0.0#" arrives with 50 and shows 1,5. A fraction
    // emptied here takes the separator with it.
    while (static_cast<int>(fraction.size()) > section.minDecimals && !fraction.empty() &&
           fraction.back() == '0') {
        fraction.pop_back();
    }
    std::string text = section.prefix + sign + integerPart;
    if (!fraction.empty()) {
        text += DecimalSeparator();
        text += fraction;
    }
    return text + section.suffix;
}

/// A pattern taken apart into its sections.
struct TPattern {
    std::string format;
    std::vector<std::string> texts;
    std::vector<TSection> sections;
};

/// The pattern taken apart, the last one kept: a label formats every value of its parameter
/// by the same one.
const TPattern& Pattern(const std::string& format) {
    // The returned reference keeps its content until this thread asks for another format.
    thread_local TPattern last;
    // An empty format equals the initial last.format, so without this flag a first call with one
    // would return no sections.
    thread_local bool known = false;
    if (!known || last.format != format) {
        last.format = format;
        last.texts = SplitSections(format);
        last.sections.clear();
        for (const std::string& text : last.texts) {
            last.sections.push_back(ParseSection(text));
        }
        known = true;
    }
    return last;
}

} // namespace

std::string FormatFloat(const std::string& format, double value) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    }
    const TPattern& pattern = Pattern(format);
    const std::vector<std::string>& texts = pattern.texts;
    const std::vector<TSection>& sections = pattern.sections;
    const bool negative = value < 0;
    const bool ownNegative = negative && sections.size() > 1 && !texts[1].empty();
    const TSection& chosen = ownNegative ? sections[1] : sections[0];
    std::string integerPart;
    std::string fraction;
    RoundedDigits(value, chosen.maxDecimals, integerPart, fraction);
    // -0.001 by "0.00" ends up here and shows 0,00 without a minus. A zero section may have other
    // decimals, so its digits are made again.
    if (IsZero(integerPart, fraction)) {
        if (sections.size() > 2 && !texts[2].empty()) {
            const TSection& zero = sections[2];
            RoundedDigits(0.0, zero.maxDecimals, integerPart, fraction);
            return Compose(zero, "", integerPart, fraction);
        }
        return Compose(sections[0], "", integerPart, fraction);
    }
    // A negative section brings its own sign as literal text: -1.5 by "0.00;(0.00)" gives (1,50),
    // by "0.00" alone -1,50.
    return Compose(chosen, negative && !ownNegative ? "-" : "", integerPart, fraction);
}
