// The trouble-code and freeze-frame windows on a generation-4 controller whose simulated OBD
// adapter answers: codes with their descriptions, failed and refused reads, clearing, the
// freeze frames, and the exact layout the windows keep.

#include "../controllers/AdapterV4Rig.h"
#include "ConnectionOnlyModel.h"
#include "KeysShown.h"
#include "MessageBoxFlags.h"
#include "ObdGridLook.h"
#include "RealLogicCreatorV3.h"
#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TFormAutoAdaptacja.h"
#include "TFormBledyOBD.h"
#include "TFormRamkaZamrozona.h"
#include "TIlxVarkBitBtn.h"
#include "TOBD_PID.h"
#include "TVark_v3.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives the trouble-code and freeze-frame windows through their widgets and compares what they
// show with what a simulated adapter was told to answer. The ObdWindows fixture puts both windows
// on one controller model and links them by callbacks. A test sets the adapter's answers first,
// shows a window, lets the ticks run until the logic's event counter rises, and then reads grids,
// pictures, buttons and the commands the adapter heard. A window has to be hidden before it can be
// shown for a new reading. One test outside the fixture measures the shipped descriptions against
// their cells, and another runs the windows on a generation-3 controller.
const std::string kLang = std::string(ZEMO_SOURCE_DIR) + "/Lang/";

// A cell without an item and a cell with an empty text both read as an empty string, so the tests
// need not tell them apart.
QString Cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? item->text() : QString();
}

// The width the descriptions fill without a scroll bar: all that lies inside the grid's frame
// beside the two code columns, so that no bare strip of header shows.
int DescriptionsWidth(const QTableWidget* grid) {
    return grid->width() - 2 * grid->frameWidth() - grid->columnWidth(0) - grid->columnWidth(1);
}

// The texts of one column over the grid's rows.
QStringList Column(const QTableWidget* grid, int column) {
    // Empty rows come along as empty strings, so callers cut the list with mid() or join it when
    // the codes alone matter.
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row) {
        texts << Cell(grid, row, column);
    }
    return texts;
}

// Owns both windows and links them as neighbours. The model stays with the base class, and the two
// event counters tell the helpers when a reading has ended.
class ObdWindows : public AdapterV4Rig {
protected:
    void SetUp() override {
        AdapterV4Rig::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the lines below would go on with a half-built rig.
        if (HasFatalFailure()) {
            return;
        }
        auto owned = std::make_unique<RecordingDialogPresenter>();
        // The plain pointer is taken before the move, because afterwards the dialog box owns the
        // presenter and the tests can reach its recorded boxes no other way.
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        codesRead.Attach(LogicV4().OnObdCodesRead);
        framesRead.Attach(LogicV4().OnObdFreezeFramesRead);
        // The freeze-frame window comes first, as the callbacks given to the code window use it as
        // soon as a language is set.
        freeze = std::make_unique<TFormRamkaZamrozona>(nullptr);
        codes = std::make_unique<TFormBledyOBD>(nullptr);
        // The neighbour is linked before the language is set, so that the language also reaches
        // the freeze-frame window; WindowsHandedNoNeighboursReachNone relies on finding
        // English.lng there.
        codes->SetFreezeFrameWindow(FreezeFrameWindow());
        codes->SetLanguageFileName(kLang + "English.lng");
        // An aliasing pointer built on an empty owner: it points to the model but counts no
        // references and deletes nothing, so the model must outlive the windows' use of it.
        const std::shared_ptr<TAVirtualVark> shared(std::shared_ptr<void>(), model.get());
        codes->SetVirtualVark(shared);
        freeze->SetVirtualVark(shared);
        // What the adapter heard while the rig was set up is forgotten, so that Heard() and
        // Asked() speak of the test's own requests.
        sim.Adapter().ClearHeard();
    }
    void TearDown() override {
        // The code window goes first, since its callbacks lead to the freeze-frame window. Both go
        // before the dialog box is withdrawn.
        codes.reset();
        freeze.reset();
        SetDialogBox(nullptr);
    }
    // Shows the code window and runs until its read ended.
    void ShowCodes() {
        // The count is taken before the window is shown, because showing starts the reading.
        // Comparing with it, not with zero, lets a test call this helper several times.
        const int before = codesRead.count;
        codes->show();
        ASSERT_TRUE(TickUntil([&] { return codesRead.count > before; }, 3000, 50));
        RunUntilIdle();
    }
    void ShowFreezeFrames() {
        // Works as ShowCodes does, with the counter of the freeze-frame event.
        const int before = framesRead.count;
        freeze->show();
        ASSERT_TRUE(TickUntil([&] { return framesRead.count > before; }, 3000, 50));
        RunUntilIdle();
    }
    // As the program hands the windows their neighbours.
    [[nodiscard]] TFormBledyOBD::TFreezeFrameWindow FreezeFrameWindow() const {
        // The callbacks hold the fixture and look up the window when they are called, so they must
        // not be used once TearDown has released it. ShowModal returns when the window closes, and
        // its result is not needed.
        return {[this](const std::string& path) { freeze->SetLanguageFileName(path); },
                [this] { (void)freeze->ShowModal(); }};
    }
    [[nodiscard]] TFormAutoAdaptacja::TTroubleCodeWindow TroubleCodeWindow() const {
        // The code window is opened with show(), so the call returns at once and the reading goes
        // on with the ticks, unlike the modal freeze-frame window.
        return {[this](const std::string& path) { codes->SetLanguageFileName(path); }, [this] { codes->show(); }};
    }
    [[nodiscard]] QTableWidget* Stored() const { return codes->StringGridBledyZarejestrowane; }
    [[nodiscard]] QTableWidget* Pending() const { return codes->StringGridBledyOczekujace; }
    [[nodiscard]] bool ButtonsEnabled() const {
        // True when all three buttons are enabled. With a mixture both this and ButtonsDisabled
        // are false, so neither can stand for the negation of the other.
        return codes->ButtonRefresh->isEnabled() && codes->ButtonKasujBledy->isEnabled() &&
               codes->ButtonRamkaZamrozona->isEnabled();
    }
    [[nodiscard]] bool ButtonsDisabled() const {
        return !codes->ButtonRefresh->isEnabled() && !codes->ButtonKasujBledy->isEnabled() &&
               !codes->ButtonRamkaZamrozona->isEnabled();
    }
    [[nodiscard]] bool Asked(int command) const {
        // Kept in a local so that begin and end belong to the same vector.
        const std::vector<int> heard = Heard();
        return std::find(heard.begin(), heard.end(), command) != heard.end();
    }

    // While this stands, the tests expect translated texts as their keys, such as #1953. The
    // descriptions of the codes still come from the language's own file.
    KeysShown keys;
    // Not owned: it points into the dialog box set in SetUp and must not be used after that box is
    // gone.
    RecordingDialogPresenter* presenter = nullptr;
    EventCount codesRead;
    EventCount framesRead;
    // Declared before the code window, so that it would also be destroyed after it.
    std::unique_ptr<TFormRamkaZamrozona> freeze;
    std::unique_ptr<TFormBledyOBD> codes;
};

TEST_F(ObdWindows, CodesShowWithTheirSourceAndDescription) {
    // P0171, P0420, P1A00 (hex digits), U0100, P1234 (a maker's code); pending P0300.
    sim.Adapter().SetStoredCodes({0x43, 0x01, 0x71, 0x04, 0x20, 0x1A, 0x00, 0xC1, 0x00, 0x12, 0x34});
    // The top two bits of a code's first byte choose the letter P, C, B or U, the next two the
    // first digit, and the rest are hex digits. So 0x03 0x00 is P0300, and 0xC1 0x00 among the
    // stored codes is U0100.
    sim.Adapter().SetPendingCodes({0x43, 0x03, 0x00});
    ShowCodes();
    EXPECT_TRUE(Stored()->isEnabled());
    EXPECT_TRUE(Pending()->isEnabled());
    // Six rows are compared for five codes: the sixth must be empty, which shows that the list
    // ends where the answer does.
    EXPECT_EQ(Column(Stored(), 0).mid(0, 6), (QStringList{"43h", "43h", "43h", "43h", "43h", ""}));
    EXPECT_EQ(Column(Stored(), 1).mid(0, 6), (QStringList{"P0171", "P0420", "P1A00", "U0100", "P1234", ""}));
    // P1A00 and P1234 have no description and show the text of key 1955 in its place.
    EXPECT_EQ(Column(Stored(), 2).mid(0, 6),
              (QStringList{"Mixture too lean, Bank 1", "Catalyst efficiency below threshold, Bank 1", "#1955",
                           "Lost Communication With ECM/PCM \"A\"", "#1955", ""}));
    EXPECT_EQ(Cell(Pending(), 0, 1), "P0300");
    EXPECT_EQ(Cell(Pending(), 0, 2), "Random or multiple cylinder misfire detected");
    // With fewer codes than the grid has room for, empty rows fill it up to the fixed number.
    EXPECT_EQ(Stored()->rowCount(), TFormBledyOBD::kVisibleCodes);
    EXPECT_EQ(Stored()->horizontalHeaderItem(0)->text(), "#1953");
    EXPECT_EQ(Stored()->horizontalHeaderItem(1)->text(), "#1954");
    // Once a reading has succeeded, neither the moving pictures nor the question marks may remain.
    // isVisibleTo asks about the picture's own state, whether or not the window itself is on
    // screen.
    for (QLabel* picture : {codes->ImageLupkaBledyZarejestrowane, codes->ImageLupkaBledyOczekujace,
                            codes->ZnakZapytania1, codes->ZnakZapytania2}) {
        EXPECT_FALSE(picture->isVisibleTo(codes.get())) << picture->objectName().toStdString();
    }
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_TRUE(presenter->boxes.empty());
}

TEST_F(ObdWindows, TheLanguageFileChoosesTheDescriptions) {
    sim.Adapter().SetStoredCodes({0x43, 0x04, 0x20});
    // The file name is matched with its case: Polish.lng gives the Polish text, while polish.lng
    // and the unlisted Deutsch.lng fall back to English.
    const struct {
        std::string folder;
        const char* languageFile;
        const char* p0420;
    } cases[] = {
        {kLang, "Polish.lng", "Sprawność katalizatora poniżej progu, rząd 1"},
        {kLang, "polish.lng", "Catalyst efficiency below threshold, Bank 1"},
        {kLang, "English.lng", "Catalyst efficiency below threshold, Bank 1"},
        {kLang, "Deutsch.lng", "Catalyst efficiency below threshold, Bank 1"},
        // A language folder without the descriptions: the codes still show, without them.
        {testing::TempDir(), "English.lng", "#1955"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + c.languageFile);
        // Calling show() on a visible widget does nothing, so without hiding it first no new
        // reading would start and ShowCodes would wait in vain.
        codes->hide();
        codes->SetLanguageFileName(c.folder + c.languageFile);
        ShowCodes();
        EXPECT_EQ(Cell(Stored(), 0, 1), "P0420");
        EXPECT_EQ(Cell(Stored(), 0, 2).toStdString(), c.p0420);
        // The freeze-frame window keeps the bare file name, although the path handed to the code
        // window includes the folder.
        EXPECT_EQ(freeze->LanguageFileName, c.languageFile);
        EXPECT_TRUE(presenter->boxes.empty());
    }
}

// A change of language rebinds the windows: the codes on screen take the new language's
// descriptions at once, without a new reading, and the grids keep their columns.
TEST_F(ObdWindows, AChangeOfLanguageRedescribesTheCodesOnScreenAtOnce) {
    sim.Adapter().SetStoredCodes({0x43, 0x04, 0x20});
    // The bytes 0x03 and 1 to 16 make P0301 to P0310, as the last two digits are hex.
    TBytes pending{0x43};
    for (std::uint8_t i = 1; i <= 16; ++i) {
        pending.insert(pending.end(), {0x03, i}); // more than the grid shows: the scroll bar
    }
    sim.Adapter().SetPendingCodes(pending);
    ShowCodes();
    // Collects the widths of the three columns of both grids, six in all, so that one comparison
    // covers the stored grid without a scroll bar and the pending grid with one.
    const auto widths = [this] {
        std::vector<int> all;
        for (const QTableWidget* grid : {Stored(), Pending()}) {
            for (int column = 0; column < 3; ++column) {
                all.push_back(grid->columnWidth(column));
            }
        }
        return all;
    };
    const std::vector<int> before = widths();
    const QSize size = codes->size();
    // From here on nothing may be asked of the adapter; the check after the loop depends on this
    // clean start.
    sim.Adapter().ClearHeard();
    const struct {
        const char* file;
        const char* p0420;
        const char* p0301;
    } languages[] = {
        {"Polish.lng", "Sprawność katalizatora poniżej progu, rząd 1",
         "Wykryto wypadanie zapłonu w cylindrze 1"},
        {"English.lng", "Catalyst efficiency below threshold, Bank 1", "Misfire detected in cylinder 1"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.file);
        codes->SetLanguageFileName(kLang + l.file);
        // The same model is handed over again, which must neither start a reading nor lose the
        // codes already read.
        codes->SetVirtualVark(std::shared_ptr<TAVirtualVark>(std::shared_ptr<void>(), model.get()));
        EXPECT_EQ(Cell(Stored(), 0, 2).toStdString(), l.p0420);
        EXPECT_EQ(Cell(Pending(), 0, 1), "P0301");
        EXPECT_EQ(Cell(Pending(), 0, 2).toStdString(), l.p0301);
        EXPECT_EQ(widths(), before);
        EXPECT_EQ(codes->size(), size);
        EXPECT_TRUE(ButtonsEnabled());
    }
    EXPECT_TRUE(sim.Adapter().Heard().empty()) << "nothing is read again";
}

// The window can be made larger than its design size, never smaller: the grids share the
// width and take the height, the descriptions the grids' new width, the buttons keep to the
// bottom corners.
TEST_F(ObdWindows, TheWindowGrowsAndItsGridsWithIt) {
    sim.Adapter().SetStoredCodes({0x43, 0x04, 0x20});
    ShowCodes();
    // The design size is the lower limit; the upper one is checked just far enough to allow a wide
    // screen.
    EXPECT_EQ(codes->minimumSize(), QSize(752, 491));
    EXPECT_GE(codes->maximumWidth(), 1920);
    codes->resize(1280, 900);
    // Resizing may leave layout events in the queue, so they are handled before any geometry is
    // compared.
    QCoreApplication::processEvents();
    // The margins and the gap keep their size and the grids take the rest: 3 + 634 + 5 + 634 + 4 =
    // 1280. At the design size it is 3 + 370 + 5 + 370 + 4 = 752. Below the grids 42 pixels stay
    // free at both heights.
    EXPECT_EQ(Stored()->geometry(), QRect(3, 25, 634, 833));
    EXPECT_EQ(Pending()->geometry(), QRect(642, 25, 634, 833));
    EXPECT_EQ(codes->Label2->geometry(), QRect(642, 5, 634, 16));
    EXPECT_EQ(Stored()->columnWidth(0), 57);
    EXPECT_EQ(Stored()->columnWidth(2), DescriptionsWidth(Stored()));
    EXPECT_EQ(Stored()->rowHeight(0), 27) << "one line of the wider column";
    // The button keeps its distance of 107 and 36 pixels from the right and bottom edges, while
    // the clearing button on the left keeps its x.
    EXPECT_EQ(codes->ButtonExit->pos(), QPoint(1280 - 107, 900 - 36));
    EXPECT_EQ(codes->ButtonKasujBledy->pos(), QPoint(6, 900 - 36));
    codes->resize(752, 491);
    QCoreApplication::processEvents();
    // Shrinking back must restore the design geometry exactly, so the layout may not build up
    // rounding from earlier sizes.
    EXPECT_EQ(Stored()->geometry(), QRect(3, 25, 370, 424));
    EXPECT_EQ(Stored()->columnWidth(2), DescriptionsWidth(Stored()));
}

TEST_F(ObdWindows, AnEmptyAnswerIsAnEmptyGridAndAFailedOneAQuestionMark) {
    // An answer without codes is a successful reading and leaves the grids enabled; silence is a
    // failure, which disables them and shows the question marks.
    const struct {
        const char* name;
        bool adapterPresent;
        bool gridsEnabled;
    } cases[] = {{"no codes", true, true}, {"no answer", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Long descriptions read before: their rows had grown.
        codes->hide();
        // The adapter is switched on again at the start of each case, since the long descriptions
        // have to be read before it may fall silent.
        sim.Adapter().SetPresent(true);
        sim.Adapter().SetStoredCodes({0x43, 0x27, 0x57, 0x24, 0x31});
        sim.Adapter().SetPendingCodes({0x43, 0x27, 0x58});
        ShowCodes();
        // Proves that a row really had grown; otherwise the check for the plain height of 27
        // further down would show nothing.
        ASSERT_GT(Stored()->rowHeight(0), 27);
        codes->hide();
        sim.Adapter().SetPresent(c.adapterPresent);
        // The single byte 0x43 is a reply that carries no codes. In the silent case it goes
        // unheard.
        sim.Adapter().SetStoredCodes({0x43});
        sim.Adapter().SetPendingCodes({0x43});
        ShowCodes();
        for (QTableWidget* grid : {Stored(), Pending()}) {
            EXPECT_EQ(grid->isEnabled(), c.gridsEnabled);
            EXPECT_EQ(Column(grid, 1).join(""), "");
            for (int row = 0; row < grid->rowCount(); ++row) {
                EXPECT_EQ(grid->rowHeight(row), 27) << "empty rows are all alike";
            }
        }
        EXPECT_EQ(codes->ZnakZapytania1->isVisibleTo(codes.get()), !c.gridsEnabled);
        EXPECT_EQ(codes->ZnakZapytania2->isVisibleTo(codes.get()), !c.gridsEnabled);
        // The buttons come back after a failure too, so the user can try the reading again.
        EXPECT_TRUE(ButtonsEnabled());
        EXPECT_TRUE(presenter->boxes.empty());
    }
}

TEST_F(ObdWindows, TwentyCodesAreAllReachedByScrolling) {
    TBytes answer{0x43};
    // The code digits are hex, so the twentieth code, with the second byte 0x14, is P0314.
    for (std::uint8_t i = 1; i <= 20; ++i) {
        answer.insert(answer.end(), {0x03, i});
    }
    sim.Adapter().SetStoredCodes(answer);
    ShowCodes();
    // With more codes than the grid shows at once, there is a row for each code and no empty one
    // is added.
    ASSERT_EQ(Stored()->rowCount(), 20);
    EXPECT_EQ(Cell(Stored(), 19, 1), "P0314");
    EXPECT_EQ(Cell(Stored(), 19, 2), "Single Cylinder Misfire (Cylinder not Specified)");
    QCoreApplication::processEvents(); // the grid lays its rows out
    Stored()->verticalScrollBar()->setValue(Stored()->verticalScrollBar()->maximum());
    // At the lowest scroll position the whole cell of the last code must lie inside the visible
    // area, not just a part of it.
    EXPECT_TRUE(Stored()->viewport()->rect().contains(Stored()->visualItemRect(Stored()->item(19, 1))));
    // The descriptions keep clear of the scroll bar.
    const int columns = Stored()->columnWidth(0) + Stored()->columnWidth(1) + Stored()->columnWidth(2);
    EXPECT_LE(columns, Stored()->viewport()->width());
}

TEST_F(ObdWindows, ClearingAsksOnlyWithTheEngineRunning) {
    // The answer matters just in the cases with a question, so the 0 of the stopped engine is
    // never handed to the presenter.
    const struct {
        const char* name;
        double rpm;
        int answer;
        bool question;
        bool cleared;
    } cases[] = {
        {"engine stopped", 0, 0, false, true},
        {"running, yes", 850, IDYES, true, true},
        {"running, no", 850, IDNO, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        codes->hide();
        sim.Adapter().SetStoredCodes({0x43, 0x01, 0x71});
        ShowCodes();
        Par(1030).SetValue(c.rpm);
        presenter->boxes.clear();
        if (c.question) {
            // The answer is given before the click, because the box opens and is answered inside
            // click().
            presenter->Answer(c.answer);
        }
        sim.Adapter().ClearHeard();
        // A new reading would now find no codes. After a yes the grid must therefore become empty,
        // and after a no the old P0171 still on screen shows that nothing was read again.
        sim.Adapter().SetStoredCodes({0x43});
        const int before = codesRead.count;
        codes->ButtonKasujBledy->click();
        ASSERT_EQ(presenter->boxes.size(), c.question ? 1u : 0u);
        if (c.question) {
            EXPECT_EQ(presenter->boxes[0].text, "#1952_1");
            EXPECT_EQ(presenter->boxes[0].caption, "#1402");
            // The mask leaves the kind of buttons alone, so an icon flag in the same value does
            // not matter.
            EXPECT_EQ(presenter->boxes[0].flags & MB_TYPEMASK, MB_YESNO);
        }
        if (c.cleared) {
            // The buttons are disabled as soon as the click returns and stay so until the run
            // ends, which keeps a second request from being started meanwhile.
            EXPECT_TRUE(ButtonsDisabled());
            ASSERT_TRUE(TickUntil([&] { return codesRead.count > before; }, 3000, 50));
            RunUntilIdle();
            EXPECT_TRUE(Asked(0x04));
            EXPECT_EQ(Column(Stored(), 1).join(""), "");
        } else {
            // Some time passes first, so that a request started by mistake would have the chance
            // to be heard.
            Ticks(200, 50);
            EXPECT_TRUE(sim.Adapter().Heard().empty());
            EXPECT_EQ(Cell(Stored(), 0, 1), "P0171");
            EXPECT_TRUE(ButtonsEnabled());
        }
    }
}

TEST_F(ObdWindows, AReadTheLogicRefusesEndsAtOnceAsFailed) {
    sim.Adapter().SetStoredCodes({0x43, 0x01, 0x71});
    // The logic is kept busy by a reading the window did not start, so the window's own request at
    // show() is turned down.
    ASSERT_TRUE(LogicV4().ReadObdTroubleCodes());
    codes->show();
    // No tick has run since show(): the refusal has to be visible at once, without waiting for an
    // event.
    EXPECT_TRUE(codes->ZnakZapytania1->isVisibleTo(codes.get()));
    EXPECT_TRUE(codes->ZnakZapytania2->isVisibleTo(codes.get()));
    EXPECT_FALSE(codes->ImageLupkaBledyZarejestrowane->isVisibleTo(codes.get()));
    EXPECT_TRUE(ButtonsEnabled());
    // The run already going still fills the window when it ends.
    ASSERT_TRUE(TickUntil([&] { return codesRead.count > 0; }, 3000, 50));
    // The window takes the result from the logic's event, whoever asked for the reading, and the
    // question mark then gives way to the codes.
    EXPECT_EQ(Cell(Stored(), 0, 1), "P0171");
    EXPECT_FALSE(codes->ZnakZapytania1->isVisibleTo(codes.get()));
    RunUntilIdle();

    // The freeze frames alike.
    ASSERT_TRUE(LogicV4().ReadObdFreezeFrames());
    freeze->show();
    EXPECT_TRUE(freeze->ZnakZapytania->isVisibleTo(freeze.get()));
    EXPECT_FALSE(freeze->ImageLupka->isVisibleTo(freeze.get()));
    // A refused reading must also leave the animation stopped, or its timer would go on with
    // nothing to wait for.
    EXPECT_FALSE(freeze->TimerAnimate->isActive());
    ASSERT_TRUE(TickUntil([&] { return framesRead.count > 0; }, 3000, 50));
    RunUntilIdle();
}

TEST_F(ObdWindows, TwoFramesOfThreePidsFillSixRows) {
    for (std::uint8_t frame = 0; frame < 2; ++frame) {
        // The first byte repeats the frame number and the other four are a bit map whose highest
        // bit stands for PID 01. 0x18 has the bits of 04 and 05, and 0x10 in the next byte that of
        // 0C.
        sim.Adapter().SetFreezeFrameAnswer(0x00, frame, TBytes{frame, 0x18, 0x10, 0x00, 0x00}); // 04, 05, 0C
        sim.Adapter().SetFreezeFrameAnswer(0x04, frame, TBytes{frame, 0x7B});
        sim.Adapter().SetFreezeFrameAnswer(0x05, frame, TBytes{frame, 0x50});
        sim.Adapter().SetFreezeFrameAnswer(0x0C, frame, TBytes{frame, 0x1A, 0xF8});
    }
    for (const char* language : {"English.lng", "Polish.lng"}) {
        SCOPED_TRACE(language);
        freeze->hide();
        freeze->SetLanguageFileName(kLang + language);
        ShowFreezeFrames();
        EXPECT_TRUE(freeze->StringGridParametry->isEnabled());
        for (int column = 0; column < 6; ++column) {
            EXPECT_EQ(freeze->StringGridParametry->horizontalHeaderItem(column)->text().toStdString(),
                      "#" + std::to_string(1971 + column));
        }
        // With the header row: the PIDs and one empty row.
        EXPECT_EQ(freeze->StringGridParametry->rowCount() + 1, 6 + 2);
        // Each frame gives three rows and one empty row follows, so there are seven rows below the
        // header.
        EXPECT_EQ(Column(freeze->StringGridParametry, 0), (QStringList{"0", "0", "0", "1", "1", "1", ""}));
        EXPECT_EQ(Column(freeze->StringGridParametry, 1),
                  (QStringList{"00h", "00h", "00h", "01h", "01h", "01h", ""}));
        EXPECT_EQ(Column(freeze->StringGridParametry, 2),
                  (QStringList{"04h", "05h", "0Ch", "04h", "05h", "0Ch", ""}));
        // The expected name, value and unit come from decoding the same two data bytes with
        // TOBD_PID, so the test checks what the window passes on, not the conversion itself.
        TOBD_PID rpm;
        rpm.SetPid(0x0C);
        rpm.SetData({0x1A, 0xF8});
        const std::string name = std::string(language) == "Polish.lng" ? rpm.GetNamePl() : rpm.GetNameEn();
        EXPECT_EQ(Cell(freeze->StringGridParametry, 2, 3).toStdString(), name);
        EXPECT_EQ(Cell(freeze->StringGridParametry, 2, 4).toStdString(), rpm.GetValueText());
        EXPECT_EQ(Cell(freeze->StringGridParametry, 2, 5).toStdString(), rpm.GetUnitsText());
        EXPECT_FALSE(freeze->ZnakZapytania->isVisibleTo(freeze.get()));
        EXPECT_FALSE(freeze->TimerAnimate->isActive());
    }
}

TEST_F(ObdWindows, ALongFreezeFrameValueIsShownWhole) {
    // In the bit map 0x20 is the third bit from the top, so PID 03 is the one the frame offers.
    sim.Adapter().SetFreezeFrameAnswer(0x00, 0, TBytes{0, 0x20, 0x00, 0x00, 0x00}); // 03
    sim.Adapter().SetFreezeFrameAnswer(0x03, 0, TBytes{0, 0x02, 0x00});          // closed loop
    for (const char* language : {"English.lng", "Polish.lng"}) {
        SCOPED_TRACE(language);
        freeze->hide();
        freeze->SetLanguageFileName(kLang + language);
        ShowFreezeFrames();
        QTableWidget* grid = freeze->StringGridParametry;
        ASSERT_GE(grid->rowCount(), 1);
        // The value is looked for in English under both languages: the name of a parameter changes
        // with the language, this text does not.
        EXPECT_NE(Cell(grid, 0, 4).indexOf("Closed Loop"), -1) << Cell(grid, 0, 4).toStdString();
        for (int column = 3; column < 6; ++column) {
            const QString text = Cell(grid, 0, column);
            // The text's width plus 6 pixels of room must fit into the column, or the grid would
            // cut it short.
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 6, grid->columnWidth(column))
                << text.toStdString();
        }
    }
}

TEST_F(ObdWindows, FreezeFramesWithoutPidsOrWithAFailedOne) {
    const struct {
        const char* name;
        std::optional<TBytes> pid5; // no value: the adapter keeps silent
        bool read;
    } cases[] = {{"no PIDs at all", TBytes{0x00, 0x00, 0x00, 0x00, 0x00}, true},
                 {"a PID not answered", std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freeze->hide();
        // In the successful case pid5 serves as the frame's list of PIDs, and it lists none. In
        // the failing case the list has 0x08, the bit of PID 05, which the adapter then leaves
        // unanswered; the empty optional is not read there.
        sim.Adapter().SetFreezeFrameAnswer(0x00, 0, c.read ? *c.pid5 : TBytes{0x00, 0x08, 0x00, 0x00, 0x00});
        sim.Adapter().SetFreezeFrameAnswer(0x00, 1, TBytes{0x01, 0x00, 0x00, 0x00, 0x00});
        sim.Adapter().SetFreezeFrameAnswer(0x05, 0, std::nullopt);
        ShowFreezeFrames();
        EXPECT_EQ(freeze->StringGridParametry->isEnabled(), c.read);
        EXPECT_EQ(freeze->ZnakZapytania->isVisibleTo(freeze.get()), !c.read);
        EXPECT_FALSE(freeze->ImageLupka->isVisibleTo(freeze.get()));
        // Rows are not kept from a reading that failed part of the way: both cases end with one
        // empty row.
        EXPECT_EQ(Column(freeze->StringGridParametry, 0), QStringList{""}); // the header and one empty row
        // The header texts appear after a successful reading, even one without PIDs, and are blank
        // after a failed one.
        EXPECT_EQ(freeze->StringGridParametry->horizontalHeaderItem(0)->text(), c.read ? "#1971" : "");
        EXPECT_TRUE(presenter->boxes.empty());
    }
}

TEST_F(ObdWindows, ClosingTheFreezeFrameWindowCancelsItsRead) {
    sim.Adapter().SetFreezeFrameAnswer(0x00, 0, TBytes{0x00, 0x18, 0x10, 0x00, 0x00});
    // The exit button and the window's own close must both cancel the reading, so each is tried on
    // a run in progress.
    const struct {
        const char* name;
        std::function<void(TFormRamkaZamrozona&)> close;
    } cases[] = {
        {"exit", [](TFormRamkaZamrozona& window) { window.ButtonExit->click(); }},
        {"close box", [](TFormRamkaZamrozona& window) { window.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = framesRead.count;
        freeze->show();
        // Waits until the adapter has heard a command of the run, so that the window is closed in
        // the middle of the reading and not before it began.
        ASSERT_TRUE(TickUntil([&] { return Asked(0x31); }, 500, 20));
        ASSERT_TRUE(LogicV4().IsObdRequestRunning());
        c.close(*freeze);
        EXPECT_FALSE(freeze->isVisible());
        // A cancelled run still raises the event, so waiting for the counter works here as well;
        // the frames just do not count as read.
        ASSERT_TRUE(TickUntil([&] { return framesRead.count > before; }, 3000, 50));
        RunUntilIdle();
        EXPECT_FALSE(LogicV4().IsObdFreezeFrameRead());
        // The next showing reads again.
        ShowFreezeFrames();
        EXPECT_TRUE(LogicV4().IsObdFreezeFrameRead());
        EXPECT_TRUE(freeze->StringGridParametry->isEnabled());
        freeze->hide();
        // Without this the 0x31 of the full reading above would end the next case's wait at once,
        // before its own run had reached the adapter.
        sim.Adapter().ClearHeard();
    }
}

TEST_F(ObdWindows, TheFreezeFrameButtonOpensTheWindowModally) {
    ShowCodes();
    bool modal = false;
    // The click below does not return while the modal window is open. The timer fires inside that
    // window's event loop, notes its state and closes it; without it the test would hang.
    QTimer::singleShot(0, freeze.get(), [&] {
        modal = freeze->isVisible() && freeze->isModal();
        freeze->ButtonExit->click();
    });
    codes->ButtonRamkaZamrozona->click();
    EXPECT_TRUE(modal);
    EXPECT_FALSE(freeze->isVisible());
}

TEST_F(ObdWindows, LayoutKeepsItsDesignValues) {
    for (QTableWidget* grid : {Stored(), Pending()}) {
        EXPECT_EQ(grid->columnWidth(0), 57);
        EXPECT_EQ(grid->columnWidth(1), 57);
        EXPECT_EQ(grid->columnWidth(2), DescriptionsWidth(grid));
        EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 27);
    }
    EXPECT_EQ(codes->windowTitle(), "#1900");
    EXPECT_EQ(codes->Label1->text(), "#1950");
    EXPECT_EQ(codes->Label2->text(), "#1951");
    EXPECT_EQ(codes->ButtonKasujBledy->text(), "#1952");
    EXPECT_EQ(codes->ButtonRefresh->text(), "#1958");
    EXPECT_EQ(codes->ButtonExit->text(), "#1960");
    EXPECT_EQ(codes->ZnakZapytania1->pos(), QPoint(160, 160));
    EXPECT_EQ(codes->ZnakZapytania2->pos(), QPoint(160, 160));
    EXPECT_EQ(codes->TimerAnimate->interval(), 200);
    const std::vector<QPoint> path = {{160, 190}, {163, 193}, {166, 196}, {163, 199}, {157, 196}, {160, 190}};
    // The timer's handler is called directly, which steps the picture without waiting 200 ms each
    // time. Five positions make a round, so the sixth call is back at the first.
    for (const QPoint& point : path) {
        codes->TimerAnimateTimer();
        EXPECT_EQ(codes->ImageLupkaBledyZarejestrowane->pos(), point);
        EXPECT_EQ(codes->ImageLupkaBledyOczekujace->pos(), point);
    }

    const QTableWidget* grid = freeze->StringGridParametry;
    EXPECT_EQ(grid->width(), 775);
    const std::vector<int> widths = {56, 56, 56, 308, 176, 93};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(grid->columnWidth(column), widths[static_cast<std::size_t>(column)]) << column;
    }
    EXPECT_EQ(freeze->Label1->text(), "#1970");
    EXPECT_EQ(freeze->ZnakZapytania->pos(), QPoint(390, 170));
    // The same round as in the code window, moved by 230 pixels to the right and 10 down.
    const std::vector<QPoint> freezePath = {{390, 200}, {393, 203}, {396, 206}, {393, 209}, {387, 206}};
    for (const QPoint& point : freezePath) {
        freeze->TimerAnimateTimer();
        EXPECT_EQ(freeze->ImageLupka->pos(), point);
    }
}

TEST_F(ObdWindows, TheAdaptationWindowPassesTheLanguageOn) {
    TFormAutoAdaptacja adaptation(nullptr);
    adaptation.SetTroubleCodeWindow(TroubleCodeWindow());
    sim.Adapter().SetStoredCodes({0x43, 0x04, 0x20});
    adaptation.SetLanguageFileName(kLang + "Polish.lng");
    // The language has gone through two callbacks, from the adaptation window to the code window
    // and from there to the freeze-frame window.
    EXPECT_EQ(freeze->LanguageFileName, "Polish.lng");
    ShowCodes();
    EXPECT_EQ(Cell(Stored(), 0, 2).toStdString(), "Sprawność katalizatora poniżej progu, rząd 1");
}

// Windows the program handed no neighbours (an edition without them) reach none, quietly.
TEST_F(ObdWindows, WindowsHandedNoNeighboursReachNone) {
    TFormAutoAdaptacja adaptation(nullptr);
    TFormBledyOBD lone(nullptr);
    adaptation.SetLanguageFileName(kLang + "Polish.lng");
    lone.SetLanguageFileName(kLang + "Polish.lng");
    // The fixture's windows still have the English file from SetUp, although the two unlinked
    // windows were switched to Polish.
    EXPECT_EQ(codes->GetLangTranslator().GetLanguageFileName(), kLang + "English.lng");
    EXPECT_EQ(freeze->LanguageFileName, "English.lng");
    // The handlers are called directly, so their empty callbacks are put to the test whatever
    // state the buttons are in.
    adaptation.ButtonPokarzBledyOBDClick();
    lone.ButtonRamkaZamrozonaClick();
    EXPECT_FALSE(codes->isVisible());
    EXPECT_FALSE(freeze->isVisible());
}

TEST_F(ObdWindows, AnotherModelEndsTheWaitForTheFirst) {
    codes->show();
    freeze->show();
    EXPECT_TRUE(ButtonsDisabled());
    const std::shared_ptr<TAVirtualVark> other = std::make_shared<ConnectionOnlyModel>(true);
    codes->SetVirtualVark(other);
    freeze->SetVirtualVark(other);
    // Changing the model in the middle of a reading counts as a failed one: the question marks
    // appear at once.
    EXPECT_TRUE(codes->ZnakZapytania1->isVisibleTo(codes.get()));
    EXPECT_TRUE(freeze->ZnakZapytania->isVisibleTo(freeze.get()));
    // Unlike after an ordinary failure, the buttons stay disabled, as nothing can be requested
    // through the new model.
    EXPECT_TRUE(ButtonsDisabled());
    // The first model's run ends without touching the windows.
    RunUntilIdle();
    // More time passes, so that a late result of the first model would show itself by removing the
    // question mark.
    Ticks(300, 50);
    EXPECT_TRUE(codes->ZnakZapytania1->isVisibleTo(codes.get()));
}

// Every description of both shipped files reads whole in the window at its design size, at
// both widths of the description column: without the scroll bar (a single code) and with it
// (every code at once). No two faults read alike for want of room.
TEST(ObdCodeWindow, EveryDescriptionOfBothLanguagesShowsWhole) {
    KeysShown keys;
    TFormBledyOBD window(nullptr);
    QTableWidget* grid = window.StringGridBledyZarejestrowane;
    // The grid's own delegate supplies the text area and the font, so the test measures by the
    // same rules the cells are drawn by.
    const auto* delegate = dynamic_cast<const TObdGridDelegate*>(grid->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The cell as the grid draws it, and the lines of its text in the place the cell writes them.
    const auto cut = [&](int row) {
        // Returns the first text that does not fit, or an empty string when the whole row does, so
        // a failed check names the text at fault.
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QString text = Cell(grid, row, column);
            // The size of the cell is what counts, so it is moved to the origin; a row scrolled
            // out of sight is measured like the others.
            const QRect cell(QPoint(0, 0), grid->visualRect(grid->model()->index(row, column)).size());
            const QRect area = delegate->TextArea(cell, column);
            const QRect lines = QFontMetrics(delegate->TextFont(grid->font(), column))
                                    .boundingRect(area, TObdGridDelegate::kTextFlags, text);
            // The lines must lie wholly inside the text area, and the tooltip must carry the same
            // full text as the cell.
            if (!area.contains(lines) || grid->item(row, column)->toolTip() != text) {
                return text.toStdString();
            }
        }
        return std::string();
    };
    for (const char* language : {"Polish.lng", "English.lng"}) {
        SCOPED_TRACE(language);
        window.SetLanguageFileName(kLang + language);
        std::vector<std::string> codes;
        for (const char letter : {'P', 'C', 'B', 'U'}) {
            // Tries 40000 codes with decimal digits, P0000 to U9999. Codes with hex letters, such
            // as P1A00, are not among them.
            for (int number = 0; number < 10000; ++number) {
                char code[8];
                std::snprintf(code, sizeof code, "%c%04d", letter, number);
                // An empty description means the language's file does not know the code, so it is
                // left out.
                if (!window.CodeTexts().Describe(code).empty()) {
                    codes.emplace_back(code);
                }
            }
        }
        // Guards against a file that failed to load, as the loops below would pass on an empty
        // list.
        ASSERT_GT(codes.size(), 2000u);
        std::set<int> widths;
        for (const std::string& code : codes) {
            // Each call replaces the list, so row 0 always holds the code being measured, at the
            // width without a scroll bar.
            window.ListCodes(grid, QStringLiteral("43h"), {code});
            widths.insert(grid->columnWidth(2));
            EXPECT_EQ(cut(0), "") << code << " alone";
        }
        window.ListCodes(grid, QStringLiteral("43h"), codes);
        widths.insert(grid->columnWidth(2));
        for (int row = 0; row < grid->rowCount(); ++row) {
            EXPECT_EQ(cut(row), "") << codes[static_cast<std::size_t>(row)] << " among all";
        }
        const int whole = DescriptionsWidth(grid);
        // Exactly two widths may occur: the full one for a single code, and that less the scroll
        // bar for all codes together.
        EXPECT_EQ(widths, (std::set<int>{whole - grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent), whole}));
    }
}

// A generation-3 controller has no OBD adapter behind it.
class ObdWindowsGen3 : public ConnectedAndRecorded<TVark_v3, 3> {
protected:
    RealLogicCreatorV3 creatorV3;
};

TEST_F(ObdWindowsGen3, StartNoRequestAndKeepTheButtonsDisabled) {
    KeysShown keys;
    TFormRamkaZamrozona freeze(nullptr);
    TFormBledyOBD codes(nullptr);
    const std::shared_ptr<TAVirtualVark> shared(std::shared_ptr<void>(), model.get());
    codes.SetVirtualVark(shared);
    freeze.SetVirtualVark(shared);
    // Drops the frames written while connecting and binding the windows, so that any frame found
    // later comes from showing or clicking.
    port->ClearLog();
    codes.show();
    freeze.show();
    // A click on a disabled button does nothing in Qt, so these clicks must not lead to a frame
    // either.
    codes.ButtonKasujBledy->click();
    codes.ButtonRefresh->click();
    Ticks(50);
    EXPECT_TRUE(port->WrittenFrames().empty());
    // The casts give the braced list one common pointer type, which the loop needs.
    for (QPushButton* button : {static_cast<QPushButton*>(codes.ButtonKasujBledy), codes.ButtonRefresh,
                                static_cast<QPushButton*>(codes.ButtonRamkaZamrozona)}) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    EXPECT_FALSE(codes.ImageLupkaBledyZarejestrowane->isVisibleTo(&codes));
    // No reading was started, so none has failed: neither the moving picture nor the question mark
    // appears.
    EXPECT_FALSE(codes.ZnakZapytania1->isVisibleTo(&codes));
    EXPECT_FALSE(freeze.ImageLupka->isVisibleTo(&freeze));
}

} // namespace
