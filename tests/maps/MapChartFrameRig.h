#pragma once

// The map-chart frame bound to a generation-2 model answered by the simulated controller,
// whose logic has the rpm correction or not, and the application's tick around it.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "MessageBoxFlags.h"
#include "MapChartFrameOpening.h"
#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TFrameWykresMap.h"
#include "TLibLinia.h"
#include "TQtMapChart.h"
#include "Translate.h"

#include <QAbstractButton>
#include <QChart>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Settings-image offsets and requests of the tables the chart writes, and the key codes.
namespace chart {
constexpr std::size_t kPointsAt = 364;     // 450 .. 459, 0.1 ms each
constexpr std::size_t kMultiplierAt = 374; // 405, 256 values of 0.01
constexpr std::size_t kCorrectionAt = 647; // 1210, 338 values
constexpr std::uint8_t kMultiplierRequest = 0x0B;
constexpr std::uint8_t kPointsRequest = 0x20;
constexpr std::uint8_t kCorrectionRequest = 0x3E;
constexpr int kSpace = 32;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kInsert = 45;
constexpr int kDelete = 46;
} // namespace chart

/// The real generation-2 logic, with or without the rpm correction as the fixture asks.
class RpmScriptedLogic final : public TKontrolerVark_v2 {
public:
    explicit RpmScriptedLogic(bool rpm) : rpm_(rpm) {}
    bool HasRpmCorrection() override { return rpm_; }

private:
    bool rpm_;
};

class MapChartFrame : public ConnectedV2, public MapChartFrameOpening {
protected:
    explicit MapChartFrame(bool rpmCorrection = true) : rpmCorrection_(rpmCorrection) {}

    void SetUp() override {
        const bool rpm = rpmCorrection_;
        SetKontrolerVark_v2Creator(
            [rpm] { return std::unique_ptr<TAKontrolerVark_v2>(new RpmScriptedLogic(rpm)); });
        ConnectedV2::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Open(Shared());
        Refresh();
    }
    void TearDown() override { Close(); }
    [[nodiscard]] std::shared_ptr<TAVirtualVark> Shared() const {
        return {std::shared_ptr<void>(), model.get()};
    }
    [[nodiscard]] TGuiWykresMap& Chart() const { return frame->GetGuiLogic(); }
    [[nodiscard]] QValueAxis* Axis(Qt::Alignment side) const {
        return qobject_cast<QValueAxis*>(
            frame->ChartMap->Chart2D()
                ->axes(side == Qt::AlignLeft || side == Qt::AlignRight ? Qt::Vertical : Qt::Horizontal)
                .at(side == Qt::AlignRight ? 1 : 0));
    }
    // Ticks of the application until the model has nothing left to send: the window
    // refreshes before each, as the application does, and once more at the end.
    void Refresh() {
        for (int i = 0; i < 500 && (model->GetMainQueue().HasPendingPackets() ||
                                    model->GetSecondQueue().HasPendingPackets());
             ++i) {
            frame->Process();
            Tick();
        }
        frame->Process();
        Tick();
        frame->Process();
    }
    // One live block whose two map windows start at the offset, with the raw times of each
    // slot (0.1 ms each, 0 for no point).
    void ReportWindow(std::uint8_t offset, const std::function<int(int)>& petrol,
                      const std::function<int(int)>& gas, std::uint8_t fitBits) {
        sim.SetLiveByte(56, offset);
        for (std::uint8_t i = 0; i < 5; ++i) {
            sim.SetLiveByte(57u + i, static_cast<std::uint8_t>(petrol(offset + i)));
            sim.SetLiveByte(62u + i, static_cast<std::uint8_t>(gas(offset + i)));
        }
        sim.SetLiveByte(67, fitBits);
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
    }
    // Windows over pressures 20..59 kPa, then back to the start so that the maps count as
    // updated.
    void CollectMaps(std::uint8_t fitBits) {
        const auto petrol = [](int k) { return k >= 20 && k < 60 ? k : 0; };
        const auto gas = [](int k) { return k >= 20 && k < 60 ? k + 10 : 0; };
        for (std::uint8_t offset : {20, 25, 30, 35, 40, 45, 50, 55, 0, 1}) {
            ReportWindow(offset, petrol, gas, fitBits);
        }
    }
    // The controller's settings bytes changed and read again, the window refreshed meanwhile.
    void ControllerSettings(std::size_t offset, const TBytes& bytes) {
        sim.SetImageBytes(offset, bytes);
        (void)model->GetSettingsReadPacket()->Enqueue();
        Refresh();
    }
    // Application ticks of 20 ms for the given time, the window refreshed before each and the
    // live data read every 100 ms, as the application does (a silent link counts as lost). With
    // `programRefresh`, the window is refreshed as the program refreshes one nobody sees.
    void RunFor(TMillis ms, bool programRefresh = false) {
        const auto refresh = [&] {
            if (programRefresh) {
                frame->ProcessLeavingUnseenControls();
            } else {
                frame->Process();
            }
        };
        for (TMillis t = 0; t < ms; t += 20) {
            if (t % 100 == 0) {
                (void)model->RequestLiveData();
            }
            refresh();
            Tick(20);
        }
        refresh();
    }
    void SetManifoldPressure(int hundredthsOfBar) {
        sim.SetLiveByte(42, static_cast<std::uint8_t>(hundredthsOfBar >> 8));
        sim.SetLiveByte(43, static_cast<std::uint8_t>(hundredthsOfBar & 0xFF));
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
    }


private:
    bool rpmCorrection_;
};
