/*
 * Checks how the serialization streams load from and save to real files, in a temporary folder
 * made afresh for each test. It covers two forms: one that holds its bytes in memory and one that
 * reads an open file in place. Much of it is about failure: a save that cannot finish must leave
 * the former file intact, and a failed load must leave the stream as it was. Some failures are
 * provoked with process-wide limits or in a child process, so those conditions have to be undone
 * or confined.
 */
#include "Exception.h"
#include "TSerializacjaDanych.h"
#include "TSerializacjaDanychNaPliku.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

class FileTest : public testing::Test {
protected:
    // The folder and its files are deleted when the fixture is destroyed, so tests need no cleanup
    // of their own.
    QTemporaryDir dir;

    std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }

    static void WriteFile(const std::string& path, const Bytes& bytes) {
        QFile file(QString::fromStdString(path));
        // A failed assertion marks the test as failed but returns from this helper only; the
        // calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    static Bytes ReadFile(const std::string& path) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that cannot be opened reads as empty, so an expected empty result would not
            // tell the two apart. Compare with non-empty bytes.
            return {};
        }
        const QByteArray data = file.readAll();
        return Bytes(data.begin(), data.end());
    }
    static void MakeReadOnly(const std::string& path) {
        QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Returns the message of a raised Exception, or a marker text when f returns normally. Other
    // exception types pass through and fail the test.
    template <class F> static std::string MessageOf(F&& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "<no exception>";
    }
};

// Lowers the file-size limit so that writing a file fails half-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Going over the limit sends SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error instead, so this must come before the limit is
        // lowered.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Lowers the soft limit and keeps the hard one, because an unprivileged process may raise
        // the soft limit back up to the hard limit.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Undone in reverse order: the limit goes up while the signal is still ignored.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly while another guard
    // is active.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(FileTest, SaveAndLoadRoundTrip) {
    TSerializacjaDanych out;
    out.WriteInt32(7);
    out.WriteString("abc");
    // Saving must neither start at the position nor move it: all 11 bytes are written (4 for the
    // number, 4 for the text length, 3 for the text) and the position is still 2 afterwards.
    out.SetPosition(2);
    const std::string path = PathOf("settings.bin");
    ASSERT_TRUE(out.SaveToFile(path));
    EXPECT_EQ(out.GetPosition(), 2);
    EXPECT_EQ(ReadFile(path), (Bytes{7, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(Entries(), QStringList{"settings.bin"}); // no temporary file left behind

    TSerializacjaDanych in;
    // Eight bytes that loading has to discard; if it appended, the size would be 19 instead of 11.
    in.WriteDouble(1.5);
    ASSERT_TRUE(in.LoadFromFile(path));
    EXPECT_EQ(in.GetPosition(), 0);
    EXPECT_EQ(in.GetSize(), 11);
    EXPECT_EQ(in.ReadInt32(), 7);
    EXPECT_EQ(in.ReadString(), "abc");
}

TEST_F(FileTest, SaveOntoAReadOnlyFileGivesFalseAndLeavesItUntouched) {
    const std::string path = PathOf("locked.bin");
    WriteFile(path, {1, 2, 3});
    MakeReadOnly(path);
    TSerializacjaDanych out;
    out.WriteInt32(99);
    EXPECT_FALSE(out.SaveToFile(path));
    TSerializacjaDanychNaPliku fileForm;
    // A new file form holds no stream at all; Clear gives it an empty one in memory, so that the
    // save gets as far as the read-only target.
    fileForm.Clear();
    EXPECT_FALSE(fileForm.SaveToFile(path));
    EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
}

TEST_F(FileTest, FailedLoadKeepsTheContent) {
    TSerializacjaDanych s;
    s.WriteInt32(5);
    s.SetPosition(1);
    // The second path exists but is a folder, so both a missing file and an unreadable one are
    // covered.
    for (const std::string& path : {PathOf("missing.bin"), dir.path().toStdString()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(s.LoadFromFile(path));
        EXPECT_EQ(s.GetSize(), 4);
        EXPECT_EQ(s.GetPosition(), 1);
    }
}

TEST_F(FileTest, FileCreationFailureRaisesWithTheReason) {
    TSerializacjaDanych out;
    out.WriteByte(1);
    const std::string noFolder = PathOf("no-such-folder/x.bin");
    const std::string message = MessageOf([&] { (void)out.SaveToFile(noFolder); });
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("Cannot create file \"" + noFolder + "\". ", 0), 0u) << message;
    EXPECT_GT(message.size(), noFolder.size() + 22) << "the system's reason is missing";

    // A folder of the target's name stays a folder.
    EXPECT_NE(MessageOf([&] { (void)out.SaveToFile(dir.path().toStdString()); }), "<no exception>");
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST_F(FileTest, SaveFailingHalfWayLeavesTheGoodFile) {
    const std::string path = PathOf("settings.bin");
    WriteFile(path, {1, 2, 3});
    TSerializacjaDanych out;
    // With its 4-byte length the content is 10004 bytes, well over the limit of 4096 set below, so
    // the save fails after it has begun.
    const std::string big(10000, 'x');
    out.WriteString(big);
    std::string message;
    {
        // The limit holds for the whole process, so the block ends it before the checks run.
        FileSizeLimit limit(4096);
        message = MessageOf([&] { (void)out.SaveToFile(path); });
    }
    EXPECT_EQ(message.rfind("Cannot write file \"" + path + "\". ", 0), 0u) << message;
    EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(Entries(), QStringList{"settings.bin"});
}

// Runs body in a child process that may write the files of folder but cannot make new
// ones there: as an unprivileged user when the tests run as root, otherwise with the
// folder made read-only. The child's verdict is body's result.
bool InFolderWithoutWriteAccess(const QString& folder, const std::function<bool()>& body) {
    // Root passes permission checks, so as root the folder keeps its mode for the owner and the
    // child becomes another user, who may list and enter it but not write. Otherwise the owner's
    // own write bit is removed.
    const bool root = ::geteuid() == 0;
    QFile::setPermissions(folder, root ? QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther
                                       : QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Test failures recorded in the child are lost with it; the exit code is what comes back,
    // hence a body that returns bool. The child leaves through _exit, so the fixture's destructor
    // does not delete the folder under the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user is no longer root, changing the group would be
        // refused.
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(2);
        }
        ::_exit(body() ? 0 : 1);
    }
    // Stays -1 if there is no child to wait for; that does not count as a normal exit, so the
    // result is false.
    int status = -1;
    ::waitpid(child, &status, 0);
    // The parent needs write access again to make files here and to delete the folder at the end.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The user may write the file but not its folder, so no temporary file can be made
// beside it: the file is rewritten in place, and put back as it was when that fails.
TEST_F(FileTest, SaveWhereOnlyTheFileIsWritableRewritesItInPlace) {
    const std::string path = PathOf("settings.bin");
    WriteFile(path, {1, 2, 3});
    // Others get write access because the child is a different user when the tests run as root.
    QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadOther | QFileDevice::WriteOther);
    const bool saved = InFolderWithoutWriteAccess(dir.path(), [&] {
        TSerializacjaDanych out;
        out.WriteByte(9);
        return out.SaveToFile(path) && ReadFile(path) == Bytes{9};
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFile(path), (Bytes{9}));

    WriteFile(path, {1, 2, 3});
    const bool restored = InFolderWithoutWriteAccess(dir.path(), [&] {
        TSerializacjaDanych out;
        out.WriteString(std::string(10000, 'x'));
        // Set in the child, so the parent's limit is untouched. Putting back the three old bytes
        // still fits under 4096.
        FileSizeLimit limit(4096);
        const std::string message = MessageOf([&] { (void)out.SaveToFile(path); });
        return message.rfind("Cannot write file \"" + path + "\". ", 0) == 0 &&
               ReadFile(path) == Bytes{1, 2, 3};
    });
    EXPECT_TRUE(restored);
    EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(Entries(), QStringList{"settings.bin"});
}

TEST_F(FileTest, SaveReplacesTheFileInsteadOfRewritingItInPlace) {
    // A reader holding the old file keeps reading the old bytes.
    const std::string path = PathOf("rec.bin");
    WriteFile(path, {1, 2, 3, 4});
    TSerializacjaDanychNaPliku reader;
    // The reader keeps this file open during the save below. A rewrite in place would leave it one
    // byte, and the 4-byte read would fail.
    ASSERT_TRUE(reader.LoadFromFile(path));
    TSerializacjaDanych out;
    out.WriteByte(9);
    ASSERT_TRUE(out.SaveToFile(path));
    EXPECT_EQ(reader.GetSize(), 4);
    EXPECT_EQ(reader.ReadInt32(), 0x04030201);
    EXPECT_EQ(ReadFile(path), (Bytes{9}));
}

TEST_F(FileTest, FileFormReadsAFileInPlace) {
    const std::string first = PathOf("a.rec");
    const std::string second = PathOf("b.rec");
    // A short string of width 5 takes 6 bytes: length 3, the text and two filler bytes. The 4-byte
    // number 0x10 follows, 10 bytes in total.
    WriteFile(first, {3, 'a', 'b', 'c', 0, 0, 0x10, 0, 0, 0});
    WriteFile(second, {0xEE});

    TSerializacjaDanychNaPliku s;
    EXPECT_EQ(MessageOf([&] { (void)s.GetSize(); }), "error! in TSerializacjaDanych::GetSize"); // no file yet
    ASSERT_TRUE(s.LoadFromFile(first));
    EXPECT_EQ(s.GetSize(), 10);
    EXPECT_EQ(s.ReadShortString(5), "abc");
    EXPECT_EQ(s.ReadInt32(), 0x10);
    EXPECT_EQ(MessageOf([&] { (void)s.ReadByte(); }), "Stream read error");
    EXPECT_EQ(MessageOf([&] { s.WriteByte(1); }), "Stream write error"); // opened for reading only
    // Skip may move past the end, here from 10 to 12; the error comes from asking how much
    // remains.
    s.Skip(2);
    EXPECT_EQ(MessageOf([&] { (void)s.GetRemaining(); }), "Stream position > size");

    // A failed open keeps the file held before.
    EXPECT_FALSE(s.LoadFromFile(PathOf("missing.rec")));
    EXPECT_EQ(s.GetSize(), 10);

    ASSERT_TRUE(s.LoadFromFile(second));
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.ReadByte(), 0xEE);

    TSerializacjaDanych copy;
    // The source already stands at its end, 1 of 1, yet its byte is copied: Append takes the
    // content from the start.
    copy.Append(s);
    EXPECT_EQ(copy.GetSize(), 1);
    EXPECT_EQ(s.GetPosition(), 1);

    s.Close();
    // With no file held the read fails with a different message from the one for reading past the
    // end.
    EXPECT_EQ(MessageOf([&] { (void)s.ReadByte(); }), "error! in TSerializacjaDanych::ReadBuffer");
    EXPECT_EQ(ReadFile(first).size(), 10u);
}

TEST_F(FileTest, FileFormSavesACopyOfItsFile) {
    const std::string source = PathOf("a.rec");
    WriteFile(source, {1, 2, 3, 4, 5});
    TSerializacjaDanychNaPliku s;
    ASSERT_TRUE(s.LoadFromFile(source));
    // The copy has all 5 bytes despite this position. Unlike the memory form, which keeps its
    // position, the file form is left at its end, so rewind before reading on.
    s.SetPosition(2);
    const std::string target = PathOf("copy.rec");
    ASSERT_TRUE(s.SaveToFile(target));
    EXPECT_EQ(ReadFile(target), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(s.GetPosition(), 5);
    EXPECT_EQ(s.GetRemaining(), 0);
}

TEST_F(FileTest, FileFormClearReleasesTheFileAndDeletesNothing) {
    const std::string path = PathOf("a.rec");
    WriteFile(path, {1, 2, 3});
    TSerializacjaDanychNaPliku s;
    ASSERT_TRUE(s.LoadFromFile(path));
    // Swaps the open file for an empty stream in memory. The file on disk keeps its bytes, and
    // writing, refused on a file opened for reading, works again.
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
    s.WriteByte(7); // an empty stream in memory takes writes again
    EXPECT_EQ(s.GetSize(), 1);
}

} // namespace
