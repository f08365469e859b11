// The chart legend item (its drawing, the colour chosen by a click, the check box as the
// series' switch, its ini keys) and the two-coloured messages of the map-not-collected box.

#include "KeysShown.h"
#include "OscKeeperTable.h"
#include "ScriptedChoicePresenter.h"
#include "TColorQt.h"
#include "TCustomIniFile.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TGuiOscyloskop.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"
#include "TLegendaWykresu.h"
#include "TSeriaOscyloskopu.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v7.h"
#include "Translate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Colours of this type keep red in the lowest byte and blue in the third, the reverse of the usual
// RRGGBB notation.
constexpr TColor kRed = 0x0000FF;

// Which columns of the middle row the item paints (anything but the background).
std::string PaintedColumns(TLegendaWykresu& item) {
    // The background is filled with a known white, so that any other colour in the grabbed picture
    // was painted by the item, whatever the desktop's style.
    item.setAutoFillBackground(true);
    QPalette palette = item.palette();
    palette.setColor(QPalette::Window, Qt::white);
    item.setPalette(palette);
    // grab() renders the widget into a picture without its being shown on the screen.
    const QImage image = item.grab().toImage();
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
        // One character per column: a dot for background, a hash for paint. An item 30 wide gives
        // 30 characters, which lets the test compare the whole pattern at once.
        row += image.pixelColor(x, image.height() / 2) == QColor(Qt::white) ? '.' : '#';
    }
    return row;
}

TEST(LegendItem, DrawsThreeDashesOrFiveDotsAtWidthThirty) {
    for (const bool dotted : {false, true}) {
        TLegendaWykresu item;
        if (dotted) {
            item.SetDotted();
        }
        item.SetDefaultColor(kRed);
        item.resize(TLegendaWykresu::kWidth, 20);
        // Both patterns fill the width exactly, with a gap of 2 before each box: three dashes are
        // 3 x (2 + 8) = 30 and five dots are 5 x (2 + 4) = 30.
        EXPECT_EQ(PaintedColumns(item),
                  dotted ? "..####..####..####..####..####" : "..########..########..########")
            << dotted;
        // The fill inside the outline is the item's colour.
        EXPECT_EQ(item.grab().toImage().pixelColor(3, 10).rgb(), ToQColor(kRed).rgb());
    }
}

TEST(LegendItem, BoxHeightRoundsHalvesToEven) {
    // The expected heights fit 0.31 of the item's height: 50 gives 15.5 and goes up to 16, while
    // 150 gives 46.5 and goes down to 46, both to the even neighbour. The top centres the box: (50
    // - 16) / 2 = 17, and for 13 the half of 9 is cut to 4.
    const struct {
        int height;
        int boxHeight;
        int top;
    } cases[] = {{20, 6, 7}, {50, 16, 17}, {150, 46, 52}, {13, 4, 4}};
    for (const auto& c : cases) {
        const std::vector<QRect> boxes = TLegendaWykresu::BoxesFor(30, c.height, false);
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0].height(), c.boxHeight) << c.height;
        EXPECT_EQ(boxes[0].top(), c.top) << c.height;
        EXPECT_EQ(boxes[2].left(), 22);
        // QRect::right() is the last column inside the rectangle, left + width - 1, so one is
        // added to get the edge: 22 + 8 = 30, the full width.
        EXPECT_EQ(boxes[2].right() + 1, 30);
    }
}

// An item attached to its check box in a small panel, on one of the oscilloscope's series.
class AttachedItem : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QHBoxLayout(panel);
        box = new QCheckBox(panel);
        // The name must be "CheckBox" followed by the item's SeriesName, and it has to be set
        // before AttachByName searches the window for it.
        box->setObjectName(QStringLiteral("CheckBoxOBD_STFT_B1"));
        layout->addWidget(box);
        item->SeriesName = "OBD_STFT_B1";
        item->SetDefaultColor(kRed);
        item->SetColorChooser(&chooser);
        item->AttachByName(&window);
        // The oscilloscope shows this series from the start; the item starts it hidden.
        oscilloscope.SetWykresLambda1(false, oscilloscope.GetWykresColor(TGuiOscyloskop::Lambda1));
        // The series is connected last, when the item already has its colour and its check box, so
        // that it takes its start state from them.
        item->SetSeries(&series);
    }

    QWidget window;
    QWidget* panel = new QWidget(&window);
    QCheckBox* box = nullptr;
    // Belongs to the panel once attached.
    TLegendaWykresu* item = new TLegendaWykresu;
    TGuiOscyloskop oscilloscope;
    // Refers to the oscilloscope and so is declared after it: it is built later and destroyed
    // earlier.
    TSeriaOscyloskopu series{oscilloscope, TGuiOscyloskop::Lambda1};
    ScriptedChoicePresenter chooser;
};

TEST_F(AttachedItem, CheckBoxShowsAndHidesTheSeriesAndAClickChoosesItsColour) {
    ASSERT_EQ(item->parentWidget(), panel);
    ASSERT_EQ(item->GetAttachedCheckBox(), box);
    EXPECT_FALSE(oscilloscope.IsWykresActive(TGuiOscyloskop::Lambda1));

    // The box is the series' switch in both directions; the colour is checked in between because
    // showing a series must not reset it.
    box->click();
    EXPECT_TRUE(oscilloscope.IsWykresActive(TGuiOscyloskop::Lambda1));
    EXPECT_EQ(item->GetColor(), kRed) << "the switch leaves the colour alone";
    box->click();
    EXPECT_FALSE(oscilloscope.IsWykresActive(TGuiOscyloskop::Lambda1));

    // An empty answer plays the dialog being cancelled. The question is still recorded, which is
    // why two questions are counted below.
    chooser.AnswerColor(std::nullopt);
    item->OnLegendClick();
    EXPECT_EQ(item->GetColor(), kRed) << "a cancelled dialog changes nothing";
    chooser.AnswerColor(0x123456);
    item->OnLegendClick();
    // The dialog answers in RRGGBB and the item stores the bytes reversed: 0x123456 becomes
    // 0x563412. The oscilloscope must receive the same reversed value.
    EXPECT_EQ(item->GetColor(), 0x563412u);
    EXPECT_EQ(oscilloscope.GetWykresColor(TGuiOscyloskop::Lambda1), 0x563412u);
    ASSERT_EQ(chooser.questions.size(), 2u);
    // The proposal goes the other way: the item's red, 0x0000FF, is offered to the dialog as
    // 0xFF0000, recorded as decimal text.
    EXPECT_EQ(chooser.questions[1].proposed, std::to_string(0xFF0000)) << "the present colour is proposed";

    // Disabled, the user cannot switch the series on.
    item->SetEnabled(false);
    // The panel is disabled together with the box, so the whole legend entry looks and acts
    // switched off.
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(panel->isEnabled());
    // A second default colour changes nothing.
    item->SetDefaultColor(0x00FF00);
    EXPECT_EQ(item->GetColor(), 0x563412u);
}

TEST(LegendSeries, AnAdaptationSeriesFoundByNameIsShownHiddenAndColouredOnTheOscilloscope) {
    TGuiOscyloskop oscilloscope;
    for (const char* name : {"WykresOBD_STFT_B1", "WykresLTFT_B2", "WykresUVO2_Odchylka"}) {
        SCOPED_TRACE(name);
        // The series is looked up by its full name, and a negative index would mean that the name
        // is unknown. The check is fatal because the index is used straight away.
        const int keeper = OscKeeperIndexOfSeries(name);
        ASSERT_GE(keeper, 0);
        TSeriaOscyloskopu series(oscilloscope, keeper);
        series.SetActive(true);
        series.SetSeriesColor(0x00A0B0);
        EXPECT_TRUE(oscilloscope.SeriesAt(keeper).IsActive());
        EXPECT_EQ(oscilloscope.SeriesAt(keeper).GetColor(), 0x00A0B0u);
        series.SetActive(false);
        EXPECT_FALSE(oscilloscope.SeriesAt(keeper).IsActive());
        EXPECT_EQ(oscilloscope.SeriesAt(keeper).GetColor(), 0x00A0B0u) << "hiding keeps the colour";
    }
}

TEST_F(AttachedItem, IniKeysKeepColourAndStateAndRefuseWhatIsNoColour) {
    TCustomIniFile ini;
    {
        // Nothing stored: the default colour, the series hidden.
        item->LoadSettings("FormAutoAdaptacja", ini);
        EXPECT_EQ(item->GetColor(), kRed);
        EXPECT_FALSE(oscilloscope.IsWykresActive(TGuiOscyloskop::Lambda1));
        chooser.AnswerColor(0x00AA11);
        item->OnLegendClick();
        box->click();
        item->SaveSettings("FormAutoAdaptacja", ini);
    }
    {
        // The chosen 0x00AA11 is stored with its bytes reversed, as 0x11AA00, which is the decimal
        // 1157632 used in the first case below.
        EXPECT_EQ(ini.value(QStringLiteral("FormAutoAdaptacja/OBD_STFT_B1Color")).toInt(), 0x11AA00);
        EXPECT_EQ(ini.value(QStringLiteral("FormAutoAdaptacja/OBD_STFT_B1State")).toString(),
                  QStringLiteral("1"));
    }
    // Colour and state are judged separately: 16777216 is one more than the largest 24-bit colour
    // and falls back to the default, yet its state "1" still shows the series. "1" and "true"
    // switch it on; "0", "False" and "yes" leave it off.
    const struct {
        const char* color;
        const char* state;
        TColor expectedColor;
        bool shown;
    } cases[] = {
        {"1157632", "1", 0x11AA00, true}, {"255", "true", 0x0000FF, true}, {"255", "False", 0x0000FF, false},
        {"16777216", "1", kRed, true},    {"-1", "0", kRed, false},        {"blue", "yes", kRed, false},
    };
    for (const auto& c : cases) {
        ini.setValue(QStringLiteral("FormAutoAdaptacja/OBD_STFT_B1Color"), QString::fromLatin1(c.color));
        ini.setValue(QStringLiteral("FormAutoAdaptacja/OBD_STFT_B1State"), QString::fromLatin1(c.state));
        // A new item for each case, so no colour or state from an earlier one can stand in for a
        // refused value. The default colour has to be given first, as it is what a refused colour
        // leaves in place.
        TLegendaWykresu fresh;
        QCheckBox freshBox;
        fresh.SeriesName = "OBD_STFT_B1";
        fresh.SetDefaultColor(kRed);
        fresh.AttachCheckBox(&freshBox);
        TGuiOscyloskop freshOscilloscope;
        TSeriaOscyloskopu freshSeries(freshOscilloscope, TGuiOscyloskop::RPM);
        // The series is connected before loading, so the test can follow the loaded colour and
        // state all the way to the oscilloscope.
        fresh.SetSeries(&freshSeries);
        fresh.LoadSettings("FormAutoAdaptacja", ini);
        EXPECT_EQ(fresh.GetColor(), c.expectedColor) << c.color;
        EXPECT_EQ(freshBox.isChecked(), c.shown) << c.state;
        EXPECT_EQ(freshOscilloscope.IsWykresActive(TGuiOscyloskop::RPM), c.shown) << c.state;
        EXPECT_EQ(freshOscilloscope.GetWykresColor(TGuiOscyloskop::RPM), c.expectedColor) << c.color;
        // The item lives on the stack and is destroyed after freshBox. A widget deletes its
        // children, so the item must have no parent by then, or it could be destroyed twice.
        fresh.setParent(nullptr);
    }
}

// The text runs of the box with their colours.
std::vector<std::pair<std::string, QColor>> Runs(const QTextEdit& edit) {
    std::vector<std::pair<std::string, QColor>> runs;
    // A block is a paragraph, and a fragment is a stretch of text in one format. Neighbouring
    // words of the same colour therefore come out as one run, and a cleared document gives none.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            runs.emplace_back(fragment.text().toStdString(), fragment.charFormat().foreground().color());
        }
    }
    return runs;
}

TEST(MapNotCollectedBox, ShowsWhichPartOfThePetrolMapIsMissingInTwoColours) {
    const KeysShown keys;
    auto model = std::make_shared<TVark_v7>(nullptr, "");
    TFormMsgBoxMapaNieZebrana box(nullptr);
    box.SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/English.lng");
    box.SetVirtualVark(model);
    EXPECT_EQ(box.windowTitle().toStdString(), "#1402");
    EXPECT_EQ(box.LabelLink->text().toStdString(), "Show the petrol map state");
    EXPECT_EQ(box.ButtonOK->text().toStdString(), "OK");
    TVVPar_template3DMap& map = model->GetPetrolMap3D();

    const QColor blue(Qt::blue);
    const QColor red(Qt::red);
    // The missing part is red: with nothing collected the first sentence is red, with a partial
    // map the second one is. A whole map has no runs, which also stands for the box staying
    // closed.
    const struct {
        bool partly;
        bool whole;
        std::vector<std::pair<std::string, QColor>> runs;
    } cases[] = {
        {false, false, {{"#1890_1", red}, {"#1890_2", blue}}},
        {true, false, {{"#1891_1", blue}, {"#1891_2", red}}},
        {true, true, {}},
    };
    for (const auto& c : cases) {
        // The box is closed and emptied before each case, so for the whole map neither its
        // visibility nor its text can be left over from the partial one.
        box.hide();
        box.RichEdit1->clear();
        // The same bit, 0x40, is passed as the second argument both when the status is set and
        // when it is cleared, so the two calls differ in the value alone.
        map.SetStatusA(c.partly ? 0x40 : 0x00, 0x40);
        map.SetStatusB(c.whole ? 0x40 : 0x00, 0x40);
        box.ShowPetrolMapState();
        EXPECT_EQ(box.isVisible(), !c.runs.empty()) << c.partly << c.whole;
        EXPECT_EQ(Runs(*box.RichEdit1), c.runs) << c.partly << c.whole;
    }
    // A QTextDocument has at least one block even when empty, so 1 is the count of a document with
    // no text added.
    EXPECT_EQ(box.RichEdit1->document()->blockCount(), 1) << "nothing was shown for a whole map";

    box.ShowText("#1892");
    EXPECT_TRUE(box.isVisible());
    // Text handed in directly comes out as a single blue run, without the red used for the missing
    // part.
    EXPECT_EQ(Runs(*box.RichEdit1), (std::vector<std::pair<std::string, QColor>>{{"#1892", blue}}));
    box.ButtonOK->click();
    EXPECT_FALSE(box.isVisible());
}

} // namespace
