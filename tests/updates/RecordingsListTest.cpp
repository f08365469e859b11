// The recordings list: records and rows from the "*.osc" files and INFO.LOG, the event
// texts, the order, and deleting one or all recordings without touching anything else.

#include "DatesOfTheProgramForTest.h"
#include "ProgramLocale.h"
#include "TRecordingsList.h"
#include "Translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Members are built in the order declared, and folder takes its path from temp, so temp must stay
// first. They are destroyed in reverse, so the list goes before the temporary folder is removed.
struct ListRig {
    QTemporaryDir temp;
    // The closing slash is needed: file names are appended to this text as they are.
    QString folder = temp.path() + "/Dane rejestracji/";
    TRecordingsList list;

    ListRig() {
        QDir().mkpath(folder);
        // The hook replaces the translations with texts made from the keys, so the tests need no
        // language file. It cuts the four characters "563_": "563_1" becomes "kind 1" and
        // "563_START" becomes "START". The mark text keeps a %s for the sample number, giving for
        // instance "mark at 350".
        SetTranslateHook([](const std::string& key) {
            if (key == "563_4") {
                return std::string("mark at %s");
            }
            if (key == "563_START" || key == "563_STOP") {
                return key.substr(4);
            }
            return "kind " + key.substr(4);
        });
    }
    // The hook outlives the rig unless it is taken away, and would then change the texts seen by
    // later tests.
    ~ListRig() { SetTranslateHook({}); }

    // Opening for writing empties an existing file, so a second call with the same name replaces
    // its content. The file is closed on return, before a reload can read it. The function returns
    // void because ASSERT_TRUE needs that.
    void File(const QString& name, const QByteArray& bytes = "osc") const {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void Index(const QByteArray& text) const { File("INFO.LOG", text); }
    // A missing index and an empty one both give an empty text, so a test that cares about the
    // difference must ask whether the file exists.
    [[nodiscard]] QByteArray IndexText() const {
        QFile file(folder + "INFO.LOG");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Reload() { list.ReloadRecordings(true, folder.toStdString()); }
    /// The rows as "key|time|last sample|description".
    [[nodiscard]] std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (const TZdarzenieRekordu* event : list.GetRows()) {
            rows.push_back(event->record->key + "|" + std::to_string(event->time) + "|" +
                           event->record->lastSampleText + "|" + event->description);
        }
        return rows;
    }
};

// Times are days since 1899-12-30, with the time of day as a fraction: 09:03:12 is 32592 seconds
// out of 86400, about 0.377.
constexpr double k07052013 = 41401.0; // 7 May 2013
constexpr double k090312 = (9 * 3600 + 3 * 60 + 12) / 86400.0;

TEST(RecordingsList, ARecordingGetsAStartRowAndOneRowPerMark) {
    ListRig rig;
    rig.File("00012 A.OSC");
    // The index holds paths of another machine, with a drive letter. They match the files in the
    // temporary folder by file name alone.
    rig.Index("#07.05.2013 09:03:12;E:/Rejestrator/Dane rejestracji/00012 A.OSC;1;0;x\r\n"
              "#07.05.2013 09:04:00;E:/Rejestrator/Dane rejestracji/00012 A.OSC;4;350;x\r\n"
              "#07.05.2013 09:05:00;E:/Rejestrator/Dane rejestracji/00012 A.OSC;2;900;x\r\n");
    rig.Reload();
    ASSERT_EQ(rig.list.GetRows().size(), 2u);
    const TZdarzenieRekordu& start = *rig.list.GetRows()[0];
    EXPECT_DOUBLE_EQ(start.time, k07052013 + k090312);
    EXPECT_TRUE(start.start);
    EXPECT_EQ(start.description, "START: kind 1");
    // The last sample comes from the last event of the recording, here the stop at 900, although
    // the stop gets no row.
    EXPECT_EQ(start.record->lastSampleText, "900");
    EXPECT_EQ(start.record->key, "00012");
    const TZdarzenieRekordu& mark = *rig.list.GetRows()[1];
    EXPECT_EQ(mark.description, "mark at 350");
    EXPECT_EQ(mark.sample, 350);
    // Line indexes count from 0 over the lines of INFO.LOG, so the mark on the second line has 1.
    EXPECT_EQ(mark.lineIndex, 1);
    EXPECT_EQ(start.record->events.back()->description, "STOP: kind 2");
    // RowEvent counts from 1, unlike GetRows: 2 is the second row, while 0 and anything past the
    // last row give null.
    EXPECT_EQ(rig.list.RowEvent(2), &mark);
    EXPECT_EQ(rig.list.RowEvent(0), nullptr);
    EXPECT_EQ(rig.list.RowEvent(3), nullptr);
}

TEST(RecordingsList, EventPiecesAreReadStrictly) {
    const struct {
        const char* line;
        // How many events the line must give. With 0 the line is dropped and the other
        // expectations of the row are not used.
        int events;
        int kind;
        int sample;
        double time;
    } cases[] = {
        {"#07.05.2013 09:03:12;/a/00012 A.OSC;260;5;x", 1, 4, 5, k07052013 + k090312},
        {"#07.05.2013 09:03:12;/a/00012 A.OSC;abc;5;x", 1, 0, 0, k07052013 + k090312},
        {"#07.05.2013 09:03:12;/a/00012 A.OSC;3;5x;x", 1, 3, 0, k07052013 + k090312},
        {"#07.05.2013 09:03:12;C:\\REJ\\00012 a.osc;3;7;x;more;pieces", 1, 3, 7, k07052013 + k090312},
        {"#31.02.2013 09:03:12;/a/00012 A.OSC;3;7;x", 1, 3, 7, 0.0},
        {"#07.05.2013 09:03:1x;/a/00012 A.OSC;3;7;x", 0, 0, 0, 0},
        {"#7.5.2013 9:3:12;/a/00012 A.OSC;3;7;x", 0, 0, 0, 0},
        {"#07.05.2013 09:03:12;/a/00012 A.OSC;3;7", 0, 0, 0, 0},
        {"#07.05.2013 09:03:12;/a/00012 A.OSC;3; ;x", 0, 0, 0, 0},
        {" #07.05.2013 09:03:12;/a/00012 A.OSC;3;7;x", 0, 0, 0, 0},
        {"#07.05.2013 09:03:12;../00012 A.OSC/..;3;7;x", 0, 0, 0, 0},
        {"#07.05.2013 09:03:12;/a/00012 \x01.OSC;3;7;x", 0, 0, 0, 0},
        {"#07.05.2013 09:03:12;/a/00012 B.OSC;3;7;x", 0, 0, 0, 0},
    };
    // The accepted lines show what is forgiven. Kind 260 is cut to a byte, 260 - 256 = 4; a kind
    // or sample that is no number becomes 0; an impossible date gives time 0; extra pieces are
    // ignored. A line is dropped for a badly formed time, too few pieces, a blank sample, text
    // before the "#", a control character in the name, or a name that matches no recording.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ListRig rig;
        rig.File("00012 A.OSC");
        rig.Index(c.line);
        rig.Reload();
        ASSERT_EQ(rig.list.GetRecords().size(), 1u);
        const TRekordRejestratora& record = *rig.list.GetRecords()[0];
        if (c.events == 0) {
            // Only the default event: the file's own time.
            ASSERT_EQ(record.events.size(), 1u);
            EXPECT_EQ(record.events[0]->kind, 0);
            // Day 40000 falls in July 2009, so a file made just now must lie after it. The time is
            // checked this loosely because the moment of the test is not known.
            EXPECT_GT(record.events[0]->time, 40000.0);
            EXPECT_EQ(record.lastSampleText, "");
            continue;
        }
        // Still one event: a line read from the index takes the place of the default event and is
        // not added to it.
        ASSERT_EQ(record.events.size(), 1u);
        EXPECT_EQ(record.events[0]->kind, c.kind);
        EXPECT_EQ(record.events[0]->sample, c.sample);
        EXPECT_DOUBLE_EQ(record.events[0]->time, c.time);
    }
}

TEST(RecordingsList, RecordingsAreOrderedByTheirFirstEvent) {
    ListRig rig;
    rig.File("00001 A.OSC");
    rig.File("00002 B.osc");
    rig.File("00003 C.Osc");
    // The text file, the longer extension and the folder named like a recording must all stay out
    // of the list. The three real recordings differ in the case of their extension, which does not
    // matter.
    rig.File("notes.txt");
    rig.File("00004 D.oscx");
    QDir().mkpath(rig.folder + "dir.osc");
    rig.Index("#08.05.2013 10:00:00;/x/00001 A.OSC;0;0;x\n"
              "#07.05.2013 10:00:00;/x/00002 B.OSC;4;10;x\n"
              "#07.05.2013 11:00:00;/x/00002 B.OSC;4;20;x\n"
              "garbage\n"
              "#06.05.2013 10:00:00;/x/00003 C.OSC;0;0;x\n");
    rig.Reload();
    std::vector<std::string> keys;
    for (const auto& record : rig.list.GetRecords()) {
        keys.push_back(record->key);
    }
    // Their first events fall on the 6th, 7th and 8th of May, the reverse of the order of their
    // names.
    EXPECT_EQ(keys, (std::vector<std::string>{"00003", "00002", "00001"}));
    // A first mark is the start; a last mark has a row with the stop text.
    const std::vector<std::string> rows = rig.Rows();
    // Recordings 00003 and 00001 have a start row each. 00002 has two marks, the first shown as
    // its start and the second as a row of its own, which makes four.
    ASSERT_EQ(rows.size(), 4u);
    // The description is the last piece of a row, so it is what follows the last bar. A start that
    // is itself a mark shows the bare start text, without a kind.
    EXPECT_EQ(rows[1].substr(rows[1].rfind('|') + 1), "START");
    EXPECT_EQ(rows[2].substr(rows[2].rfind('|') + 1), "STOP: mark at 20");
    EXPECT_EQ(rig.list.GetRecords()[0]->lastSampleText, ""); // only kind 0
    // Absent: no records at all.
    rig.list.ReloadRecordings(false, rig.folder.toStdString());
    // The files are still in the folder, so it is the false passed to the reload that empties both
    // lists.
    EXPECT_TRUE(rig.list.GetRecords().empty());
    EXPECT_TRUE(rig.list.GetRows().empty());
}

// An index near its size limit holds hundreds of thousands of marks: their rows are bounded
// to the newest, while every recording keeps its own row and its events.
TEST(RecordingsList, MarkRowsAreBoundedToTheNewestAndEveryRecordingKeepsItsRow) {
    ListRig rig;
    rig.File("00001 A.OSC");
    rig.File("00002 B.OSC");
    QByteArray index = "#07.05.2013 09:00:00;/a/00001 A.OSC;1;0;x\n"
                       "#08.05.2013 09:00:00;/a/00002 B.OSC;1;0;x\n";
    // Five marks over the bound for the first recording, and one more for the second below, so six
    // marks have to go.
    const std::size_t marks = TRecordingsList::kMaxMarkRows + 5;
    for (std::size_t i = 0; i < marks; ++i) {
        index += "#07.05.2013 10:00:00;/a/00001 A.OSC;4;" + QByteArray::number(static_cast<qulonglong>(i)) +
                 ";x\n";
    }
    index += "#08.05.2013 10:00:00;/a/00002 B.OSC;4;7;x\n";
    rig.Index(index);
    rig.Reload();
    const std::vector<TZdarzenieRekordu*>& rows = rig.list.GetRows();
    // The bound applies to marks alone; the two start rows come on top of it.
    ASSERT_EQ(rows.size(), TRecordingsList::kMaxMarkRows + 2);
    EXPECT_EQ(rig.list.GetMarksLeftOut(), 6u);
    // The events are complete although six of them have no row: all the marks and the start.
    EXPECT_EQ(rig.list.GetRecords()[0]->events.size(), marks + 1);
    EXPECT_EQ(rig.list.GetRecords()[0]->lastSampleText, std::to_string(marks - 1));
    // The oldest recording's first marks go; the newest recording keeps its mark.
    EXPECT_TRUE(rows[0]->start);
    // Samples 0 to 5 of the older recording are the six left out, so its first mark shown is
    // sample 6.
    EXPECT_EQ(rows[1]->sample, 6);
    EXPECT_FALSE(rows[1]->timeText.empty());
    EXPECT_EQ(rows[rows.size() - 2]->record->key, "00002");
    EXPECT_TRUE(rows[rows.size() - 2]->start);
    EXPECT_EQ(rows.back()->record->key, "00002");
    EXPECT_EQ(rows.back()->sample, 7);

    // Within the bound nothing is left out.
    rig.Index("#07.05.2013 09:00:00;/a/00001 A.OSC;1;0;x\n#07.05.2013 10:00:00;/a/00001 A.OSC;4;3;x\n");
    rig.Reload();
    // The file 00002 B.OSC is still there without a line in the index, so it adds a start row from
    // its default event to the start and the mark of 00001.
    EXPECT_EQ(rig.list.GetRows().size(), 3u);
    EXPECT_EQ(rig.list.GetMarksLeftOut(), 0u);
}

TEST(RecordingsList, AnOversizedIndexIsNotRead) {
    ListRig rig;
    rig.File("00012 A.OSC");
    QByteArray big("#07.05.2013 09:03:12;/a/00012 A.OSC;1;0;x\n");
    // Blanks bring the file to one byte over the limit. Its first line is valid, so if the index
    // were read the event would have kind 1; the kind 0 found below is the default event.
    big.resize(TRecordingsList::kInfoLogLimit + 1, ' ');
    rig.Index(big);
    rig.Reload();
    ASSERT_EQ(rig.list.GetRecords().size(), 1u);
    EXPECT_EQ(rig.list.GetRecords()[0]->events[0]->kind, 0);
}

TEST(RecordingsList, DeletingARecordingRemovesOnlyItsOwnLines) {
    ListRig rig;
    rig.File("00012 A.OSC");
    // This name contains the other key, and its line also ends in "00012". A plain search for the
    // key in the text would take that line and the comment away too.
    rig.File("100012 B.OSC");
    rig.File("NOKEY.OSC");
    const QByteArray own = "#07.05.2013 09:03:12;/a/00012 A.OSC;1;0;x\r\n";
    const QByteArray other = "#07.05.2013 09:03:13;/a/100012 B.OSC;1;0;00012\r\n"
                             "# comment about 00012\r\n"
                             "#07.05.2013 09:03:14;/a/NOKEY.OSC;1;0;x\r\n";
    rig.Index(own + other + own);
    rig.Reload();
    // Both returns must give the same type for the lambda to compile, hence the empty shared
    // pointer for a key that is not found. The pointer returned shares ownership, so the record
    // lives on when the list is reloaded.
    const auto find = [&](const std::string& key) {
        for (const auto& record : rig.list.GetRecords()) {
            if (record->key == key) {
                return record;
            }
        }
        return std::shared_ptr<TRekordRejestratora>();
    };
    const auto outcome = rig.list.DeleteRecording(*find("00012"), rig.folder.toStdString());
    EXPECT_TRUE(outcome.ok) << outcome.reason;
    // The deleted recording had a line at each end of the index. What stood between them must be
    // unchanged to the byte, line ends included.
    EXPECT_EQ(rig.IndexText(), other);
    EXPECT_FALSE(QFile::exists(rig.folder + "00012 A.OSC"));
    EXPECT_TRUE(QFile::exists(rig.folder + "100012 B.OSC"));

    // A name without a blank is its own key.
    rig.Reload();
    const auto blankless = find("NOKEY.OSC");
    ASSERT_TRUE(blankless);
    EXPECT_TRUE(rig.list.DeleteRecording(*blankless, rig.folder.toStdString()).ok);
    // The last "#07" is where the line of NOKEY.OSC begins, so what is left of it is the index
    // without that line.
    EXPECT_EQ(rig.IndexText(), other.left(other.lastIndexOf("#07")));
}

// An index whose lines end in a lone CR (or in any mix of ends) is read line by line: the
// recordings keep their events, and deleting one keeps every line of the others as it was.
TEST(RecordingsList, AnIndexWithLoneCarriageReturnsIsReadAndRewrittenByLine) {
    ListRig rig;
    rig.File("00012 A.OSC");
    rig.File("00013 B.OSC");
    const QByteArray own = "#07.05.2013 09:03:12;/a/00012 A.OSC;1;0;x\r"
                           "#07.05.2013 09:04:00;/a/00012 A.OSC;4;350;x\r";
    const QByteArray other = "#08.05.2013 10:00:00;/a/00013 B.OSC;1;0;x\r"
                             "#08.05.2013 10:01:00;/a/00013 B.OSC;4;20;x\n"
                             "#08.05.2013 10:02:00;/a/00013 B.OSC;2;30;x\r";
    rig.Index(own + other);
    rig.Reload();
    ASSERT_EQ(rig.list.GetRecords().size(), 2u);
    EXPECT_EQ(rig.list.GetRecords()[0]->events.size(), 2u);
    ASSERT_EQ(rig.list.GetRecords()[1]->events.size(), 3u);
    // Each recording has a start and one mark with a row. The stop that ends the second one has
    // none.
    EXPECT_EQ(rig.list.GetRows().size(), 4u);
    // Index 4 shows that each lone CR and the one LF ended a line: two lines of the first
    // recording, then three of the second.
    EXPECT_EQ(rig.list.GetRecords()[1]->events[2]->lineIndex, 4);

    const auto outcome = rig.list.DeleteRecording(*rig.list.GetRecords()[0], rig.folder.toStdString());
    EXPECT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_EQ(rig.IndexText(), other);
}

// A line of another recording ending in a lone CR, a line of the recording deleted, then an
// empty line: after the deletion the empty line is still a line of its own, and every later
// line is where it was, less the line that went.
TEST(RecordingsList, ADeletionJoinsNoLoneCarriageReturnToTheNextEmptyLine) {
    ListRig rig;
    rig.File("00012 A.OSC");
    rig.File("00013 B.OSC");
    rig.Index("#08.05.2013 10:00:00;/a/00013 B.OSC;1;0;x\r"
              "#07.05.2013 09:03:12;/a/00012 A.OSC;1;0;x\r\n"
              "\n"
              "#08.05.2013 10:01:00;/a/00013 B.OSC;4;20;x\r\n");
    rig.Reload();
    ASSERT_EQ(rig.list.GetRecords().size(), 2u);
    const auto find = [&rig](const std::string& key) {
        for (const auto& record : rig.list.GetRecords()) {
            if (record->key == key) {
                return record;
            }
        }
        return std::shared_ptr<TRekordRejestratora>();
    };
    ASSERT_EQ(find("00013")->events.size(), 2u);
    EXPECT_EQ(find("00013")->events[1]->lineIndex, 3);

    EXPECT_TRUE(rig.list.DeleteRecording(*find("00012"), rig.folder.toStdString()).ok);
    // With the middle line gone, the lone CR would stand right before the LF of the empty line and
    // the two would read as one line end. The rewrite therefore ends the first line in CR LF.
    EXPECT_EQ(rig.IndexText(), "#08.05.2013 10:00:00;/a/00013 B.OSC;1;0;x\r\n"
                               "\n"
                               "#08.05.2013 10:01:00;/a/00013 B.OSC;4;20;x\r\n");
    rig.Reload();
    ASSERT_EQ(rig.list.GetRecords().size(), 1u);
    ASSERT_EQ(rig.list.GetRecords()[0]->events.size(), 2u);
    // The mark moves from 3 to 2, less the one deleted line. Had the empty line been swallowed it
    // would be 1.
    EXPECT_EQ(rig.list.GetRecords()[0]->events[1]->lineIndex, 2);
}

// Two recordings whose names differ only in case, in a folder on a disk that tells them
// apart, and an index line naming neither exactly: the line is listed under one of them
// and goes with that one, whichever is deleted first and whatever order the list has.
TEST(RecordingsList, ALineNamingTwoRecordingsInAnyCaseBelongsToOneForListingAndDeleting) {
    const QByteArray lower = "#07.05.2013 09:00:00;/a/a.osc;1;0;x\r\n";
    const QByteArray upper = "#08.05.2013 09:00:00;/a/A.osc;1;0;x\r\n";
    // This spelling equals neither file name, so it can match them only with case ignored.
    const QByteArray either = "#08.05.2013 09:10:00;/a/a.OSC;4;5;x\r\n";
    const struct {
        const char* first;
        QByteArray afterFirst;
    } cases[] = {
        {"a.osc", upper + either},
        {"A.osc", lower},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ListRig rig;
        rig.File("A.osc");
        rig.File("a.osc");
        // Where case is ignored the second file replaces the first, which leaves one recording and
        // nothing to test.
        if (rig.list.ListRecordingFiles(rig.folder.toStdString()).size() != 2) {
            GTEST_SKIP() << "the temporary folder does not tell names apart by case";
        }
        rig.Index(lower + upper + either);
        rig.Reload();
        // The list runs by start: "a.osc" first.
        ASSERT_EQ(rig.list.GetRecords().size(), 2u);
        // By name "A.osc" would sort first; by start time the 7th of May comes before the 8th. The
        // list order and the name order thus differ, and the owner of the shared line must not
        // depend on which is used.
        ASSERT_EQ(rig.list.GetRecords()[0]->name, "a.osc");
        EXPECT_EQ(rig.list.GetRecords()[0]->events.size(), 1u);
        EXPECT_EQ(rig.list.GetRecords()[1]->events.size(), 2u) << "the mark is listed under A.osc";
        for (const auto& record : rig.list.GetRecords()) {
            if (record->name == c.first) {
                EXPECT_TRUE(rig.list.DeleteRecording(*record, rig.folder.toStdString()).ok);
                break;
            }
        }
        // Deleting "a.osc" must leave the shared line, since it was listed under the other.
        // Deleting "A.osc" must take it along.
        EXPECT_EQ(rig.IndexText(), c.afterFirst);
        rig.Reload();
        ASSERT_EQ(rig.list.GetRecords().size(), 1u);
        EXPECT_TRUE(rig.list.DeleteRecording(*rig.list.GetRecords()[0], rig.folder.toStdString()).ok);
        EXPECT_EQ(rig.IndexText(), "");
    }
}

// Each recording's index lines are its own, listed and deleted by the recording they name:
// no two recordings share a key, whatever their names begin with or have in common.
TEST(RecordingsList, EveryRecordingHasAKeyOfItsOwn) {
    // The key is the part of the name before its first blank when that is not empty and belongs to
    // no other recording. Otherwise both recordings use their whole names. In the last pair the
    // beginning of the second name is the whole first name, so the second keeps its full name too.
    const struct {
        const char* first;
        const char* second;
        const char* firstKey;
        const char* secondKey;
    } cases[] = {
        {"00012 A.OSC", "00013 B.OSC", "00012", "00013"},
        {"AAA.OSC", "BBB.OSC", "AAA.OSC", "BBB.OSC"},
        {" x.osc", " y.osc", " x.osc", " y.osc"},
        {"00012 A.OSC", "00012 B.OSC", "00012 A.OSC", "00012 B.OSC"},
        {"00012 a.osc", "00012 A.OSC", "00012 a.osc", "00012 A.OSC"},
        {"a.osc", "a.osc b.osc", "a.osc", "a.osc b.osc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.first + "\" and \"" + c.second + "\"");
        ListRig rig;
        rig.File(c.first);
        rig.File(c.second);
        const QByteArray folder = "E:/Rejestrator/Dane rejestracji/";
        const QByteArray first = "#07.05.2013 09:03:12;" + folder + c.first + ";1;0;x\r\n";
        const QByteArray second = "#08.05.2013 09:03:12;" + folder + c.second + ";1;0;x\r\n" +
                                  "#08.05.2013 09:04:00;" + folder + c.second + ";4;77;x\r\n" +
                                  "#08.05.2013 09:05:00;" + folder + c.second + ";2;90;x\r\n";
        // The older recording is written last, so its line has index 3. Reading order and time
        // order differ, and a mix-up between the two would show.
        rig.Index(second + first);
        rig.Reload();
        ASSERT_EQ(rig.list.GetRecords().size(), 2u);
        const TRekordRejestratora& older = *rig.list.GetRecords()[0];
        const TRekordRejestratora& newer = *rig.list.GetRecords()[1];
        EXPECT_EQ(older.key, c.firstKey);
        EXPECT_EQ(newer.key, c.secondKey);
        ASSERT_EQ(older.events.size(), 1u);
        EXPECT_EQ(older.events[0]->lineIndex, 3);
        EXPECT_EQ(newer.events.size(), 3u);
        // The mark's row opens its own recording.
        ASSERT_EQ(rig.list.GetRows().size(), 3u);
        EXPECT_EQ(rig.list.GetRows()[2]->sample, 77);
        EXPECT_EQ(rig.list.GetRows()[2]->record->path, rig.folder.toStdString() + c.second);

        // Deleting one takes its own lines and nothing of the other's.
        const auto outcome = rig.list.DeleteRecording(newer, rig.folder.toStdString());
        EXPECT_TRUE(outcome.ok) << outcome.reason;
        EXPECT_EQ(rig.IndexText(), first);
        EXPECT_FALSE(QFile::exists(rig.folder + c.second));
        rig.Reload();
        ASSERT_EQ(rig.list.GetRecords().size(), 1u);
        // The three lines before it are gone, so the remaining line moves from index 3 to 0.
        EXPECT_EQ(rig.list.GetRecords()[0]->events[0]->lineIndex, 0);
    }
}

TEST(RecordingsList, NothingOutsideTheFolderIsTouched) {
    ListRig rig;
    rig.File("00012 A.OSC");
    QFile outside(rig.temp.path() + "/x.osc");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // The link sits in the folder under a recording's name but leads outside. Following it would
    // let a deletion reach the file above.
    ASSERT_TRUE(QFile::link(rig.temp.path() + "/x.osc", rig.folder + "y.osc"));
    // Neither the relative nor the full path may lead the deletion out of the folder: the paths in
    // the index do not decide which files are removed.
    rig.Index("#07.05.2013 09:03:12;../x.osc;1;0;x\n"
              "#07.05.2013 09:03:12;" +
              rig.temp.path().toUtf8() + "/x.osc;1;0;x\n");
    rig.Reload();
    ASSERT_EQ(rig.list.GetRecords().size(), 1u); // the link is no recording
    const auto outcome = rig.list.DeleteAll(rig.folder.toStdString());
    EXPECT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_TRUE(QFile::exists(rig.temp.path() + "/x.osc"));
    EXPECT_FALSE(QFile::exists(rig.folder + "00012 A.OSC"));
    EXPECT_FALSE(QFile::exists(rig.folder + "INFO.LOG"));
}

TEST(RecordingsList, OnlyARegularIndexIsRead) {
    const QByteArray line = "#07.05.2013 09:03:12;/a/00012 A.OSC;1;0;x\n";
    // Each case puts something other than a plain file under the index's name. The recording must
    // still be listed from its file, but its deletion is refused.
    const struct {
        const char* what;
        std::function<void(ListRig&)> make;
    } cases[] = {
        {"a link to a file beside it",
         [&](ListRig& rig) {
             rig.File("index.txt", line);
             // A relative link is resolved from its own folder, so it does reach index.txt. That
             // file holds a valid line of kind 1, and the kind 0 below shows that the link was not
             // followed.
             ASSERT_TRUE(QFile::link("index.txt", rig.folder + "INFO.LOG"));
         }},
        {"a pipe",
         [](ListRig& rig) { ASSERT_EQ(::mkfifo((rig.folder + "INFO.LOG").toLocal8Bit(), 0600), 0); }},
        {"a folder", [](ListRig& rig) { ASSERT_TRUE(QDir().mkpath(rig.folder + "INFO.LOG")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListRig rig;
        rig.File("00012 A.OSC");
        c.make(rig);
        rig.Reload();
        ASSERT_EQ(rig.list.GetRecords().size(), 1u);
        EXPECT_EQ(rig.list.GetRecords()[0]->events[0]->kind, 0);
        const auto outcome = rig.list.DeleteRecording(*rig.list.GetRecords()[0], rig.folder.toStdString());
        EXPECT_EQ(outcome.key, "804");
        EXPECT_EQ(outcome.reason, "not a regular file");
        // The index could not be brought up to date, so the recording stays: a refused deletion
        // must not remove the file.
        EXPECT_TRUE(QFile::exists(rig.folder + "00012 A.OSC"));
    }
}

TEST(RecordingsList, AnIndexThatCannotBeWrittenKeepsTheRecording) {
    ListRig rig;
    rig.File("00012 A.OSC");
    QFile outside(rig.temp.path() + "/elsewhere.log");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("#07.05.2013 09:03:12;/a/00012 A.OSC;1;0;x\n");
    outside.close();
    ASSERT_TRUE(QFile::link(rig.temp.path() + "/elsewhere.log", rig.folder + "INFO.LOG"));
    rig.Reload();
    const auto outcome = rig.list.DeleteRecording(*rig.list.GetRecords()[0], rig.folder.toStdString());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.key, "804");
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_TRUE(QFile::exists(rig.folder + "00012 A.OSC"));
    // The line is 41 characters and a line feed, so 42 bytes mean that the file behind the link
    // kept its content.
    EXPECT_EQ(QFileInfo(rig.temp.path() + "/elsewhere.log").size(), 42);
}

TEST(RecordingsList, AReadOnlyFolderIsReportedAndLosesNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    ListRig rig;
    rig.File("00012 A.OSC");
    const QByteArray index = "#07.05.2013 09:03:12;/a/00012 A.OSC;1;0;x\n";
    rig.Index(index);
    rig.Reload();
    // Without write permission on the folder no file in it can be created, renamed or removed,
    // though both the index and the recordings can still be read.
    QFile::setPermissions(rig.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto one = rig.list.DeleteRecording(*rig.list.GetRecords()[0], rig.folder.toStdString());
    const auto all = rig.list.DeleteAll(rig.folder.toStdString());
    // The permissions come back before the checks, so that the temporary folder can be removed and
    // a failed check cannot leave it locked.
    QFile::setPermissions(rig.folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The two deletions report different obstacles: for one recording it is the index, for all of
    // them it is the recording that could not be removed, given by name.
    EXPECT_EQ(one.key, "804");
    EXPECT_EQ(all.key, "567_1");
    EXPECT_EQ(all.name, "00012 A.OSC");
    EXPECT_TRUE(QFile::exists(rig.folder + "00012 A.OSC"));
    EXPECT_EQ(rig.IndexText(), index);
}

// A rewrite of the index that fails part way (here the stick fills up after the first
// megabyte of the new index) leaves the index byte for byte as it was, nothing beside it,
// and the recording: the deletion says why it did not happen.
TEST(RecordingsList, AnIndexRewriteThatFailsPartWayLosesNothingAndSaysSo) {
    ListRig rig;
    rig.File("00012 A.OSC");
    rig.File("00013 B.OSC");
    QByteArray index = "#07.05.2013 09:03:12;/a/00012 A.OSC;1;0;x\n";
    // The index must be well over the 1 MiB allowed below, so that its rewrite starts normally and
    // fails in the middle. It is written before the limit is lowered.
    while (index.size() < 3 * 1024 * 1024) {
        index += "#08.05.2013 09:03:12;/a/00013 B.OSC;4;77;x\n";
    }
    rig.Index(index);
    rig.Reload();
    // The recording to delete has a single line at the top, so nearly the whole index has to be
    // written again.
    ASSERT_EQ(rig.list.GetRecords()[0]->name, "00012 A.OSC");

    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit full = before;
    // Only the soft limit is lowered. A process may raise that again up to its hard limit, which
    // is how the old value is put back afterwards.
    full.rlim_cur = 1024 * 1024;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, as it does on a full disk.
    const sighandler_t signal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const auto outcome = rig.list.DeleteRecording(*rig.list.GetRecords()[0], rig.folder.toStdString());
    // The limit and the signal belong to the whole process, so both are restored before the checks
    // and before any later test writes a file.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, signal);

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.key, "804");
    EXPECT_EQ(outcome.name, "INFO.LOG");
    EXPECT_FALSE(outcome.reason.empty());
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 3 MB.
    EXPECT_TRUE(rig.IndexText() == index) << "the index is as it was";
    // The listing is sorted by name, so the joined text has one fixed order and shows a left-over
    // file at once.
    EXPECT_EQ(QDir(rig.folder).entryList(QDir::Files).join('|').toStdString(),
              "00012 A.OSC|00013 B.OSC|INFO.LOG");
}

// The recorder's times are in the one form of the program's language, whatever the system's
// locale: no "7 May 2013" in the Polish window, no German form in it either.
TEST(RecordingsList, TimesAreInTheFormOfTheProgramsDates) {
    // Nine in the evening tells a 24-hour form from a 12-hour one, and a day that differs from the
    // month shows which of them comes first.
    const QDateTime moment(QDate(2013, 5, 7), QTime(21, 3, 12), Qt::UTC);
    DatesOfTheProgramForTest dates;
    const DatesOfTheProgramForTest::Case cases[] = {
        {"C", "/p/Lang/Polish.lng", "07.05.2013 21:03:12"},
        {"C", "/p/Lang/English.lng", "07/05/2013 21:03:12"},
        {"de_DE", "/p/Lang/Polish.lng", "07.05.2013 21:03:12"},
        {"pl_PL", "/p/Lang/English.lng", "07/05/2013 21:03:12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.languageFile);
        dates.Use(c);
        // The same moment goes in once as a Qt date and once as a number of days. Both ways must
        // give the same text, whatever the system's locale in the case.
        EXPECT_EQ(TZdarzenieRekordu::FormatMoment(moment), c.shown);
        EXPECT_EQ(TZdarzenieRekordu::FormatTime(*TryEncodeDateTime(2013, 5, 7, 21, 3, 12)), c.shown);
    }
}

// Where the system's form is taken (a language the program does not know), the recorder's
// times and the moment set into it still show their seconds, in every locale, and no time
// zone: neither clock has one.
TEST(RecordingsList, TimesShowTheirSecondsAndNoZone) {
    const QDateTime moment(QDate(2013, 5, 7), QTime(21, 3, 12), Qt::UTC);
    // These locales differ in how they write a time; Finnish, for one, puts dots between the
    // hours, minutes and seconds, which is why the pattern below takes a dot or a colon.
    for (const char* name : {"pl_PL", "en_US", "de_DE", "fi_FI", "C"}) {
        SCOPED_TRACE(name);
        const QString shown =
            DateFormFor(QLocale(QString::fromLatin1(name)), "/p/Lang/Klingon.lng").DateTime(moment);
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("[.:]03[.:]12"))))
            << shown.toStdString();
        // The moment is in UTC, so a form that shows the zone would write it out here.
        EXPECT_FALSE(shown.contains(QStringLiteral("UTC")) || shown.contains(QStringLiteral("GMT")))
            << shown.toStdString();
    }
}

TEST(RecordingsList, ShownTextsLoseControlCharacters) {
    // The text is split in two because a hexadecimal escape takes in every hex digit after it, and
    // the "b" would become part of \x01. Control characters, the tab among them, are dropped and
    // not replaced by blanks.
    EXPECT_EQ(TRecordingsList::Printable("a\x01"
                                         "b\tc\x7F"),
              "abc");
    // An empty piece between two separators is kept, but the separator at the end does not add
    // one.
    EXPECT_EQ(TRecordingsList::SplitText("a;;b;", ";"), (std::vector<std::string>{"a", "", "b"}));
    // Taken from the name alone, the key is what stands before the first blank, or the whole name
    // if there is none. Clashes with other recordings are not settled here, as this sees a single
    // name.
    EXPECT_EQ(TRecordingsList::KeyOfName("00012 A.OSC"), "00012");
    EXPECT_EQ(TRecordingsList::KeyOfName("A.OSC"), "A.OSC");
}

} // namespace
