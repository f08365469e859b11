/*
 * Runs the zip member stream against real archives that the zip command makes in a temporary
 * folder. Each test names an archive and a password with `SetArchive`, then lists, loads or saves
 * members, and compares the stream's content, position and last error text with what went into the
 * archive. The archive named last serves the calls that follow, and a load that fails must leave
 * the earlier content and position as they were. Several tests therefore load a member first and
 * look at it again after the failures.
 */
#include "TSerializacjaDanychZPlikuZip.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string password = "s3cret";

// GoogleTest builds a new fixture for each test, so the folder, the package and the stream start
// fresh and no test depends on another.
class ZipStreamTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    [[nodiscard]] std::string Path(const QString& name) const { return dir.filePath(name).toStdString(); }

    // The ASSERT macros return from the function they stand in, which is why the helpers return
    // void. A failure here is recorded, but the calling test still runs on.
    void WriteFile(const QString& name, const QByteArray& data) const {
        // The parent folder is made first, as opening a file for writing does not create it:
        // "dir/second.txt" needs "dir".
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }

    // Runs the zip command in the test folder; input, if any, goes to its standard input.
    void Zip(const QStringList& arguments, const QByteArray& input = {}) const {
        QProcess zip;
        zip.setWorkingDirectory(dir.path());
        // -q keeps the command quiet and -X leaves out extra file attributes. The working folder
        // set above lets the arguments be plain names, which also become the member names.
        zip.start("zip", QStringList{"-q", "-X"} + arguments);
        ASSERT_TRUE(zip.waitForStarted()) << "the zip command is needed";
        zip.write(input);
        // Closing the channel gives zip its end of input. Without it a call that reads "-" would
        // wait for more until the time limit.
        zip.closeWriteChannel();
        ASSERT_TRUE(zip.waitForFinished(60000));
        ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    }

    // An encrypted package of three members: a compressible one, an empty one and one
    // in a folder.
    void MakePackage() {
        for (int i = 0; i < 4000; ++i) {
            // Every seventh byte is the low byte of its index and the rest are 'a', so the data
            // compresses well yet is not uniform. Index 259 is 37 * 7 and gives 259 - 256 = 3, and
            // index 0 gives a zero byte, which a text-based copy would stop at.
            first.append(static_cast<char>(i % 7 == 0 ? i : 'a'));
        }
        WriteFile("first.bin", first);
        WriteFile("empty.bin", {});
        WriteFile("dir/second.txt", "second member");
        // The order of the names here is the order in the archive. The tests rely on it: place 0
        // is first.bin, 1 is empty.bin and 2 is dir/second.txt.
        Zip({"-P", QString::fromStdString(password), "package.zip", "first.bin", "empty.bin",
             "dir/second.txt"});
    }

    // Reads the whole stream from its start and puts the position back, so a test can compare the
    // content and still check the position afterwards.
    static Bytes Content(TSerializacjaDanych& stream) {
        const int position = stream.GetPosition();
        stream.SetPosition(0);
        Bytes bytes(static_cast<std::size_t>(stream.GetSize()));
        // An empty vector may have a null data pointer, so nothing is read for an empty stream.
        if (!bytes.empty()) {
            stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
        }
        stream.SetPosition(static_cast<std::uint32_t>(position));
        return bytes;
    }

    static Bytes ToBytes(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

    QTemporaryDir dir;
    QByteArray first;
    TSerializacjaDanychZPlikuZip stream;
};

TEST_F(ZipStreamTest, ListsAndLoadsTheMembersOfAnEncryptedPackage) {
    MakePackage();
    stream.SetArchive(Path("package.zip"), password);
    EXPECT_EQ(stream.GetArchiveFileName(), Path("package.zip"));
    EXPECT_EQ(stream.GetMemberNames(),
              (std::vector<std::string>{"first.bin", "empty.bin", "dir/second.txt"}));

    ASSERT_TRUE(stream.LoadFromFile("first.bin"));
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(Content(stream), ToBytes(first));

    ASSERT_TRUE(stream.LoadFromFile("dir/second.txt"));
    // The load left the position at 0, so the first six of the 13 characters come back.
    EXPECT_EQ(stream.ReadFixedString(6), "second");

    ASSERT_TRUE(stream.LoadFromFile("empty.bin"));
    // An empty member is a successful load with size 0; only the return value tells it from a
    // failure.
    EXPECT_EQ(stream.GetSize(), 0);

    // Names match regardless of case, as the packages were made on Windows.
    ASSERT_TRUE(stream.LoadFromFile("DIR/Second.TXT"));
    // "second member" has 6 + 1 + 6 = 13 bytes, so the size shows that the right member was found.
    EXPECT_EQ(stream.GetSize(), 13);
}

TEST_F(ZipStreamTest, MembersLoadByTheirPlaceInTheArchive) {
    MakePackage();
    stream.SetArchive(Path("package.zip"), password);
    EXPECT_EQ(stream.GetMemberCount(), 3);

    // Places count from 0, so 2 is the last of the three. Loading 0 afterwards shows that members
    // can be read in any order.
    ASSERT_TRUE(stream.LoadFromIndex(2));
    EXPECT_EQ(stream.ReadFixedString(13), "second member");
    ASSERT_TRUE(stream.LoadFromIndex(0));
    EXPECT_EQ(Content(stream), ToBytes(first));
    // A position away from the start is a mark: the checks after the failed loads would notice a
    // rewind.
    stream.SetPosition(5);

    for (const std::string& wrong : {std::string("wrong"), std::string()}) {
        stream.SetArchive(Path("package.zip"), wrong);
        EXPECT_FALSE(stream.LoadFromIndex(0));
        // The error text counts members from 1, so place 0 is reported as "member 1".
        EXPECT_NE(stream.GetLastErrorText().find("member 1"), std::string::npos) << stream.GetLastErrorText();
    }
    stream.SetArchive(Path("package.zip"), password);
    // Place 3 is one past the last member. The password is right again here, so only the place can
    // be the cause.
    EXPECT_FALSE(stream.LoadFromIndex(3));
    EXPECT_FALSE(stream.GetLastErrorText().empty());
    // Still the content loaded before the wrong passwords: neither naming an archive nor a failed
    // load clears the stream.
    EXPECT_EQ(Content(stream), ToBytes(first));
    EXPECT_EQ(stream.GetPosition(), 5);

    stream.SetArchive(Path("missing.zip"), password);
    // An archive that cannot be opened gives -1, which keeps it apart from one with no members.
    EXPECT_EQ(stream.GetMemberCount(), -1);
    EXPECT_FALSE(stream.LoadFromIndex(0));
}

// One archive stays open for every member read after `SetArchive`: reading the members of a
// package does not open it again for each of them.
TEST_F(ZipStreamTest, TheArchiveStaysOpenUntilTheNextSetArchive) {
    MakePackage();
    stream.SetArchive(Path("package.zip"), password);
    ASSERT_EQ(stream.GetMemberCount(), 3);
    EXPECT_EQ(stream.GetMemberSize(0), first.size());
    EXPECT_EQ(stream.GetMemberSize(1), 0);
    // A place outside the archive gives -1, as 0 is the true size of an empty member.
    EXPECT_EQ(stream.GetMemberSize(3), -1);

    // Renaming another archive over it changes nothing for the one open.
    Zip({"-P", QString::fromStdString(password), "other.zip", "empty.bin"});
    // `QFile::rename` does not overwrite an existing file, so the old package has to go first.
    ASSERT_TRUE(QFile::remove(dir.filePath("package.zip")));
    ASSERT_TRUE(QFile::rename(dir.filePath("other.zip"), dir.filePath("package.zip")));
    ASSERT_TRUE(stream.LoadFromIndex(2));
    EXPECT_EQ(stream.ReadFixedString(13), "second member");
    ASSERT_TRUE(stream.LoadFromFile("first.bin"));
    EXPECT_EQ(Content(stream), ToBytes(first));

    // Naming it again opens what is there now.
    stream.SetArchive(Path("package.zip"), password);
    EXPECT_EQ(stream.GetMemberNames(), std::vector<std::string>{"empty.bin"});
    EXPECT_FALSE(stream.LoadFromFile("first.bin"));
    stream.SetArchive(Path("missing.zip"), password);
    EXPECT_EQ(stream.GetMemberSize(0), -1);
}

TEST_F(ZipStreamTest, AFailedLoadKeepsTheContentAndPosition) {
    MakePackage();
    stream.SetArchive(Path("package.zip"), password);
    ASSERT_TRUE(stream.LoadFromFile("dir/second.txt"));
    // Position 3 is neither the start nor the end of the 13 bytes, so a reset to either would
    // show.
    stream.SetPosition(3);
    const Bytes before = Content(stream);

    // `Content` restores the position it found, so comparing the content first does not disturb
    // the position check.
    const auto expectUnchanged = [&] {
        EXPECT_EQ(Content(stream), before);
        EXPECT_EQ(stream.GetPosition(), 3);
    };
    EXPECT_FALSE(stream.LoadFromFile("missing.bin"));
    expectUnchanged();

    // Some wrong passwords pass the one-byte password check of the old zip encryption and
    // decrypt to garbage; the checksum must catch every one of them.
    for (int i = 0; i < 300; ++i) {
        // A one-byte check lets about one wrong password in 256 through, so 300 different ones are
        // likely to include some that reach the checksum.
        stream.SetArchive(Path("package.zip"), "wrong" + std::to_string(i));
        ASSERT_FALSE(stream.LoadFromFile("first.bin")) << i;
    }
    expectUnchanged();
    stream.SetArchive(Path("package.zip"), "");
    EXPECT_FALSE(stream.LoadFromFile("first.bin"));
    expectUnchanged();
}

TEST_F(ZipStreamTest, UnreadableArchivesGiveNoMembersAndFalse) {
    MakePackage();
    QFile package(dir.filePath("package.zip"));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QByteArray whole = package.readAll();
    // The record that ends a zip archive takes 22 bytes when there is no comment. Cutting 30
    // removes it whole and the last 8 bytes of the directory before it.
    WriteFile("truncated.zip", whole.left(whole.size() - 30));
    WriteFile("garbage.zip", QByteArray(500, 'x'));

    for (const char* name : {"absent.zip", "truncated.zip", "garbage.zip", ""}) {
        SCOPED_TRACE(name);
        // The empty name is passed as it is, since `Path` would turn it into the path of the test
        // folder.
        stream.SetArchive(*name != '\0' ? Path(name) : std::string(), password);
        EXPECT_TRUE(stream.GetMemberNames().empty());
        EXPECT_FALSE(stream.LoadFromFile("first.bin"));
        // No load has succeeded on this stream, so it must still be empty after each kind of bad
        // archive.
        EXPECT_EQ(stream.GetSize(), 0);
    }
}

TEST_F(ZipStreamTest, APlainArchiveNeedsNoPasswordAndAHugeMemberIsRefused) {
    // The limit itself is still allowed: one archive holds exactly that many bytes and the other
    // one more, the smallest size refused.
    const auto limit = static_cast<qsizetype>(TSerializacjaDanychZPlikuZip::MaxMemberSize);
    // The name "-" makes zip read the member from its standard input and store it as "-", so no
    // large file has to be written to the folder.
    Zip({"limit.zip", "-"}, QByteArray(limit, '\0'));
    Zip({"huge.zip", "-"}, QByteArray(limit + 1, '\0'));

    stream.SetArchive(Path("limit.zip"), "");
    ASSERT_TRUE(stream.LoadFromFile("-"));
    EXPECT_EQ(stream.GetSize(), limit);
    stream.SetArchive(Path("huge.zip"), "");
    // A member over the limit is still listed; only loading it is refused.
    EXPECT_EQ(stream.GetMemberNames(), std::vector<std::string>{"-"});
    EXPECT_FALSE(stream.LoadFromFile("-"));
    // The size is still that of the member from limit.zip, so the refused load kept the earlier
    // content.
    EXPECT_EQ(stream.GetSize(), limit);
}

TEST_F(ZipStreamTest, SavedMembersReadBackOnlyWithThePassword) {
    MakePackage();
    stream.SetArchive(Path("package.zip"), password);
    stream.WriteString("saved");
    ASSERT_TRUE(stream.SaveToFile("saved.bin"));
    // The new member appears at the end of the list without another `SetArchive`.
    EXPECT_EQ(stream.GetMemberNames(),
              (std::vector<std::string>{"first.bin", "empty.bin", "dir/second.txt", "saved.bin"}));

    // A second stream has none of the saved bytes in memory, so what it reads must come from the
    // archive.
    TSerializacjaDanychZPlikuZip reader;
    // Being refused with a wrong password shows that the saved member was encrypted with the
    // password given to `SetArchive`.
    reader.SetArchive(Path("package.zip"), "wrong");
    EXPECT_FALSE(reader.LoadFromFile("saved.bin"));
    reader.SetArchive(Path("package.zip"), password);
    ASSERT_TRUE(reader.LoadFromFile("saved.bin"));
    EXPECT_EQ(reader.ReadString(), "saved");
    // The members that were there before the save must still be readable.
    ASSERT_TRUE(reader.LoadFromFile("first.bin"));
    EXPECT_EQ(Content(reader), ToBytes(first));

    // A file that is no archive is never overwritten.
    WriteFile("notes.txt", "keep me");
    stream.SetArchive(Path("notes.txt"), "");
    EXPECT_FALSE(stream.SaveToFile("saved.bin"));
    QFile notes(dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), "keep me");
}

// Each failure keeps its reason for the one who loads the member to show.
TEST_F(ZipStreamTest, AFailedLoadKeepsItsReason) {
    MakePackage();
    WriteFile("garbage.zip", QByteArray(500, 'x'));
    const auto limit = static_cast<qsizetype>(TSerializacjaDanychZPlikuZip::MaxMemberSize);
    Zip({"huge.zip", "-"}, QByteArray(limit + 1, '\0'));
    // One failing load: the archive's name in the test folder, the password and member to try, and
    // the exact error text expected.
    struct Case {
        QString archive;
        std::string password;
        std::string member;
        std::string reason;
    };
    const Case cases[] = {
        {"package.zip", password, "missing.bin", "No member \"missing.bin\" in the archive"},
        {"package.zip", "", "first.bin", "Cannot read \"first.bin\" from the archive: wrong password"},
        {"garbage.zip", "", "first.bin",
         "Cannot open the archive \"" + Path("garbage.zip") + "\": Not a zip archive"},
        {"huge.zip", "", "-", "The member \"-\" is too large (over 64 MiB)"},
    };
    for (const Case& c : cases) {
        stream.SetArchive(Path(c.archive), c.password);
        EXPECT_FALSE(stream.LoadFromFile(c.member)) << c.reason;
        EXPECT_EQ(stream.GetLastErrorText(), c.reason);
    }
    // Passwords that slip past the one-byte check fail on the checksum, still with a reason.
    for (int i = 0; i < 300; ++i) {
        stream.SetArchive(Path("package.zip"), "wrong" + std::to_string(i));
        ASSERT_FALSE(stream.LoadFromFile("first.bin"));
        const std::string reason = stream.GetLastErrorText();
        // Which text appears depends on the password: most fail the first check, while one that
        // passes it is caught only once the data is read.
        ASSERT_TRUE(reason == "Cannot read \"first.bin\" from the archive: wrong password" ||
                    reason == "Cannot read \"first.bin\" from the archive: damaged data or wrong password")
            << reason;
    }
    stream.SetArchive(Path("package.zip"), password);
    ASSERT_TRUE(stream.LoadFromFile("first.bin"));
    // A successful load clears the reason left by the failures before it.
    EXPECT_EQ(stream.GetLastErrorText(), "");
}

// A member whose header names an encryption method the library cannot undo is refused
// before libzip is asked to open it.
TEST_F(ZipStreamTest, AMemberEncryptedByAnUnsupportedMethodIsRefused) {
    WriteFile("plain.bin", "plain member");
    // -0 stores the member uncompressed and no password is given, so the flags changed below are
    // the only thing that makes it unreadable.
    Zip({"-0", "strong.zip", "plain.bin"});
    QFile file(dir.filePath("strong.zip"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Mark the member encrypted with strong encryption in its local and central headers.
    const auto markStrong = [&](const QByteArray& signature, int flagsAt) {
        const qsizetype at = bytes.indexOf(signature);
        ASSERT_GE(at, 0);
        bytes[at + flagsAt] = static_cast<char>(bytes[at + flagsAt] | 0x41);
    };
    // In the local header the flags follow the 4-byte signature and a 2-byte version. The central
    // header has one more 2-byte version before them, hence 8 below.
    markStrong(QByteArray("PK\x03\x04", 4), 6);
    markStrong(QByteArray("PK\x01\x02", 4), 8);
    // Reading left the position at the end of the file; without the seek the changed bytes would
    // be appended instead of replacing the old ones.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    // Closing flushes the change to the disk before the stream opens the archive.
    file.close();

    stream.SetArchive(Path("strong.zip"), password);
    // The refusal has to be the same each time, so one attempt must not leave anything behind that
    // changes the next.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(stream.LoadFromFile("plain.bin"));
        EXPECT_EQ(stream.GetLastErrorText(),
                  "The member \"plain.bin\" is encrypted by a method that is not supported");
    }
}

TEST_F(ZipStreamTest, SavingIntoAReadOnlyArchiveLeavesItAlone) {
    MakePackage();
    QFile package(dir.filePath("package.zip"));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QByteArray before = package.readAll();
    package.close();
    // Only the owner's read permission stays, so the archive can be opened and read but not
    // written.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("package.zip"), QFileDevice::ReadOwner));

    stream.SetArchive(Path("package.zip"), password);
    stream.WriteString("saved");
    EXPECT_FALSE(stream.SaveToFile("saved.bin"));
    EXPECT_EQ(stream.GetLastErrorText(), "The archive \"" + Path("package.zip") + "\" is read-only");
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    EXPECT_EQ(package.readAll(), before);
}

} // namespace
