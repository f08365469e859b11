// The controller-information window on a connected controller: running-time shares, the
// service time, the serial number and this PC's code, the register of connections and
// modifications, when it is filled, when the window may be shown, and what the closed window
// does through the program's refreshes.

#include "DiagRig.h"
#include "PcIdentity.h"
#include "RegisterTestRig.h"
#include "TFormInfoOSter.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabelValue.h"
#include "TKontrolerAplikacji.h"
#include "TProgramWindow.h"
#include "Translate.h"

#include <QImage>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The tests write bytes into the simulated controller's settings image, have the model read it,
// refresh the window and compare its labels and grid. Totals, shares and service time follow the
// refreshes, while the register grid waits for a connected event, so a test of its rows needs both
// the read and that event. A refresh comes either through Process, which works on a closed window
// too, or through the program's own call, which leaves a closed window alone unless a connection
// is pending. The offsets below are places in that image, and each counter there takes four bytes.
constexpr std::size_t kPetrolCounterAt = 42;
constexpr std::size_t kGasCounterAt = 46;
constexpr std::size_t kServiceCounterAt = 58;
constexpr std::size_t kInfoFlagsAt = 183;
constexpr std::uint8_t kInfoAreaResetBit = 0x02;

// A working-time counter of whole seconds as the controller keeps it (half seconds, low byte first).
TBytes Counter(std::uint32_t seconds) {
    // For example 7384 s (2 h 3 min 4 s) becomes 14768, or 0x39B0, stored as B0 39 00 00. Doubling
    // would wrap from 2^31 seconds on.
    const std::uint32_t raw = seconds * 2;
    return {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
            static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 24)};
}

// Holds a bound, settled but never shown window, with a fixed PC code and translations that show
// their own key in angle brackets, so expected texts depend on no language file. Both hooks are
// global, so they are set before the form is made and cleared after it is gone, or they would leak
// into later tests.
class InfoWindow : public DiagRig<TVark_v2> {
protected:
    void SetUp() override {
        SetPcCodeSource([] { return 0x0012ABCDu; });
        SetTranslateHook([](const std::string& key) { return "<" + key + ">"; });
        DiagRig::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        form = std::make_unique<TFormInfoOSter>(nullptr);
        // As the main window hands it the service-interval window, whenever that exists.
        form->SetShowServiceInterval([] {
            if (TProgramWindow* serviceInterval = FindProgramWindow("TFormUstawCzas")) {
                (void)serviceInterval->ShowModal();
            }
        });
        form->SetVirtualVark(Shared());
        Settle(*form);
    }
    void TearDown() override {
        form.reset();
        DiagRig::TearDown();
        SetTranslateHook({});
        SetPcCodeSource({});
    }
    // The controller's settings image read again, the window refreshed through it.
    void ReadImageLive() {
        (void)model->GetSettingsReadPacket()->Enqueue();
        // Settle refreshes the form on every tick until both queues are empty, with one more cycle
        // and refresh after that, so values arriving with the last packet are drawn too.
        Settle(*form);
    }
    // Stands in for the application's connected event and gives the refresh that fills the
    // register.
    void Connected() {
        form->GetGuiLogic().OnConnected(nullptr);
        form->Process();
    }
    // A missing item and a blank one both read as an empty string; a test that must tell them
    // apart asks the grid for the item itself.
    [[nodiscard]] QString Cell(int row, int column) const {
        const QTableWidgetItem* item = form->StringGrid1->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    // Columns 1 to 3 hold date, time and PC code; column 0 is the caption.
    [[nodiscard]] QStringList Row(int row) const { return {Cell(row, 1), Cell(row, 2), Cell(row, 3)}; }
    static QStringList Readout(QLabel* h, QLabel* m, QLabel* s) { return {h->text(), m->text(), s->text()}; }

    std::unique_ptr<TFormInfoOSter> form;
};

// The window as the program's periodic refresh reaches it.
struct ProgramRefresh {
    TFormInfoOSter& form;
    void Process() { form.ProcessLeavingUnseenControls(); }
};

// A fuel that ran at all gets at least 1%: 1 s of petrol against 10000 s of gas is about 0.01%,
// yet shows 1 and 99. A fuel with no time stays at 0, and two empty counters give 0 and 100 with
// no division by zero.
TEST_F(InfoWindow, SharesOfTheRunningTimeNeverHideAFuelThatRan) {
    const struct {
        std::uint32_t petrol;
        std::uint32_t gas;
        const char* petrolShare;
        const char* gasShare;
    } cases[] = {
        {1, 10000, "1[%]", "99[%]"},    {10000, 1, "99[%]", "1[%]"}, {0, 0, "0[%]", "100[%]"},
        {3600, 3600, "50[%]", "50[%]"}, {0, 50, "0[%]", "100[%]"},
    };
    for (const auto& c : cases) {
        sim.SetImageBytes(kPetrolCounterAt, Counter(c.petrol));
        sim.SetImageBytes(kGasCounterAt, Counter(c.gas));
        ReadImageLive();
        EXPECT_EQ(form->LabelPercentTimeBenz->text(), c.petrolShare) << c.petrol << " / " << c.gas;
        EXPECT_EQ(form->LabelPercentTimeGaz->text(), c.gasShare) << c.petrol << " / " << c.gas;
    }
    // The totals themselves show through their bound labels, hours first.
    EXPECT_EQ(Readout(form->IlxVarkLabelValue7, form->IlxVarkLabelValue8, form->IlxVarkLabelValue9),
              QStringList({"0", "0", "50"}));
}

TEST_F(InfoWindow, ServiceTimeShowsWhenItChangesAndZeroShowsNothing) {
    sim.SetImageBytes(kServiceCounterAt, Counter(2 * 3600 + 3 * 60 + 4));
    ReadImageLive();
    EXPECT_EQ(Readout(form->LabelCzasPrzegladuH, form->LabelCzasPrzegladuM, form->LabelCzasPrzegladuS),
              QStringList({"2", "3", "4"}));
    sim.SetImageBytes(kServiceCounterAt, Counter(0));
    // Zero must blank all three labels, so the earlier 2, 3, 4 may not stay behind.
    ReadImageLive();
    EXPECT_EQ(Readout(form->LabelCzasPrzegladuH, form->LabelCzasPrzegladuM, form->LabelCzasPrzegladuS),
              QStringList({"", "", ""}));
}

TEST_F(InfoWindow, SerialNumberStopsAtTheFirst255AndThePcCodeKeepsAllEightDigits) {
    // 18 and 171 are 0x12 and 0xAB, giving 12AB; the 255 ends the number, so 1, 2 and 3 after it
    // are not shown.
    sim.SetImageBytes(SimulatedVarkV2::kSerialNumberStart, {18, 171, 255, 1, 2, 3});
    ReadImage();
    // The form is bound again because the image was read after its first bind.
    form->SetVirtualVark(Shared());
    EXPECT_EQ(form->LabelNumerSeryjnySter->text(), "12AB");
    EXPECT_EQ(form->LabelKodKomputera->text(), "0012-ABCD");
    EXPECT_EQ(form->windowTitle().toStdString(), form->GetLangTranslator().Translate("1100"));
}

// Areas do not lie in row order: 612 goes to row 1, 614 to row 2, 621 to row 5 and 615 to row 9.
// Each gets a different content, so a swapped row would show.
TEST_F(InfoWindow, RegisterRowsInTheirOrderWithDateTimeAndPcCode) {
    const QDateTime moment(QDate(2026, 1, 5), QTime(9, 4, 3));
    sim.SetImageBytes(AreaOffset(612), AreaBytes(moment, 0x0012ABCD));
    // A date of zeros leaves its row empty, whatever the hour and code say.
    TBytes noDate = AreaBytes(moment, 0x0012ABCD);
    // The date takes the first four bytes of an area; the time and code behind it stay filled to
    // prove that the date alone decides.
    noDate[0] = noDate[1] = noDate[2] = noDate[3] = 0;
    sim.SetImageBytes(AreaOffset(614), noDate);
    // One hour after 09:04:03, so row 5 must read 10:04:03.
    sim.SetImageBytes(AreaOffset(621), AreaBytes(moment.addSecs(3600), 0xDEADBEEF));
    sim.SetImageBytes(AreaOffset(615), TBytes(11, 0));
    ReadImage();
    Connected();

    EXPECT_EQ(Row(1), QStringList({"2026-01-05", "09:04:03", "0012-ABCD"}));
    EXPECT_EQ(Row(2), QStringList({"", "", ""}));
    EXPECT_EQ(Row(5), QStringList({"2026-01-05", "10:04:03", "DEAD-BEEF"}));
    EXPECT_EQ(Row(9), QStringList({"", "", ""}));
    const QStringList captions = {"<1120>", "<1151>", "<1152>", "<1150>", "<1154>",
                                  "<1155>", "<1156>", "<1157>", "<1158>", "<1153>"};
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(Cell(row, 0), captions[row]) << row;
    }
    // The kind selects the colour of a row: 0 is the header, 1 to 4 occur once each, and rows 4 to
    // 8 share kind 5.
    const int kinds[] = {0, 2, 3, 1, 5, 5, 5, 5, 5, 4};
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(form->GetGuiLogic().RowKind(row), kinds[row]) << row;
    }
}

TEST_F(InfoWindow, AfterAResetOfTheInformationAreaTheFirstEntriesAreUnknown) {
    // The bit is added to the byte as it stands, so the other flags keep their values.
    sim.SetImageByte(kInfoFlagsAt,
                     static_cast<std::uint8_t>(sim.ImageByte(kInfoFlagsAt) | kInfoAreaResetBit));
    ReadImage();
    Connected();
    EXPECT_EQ(Row(1), QStringList({"???", "???", "???"}));
    EXPECT_EQ(Row(2), QStringList({"???", "???", "???"}));
    // Only the first two entries turn unknown; the third keeps what its area says.
    EXPECT_NE(Row(3), QStringList({"???", "???", "???"}));
}

TEST_F(InfoWindow, RegisterIsFilledOnceAfterEachConnection) {
    // The application must exist before the window, which attaches to its event when made; the
    // fixture's form is older and does not serve here. Declared second, the window is also
    // destroyed first.
    TKontrolerAplikacji application;
    // A window made while the application runs follows its connected event.
    TFormInfoOSter window(nullptr);
    window.SetVirtualVark(Shared());
    const QDateTime moment(QDate(2026, 3, 1), QTime(12, 0, 0));
    sim.SetImageBytes(AreaOffset(622), AreaBytes(moment, 0x01020304));
    ReadImage();
    window.Process();
    // Asks for the item and not its text, since a blank cell would also mean that the grid had
    // been filled.
    EXPECT_EQ(window.StringGrid1->item(6, 1), nullptr) << "not before a connection";

    application.OnConnected.Fire(&application);
    window.Process();
    ASSERT_NE(window.StringGrid1->item(6, 1), nullptr);
    EXPECT_EQ(window.StringGrid1->item(6, 1)->text(), "2026-03-01");

    // The area changes by a day without a connected event, so the old date must stay until the
    // event is fired again.
    sim.SetImageBytes(AreaOffset(622), AreaBytes(moment.addDays(1), 0x01020304));
    ReadImage();
    window.Process();
    EXPECT_EQ(window.StringGrid1->item(6, 1)->text(), "2026-03-01")
        << "refreshes only take changes of the totals";
    application.OnConnected.Fire(&application);
    window.Process();
    EXPECT_EQ(window.StringGrid1->item(6, 1)->text(), "2026-03-02");
}

TEST_F(InfoWindow, AClosedWindowRestsButFillsTheRegisterOfANewConnection) {
    ProgramRefresh unseen{*form};
    const auto service = [this] {
        return Readout(form->LabelCzasPrzegladuH, form->LabelCzasPrzegladuM, form->LabelCzasPrzegladuS);
    };
    const auto readImage = [&] {
        (void)model->GetSettingsReadPacket()->Enqueue();
        // ReadImageLive would not do here: it calls the form's Process, which refreshes even a
        // closed window.
        Settle(unseen);
    };
    sim.SetImageBytes(kServiceCounterAt, Counter(2 * 3600 + 3 * 60 + 4));
    sim.SetImageBytes(kPetrolCounterAt, Counter(3600));
    sim.SetImageBytes(kGasCounterAt, Counter(3 * 3600));
    sim.SetImageBytes(AreaOffset(612), AreaBytes(QDateTime(QDate(2026, 1, 5), QTime(9, 4, 3)), 0x0012ABCD));
    readImage();
    EXPECT_EQ(service(), QStringList({"", "", ""})) << "closed, its logic is left out";
    EXPECT_NE(form->LabelPercentTimeBenz->text(), "25[%]");
    EXPECT_EQ(Row(1), QStringList({"", "", ""}));

    // A pending connection makes the next refresh a full one, closed or not: besides the register
    // it brings the service time and the shares, 1 h of petrol to 3 h of gas being 25%.
    form->GetGuiLogic().OnConnected(nullptr);
    unseen.Process();
    EXPECT_EQ(Row(1), QStringList({"2026-01-05", "09:04:03", "0012-ABCD"})) << "a connection does not wait";
    EXPECT_EQ(service(), QStringList({"2", "3", "4"}));
    EXPECT_EQ(form->LabelPercentTimeBenz->text(), "25[%]");

    sim.SetImageBytes(kServiceCounterAt, Counter(5 * 3600));
    // Petrol now equals the 3 h of gas, so the share due is 50%, but it may not appear before the
    // window is shown.
    sim.SetImageBytes(kPetrolCounterAt, Counter(3 * 3600));
    readImage();
    EXPECT_EQ(service(), QStringList({"2", "3", "4"}));
    form->show();
    unseen.Process();
    EXPECT_EQ(service(), QStringList({"5", "0", "0"})) << "what it missed is drawn at its first refresh";
    EXPECT_EQ(form->LabelPercentTimeBenz->text(), "50[%]");
    EXPECT_EQ(form->LabelPercentTimeGaz->text(), "50[%]");
}

TEST_F(InfoWindow, RowsArePaintedInTheColourOfTheirKind) {
    ReadImage();
    Connected();
    form->show();
    const QImage image = form->StringGrid1->viewport()->grab().toImage();
    // Despite its name this gives a point two pixels inside the cell's top left corner, where the
    // background shows clear of the text in the middle. The cell's rectangle is in viewport
    // coordinates, which match the grabbed image.
    const auto centre = [this](int row, int column) {
        const QRect cell = form->StringGrid1->visualRect(form->StringGrid1->model()->index(row, column));
        return QPoint(cell.left() + 2, cell.top() + 2);
    };
    EXPECT_EQ(QColor(image.pixel(centre(3, 0))), TGuiInfoOSter::KindColour(1))
        << "last connection: field of its colour";
    EXPECT_EQ(QColor(image.pixel(centre(3, 1))), QColor(Qt::white)) << "its cells: white";
    EXPECT_EQ(QColor(image.pixel(centre(4, 0))), TGuiInfoOSter::KindColour(5)) << "modifications";
    EXPECT_EQ(QColor(image.pixel(centre(0, 0))), form->StringGrid1->palette().color(QPalette::Button))
        << "header on the fixed colour";
}

// Stands in for the service-interval window, counting how often it is shown.
class ServiceWindow final : public TProgramWindow {
public:
    ServiceWindow() { RegisterProgramWindow("TFormUstawCzas", this); }
    ~ServiceWindow() override { UnregisterProgramWindow("TFormUstawCzas", this); }
    ServiceWindow(const ServiceWindow&) = delete;
    ServiceWindow& operator=(const ServiceWindow&) = delete;
    int ShowModal() override { return ++shown; }
    int shown = 0;
};

TEST_F(InfoWindow, ServiceButtonOpensTheServiceWindowWhenThereIsOne) {
    form->IlxVarkBitBtn1->click(); // none exists: nothing happens
    ServiceWindow service;
    form->IlxVarkBitBtn1->click();
    EXPECT_EQ(service.shown, 1);
}

TEST_F(InfoWindow, ShownModallyOnlyWhileConnected) {
    // Without this answer the modal call below would never return.
    WhenShown answer(form.get(), [this] { form->close(); });
    (void)form->ShowModal();
    EXPECT_EQ(answer.shown, 1);
    ASSERT_FALSE(model->Disconnect());
    // With the link gone the call returns 0 at once; had the window opened, the answer would have
    // closed it and raised the count to 2.
    EXPECT_EQ(form->ShowModal(), 0);
    EXPECT_EQ(answer.shown, 1);
}

TEST(InfoWindowBind, AModelOutsideTheGenerationTwoFamilyIsRefusedAfterTheGridIsSetUp) {
    TFormInfoOSter form(nullptr);
    try {
        form.SetVirtualVark(std::make_shared<ConnectionOnlyModel>(true));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& failure) {
        EXPECT_STREQ(failure.what(), "error! TFormInfoOSter");
    }
    // The captions are already in the grid although the bind threw, while the serial number, which
    // needs the model, is still empty.
    ASSERT_NE(form.StringGrid1->item(0, 0), nullptr);
    EXPECT_EQ(form.LabelNumerSeryjnySter->text(), "");
}

} // namespace
