// The ini text of the settings file without any file behind it: for the same keys it is byte for
// byte what Qt's own ini format (QSettings) wrote, a text QSettings wrote reads back as
// QSettings reads it and is written back unchanged, and a text written by hand gives the keys
// QSettings finds in it and the text QSettings would make of them.

#include "IniText.h"
#include "TCustomIniFile.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using TKeys = std::vector<std::pair<QString, QVariant>>;

// A file that cannot be opened gives an empty array, so a failure to write it shows up in the
// caller's comparison as a difference from the expected text.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT macros return from the function they stand in, which is why this one returns void. A
// failed one ends this function but not the test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// What the program wrote before it had a text of its own: the keys in the order of their
/// names, handed to QSettings for a new file.
QByteArray WrittenByQSettings(const QTemporaryDir& folder, const QString& name, const QSettings& from) {
    const QString path = folder.filePath(name);
    {
        // The inner scope is needed: QSettings holds changes back and writes them at the latest in
        // its destructor, so the file must not be read before the object is gone.
        QSettings written(path, QSettings::IniFormat);
        for (const QString& key : from.allKeys()) {
            written.setValue(key, from.value(key));
        }
    }
    return ReadBytes(path);
}

// The keys go through two files. keys.ini takes them in the order of the list; copy.ini takes them
// again in the order allKeys() gives, so the text to compare with does not depend on how the list
// is arranged.
QByteArray WrittenByQSettings(const QTemporaryDir& folder, const TKeys& keys) {
    const QString path = folder.filePath("keys.ini");
    {
        QSettings held(path, QSettings::IniFormat);
        for (const auto& [key, value] : keys) {
            held.setValue(key, value);
        }
    }
    const QSettings held(path, QSettings::IniFormat);
    return WrittenByQSettings(folder, "copy.ini", held);
}

/// A value as a test compares it: a list with its items apart.
QString Shown(const QVariant& value) {
    // QVariant::toString() gives an empty string for a list of several items, so lists are joined
    // here. The brackets keep a list apart from a plain text: the list "a", "b,c" shows as
    // [a|b,c], the text "a|b,c" without brackets.
    if (value.metaType().id() == QMetaType::QStringList || value.metaType().id() == QMetaType::QVariantList) {
        return "[" + value.toStringList().join("|") + "]";
    }
    return value.toString();
}

const TKeys& ValueKinds() {
    // The texts holding a NUL or raw bytes are given with their length, as they would otherwise
    // end at the first zero. The literal in Texts/ControlThenHex is split after \x01 because a C++
    // hex escape takes every hex digit that follows; an ini escape has the same trouble, and that
    // is what the key is for.
    static const TKeys keys = {
        {"Main/Language", "/opt/zemo/Lang/Polish.lng"},
        {"Main/WindowState", 2},
        {"Main/Negative", -17},
        {"Main/Flag", true},
        {"Main/Off", false},
        {"Main/Fraction", 0.1},
        {"Texts/Polish", QString::fromUtf8("Brak połączenia — żółć")},
        {"Texts/Spaces", "  both ends  "},
        {"Texts/Lead", " lead"},
        {"Texts/Trail", "trail "},
        {"Texts/Tab", "a\tb"},
        {"Texts/Lines", "one\ntwo\r\nthree"},
        {"Texts/Quotes", "say \"yes\""},
        {"Texts/Backslash", "C:\\Zemo\\Lang\\"},
        {"Texts/Separators", "a;b,c=d"},
        {"Texts/At", "@home"},
        {"Texts/AtAt", "@@twice"},
        {"Texts/Nul", QString::fromUtf16(u"a\0b", 3)},
        {"Texts/ControlThenHex", QString::fromUtf16(u"\x01"
                                                    u"af",
                                                    3)},
        {"Texts/Delete", QString::fromUtf16(u"x\x7Fy", 3)},
        {"Texts/Empty", ""},
        {"Texts/Emoji", QString::fromUtf8("wheel \xF0\x9F\x9B\x9E")},
        {"Texts/SwitchKey", "` (192)"},
        {"Lists/Ports", QStringList{"/dev/ttyUSB0", "/dev/ttyS1"}},
        {"Lists/Empty", QStringList{}},
        {"Lists/One", QStringList{"only"}},
        {"Lists/Tricky", QStringList{" a ", "b,c", "@d", "", "e\"f"}},
        {"Bytes/Raw", QByteArray("\x01\x80\xFFz", 4)},
    };
    return keys;
}

// The names are chosen for where sections and sorting could go astray. TopLevel and zeta have no
// group, while General/key names a group called General, and the two must stay apart in the file.
// Deep/a is a key and also the group of Deep/a/b/c. The Case and Map names differ in letter case,
// or in a space or digit, so they show which order the names are sorted in.
const TKeys& NameKinds() {
    static const TKeys keys = {
        {"TopLevel", 1},
        {"zeta", 2},
        {"Map/x", 3},
        {"Map 2/x", 4},
        {"Map3D/Rotation3D", 5},
        {"Deep/a/b/c", 6},
        {"Deep/a", 7},
        {"Odd/with space", 8},
        {"Odd/per%cent", 9},
        {QString::fromUtf8("Odd/zażółć"), 10},
        {QString::fromUtf8("Odd/\xE2\x82\xAC"), 11},
        {"General/key", 12},
        {"Case/b", 14},
        {"Case/B", 15},
        {"Case/a", 16},
        {"lower/x", 17},
        {"Upper/x", 18},
    };
    return keys;
}

TEST(IniText, ForTheSameKeysIsByteForByteWhatQSettingsWrote) {
    const struct {
        const char* what;
        const TKeys& keys;
    } cases[] = {{"every kind of value", ValueKinds()}, {"every kind of name", NameKinds()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        TCustomIniFile ini;
        // In reverse: the order of setting makes no difference.
        for (auto at = c.keys.rbegin(); at != c.keys.rend(); ++at) {
            ini.setValue(at->first, at->second);
        }
        // The expected text comes from QSettings at run time, not from a stored copy, so a new
        // kind of value or name needs just a row in its table.
        EXPECT_EQ(IniTextOf(ini.Entries()), WrittenByQSettings(folder, c.keys));
    }
}

TEST(IniText, ATextQSettingsWroteReadsAsQSettingsReadsItAndIsWrittenBackUnchanged) {
    for (const TKeys* keys : {&ValueKinds(), &NameKinds()}) {
        QTemporaryDir folder;
        const QByteArray written = WrittenByQSettings(folder, *keys);
        // The bytes get a file name that no QSettings object has had open yet, so the one below
        // takes its keys from the file and not from anything held in memory.
        WriteBytes(folder.filePath("read.ini"), written);
        const QSettings read(folder.filePath("read.ini"), QSettings::IniFormat);
        const TIniEntries entries = ParseIniText(written);
        TCustomIniFile ini(entries);
        EXPECT_EQ(ini.allKeys(), read.allKeys());
        for (const QString& key : read.allKeys()) {
            if (read.value(key).metaType().id() == QMetaType::QByteArray) {
                continue; // a typed value is kept as its text
            }
            EXPECT_EQ(Shown(ini.value(key)), Shown(read.value(key))) << key.toStdString();
        }
        // This also covers Bytes/Raw, which the loop above passes over: its typed text has to come
        // out again byte for byte.
        EXPECT_EQ(IniTextOf(entries), written);
    }
}

struct THandText {
    const char* what;
    QByteArray text;
};

/// Texts as a hand writes them, in the forms the reader takes.
const std::vector<THandText>& HandWrittenTexts() {
    // No row states a result, since QSettings is asked for it. Some rows hold forms that are cut
    // short or malformed: a quote left open at the line's end, a section without its closing
    // bracket, a backslash as the last character, and %G0, where G is no hex digit.
    static const std::vector<THandText> texts = {
        {"comments and spaces",
         "; a comment\n[Main]\n  Language = Polish.lng  ; said after\nWindowState=1\n"},
        {"windows line ends and a byte-order mark", "\xEF\xBB\xBF[Main]\r\nWindowState=0\r\nLanguage=x\r\n"},
        {"the general part in any case", "[general]\nTop=1\n[%General]\nkey=2\n[GENERAL]\nOther=3\n"},
        {"a key twice", "[Main]\nWindowState=1\nWindowState=2\n"},
        {"a section twice", "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n"},
        {"escaped names", "[My%20Section]\nper%25cent=1\nsub\\key=2\n%U017Cx=3\n%G0=4\n"},
        {"quotes", "[Q]\nsemi=\"a;b\"\nspaced=\"  in  \"\nhalf=\"open\nnext=1\n"},
        {"lists", "[L]\nplain=a, b ,c\nquoted=\"a,b\", c\nat=@x, y\nempty=,\n"},
        {"escapes", "[E]\nhex=\\x41BC\noctal=\\101\\60\nsimple=\\a\\?\\'\\\\\nunknown=\\q\nend=ab\\\n"},
        {"a value continued", "[C]\nlong=first \\\nsecond\nafter=1\n"},
        {"lines that are no key", "[J]\njust words\nok=1\n[Unclosed\nu=2\n"},
        {"typed values", "[T]\nbytes=@ByteArray(abc)\nnone=@Invalid()\nstring=@String(x)\nodd=@odd\n"},
        {"empty values", "[V]\nnothing=\nspaces=   \n"},
    };
    return texts;
}

TEST(IniText, ATextWrittenByHandGivesTheKeysQSettingsFindsAndTheTextItMakesOfThem) {
    for (const THandText& c : HandWrittenTexts()) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        WriteBytes(folder.filePath("hand.ini"), c.text);
        const QSettings read(folder.filePath("hand.ini"), QSettings::IniFormat);
        const TIniEntries entries = ParseIniText(c.text);
        TCustomIniFile ini(entries);
        // With different keys the values could not be compared one by one, so this ends the whole
        // test, including the texts still to come.
        ASSERT_EQ(ini.allKeys(), read.allKeys());
        for (const QString& key : read.allKeys()) {
            if (read.value(key).metaType().id() == QMetaType::QByteArray) {
                continue;
            }
            EXPECT_EQ(Shown(ini.value(key)), Shown(read.value(key))) << key.toStdString();
        }
        // The result is not the text that was read but a new one made of its keys. For "a section
        // twice" these are A/x, A/z and B/y, so both keys of A end up under a single header.
        EXPECT_EQ(IniTextOf(entries), WrittenByQSettings(folder, "copy.ini", read));
    }
}

/// Every key and what a reader gets of it, as a test compares them.
std::map<QString, QString> KeysRead(const TIniEntries& entries) {
    std::map<QString, QString> keys;
    for (const auto& [name, value] : entries) {
        // Comparing the shown text drops the type: the number 2 and the text "2" count as equal,
        // which they must, because a parsed file holds just text.
        keys[name] = Shown(value.value);
    }
    return keys;
}

/// A value a reader gets back as it was given: not bytes (read as their typed text), nor a
/// list of one text or none (read as that text, or as nothing), as QSettings has it.
bool ReadsBackAsItself(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QByteArray) {
        return false;
    }
    const bool list =
        value.metaType().id() == QMetaType::QStringList || value.metaType().id() == QMetaType::QVariantList;
    // Lists/One would show as [only] before writing and as only after reading, a difference that
    // is no error. Lists/Tricky has five items and is compared.
    return !list || value.toList().size() >= 2;
}

// Setting the keys through TCustomIniFile puts their names in the form the program's own calls
// give them, before any text is made.
TIniEntries Set(const TKeys& keys) {
    TCustomIniFile ini;
    for (const auto& [key, value] : keys) {
        ini.setValue(key, value);
    }
    return ini.Entries();
}

/// Every 16-bit character in a value and in a name: alone, with a hex digit after it (which
/// a numeric escape would take), at the ends; and in a list.
TIniEntries EveryCharacter() {
    TCustomIniFile ini;
    // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop. The range
    // includes the surrogates, each of them standing alone here.
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const QChar c(static_cast<char16_t>(code));
        // The code in hex makes each name distinct. For "A", 0x41, the keys are Alone/41,
        // Between/41, Names/A41A and ATop41/x, and since the code is below 0x100, Lists/41 too.
        const QString n = QString::number(code, 16);
        ini.setValue("Alone/" + n, QString(c));
        // For code 1 the value is that character, then "f0 ", then the character again: an escape
        // \x1 written straight before the f would be read as \x1f0.
        ini.setValue("Between/" + n, QString(c) + "f0 " + c);
        // What parts a list is ASCII, and what the reader drops first in it.
        if (code < 0x100 || code == 0xFEFF) {
            // Three items, so ReadsBackAsItself lets the list through to the comparison; the empty
            // one in the middle and the space at the end could both get lost.
            ini.setValue("Lists/" + n, QStringList{QString(c), "", QString(c) + " "});
        }
        // A slash parts groups, so it cannot be a character within a name.
        if (c != QLatin1Char('/')) {
            ini.setValue(QString("Names/") + c + n + c, n);
            ini.setValue(QString(c) + "Top" + n + "/x", n);
        }
    }
    // The loop gives each half of a surrogate pair alone; here a whole pair stands in a value and
    // in a name. The value also ends in a lone first half, which must not be lost or joined to
    // what follows.
    ini.setValue("Pairs/value", QString::fromUtf16(u"\xD83D\xDE9E and \xD83D"));
    ini.setValue(QString::fromUtf16(u"Pairs/\xD83D\xDE9E"), 1);
    return ini.Entries();
}

TEST(IniText, EitherSpellingReadsBackAsTheSameKeysAndValues) {
    std::vector<std::pair<std::string, TIniEntries>> cases = {
        {"every kind of value", Set(ValueKinds())},
        {"every kind of name", Set(NameKinds())},
        {"every character", EveryCharacter()},
    };
    for (const THandText& hand : HandWrittenTexts()) {
        cases.emplace_back(std::string("by hand: ") + hand.what, ParseIniText(hand.text));
    }
    for (const auto& [what, entries] : cases) {
        for (const TIniSpelling spelling : {TIniSpelling::Qt, TIniSpelling::Compact}) {
            SCOPED_TRACE(what + (spelling == TIniSpelling::Qt ? ", Qt's spelling" : ", compact"));
            const std::map<QString, QString> read = KeysRead(ParseIniText(IniTextOf(entries, spelling)));
            const std::map<QString, QString> written = KeysRead(entries);
            // The loop below goes through the written keys, so a key that appears in the reading
            // alone is noticed just here.
            EXPECT_EQ(read.size(), written.size());
            int shown = 0;
            for (const auto& [key, value] : written) {
                // The map of shown texts no longer knows the types, so the value is looked up in
                // the entries themselves.
                if (!ReadsBackAsItself(entries.at(key).value)) {
                    continue;
                }
                const auto found = read.find(key);
                if (found == read.end() || found->second != value) {
                    ADD_FAILURE() << key.toStdString() << ": "
                                  << (found == read.end() ? "missing" : found->second.toStdString());
                    // One mistake in an escape can hit thousands of the character keys, so the
                    // report stops after ten for each spelling.
                    if (++shown == 10) {
                        break;
                    }
                }
            }
        }
    }
}

TEST(IniText, TheCompactSpellingTakesNoMoreThanAHandWroteWhereQtsGrows) {
    const struct {
        const char* what;
        QByteArray text;
        bool qtGrows;
    } cases[] = {
        {"lists of empty texts", "[L]\nempty=,,,\nsome=a,,b\n", true},
        {"a per cent sign in names", "[S]\n50%=1\n%%=2\n100%x=3\n", true},
        {"control characters before hex digits",
         "[C]\nv=\x01"
         "ABC\nt=a\tb\n",
         true},
        {"a section deep in the names", "[A\\B\\C]\nk1=1\nk2=2\nk3=3\n", true},
        {"letters beyond ASCII in names", "[Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87]\ng\xC4\x99\xC5\x9Bl=1\n",
         true},
        {"a typed form beyond ASCII", "[T]\nb=@ByteArray(\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87)\n", true},
        {"a per cent sign read as an escape", "[S]\n%2541=1\n", false},
        {"paths apart in one section", "[A\\B]\nk=1\n[A\\C]\nk=2\n", false},
        {"the general part's name in lower case", "[%general]\nx=1\n", false},
        {"Qt's own text", "[Main]\nLanguage=/opt/zemo/Lang/Polish.lng\nWindowState=2\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TIniEntries entries = ParseIniText(c.text);
        const QByteArray compact = IniTextOf(entries, TIniSpelling::Compact);
        EXPECT_EQ(IniTextOf(entries).size() > c.text.size(), c.qtGrows) << IniTextOf(entries).toStdString();
        EXPECT_LE(compact.size(), c.text.size()) << compact.toStdString();
        // A short text alone proves nothing; it must also give back the same keys and values.
        EXPECT_EQ(KeysRead(ParseIniText(compact)), KeysRead(entries)) << compact.toStdString();
    }
}

TEST(IniText, GroupsNameTheKeysWithinThemAsQSettingsDoes) {
    TCustomIniFile ini;
    // Slashes at the ends are dropped, as group() shows below. Those in front of COM_Name go the
    // same way, so the key becomes Port/COM_Name.
    ini.beginGroup("/Port/");
    ini.setValue("AutoSearch", true);
    ini.setValue("//COM_Name", "ttyS0");
    EXPECT_EQ(ini.group(), "Port");
    ini.endGroup();
    ini.setValue("Main/Language", "x");
    ini.setValue("Deep/a/b", 1);
    EXPECT_EQ(ini.value("Port/AutoSearch").toBool(), true);
    EXPECT_EQ(ini.value("Port/COM_Name").toString(), "ttyS0");
    EXPECT_EQ(ini.childGroups(), (QStringList{"Deep", "Main", "Port"}));
    ini.beginGroup("Deep");
    // Inside a group, names are relative to it. Deep holds nothing but a/b, so a is a child group
    // and there is no child key.
    EXPECT_EQ(ini.childGroups(), QStringList{"a"});
    EXPECT_TRUE(ini.childKeys().isEmpty());
    EXPECT_EQ(ini.allKeys(), QStringList{"a/b"});
    // An empty name removes the keys of the current group, so the call has to come before
    // endGroup(); Main/Language is still there afterwards.
    ini.remove("");
    ini.endGroup();
    EXPECT_FALSE(ini.contains("Deep/a/b"));
    // Port is no key but a group, and both keys in it go.
    ini.remove("Port");
    EXPECT_EQ(ini.allKeys(), QStringList{"Main/Language"});
    EXPECT_EQ(ini.value("Port/AutoSearch", 5).toInt(), 5) << "a key not there gives the default";

    // Names read from a file are taken as QSettings takes names given to it.
    const TCustomIniFile read(ParseIniText("[S]\n\\lead=1\ntwo\\\\apart=2\n=none\n"));
    // A backslash in a file's key stands for a slash. One in front is dropped, two together count
    // as one, and the line with nothing before its equals sign gives no key.
    EXPECT_EQ(read.allKeys(), (QStringList{"S/lead", "S/two/apart"}));
}

} // namespace
