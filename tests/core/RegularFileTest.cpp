// Files the user names are read only when they are regular files within the reader's bound:
// the shared opener, the stream's two file forms and both language-file translators, each
// against a pipe, an endless device, a folder and a file over the bound.

#include "RecordingDialogPresenter.h"
#include "RegularFile.h"
#include "TDialogBox.h"
#include "TIlxVarkLangTranslator.h"
#include "TSerializacjaDanych.h"
#include "TSerializacjaDanychNaPliku.h"
#include "TVirtVarkLangTranslator.h"
#include "Translate.h"
#include "UnreadableFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The stream is a temporary, flushed and closed at the end of its own statement, so the file is
// complete on disk before the path is returned.
std::string WriteText(const QTemporaryDir& dir, const char* name, const std::string& content) {
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Each case goes through both ways in, the opened object and the one-call reader, and both must
// name the same refusal.
TEST(RegularFile, RefusesEverythingButARegularFileWithinTheBoundWithoutWaiting) {
    constexpr std::int64_t kBound = 1000;
    const UnreadableFiles files(kBound, ".txt");
    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        TRegularFile file = TRegularFile::Open(c.path, kBound);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Refusal(), c.refusal);
        // Starts non-empty, so that a refused read is seen to clear the caller's string and not to
        // leave the old text in it.
        std::string content = "old";
        EXPECT_EQ(ReadRegularFile(c.path, kBound, content), c.refusal);
        EXPECT_EQ(content, "");
    }
    // Asked after the loop, so one answer covers both readers.
    EXPECT_FALSE(files.Rescued()) << "a reader waited on the pipe";

    QTemporaryDir dir;
    std::string content;
    EXPECT_EQ(ReadRegularFile(dir.filePath("missing").toStdString(), kBound, content), TFileRefusal::Missing);
    // The bound is inclusive: 1000 bytes against a bound of 1000 pass.
    const std::string full = WriteText(dir, "full", std::string(kBound, 'x'));
    EXPECT_EQ(ReadRegularFile(full, kBound, content), TFileRefusal::None);
    EXPECT_EQ(content.size(), static_cast<std::size_t>(kBound)) << "a file of exactly the bound is read whole";
}

// The size seen at opening, 100 bytes, is under the bound of 1000, so the refusal has to come from
// a check made while reading.
TEST(RegularFile, AFileThatGrowsPastTheBoundAfterOpeningIsRefusedWithoutReadingOn) {
    QTemporaryDir dir;
    const std::string path = WriteText(dir, "growing", std::string(100, 'x'));
    TRegularFile file = TRegularFile::Open(path, 1000);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 100);
    // Appending keeps the same file behind the name, so the one already open grows to 100100
    // bytes.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(100000, 'y');
    std::string content;
    EXPECT_EQ(file.ReadAll(content), TFileRefusal::TooLarge);
    // Bytes read before the bound was passed are not handed over.
    EXPECT_EQ(content, "");
}

// The hook turns each key into a template that shows the key, so the box's text tells which
// message was picked and what was filled in. The file name itself contains %s, which must come
// through as it stands and not be filled a second time.
TEST(RegularFile, EachRefusalHasItsOwnMessageNamingTheFileAndTheBound) {
    auto owned = std::make_unique<RecordingDialogPresenter>();
    // Ownership moves to the dialog box in the next line; this plain pointer is good only while
    // that box lives.
    RecordingDialogPresenter* presenter = owned.get();
    SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
    SetTranslateHook([](const std::string& key) { return "<" + key + ">%s|%SIZE%"; });
    struct Case {
        TFileRefusal refusal;
        const char* shown;
        const char* logged;
    };
    // Missing and Unreadable share message 806 and differ only in the logged text. The size is
    // filled in for TooLarge alone, where 1024 * 1024 bytes become "1 MB".
    const Case cases[] = {
        {TFileRefusal::Missing, "<806>/x/%s.ust|%SIZE%", "The file \"/x/%s.ust\" does not exist."},
        {TFileRefusal::Unreadable, "<806>/x/%s.ust|%SIZE%", "The file \"/x/%s.ust\" cannot be read."},
        {TFileRefusal::NotRegularFile, "<806_1>/x/%s.ust|%SIZE%",
         "\"/x/%s.ust\" is not a regular file (a folder, a pipe or a device); it is not read."},
        {TFileRefusal::TooLarge, "<806_2>/x/%s.ust|1 MB",
         "The file \"/x/%s.ust\" is larger than 1 MB; it is not read."},
    };
    for (const Case& c : cases) {
        ShowFileRefusal(c.refusal, "/x/%s.ust", 1024 * 1024);
        ASSERT_FALSE(presenter->boxes.empty());
        EXPECT_EQ(presenter->boxes.back().text, c.shown);
        EXPECT_EQ(DescribeFileRefusal(c.refusal, "/x/%s.ust", 1024 * 1024), c.logged);
    }
    // INT32_MAX is one byte short of 2048 * 1024 * 1024, so the figure must not be cut down to
    // 2047.
    EXPECT_EQ(FormatFileSizeBound(INT32_MAX), "2048 MB");
    EXPECT_EQ(FormatFileSizeBound(8 * 1024 * 1024), "8 MB");
    EXPECT_EQ(FormatFileSizeBound(512 * 1024), "512 kB");
    // Both settings outlive the test unless they are put back, and later tests in the same process
    // would meet them.
    SetTranslateHook({});
    SetDialogBox(nullptr);
}

TEST(RegularFile, BothFormsOfTheStreamRefuseAndKeepWhatTheyHeld) {
    constexpr std::int64_t kBound = 4096;
    const UnreadableFiles files(kBound, ".bin");
    QTemporaryDir dir;
    const std::string good = WriteText(dir, "good.bin", "GOOD");

    // Both forms first hold the four bytes of the good file, so each refusal can be checked for
    // leaving them in place.
    TSerializacjaDanych memory;
    memory.SetFileSizeLimit(kBound);
    TSerializacjaDanychNaPliku file;
    file.SetFileSizeLimit(kBound);
    ASSERT_TRUE(memory.LoadFromFile(good));
    ASSERT_TRUE(file.LoadFromFile(good));
    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(memory.LoadFromFile(c.path));
        EXPECT_EQ(memory.GetLoadRefusal(), c.refusal);
        EXPECT_FALSE(file.LoadFromFile(c.path));
        EXPECT_EQ(file.GetLoadRefusal(), c.refusal);
        for (TSerializacjaDanych* stream : {static_cast<TSerializacjaDanych*>(&memory),
                                            static_cast<TSerializacjaDanych*>(&file)}) {
            // The read below moves the position on, so every case goes back to 0 first.
            ASSERT_EQ(stream->GetSize(), 4);
            stream->SetPosition(0);
            EXPECT_EQ(stream->ReadFixedString(4), "GOOD");
        }
    }
    EXPECT_FALSE(files.Rescued()) << "a reader waited on the pipe";
    // A good load after the refusals sets the remembered reason back to None.
    EXPECT_TRUE(memory.LoadFromFile(good));
    EXPECT_EQ(memory.GetLoadRefusal(), TFileRefusal::None);
}

TEST(RegularFile, BothTranslatorsTakeNoLanguageFileButARegularOneWithinTheirBound) {
    // The cases are sized by the first translator's bound and serve for both.
    const UnreadableFiles files(TVirtVarkLangTranslator::kMaxFileSize, ".lng");
    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        TVirtVarkLangTranslator model(c.path);
        // The key coming back with the error text shows that no entry was taken from the file.
        EXPECT_EQ(model.Translate("801"), "801 -Err in transl.");
        TIlxVarkLangTranslator windows;
        windows.SetLanguageFileName(c.path);
        EXPECT_EQ(windows.Translate("801"), "801 -Err in transl.");
    }
    EXPECT_FALSE(files.Rescued()) << "a translator waited on the pipe";
}

} // namespace
