#pragma once

// The map-chart frame bound to a model of a later generation answered by the simulated
// controller, which streams its collected 3D maps a chunk per live block.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "MapChartFrameOpening.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"
#include "RecordingDialogPresenter.h"
#include "SimulatedVarkV7Part.h"
#include "TDialogBox.h"
#include "TFrameWykresMap.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v8.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// A 3D map image whose cells `filled` are marked and hold the raw value, the others empty.
template <class TFilled> TBytes Map3DImage(const TFilled& filled, std::uint8_t raw) {
    TBytes image(SimulatedVarkV7Part::kMapImageSize, 0);
    for (std::size_t cell = 0; cell < SimulatedVarkV7Part::kMapCells; ++cell) {
        if (filled(cell)) {
            image[cell / 8] = static_cast<std::uint8_t>(image[cell / 8] | (1u << (cell % 8)));
            image[29 + cell] = raw;
        }
    }
    return image;
}

template <class TModel, int kGeneration>
class MapChartOn : public ConnectedAndRecorded<TModel, kGeneration>, public MapChartFrameOpening {
protected:
    void SetUp() override {
        this->sim.SetAdaptationMapLimits(TBytes(SimulatedVarkV7Part::kLimitsSize, 0x40));
        ConnectAndRecordedBase::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        Open(Shared());
        Refresh();
    }
    void TearDown() override { Close(); }
    [[nodiscard]] std::shared_ptr<TAVirtualVark> Shared() const {
        return {std::shared_ptr<void>(), this->model.get()};
    }
    [[nodiscard]] TGuiWykresMap& Chart() const { return frame->GetGuiLogic(); }
    [[nodiscard]] TMapChartSeries& Series(const char* name) const {
        return *Chart().GetChart().FindSeriesByName(name);
    }
    // Points of a series that are drawn (not null).
    [[nodiscard]] int Drawn(const char* name) const {
        const TMapChartSeries& series = Series(name);
        int count = 0;
        for (int i = 0; i < series.GetCount(); ++i) {
            count += series.IsNull(i) ? 0 : 1;
        }
        return count;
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
    // Live blocks, each carrying the next chunk of both maps.
    void StreamChunks(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(this->model->RequestLiveData());
            Refresh();
        }
    }
    // Enough blocks for each map to pass cell 0 twice, ending on the second pass's chunk 0.
    void StreamWholeMapsTwice() {
        for (int zeros = 0, i = 0; zeros < 2 && i < 200; ++i) {
            StreamChunks(1);
            zeros += this->sim.NextMapChunk() == 1 ? 1 : 0;
        }
    }

    using ConnectAndRecordedBase = ConnectedAndRecorded<TModel, kGeneration>;
    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
    RealLogicCreatorV8 creatorV8;
};

template <class TRig> class CollectedMaps : public TRig {
public:
    using TRig::Drawn;
    using TRig::frame;
    using TRig::model;
    using TRig::presenter;
    using TRig::sim;
    using TRig::Tick;

    // The lower eight of the twelve rows learnt as the simulated controller of the look tool has
    // them: the injection time rising with rpm and pressure, gas a little above petrol (the map
    // stands high at its far corner, in front of what lies behind it there).
    void CollectEightRisingRows() {
        for (const int which : {SimulatedVarkV7Part::kPetrol, SimulatedVarkV7Part::kGas}) {
            this->sim.SetMap3D(which, SimulatedVarkV7Part::LearntMapImage(which));
        }
        this->StreamWholeMapsTwice();
    }
    // Petrol: the first six rows filled with raw 50; gas: the same cells with raw 60.
    void CollectSixRows() {
        const auto sixRows = [](std::size_t cell) { return cell < 6 * 19; };
        this->sim.SetMap3D(SimulatedVarkV7Part::kPetrol, Map3DImage(sixRows, 50));
        this->sim.SetMap3D(SimulatedVarkV7Part::kGas, Map3DImage(sixRows, 60));
        this->StreamWholeMapsTwice();
    }
};

using CollectedGenerations = ::testing::Types<MapChartOn<TVark_v7, 7>, MapChartOn<TVark_v8, 8>>;
