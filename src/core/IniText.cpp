#include "IniText.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Characters

int HexDigit(char16_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int OctalDigit(char c) {
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

char UpperHex(unsigned digit) {
    return "0123456789ABCDEF"[digit & 0xF];
}

void AppendLowerHex(QByteArray& out, unsigned value) {
    out += QByteArray::number(value, 16);
}

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ---------------------------------------------------------------------------------------------
// Names of keys and sections: letters, digits and "_-." as they are, "/" as "\", any other
// character as %XX, or %UXXXX beyond Latin-1.

QByteArray EscapedName(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += UpperHex(c >> 4U);
            out += UpperHex(c);
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += UpperHex(static_cast<unsigned>(c) >> static_cast<unsigned>(shift));
            }
        }
    }
    return out;
}

QString UnescapedName(QByteArrayView bytes) {
    const QString text = QString::fromUtf8(bytes);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != '%' || i == text.size() - 1) {
            out += QChar(c);
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (text.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= text.size();
        unsigned code = 0;
        for (qsizetype k = 0; ok && k < digits; ++k) {
            const int digit = HexDigit(text.at(first + k).unicode());
            ok = digit >= 0;
            code = code * 16 + static_cast<unsigned>(digit);
        }
        if (!ok) {
            // Not an escape after all: the "%" stands for itself.
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(static_cast<char16_t>(code));
        i = first + digits;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Values

// The typed forms of Qt's ini values, whose content is binary and stays out of UTF-8.
bool IsBinaryForm(const QString& text) {
    return text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
           text.startsWith(QLatin1String("@DateTime("));
}

bool IsTypedForm(const QString& text) {
    if (text == QLatin1String("@Invalid()")) {
        return true;
    }
    if (!text.endsWith(QLatin1Char(')'))) {
        return false;
    }
    for (const char* form :
         {"@ByteArray(", "@String(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
        if (text.startsWith(QLatin1String(form))) {
            return true;
        }
    }
    return false;
}

/// A value's text before escaping: a text starting with "@" gets a second one, and a text
/// holding a NUL character is written in its own typed form.
QString TextOfString(const QString& text) {
    if (text.contains(QChar::Null)) {
        return QStringLiteral("@String(") + text + QLatin1Char(')');
    }
    if (text.startsWith(QLatin1Char('@'))) {
        return QLatin1Char('@') + text;
    }
    return text;
}

QString Latin1Form(const char* form, const QByteArray& bytes) {
    return QLatin1String(form) + QString::fromLatin1(bytes) + QLatin1Char(')');
}

QString TextOfVariant(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return Latin1Form("@ByteArray(", value.toByteArray());
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double:
        return TextOfString(value.toString());
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default:
        break;
    }
    const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
    }
    return Latin1Form(dateTime ? "@DateTime(" : "@Variant(", bytes);
}

/// The letter of a control character's escape ("\n"), 0 for one that has none.
char EscapeLetter(char16_t c) {
    static constexpr std::array<std::pair<char16_t, char>, 8> kLetters = {{{0, '0'},
                                                                           {'\a', 'a'},
                                                                           {'\b', 'b'},
                                                                           {'\f', 'f'},
                                                                           {'\n', 'n'},
                                                                           {'\r', 'r'},
                                                                           {'\t', 't'},
                                                                           {'\v', 'v'}}};
    for (const auto& [control, letter] : kLetters) {
        if (c == control) {
            return letter;
        }
    }
    return 0;
}

/// Whether the character at `at` is half of a surrogate pair that has no other half there,
/// which UTF-8 cannot carry.
bool IsLoneSurrogate(QStringView text, qsizetype at) {
    const QChar c = text.at(at);
    if (c.isHighSurrogate()) {
        return at + 1 >= text.size() || !text.at(at + 1).isLowSurrogate();
    }
    return c.isLowSurrogate() && (at == 0 || !text.at(at - 1).isHighSurrogate());
}

/// The text escaped for the file. In Qt's spelling: control characters, quotes and
/// backslashes as escapes, and the whole in quotes when it holds ";", "," or "=" or begins or
/// ends with a space. In the compact one only what the reader would take otherwise is escaped
/// (quotes, backslashes, line ends) and the whole is quoted only for ";", "," or a space or tab
/// at either end. A lone half of a surrogate pair and a byte-order mark are numeric escapes in
/// both.
void AppendEscaped(const QString& text, QByteArray& out, TIniSpelling spelling) {
    const bool compact = spelling == TIniSpelling::Compact;
    const bool binary = !compact && IsBinaryForm(text);
    const qsizetype start = out.size();
    bool quote = false;
    // After a numeric escape a hex digit would be read as part of it: it is escaped too.
    bool escapeHexDigit = false;
    const auto numericEscape = [&](char16_t c) {
        out += "\\x";
        AppendLowerHex(out, c);
        escapeHexDigit = true;
    };
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar qc = text.at(at);
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || (c == '=' && !compact)) {
            quote = true;
        }
        if (escapeHexDigit && HexDigit(c) >= 0) {
            numericEscape(c);
            continue;
        }
        escapeHexDigit = false;
        // A byte-order mark first in what the reader decodes of a value is dropped by it.
        if (IsLoneSurrogate(text, at) || c == 0xFEFF) {
            numericEscape(c);
            continue;
        }
        // The compact spelling escapes only the line ends, which would end the line.
        if (const char letter = EscapeLetter(c); letter != 0 && (!compact || c == '\n' || c == '\r')) {
            out += '\\';
            out += letter;
            // "\0" followed by an octal digit would be read as one escape.
            escapeHexDigit = c == 0;
            continue;
        }
        switch (c) {
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(c);
            break;
        default:
            if (!compact && (c <= 0x1F || (c >= 0x7F && binary))) {
                numericEscape(c);
            } else if (binary) {
                out += static_cast<char>(c);
            } else if (qc.isHighSurrogate()) {
                out += QByteArray(toUtf8(QStringView(text).sliced(at, 2)));
                ++at;
            } else {
                out += QByteArray(toUtf8(QStringView(&qc, 1)));
            }
        }
    }
    const auto isEndSpace = [compact](char c) { return c == ' ' || (compact && c == '\t'); };
    if (quote || (out.size() > start && (isEndSpace(out.at(start)) || isEndSpace(out.back())))) {
        out.insert(start, '"');
        out += '"';
    }
}

QByteArray EscapedList(const QStringList& texts, TIniSpelling spelling) {
    if (texts.isEmpty()) {
        // An empty list reads back as nothing; Qt writes it so.
        return QByteArrayLiteral("@Invalid()");
    }
    QByteArray out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i != 0) {
            // The reader passes over spaces after a comma.
            out += spelling == TIniSpelling::Qt ? ", " : ",";
        }
        AppendEscaped(texts.at(i), out, spelling);
    }
    return out;
}

QByteArray Escaped(const QString& text, TIniSpelling spelling) {
    QByteArray out;
    AppendEscaped(text, out, spelling);
    return out;
}

/// A value with its text before escaping, spelt both ways.
TIniValue Spelt(QVariant value, const QString& text) {
    return {std::move(value), Escaped(text, TIniSpelling::Qt), Escaped(text, TIniSpelling::Compact)};
}

TIniValue SpeltList(QVariant value, const QStringList& texts) {
    return {std::move(value), EscapedList(texts, TIniSpelling::Qt),
            EscapedList(texts, TIniSpelling::Compact)};
}

/// A value's text after "=" with its escapes undone: one text, or a list of texts where a
/// comma stands outside quotes.
struct TDecoded {
    QString text;
    QStringList items;
    bool isList = false;
};

void ChopTrailingSpaces(QString& text, qsizetype limit) {
    while (text.size() > limit && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t'))) {
        text.chop(1);
    }
}

TDecoded DecodeValue(QByteArrayView bytes) {
    static constexpr std::array<std::pair<char, char>, 11> kEscapes = {{{'a', '\a'},
                                                                        {'b', '\b'},
                                                                        {'f', '\f'},
                                                                        {'n', '\n'},
                                                                        {'r', '\r'},
                                                                        {'t', '\t'},
                                                                        {'v', '\v'},
                                                                        {'"', '"'},
                                                                        {'?', '?'},
                                                                        {'\'', '\''},
                                                                        {'\\', '\\'}}};
    TDecoded out;
    QString& current = out.text;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool currentQuoted = false;
    // Spaces before this length came from escapes or quotes and are kept.
    qsizetype keep = 0;
    const auto skipSpaces = [&] {
        while (i < n && (bytes.at(i) == ' ' || bytes.at(i) == '\t')) {
            ++i;
        }
        keep = current.size();
    };
    // A numeric escape: as many digits of its base as follow.
    const auto numeric = [&](char16_t first, int base) {
        char16_t code = first;
        while (i < n) {
            const int digit =
                base == 16 ? HexDigit(static_cast<unsigned char>(bytes.at(i))) : OctalDigit(bytes.at(i));
            if (digit < 0) {
                break;
            }
            code = static_cast<char16_t>(code * base + digit);
            ++i;
        }
        current += QChar(code);
        return i < n;
    };

    skipSpaces();
    bool chopAtEnd = true;
    while (i < n) {
        const char c = bytes.at(i);
        if (c == '\\') {
            ++i;
            if (i >= n) {
                chopAtEnd = false;
                break;
            }
            const char e = bytes.at(i++);
            bool simple = false;
            for (const auto& [name, meaning] : kEscapes) {
                if (e == name) {
                    current += QLatin1Char(meaning);
                    simple = true;
                    break;
                }
            }
            if (!simple) {
                if (e == 'x') {
                    if (i >= n) {
                        chopAtEnd = false;
                        break;
                    }
                    if (HexDigit(static_cast<unsigned char>(bytes.at(i))) >= 0 && !numeric(0, 16)) {
                        chopAtEnd = false;
                        break;
                    }
                } else if (const int octal = OctalDigit(e); octal >= 0) {
                    if (!numeric(static_cast<char16_t>(octal), 8)) {
                        chopAtEnd = false;
                        break;
                    }
                } else if (e == '\n' || e == '\r') {
                    // A line continued: either line end, or both in either order.
                    if (i < n && (bytes.at(i) == '\n' || bytes.at(i) == '\r') && bytes.at(i) != e) {
                        ++i;
                    }
                }
                // Any other escaped character is dropped.
            }
            keep = current.size();
        } else if (c == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
            }
        } else if (c == ',' && !inQuotes) {
            if (!currentQuoted) {
                ChopTrailingSpaces(current, keep);
            }
            out.isList = true;
            out.items.append(current);
            current.clear();
            currentQuoted = false;
            ++i;
            skipSpaces();
        } else {
            qsizetype j = i + 1;
            while (j < n && bytes.at(j) != '\\' && bytes.at(j) != '"' && bytes.at(j) != ',') {
                ++j;
            }
            current += fromUtf8(bytes.sliced(i, j - i));
            i = j;
        }
    }
    if (chopAtEnd && !currentQuoted) {
        ChopTrailingSpaces(current, keep);
    }
    if (out.isList) {
        out.items.append(current);
        current.clear();
    }
    return out;
}

/// One text read from the file as a reader gets it, and the text it is written back as.
TIniValue ValueOfText(const QString& text) {
    if (!text.startsWith(QLatin1Char('@'))) {
        return Spelt(text, TextOfString(text));
    }
    if (text.startsWith(QLatin1String("@@"))) {
        return Spelt(text.mid(1), text);
    }
    if (text == QLatin1String("@Invalid()")) {
        return Spelt(QVariant(), text);
    }
    if (text.startsWith(QLatin1String("@String(")) && text.endsWith(QLatin1Char(')'))) {
        const QString inner = text.sliced(8).chopped(1);
        return Spelt(inner, TextOfString(inner));
    }
    if (IsTypedForm(text)) {
        // Written back as it came.
        return Spelt(text, text);
    }
    // A lone "@" in front is one Qt doubles.
    return Spelt(text, TextOfString(text));
}

TIniValue ValueOfDecoded(const TDecoded& decoded) {
    if (!decoded.isList) {
        return ValueOfText(decoded.text);
    }
    bool typed = false;
    for (const QString& item : decoded.items) {
        typed = typed || (item.startsWith(QLatin1Char('@')) && !item.startsWith(QLatin1String("@@")));
    }
    TIniValue out;
    QStringList texts;
    QVariantList typedValues;
    for (qsizetype k = 0; k < decoded.items.size(); ++k) {
        const TIniValue one = ValueOfText(decoded.items.at(k));
        if (k != 0) {
            out.text += ", ";
            out.compact += ',';
        }
        out.text += one.text;
        out.compact += one.compact;
        if (typed) {
            typedValues.append(one.value);
        } else {
            texts.append(one.value.toString());
        }
    }
    out.value = typed ? QVariant(typedValues) : QVariant(texts);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Lines

/// The next line of the text: a section, a key or something else, without the comments. A
/// line ends at a line end or a ";" outside quotes; a "\" takes the character after it, line
/// ends included, and a line starting with ";" is a comment. The first "=" outside quotes
/// parts key and value (-1: none).
bool NextLine(QByteArrayView text, qsizetype& position, QByteArrayView& line, qsizetype& equals) {
    const qsizetype n = text.size();
    bool inQuotes = false;
    qsizetype start = position;
    while (start < n && IsLineSpace(text.at(start))) {
        ++start;
    }
    qsizetype i = start;
    qsizetype equalsAt = -1;
    while (i < n) {
        const char c = text.at(i);
        ++i;
        if (c == '=') {
            if (!inQuotes && equalsAt < 0) {
                equalsAt = i - 1;
            }
        } else if (c == '\n' || c == '\r') {
            // A line never starts at a line end (they are passed over above); within quotes
            // the value goes on over it.
            if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < n) {
                const char e = text.at(i++);
                if (i < n && ((e == '\n' && text.at(i) == '\r') || (e == '\r' && text.at(i) == '\n'))) {
                    ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < n && text.at(i) != '\n' && text.at(i) != '\r') {
                    ++i;
                }
                while (i < n && IsLineSpace(text.at(i))) {
                    ++i;
                }
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    position = i;
    line = text.sliced(start, i - start);
    equals = equalsAt < 0 ? -1 : equalsAt - start;
    return !line.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Writing

/// A name as the compact spelling writes it: as it is but for what the reader would take
/// otherwise ("/" as "\\", the characters that end or part a line, spaces at its ends and
/// control characters as %XX); Qt's escaped name where a "%" left as it is would be read as an
/// escape. A section's name also escapes "]", and never reads as the general part.
QByteArray CompactName(const QString& name, bool section) {
    QByteArray out;
    out.reserve(name.size());
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    const auto percent = [&out](char16_t c) {
        out += '%';
        out += UpperHex(c >> 4U);
        out += UpperHex(c);
    };
    for (qsizetype at = 0; at < name.size(); ++at) {
        const QChar qc = name.at(at);
        const char16_t c = qc.unicode();
        const bool atEnd = at == 0 || at == name.size() - 1;
        if (c == '/') {
            out += '\\';
        } else if (c < 0x20 || c == 0x7F || c == '\\' || c == '=' || c == ';' || c == '"' ||
                   (c == ' ' && atEnd) || (c == '[' && at == 0 && !section) || (c == ']' && section)) {
            percent(c);
        } else if (IsLoneSurrogate(name, at)) {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += UpperHex(static_cast<unsigned>(c) >> static_cast<unsigned>(shift));
            }
        } else if (qc.isHighSurrogate()) {
            out += QByteArray(toUtf8(QStringView(name).sliced(at, 2)));
            ++at;
        } else {
            out += QByteArray(toUtf8(QStringView(&qc, 1)));
        }
    }
    if (UnescapedName(out) != name || (section && out.compare("%general", Qt::CaseInsensitive) == 0)) {
        return EscapedName(name);
    }
    return out;
}

/// A section's header line: none for the keys of no section in the compact spelling, which
/// come first.
void AppendHeader(const QString& section, TIniSpelling spelling, QByteArray& out) {
    if (section.isEmpty()) {
        if (spelling == TIniSpelling::Qt) {
            out += "[General]\n";
        }
        return;
    }
    const QByteArray name = spelling == TIniSpelling::Qt ? EscapedName(section) : CompactName(section, true);
    // A "%" in front keeps a section of that name from being read as the general part.
    out += name.compare("general", Qt::CaseInsensitive) == 0 ? "[%" + name + "]\n" : '[' + name + "]\n";
}

/// The header of the section and the keys, each named within it.
void AppendKeys(const QString& section, const std::vector<const TIniEntries::value_type*>& keys,
                TIniSpelling spelling, QByteArray& out) {
    AppendHeader(section, spelling, out);
    const qsizetype cut = section.isEmpty() ? 0 : section.size() + 1;
    for (const TIniEntries::value_type* entry : keys) {
        const QString name = entry->first.sliced(cut);
        if (spelling == TIniSpelling::Qt) {
            out += EscapedName(name);
            out += '=';
            out += entry->second.text;
        } else {
            out += CompactName(name, false);
            out += '=';
            out += entry->second.compact;
        }
        out += '\n';
    }
}

/// The keys of one first part of their names in the compact spelling: under one header, or
/// under one header for each path they lie in, whichever is shorter.
void AppendCompactSection(const QString& section, const std::vector<const TIniEntries::value_type*>& keys,
                          QByteArray& out) {
    QByteArray once;
    AppendKeys(section, keys, TIniSpelling::Compact, once);
    std::map<QString, std::vector<const TIniEntries::value_type*>> paths;
    for (const TIniEntries::value_type* entry : keys) {
        paths[entry->first.left(std::max<qsizetype>(0, entry->first.lastIndexOf(QLatin1Char('/'))))]
            .push_back(entry);
    }
    QByteArray byPath;
    for (const auto& [path, within] : paths) {
        AppendKeys(path, within, TIniSpelling::Compact, byPath);
    }
    out += byPath.size() < once.size() ? byPath : once;
}

} // namespace

TIniEntries ParseIniText(const QByteArray& bytes) {
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
    }
    TIniEntries entries;
    QString section;
    qsizetype position = 0;
    QByteArrayView line;
    qsizetype equals = -1;
    while (NextLine(text, position, line, equals)) {
        if (line.startsWith('[')) {
            qsizetype end = line.indexOf(']');
            if (end < 0) {
                end = line.size();
            }
            const QByteArrayView name = line.sliced(1, end - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else {
                section = name.compare("%general", Qt::CaseInsensitive) == 0
                              ? QString::fromLatin1(name.sliced(1))
                              : UnescapedName(name);
                section += QLatin1Char('/');
            }
            continue;
        }
        if (equals < 0) {
            continue;
        }
        const QString name = NormalisedIniKey(UnescapedName(line.first(equals).trimmed()));
        if (name.isEmpty()) {
            // A key without a name is none.
            continue;
        }
        entries[NormalisedIniKey(section + name)] = ValueOfDecoded(DecodeValue(line.sliced(equals + 1)));
    }
    return entries;
}

QByteArray IniTextOf(const TIniEntries& entries, TIniSpelling spelling) {
    // The sections by name, the keys of no section first; each with its keys by name.
    std::map<QString, std::vector<const TIniEntries::value_type*>> sections;
    for (const auto& entry : entries) {
        const qsizetype slash = entry.first.indexOf(QLatin1Char('/'));
        sections[slash < 0 ? QString() : entry.first.left(slash)].push_back(&entry);
    }
    QByteArray out;
    for (const auto& [section, keys] : sections) {
        if (spelling == TIniSpelling::Compact) {
            AppendCompactSection(section, keys, out);
            continue;
        }
        if (!out.isEmpty()) {
            out += '\n';
        }
        AppendKeys(section, keys, TIniSpelling::Qt, out);
    }
    return out;
}

QString NormalisedIniKey(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (out.isEmpty() || out.back() == QLatin1Char('/'))) {
            continue;
        }
        out += c;
    }
    if (out.endsWith(QLatin1Char('/'))) {
        out.chop(1);
    }
    return out;
}

TIniValue IniValueOf(const QVariant& value) {
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList) {
        QStringList texts;
        for (const QString& text : value.toStringList()) {
            texts.append(TextOfString(text));
        }
        return SpeltList(value, texts);
    }
    if (type == QMetaType::QVariantList && value.toList().size() != 1) {
        QStringList texts;
        for (const QVariant& item : value.toList()) {
            texts.append(TextOfVariant(item));
        }
        return SpeltList(value, texts);
    }
    return Spelt(value, TextOfVariant(value));
}
