// The collected 3D maps on the map chart: the view buttons, the surfaces redrawn only from
// whole maps, the deviation and the collection-allowed cells, and clearing the maps in the
// controller (offscreen: the 3D series are built without showing a graph).

#include "MapChartMapsRig.h"

#include "FakeKontrolerAplikacjiMarki.h"
#include "MessageBoxFlags.h"
#include "TAVirtualVarkScalarParam.h"
#include "TKontrolerAplikacji.h"
#include "TQtMapChart.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>

namespace {

// ---------------------------------------------------------------------------------------------
// The rules of a cell

struct CollectionCase {
    // A cell covers x to x + step, and min and max are the limits of its row. The table below
    // fills these fields by position, so their order must stay as it is.
    double x, step, min, max;
    bool allowed;
};

TEST(CollectionCells, ACellQualifiesWhenALimitFallsInItsColumnOrItLiesBetweenThem) {
    const CollectionCase cases[] = {
        {20, 10, 25, 80, true},    // the lower limit inside the cell's column
        {60, 10, 20, 65, true},    // the upper limit inside it (and the cell between them)
        {70, 10, 20, 65, false},   // above the upper limit, which lies in the column before
        {30, 10, 20, 40, true},    // between the limits
        {40, 10, 41, 60, true},    // the lower limit just right of the cell's start
        {10, 10, 20, 40, false},   // the column ends before the lower limit
        {50, 10, 20, 40, false},   // beyond the upper limit
        {40.0005, 10, 0, 40, true} // the edge taken with a thousandth of slack
    };
    for (const CollectionCase& c : cases) {
        // In the first row the column 20 to 30 holds the lower limit 25. In the second, 60 to 70
        // holds the upper limit 65, while the third starts at 70, past that limit, and is refused.
        EXPECT_EQ(TGuiWykresMap::IsCollectionAllowed(c.x, c.step, c.min, c.max), c.allowed)
            << "x " << c.x << " step " << c.step << " min " << c.min << " max " << c.max;
    }
    // The row limit: a row above it goes on the top surface.
    EXPECT_TRUE(TGuiWykresMap::IsTopCollectionRow(5, 4.0));
    // A row equal to the limit stays on the bottom surface. Below, row 5 exceeds 4.9995 by only
    // 0.0005, within the thousandth of slack, so it stays there too.
    EXPECT_FALSE(TGuiWykresMap::IsTopCollectionRow(4, 4.0));
    EXPECT_FALSE(TGuiWykresMap::IsTopCollectionRow(5, 4.9995));
}

TEST(CollectionCells, TheDeviationOfACellIsHeldToItsRangeAndAZeroCellShowsFifty) {
    // The gas value is the base: (12 - 10) / 12 gives 16.67 %.
    EXPECT_NEAR(TGuiWykresMap::CellDeviation(10.0, 12.0, -50.0, 50.0), 100.0 / 6.0, 1e-9);
    EXPECT_DOUBLE_EQ(TGuiWykresMap::CellDeviation(0.0, 12.0, -50.0, 50.0), 50.0);
    // Gas is the divisor, so a zero here needs the fixed answer of 50 instead of the division.
    EXPECT_DOUBLE_EQ(TGuiWykresMap::CellDeviation(12.0, 0.0, -50.0, 50.0), 50.0);
    // (10 - 20) / 10 is -100 %, held to the lower bound of -50.
    EXPECT_DOUBLE_EQ(TGuiWykresMap::CellDeviation(20.0, 10.0, -50.0, 50.0), -50.0);
}

TEST(MapChartLegend, ItsRowsAreAThirdOfTheHeightLessTenApartInWholePixels) {
    // The arguments are the top and the height. (64 - 10) / 3 is 18, and 56 / 3 also truncates to
    // 18; only a height of 67 reaches a pitch of 19.
    EXPECT_EQ(TMapChartLegend::RowTops(5, 64), (std::array<int, 3>{5, 23, 41}));
    EXPECT_EQ(TMapChartLegend::RowTops(5, 66), (std::array<int, 3>{5, 23, 41}));
    EXPECT_EQ(TMapChartLegend::RowTops(5, 67), (std::array<int, 3>{5, 24, 43}));
}

// ---------------------------------------------------------------------------------------------
// Generations 7 and 8: the collected maps

TYPED_TEST_SUITE(CollectedMaps, CollectedGenerations);

TYPED_TEST(CollectedMaps, TheViewButtonsCarryOneCharacterOrWithAChineseFileTheirWholeTextsWider) {
    TFrameWykresMap& f = *this->frame;
    EXPECT_EQ(f.ButtonShowBenz->text(), "[");
    EXPECT_EQ(f.ButtonShowBenz->width(), 23);
    EXPECT_EQ(f.ButtonShowGaz->toolTip(), "[431_H]");
    EXPECT_EQ(f.ButtonKasujMapeOdObrotow->toolTip(), "[485_H]");
    TKontrolerAplikacji application;
    application.SetBrandController(std::make_unique<FakeKontrolerAplikacjiMarki>());
    application.SetLanguageFile("/opt/zemo/Lang/Chinese.lng");
    // The same model is bound again after the language file has changed, and the new texts and
    // widths are read only after that.
    this->frame->SetVirtualVark(this->Shared());
    for (const auto& [button, text] :
         {std::pair{f.ButtonShowBenz, "[430]"}, std::pair{f.ButtonShowGaz, "[431]"},
          std::pair{f.ButtonShowOdchylka, "[432]"}, std::pair{f.ButtonShowMapa, "[433]"}}) {
        EXPECT_EQ(button->text(), text);
        EXPECT_EQ(button->width(), 41) << "23 x 1.8, truncated";
    }
    EXPECT_EQ(f.ButtonShowStan->x(), f.ButtonShowBenz->x() + 41) << "the state button stays beside it";
}

TYPED_TEST(CollectedMaps, AMapIsRedrawnOnlyWhenItHasArrivedWholeAndTheStreamIsBackAtCellZero) {
    // The series hold a point for each of the 12 x 19 cells before anything is collected, so
    // GetCount says nothing about the filling; Drawn, which skips null points, does.
    ASSERT_EQ(this->Series("WykresMapaBenz_3Dsurface").GetCount(), 228);
    ASSERT_EQ(this->Series("WykresMapaWarunkowZebraniaTop_3Dsurface").GetCount(), 228);
    this->CollectSixRows();
    EXPECT_EQ(this->Drawn("WykresMapaBenz_3Dpoint"), 6 * 19);
    EXPECT_EQ(this->Drawn("WykresMapaGaz_3Dpoint"), 6 * 19);

    // A change that arrives in chunks after cell 0 waits for the next pass through cell 0.
    const auto all = [](std::size_t) { return true; };
    // CollectSixRows stops just after chunk 0 has gone out, so the new image starts arriving in
    // the middle of a pass.
    this->sim.SetMap3D(SimulatedVarkV7Part::kPetrol, Map3DImage(all, 50));
    this->StreamChunks(5);
    // Guards the next check: had five blocks brought the stream round to chunk 0 again, the redraw
    // would be due and the old count wrong.
    ASSERT_NE(this->sim.NextMapChunk(), 1);
    EXPECT_EQ(this->Drawn("WykresMapaBenz_3Dpoint"), 6 * 19);
    // The next chunk being 1 means chunk 0 has just been sent. The bound of 100 ends the loop if
    // the stream never comes round.
    for (int i = 0; i < 100 && this->sim.NextMapChunk() != 1; ++i) {
        this->StreamChunks(1);
    }
    EXPECT_EQ(this->Drawn("WykresMapaBenz_3Dpoint"), 228);
}

TYPED_TEST(CollectedMaps, TheSurfacesAreColouredWhereWholeSquaresAreFilledAndTheDeviationFollowsTheMaps) {
    this->CollectSixRows();
    const auto colour = [this](const char* name, int i) {
        // The cast is to a reference, so a series without value colours throws and fails the test
        // instead of giving a null pointer.
        return dynamic_cast<TValueColorSeries&>(this->Series(name)).GetValueColor(i);
    };
    // Cell 19 + 3 opens a square of filled cells; the last of the sixth row one that is not.
    EXPECT_EQ(colour("WykresMapaBenz_3Dsurface", 22), kColorAuto);
    // CollectSixRows marks cells 0 to 113, so cell 117 is itself empty: row 6, column 3, counted
    // from zero.
    EXPECT_EQ(colour("WykresMapaBenz_3Dsurface", 6 * 19 + 3), kColorNone);
    EXPECT_EQ(colour("WykresMapaOdchylka_3Dsurface", 22), kColorAuto);
    EXPECT_EQ(colour("WykresMapaOdchylka_3Dsurface", 6 * 19 + 3), kColorNone);

    const TVVPar_template3DMap& petrol = *this->Chart().ParPetrolMap3D;
    const TVVPar_template3DMap& gas = *this->Chart().ParGasMap3D;
    const double p = petrol.GetCellValue(22);
    const double g = gas.GetCellValue(22);
    // With equal values the expected deviation would be 0, the same as for an empty cell, and the
    // check below would prove little.
    ASSERT_NE(p, g);
    EXPECT_NEAR(this->Series("WykresMapaOdchylka_3Dsurface").GetY(22), (g - p) / g * 100.0, 1e-9);
    // An empty cell lies at 0 on the deviation surface, unlike the 50 that CellDeviation returns
    // for a zero value.
    EXPECT_DOUBLE_EQ(this->Series("WykresMapaOdchylka_3Dsurface").GetY(200), 0.0) << "an empty cell";
    EXPECT_NEAR(this->Series("WykresMapaBenz_3Dsurface").GetY(22), p, 1e-5);
}

TYPED_TEST(CollectedMaps, OnlyEmptyCellsBetweenTheirRowsLimitsAreAllowedOnTheSurfaceOfTheirRow) {
    this->CollectSixRows();
    TGuiWykresMap& chart = this->Chart();
    const TVVPar_template3DMap& map = *chart.ParPetrolMap3D;
    auto& bottom =
        dynamic_cast<TValueColorSeries&>(this->Series("WykresMapaWarunkowZebraniaBottom_3Dsurface"));
    auto& top = dynamic_cast<TValueColorSeries&>(this->Series("WykresMapaWarunkowZebraniaTop_3Dsurface"));
    const double limit = chart.ParCollectRowLimit->GetValue();
    int allowed = 0;
    for (int i = 0; i < map.GetCellCount(); ++i) {
        const auto cell = static_cast<unsigned>(i);
        // The limits are kept per row, so the cell's row is the index into both pressure
        // parameters.
        const int row = map.GetCellSourceIndex(cell);
        const double min = chart.ParCollectMinPressure->GetValueAt(static_cast<unsigned>(row));
        const double max = chart.ParCollectMaxPressure->GetValueAt(static_cast<unsigned>(row));
        // A maximum of 0 stands for a row without limits, the state a petrol clear leaves. It is
        // tested apart because IsCollectionAllowed sees only the numbers.
        const bool expected = !map.IsCellFilled(cell) && max != 0.0 &&
                              TGuiWykresMap::IsCollectionAllowed(map.GetX(cell), map.GetXStep(), min, max);
        const bool onTop = row > limit + 0.001;
        // Both surfaces are compared for each cell in both directions, so a cell coloured on the
        // wrong surface fails as surely as one left out.
        EXPECT_EQ(top.GetValueColor(i) == kColorAuto, expected && onTop) << i;
        EXPECT_EQ(bottom.GetValueColor(i) == kColorAuto, expected && !onTop) << i;
        allowed += expected ? 1 : 0;
    }
    // Without this the loop would also pass when no cell was allowed and both surfaces were blank.
    EXPECT_GT(allowed, 0) << "the limits let some empty cells be collected";
}

TYPED_TEST(CollectedMaps, ThePetrolClearEmptiesTheChartAndTheLimitsOnlyOnceTheControllerConfirms) {
    this->CollectSixRows();
    TGuiWykresMap& chart = this->Chart();
    // The limits must start nonzero, or finding them at zero after the clear would show nothing.
    ASSERT_NE(chart.ParCollectMinPressure->GetValueAt(0), 0.0);

    // The answer is set before the click, because the question is asked and answered within it.
    this->presenter->Answer(IDNO);
    this->frame->ButtonKasujMapeBenz->click();
    this->Refresh();
    EXPECT_EQ(this->FramesOfCommand(0x2A), 0) << "No asks nothing of the controller";

    this->presenter->Answer(IDYES);
    this->frame->ButtonKasujMapeBenz->click();
    ASSERT_EQ(this->presenter->boxes.back().text, "[416_1]");
    // The mask keeps only the default-button bits of the flags; the second button must be the
    // default, so that a stray Enter does not confirm the clear.
    EXPECT_EQ(this->presenter->boxes.back().flags & 0xF00, MB_DEFBUTTON2);
    EXPECT_EQ(this->Drawn("WykresMapaBenz_3Dpoint"), 6 * 19) << "not before the controller answered";
    // The click only starts the request; Refresh runs the frame and the clock until the queues are
    // empty, which lets the controller's answer in.
    this->Refresh();
    EXPECT_EQ(this->FramesOfCommand(0x2A), 1);
    EXPECT_EQ(this->Drawn("WykresMapaBenz_3Dpoint"), 0);
    EXPECT_EQ(this->Drawn("WykresMapaGaz_3Dpoint"), 6 * 19) << "the gas map stays";
    for (int k = 0; k < chart.ParCollectMinPressure->GetCount(); ++k) {
        EXPECT_EQ(chart.ParCollectMinPressure->GetValueAt(static_cast<unsigned>(k)), 0.0);
        EXPECT_EQ(chart.ParCollectMaxPressure->GetValueAt(static_cast<unsigned>(k)), 0.0);
    }
    EXPECT_EQ(chart.ParCollectRowLimit->GetValue(), 0.0);
    // The deviation compares the two maps, so its surface is switched off once the petrol map is
    // empty, though the gas map is still drawn.
    EXPECT_FALSE(this->Series("WykresMapaOdchylka_3Dsurface").IsActive());
}

TYPED_TEST(CollectedMaps, TheGasClearEmptiesOnlyTheGasMapOnceTheControllerConfirms) {
    this->CollectSixRows();
    this->presenter->Answer(IDYES);
    this->frame->ButtonKasujMapeGaz->click();
    EXPECT_EQ(this->presenter->boxes.back().text, "[421_1]");
    // Checked between the click and Refresh, while the controller cannot have answered yet.
    EXPECT_EQ(this->Drawn("WykresMapaGaz_3Dpoint"), 6 * 19);
    this->Refresh();
    EXPECT_EQ(this->Drawn("WykresMapaGaz_3Dpoint"), 0);
    EXPECT_EQ(this->Drawn("WykresMapaBenz_3Dpoint"), 6 * 19);
    EXPECT_NE(this->Chart().ParCollectRowLimit->GetValue(), 0.0) << "the limits are the petrol map's";
}

// A clear the controller never answers leaves both maps and says so; so does one asked after
// the link has gone.
template <class TFixture> void ExpectUnansweredClear(TFixture& test, QPushButton* button) {
    // The maps are collected before the controller goes silent, since collecting needs its live
    // blocks. The fixture's members can be reached from this free function because CollectedMaps
    // makes them public.
    test.CollectSixRows();
    test.sim.SetSilent(true);
    // Both passes run the same steps and the flag only labels the trace; the second finds the link
    // already lost through the silence of the first.
    for (const bool linkLost : {false, true}) {
        SCOPED_TRACE(linkLost);
        // Emptying the list makes the count exact: the first box is the confirmation, the second
        // the failure message.
        test.presenter->boxes.clear();
        test.presenter->Answer(IDYES);
        button->click();
        // Waits for the second box and not for empty queues as Refresh does, with at most 500
        // ticks so that a missing message fails the test instead of hanging it.
        for (int i = 0; i < 500 && test.presenter->boxes.size() < 2; ++i) {
            test.frame->Process();
            test.Tick(50);
        }
        ASSERT_EQ(test.presenter->boxes.size(), 2u);
        EXPECT_EQ(test.presenter->boxes.back().text, "[801]");
        EXPECT_EQ(test.Drawn("WykresMapaBenz_3Dpoint"), 6 * 19);
        EXPECT_EQ(test.Drawn("WykresMapaGaz_3Dpoint"), 6 * 19);
    }
    // Confirms that the silence did bring the link down, without which the second pass would have
    // repeated the first.
    EXPECT_FALSE(test.model->IsConnected());
}

TYPED_TEST(CollectedMaps, APetrolClearTheControllerNeverAnswersLeavesBothMapsAndSaysSo) {
    ExpectUnansweredClear(*this, this->frame->ButtonKasujMapeBenz);
}

// Both maps are checked here as well, so a failed gas clear may not touch the petrol map either.
TYPED_TEST(CollectedMaps, AGasClearTheControllerNeverAnswersLeavesBothMapsAndSaysSo) {
    ExpectUnansweredClear(*this, this->frame->ButtonKasujMapeGaz);
}

} // namespace
