// Editing the rpm correction map by keys in the 3D correction view, on a model answered by
// the simulated controller; the chart's 3D look is one that keeps its state (the drawn
// surface is the xvfb tests' business): modes, cursor and selection keys, steps alone and
// with neighbours, and the write-back of a held key.

#include "MapChartFrameRig.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"

#include <QLabel>

#include <cmath>

namespace {

using namespace chart;

class MapChartKeys : public MapChartFrame {
protected:
    void SetUp() override {
        MapChartFrame::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Logic().AllowWriting();
        ControllerSettings(kCorrectionAt, TBytes(338, 128)); // all 0 %
        Chart().SetChart(&stored);
        frame->SetVirtualVark(Shared());
        RunFor(1200);
        View().SwitchTo3D(true);
        port->ClearLog();
    }
    void TearDown() override {
        Chart().SetChart(frame->ChartMap);
        MapChartFrame::TearDown();
    }
    [[nodiscard]] T3DViewChanger& View() const { return Chart().GetViewChanger(); }
    [[nodiscard]] TEditableMap_v2& Map() const { return *Chart().GetEditableMap(); }
    /// What the edits asked of a cell (it holds what its byte will stand for).
    [[nodiscard]] double Cell(int column, int row) const {
        return Chart()
            .GetCorrectionMapPoints()[static_cast<std::size_t>(row * 26 + column)]
            ->GetRequestedValue();
    }
    void Key(int key, bool shift = false, bool ctrl = false) {
        Chart().OnCorrectionKeyDown(key, shift, ctrl);
    }
    [[nodiscard]] std::vector<int> Selected() const {
        std::vector<int> indices;
        for (const TEditableMapPoint* cell : Map().GetSelectedPoints()) {
            indices.push_back(cell->GetIndex());
        }
        return indices;
    }

    TStoredMapChart stored;
};

TEST_F(MapChartKeys, EachModeColoursWhatItEditsAndShowsItsIndicator) {
    EXPECT_EQ(Chart().GetEditMode(), TGuiWykresMap::emCurve)
        << "the curve edit takes the keys after the swing";
    EXPECT_FALSE(Chart().SurfaceGreying.IsActive());
    Chart().SetEditMode(TGuiWykresMap::emCells);
    EXPECT_TRUE(Chart().SurfaceGreying.IsActive());
    EXPECT_FALSE(Chart().CurveGreying.IsActive()) << "the curve looks inactive in 3D";
    EXPECT_TRUE(stored.FindSeriesByName("Wykres3DZaznaczenie")->IsActive());
    EXPECT_TRUE(frame->ImageSurfaceEditionIndicator->isVisibleTo(frame.get()));
    Chart().NextEditMode();
    EXPECT_EQ(Chart().GetEditMode(), TGuiWykresMap::emNeighbours);
    EXPECT_FALSE(frame->ImageSurfaceEditionIndicator->isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->ImageSurfaceEditionIndicator_2->isVisibleTo(frame.get()));
    Chart().NextEditMode();
    EXPECT_EQ(Chart().GetEditMode(), TGuiWykresMap::emRotation);
    EXPECT_FALSE(Chart().SurfaceGreying.IsActive());
    EXPECT_FALSE(stored.FindSeriesByName("Wykres3DZaznaczenie")->IsActive());
    EXPECT_TRUE(frame->ImageRotateIndicator->isVisibleTo(frame.get()));
    View().SwitchTo2D(true);
    EXPECT_EQ(Chart().GetEditMode(), TGuiWykresMap::emCurve);
    EXPECT_FALSE(frame->ImageRotateIndicator->isVisibleTo(frame.get()));
}

TEST_F(MapChartKeys, ArrowsMoveTheCursorAndShiftWidensTheSelection) {
    Chart().SetEditMode(TGuiWykresMap::emCells);
    EXPECT_EQ(Selected(), (std::vector<int>{6 * 26 + 10})) << "10.0 ms and 3000 rpm: column 10, row 6";
    for (int i = 0; i < 3; ++i) {
        Key(kRight, true);
    }
    EXPECT_EQ(Selected(), (std::vector<int>{166, 167, 168, 169}));
    Key(kRight);
    EXPECT_EQ(Selected(), (std::vector<int>{170}));
    Key(kUp);
    EXPECT_EQ(Selected(), (std::vector<int>{196})) << "Up is the next row";
    Key(kDown);
    Key(kDown);
    EXPECT_EQ(Selected(), (std::vector<int>{144})) << "Down the row before";
    Key(kLeft);
    EXPECT_EQ(Selected(), (std::vector<int>{143}));
}

TEST_F(MapChartKeys, CtrlShiftUpRaisesTheSelectionAloneOrWithItsNeighbours) {
    Chart().SetEditMode(TGuiWykresMap::emCells);
    Key(kUp, true, true);
    EXPECT_NEAR(Cell(10, 6), 10.0, 1e-9);
    EXPECT_EQ(Cell(11, 6), 0.0);
    Key(kDelete);
    EXPECT_EQ(Cell(10, 6), 0.0);

    Chart().SetEditMode(TGuiWykresMap::emNeighbours);
    Key(kUp, true, true);
    EXPECT_NEAR(Cell(10, 6), 10.0, 1e-9);
    EXPECT_NEAR(Cell(11, 6), 8.75, 1e-9);
    EXPECT_NEAR(Cell(10, 8), 5.0, 1e-9);
    Key(kDown, false, true);
    EXPECT_NEAR(Cell(10, 6), 9.0, 1e-9);
}

TEST_F(MapChartKeys, ACtrlUpHeldForSecondsWritesTheMapOnceASecondAfterTheLastStep) {
    Chart().SetEditMode(TGuiWykresMap::emCells);
    for (int i = 0; i < 20; ++i) {
        Key(kUp, false, true);
        RunFor(100);
    }
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 0);
    RunFor(1100);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
    RunFor(1000);
    EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
    EXPECT_NEAR(Cell(10, 6), 20.0, 0.5) << "the echo is not loaded back";
}

// The chart's own keys on a cell the controller holds at -68.7 % (byte 40), its neighbours
// at 56.3 % (byte 200): the decrease keys cannot take it lower, nor the increase keys its
// neighbours higher, so every byte stays as it came and nothing is written; the increase
// keys raise it from the range's end.
TEST_F(MapChartKeys, StepsThatCannotTakeHeldValuesFurtherOutLeaveTheirBytes) {
    constexpr std::size_t kSelected = 6 * 26 + 10;
    TBytes held(338, 200);
    held[kSelected] = 40;
    for (const auto mode : {TGuiWykresMap::emCells, TGuiWykresMap::emNeighbours}) {
        SCOPED_TRACE(mode == TGuiWykresMap::emCells ? "cells" : "neighbours");
        ControllerSettings(kCorrectionAt, held);
        port->ClearLog();
        Chart().SetEditMode(mode);
        Key(kDown, false, true);
        Key(kDown, true, true);
        RunFor(1300);
        EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 0);
        for (std::size_t i = 0; i < held.size(); ++i) {
            ASSERT_EQ(sim.ImageByte(kCorrectionAt + i), held[i]) << i;
        }
        Key(kUp, false, true);
        RunFor(1300);
        EXPECT_EQ(FramesOfCommand(kCorrectionRequest), 1);
        EXPECT_EQ(sim.ImageByte(kCorrectionAt + kSelected), 65) << "-49 %";
        EXPECT_EQ(sim.ImageByte(kCorrectionAt + kSelected + 1), 200);
        EXPECT_EQ(sim.ImageByte(kCorrectionAt + kSelected + 2 * 26 + 2), 200);
    }
}

TEST_F(MapChartKeys, KeysDoNothingFlatOrInTheCollectionStateOrWhileRotating) {
    Chart().SetEditMode(TGuiWykresMap::emRotation);
    Key(kUp, false, true);
    EXPECT_EQ(Cell(10, 6), 0.0);
    Chart().SetEditMode(TGuiWykresMap::emCells);
    View().SwitchTo2D(true);
    Chart().SetEditMode(TGuiWykresMap::emCells);
    Key(kUp, false, true);
    Key(kRight);
    EXPECT_EQ(Cell(10, 6), 0.0);
    View().ShowCollectionStateView();
    Chart().SetEditMode(TGuiWykresMap::emCells);
    Key(kUp, false, true);
    Key(kRight);
    EXPECT_EQ(Cell(10, 6), 0.0);
    EXPECT_EQ(Selected(), (std::vector<int>{166}));
}

TEST_F(MapChartKeys, SpacePutsTheCursorOnTheLiveOperatingPointAndTheMarksSayWhere) {
    Chart().SetEditMode(TGuiWykresMap::emCells);
    sim.SetLiveByte(6, 72); // 7.2 ms
    sim.SetLiveByte(7, 0);
    sim.SetLiveByte(38, 28); // 2810 rpm
    sim.SetLiveByte(39, 10);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    EXPECT_EQ(Chart().LiveCursorMarkText(), "7,2[ms] 2810[rpm]");
    Key(kSpace);
    EXPECT_DOUBLE_EQ(Map().GetCursorX(), 7.0);
    EXPECT_DOUBLE_EQ(Map().GetCursorZ(), 3000.0);
    EXPECT_EQ(Chart().RpmLabelMarkText(0), "");
    EXPECT_EQ(Chart().RpmLabelMarkText(1), "500");
    EXPECT_EQ(Chart().RpmLabelMarkText(7), "");
}

TEST_F(MapChartKeys, AClickPicksACellAndADragSelectsTheRectangle) {
    View().SetShowMouseCursor(true);
    Chart().SetPointerAt(120, 80);
    Chart().OnChartMouseDown(false);
    Chart().OnCorrectionSurfaceClick(true);
    Chart().OnSurfacePointPicked("Wykres3DMapaKorekcji", 30); // column 4, row 1
    EXPECT_EQ(Chart().GetEditMode(), TGuiWykresMap::emNeighbours) << "the cell mode last chosen";
    EXPECT_EQ(Selected(), (std::vector<int>{30}));
    EXPECT_TRUE(frame->Readout->isVisible());
    EXPECT_EQ(frame->Readout->text(), "4,0[ms] 500[rpm] 0[%]");
    Chart().OnSurfacePointPicked("Wykres3DMapaKorekcji", 30 + 2 * 26 + 3); // dragged on
    EXPECT_EQ(Selected().size(), 12u) << "columns 4 to 7 of rows 1 to 3";
    Chart().OnChartMouseUp();
    Chart().OnSurfacePointPicked("Wykres3DMapaKorekcji", 200); // a plain move
    EXPECT_EQ(Selected().size(), 12u);
    EXPECT_EQ(frame->Readout->text(), "18,0[ms] 3500[rpm] 0[%]");
    Chart().OnSurfacePointPicked("Wykres3DMapaKorekcji", -1);
    EXPECT_FALSE(frame->Readout->isVisible()) << "off the surface";
    Chart().OnSurfacePointPicked("Wykres3DMapaKorekcji", 200);
    View().SetShowMouseCursor(false);
    EXPECT_FALSE(frame->Readout->isVisible()) << "the option off removes the box";
}

TEST_F(MapChartKeys, APickTakesTheCellNearestToThePlaceOnTheSurface) {
    // The surface found point 30 (4 ms, 500 rpm); the pointer is where the place says.
    const struct {
        double ms;
        double rpm;
        int cell;
    } cases[] = {
        {4.2, 600.0, 30},           // nearest to the found point itself
        {4.6, 600.0, 31},           // the next column
        {3.4, 300.0, 29},           // the column before
        {4.1, 800.0, 30 + 26},      // the next row
        {3.3, 100.0, 3},            // the row before and the column before
        {9.0, 2000.0, 30 + 26 + 1}, // far off: the farthest corner around the found point
        {4.5, 750.0, 30},           // halfway both ways: the lower row and column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms " << c.rpm << " rpm");
        EXPECT_EQ(Chart().PickCellAt(30, c.ms, c.rpm), c.cell);
    }
    EXPECT_EQ(Chart().PickCellAt(0, -1.0, -100.0), 0) << "the map's corner has no cells before it";
    EXPECT_EQ(Chart().PickCellAt(337, 30.0, 7000.0), 337);
    EXPECT_EQ(Chart().PickCellAt(-1, 4.0, 500.0), -1) << "no point found, no cell";
    EXPECT_EQ(Chart().PickCellAt(30, std::nan(""), 500.0), 30) << "no place: the found point";

    // A click goes to the picked cell, and so does the drag.
    Chart().OnChartMouseDown(false);
    Chart().OnCorrectionSurfaceClick(true);
    Chart().OnSurfacePointPicked("Wykres3DMapaKorekcji", 30, 4.6, 900.0);
    EXPECT_EQ(Selected(), (std::vector<int>{31 + 26}));
    Chart().OnSurfacePointPicked("Wykres3DMapaKorekcji", 31 + 26, 5.9, 1100.0);
    EXPECT_EQ(Selected(), (std::vector<int>{31 + 26, 32 + 26}));
    Chart().OnChartMouseUp();
}

TEST_F(MapChartKeys, ARightPressShowsTheRotationIndicatorUntilTheRelease) {
    Chart().OnChartMouseDown(true);
    EXPECT_TRUE(frame->ImageRotateIndicator->isVisibleTo(frame.get()));
    Chart().OnChartMouseUp();
    EXPECT_FALSE(frame->ImageRotateIndicator->isVisibleTo(frame.get()));
}

} // namespace
