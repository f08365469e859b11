// The recorder's folders opened without following links: what refuses a folder, and that
// reads, writes and deletions stay in the folder that was opened, whatever is swapped in
// its place or put in the place of its files.

#include "RegularFile.h"
#include "TRecorderFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct FolderRig {
    QTemporaryDir temp;
    QString root = temp.path() + "/volume";
    QString outside = temp.path() + "/outside";

    FolderRig() {
        QDir().mkpath(root + "/A/B");
        QDir().mkpath(outside);
        Write(outside + "/secret.osc", "keep");
    }
    [[nodiscard]] TFolderPlace Place() const { return {root.toStdString(), {"A", "B"}}; }
};

TEST(RecorderFolder, OpensOnlyRealFoldersOfTheRootsOwnFileSystem) {
    const struct {
        const char* what;
        std::function<void(FolderRig&)> make;
        TFolderFault fault;
        std::string where;
    } cases[] = {
        {"real folders", [](FolderRig&) {}, TFolderFault::None, ""},
        {"the last a link",
         [](FolderRig& rig) {
             QDir(rig.root + "/A/B").removeRecursively();
             ASSERT_TRUE(QFile::link(rig.outside, rig.root + "/A/B"));
         },
         TFolderFault::Link, "A/B"},
        {"the first a link",
         [](FolderRig& rig) {
             QDir(rig.root + "/A").removeRecursively();
             QDir().mkpath(rig.outside + "/B");
             ASSERT_TRUE(QFile::link(rig.outside, rig.root + "/A"));
         },
         TFolderFault::Link, "A"},
        {"a link to a folder beside it",
         [](FolderRig& rig) {
             ASSERT_TRUE(QDir().rename(rig.root + "/A/B", rig.root + "/A/C"));
             ASSERT_TRUE(QFile::link("C", rig.root + "/A/B"));
         },
         TFolderFault::Link, "A/B"},
        {"missing", [](FolderRig& rig) { QDir(rig.root + "/A/B").removeRecursively(); },
         TFolderFault::Missing, "A/B"},
        {"a file",
         [](FolderRig& rig) {
             QDir(rig.root + "/A/B").removeRecursively();
             Write(rig.root + "/A/B", "x");
         },
         TFolderFault::NotAFolder, "A/B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FolderRig rig;
        c.make(rig);
        TFolderFault fault = TFolderFault::Unreadable;
        std::string where = "?";
        const auto folder = TRecorderFolder::Open(rig.Place(), fault, where);
        EXPECT_EQ(folder != nullptr, c.fault == TFolderFault::None);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(where, c.where);
    }
}

TEST(RecorderFolder, AFolderOnAnotherFileSystemIsRefused) {
    struct stat root {};
    struct stat proc {};
    if (::stat("/", &root) != 0 || ::stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev) {
        GTEST_SKIP() << "no second file system mounted below /";
    }
    TFolderFault fault = TFolderFault::None;
    std::string where;
    EXPECT_EQ(TRecorderFolder::Open({"/", {"proc"}}, fault, where), nullptr);
    EXPECT_EQ(fault, TFolderFault::OtherFileSystem);
    EXPECT_EQ(where, "proc");
}

TEST(RecorderFolder, AFolderSwappedForALinkAfterOpeningIsNotFollowed) {
    FolderRig rig;
    Write(rig.root + "/A/B/own.osc", "own");
    const auto folder = TRecorderFolder::Open(rig.Place());
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(QDir().rename(rig.root + "/A/B", rig.root + "/A/moved"));
    Write(rig.outside + "/own.osc", "outside");
    ASSERT_TRUE(QFile::link(rig.outside, rig.root + "/A/B"));

    std::string error;
    EXPECT_TRUE(folder->Remove("own.osc", error)) << error;
    EXPECT_FALSE(folder->Remove("secret.osc", error));
    const std::string bytes = "new";
    EXPECT_TRUE(
        folder->Replace("INFO.LOG", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error))
        << error;
    EXPECT_EQ(Contents(rig.outside + "/own.osc"), "outside");
    EXPECT_EQ(Contents(rig.outside + "/secret.osc"), "keep");
    EXPECT_FALSE(QFile::exists(rig.outside + "/INFO.LOG"));
    EXPECT_EQ(Contents(rig.root + "/A/moved/INFO.LOG"), "new");
    EXPECT_FALSE(QFile::exists(rig.root + "/A/moved/own.osc"));
}

// A folder the technician picked is opened once: what is later put at its path is not
// reached.
TEST(RecorderFolder, AHeldFolderIsReachedOnlyThroughItsFirstOpening) {
    FolderRig rig;
    Write(rig.root + "/own.osc", "own");
    const TFolderPlace held = TFolderPlace::Held(rig.root.toStdString());
    EXPECT_EQ(held.Path(), rig.root.toStdString() + "/");
    ASSERT_TRUE(QDir().rename(rig.root, rig.temp.path() + "/moved"));
    ASSERT_TRUE(QFile::link(rig.outside, rig.root));

    const auto folder = TRecorderFolder::Open(held);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->ListRegularFiles(".osc"), std::vector<std::string>{"own.osc"});
    std::string error;
    EXPECT_FALSE(folder->Remove("secret.osc", error));
    EXPECT_EQ(Contents(rig.outside + "/secret.osc"), "keep");

    // A folder that could not be opened when it was picked is never reached.
    const TFolderPlace missing = TFolderPlace::Held((rig.temp.path() + "/later").toStdString());
    QDir().mkpath(rig.temp.path() + "/later");
    EXPECT_EQ(TRecorderFolder::Open(missing), nullptr);
}

// A folder picked and let go is taken again only while the folder at its path is the one
// picked; until then nothing in it is reached.
TEST(RecorderFolder, AHeldFolderLetGoIsTakenAgainOnlyWhenItIsTheOnePicked) {
    using TState = THeldFolder::TState;
    FolderRig rig;
    Write(rig.root + "/own.osc", "own");
    const TFolderPlace held = TFolderPlace::Held(rig.root.toStdString());
    ASSERT_EQ(held.held->GetState(), TState::Held);
    held.held->LetGo();
    EXPECT_EQ(held.held->GetState(), TState::LetGo);
    EXPECT_EQ(TRecorderFolder::Open(held), nullptr);
    EXPECT_EQ(held.held->Retake(), TState::Held);
    ASSERT_NE(TRecorderFolder::Open(held), nullptr);

    held.held->LetGo();
    ASSERT_TRUE(QDir().rename(rig.root, rig.temp.path() + "/moved"));
    EXPECT_EQ(held.held->Retake(), TState::Gone);
    ASSERT_TRUE(QFile::link(rig.outside, rig.root));
    EXPECT_EQ(held.held->Retake(), TState::Another);
    EXPECT_EQ(TRecorderFolder::Open(held), nullptr);
    ASSERT_TRUE(QFile::remove(rig.root));
    ASSERT_TRUE(QDir().rename(rig.temp.path() + "/moved", rig.root));
    EXPECT_EQ(held.held->Retake(), TState::Held);
    const auto folder = TRecorderFolder::Open(held);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->ListRegularFiles(".osc"), std::vector<std::string>{"own.osc"});
}

// A stick mounted anew gives its folders other device and (on FAT) other inode numbers: a
// folder at the path picked is the one picked when it lies at the same place on the same
// volume and, where the file system keeps inode numbers, is the same inode. Anything else at
// the path is another folder, as is everything on a volume without an identity of its own.
TEST(RecorderFolder, AFolderOfAStickMountedAnewIsTheOnePickedWhenItIsTheSamePlaceOfTheSameVolume) {
    using TState = THeldFolder::TState;
    const TFolderWhereabouts picked{"uuid 1A2B-3C4D", "/Rejestrator/Dane rejestracji", false};
    const struct {
        const char* what;
        TFolderWhereabouts before;
        TFolderWhereabouts after;
        TState state;
    } cases[] = {
        {"the same place of the same FAT volume", picked, picked, TState::Held},
        {"another volume", picked, {"uuid 5E6F-7A8B", picked.place, false}, TState::Another},
        {"another place of the volume", picked, {picked.volume, "/Rejestrator", false}, TState::Another},
        {"a volume without an identity",
         {"", picked.place, false},
         {"", picked.place, false},
         TState::Another},
        {"a file system that keeps inode numbers, another inode",
         {picked.volume, picked.place, true},
         {picked.volume, picked.place, true},
         TState::Another},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FolderRig rig;
        TFolderWhereabouts now = c.before;
        SetFolderWhereaboutsSource([&now](int) { return now; });
        const TFolderPlace held = TFolderPlace::Held(rig.root.toStdString());
        ASSERT_EQ(held.held->GetState(), TState::Held);
        held.held->LetGo();
        // Mounted anew: the same files, under other numbers.
        ASSERT_TRUE(QDir().rename(rig.root, rig.temp.path() + "/before"));
        ASSERT_TRUE(QDir().mkpath(rig.root));
        Write(rig.root + "/own.osc", "own");
        now = c.after;
        EXPECT_EQ(held.held->Retake(), c.state);
        const auto folder = TRecorderFolder::Open(held);
        EXPECT_EQ(folder != nullptr, c.state == TState::Held);
        if (folder != nullptr) {
            EXPECT_EQ(folder->ListRegularFiles(".osc"), std::vector<std::string>{"own.osc"});
        }
        SetFolderWhereaboutsSource({});
    }
}

// The system tells a volume by its UUID, or else by its label and size, among the names of
// its disks, and a folder's place by the table of mounts.
TEST(RecorderFolder, TheSystemTellsAVolumeByItsDisksNamesAndAFolderByItsPlace) {
    FolderRig rig;
    const QString disks = rig.temp.path() + "/disk";
    ASSERT_TRUE(QDir().mkpath(disks + "/by-uuid"));
    ASSERT_TRUE(QDir().mkpath(disks + "/by-label"));
    const int fd = ::open((rig.root + "/A/B").toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    const std::string path = QFileInfo(rig.root + "/A/B").canonicalFilePath().toStdString();

    TFolderWhereabouts whereabouts = SystemFolderWhereabouts(fd, disks.toStdString());
    EXPECT_EQ(whereabouts.volume, "") << "no name of its disk";
    EXPECT_TRUE(path.size() >= whereabouts.place.size() &&
                path.compare(path.size() - whereabouts.place.size(), std::string::npos, whereabouts.place) ==
                    0)
        << whereabouts.place;
    EXPECT_NE(whereabouts.place.find("/volume/A/B"), std::string::npos) << whereabouts.place;

    // The names udev gives: nodes of the volume's device.
    const auto node = [&](const QString& name) {
        return ::mknod(name.toLocal8Bit().constData(), S_IFBLK | 0600, status.st_dev) == 0;
    };
    if (!node(disks + "/by-label/VARK-REJ")) {
        ::close(fd);
        GTEST_SKIP() << "no device nodes can be made here";
    }
    whereabouts = SystemFolderWhereabouts(fd, disks.toStdString());
    EXPECT_EQ(whereabouts.volume.rfind("label VARK-REJ of ", 0), 0u) << whereabouts.volume;
    ASSERT_TRUE(node(disks + "/by-uuid/1A2B-3C4D"));
    ASSERT_EQ(
        ::mknod((disks + "/by-uuid/0000-0000").toLocal8Bit().constData(), S_IFBLK | 0600, status.st_dev + 1),
        0);
    whereabouts = SystemFolderWhereabouts(fd, disks.toStdString());
    EXPECT_EQ(whereabouts.volume, "uuid 1A2B-3C4D");
    ::close(fd);
}

// A recording is opened for reading through its folder alone: a link in its place is not
// followed, and anything but a regular file is refused with its reason.
TEST(RecorderFolder, AFileIsOpenedForReadingThroughTheFolderAlone) {
    FolderRig rig;
    Write(rig.root + "/A/B/own.osc", "own");
    ASSERT_TRUE(QFile::link(rig.outside + "/secret.osc", rig.root + "/A/B/link.osc"));
    ASSERT_TRUE(QDir().mkpath(rig.root + "/A/B/folder.osc"));
    const auto folder = TRecorderFolder::Open(rig.Place());
    ASSERT_NE(folder, nullptr);
    const struct {
        const char* name;
        TFileRefusal refusal;
    } cases[] = {{"own.osc", TFileRefusal::None},
                 {"link.osc", TFileRefusal::NotRegularFile},
                 {"folder.osc", TFileRefusal::NotRegularFile},
                 {"missing.osc", TFileRefusal::Missing},
                 {"../B/own.osc", TFileRefusal::NotRegularFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRegularFile file = folder->OpenForReading(c.name);
        EXPECT_EQ(file.Refusal(), c.refusal);
        EXPECT_EQ(file.IsOpen(), c.refusal == TFileRefusal::None);
    }
    std::string bytes;
    TRegularFile own = folder->OpenForReading("own.osc");
    EXPECT_EQ(own.ReadAll(bytes), TFileRefusal::None);
    EXPECT_EQ(bytes, "own");
}

// A file's stamp tells it from anything later put under its name; only regular files have
// one, and only they count as the folder's files.
TEST(RecorderFolder, AStampTellsAFileFromAnotherLaterPutUnderItsName) {
    FolderRig rig;
    ASSERT_TRUE(QFile::link(rig.outside + "/secret.osc", rig.root + "/A/B/link.osc"));
    ASSERT_TRUE(QDir().mkpath(rig.root + "/A/B/folder.osc"));
    const auto folder = TRecorderFolder::Open(rig.Place());
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(folder->HasRegularFile(".osc")) << "a link and a folder are no recordings";
    for (const char* name : {"link.osc", "folder.osc", "missing.osc", "../B/link.osc"}) {
        EXPECT_EQ(folder->Stamp(name), std::nullopt) << name;
    }
    Write(rig.root + "/A/B/own.osc", "own");
    EXPECT_TRUE(folder->HasRegularFile(".OSC"));
    const std::vector<TListedFile> listed = folder->ListRegularFileStamps(".osc");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "own.osc");
    ASSERT_EQ(folder->Stamp("own.osc"), listed[0].stamp);

    const QString path = rig.root + "/A/B/own.osc";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime written = file.fileTime(QFileDevice::FileModificationTime);
    file.close();
    const struct {
        const char* what;
        std::function<void(const QString& path)> change;
    } changes[] = {
        {"another file of the same bytes and time",
         [&](const QString& at) {
             // Made before the first goes, so that it cannot take its inode.
             Write(at + ".new", "own");
             QFile again(at + ".new");
             ASSERT_TRUE(again.open(QIODevice::ReadWrite));
             ASSERT_TRUE(again.setFileTime(written, QFileDevice::FileModificationTime));
             again.close();
             ASSERT_EQ(::rename((at + ".new").toLocal8Bit().constData(), at.toLocal8Bit().constData()), 0);
         }},
        {"grown", [](const QString& at) { Write(at, "own, grown"); }},
        {"written at another time",
         [&](const QString& at) {
             QFile again(at);
             ASSERT_TRUE(again.open(QIODevice::ReadWrite));
             ASSERT_TRUE(again.setFileTime(written.addSecs(-2), QFileDevice::FileModificationTime));
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const std::optional<TFileStamp> before = folder->Stamp("own.osc");
        ASSERT_TRUE(before);
        c.change(path);
        EXPECT_NE(folder->Stamp("own.osc"), before);
    }
}

// A file rewritten line by line keeps every kept line byte for byte, whatever its line end
// and wherever it falls in the pieces the file is read in; a file that keeps every line is
// not written at all, and one beyond the limit is refused as it stands.
TEST(RecorderFolder, RewritesAFileLineByLine) {
    const QByteArray longLine = "x" + QByteArray(3 * 1024 * 1024, 'a') + "\n";
    QByteArray acrossPieces;
    while (acrossPieces.size() < 2 * 1024 * 1024 + 100) {
        acrossPieces += "keep a line that ends in CR LF\r\nx drop this one\nkeep this one\n";
    }
    const auto kept = [](const QByteArray& text) {
        QByteArray result;
        for (const QByteArray& line : text.split('\n')) {
            if (!line.startsWith('x') && !line.isEmpty()) {
                result += line + "\n";
            }
        }
        return text.endsWith('\n') || result.isEmpty() ? result : result.chopped(1);
    };
    const struct {
        const char* what;
        QByteArray text;
        std::int64_t limit;
        bool ok;
        bool dropped;
    } cases[] = {
        {"lines across the pieces", acrossPieces, 16 << 20, true, true},
        {"a line longer than a piece", "keep\r\n" + longLine + "last without an end", 16 << 20, true, true},
        {"the first line goes", "x\nkeep\n", 100, true, true},
        {"every line stays", "keep\r\nkeep too", 100, true, false},
        {"beyond the limit", "keep\nx\n", 6, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FolderRig rig;
        const QString path = rig.root + "/A/B/INFO.LOG";
        Write(path, c.text);
        struct stat before {};
        ASSERT_EQ(::stat(path.toLocal8Bit(), &before), 0);
        const auto folder = TRecorderFolder::Open(rig.Place());
        ASSERT_NE(folder, nullptr);
        bool dropped = !c.dropped;
        std::string error;
        EXPECT_EQ(folder->RewriteLines(
                      "INFO.LOG", c.limit,
                      [](std::string_view line) { return line.empty() || line[0] != 'x'; }, dropped, error),
                  c.ok)
            << error;
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(Contents(path), c.ok ? kept(c.text) : c.text);
        struct stat after {};
        ASSERT_EQ(::stat(path.toLocal8Bit(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, !c.dropped);
        EXPECT_EQ(QDir(rig.root + "/A/B").entryList(QDir::Files), QStringList{"INFO.LOG"});
    }
}

// "\r\n", "\n" and a lone "\r" each end a line, also where a "\r" ends one piece of the
// file as it is read and its "\n" begins the next: every line goes or stays alone, with
// its own line end.
TEST(RecorderFolder, ALoneCarriageReturnEndsALine) {
    const QByteArray upToPiece(1024 * 1024 - 1, 'k');
    const struct {
        const char* what;
        QByteArray text;
        QByteArray kept;
    } cases[] = {
        {"lone CRs", "keep 1\rx drop\rkeep 2\r", "keep 1\rkeep 2\r"},
        {"every kind of end", "keep 1\r\nx drop\rkeep 2\nx drop\r\nkeep 3\rkeep 4",
         "keep 1\r\nkeep 2\nkeep 3\rkeep 4"},
        {"a CR LF across the pieces", upToPiece + "\r\nx drop\rkeep\r", upToPiece + "\r\nkeep\r"},
        {"a lone CR at the end of a piece", upToPiece + "\rx drop\nkeep\n", upToPiece + "\rkeep\n"},
        {"a CR ends the file", "x drop\r\nkeep\r", "keep\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FolderRig rig;
        const QString path = rig.root + "/A/B/INFO.LOG";
        Write(path, c.text);
        const auto folder = TRecorderFolder::Open(rig.Place());
        ASSERT_NE(folder, nullptr);
        std::vector<std::string> seen;
        bool dropped = false;
        std::string error;
        EXPECT_TRUE(folder->RewriteLines(
            "INFO.LOG", 16 << 20,
            [&seen](std::string_view line) {
                seen.emplace_back(line.substr(0, 8));
                return line.empty() || line[0] != 'x';
            },
            dropped, error))
            << error;
        EXPECT_TRUE(dropped);
        EXPECT_EQ(Contents(path), c.kept);
        for (const std::string& line : seen) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a line holds a line end";
        }
    }
}

// Every line of a text as a reader splits it, each with the line end it ends in.
std::vector<std::pair<QByteArray, QByteArray>> LinesWithEnds(const QByteArray& text) {
    std::vector<std::pair<QByteArray, QByteArray>> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        qsizetype next = end;
        if (next < text.size()) {
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        }
        lines.emplace_back(text.mid(start, end - start), text.mid(end, next - end));
        start = next;
    }
    return lines;
}

// Around a line that goes, each kept line reads back as it read before: its text and its own
// line end, for every end the lines may have (LF, CR LF, a lone CR, none at the end of the
// file), whether the kept line comes before the first line that goes (and is copied as it
// stood) or after one. A lone CR that would then stand right before the next kept line's LF
// (an empty line) would read as one line with it: that one line is written with CR LF.
TEST(RecorderFolder, KeptLinesKeepTheirOwnEndsAroundALineThatGoes) {
    const QByteArray ends[] = {"\n", "\r\n", "\r"};
    const QByteArray afterwards[] = {"", "\n", "\r\n", "\r", "k\n", "k\r\n", "k\r", "k", "\n\n", "\r\r"};
    for (const QByteArray& earlier : {QByteArray(), QByteArray("x first\n")}) {
        for (const QByteArray& keptEnd : ends) {
            for (const QByteArray& droppedEnd :
                 {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r"), QByteArray()}) {
                for (const QByteArray& after : afterwards) {
                    if (droppedEnd.isEmpty() && !after.isEmpty()) {
                        continue; // a line without an end is the last one
                    }
                    const QByteArray text = earlier + "a" + keptEnd + "x drop" + droppedEnd + after;
                    SCOPED_TRACE(text.toPercentEncoding().toStdString());
                    std::vector<std::pair<QByteArray, QByteArray>> expected;
                    bool droppedSince = false;
                    for (const auto& line : LinesWithEnds(text)) {
                        if (line.first.startsWith('x')) {
                            droppedSince = true;
                            continue;
                        }
                        if (droppedSince && !expected.empty() && expected.back().second == "\r" &&
                            line == std::pair<QByteArray, QByteArray>("", "\n")) {
                            expected.back().second = "\r\n";
                        }
                        expected.push_back(line);
                        droppedSince = false;
                    }
                    FolderRig rig;
                    const QString path = rig.root + "/A/B/INFO.LOG";
                    Write(path, text);
                    const auto folder = TRecorderFolder::Open(rig.Place());
                    ASSERT_NE(folder, nullptr);
                    bool dropped = false;
                    std::string error;
                    ASSERT_TRUE(folder->RewriteLines(
                        "INFO.LOG", 100, [](std::string_view line) { return line.empty() || line[0] != 'x'; },
                        dropped, error))
                        << error;
                    EXPECT_EQ(LinesWithEnds(Contents(path)), expected);
                }
            }
        }
    }
}

TEST(RecorderFolder, ALinkInAFilesPlaceIsNeitherReadNorWrittenThrough) {
    FolderRig rig;
    const QString link = rig.root + "/A/B/firmware.img";
    ASSERT_TRUE(QFile::link(rig.outside + "/secret.osc", link));
    const auto folder = TRecorderFolder::Open(rig.Place());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Kind("firmware.img"), TRecorderFolder::TEntry::Link);

    std::string bytes;
    std::string error;
    EXPECT_FALSE(folder->ReadFile("firmware.img", 100, bytes, error));
    EXPECT_EQ(error, "not a regular file");
    std::uint8_t head[4] = {};
    EXPECT_FALSE(folder->ReadUncached("firmware.img", 0, 4, head));
    const std::uint8_t image[] = {1, 2, 3};
    EXPECT_FALSE(folder->WriteExisting("firmware.img", image, sizeof image, error));
    EXPECT_FALSE(folder->Remove("firmware.img", error));
    EXPECT_TRUE(folder->ListRegularFiles(".img").empty());

    // Replacing puts a file of its own where the link was.
    EXPECT_TRUE(folder->Replace("firmware.img", image, sizeof image, error)) << error;
    EXPECT_EQ(folder->Kind("firmware.img"), TRecorderFolder::TEntry::RegularFile);
    EXPECT_EQ(Contents(link), QByteArray("\x01\x02\x03"));
    EXPECT_EQ(Contents(rig.outside + "/secret.osc"), "keep");
    EXPECT_FALSE(QFile::exists(link + ".new"));

    // Names never leave the folder.
    EXPECT_FALSE(folder->ReadFile("../../../outside/secret.osc", 100, bytes, error));
    EXPECT_EQ(folder->Kind(".."), TRecorderFolder::TEntry::Missing);
}

TEST(RecorderFolder, ReadsAreBoundedAndNeverWaitOnAPipe) {
    FolderRig rig;
    Write(rig.root + "/A/B/INFO.LOG", QByteArray(101, 'x'));
    ASSERT_EQ(::mkfifo((rig.root + "/A/B/pipe").toLocal8Bit(), 0600), 0);
    const auto folder = TRecorderFolder::Open(rig.Place());
    ASSERT_NE(folder, nullptr);
    std::string bytes;
    std::string error;
    EXPECT_FALSE(folder->ReadFile("INFO.LOG", 100, bytes, error));
    EXPECT_EQ(error, "larger than 100 bytes");
    EXPECT_TRUE(folder->ReadFile("INFO.LOG", 101, bytes, error));
    EXPECT_EQ(bytes.size(), 101u);
    EXPECT_FALSE(folder->ReadFile("pipe", 100, bytes, error));
    const std::uint8_t frame[2] = {};
    EXPECT_FALSE(folder->WriteExisting("pipe", frame, sizeof frame, error));
    EXPECT_EQ(folder->Kind("pipe"), TRecorderFolder::TEntry::Other);
}

} // namespace
