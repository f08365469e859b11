#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <map>

/// One key's value of an ini file: what a reader gets, and the texts it is written as after
/// the "=" (escaped and quoted as the file needs it), in each spelling.
struct TIniValue {
    QVariant value;
    /// Qt's spelling.
    QByteArray text;
    /// The compact spelling.
    QByteArray compact;
};

/// How the keys are spelt in an ini text. Either reads back as the same keys and values.
enum class TIniSpelling {
    /// Qt's own (QSettings'), byte for byte: what the file holds.
    Qt,
    /// As short as the reader allows: for keys that Qt's spelling would make larger than a reader
    /// takes. Control characters and every character beyond ASCII stand as they are, list items
    /// are parted by a bare comma, names are escaped only where the reader needs it, and a
    /// section header stands for the keys of one path where that is shorter.
    Compact,
};

/// Every key of an ini file by its whole name ("Main/Language"; a key of the file's
/// "[General]" part has no section), in the order of the names.
using TIniEntries = std::map<QString, TIniValue>;

/// The ini text the program's settings file has always had, that of Qt's own ini format
/// (QSettings), read and written here without a file or a folder of any kind behind it.
///
/// Reading takes whatever keys a text holds, as Qt reads them: a value is a text, a list of
/// texts where it holds commas outside quotes, and "\" and "%" escapes are undone; lines that
/// are no key are passed over. A value in one of Qt's typed forms ("@ByteArray(...)",
/// "@Variant(...)", ...) is read as its text and written back as it was.
///
/// Writing in Qt's spelling gives the bytes Qt writes for the same keys: the sections in the
/// order of their first key by name, the keys by name within them, one blank line between
/// sections. Whatever the spelling, reading the text gives back every key with the value it
/// had.
[[nodiscard]] TIniEntries ParseIniText(const QByteArray& text);
[[nodiscard]] QByteArray IniTextOf(const TIniEntries& entries, TIniSpelling spelling = TIniSpelling::Qt);

/// A key's name without slashes at its ends and with one slash between its parts, as
/// QSettings takes it.
[[nodiscard]] QString NormalisedIniKey(const QString& key);

/// A value as it is kept and written: a text, a number, a flag or a list of texts.
[[nodiscard]] TIniValue IniValueOf(const QVariant& value);
