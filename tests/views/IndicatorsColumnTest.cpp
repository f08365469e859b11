// The indicators column on a generation-2 controller: the grey state of box 1 of an
// injection-time column and the remembered states of boxes 2..8, the column's part of the
// settings file, colours chosen on the names, the values shown (none from a lost link until
// the next live answer), and the column following the oscilloscope into a recording and back.

#include "Exception.h"
#include "IndicatorsRig.h"
#include "LivePace.h"
#include "TColorHls.h"
#include "TColorQt.h"
#include "TCustomIniFile.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TIlxVirtualVarkSource.h"
#include "TNiceGauge.h"
#include "TVarkWindowShell.h"
#include "TZmienionyCheckBox.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLayout>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPetrolTime1At = 6; // low byte first, 0.1 ms
constexpr std::size_t kGasTime1At = 22;
constexpr std::size_t kGasPressureAt = 40; // high byte first, 0.01 bar

std::vector<Qt::CheckState> States(const std::array<TIlxVarkCheckBox*, 8>& boxes) {
    std::vector<Qt::CheckState> states;
    for (std::size_t k = 1; k < boxes.size(); ++k) {
        states.push_back(boxes[k]->checkState());
    }
    return states;
}

std::vector<bool> Enabled(const std::array<TIlxVarkCheckBox*, 8>& boxes) {
    std::vector<bool> enabled;
    for (std::size_t k = 1; k < boxes.size(); ++k) {
        enabled.push_back(boxes[k]->isEnabled());
    }
    return enabled;
}

// An injection time of 10 ms or more keeps its first digit: petrol and gas values of two
// digits fit their labels.
TEST_F(Indicators, InjectionTimesOfTwoDigitsAreShownWhole) {
    Live(6, {132, 0});
    Live(22, {222, 3});
    EXPECT_EQ(times->LabelValueBenz[0]->text().toStdString(), "13,2");
    EXPECT_EQ(times->LabelValueGaz[0]->text().toStdString(), "99,0");
    for (const QLabel* value : {static_cast<const QLabel*>(times->LabelValueBenz[0]),
                                static_cast<const QLabel*>(times->LabelValueGaz[0])}) {
        EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), value->contentsRect().width())
            << value->text().toStdString();
        // Within its row, beside its neighbours.
        EXPECT_TRUE(value->parentWidget()->rect().contains(value->geometry()));
    }
    EXPECT_LE(times->LabelValueBenz[0]->geometry().right(), times->LabelG[0]->geometry().left());
}

// What a live display shows after the link is lost: nothing, until the controller answers a
// live read again; a settings read on the way is no live answer.
TEST_F(Indicators, LiveValuesAreBlankFromALostLinkUntilTheNextLiveAnswer) {
    const auto shown = [this] {
        return std::vector<std::string>{
            frame->LabelValueCisnienieGazu->text().toStdString(), frame->LabelValueRPM->text().toStdString(),
            times->LabelValueGaz[0]->text().toStdString(), times->LabelValueBenz[0]->text().toStdString()};
    };
    const std::vector<std::string> blank(4);
    // The pictures of the gas injectors' activity, blank while none is current.
    const auto injectorsBlank = [this] {
        std::vector<bool> none;
        for (const TIlxVarkImageSwitch* injector : frame->IlxVarkImageSwitchWtr) {
            none.push_back(injector->HasNoCurrentValue() && injector->pixmap().isNull());
        }
        return none;
    };
    const std::vector<bool> allBlank(8, true);
    const std::vector<bool> noneBlank(8, false);
    Live(kGasPressureAt, {0, 111});
    EXPECT_EQ(injectorsBlank(), noneBlank);
    const std::vector<std::string> live = shown();
    EXPECT_EQ(live[0], "1,11");
    for (const std::string& text : live) {
        EXPECT_FALSE(text.empty());
    }
    EXPECT_FALSE(frame->GaugeObciazenia->HasNoCurrentValue());

    ASSERT_FALSE(model->Disconnect()); // as the controller logic does when the link is lost
    ProcessWindows();
    EXPECT_EQ(shown(), blank);
    EXPECT_TRUE(frame->GaugeObciazenia->HasNoCurrentValue());
    EXPECT_EQ(injectorsBlank(), allBlank);
    const double active = ScalarOf(*model, 1061).GetValue();
    frame->IlxVarkImageSwitchWtr[0]->OnClickEvent();
    EXPECT_EQ(ScalarOf(*model, 1061).GetValue(), active) << "a switch without a current value writes nothing";

    // The application connects again: a new model, bound to every window.
    std::unique_ptr<TVark_v2> lost = std::move(model);
    port = std::make_shared<InMemoryPort>();
    model = ConnectedModel(port, sim);
    ASSERT_NE(model, nullptr);
    Bind(Shared());
    ProcessWindows();
    EXPECT_EQ(shown(), blank) << "a new connection before its first live answer";
    ReadSettingsLive();
    EXPECT_EQ(shown(), blank) << "the settings are no live answer";

    Live(kGasPressureAt, {0, 150});
    EXPECT_EQ(shown()[0], "1,50");
    EXPECT_FALSE(shown()[1].empty());
    EXPECT_FALSE(frame->GaugeObciazenia->HasNoCurrentValue());
    EXPECT_EQ(injectorsBlank(), noneBlank);
    frame.reset(); // before the lost model it was bound to
}

TEST_F(Indicators, BoxesTwoToEightAreReplacedByBoxesThatRememberTheirState) {
    for (const auto* column : {&times->CheckBoxBenz, &times->CheckBoxGaz}) {
        EXPECT_EQ(dynamic_cast<TZmienionyCheckBox*>((*column)[0]), nullptr);
        EXPECT_TRUE((*column)[0]->isTristate());
        for (std::size_t k = 1; k < 8; ++k) {
            auto* box = dynamic_cast<TZmienionyCheckBox*>((*column)[k]);
            ASSERT_NE(box, nullptr) << k;
            EXPECT_FALSE(box->isTristate()) << "the grey state is not handed over";
            const std::vector<TIlxVarkCheckBox*>& listed = times->GetSource()->CheckBoxes();
            EXPECT_NE(std::find(listed.begin(), listed.end(), box), listed.end()) << "the source lists it";
            EXPECT_EQ(box->parentWidget(), static_cast<QWidget*>(times->IlxVarkPanelCzasWtr[k]));
        }
    }
}

TEST_F(Indicators, PetrolBoxOneCyclesThroughGreyWhichHidesTheWholeColumn) {
    auto& boxes = times->CheckBoxBenz;
    boxes[0]->setCheckState(Qt::Unchecked);
    for (std::size_t k = 1; k < 8; ++k) {
        boxes[k]->setChecked(k != 2); // box 3 unchecked by the user
    }
    const std::vector<bool> all(7, true);
    const std::vector<Qt::CheckState> remembered = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Checked,
                                                    Qt::Checked, Qt::Checked,   Qt::Checked};
    struct Step {
        Qt::CheckState box1;
        std::vector<Qt::CheckState> shown;
        std::vector<bool> enabled;
        std::vector<bool> series;
    };
    const Step steps[] = {
        {Qt::PartiallyChecked, std::vector<Qt::CheckState>(7, Qt::Unchecked), std::vector<bool>(7, false),
         std::vector<bool>(8, false)},
        {Qt::Checked, remembered, all, {true, true, false, true, true, true, true, true}},
        {Qt::Unchecked, remembered, all, {false, true, false, true, true, true, true, true}},
        {Qt::PartiallyChecked, std::vector<Qt::CheckState>(7, Qt::Unchecked), std::vector<bool>(7, false),
         std::vector<bool>(8, false)},
    };
    for (const Step& step : steps) {
        boxes[0]->click();
        SCOPED_TRACE(step.box1);
        ASSERT_EQ(boxes[0]->checkState(), step.box1);
        EXPECT_EQ(States(boxes), step.shown);
        EXPECT_EQ(Enabled(boxes), step.enabled);
        EXPECT_EQ(oscilloscope->GetWykresyCzasBenzActive(), step.series);
    }
    // The gas column is untouched by the petrol box.
    EXPECT_EQ(Enabled(times->CheckBoxGaz), all);
}

TEST_F(Indicators, ClicksOnSingleBoxesShowAndHideTheirSeries) {
    frame->CheckBoxRPM->click();
    EXPECT_FALSE(oscilloscope->IsWykresActive(TGuiOscyloskop::RPM));
    EXPECT_TRUE(oscilloscope->IsWykresActive(TGuiOscyloskop::CisnGazu));
    frame->CheckBoxRPM->click();
    EXPECT_TRUE(oscilloscope->IsWykresActive(TGuiOscyloskop::RPM));
    EXPECT_EQ(oscilloscope->GetWykresColor(TGuiOscyloskop::RPM), 255u);
    EXPECT_EQ(oscilloscope->GetWykresColor(TGuiOscyloskop::TempReduktora), 4227327u);
}

class IndicatorSettings : public Indicators {
protected:
    /// An ini file's keys, fresh for each name.
    [[nodiscard]] static std::unique_ptr<TCustomIniFile> Ini(const char* /*name*/) {
        return std::make_unique<TCustomIniFile>();
    }
};

TEST_F(IndicatorSettings, AGreyBoxOneFromTheFileKeepsTheRememberedStatesOfTheOthers) {
    auto in = Ini("in.ini");
    in->setValue("Indicator/CheckBoxBenz1State", 2);
    for (int k = 2; k <= 8; ++k) {
        in->setValue(QStringLiteral("Indicator/CheckBoxBenz%1State").arg(k), k % 2);
    }
    Gui().LoadSettings(*in);
    for (std::size_t k = 1; k < 8; ++k) {
        EXPECT_FALSE(times->CheckBoxBenz[k]->isEnabled()) << k;
        EXPECT_EQ(times->CheckBoxBenz[k]->checkState(), Qt::Unchecked) << k;
    }
    auto out = Ini("out.ini");
    Gui().SaveSettings(*out);
    EXPECT_EQ(out->value("Indicator/CheckBoxBenz1State").toInt(), 2);
    for (int k = 2; k <= 8; ++k) {
        EXPECT_EQ(out->value(QStringLiteral("Indicator/CheckBoxBenz%1State").arg(k)).toInt(), k % 2) << k;
    }
    // Leaving grey shows them again.
    times->CheckBoxBenz[0]->click();
    for (std::size_t k = 1; k < 8; ++k) {
        EXPECT_EQ(times->CheckBoxBenz[k]->checkState(), (k + 1) % 2 ? Qt::Checked : Qt::Unchecked) << k;
    }
}

TEST_F(IndicatorSettings, ValuesThatAreNoStateOrColourGiveTheDefault) {
    struct Case {
        const char* key;
        QVariant stored;
        int loaded;
    };
    const Case cases[] = {
        {"Indicator/Label10Color", "blue", 255},    // RPM keeps the form's red
        {"Indicator/Label10Color", "-5", 255},      // a system colour cannot be shown
        {"Indicator/Label10Color", "65280", 65280}, // green
        {"Indicator/CheckBoxRPMState", "x", 1},     {"Indicator/CheckBoxRPMState", "0", 0},
        {"Indicator/CheckBoxGaz1State", "3", 1},    {"Indicator/CheckBoxGaz1State", "2", 2},
        {"Indicator/CheckBoxGaz5State", "2", 1}, // only box 1 may be grey
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string(" = ") + c.stored.toString().toStdString());
        auto in = Ini("case.ini");
        in->clear();
        in->setValue(c.key, c.stored);
        Gui().LoadSettings(*in);
        auto out = Ini("saved.ini");
        Gui().SaveSettings(*out);
        EXPECT_EQ(out->value(c.key).toInt(), c.loaded);
        // Back to the defaults for the next case.
        in->clear();
        Gui().LoadSettings(*in);
        SetFontColor(*frame->LabelRPM, 255);
    }
}

TEST_F(IndicatorSettings, EverythingSavedComesBackAsSaved) {
    SetFontColor(*frame->LabelCisnienieMAP, 0x123456);
    frame->GaugeObciazenia->SetForeColor(ToQColor(0x00AA00));
    frame->CheckBoxCisnienieGazu->setChecked(false);
    times->CheckBoxGaz[0]->setCheckState(Qt::PartiallyChecked);
    auto first = Ini("first.ini");
    Gui().SaveSettings(*first);
    const QStringList keys = [&] {
        first->beginGroup("Indicator");
        QStringList all = first->childKeys();
        first->endGroup();
        return all;
    }();
    EXPECT_EQ(keys.size(), 10 + 1 + 9 + 16);

    SetFontColor(*frame->LabelCisnienieMAP, 0);
    frame->CheckBoxCisnienieGazu->setChecked(true);
    times->CheckBoxGaz[0]->setCheckState(Qt::Checked);
    Gui().LoadSettings(*first);
    auto second = Ini("second.ini");
    Gui().SaveSettings(*second);
    for (const QString& key : keys) {
        EXPECT_EQ(second->value("Indicator/" + key), first->value("Indicator/" + key)) << key.toStdString();
    }
    EXPECT_EQ(first->value("Indicator/Label2Color").toInt(), 0x123456);
    EXPECT_EQ(first->value("Indicator/GaugeLoadColor").toInt(), 0x00AA00);
}

TEST_F(Indicators, AColourChosenOnAnyPetrolNameBecomesTheColumnsBaseColour) {
    const TColor chosen = 0x3060C0; // red 0xC0, green 0x60, blue 0x30
    chooser->AnswerColor(ToRgb(chosen));
    QTest::mouseClick(times->LabelB[3], Qt::LeftButton);
    const std::vector<TColor> shades = LighterShades(chosen, 8);
    EXPECT_EQ(FontColorOf(*times->LabelB0), chosen);
    EXPECT_EQ(FontColorOf(*times->LabelB[0]), chosen);
    for (std::size_t k = 1; k < 8; ++k) {
        EXPECT_EQ(FontColorOf(*times->LabelB[k]), shades[k]) << k;
    }
    EXPECT_EQ(oscilloscope->GetWykresyCzasBenzColors(), shades);
    TCustomIniFile ini;
    Gui().SaveSettings(ini);
    EXPECT_EQ(ini.value("Indicator/Label3Color").toUInt(), chosen);

    // A cancelled dialog changes nothing; the next one opens with the colour last chosen.
    QTest::mouseClick(times->LabelB0, Qt::LeftButton);
    EXPECT_EQ(FontColorOf(*times->LabelB[0]), chosen);
    ASSERT_EQ(chooser->questions.size(), 2u);
    EXPECT_EQ(chooser->questions[1].proposed, std::to_string(ToRgb(chosen)));
    EXPECT_EQ(FontColorOf(*times->LabelG[0]), 32768u) << "the gas column keeps its colour";
}

TEST_F(Indicators, AColourChosenOnAnIndicatorColoursItsNameAndSeries) {
    chooser->AnswerColor(0x00FF00);
    QTest::mouseClick(frame->LabelNapiecieZasilanie, Qt::LeftButton);
    EXPECT_EQ(FontColorOf(*frame->LabelNapiecieZasilanie), 0x00FF00u);
    EXPECT_EQ(oscilloscope->GetWykresColor(TGuiOscyloskop::Zasilanie), 0x00FF00u);
    chooser->AnswerColor(0x0000FF); // blue
    QTest::mouseClick(frame->GaugeObciazenia, Qt::LeftButton);
    EXPECT_EQ(oscilloscope->GetWykresColor(TGuiOscyloskop::Obciazenie), 0xFF0000u);
}

TEST_F(Indicators, InjectionTimesShowOneDecimalWithTheComma) {
    struct Case {
        TBytes raw; // low byte first, 0.1 ms
        const char* shown;
    };
    const Case cases[] = {{{123, 0}, "12,3"}, {{0, 0}, "0,0"}, {{0xDE, 0x03}, "99,0"}};
    for (const Case& c : cases) {
        Live(kPetrolTime1At, c.raw);
        Live(kGasTime1At + 2, c.raw);
        EXPECT_EQ(times->LabelValueBenz[0]->text().toStdString(), c.shown);
        EXPECT_EQ(times->LabelValueGaz[1]->text().toStdString(), c.shown);
    }
}

// Live values follow the controller five times a second: an answer within the beat of the
// last one shown waits for the next beat, and is shown then though nothing changed since. The
// values keep their size and paint their own background, so a new value lays nothing out and
// repaints nothing behind it.
TEST_F(Indicators, LiveValuesAreShownAtTheirPaceInLabelsOfASteadySize) {
    std::vector<TIlxVarkLabelValue*> values = {
        frame->LabelValueCisnienieGazu,     frame->LabelValueCisnienieMAP,
        frame->LabelValueTemperaturaGaz,    frame->LabelValueTemperaturaReduktora,
        frame->LabelValueNapiecieLambda1,   frame->LabelValueNapiecieLambda2,
        frame->LabelValueNapiecieZasilanie, frame->LabelValueRPM};
    values.insert(values.end(), times->LabelValueBenz.begin(), times->LabelValueBenz.end());
    values.insert(values.end(), times->LabelValueGaz.begin(), times->LabelValueGaz.end());
    std::vector<QSize> sizes;
    for (const TIlxVarkLabelValue* value : values) {
        EXPECT_TRUE(value->HasSteadySize()) << value->objectName().toStdString();
        EXPECT_TRUE(value->autoFillBackground()) << value->objectName().toStdString();
        EXPECT_EQ(value->GetPace(), kLivePaceMs) << value->objectName().toStdString();
        sizes.push_back(value->size());
    }
    const auto answer = [this](std::uint8_t pressure, std::uint8_t time) {
        sim.SetLiveBytes(kGasPressureAt, {0, pressure});
        sim.SetLiveBytes(kPetrolTime1At, {time, 0});
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
    };
    clock.Advance(kLivePaceMs - NowMs() % kLivePaceMs);
    answer(150, 12);
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "1,50") << "the first answer of a beat at once";
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "1,2");
    answer(160, 99);
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "1,50") << "the next waits for the next beat";
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "1,2");
    clock.Advance(kLivePaceMs - NowMs() % kLivePaceMs);
    ProcessWindows();
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "1,60");
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "9,9");
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i]->size(), sizes[i]) << values[i]->objectName().toStdString();
    }
}

// The groups' captions stand on their frame lines, which stop either side of the caption, and
// the rows start right under the caption, clear of its brackets: a caption line of its own for
// each group would take the height of two rows from the column.
TEST_F(Indicators, GroupCaptionsStandOnTheFrameLineAndTheRowsStartRightUnderThem) {
    frame->resize(frame->sizeHint());
    frame->show();
    QCoreApplication::processEvents();
    constexpr int kLineY = 6;
    int checked = 0;
    for (QGroupBox* group : frame->findChildren<QGroupBox*>()) {
        if (!group->isVisible() || group->title().isEmpty() || group->layout() == nullptr) {
            continue;
        }
        SCOPED_TRACE(group->objectName().toStdString());
        ++checked;
        const QImage image = group->grab().toImage();
        const QColor line = group->palette().color(QPalette::Mid);
        const auto isLine = [&](int x) { return image.pixelColor(x, kLineY).rgb() == line.rgb(); };
        const int captionEnd = 6 + group->fontMetrics().horizontalAdvance(group->title()) + 8;
        ASSERT_LT(captionEnd + 3, image.width());
        EXPECT_TRUE(isLine(3));
        EXPECT_TRUE(isLine(captionEnd + 2));
        // The caption's margins, clear of its letters.
        for (const int x : {7, 8, captionEnd - 3, captionEnd - 2}) {
            EXPECT_FALSE(isLine(x)) << x;
        }
        const QWidget* firstRow = group->layout()->itemAt(0)->widget();
        ASSERT_NE(firstRow, nullptr);
        const int captionBottom = group->fontMetrics().height();
        EXPECT_GE(firstRow->y(), captionBottom);
        EXPECT_LE(firstRow->y(), captionBottom + 1);
    }
    EXPECT_GE(checked, 5);
}

// The groups draw their own frames, and answer every hint as the application's style does:
// a group's caption waits for its hint as long as any other widget.
TEST_F(Indicators, TheGroupsTakeTheirHintPauseFromTheApplicationsStyle) {
    class TPauseStyle final : public QProxyStyle {
    public:
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returnData) const override {
            return hint == SH_ToolTip_WakeUpDelay ? 1234
                                                  : QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    };
    QApplication::setStyle(new TPauseStyle);
    const QList<QGroupBox*> groups = frame->findChildren<QGroupBox*>();
    ASSERT_FALSE(groups.isEmpty());
    for (const QGroupBox* group : groups) {
        EXPECT_EQ(group->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, group), 1234)
            << group->objectName().toStdString();
    }
}

TEST_F(Indicators, WithoutEngineLoadTheGaugeIsHidden) {
    EXPECT_TRUE(frame->GaugeOwner->isHidden());
}

TEST_F(Indicators, TheGaugeTakesTheLoadTruncatedAndFullAboveItsRange) {
    const std::pair<double, int> cases[] = {{99.9, 99}, {0.5, 0}, {100, 100}, {255, 255}, {-3.7, -3}};
    for (const auto& [value, progress] : cases) {
        EXPECT_EQ(TGuiWskazniki::GaugeProgressOf(value), progress) << value;
    }
    TNiceGauge gauge;
    for (const auto& [progress, percent] : std::vector<std::pair<int, int>>{{99, 99}, {255, 100}, {-3, 0}}) {
        gauge.SetProgress(progress);
        EXPECT_EQ(gauge.GetPercentDone(), percent) << progress;
    }
}

TEST_F(Indicators, TheFirstBindBeforeTheRowsAreHandedOverFails) {
    TFrameWskazniki alone(nullptr);
    EXPECT_THROW(alone.SetVirtualVark(Shared()), Exception);
}

// A recording's model: an offline generation-2 model whose values a test sets, shown by the
// oscilloscope. The program binds the column and the injection times to it when it is shown,
// for a recording, and to the live model again when it is left; its own bindings meanwhile
// hand them the recording again, as the same model. A cursor move has them redraw.
class IndicatorsAndRecording : public Indicators {
protected:
    void SetUp() override {
        Indicators::SetUp();
        recording->Initialize(nullptr);
    }
    void TearDown() override {
        Indicators::TearDown();
        recording.reset();
    }
    [[nodiscard]] std::shared_ptr<TAVirtualVark> Recording() const {
        return {std::shared_ptr<void>(), recording.get()};
    }
    void ShowRecording() {
        oscilloscope->SetFileModel(Recording());
        Bind(Recording(), TBindReason::Recording);
    }
    void LeaveRecording() {
        oscilloscope->SetFileModel({});
        Bind(Shared(), TBindReason::Recording);
    }
    // The oscilloscope's chart cursor moves onto a sample with these values.
    void CursorAt(double pressure, double petrolTime) {
        ScalarOf(*recording, 1050).SetValue(pressure);
        ScalarOf(*recording, 1001).SetValue(petrolTime);
        recording->Process();
        ProcessWindows();
    }

    std::unique_ptr<TVark_v2> recording = std::make_unique<TVark_v2>(nullptr, "");
};

TEST_F(IndicatorsAndRecording, ARecordingIsShownAtTheCursorUntilItIsLeft) {
    Live(kGasPressureAt, {0, 111});
    Live(kPetrolTime1At, {22, 0});
    ASSERT_EQ(frame->LabelValueCisnienieGazu->text(), "1,11");

    ShowRecording();
    EXPECT_TRUE(frame->ShowsRecording());
    EXPECT_TRUE(times->ShowsRecording());
    CursorAt(2.5, 7.5);
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "2,50") << "the recording's value follows at once";
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "7,5");

    // The program binds the others to the live model meanwhile, and these to the recording.
    Bind(Recording(), TBindReason::SameModel);
    Live(kGasPressureAt, {0, 150});
    Live(kPetrolTime1At, {44, 0});
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "2,50");
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "7,5");

    LeaveRecording();
    EXPECT_FALSE(frame->ShowsRecording());
    Live(kGasPressureAt, {0, 160});
    Live(kPetrolTime1At, {55, 0});
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "1,60");
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "5,5");
    // The recording's values no longer reach the column.
    CursorAt(4.0, 9.0);
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "1,60");
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "5,5");
}

// A model bound in place of another is drawn whole: also the values its last cycle left as
// they were, which no change would bring to the column (the zeros of a recording left for
// live data beside an engine speed that moves).
TEST_F(IndicatorsAndRecording, EveryValueOfTheModelSwitchedToIsShownAtOnce) {
    Live(kGasPressureAt, {0, 111});
    Live(kPetrolTime1At, {22, 0});
    ScalarOf(*recording, 1050).SetValue(2.5);
    ScalarOf(*recording, 1001).SetValue(7.5);
    recording->Process();
    recording->Process();

    ShowRecording();
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "2,50");
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "7,5");

    // Leaving the recording puts 0 into its model first, and the column is told.
    CursorAt(0.0, 0.0);
    ASSERT_EQ(frame->LabelValueCisnienieGazu->text(), "0,00");
    LeaveRecording();
    Refresh();
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "1,11");
    EXPECT_EQ(times->LabelValueBenz[0]->text(), "2,2");
}

// The language menu sets the language, then the program binds every window again: the column
// showing a recording, handed the recording again, takes the new captions at once and keeps
// showing the recording's values.
TEST_F(IndicatorsAndRecording, ALanguageChosenWhileARecordingIsShownReachesTheColumnAtOnce) {
    const auto language = [this](const char* file) {
        const std::string path = std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file;
        frame->GetLangTranslator().SetLanguageFileName(path);
        times->GetLangTranslator().SetLanguageFileName(path);
        Bind(frame->ShowsRecording() ? Recording() : Shared(), TBindReason::SameModel);
        frame->Process();
        TIlxVarkLangTranslator texts;
        texts.SetLanguageFileName(path);
        return texts;
    };
    TIlxVarkLangTranslator english = language("English.lng");
    ShowRecording();
    CursorAt(3.0, 8.0);

    TIlxVarkLangTranslator polish = language("Polish.lng");
    ASSERT_NE(polish.Translate("602"), english.Translate("602"));
    EXPECT_EQ(frame->LabelCisnienieGazu->text().toStdString(), polish.Translate("602"));
    EXPECT_EQ(frame->IlxVarkGroupBox1->title().toStdString(), polish.Translate("601"));
    EXPECT_EQ(times->LabelB0->text().toStdString(), polish.Translate("611_V0"));
    EXPECT_TRUE(frame->ShowsRecording());
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "3,00") << "still the recording's value";
}

// Nobody sees the column: the program's refresh leaves it out until it is shown, also across a
// switch to a recording and back, whose binding draws the values itself.
TEST_F(IndicatorsAndRecording, UnseenTheColumnRestsWhileItIsSwitchedToARecordingAndBack) {
    Live(kGasPressureAt, {0, 111});
    ScalarOf(*recording, 1050).SetValue(2.5);
    recording->Process();
    ASSERT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->ProcessLeavingUnseenControls());
    ShowRecording();
    EXPECT_TRUE(frame->ProcessLeavingUnseenControls());
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "2,50");
    LeaveRecording();
    EXPECT_TRUE(frame->ProcessLeavingUnseenControls());
    EXPECT_EQ(frame->LabelValueCisnienieGazu->text(), "1,11");
}

TEST(IndicatorsLanguage, EveryKeyOfTheColumnAndThePanelHasATextInEachLanguage) {
    const std::vector<std::string> keys = {
        "601",    "602",    "602_H",  "602_H2", "603",    "603_H",  "603_H2", "610",    "611_V0",
        "611_H1", "611_H2", "612_V0", "612_H1", "612_H2", "625",    "626",    "626_H",  "627",
        "627_H",  "630",    "631",    "631_H",  "632",    "632_H",  "633",    "633_H",  "640",
        "641",    "641_H",  "650",    "650_H",  "651",    "652",    "660",    "661_H",  "1600",
        "1600_H", "611_V1", "611_V2", "611_V3", "611_V4", "611_V5", "611_V6", "611_V7", "611_V8",
        "612_V1", "612_V2", "612_V3", "612_V4", "612_V5", "612_V6", "612_V7", "612_V8"};
    for (const char* file : {"English.lng", "Polish.lng"}) {
        TIlxVarkLangTranslator translator;
        translator.SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        for (const std::string& key : keys) {
            EXPECT_EQ(translator.Translate(key).find("-Err in transl."), std::string::npos)
                << file << " " << key;
        }
    }
}

} // namespace
