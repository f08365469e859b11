/*
 * Looks up texts by key in language files of key=text lines, through the translator of the model
 * and that of the windows. The tests write files into a temporary folder, name them to a
 * translator and call Translate, where a key not found gives an error text holding the key. The
 * two differ in how they treat \n, in that error text, and in whether a missing file costs them
 * the texts they had. Both draw on the same readings of a file, counted by FilesRead() for all
 * translators together, so tests compare differences in the count; the age of a file's time stamp
 * decides whether a reading is shared.
 */
#include "TIlxVarkLangTranslator.h"
#include "TVirtVarkLangTranslator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

class LangTranslatorTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = Path(name);
        // Binary mode keeps \r and \n as the test gives them. The stream is a temporary that
        // closes at the end of the statement, so the content is in the file before the path is
        // returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Builds the path without creating anything, so a test can name a file that is missing. An
    // empty name gives the folder itself.
    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

private:
    // GoogleTest makes a new fixture for each test, so every test has an empty folder, removed
    // with its files at the end.
    QTemporaryDir dir_;
};

// The second chunk of the long line would start with "fake=" if lines were read in pieces of
// 499 characters.
const std::string kLongText = std::string(494, 'x') + "fake=oops" + std::string(200, 'y');

// In the long line "long=" and 494 times x make 499 characters, which puts "fake=" right at the
// start of a second piece. 85_H stands before 85 so that a search for 85 without its equals sign
// would stop at the wrong line. The last line has no line break.
const std::string kLanguageFile = "85_H=High\n"
                                  "85=Eighty-five\n"
                                  "dup=first\n"
                                  "dup=second\n"
                                  "empty=\n"
                                  "eq=a=b=c\n"
                                  "long=" +
                                  kLongText +
                                  "\n"
                                  "crlf=windows\r\n"
                                  "esc=one\\ntwo\n"
                                  "  indented=never found\n"
                                  "last=no break";

TEST_F(LangTranslatorTest, BothTranslatorsFindTheFirstLineStartingWithKeyAndEquals) {
    const struct {
        const char* key;
        std::string model;
        std::string windows;
    } cases[] = {
        {"85", "Eighty-five", "Eighty-five"},
        {"85_H", "High", "High"},
        {"dup", "first", "first"},
        {"empty", "", ""},
        {"eq", "a=b=c", "a=b=c"},
        {"eq=a", "a=b=c", "a=b=c"}, // a key holding "=" still takes the text after the first one
        {"eq=b", "eq=b -Err in transl.", "eq=b= -Err in transl."},
        {"long", kLongText, kLongText},
        {"crlf", "windows", "windows"},
        {"esc", "one\\ntwo", "one\ntwo"},
        {"last", "no break", "no break"},
        {"8", "8 -Err in transl.", "8= -Err in transl."},
        {"85_h", "85_h -Err in transl.", "85_h= -Err in transl."},
        {"fake", "fake -Err in transl.", "fake= -Err in transl."},
        {"indented", "indented -Err in transl.", "indented= -Err in transl."},
    };
    const std::string file = Write("lang.txt", kLanguageFile);
    TVirtVarkLangTranslator model(file);
    TIlxVarkLangTranslator windows;
    windows.SetLanguageFileName(file);
    for (const auto& c : cases) {
        EXPECT_EQ(model.Translate(c.key), c.model) << c.key;
        EXPECT_EQ(windows.Translate(c.key), c.windows) << c.key;
    }
}

TEST_F(LangTranslatorTest, WindowsTranslatorSplitsAtEveryKindOfLineBreak) {
    TIlxVarkLangTranslator windows;
    windows.SetLanguageFileName(Write("lang.txt", "a=1\rb=2\r\nc=\\n\\\\n\n"));
    EXPECT_EQ(windows.Translate("a"), "1");
    EXPECT_EQ(windows.Translate("b"), "2");
    // The file holds \n, a backslash and \n again. Each \n becomes a line break and the backslash
    // between them stays; two backslashes are not read as one escaped backslash, which would leave
    // a plain n at the end.
    EXPECT_EQ(windows.Translate("c"), "\n\\\n");
}

TEST_F(LangTranslatorTest, ModelTranslatorReadsLazilyAndLosesTheTextsOfAnUnreadableFile) {
    TVirtVarkLangTranslator model(Path("lang.txt"));
    EXPECT_EQ(model.GetFile(), Path("lang.txt"));
    Write("lang.txt", "801=Connect\n"); // written after naming: read by the first lookup
    EXPECT_EQ(model.Translate("801"), "Connect");

    Write("lang.txt", "801=Changed\n");
    // The first lookup has read the file, so the change on disk goes unnoticed until SetFile names
    // the file again, even under the same name.
    EXPECT_EQ(model.Translate("801"), "Connect");
    model.SetFile(Path("lang.txt"));
    EXPECT_EQ(model.Translate("801"), "Changed");

    // An empty name is stored but leaves the loaded texts in place, unlike the unreadable paths
    // below.
    model.SetFile("");
    EXPECT_EQ(model.Translate("801"), "Changed");
    EXPECT_EQ(model.GetFile(), "");

    for (const std::string& unreadable : {Path("missing.txt"), Path("")}) { // a missing file, a folder
        // Each round loads the texts anew, so that the error after the unreadable path shows they
        // were lost and not just never there.
        model.SetFile(Path("lang.txt"));
        EXPECT_EQ(model.Translate("801"), "Changed");
        model.SetFile(unreadable);
        EXPECT_EQ(model.Translate("801"), "801 -Err in transl.") << unreadable;
    }
    EXPECT_EQ(TVirtVarkLangTranslator("").Translate("801"), "801 -Err in transl.");
}

TEST_F(LangTranslatorTest, WindowsTranslatorKeepsItsTextsWhenTheNamedFileIsMissing) {
    TIlxVarkLangTranslator windows;
    // Without any texts loaded the error holds the bare key; with texts loaded an equals sign
    // follows it, as in the table of the first test.
    EXPECT_EQ(windows.Translate("801"), "801 -Err in transl.");
    windows.SetLanguageFileName(Path("missing.txt"));
    EXPECT_EQ(windows.Translate("801"), "801 -Err in transl.");

    windows.SetLanguageFileName(Write("lang.txt", "801=Connect\n"));
    EXPECT_EQ(windows.GetLanguageFileName(), Path("lang.txt"));
    EXPECT_EQ(windows.Translate("801"), "Connect");
    for (const std::string& missing : {Path("missing.txt"), std::string(), Path("")}) { // "" is a folder
        windows.SetLanguageFileName(missing);
        EXPECT_EQ(windows.Translate("801"), "Connect") << missing;
    }

    Write("lang.txt", "801=Changed\n");
    windows.SetLanguageFileName(Path("lang.txt"));
    EXPECT_EQ(windows.Translate("801"), "Changed");
}

TEST_F(LangTranslatorTest, WindowsTranslatorsShareTheLinesOfAFileUnchangedOnDisk) {
    // Moves the time stamp back, as a test cannot wait for a file to grow old enough to count as
    // settled.
    const auto settled = [](const std::string& path, int secondsAgo) {
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::seconds(secondsAgo));
    };
    const std::string file = Write("lang.txt", "801=Connect\n");
    settled(file, 60);
    const std::uint64_t before = TIlxVarkLangTranslator::FilesRead();
    std::vector<TIlxVarkLangTranslator> windows(5);
    for (TIlxVarkLangTranslator& window : windows) {
        window.SetLanguageFileName(file);
        EXPECT_EQ(window.Translate("801"), "Connect");
    }
    EXPECT_EQ(TIlxVarkLangTranslator::FilesRead() - before, 1) << "one file, one read";

    // Changed on disk, even to the same size: read again, and then shared again.
    Write("lang.txt", "801=Changed\n");
    // Connect and Changed are both seven letters long, so the new time stamp, 30 seconds back
    // instead of 60, is what tells the two apart.
    settled(file, 30);
    for (TIlxVarkLangTranslator& window : windows) {
        window.SetLanguageFileName(file);
        EXPECT_EQ(window.Translate("801"), "Changed");
    }
    EXPECT_EQ(TIlxVarkLangTranslator::FilesRead() - before, 2);

    // Another file read in between, as the language menu reads every language file: each
    // still read once.
    const std::string other = Write("other.txt", "801=Verbinden\n");
    settled(other, 60);
    TIlxVarkLangTranslator menu;
    // Twelve namings in turn, six for each file, add one read: that of other.txt. The reading of
    // lang.txt from before is still in use, so the count goes from 2 to 3.
    for (int round = 0; round < 3; ++round) {
        for (const std::string* name : {&other, &file}) {
            menu.SetLanguageFileName(*name);
            EXPECT_EQ(menu.Translate("801"), name == &file ? "Changed" : "Verbinden");
            windows[0].SetLanguageFileName(file);
            EXPECT_EQ(windows[0].Translate("801"), "Changed");
        }
    }
    EXPECT_EQ(TIlxVarkLangTranslator::FilesRead() - before, 3);

    // Written just now, a file may change again within its time stamp: read each time.
    Write("lang.txt", "801=Fresh!!\n");
    for (TIlxVarkLangTranslator& window : windows) {
        window.SetLanguageFileName(file);
        EXPECT_EQ(window.Translate("801"), "Fresh!!");
    }
    // The time stamp is not moved back this time, so each of the five windows reads for itself: 3
    // + 5 = 8.
    EXPECT_EQ(TIlxVarkLangTranslator::FilesRead() - before, 3 + windows.size());
}

TEST_F(LangTranslatorTest, ModelTranslatorsReadAFileUnchangedOnDiskOnce) {
    const std::string file = Write("lang.txt", "801=Connect\n");
    std::filesystem::last_write_time(file,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    const std::uint64_t before = TIlxVarkLangTranslator::FilesRead();
    // Every model built (the offline one, the oscilloscope's, one per recognition) names it.
    std::vector<TVirtVarkLangTranslator> models(3, TVirtVarkLangTranslator(file));
    for (TVirtVarkLangTranslator& model : models) {
        EXPECT_EQ(model.Translate("801"), "Connect");
        // Naming the file again makes the model load its texts anew, but from the shared reading.
        // Three models with two lookups each and one window come to a single read.
        model.SetFile(file);
        EXPECT_EQ(model.Translate("801"), "Connect");
    }
    // The windows take the same file their own way, from the same reading.
    TIlxVarkLangTranslator window;
    window.SetLanguageFileName(file);
    EXPECT_EQ(window.Translate("801"), "Connect");
    EXPECT_EQ(TIlxVarkLangTranslator::FilesRead() - before, 1);

    Write("lang.txt", "801=Changed on disk\n");
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::seconds(30));
    // One model alone is named the changed file, which gives the second read; the others keep the
    // texts they loaded.
    models[0].SetFile(file);
    EXPECT_EQ(models[0].Translate("801"), "Changed on disk");
    EXPECT_EQ(models[1].Translate("801"), "Connect") << "the texts change with the next naming only";
    EXPECT_EQ(TIlxVarkLangTranslator::FilesRead() - before, 2);
}

TEST_F(LangTranslatorTest, WindowsTranslatorWithAFileThatFailsToLoadHasNoTexts) {
    // Root would read the locked file in spite of its permissions, and the last check would fail.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    TIlxVarkLangTranslator windows;
    windows.SetLanguageFileName(Write("lang.txt", "801=Connect\n"));
    EXPECT_EQ(windows.Translate("801"), "Connect");
    const std::string locked = Write("locked.txt", "801=Locked\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    windows.SetLanguageFileName(locked);
    // A file that exists but cannot be opened empties the translator, while a missing one leaves
    // its texts. The error has no equals sign, as before any load.
    EXPECT_EQ(windows.Translate("801"), "801 -Err in transl.");
}

TEST_F(LangTranslatorTest, PendingReplacementAppliesToTheNextTranslateOnly) {
    TIlxVarkLangTranslator windows;
    windows.SetLanguageFileName(Write("lang.txt", "t=Target %s bar\nn=no pattern\ntwo=%s and %s\n"));
    // The replacement is put in for the first match alone, so "two" keeps its second %s. A pattern
    // the text lacks puts the replacement in front, giving "7no pattern", and an empty pattern
    // changes nothing. Fractions are rounded to whole numbers: 12.6 gives 13 and -3.4 gives -3.
    const struct {
        void (*pend)(TIlxVarkLangTranslator&);
        const char* key;
        const char* expected;
    } cases[] = {
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("%s", 50); }, "t", "Target 50 bar"},
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("%s", -7); }, "t", "Target -7 bar"},
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("%s", std::string("x")); }, "t",
         "Target x bar"},
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("%s", 12.6); }, "t", "Target 13 bar"},
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("%s", -3.4); }, "t", "Target -3 bar"},
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("%s", 7); }, "n", "7no pattern"},
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("%s", 1); }, "two", "1 and %s"},
        {[](TIlxVarkLangTranslator& w) {
             w.ReplaceInNextTranslate("%s", 1);
             // One replacement can be pending at a time. This call takes the place of the one
             // before it, so %s stays in the text.
             w.ReplaceInNextTranslate("bar", std::string("psi"));
         },
         "t", "Target %s psi"},
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("", 5); }, "n", "no pattern"},
        {[](TIlxVarkLangTranslator& w) { w.ReplaceInNextTranslate("%s", 5); }, "x", "x= -Err in transl."},
    };
    for (const auto& c : cases) {
        c.pend(windows);
        EXPECT_EQ(windows.Translate(c.key), c.expected) << c.key;
        // The second lookup shows that the replacement is used up, even when the first one found
        // no pattern or no key.
        EXPECT_EQ(windows.Translate("t"), "Target %s bar") << "after " << c.expected;
    }

    TIlxVarkLangTranslator unread;
    unread.ReplaceInNextTranslate("%s", 5);
    // A lookup with no file loaded uses up the replacement too, so the text read afterwards keeps
    // its %s.
    EXPECT_EQ(unread.Translate("t"), "t -Err in transl.");
    unread.SetLanguageFileName(Path("lang.txt"));
    EXPECT_EQ(unread.Translate("t"), "Target %s bar");
}

} // namespace
