// The main window and every other window at the program's own size and at 1280 x 1024, for a
// controller of every generation, in each shipped language, every page and sub-tab shown in
// turn: no shown widget lies over another, none reaches out of what its parent shows (content
// that scrolls excepted), every tab caption is whole and every text fits its widget; the
// parameter pages never scroll sideways. The recorder tab in each of its states, and its
// chart with a recording shown.

#include "MainWindowRig.h"
#include "SteadyRecording.h"

#include "ProgramForms.h"
#include "RealLogicCreatorV10.h"
#include "RealLogicCreatorV3.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV5.h"
#include "RealLogicCreatorV6.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"
#include "RealLogicCreatorV9.h"
#include "ScalarParamOf.h"
#include "ScriptedChoicePresenter.h"
#include "SimulatedRecorder.h"
#include "TAVirtualVarkScalarParam.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TFrameOscyloskop.h"
#include "TFrameRejestrator.h"
#include "TFrameWykresMap.h"
#include "TIlxVarkBitBtn.h"
#include "TKontrolerVark_v4.h"
#include "TQtRecognitionPump.h"
#include "TRecorderLink.h"
#include "WidgetWalk.h"

#include <QChartView>
#include <QDir>
#include <QLayout>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace mainwindow {
namespace {

// The adaptation's OBD panel: every row it draws is whole. What it draws of a row is what
// lies within the panel and within the rows' mask, less what the toggle's strip at the bottom
// covers when it paints its background (a strip that does not lets the rows show through).
std::vector<std::string> RowsCutByFolding(QWidget* window, QWidget* scope) {
    std::vector<std::string> found;
    auto* panel = scope->findChild<QWidget*>("PanelAdaptacjaOBD");
    auto* fold = scope->findChild<QWidget*>("PanelButtonZaawansowane");
    if (panel == nullptr || fold == nullptr || !panel->isVisibleTo(window)) {
        return found;
    }
    QRegion drawn(panel->rect());
    if (fold->isVisibleTo(window) && fold->autoFillBackground()) {
        drawn -= fold->geometry();
    }
    for (QWidget* rows : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (rows == fold) {
            continue;
        }
        const QRegion ownRegion = rows->mask().isEmpty() ? QRegion(rows->rect()) : rows->mask();
        const QRegion rowsDrawn = drawn & ownRegion.translated(rows->pos());
        for (QWidget* row : rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!row->isVisibleTo(window)) {
                continue;
            }
            const QRect at(row->mapTo(panel, QPoint(0, 0)), row->size());
            const QRegion shown = rowsDrawn & at;
            if (!shown.isEmpty() && shown != QRegion(at)) {
                found.push_back((window->objectName() + ": " + row->objectName() + " is cut by the fold, " +
                                 QString::number(shown.boundingRect().height()) + " of " +
                                 QString::number(at.height()) + " pixels shown")
                                    .toStdString());
            }
        }
    }
    return found;
}

class LayoutFit : public MainWindowFixture {
protected:
    /// The model of a generation as the factory builds it without a port: its parameters
    /// and its own controller logic.
    std::shared_ptr<TVark_v2> ModelOf(int generation) {
        if (generation == 2) {
            // All three corrections: the most sub-tabs the maps page shows.
            return OfflineWith({true, true, true});
        }
        TVersionIdentityRecord record;
        record.majorFirmwareVersion = generation;
        record.minorFirmwareVersion = 5;
        record.controllerModel = 1;
        return std::shared_ptr<TVark_v2>(initialiser.CreateModel(record, nullptr));
    }

    // The later generations' own logic; generation 2's is the rig's.
    RealLogicCreatorV3 creatorV3;
    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV5 creatorV5;
    RealLogicCreatorV6 creatorV6;
    RealLogicCreatorV7 creatorV7;
    RealLogicCreatorV8 creatorV8;
    RealLogicCreatorV9 creatorV9;
    RealLogicCreatorV10 creatorV10;

    /// Binds the model of every generation in each shipped language in turn, and calls `each`.
    void
    ForEveryGenerationAndLanguage(const std::function<void(int generation, const char* language)>& each) {
        for (int generation = 2; generation <= 10; ++generation) {
            const std::shared_ptr<TVark_v2> generationModel = models.emplace_back(ModelOf(generation));
            ASSERT_NE(generationModel, nullptr) << generation;
            for (const char* language : {"Polish.lng", "English.lng"}) {
                rig.app->SetLanguageFile(rig.LangFile(language));
                generationModel->SetLanguageFile(rig.LangFile(language));
                rig.brandController->SetVirtualVark(generationModel, TBindReason::Controller);
                each(generation, language);
            }
        }
    }
    // Windows may keep the model they showed last, as the program keeps its models.
    std::vector<std::shared_ptr<TVark_v2>> models;

    /// Every sub-tab of the maps page, each in turn, checked with `check`.
    /// Each shown page of the parameters tab at the program's own size, for a controller of every
    /// generation, in each shipped language.
    void ForEveryParameterPage(const std::function<void(const std::string& at, QWidget& page)>& check) {
        const QSize ownSize = form->size();
        ForEveryGenerationAndLanguage([&](int generation, const char* language) {
            form->resize(ownSize);
            form->show();
            (void)form->SelectPage(form->TabParametry);
            Settle();
            auto* frame = form->findChild<QWidget*>("TFrameTabParametryZemo");
            ASSERT_NE(frame, nullptr);
            auto* pages = frame->findChild<QTabWidget*>("PageControl1");
            ASSERT_NE(pages, nullptr);
            const int shown = pages->currentIndex();
            for (int i = 0; i < pages->count(); ++i) {
                if (!pages->isTabVisible(i)) {
                    continue;
                }
                pages->setCurrentIndex(i);
                Settle();
                check("generation " + std::to_string(generation) + " " + language + " ", *pages->widget(i));
            }
            pages->setCurrentIndex(shown);
            form->hide();
        });
    }
    void WalkMapTabs(QWidget* window, std::vector<std::string>& found, const TScopeCheck& check) {
        QTabBar* tabs = form->TabControlMapy;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            Settle();
            for (std::string& line : check(window, form->TabMapa)) {
                found.push_back("sub-tab " + std::to_string(i) + " " + line);
            }
        }
        tabs->setCurrentIndex(shown);
        Settle();
    }
};

TEST_F(LayoutFit, NothingOverlapsOrIsCutAtTheProgramsSizeForEveryGeneration) {
    CreateProgramForms(*form);
    // The main window and the windows that show the controller's values in rows.
    std::vector<QWidget*> windows = {form.get()};
    for (const char* name : {"TFormInfoOSter", "TFormRamkaZamrozona", "TFormAutoAdaptacja"}) {
        auto* window = form->findChild<QWidget*>(name);
        ASSERT_NE(window, nullptr) << name;
        windows.push_back(window);
    }
    // The in-car switch panel is a picture of the device: its lamps lie on its face. The
    // adaptation's OBD panel shows as many of its rows as its height allows, its fold button
    // at the bottom: the rows it shows are checked whole below.
    const auto onPurpose = [](const QWidget* parent) {
        return parent->objectName() == "PanelCentralki" || parent->objectName() == "PanelAdaptacjaOBD";
    };
    const TScopeCheck both = [onPurpose](QWidget* window, QWidget* scope) {
        std::vector<std::string> found = Overlapping(window, scope, onPurpose);
        for (std::string& line : RowsCutByFolding(window, scope)) {
            found.push_back(std::move(line));
        }
        for (std::string& line : Clipped(window, scope)) {
            found.push_back(std::move(line));
        }
        return found;
    };
    const QSize ownSize = form->size();
    std::vector<std::string> faults;
    ForEveryGenerationAndLanguage([&](int generation, const char* language) {
        for (const QSize& size : {ownSize, QSize(1280, 1024)}) {
            const std::string at = "generation " + std::to_string(generation) + " " + language + " " +
                                   std::to_string(size.width()) + "x" + std::to_string(size.height()) + " ";
            for (QWidget* window : windows) {
                // A controller without adaptation never opens the adaptation window.
                if (window->objectName() == "TFormAutoAdaptacja" && form->ButtonAutoAdaptacja->isHidden()) {
                    continue;
                }
                window->resize(window == form.get() ? size : window->size());
                window->show();
                Settle();
                if (window->objectName() == "TFormAutoAdaptacja") {
                    // The window opens folded: its rows are checked against the fold.
                    const auto* fold = window->findChild<QToolButton*>("ButtonZaawansowane");
                    EXPECT_TRUE(fold != nullptr && fold->isVisibleTo(window) &&
                                fold->arrowType() == Qt::DownArrow)
                        << at;
                }
                std::vector<std::string> found = both(window, window);
                WalkPages(window, window, found, both);
                if (window == form.get()) {
                    (void)form->SelectPage(form->TabMapa);
                    WalkMapTabs(window, found, both);
                    (void)form->SelectPage(form->TabParametry);
                }
                for (std::string& line : found) {
                    faults.push_back(at + line);
                }
                window->hide();
            }
        }
    });
    for (const std::string& line : faults) {
        ADD_FAILURE() << line;
    }
}

// The rpm-correction grid draws its texts itself, its axis labels in a font of their own: with
// the controller's axes (injection times with a decimal) and the widest numbers in its cells,
// every text lies whole in its cell with a pixel to spare, at the program's own size and
// maximised on a full-HD screen, in each shipped language.
TEST_F(LayoutFit, EveryTextOfTheRpmCorrectionGridIsWhole) {
    CreateProgramForms(*form);
    const QSize ownSize = form->size();
    const std::shared_ptr<TVark_v2> v4 = models.emplace_back(ModelOf(4));
    auto* logic = LogicAs<TKontrolerVark_v4>(v4->GetControllerLogic());
    ASSERT_NE(logic, nullptr);
    logic->ApplyIdentityRecord({3, 0, 0, 4}); // a variant with the rpm correction
    std::vector<double> times;
    for (int i = 0; i < 26; ++i) {
        times.push_back(i);
    }
    logic->SetInjectionTimeAxis(times);
    TFrameKorekcjaOdObrotow* frame = form->RpmCorrection();
    ASSERT_NE(frame, nullptr);
    QTableWidget* grid = frame->StringGrid;
    TFrameWykresMap* chart = form->MapChart();
    ASSERT_NE(chart, nullptr);
    std::set<std::string> faults;
    for (const char* language : {"Polish.lng", "English.lng"}) {
        rig.app->SetLanguageFile(rig.LangFile(language));
        v4->SetLanguageFile(rig.LangFile(language));
        rig.brandController->SetVirtualVark(v4, TBindReason::Controller);
        frame->Process();
        ASSERT_EQ(grid->item(0, 26)->text(), "25,0");
        // The widest numbers the controller's map can hold.
        TAVirtualVarkScalarParam* cells = ScalarParamOf(v4.get(), 1210);
        ASSERT_NE(cells, nullptr);
        for (unsigned i = 0; i < 338; ++i) {
            cells->SetValueAt(i, i % 2 == 0 ? -50.0 : -99.0);
        }
        v4->Process();
        chart->Process();
        ASSERT_EQ(grid->item(13, 2)->text(), "-99");
        for (const QSize& size : {ownSize, QSize(1920, 1061)}) {
            form->resize(size);
            form->show();
            (void)form->SelectPage(form->TabMapa);
            const auto& kinds = form->MapTabKinds();
            const auto rpm = std::find(kinds.begin(), kinds.end(), TFormMain::tcmKorekcjaOdObrotow);
            ASSERT_NE(rpm, kinds.end());
            form->TabControlMapy->setCurrentIndex(static_cast<int>(rpm - kinds.begin()));
            Settle();
            const QFontMetrics labels(frame->GetGuiLogic().HeaderFont());
            const QFontMetrics numbers(grid->font());
            for (int row = 0; row < grid->rowCount(); ++row) {
                for (int column = 0; column < grid->columnCount(); ++column) {
                    const QString text = grid->item(row, column)->text();
                    const int need = (row == 0 || column == 0 ? labels : numbers).horizontalAdvance(text);
                    const int room = grid->visualRect(grid->model()->index(row, column)).width() - 3;
                    if (need > room) {
                        faults.insert(std::string(language) + " " + std::to_string(size.width()) + "x" +
                                      std::to_string(size.height()) + ": \"" + text.toStdString() +
                                      "\" needs " + std::to_string(need) + " pixels of " +
                                      std::to_string(room));
                    }
                }
            }
            form->hide();
        }
    }
    for (const std::string& line : faults) {
        ADD_FAILURE() << line;
    }
}

// The small windows the program opens over the main one, each at its own size, in each
// shipped language.
TEST_F(LayoutFit, NothingOverlapsOrIsCutInTheSmallWindows) {
    CreateProgramForms(*form);
    const TScopeCheck both = [](QWidget* window, QWidget* scope) {
        std::vector<std::string> found = Overlapping(window, scope, [](const QWidget*) { return false; });
        for (std::string& line : Clipped(window, scope)) {
            found.push_back(std::move(line));
        }
        return found;
    };
    const std::shared_ptr<TVark_v2> v10 = ModelOf(10);
    ASSERT_NE(v10, nullptr);
    std::vector<std::string> faults;
    for (const char* language : {"Polish.lng", "English.lng"}) {
        rig.app->SetLanguageFile(rig.LangFile(language));
        v10->SetLanguageFile(rig.LangFile(language));
        rig.brandController->SetVirtualVark(v10, TBindReason::Controller);
        for (const char* name : {"TFormOstrzezenieNieuprawnienia", "TFormAutoSearch", "TFormBledyOBD"}) {
            auto* window = form->findChild<QWidget*>(name);
            ASSERT_NE(window, nullptr) << name;
            window->show();
            Settle();
            for (std::string& line : both(window, window)) {
                faults.push_back(std::string(language) + " " + line);
            }
            window->hide();
        }
    }
    for (const std::string& line : faults) {
        ADD_FAILURE() << line;
    }
}

// A drive laid out as the recorder whose reply file already holds a done reply with firmware
// 4.2.18: every command of the tab succeeds at once.
struct RecorderDrive {
    QTemporaryDir temp;
    QString root = temp.path() + "/drive";
    QString recordings = root + "/Rejestrator/Dane rejestracji";

    RecorderDrive() {
        QDir().mkpath(root + "/Rejestrator/Ustawienia");
        QDir().mkpath(recordings);
        std::vector<std::uint8_t> reply(TRecorderLink::kFrameSize, 0);
        reply[0] = 1;
        reply[1] = 42;
        reply[2] = 18;
        const std::uint16_t crc = SimulatedRecorder::Crc(reply.data(), 510);
        reply[510] = static_cast<std::uint8_t>(crc & 0xFF);
        reply[511] = static_cast<std::uint8_t>(crc >> 8);
        Write("/Rejestrator/Ustawienia/SYS.IN", QByteArray(TRecorderLink::kFrameSize, 0));
        Write("/Rejestrator/Ustawienia/SYS.OUT",
              QByteArray(reinterpret_cast<const char*>(reply.data()), static_cast<qsizetype>(reply.size())));
        // More marks than the list shows: the tab says so.
        const QByteArray path = "E:/Rejestrator/Dane rejestracji/00012 A.OSC";
        QByteArray index = "#28.12.2013 20:58:58;" + path + ";1;0;x\r\n";
        for (std::size_t i = 0; i <= TRecordingsList::kMaxMarkRows; ++i) {
            index += "#28.12.2013 20:59:58;" + path + ";4;" + QByteArray::number(static_cast<qulonglong>(i)) +
                     ";x\r\n";
        }
        index += "#28.12.2013 21:00:00;" + path + ";2;88888;x\r\n";
        Write("/Rejestrator/Dane rejestracji/INFO.LOG", index);
        Write("/Rejestrator/Dane rejestracji/00012 A.OSC", "osc");
    }
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(root + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// The recorder tab without a recorder, with one found (its firmware, the moment set into it,
// a list with more marks than it shows), and with a drive refused for a link or another
// file system, at the program's own size and larger, in each shipped language.
TEST_F(LayoutFit, TheRecorderTabFitsInEachOfItsStates) {
    RecorderDrive drive;
    auto volumes = std::make_shared<FakeRecorderVolumes>();
    auto link = std::make_shared<TRecorderLink>(volumes, std::make_shared<TQtRecognitionPump>());
    link->SetLocalTimeSource([] { return QDateTime(QDate(2013, 12, 28), QTime(20, 58, 58)); });
    // The tab on this drive in place of the program's own, which looks at the machine's.
    TFrameRejestrator* own = form->Recorder();
    form->TabRejestrator->layout()->removeWidget(own);
    own->hide();
    auto* tab = new TFrameRejestrator(form->TabRejestrator, link);
    form->TabRejestrator->layout()->addWidget(tab);

    const auto check = [&](const std::string& at, const QString& status = {}) {
        tab->TimerRefresStatusTimer();
        if (!status.isEmpty()) {
            tab->LabelStatus->setText(status);
        }
        // Seen as it blinks on.
        tab->LabelStatus->show();
        Settle();
        std::vector<std::string> found = Overlapping(form.get(), tab);
        for (std::string& line : Clipped(form.get(), tab)) {
            found.push_back(std::move(line));
        }
        // The texts that wrap get the lines they need.
        for (const QLabel* label : {tab->LabelStatus, tab->LabelMarksLeftOut}) {
            if (label->isVisibleTo(form.get()) && label->height() < label->heightForWidth(label->width())) {
                found.push_back(label->objectName().toStdString() + " \"" + label->text().toStdString() +
                                "\" cut to " + std::to_string(label->height()) + " pixels high");
            }
        }
        for (const std::string& line : found) {
            ADD_FAILURE() << at << line;
        }
    };
    const auto plug = [&](bool plugged) {
        volumes->volumes =
            plugged ? std::vector<TRecorderVolume>{{drive.root.toStdString(), TRecorderLink::kLabel, ""}}
                    : std::vector<TRecorderVolume>{};
        link->RequestScan();
    };
    const std::shared_ptr<TVark_v2> v10 = ModelOf(10);
    ASSERT_NE(v10, nullptr);
    for (const char* language : {"Polish.lng", "English.lng"}) {
        rig.app->SetLanguageFile(rig.LangFile(language));
        v10->SetLanguageFile(rig.LangFile(language));
        rig.brandController->SetVirtualVark(v10, TBindReason::Controller);
        for (const QSize& size : {form->size(), QSize(1280, 1024), QSize(1920, 1061)}) {
            const std::string at = std::string(language) + " " + std::to_string(size.width()) + "x" +
                                   std::to_string(size.height()) + " ";
            form->resize(size);
            form->show();
            ASSERT_TRUE(form->SelectPage(form->TabRejestrator));
            tab->Activate();
            plug(false);
            check(at + "no recorder: ");

            plug(true);
            check(at + "found: ");
            EXPECT_EQ(tab->GetFirmwareText(), "4.2.18") << at;
            EXPECT_TRUE(tab->LabelData->text().contains(QStringLiteral("58:58"))) << at;
            EXPECT_TRUE(tab->LabelMarksLeftOut->isVisible()) << at;

            ASSERT_TRUE(QDir().rename(drive.recordings, drive.root + "/elsewhere"));
            ASSERT_TRUE(QFile::link(drive.root + "/elsewhere", drive.recordings));
            plug(true);
            check(at + "refused for a link: ");
            EXPECT_FALSE(link->IsPresent()) << at;
            check(at + "refused for another file system: ",
                  TFrameRejestrator::StatusText(false,
                                                TRecorderLink::TRefusal{TFolderFault::OtherFileSystem,
                                                                        "Rejestrator/Dane rejestracji"}));
            ASSERT_TRUE(QFile::remove(drive.recordings));
            ASSERT_TRUE(QDir().rename(drive.root + "/elsewhere", drive.recordings));
            tab->Deactivate();
            form->hide();
        }
    }
}

// A recording shown in the recorder tab at the program's own size: the oscilloscope's buttons,
// which lie over the lower part of its chart, leave most of the chart's plot free.
TEST_F(LayoutFit, TheRecorderTabsChartIsNotHiddenByItsButtons) {
    CreateProgramForms(*form);
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(SaveSteadyRecording(shared, 3, folder.filePath("00012 A.OSC").toStdString()));
    TFrameRejestrator* tab = OpenFirstRecordingOfFolder(folder.path());
    Settle();
    ASSERT_EQ(tab->StringGrid->rowCount(), 1);
    ASSERT_EQ(tab->GetOpenedRow(), 1);
    ASSERT_FALSE(tab->PanelOscyloskop->isHidden());
    auto* chart = tab->PanelOscyloskop->findChild<QChartView*>();
    ASSERT_NE(chart, nullptr);
    const QRectF plot = chart->mapFromScene(chart->chart()->plotArea()).boundingRect();
    QRect buttons;
    for (auto* button : chart->findChildren<TIlxVarkBitBtn*>()) {
        if (button->isVisibleTo(form.get())) {
            buttons |= button->geometry();
        }
    }
    ASSERT_FALSE(buttons.isEmpty());
    // What lies from the buttons' top down to the plot's bottom is hard to read.
    const double hidden = (plot.bottom() - buttons.top()) / plot.height();
    EXPECT_LE(hidden, 0.2) << "plot " << plot.height() << " pixels high, buttons from " << buttons.top()
                           << " to " << buttons.bottom() << ", plot to " << plot.bottom();
}

// Every option of every list on the parameter pages is shown whole once chosen, as the style
// draws it closed: at the program's own size, for a controller of every generation (the
// injector types of generation 2 include "... ILX KOVEN 7 (3 Ohm)" beside its 1 and 2 Ohm
// kin), in each shipped language.
TEST_F(LayoutFit, EveryOptionOfTheParameterPagesListsIsShownWhole) {
    std::vector<std::string> faults;
    ForEveryParameterPage([&](const std::string& at, QWidget& page) {
        for (const QComboBox* list : page.findChildren<QComboBox*>()) {
            if (!list->isVisibleTo(&page)) {
                continue;
            }
            for (int option = 0; option < list->count(); ++option) {
                const QString text = list->itemText(option);
                if (const int cut = TextPixelsCut(list, text); cut > 0) {
                    faults.push_back(at + list->objectName().toStdString() + " \"" + text.toStdString() +
                                     "\": " + std::to_string(cut) + " pixels cut at " +
                                     std::to_string(list->width()) + " wide");
                }
            }
        }
    });
    for (const std::string& line : faults) {
        ADD_FAILURE() << line;
    }
}

// The parameter pages scroll downwards where a page holds more rows than the window shows,
// never sideways: at the program's own size every row is whole across, for a controller of
// every generation, in each shipped language.
TEST_F(LayoutFit, TheParameterPagesNeverScrollSidewaysAtTheProgramsSize) {
    ForEveryParameterPage([](const std::string& at, QWidget& page) {
        for (QScrollArea* scroll : page.findChildren<QScrollArea*>()) {
            const QScrollBar* across = scroll->horizontalScrollBar();
            EXPECT_EQ(across->maximum(), 0) << at << scroll->objectName().toStdString() << ": "
                                            << scroll->widget()->minimumSizeHint().width()
                                            << " pixels wide in " << scroll->viewport()->width();
        }
    });
}

} // namespace
} // namespace mainwindow
