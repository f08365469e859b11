// The maps of an oscilloscope recording on the map chart: shown read-only while the program
// shows the recording, saved into a new one, and the live maps again when the recording is left.
// The chart is bound as the program binds it when a recording is shown or left.

#include "MapChartFrameRig.h"

#include "RecordingMaps.h"
#include "TBindReason.h"
#include "TCzytnikPlikuOscyloskopu.h"
#include "TEditableMapPoint.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"
#include "TStrukturaPlikuOscyloskopu_v1_10.h"

#include <QTemporaryDir>
#include <QXYSeries>

#include <cmath>

namespace {

using L14 = TStrukturaPlikuOscyloskopu_VarkOscV2_v14;

class MapChartRecordings : public MapChartFrame {
protected:
    void SetUp() override {
        MapChartFrame::SetUp();
        Chart().SetShownRecordingMaps([this] { return shown_ ? &*shown_ : nullptr; });
    }
    /// The program shows a recording of the layout (null: it leaves the one shown), and binds
    /// the chart for it.
    void ShowRecording(TStrukturaPlikuOscyloskopu* layout) {
        if (layout != nullptr) {
            shown_ = RecordingMapsOf(*layout);
        } else {
            shown_.reset();
        }
        frame->SetVirtualVark(Shared(), TBindReason::Recording);
    }
    void LeaveRecording() { ShowRecording(nullptr); }
    // A version-14 recording whose petrol map holds the points (time, pressure) at the slot of
    // their pressure, as the file keeps them.
    static std::unique_ptr<L14> Recording(const std::vector<std::pair<double, double>>& petrol) {
        auto layout = std::make_unique<L14>();
        for (auto* vector : {&layout->PetrolMapX, &layout->PetrolMapY, &layout->GasMapX, &layout->GasMapY}) {
            vector->assign(256, 0.0);
        }
        for (const auto& [time, pressure] : petrol) {
            const auto slot = static_cast<std::size_t>(pressure);
            layout->PetrolMapX[slot] = time;
            layout->PetrolMapY[slot] = pressure;
        }
        return layout;
    }
    static std::vector<std::pair<double, double>> FivePoints() {
        return {{2.0, 20.0}, {3.0, 30.0}, {4.0, 41.0}, {5.0, 52.0}, {6.0, 60.0}};
    }

private:
    std::optional<TRecordingMaps> shown_;
};

TEST_F(MapChartRecordings, FivePointsOfARecordingAreFittedWhateverTheControllerPermits) {
    ASSERT_FALSE(Logic().CanApproximatePetrolMap());
    const auto layout = Recording(FivePoints());
    ShowRecording(layout.get());
    EXPECT_TRUE(Chart().FileMode);
    EXPECT_EQ(Chart().WykresMapaBenz->GetCount(), 5);
    EXPECT_GT(Chart().WykresMapaBenzAproksymacja->GetCount(), 0);
    EXPECT_FALSE(Chart().WykresMnoznik->IsActive()) << "the recording is shown read-only";
    EXPECT_FALSE(frame->ChartMap->isEnabled());
    EXPECT_FALSE(frame->Button3DView->isEnabled());

    // Refreshes leave the recording's maps alone.
    CollectMaps(0x03);
    EXPECT_EQ(Chart().WykresMapaBenz->GetCount(), 5);
}

// A recording's maps reach each drawn series as one change: a chart series told of every
// point on its own redraws and relays itself for each, which made opening a recording slow.
TEST_F(MapChartRecordings, EachSeriesTakesTheRecordingsPointsInOneChange) {
    auto layout = Recording(FivePoints());
    for (const auto& [time, pressure] : FivePoints()) {
        const auto slot = static_cast<std::size_t>(pressure);
        layout->GasMapX[slot] = time * 1.2;
        layout->GasMapY[slot] = pressure;
    }
    std::vector<int> added;
    std::vector<int> changes;
    const std::vector<TMapChartSeries*> drawn = {Chart().WykresMapaBenz, Chart().WykresMapaGaz,
                                                 Chart().WykresMapaBenzAproksymacja,
                                                 Chart().WykresMapaGazAproksymacja, Chart().WykresOdchylka};
    added.assign(drawn.size(), 0);
    changes.assign(drawn.size(), 0);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        auto* series = dynamic_cast<TQtChartSeries*>(drawn[i]);
        ASSERT_NE(series, nullptr) << i;
        QObject::connect(series->GetQtSeries(), &QXYSeries::pointAdded, [&added, i] { ++added[i]; });
        QObject::connect(series->GetQtSeries(), &QXYSeries::pointsReplaced, [&changes, i] { ++changes[i]; });
    }
    ShowRecording(layout.get());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_GT(drawn[i]->GetCount(), 0) << i;
        EXPECT_EQ(added[i], 0) << i;
        EXPECT_GE(changes[i], 1) << i;
    }
    EXPECT_EQ(Chart().WykresMapaBenz->GetCount(), 5);
    EXPECT_EQ(Chart().WykresMapaGaz->GetCount(), 5);
}

TEST_F(MapChartRecordings, ARecordingWithoutPointsShowsNoMapAndRefusesTheDeviation) {
    const auto layout = Recording({});
    ShowRecording(layout.get());
    for (const TMapChartSeries* series :
         {Chart().WykresMapaBenz, Chart().WykresMapaGaz, Chart().WykresMapaBenzAproksymacja,
          Chart().WykresMapaGazAproksymacja}) {
        EXPECT_EQ(series->GetCount(), 0);
    }
    EXPECT_FALSE(Chart().ShowDeviationView());
}

TEST_F(MapChartRecordings, ASaveWhileARecordingIsShownWritesItsMaps) {
    CollectMaps(0x03);
    ASSERT_GT(Chart().WykresMapaBenz->GetCount(), 5);
    const auto shown = Recording(FivePoints());
    ShowRecording(shown.get());
    L14 saved;
    Chart().SaveMapsToOscFile(&saved);
    EXPECT_EQ(saved.PetrolMapX, shown->PetrolMapX);
    EXPECT_EQ(saved.PetrolMapY, shown->PetrolMapY);
    EXPECT_EQ(saved.GasMapX.size(), 256u);
}

TEST_F(MapChartRecordings, ClosingTheRecordingReturnsToTheLiveMaps) {
    CollectMaps(0x03);
    const int live = Chart().WykresMapaBenz->GetCount();
    ASSERT_GT(live, 5);
    const auto shown = Recording(FivePoints());
    ShowRecording(shown.get());
    ASSERT_EQ(Chart().WykresMapaBenz->GetCount(), 5);

    LeaveRecording();
    EXPECT_FALSE(Chart().FileMode);
    EXPECT_EQ(Chart().WykresMapaBenz->GetCount(), live);
    EXPECT_TRUE(Chart().WykresMnoznik->IsActive());
    EXPECT_TRUE(frame->ChartMap->isEnabled());
    EXPECT_TRUE(frame->Button3DView->isEnabled());
}

// A recording whose layout carries no maps, shown after another was left, shows the live maps
// read-only, through the program's other bindings too.
TEST_F(MapChartRecordings, ARecordingWithoutMapsKeepsTheMapsShownBefore) {
    CollectMaps(0x03);
    const int live = Chart().WykresMapaBenz->GetCount();
    ASSERT_GT(live, 5);
    const auto shown = Recording(FivePoints());
    ShowRecording(shown.get());
    LeaveRecording();
    TStrukturaPlikuOscyloskopu_v1_10 old;
    ShowRecording(&old);
    EXPECT_TRUE(Chart().FileMode);
    EXPECT_EQ(Chart().WykresMapaBenz->GetCount(), live);
    EXPECT_GT(Chart().WykresMapaBenzAproksymacja->GetCount(), 0);
    EXPECT_FALSE(frame->ChartMap->isEnabled()) << "read-only";
    frame->SetVirtualVark(Shared(), TBindReason::SameModel);
    EXPECT_TRUE(Chart().FileMode) << "a change of language";
    EXPECT_EQ(Chart().WykresMapaBenz->GetCount(), live);

    LeaveRecording();
    EXPECT_FALSE(Chart().FileMode) << "no recording, no file mode";
    EXPECT_TRUE(frame->ChartMap->isEnabled());
}

// The recording shows its collected maps, but the curve and the correction map stay the
// controller's: what the controller reports meanwhile is taken, the echo of a write made
// before included, so that the grid and the next write go by what it holds.
TEST_F(MapChartRecordings, TheCurveAndTheCorrectionMapFollowTheControllerWhileARecordingIsShown) {
    const auto shown = Recording(FivePoints());
    ShowRecording(shown.get());
    ControllerSettings(chart::kCorrectionAt + 30, {140});
    ControllerSettings(chart::kMultiplierAt + 100, {77});
    EXPECT_NEAR(Chart().GetCorrectionMapPoints()[30]->GetValue(), 140 * 0.78125 - 99.955, 1e-9);
    EXPECT_NEAR(Chart().GetMultiplierCurve().GetValue(100), 0.77, 1e-3);
    EXPECT_EQ(Chart().WykresMapaBenz->GetCount(), 5) << "the recording's maps";

    // A write made just before the recording was shown: its echo is seen while it is shown.
    LeaveRecording();
    Chart().GetMultiplierCurve().ShiftUp(1);
    for (int tick = 0; tick < 60 && !Chart().CurveWritten; ++tick) {
        Tick(20);
        frame->Process();
    }
    ASSERT_TRUE(Chart().CurveWritten) << "written";
    ShowRecording(shown.get());
    Refresh();
    EXPECT_FALSE(Chart().CurveWritten) << "the echo came while the recording was shown";
    EXPECT_EQ(sim.ImageByte(chart::kMultiplierAt + 100), 78);
    EXPECT_NEAR(Chart().GetMultiplierCurve().GetValue(100), 0.78, 1e-3);
}

TEST_F(MapChartRecordings, LivePointsComeBackFromAVersionFourteenFile) {
    CollectMaps(0x03);
    const TMapApproximation live = Chart().GetPetrolMap();
    L14 recording;
    recording.BeginRecording();
    Chart().SaveMapsToOscFile(&recording);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("maps.osc")).toStdString();
    TCzytnikPlikuOscyloskopu reader;
    ASSERT_TRUE(reader.Save(path, recording));
    ASSERT_TRUE(reader.Load(path));
    ShowRecording(reader.GetLayout());

    int points = 0;
    for (std::size_t k = 0; k < live.Times.size(); ++k) {
        if (live.Times[k] <= 0.01) {
            continue;
        }
        ++points;
        bool found = false;
        for (int i = 0; i < Chart().WykresMapaBenz->GetCount() && !found; ++i) {
            found = std::fabs(Chart().WykresMapaBenz->GetX(i) - live.Times[k]) <= 0.1 + 1e-9 &&
                    std::fabs(Chart().WykresMapaBenz->GetY(i) - live.Pressures[k]) <= 1.0 + 1e-9;
        }
        EXPECT_TRUE(found) << live.Times[k] << " ms at " << live.Pressures[k] << " kPa";
    }
    EXPECT_EQ(Chart().WykresMapaBenz->GetCount(), points);
}

} // namespace
