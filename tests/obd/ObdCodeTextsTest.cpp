// The trouble-code descriptions: the code index, the line parser, the choice of the language's
// file, and the two description files the program ships.

#include "TObdCodeTexts.h"
#include "UnreadableFiles.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Feeds TObdCodeTexts from strings in memory, from temporary files and from the two description
// files in the Lang folder, then asks Describe for the stored texts. The file-loading tests share
// the warnings counter, which they set to zero and fill through a Qt message handler installed
// around the load. ReadShipped splits a shipped file by hand as well as through the loader, so the
// last test can compare codes, order and wording between the languages.
TEST(ObdCodeTexts, CodesIndexByLetterAndDecimalDigits) {
    // The letter picks a block of ten thousand, in the order P, C, B, U, and the four digits are
    // added: B1234 gives 20000 + 1234 = 21234.
    const struct {
        const char* code;
        int index;
    } good[] = {{"P0301", 301},   {"C0035", 10035}, {"B1234", 21234},
                {"U0100", 30100}, {"P0000", 0},     {"U9999", 39999}};
    for (const auto& c : good) {
        EXPECT_EQ(TObdCodeTexts::CodeToIndex(c.code), c.index) << c.code;
    }
    // Hex digits, other letters, lower case, wrong lengths, signs and blanks are no codes.
    for (const char* bad :
         {"P1A00", "X0100", "p0100", "P010", "P01000", "P01 0", "", "P-100", "P+100", "U00\xd9\xa1"}) {
        // Several of these have five bytes, such as P-100 and the last entry, so a length check
        // alone would let them through.
        EXPECT_THROW((void)TObdCodeTexts::CodeToIndex(bad), std::invalid_argument) << bad;
    }
}

TEST(ObdCodeTexts, PolishOnlyForTheExactFileName) {
    // Only the part after the last slash counts, with its case: a folder named Polish.lng still
    // leads to the English file, and so does an empty name.
    const struct {
        const char* languageFile;
        const char* descriptions;
    } cases[] = {
        {"/opt/zemo/Lang/Polish.lng", "kodyOBD_pl.txt"},   {"Polish.lng", "kodyOBD_pl.txt"},
        {"/opt/zemo/Lang/polish.lng", "kodyOBD_en.txt"},   {"/opt/zemo/Lang/English.lng", "kodyOBD_en.txt"},
        {"/opt/Polish.lng/Deutsch.lng", "kodyOBD_en.txt"}, {"", "kodyOBD_en.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TObdCodeTexts::FileNameFor(c.languageFile), c.descriptions) << c.languageFile;
    }
}

TEST(ObdCodeTexts, LinesGiveCodeDescriptionAndExtra) {
    TObdCodeTexts texts;
    const auto result = texts.LoadFromText("'P0001';'Fuel Volume Regulator Control Circuit Open';\r\n"
                                           "'P0008';'Engine Position System Performance';'Bank 1'\r\n"
                                           "'P2072';'Brak opisu'\r\n");
    EXPECT_EQ(texts.Describe("P0001"), "Fuel Volume Regulator Control Circuit Open");
    // The third field is joined with a comma and a blank; when it is empty, as for P0001, nothing
    // is appended.
    EXPECT_EQ(texts.Describe("P0008"), "Engine Position System Performance, Bank 1");
    EXPECT_EQ(texts.Describe("P2072"), ""); // one separator stores nothing
    EXPECT_EQ(result.entries, 2);
    EXPECT_EQ(result.unusableLines, 1);
}

TEST(ObdCodeTexts, EveryLineEndCountsAndALaterLineWins) {
    for (const std::string end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        TObdCodeTexts texts;
        // The doubled end makes a blank line, which counts neither as an entry nor as unusable,
        // and the last line has no end at all.
        const auto result =
            texts.LoadFromText("'P0100';'first';" + end + end + "'U0100';'lost \"A\" it''s';" + end +
                               "'P0100';'second';'Bank 2'");
        EXPECT_EQ(texts.Describe("P0100"), "second, Bank 2");
        EXPECT_EQ(texts.Describe("U0100"), "lost \"A\" it''s");
        // Stored lines are counted, not distinct codes: P0100 comes twice and counts twice.
        EXPECT_EQ(result.entries, 3);
        EXPECT_EQ(result.unusableLines, 0);
    }
}

TEST(ObdCodeTexts, UnusableLinesStoreNothingAndTheRestLoads) {
    TObdCodeTexts texts;
    (void)texts.LoadFromText("'P0420';'old';\n");
    const auto result = texts.LoadFromText("garbage\n;;\n'P1A00';'hex';\n'X0100';'letter';\n'P0';'short';\n"
                                           "'P0171';'lean';'Bank 1'\n");
    EXPECT_EQ(result.unusableLines, 5);
    EXPECT_EQ(result.entries, 1);
    EXPECT_EQ(texts.Describe("P0171"), "lean, Bank 1");
    EXPECT_EQ(texts.Describe("P0420"), ""); // a load starts from an empty table
    EXPECT_EQ(texts.Describe("P1A00"), "");
    // Describe answers a malformed code with an empty text, where CodeToIndex throws.
    EXPECT_EQ(texts.Describe("not a code"), "");
}

// At file level because a Qt message handler is a plain function pointer and cannot capture a
// test's local.
int warnings = 0;
void CountWarnings(QtMsgType type, const QMessageLogContext& /*context*/, const QString& /*message*/) {
    warnings += type == QtWarningMsg ? 1 : 0;
}

TEST(ObdCodeTexts, AMissingFileOrBadLinesAreLoggedOnce) {
    const std::string bad = testing::TempDir() + "obd_bad_lines.txt";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the load reads it.
    std::ofstream(bad) << "'P0171';'lean';\nbad\nworse\n";
    const struct {
        std::string path;
        bool read;
        int entries;
    } cases[] = {{testing::TempDir() + "no_such_folder/kodyOBD_en.txt", false, 0}, {bad, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TObdCodeTexts texts;
        warnings = 0;
        const QtMessageHandler previous = qInstallMessageHandler(CountWarnings);
        const auto result = texts.LoadFromFile(c.path);
        qInstallMessageHandler(previous);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(result.fileRead, c.read);
        EXPECT_EQ(result.entries, c.entries);
    }
}

TEST(ObdCodeTexts, AnythingButARegularFileWithinItsBoundIsLoggedAndGivesNoDescriptions) {
    const UnreadableFiles files(TObdCodeTexts::kMaxFileSize, ".txt");
    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        TObdCodeTexts texts;
        // Filled first, so that the empty description below shows that a failed load also clears
        // the old table.
        ASSERT_TRUE(texts.LoadFromText("'P0171';'lean';\n").fileRead);
        warnings = 0;
        const QtMessageHandler previous = qInstallMessageHandler(CountWarnings);
        const auto result = texts.LoadFromFile(c.path);
        qInstallMessageHandler(previous);
        EXPECT_EQ(warnings, 1);
        EXPECT_FALSE(result.fileRead);
        EXPECT_EQ(texts.Describe("P0171"), "");
    }
    EXPECT_FALSE(files.Rescued()) << "the load waited on the pipe";
}

// The shipped files.
struct TShippedFile {
    // In file order with duplicates kept, which the order check in the last test relies on.
    std::vector<std::string> codes;
    std::map<std::string, std::string> texts;
};

TShippedFile ReadShipped(const char* name) {
    TShippedFile file;
    QFile raw(QString(ZEMO_SOURCE_DIR) + "/Lang/" + name);
    EXPECT_TRUE(raw.open(QIODevice::ReadOnly)) << name;
    const QByteArray content = raw.readAll();
    // Invalid bytes decode to replacement characters, so encoding again gives different bytes.
    EXPECT_EQ(QString::fromUtf8(content).toUtf8(), content) << name << " is not UTF-8";
    std::istringstream lines(content.toStdString());
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Code and description, and the extra field only after its own separator.
        const auto separators = std::count(line.begin(), line.end(), ';');
        EXPECT_EQ(separators, 2) << line;
        // Skips the opening quote: 'P0301' gives P0301. A blank line would make substr throw.
        file.codes.push_back(line.substr(1, 5));
    }
    TObdCodeTexts texts;
    const auto result =
        texts.LoadFromText(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    EXPECT_EQ(result.unusableLines, 0) << name;
    EXPECT_EQ(result.entries, static_cast<int>(file.codes.size())) << name;
    for (const std::string& code : file.codes) {
        file.texts[code] = texts.Describe(code);
    }
    return file;
}

bool InGenericRange(const std::string& code) {
    const int number = std::stoi(code.substr(1));
    if (code[0] == 'U') {
        return number >= 1 && number <= 431;
    }
    // P0, P2 and P34 pass; the upper bound of 3497 then matters only within P34, so P3497 passes
    // and P3498 does not.
    const bool family =
        code.compare(1, 1, "0") == 0 || code.compare(1, 1, "2") == 0 || code.compare(1, 2, "34") == 0;
    return code[0] == 'P' && family && number >= 1 && number <= 3497;
}

TEST(ObdCodeTexts, ShippedFilesHoldTheSameGenericCodesInOrder) {
    const TShippedFile english = ReadShipped("kodyOBD_en.txt");
    const TShippedFile polish = ReadShipped("kodyOBD_pl.txt");
    EXPECT_EQ(english.codes, polish.codes);
    // Guards against two empty lists, which would be equal and skip the loop.
    EXPECT_GT(english.codes.size(), 300u);
    for (std::size_t i = 0; i < english.codes.size(); ++i) {
        const std::string& code = english.codes[i];
        EXPECT_TRUE(InGenericRange(code)) << code;
        if (i > 0) {
            // Strictly less, so a repeated code fails as well as a misplaced one.
            EXPECT_LT(TObdCodeTexts::CodeToIndex(english.codes[i - 1]), TObdCodeTexts::CodeToIndex(code))
                << code;
        }
    }
    const struct {
        const char* code;
        const TShippedFile& file;
        // Fragments are looked up one by one; "andom" and "atalyst" lack the first letter, so
        // either case of it matches.
        std::vector<const char*> words;
    } known[] = {
        {"P0300", english, {"andom", "multiple", "misfire"}},
        {"P0420", english, {"atalyst", "efficiency below threshold", "Bank 1"}},
        {"P0171", english, {"lean", "Bank 1"}},
        {"U0100", english, {"Lost", "ECM"}},
        {"P0300", polish, {"losowe", "wielu cylindrach", "wypadanie zapłonu"}},
        {"P0420", polish, {"katalizatora poniżej progu", "rząd 1"}},
        {"P0171", polish, {"uboga", "rząd 1"}},
    };
    for (const auto& c : known) {
        const auto found = c.file.texts.find(c.code);
        ASSERT_NE(found, c.file.texts.end()) << c.code;
        for (const char* word : c.words) {
            EXPECT_NE(found->second.find(word), std::string::npos) << c.code << ": " << found->second;
        }
    }
}

} // namespace
