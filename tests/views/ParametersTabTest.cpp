// The parameters tab: the rows each generation's model shows, an edit and a list written to
// the simulated controller, the lambda-type question that may veto a choice, the unit
// suffixes across bindings, and the rules that need the parameters of generations 7 and 8.
// Those run on small offline models that register the generation-7 numbers with the same
// converter classes where this program has them (1330, 1333, 1334) and with a switchable
// byte of the tests for the options whose byte can switch them off.

#include "ViewsRig.h"

#include "FakeKontrolerAplikacjiMarki.h"

#include "RealLogicCreatorV4.h"
#include "TAKontrolerVark_v8.h"
#include "TAVark_v7.h"
#include "TAVirtualVarkParamWithDisable.h"
#include "TFrameTabParametryZemo.h"
#include "TGuiFrameParametry.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLangTranslator.h"
#include "TIlxVarkPanel.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TKontrolerVark_v4.h"
#include "TVVPar_template1BitStringParam.h"
#include "TVVPar_template1ByteFunkcjaOdwroconaParam.h"
#include "TVVPar_template1ByteWithOffsetParam.h"
#include "TVark_v4.h"
#include "TVark_v7.h"
#include "TVirtualVarkParamWithString.h"

#include <QApplication>
#include <QTabWidget>

#include "TSerializacjaDanych.h"
#include "Translate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

template <class T> T* Find(QWidget& frame, const char* name) {
    auto* found = frame.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// ---------------------------------------------------------------------------------------------
// A connected generation-2 controller

class TabOnGenerationTwo : public DialogRig<TFrameTabParametryZemo> {};

TEST_F(TabOnGenerationTwo, ShowsOnlyTheRowsWhoseNumbersTheModelHas) {
    const struct {
        const char* row;
        bool shown;
    } rows[] = {{"PanelLiczbaCylindrow", true},
                {"PanelLiczbaCylNaCewke", true},
                {"PanelSygnalObrotow", true},
                {"ComboBoxSygnalObrotow", false},
                {"PanelTypLambdy", true},
                {"PanelTypWtrysku", true},
                {"PanelTypSterWtrysku", true},
                {"PanelPodgrzewanieWtr", true},
                {"IlxVarkPanel5", false},
                {"PanelLiczbaImpulsowNaObrot", false},
                {"PanelFiltrSilnika", false},
                {"IlxVarkPanel6", false},
                {"PanelMaxObciazenieNaGazie", false},
                {"PanelObcinanieDotryskow", false},
                {"PanelCieplyStart", false},
                {"PanelZubozanieMazda", false},
                {"IlxVarkGroupBox14", false},
                {"IlxVarkGroupBox13", false},
                {"PanelZubozanie", false},
                {"PanelWylaczajElektrozawor", false},
                {"PanelEmulacjaSondyLambda", false}};
    for (const auto& row : rows) {
        if (QWidget* widget = Find<QWidget>(*form, row.row)) {
            EXPECT_EQ(!widget->isHidden(), row.shown) << row.row;
        }
    }
    // Without the camshaft signal the cylinders per coil count.
    EXPECT_TRUE(form->PanelLiczbaCylNaCewke->isEnabled());
    EXPECT_FALSE(form->PanelLiczbaImpulsowNaObrot->isEnabled());
    // No injector type is marked below generation 8.
    for (int i = 0; i < form->ComboBoxRodzajWtr->count(); ++i) {
        EXPECT_NE(form->ComboBoxRodzajWtr->ItemValue(i)->FontColor, QColor(0, 128, 0));
    }
}

// A file loaded into the controller whose upload then failed with the link: the pages show
// values the controller does not hold, so they are closed under a note until settings come
// again (here a file loaded into the model that is left).
TEST_F(TabOnGenerationTwo, SettingsNotReadAfterAFailedUploadAreShownAsSuch) {
    auto* note = Find<QLabel>(*form, "LabelUstawieniaNieOdczytane");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isHidden());
    EXPECT_TRUE(form->PageControl1->isEnabled());

    // The load waits for the controller's factory settings: its waits move the clock.
    port->SetWaitClock(&clock);
    TKontrolerVark_v2& logic = LogicOf(*model);
    logic.AllowWriting();
    TSerializacjaDanych saved;
    logic.SaveSettings(saved);
    const TBytes file = StreamContent(saved);
    const auto load = [&logic, &file] {
        TSerializacjaDanych in;
        in.WriteBuffer(file.data(), static_cast<int>(file.size()));
        in.SetPosition(0);
        std::int32_t edition = 0;
        THardwareIdentityRecord record;
        return logic.LoadSettings(in, edition, record);
    };
    ASSERT_EQ(load(), TKontrolerVark_v2::kLoaded);
    port->SetDevicePresent(false);
    Refresh();
    ASSERT_TRUE(logic.AreSettingsNotRead());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text().toStdString(), Translate("90_V8"));
    EXPECT_FALSE(form->PageControl1->isEnabled());

    ASSERT_EQ(load(), TKontrolerVark_v2::kLoaded);
    Refresh();
    EXPECT_TRUE(note->isHidden());
    EXPECT_TRUE(form->PageControl1->isEnabled());
}

TEST_F(TabOnGenerationTwo, AnEditWritesItsSettingToTheController) {
    ControllerHolds(bound::kReducerTemperatureAt, 40);
    form->Process();
    auto* edit = Find<TIlxVarkRXSpinEdit>(*form, "RXSpinEditTempPrzelaczenia");
    ASSERT_NE(edit, nullptr);
    static_cast<QAbstractSpinBox*>(edit)->stepBy(1);
    Refresh();
    EXPECT_EQ(WritesOf(bound::kReducerTemperatureRequest), 1);
    EXPECT_EQ(sim.ImageByte(bound::kReducerTemperatureAt), 41);
}

TEST_F(TabOnGenerationTwo, TheLambdaQuestionVetoesAWidebandTypeOnNo) {
    TIlxVarkComboBox_2wer* list = form->ComboBoxLambdaType;
    ControllerHolds(image::kLambdaType, 0);
    Refresh();
    int wideband = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->ItemValue(i)->GetValue() == 1) {
            wideband = i;
        }
    }
    ASSERT_GE(wideband, 0);
    const TBytes image = sim.Image();

    presenter->Answer(IDNO);
    list->OnSelectEvent(wideband);
    Refresh();
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].flags & MB_YESNO, MB_YESNO);
    EXPECT_TRUE(Wire().empty()) << "nothing was sent";
    EXPECT_EQ(sim.Image(), image);
    EXPECT_EQ(Par(120).GetValue(), 0);

    presenter->Answer(IDYES);
    list->OnSelectEvent(wideband);
    Refresh();
    EXPECT_EQ(Par(120).GetValue(), 1);
    EXPECT_NE(sim.Image(), image);
}

TEST_F(TabOnGenerationTwo, UnitSuffixesAreAppendedOnceWhateverTheBindings) {
    form->SetVirtualVark(Shared());
    form->SetVirtualVark(Shared());
    const struct {
        const char* row;
        const char* unit;
    } rows[] = {{"IlxVarkPanel7", " [°C]"},   {"IlxVarkPanel8", " [rpm]"}, {"IlxVarkPanel9", " [s]"},
                {"IlxVarkPanel10", " [ms]"},  {"IlxVarkPanel11", " [°C]"}, {"IlxVarkPanel12", " [rpm]"},
                {"IlxVarkPanel13", " [rpm]"}, {"IlxVarkPanel14", " [ms]"}, {"IlxVarkPanel22", " [Bar]"},
                {"IlxVarkPanel23", " [1/s]"}, {"IlxVarkPanel26", " [ms]"}, {"IlxVarkPanel27", " [°C]"}};
    for (const auto& row : rows) {
        auto* label = Find<TIlxVarkLabel>(*form, (std::string(row.row) + "_Label").c_str());
        ASSERT_NE(label, nullptr);
        const QString unit = QString::fromUtf8(row.unit);
        EXPECT_TRUE(label->text().endsWith(unit)) << row.row;
        EXPECT_FALSE(label->text().chopped(unit.size()).endsWith(unit)) << row.row << " doubled";
    }
}

// ---------------------------------------------------------------------------------------------
// Generations 4, 7 and 8, offline

/// A byte whose function the controller may report switched off; switching it is counted.
class SwitchableByte final : public TVVPar_template1ByteWithOffsetParam,
                             public TAVirtualVarkParamWithDisable {
public:
    SwitchableByte(double min, double max, double resolution, double offset)
        : TVVPar_template1ByteWithOffsetParam(nullptr, min, max, resolution, offset) {}
    [[nodiscard]] bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool on) override {
        if (on != enabled) {
            enabled = on;
            switches.push_back(on);
        }
    }
    bool enabled = true;
    std::vector<bool> switches;
};

/// The generation-4 model with the generation-7 numbers the tab uses.
class TabModelV7 : public TVark_v4, public TAVark_v7 {
public:
    TabModelV7() : TVark_v4(nullptr, "") {
        intensity->SetPrecision(0.01);
        const std::pair<TVirtualVarkInternalParam*, int> rows[] = {
            {camshaft.get(), 1333},  {pulses.get(), 1334},       {relief.get(), 1320},
            {intensity.get(), 1330}, {emergency.get(), 1355},    {enleanment.get(), 2200},
            {threshold.get(), 2201}, {enleanmentRpm.get(), 2202}};
        for (const auto& [param, number] : rows) {
            GetRegistry().RegisterParam(param, static_cast<std::uint32_t>(number),
                                        "Par_" + std::to_string(number));
        }
    }
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2>
    GetEmergencyStartResetRequest() const override {
        ++resetRequests;
        return GetSettingsReadPacket();
    }

    std::shared_ptr<TVVPar_template1BitStringParam> camshaft =
        std::make_shared<TVVPar_template1BitStringParam>(nullptr, false, &GetTranslator());
    std::shared_ptr<TVVPar_template1ByteWithOffsetParam> pulses =
        std::make_shared<TVVPar_template1ByteWithOffsetParam>(nullptr, 0, 50, 1, 0);
    std::shared_ptr<SwitchableByte> relief = std::make_shared<SwitchableByte>(1.6, 2.5, 0.01, 1.5);
    std::shared_ptr<TVVPar_template1ByteFunkcjaOdwroconaParam> intensity =
        std::make_shared<TVVPar_template1ByteFunkcjaOdwroconaParam>(nullptr, 1, 10, 100, 0);
    std::shared_ptr<SwitchableByte> emergency = std::make_shared<SwitchableByte>(1, 255, 1, 0);
    std::shared_ptr<SwitchableByte> enleanment = std::make_shared<SwitchableByte>(0, 25, 0.1, 0);
    std::shared_ptr<SwitchableByte> threshold = std::make_shared<SwitchableByte>(-40, 100, 1, 0);
    std::shared_ptr<SwitchableByte> enleanmentRpm = std::make_shared<SwitchableByte>(0, 8000, 100, 0);
    mutable int resetRequests = 0;
};

/// A generation-8 logic whose controller holds a characteristic for injector type 3 only.
class LogicV8 final : public TKontrolerVark_v4, public TAKontrolerVark_v8 {
public:
    bool HasInjectorCharacteristic(int type) override { return type == 3; }
};

template <class TModel> class OfflineTab : public testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        model->Initialize(nullptr);
        frame = std::make_unique<TFrameTabParametryZemo>(nullptr);
        Bind();
    }
    void TearDown() override {
        frame.reset();
        SetDialogBox(nullptr);
    }
    /// As the application binds: every parameter announced, the windows bound, announced again.
    void Bind() {
        model->RefreshAllParams();
        frame->SetVirtualVark(model);
        model->RefreshAllParams();
        frame->Process();
        model->Process();
    }
    /// A cycle of the model reports what changed in it, and the tab refreshes.
    void Report() {
        model->Process();
        frame->Process();
    }
    [[nodiscard]] TGuiFrameParametry& Logic() const { return frame->GetGuiLogic(); }

    RealLogicCreator creator;
    RealLogicCreatorV4 creatorV4;
    std::shared_ptr<TModel> model = [] {
        if constexpr (std::is_default_constructible_v<TModel>) {
            return std::make_shared<TModel>();
        } else {
            return std::make_shared<TModel>(nullptr, "");
        }
    }();
    RecordingDialogPresenter* presenter = nullptr;
    std::unique_ptr<TFrameTabParametryZemo> frame;
};

using TabOnGenerationFour = OfflineTab<TVark_v4>;

TEST_F(TabOnGenerationFour, ShowsItsOwnRowsToo) {
    for (const char* row : {"PanelFiltrSilnika", "PanelMaxObciazenieNaGazie", "PanelObcinanieDotryskow",
                            "PanelZubozanieMazda"}) {
        EXPECT_FALSE(Find<QWidget>(*frame, row)->isHidden()) << row;
    }
    EXPECT_TRUE(Find<QWidget>(*frame, "IlxVarkGroupBox13")->isHidden());
}

using TabOnGenerationSeven = OfflineTab<TabModelV7>;

TEST_F(TabOnGenerationSeven, TheCamshaftSignalSwitchesBetweenCoilAndPulseRows) {
    ASSERT_FALSE(frame->PanelLiczbaImpulsowNaObrot->isHidden());
    const struct {
        double camshaft;
        bool coilRow;
    } cases[] = {{1, false}, {0, true}, {1, false}};
    for (const auto& step : cases) {
        model->camshaft->SetValue(step.camshaft);
        Report();
        EXPECT_EQ(frame->PanelLiczbaCylNaCewke->isEnabled(), step.coilRow) << step.camshaft;
        EXPECT_EQ(frame->PanelLiczbaImpulsowNaObrot->isEnabled(), !step.coilRow) << step.camshaft;
    }
}

TEST_F(TabOnGenerationSeven, PressureReliefFollowsTheControllerAndTheBox) {
    // The intensity's precision of 0.01 shows two decimals.
    EXPECT_EQ(frame->RXSpinEditOproznianieCisnienia_Intensywnosc->decimals(), 2);
    EXPECT_DOUBLE_EQ(frame->RXSpinEditOproznianieCisnienia_Intensywnosc->GetIncrement(), 0.01);
    EXPECT_TRUE(frame->CheckBoxOproznianieCisnienia->isChecked());
    EXPECT_TRUE(frame->RXSpinEditOproznianieCisnienia_Prog->IsBound());

    // The controller reports the function off: the box clears and both edits unbind.
    model->relief->enabled = false;
    model->relief->SetValue(2.0);
    Report();
    EXPECT_FALSE(frame->CheckBoxOproznianieCisnienia->isChecked());
    EXPECT_FALSE(frame->RXSpinEditOproznianieCisnienia_Prog->IsBound());
    EXPECT_FALSE(frame->RXSpinEditOproznianieCisnienia_Intensywnosc->isEnabled());
    EXPECT_TRUE(model->relief->switches.empty()) << "a report from the controller switches nothing";

    // The user switches it on: the parameter is switched, both edits enable at once.
    frame->CheckBoxOproznianieCisnienia->setChecked(true);
    EXPECT_EQ(model->relief->switches, std::vector<bool>{true});
    EXPECT_TRUE(frame->RXSpinEditOproznianieCisnienia_Prog->isEnabled());
    EXPECT_TRUE(frame->RXSpinEditOproznianieCisnienia_Intensywnosc->isEnabled());
}

TEST_F(TabOnGenerationSeven, ColdEnleanmentWithoutThresholdShowsDashesAndWarns) {
    model->threshold->enabled = false;
    model->threshold->SetValue(20);
    Report();
    EXPECT_TRUE(frame->CheckBoxZubozanie->isChecked());
    EXPECT_FALSE(frame->CheckBoxZubozanie_ProgTempRed->isChecked());
    EXPECT_FALSE(frame->RXSpinEditZubozanie_ProgTempRed->isEnabled());
    EXPECT_EQ(frame->RXSpinEditZubozanie_ProgTempRed->findChild<QLineEdit*>()->text(), "---");
    EXPECT_TRUE(presenter->boxes.empty()) << "the tab's own redraw asks nothing";
    EXPECT_TRUE(model->threshold->switches.empty());

    // After the settings went to the controller the warning comes again.
    LogicOf(*model).OnSettingsUploaded.Fire();
    ASSERT_EQ(presenter->boxes.size(), 1u);

    // Checking and unchecking the threshold by hand: the second warns.
    frame->CheckBoxZubozanie_ProgTempRed->setChecked(true);
    EXPECT_TRUE(frame->RXSpinEditZubozanie_ProgTempRed->isEnabled());
    frame->CheckBoxZubozanie_ProgTempRed->setChecked(false);
    EXPECT_EQ(model->threshold->switches, (std::vector<bool>{true, false}));
    EXPECT_EQ(presenter->boxes.size(), 2u);
    EXPECT_EQ(frame->RXSpinEditZubozanie_ProgTempRed->findChild<QLineEdit*>()->text(), "---");

    // Switching enleanment off disables the threshold box and the time edit.
    frame->CheckBoxZubozanie->setChecked(false);
    EXPECT_EQ(model->enleanment->switches, std::vector<bool>{false});
    EXPECT_FALSE(frame->CheckBoxZubozanie_ProgTempRed->isEnabled());
    EXPECT_FALSE(frame->RXSpinEditZubozanie_MaxCzasWtr->isEnabled());
    EXPECT_FALSE(frame->RXSpinEditZubozanie_MaxObroty->isEnabled());
}

TEST_F(TabOnGenerationSeven, ClearingEmergencyStartsAsksWithNoAsDefault) {
    presenter->Answer(IDNO);
    frame->ButtonKasujWykonaneUruchAwaryjne->click();
    EXPECT_EQ(model->resetRequests, 0);
    presenter->Answer(IDYES);
    frame->ButtonKasujWykonaneUruchAwaryjne->click();
    EXPECT_EQ(model->resetRequests, 1);
    ASSERT_EQ(presenter->boxes.size(), 2u);
    EXPECT_EQ(presenter->boxes[0].flags & (MB_YESNO | MB_DEFBUTTON2), MB_YESNO | MB_DEFBUTTON2);
}

// The pages not on screen at the start may be built when first chosen, after the tab was
// bound: they then show and do what pages built with the tab show and do.
class TabBuiltInParts : public testing::Test {
protected:
    void SetUp() override {
        SetDialogBox(std::make_shared<TDialogBox>(std::make_unique<RecordingDialogPresenter>()));
    }
    void TearDown() override { SetDialogBox(nullptr); }

    /// What every control of the tab shows, by its place in the tab.
    static std::vector<std::string> Shown(QWidget& frame) {
        std::vector<std::string> shown;
        for (QWidget* widget : frame.findChildren<QWidget*>()) {
            // An edit's text field is named by its edit.
            const QWidget* named =
                qobject_cast<QLineEdit*>(widget) != nullptr && widget->parentWidget() != nullptr
                    ? widget->parentWidget()
                    : widget;
            std::string line = widget->metaObject()->className() + std::string(" ") +
                               named->objectName().toStdString() +
                               (widget->isVisibleTo(&frame) ? " shown" : " hidden") +
                               (widget->isEnabled() ? " enabled" : " disabled");
            if (const auto* label = qobject_cast<QLabel*>(widget)) {
                line += " [" + label->text().toStdString() + "]";
            } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
                line += " [" + button->text().toStdString() + "]" + (button->isChecked() ? " checked" : "");
            } else if (const auto* list = qobject_cast<QComboBox*>(widget)) {
                line += " [" + list->currentText().toStdString() + "] of " + std::to_string(list->count());
            } else if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
                line += " [" + edit->text().toStdString() + "]";
            } else if (const auto* group = qobject_cast<QGroupBox*>(widget)) {
                line += " [" + group->title().toStdString() + "]";
            }
            shown.push_back(line);
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    /// Binds a tab to a model whose switchable options are off and refreshes it as the
    /// application does (a window nobody sees leaves its value controls alone), shows it and
    /// its advanced page; then the user switches the pressure relief on.
    static std::vector<std::string> BindAndShowAdvanced(bool pagesLater) {
        RealLogicCreatorV4 creator;
        auto model = std::make_shared<TabModelV7>();
        model->Initialize(nullptr);
        for (SwitchableByte* option :
             {model->relief.get(), model->enleanment.get(), model->threshold.get()}) {
            option->enabled = false;
        }
        model->threshold->SetValue(40);
        model->enleanmentRpm->SetValue(4000);
        TFrameTabParametryZemo frame(nullptr, pagesLater);
        EXPECT_EQ(frame.HiddenPagesBuilt(), !pagesLater);
        EXPECT_EQ(frame.findChild<QWidget*>("RXSpinEditZubozanie_ProgTempRed") == nullptr, pagesLater);
        const auto tick = [&] {
            model->Process();
            (void)frame.ProcessLeavingUnseenControls();
        };
        model->RefreshAllParams();
        frame.SetVirtualVark(model);
        model->RefreshAllParams();
        (void)frame.ProcessLeavingUnseenControls();
        tick();
        frame.show();
        tick();
        frame.PageControl1->setCurrentWidget(frame.TabZaawansowane);
        EXPECT_TRUE(frame.HiddenPagesBuilt());
        tick();
        std::vector<std::string> shown = Shown(frame);

        frame.CheckBoxOproznianieCisnienia->setChecked(true);
        EXPECT_EQ(model->relief->switches, std::vector<bool>{true}) << "the late box is hooked";
        tick();
        for (const std::string& line : Shown(frame)) {
            shown.push_back("after the click: " + line);
        }
        return shown;
    }
};

TEST_F(TabBuiltInParts, PagesBuiltWhenFirstChosenShowWhatPagesBuiltAtOnceShow) {
    const std::vector<std::string> atOnce = BindAndShowAdvanced(false);
    const std::vector<std::string> later = BindAndShowAdvanced(true);
    ASSERT_EQ(atOnce.size(), later.size());
    for (std::size_t i = 0; i < atOnce.size(); ++i) {
        EXPECT_EQ(atOnce[i], later[i]);
    }
}

// The main window's settings buttons, handed to the tab before its late pages are built, still
// do their work once per click.
TEST_F(TabBuiltInParts, TheSettingsButtonsActOncePerClickWhetherThePagesComeLaterOrNot) {
    for (const bool pagesLater : {false, true}) {
        FakeKontrolerAplikacjiMarki brand;
        SetKontrolerAplikacjiMarki(&brand);
        QPushButton read;
        QPushButton save;
        TFrameTabParametryZemo frame(nullptr, pagesLater);
        frame.SetSettingsButtons(&read, &save, nullptr);
        frame.BuildHiddenPages();
        read.click();
        save.click();
        EXPECT_EQ(brand.Count("LoadSettingsFileWithDialog"), 1) << "pages later: " << pagesLater;
        EXPECT_EQ(brand.Count("SaveSettingsFileWithDialog"), 1) << "pages later: " << pagesLater;
        SetKontrolerAplikacjiMarki(nullptr);
    }
}

// The lists of the page shown at the start take their options' width when they first show,
// as lists built with every page do, without building their popups before the window is on
// screen; once the other pages are built they follow their options again.
TEST_F(TabBuiltInParts, TheFirstPagesListsTakeTheirOptionsWidthWithoutTheirPopupsUntilThePagesAreBuilt) {
    const QString longOption(40, QLatin1Char('W'));
    const auto carList = [](TFrameTabParametryZemo& frame) {
        for (QComboBox* list : frame.findChildren<QComboBox*>()) {
            if (frame.TabParametrySamochodu->isAncestorOf(list)) {
                return list;
            }
        }
        return static_cast<QComboBox*>(nullptr);
    };
    TFrameTabParametryZemo atOnce(nullptr, false);
    TFrameTabParametryZemo later(nullptr, true);
    QComboBox* const lists[] = {carList(atOnce), carList(later)};
    ASSERT_NE(lists[0], nullptr);
    ASSERT_NE(lists[1], nullptr);
    for (QComboBox* list : lists) {
        list->addItem(longOption);
    }
    EXPECT_EQ(lists[1]->findChild<QAbstractItemView*>(), nullptr);
    atOnce.show();
    later.show();
    EXPECT_EQ(lists[1]->sizeHint(), lists[0]->sizeHint());
    EXPECT_GT(lists[1]->sizeHint().width(), lists[1]->fontMetrics().horizontalAdvance(longOption));
    EXPECT_EQ(lists[1]->findChild<QAbstractItemView*>(), nullptr) << "no popup before the pages";

    later.BuildHiddenPages();
    const QString longerOption(80, QLatin1Char('W'));
    for (QComboBox* list : lists) {
        list->addItem(longerOption);
    }
    EXPECT_EQ(lists[1]->sizeHint(), lists[0]->sizeHint());
    EXPECT_GT(lists[1]->sizeHint().width(), lists[1]->fontMetrics().horizontalAdvance(longerOption));
}

class TabOnGenerationEight : public OfflineTab<TabModelV7> {
protected:
    void SetUp() override {
        SetKontrolerVark_v4Creator(
            [] { return std::unique_ptr<TAKontrolerVark_v2>(std::make_unique<LogicV8>()); });
        OfflineTab::SetUp();
    }
};

TEST_F(TabOnGenerationEight, TypesWithACharacteristicAreGreenAndAnUnknownTypeIsSaid) {
    TIlxVarkComboBox_2wer* list = frame->ComboBoxRodzajWtr;
    ASSERT_GT(list->count(), 4);
    for (int i = 0; i < list->count(); ++i) {
        const bool green = list->ItemValue(i)->FontColor == QColor(0, 128, 0);
        EXPECT_EQ(green, list->ItemValue(i)->GetValue() == 3) << i;
    }
    EXPECT_FALSE(Logic().IsInjectorTypeUnknown());

    // The controller holds a type that the list no longer offers.
    ScalarOf(*model, 112).SetValue(5);
    Report();
    dynamic_cast<TVirtualVarkParamWithString&>(*model->GetParamObject(112)).RemoveOption(5);
    Bind();
    EXPECT_TRUE(Logic().IsInjectorTypeUnknown());
    EXPECT_EQ(list->currentIndex(), 0);
    // The closed list's text field shows the text of an unknown type on white.
    // On the shown tab, as the page scrolls: a grab shows what the page's view shows.
    for (QTabWidget* pages : frame->findChildren<QTabWidget*>()) {
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(list)) {
                pages->setCurrentIndex(i);
            }
        }
    }
    frame->resize(900, 700);
    frame->show();
    QApplication::processEvents();
    const QImage shown = list->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2 + 4)), QColor(Qt::white));
}

// Every text the tab and the settings files use is in both shipped languages.
TEST(ParametersTabTexts, AreInBothLanguageFiles) {
    const std::vector<std::string> keys = {
        "11",    "12",     "12_H",  "13",     "13_H",  "22",    "22_H", "23",    "23_H",  "14",    "14_H",
        "20",    "20_H",   "15",    "15_H",   "24",    "24_H",  "16",   "16_H",  "17",    "17_H",  "17_V1",
        "18",    "18_H",   "19",    "19_H",   "30",    "31",    "32",   "32_H",  "33",    "33_H",  "34",
        "34_H",  "35",     "35_H",  "36",     "36_H",  "40",    "41",   "41_H",  "42",    "42_H",  "43",
        "43_H",  "46",     "46_H",  "44",     "44_H",  "45",    "45_H", "50",    "51",    "52",    "53",
        "53_H",  "54",     "54_H",  "60",     "60_V1", "60_V2", "510",  "513",   "513_H", "514",   "514_H",
        "61",    "61_H",   "61_V1", "62",     "62_H",  "63",    "63_H", "70",    "80",    "100",   "47",
        "47_1",  "47_1_H", "47_2",  "47_2_H", "49",    "49_1",  "64",   "65",    "65_H",  "66",    "66_H",
        "110",   "110_H",  "111",   "111_H",  "112",   "112_H", "113",  "113_H", "114",   "21",    "21_H",
        "120",   "120_H",  "520",   "521",    "804",   "804_2", "806",  "90_V1", "91_V1", "90_V2", "90_V3",
        "90_V4", "90_V5",  "92_V1", "92_V2"};
    for (const char* file : {"English.lng", "Polish.lng"}) {
        TIlxVarkLangTranslator translator;
        translator.SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        for (const std::string& key : keys) {
            EXPECT_EQ(translator.Translate(key).find("-Err in transl."), std::string::npos)
                << file << " lacks " << key;
        }
    }
}

} // namespace

// The real generation-7 model offers the tab the faces its switchable rows and its
// emergency-start reset use.
TEST(TabFacesOfGenerationSeven, TheModelAndItsSwitchableSettingsOfferThem) {
    TVark_v7 model(nullptr, "");
    const auto* v7 = dynamic_cast<const TAVark_v7*>(&model);
    ASSERT_NE(v7, nullptr);
    EXPECT_NE(v7->GetEmergencyStartResetRequest(), nullptr);
    for (const int number : {1320, 1355}) {
        TAVirtualVarkParamHandler* handler = nullptr;
        ASSERT_TRUE(model.GetParamHandler(number, handler)) << number;
        EXPECT_NE(dynamic_cast<TAVirtualVarkParamWithDisable*>(handler), nullptr) << number;
    }
}
