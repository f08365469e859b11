/*
 * Builds display text with the standard string type and Qt's locale. ReplaceFirst and
 * ReplaceLineBreakEscapes change the caller's string in place, while FillTemplate and
 * FormatDecimal return a new one. The functions share no state and do not call one another, so
 * they can be used in any order.
 */
#include "TextSubstitution.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <utility>

bool ReplaceFirst(std::string& text, const std::string& pattern, const std::string& value) {
    if (pattern.empty()) {
        return false;
    }
    const std::string::size_type at = text.find(pattern);
    if (at == std::string::npos) {
        return false;
    }
    text.replace(at, pattern.size(), value);
    return true;
}

std::string FillTemplate(const std::string& text, const std::vector<TSubstitution>& substitutions) {
    // The text as pieces in order; only pieces of the template are searched.
    struct Piece {
        std::string text;
        bool fromTemplate;
    };
    std::vector<Piece> pieces{{text, true}};
    for (const TSubstitution& substitution : substitutions) {
        if (substitution.placeholder.empty()) {
            continue;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].fromTemplate) {
                continue;
            }
            const std::string::size_type at = pieces[i].text.find(substitution.placeholder);
            if (at == std::string::npos) {
                continue;
            }
            // The tail is copied out before resize cuts it off.
            std::string after = pieces[i].text.substr(at + substitution.placeholder.size());
            pieces[i].text.resize(at);
            // "%s of %s" with "a" and then "b" becomes "", "a", " of %s"; the second round skips
            // "a" and fills the last piece, giving "a of b".
            pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          {Piece{substitution.value, false}, Piece{std::move(after), true}});
            // Without this the loop would go on into the tail just inserted and fill later
            // occurrences too.
            break;
        }
    }
    std::string result;
    for (const Piece& piece : pieces) {
        result += piece.text;
    }
    return result;
}

void ReplaceLineBreakEscapes(std::string& text) {
    // A line break never forms a new escape, so one pass leaves none.
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test keeps a lone backslash at the end of the text as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    text = std::move(result);
}

std::string FormatDecimal(double value, int maxDecimals) {
    // Round halves away from zero ourselves: the C formatting rounds exact halves to even,
    // which would show 12.5 as 12.
    const double scale = std::pow(10.0, maxDecimals);
    const double scaled = value * scale;
    // NaN, infinity or a product that overflows skips the rounding, and the value is formatted as
    // it came.
    if (std::isfinite(scaled)) {
        value = std::round(scaled) / scale;
    }
    if (value == 0.0) {
        value = 0.0; // drops the sign of -0
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', maxDecimals);
    // Without decimals the trailing zeros belong to the whole number: 100 must not become 1.
    if (maxDecimals > 0 && std::isfinite(value)) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero)) {
            text.chop(zero.size());
        }
        if (text.endsWith(locale.decimalPoint())) {
            text.chop(locale.decimalPoint().size());
        }
    }
    return text.toStdString();
}
