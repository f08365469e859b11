// The fractional editors of the parameters tab against the simulated controller of each
// generation that has them: the text shows the decimals the controller's step needs with the
// decimal comma, a step starts from the exact value the controller holds, and Enter writes
// only what the user typed.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "RealLogicCreatorV10.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"
#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TFrameTabParametryZemo.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TVark_v10.h"
#include "TVark_v4.h"
#include "TVark_v6.h"
#include "TVark_v7.h"

#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>

namespace {

struct EditCase {
    const char* edit;
    int number;
    std::size_t at; // the parameter's byte in the settings image
    std::uint8_t held;
    const char* shown;
    std::uint8_t up, down;
    const char* typed; // null where nothing can be typed
    std::uint8_t typedByte;
};

template <class TModel, int kGeneration> class TabOn : public ConnectedAndRecorded<TModel, kGeneration> {
protected:
    void SetUp() override {
        ConnectedAndRecorded<TModel, kGeneration>::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        this->Logic().AllowWriting();
        this->RunUntilIdle();
        SetDialogBox(std::make_shared<TDialogBox>(std::make_unique<RecordingDialogPresenter>()));
        frame = std::make_unique<TFrameTabParametryZemo>(nullptr);
        frame->SetVirtualVark({std::shared_ptr<void>(), this->model.get()});
        Refresh();
    }
    void TearDown() override {
        frame.reset();
        SetDialogBox(nullptr);
    }
    void Refresh() {
        for (int i = 0; i < 500 && (this->model->GetMainQueue().HasPendingPackets() ||
                                    this->model->GetSecondQueue().HasPendingPackets());
             ++i) {
            frame->Process();
            this->Tick();
        }
        frame->Process();
        this->Tick();
        frame->Process();
    }
    // The controller holds the byte and the tab shows what was read, nothing written.
    void Holds(std::size_t at, std::uint8_t value) {
        this->sim.SetImageByte(at, value);
        (void)this->model->GetSettingsReadPacket()->Enqueue();
        Refresh();
        this->sim.ClearRequests();
    }
    [[nodiscard]] int Writes() const { return static_cast<int>(this->sim.Requests().size()); }

    void Check(const EditCase& c) {
        SCOPED_TRACE(c.edit);
        auto* edit = frame->findChild<TIlxVarkRXSpinEdit*>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        auto* text = edit->findChild<QLineEdit*>();
        const auto shows = [&](std::uint8_t held, const char* shown) {
            Holds(c.at, held);
            EXPECT_EQ(text->text().toStdString(), shown);
            EXPECT_DOUBLE_EQ(edit->GetValue(), this->Par(c.number).GetValue()) << "the exact value is held";
        };
        const auto afterwards = [&](std::uint8_t expected, const char* what) {
            Refresh();
            EXPECT_EQ(this->sim.ImageByte(c.at), expected) << what;
        };

        shows(c.held, c.shown);
        ASSERT_TRUE(edit->IsBound());
        static_cast<QAbstractSpinBox*>(edit)->stepBy(1);
        afterwards(c.up, "up");
        shows(c.held, c.shown);
        static_cast<QAbstractSpinBox*>(edit)->stepBy(-1);
        afterwards(c.down, "down");

        shows(c.held, c.shown);
        QTest::keyClick(edit, Qt::Key_Return);
        afterwards(c.held, "Enter untouched");
        EXPECT_EQ(Writes(), 0) << "Enter untouched";

        if (c.typed != nullptr) {
            text->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
            afterwards(c.typedByte, c.typed);
        }
    }

    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
    RealLogicCreatorV8 creatorV8;
    RealLogicCreatorV10 creatorV10;
    std::unique_ptr<TFrameTabParametryZemo> frame;
};

using FractionalEditsV2 = TabOn<TVark_v2, 2>;
using FractionalEditsV4 = TabOn<TVark_v4, 4>;
using FractionalEditsV7 = TabOn<TVark_v7, 7>;
using FractionalEditsV6 = TabOn<TVark_v6, 6>;
using FractionalEditsV10 = TabOn<TVark_v10, 10>;

// Working and minimum pressure step by the parameter (0.01 bar); the rpm-signal threshold
// (1/17 V) by the editor's 0.1 V from the exact value; the switch-over time by the parameter.
const EditCase kPressuresAndRpmSignal[] = {
    {"RXSpinEditIlxVarkPanel17", 106, 354, 120, "1,20", 121, 119, nullptr, 0},
    {"RXSpinEditIlxVarkPanel18", 107, 358, 70, "0,70", 71, 69, nullptr, 0},
    {"RXSpinEditSygnalObrotow", 121, 646, 40, "2,35", 42, 38, nullptr, 0},
    // The switch-over time: half seconds, low byte here.
    {"RXSpinEditCzasPrzelaczenia", 109, 360, 21, "10,5", 22, 20, nullptr, 0},
};

TEST_F(FractionalEditsV2, ShowStepAndWriteTheControllersValue) {
    for (const EditCase& c : kPressuresAndRpmSignal) {
        Check(c);
    }
}

// The extra-injection threshold (0.1 ms) can be typed; a typed point is a decimal comma.
const EditCase kInjectionThreshold = {
    "RXSpinEditObcinanieDotryskow", 700, 1021, 23, "2,3", 24, 22, "1.5", 15};

TEST_F(FractionalEditsV4, ShowStepAndWriteTheControllersValue) {
    for (const EditCase& c : kPressuresAndRpmSignal) {
        Check(c);
    }
    Check(kInjectionThreshold);
    Check({"RXSpinEditObcinanieDotryskow", 700, 1021, 23, "2,3", 24, 22, "0,7", 7});
}

// The pressure-relief threshold: 1.5 bar plus 0.01 bar a step, moved by the editor's 0.1 bar.
const EditCase kReliefThreshold = {
    "RXSpinEditOproznianieCisnienia_Prog", 1320, 1395, 70, "2,20", 80, 60, nullptr, 0};

TEST_F(FractionalEditsV7, ShowStepAndWriteTheControllersValue) {
    Check(kReliefThreshold);
    Check(kInjectionThreshold);
}

TEST_F(FractionalEditsV6, ShowStepAndWriteTheControllersValue) {
    for (const EditCase& c : kPressuresAndRpmSignal) {
        Check(c);
    }
    Check(kInjectionThreshold);
}

// The cold-enleanment gas-time limit: 0.2 ms a step, moved by the editor's 0.2 ms.
const EditCase kEnleanmentTime = {
    "RXSpinEditZubozanie_MaxCzasWtr", 2200, 1401, 52, "10,4", 53, 51, nullptr, 0};

TEST_F(FractionalEditsV10, ShowStepAndWriteTheControllersValue) {
    Check(kEnleanmentTime);
    for (const EditCase& c : kPressuresAndRpmSignal) {
        Check(c);
    }
}

} // namespace
