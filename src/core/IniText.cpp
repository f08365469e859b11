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

/// The text escaped for the file: control characters, quotes and backslashes as escapes, and
/// the whole in quotes when it holds ";", "," or "=" or begins or ends with a space.
void AppendEscaped(const QString& text, QByteArray& out) {
    const bool binary = IsBinaryForm(text);
    const qsizetype start = out.size();
    bool quote = false;
    // After a numeric escape a hex digit would be read as part of it: it is escaped too.
    bool escapeHexDigit = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=') {
            quote = true;
        }
        if (escapeHexDigit && HexDigit(c) >= 0) {
            out += "\\x";
            AppendLowerHex(out, c);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && binary)) {
                out += "\\x";
                AppendLowerHex(out, c);
                escapeHexDigit = true;
            } else if (binary) {
                out += static_cast<char>(c);
            } else {
                out += QByteArray(toUtf8(QStringView(&qc, 1)));
            }
        }
    }
    if (quote || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

QByteArray EscapedList(const QStringList& texts) {
    if (texts.isEmpty()) {
        // An empty list reads back as nothing; Qt writes it so.
        return QByteArrayLiteral("@Invalid()");
    }
    QByteArray out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i != 0) {
            out += ", ";
        }
        AppendEscaped(texts.at(i), out);
    }
    return out;
}

QByteArray Escaped(const QString& text) {
    QByteArray out;
    AppendEscaped(text, out);
    return out;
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
        return {text, Escaped(TextOfString(text))};
    }
    if (text.startsWith(QLatin1String("@@"))) {
        return {text.mid(1), Escaped(text)};
    }
    if (text == QLatin1String("@Invalid()")) {
        return {QVariant(), Escaped(text)};
    }
    if (text.startsWith(QLatin1String("@String(")) && text.endsWith(QLatin1Char(')'))) {
        const QString inner = text.sliced(8).chopped(1);
        return {inner, Escaped(TextOfString(inner))};
    }
    if (IsTypedForm(text)) {
        // Written back as it came.
        return {text, Escaped(text)};
    }
    // A lone "@" in front is one Qt doubles.
    return {text, Escaped(TextOfString(text))};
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
        }
        out.text += one.text;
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

QByteArray IniTextOf(const TIniEntries& entries) {
    // The sections by name, the keys of no section first; each with its keys by name.
    std::map<QString, std::vector<const TIniEntries::value_type*>> sections;
    for (const auto& entry : entries) {
        const qsizetype slash = entry.first.indexOf(QLatin1Char('/'));
        sections[slash < 0 ? QString() : entry.first.left(slash)].push_back(&entry);
    }
    QByteArray out;
    for (const auto& [section, keys] : sections) {
        const QByteArray name = EscapedName(section);
        if (!out.isEmpty()) {
            out += '\n';
        }
        if (name.isEmpty()) {
            out += "[General]";
        } else if (name.compare("general", Qt::CaseInsensitive) == 0) {
            out += "[%General]";
        } else {
            out += '[' + name + ']';
        }
        out += '\n';
        const qsizetype cut = section.isEmpty() ? 0 : section.size() + 1;
        for (const TIniEntries::value_type* entry : keys) {
            out += EscapedName(entry->first.sliced(cut));
            out += '=';
            out += entry->second.text;
            out += '\n';
        }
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
        return {value, EscapedList(texts)};
    }
    if (type == QMetaType::QVariantList && value.toList().size() != 1) {
        QStringList texts;
        for (const QVariant& item : value.toList()) {
            texts.append(TextOfVariant(item));
        }
        return {value, EscapedList(texts)};
    }
    return {value, Escaped(TextOfVariant(value))};
}
