/*
 * Builds a fresh tab for each test and lets the test drive it by calling its handlers directly. A
 * test puts files in the simulated recorder's folder, calls Plug() or ShowPickedFolder() so that a
 * status tick lists them, then selects rows and clicks. Results are read back from the grid, the
 * requests the recorder got, the boxes the presenter kept and the vectors filled by the
 * oscilloscope callbacks. Files written after the listing are seen only once the folder is listed
 * again.
 */
#pragma once

// The recorder tab shown offscreen over the simulated recorder on a fake clock, with the
// oscilloscope and the dialog box recorded.

#include "FakeClock.h"
#include "MessageBoxFlags.h"
#include "RecordingDialogPresenter.h"
#include "RegularFile.h"
#include "ScriptedChoicePresenter.h"
#include "SimulatedRecorder.h"
#include "TDialogBox.h"
#include "TFrameRejestrator.h"
#include "TRecorderLink.h"
#include "Translate.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace recordertab {

using Script = SimulatedRecorder::TScript;

// Gives three grid rows: 00012 with the 900 of its "2" line, its mark at 350 from the "4" line,
// and 00013. Deleting 00012 must leave just the part from "#08" on.
inline const QByteArray kIndex =
    "#07.05.2013 09:03:12;E:/Rejestrator/Dane rejestracji/00012 A.OSC;1;0;x\r\n"
    "#07.05.2013 09:04:00;E:/Rejestrator/Dane rejestracji/00012 A.OSC;4;350;x\r\n"
    "#07.05.2013 09:05:00;E:/Rejestrator/Dane rejestracji/00012 A.OSC;2;900;x\r\n"
    "#08.05.2013 10:00:00;E:/Rejestrator/Dane rejestracji/00013 B.OSC;1;0;x\r\n";

struct Counter {
    int count = 0;
    void Hit(void* /*sender*/) { ++count; }
    bool operator==(int other) const { return count == other; }
};

class RecorderTab : public testing::Test {
protected:
    void SetUp() override {
        // Texts come out as their keys, "551_V2" as "#551_V2", so expectations hold in any
        // language.
        SetTranslateHook([](const std::string& key) { return "#" + key; });
        auto owned = std::make_unique<RecordingDialogPresenter>();
        // Taken before the move, since the dialog box owns the presenter afterwards; not to be
        // used once TearDown has run.
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        link = std::make_shared<TRecorderLink>(volumes, pump);
        link->SetLocalTimeSource([] { return QDateTime(QDate(2013, 5, 7), QTime(9, 3, 12)); });
        frame = std::make_unique<TFrameRejestrator>(nullptr, link);
        frame->resize(700, 500);
        frame->show();
        frame->SetVirtualVark(nullptr);
        // Added after show(), so events raised earlier are not counted. SetUp does not zero the
        // counters: a test that calls TearDown and SetUp again keeps the old counts.
        frame->OnRecorderFound.Add(&found, &Counter::Hit);
        frame->OnRecorderLost.Add(&lost, &Counter::Hit);
        frame->SetOscilloscope({[this](const std::string& path, const TRegularFile& file) {
                                    opened.push_back(path);
                                    // Read during the call, so a test can tell which file was
                                    // really handed over even when its path now leads elsewhere.
                                    openedBytes.push_back(BytesOf(file));
                                    return openSucceeds;
                                },
                                [this] { ++closed; }, [this](double sample) { samples.push_back(sample); },
                                [this] { return holdsShownFile; }});
    }
    void TearDown() override {
        // The tab goes first, while the dialog box and the translation it may use are still in
        // place.
        frame.reset();
        SetDialogBox(nullptr);
        SetTranslateHook({});
    }

    // The folder string already ends with a slash, so the name is simply appended.
    void Recording(const QString& name, const QByteArray& bytes = "osc") const {
        QFile file(recorder.RecordingsFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void TwoRecordingsWithIndex() const {
        Recording("00012 A.OSC");
        Recording("00013 B.OSC");
        QFile index(recorder.RecordingsFolder() + "INFO.LOG");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(kIndex);
    }
    /// Plugs the recorder in and ticks until the scan delay passed.
    void Plug() {
        volumes->volumes = {recorder.Volume()};
        frame->Activate();
        // One past 10,000, so the tick below finds the scan due.
        clock.Advance(10'001);
        frame->TimerRefresStatusTimer();
    }
    [[nodiscard]] std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& request : recorder.requests) {
            // The first byte of a request is its command code; a plain Plug() gives 63, 1, 2.
            codes.push_back(request[0]);
        }
        return codes;
    }
    /// The tab shown, the folder picked in folder mode, and a status tick that lists it.
    void ShowPickedFolder(const QString& folder) {
        auto chooser = std::make_unique<ScriptedChoicePresenter>();
        // The answer must be queued before the click that asks for the folder.
        chooser->AnswerFile(folder.toStdString());
        frame->SetChoicePresenter(std::move(chooser));
        frame->Activate();
        frame->ButtonFolderClick();
        frame->TimerRefresStatusTimer();
    }
    /// What the oscilloscope would read of the file it was handed ("not open" when the tab
    /// could not open it).
    [[nodiscard]] static std::string BytesOf(const TRegularFile& file) {
        if (!file.IsOpen()) {
            return "not open";
        }
        std::string bytes(64, '\0');
        // Reads from offset 0 without moving the file position. At most 64 bytes are kept, and a
        // failed read (-1) gives an empty string.
        const ssize_t got = ::pread(file.Descriptor(), bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }
    [[nodiscard]] std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter->boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }
    [[nodiscard]] QString Cell(int row, int column) const {
        // A cell without an item reads the same as one with empty text.
        const QTableWidgetItem* item = frame->StringGrid->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    /// The keys of the recordings listed, in the order of their names.
    [[nodiscard]] std::vector<std::string> ListedKeys() const {
        std::vector<std::string> keys;
        for (int row = 0; row < frame->StringGrid->rowCount(); ++row) {
            keys.push_back(Cell(row, 1).toStdString());
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    /// The grid row (from 1) of the recording with this key, 0 when none.
    [[nodiscard]] int RowOfKey(const std::string& key) const {
        for (int row = 0; row < frame->StringGrid->rowCount(); ++row) {
            if (Cell(row, 1).toStdString() == key) {
                // Counted from 1 as StringGridSelectCell expects, while Cell counts from 0: a key
                // in grid row 0 gives 1.
                return row + 1;
            }
        }
        return 0;
    }

    // Declared first because the recorder and the pump are built on it and must be destroyed
    // before it.
    FakeClock clock;
    SimulatedRecorder recorder{clock};
    std::shared_ptr<FakeRecorderVolumes> volumes = std::make_shared<FakeRecorderVolumes>();
    std::shared_ptr<SimulatedRecorderPump> pump = std::make_shared<SimulatedRecorderPump>(clock, &recorder);
    std::shared_ptr<TRecorderLink> link;
    RecordingDialogPresenter* presenter = nullptr;
    std::unique_ptr<TFrameRejestrator> frame;
    Counter found;
    Counter lost;
    int closed = 0;
    // What the open callback returns; false leaves the tab with no opened row (-1).
    bool openSucceeds = true;
    /// The oscilloscope keeps the file it shows open, as it does a recorder file.
    bool holdsShownFile = true;
    // Grows in step with openedBytes, one entry for each open call, failed ones included.
    std::vector<std::string> opened;
    std::vector<std::string> openedBytes;
    std::vector<double> samples;
};

} // namespace recordertab
