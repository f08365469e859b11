#pragma once

// Bound controls on a window, the window's source bound to a connected generation-2 model that
// the simulated controller answers, with writing allowed; and the steps of the application's
// tick: refresh the window, then run the model.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "TIlxVirtualVarkSource.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>

// Image offsets and requests of the parameters the tests bind.
namespace bound {
constexpr int kMinGasTemperature = 118; // signed byte, -30 .. 100 by 1
constexpr std::size_t kMinGasTemperatureAt = 643;
constexpr std::uint8_t kMinGasTemperatureRequest = 0x37;
constexpr int kReducerTemperature = 105; // signed byte, 15 .. 100 by 1
constexpr std::size_t kReducerTemperatureAt = 353;
constexpr std::uint8_t kReducerTemperatureRequest = 0x0F;
constexpr int kInjectorType = 112; // options 0 .. 11 with texts
constexpr std::size_t kInjectorTypeAt = 363;
constexpr std::uint8_t kInjectorTypeRequest = 0x0E;
constexpr int kInjectionOpening = 111; // 0 .. 25.5 by 0.1
constexpr std::size_t kInjectionOpeningAt = 362;
constexpr int kContinuousErrorSignal = 175; // one bit
constexpr std::size_t kSwitchesAt = 352;
constexpr std::uint8_t kContinuousErrorSignalBit = 0x20;
constexpr std::uint8_t kContinuousErrorSignalRequest = 0x28;
constexpr int kStartCalibration = 185; // command
constexpr std::uint8_t kStartCalibrationRequest = 0x25;
constexpr int kMissing = 9999;
} // namespace bound

class BoundControls : public ConnectedV2 {
protected:
    void SetUp() override {
        ConnectedV2::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Logic().AllowWriting();
        RunUntilIdle();
        port->ClearLog();
    }

    // A control of the window, named by its source.
    template <class T> T* Add(QWidget* parent = nullptr) {
        auto* control = new T(parent != nullptr ? parent : &window);
        control->SetVirtualVarkSource(&source);
        return control;
    }
    // Binds the window's source to the model.
    void Bind() {
        source.SetVirtualVark(model.get());
        source.Initialize();
    }
    // The controller holds the byte; the model has read it; nothing was written.
    void ControllerHolds(std::size_t offset, std::uint8_t value) {
        sim.SetImageByte(offset, value);
        ReadImage();
        port->ClearLog();
    }
    // One tick of the application: the window refreshes, then the model runs.
    void Cycle() {
        source.Process();
        Tick();
    }
    void Cycles(int n) {
        for (int i = 0; i < n; ++i) {
            Cycle();
        }
    }
    // Runs the tick until the model has nothing left to send (at most 500 times).
    template <class F> void TickUntilSent(F&& tick) {
        for (int i = 0; i < 500 && (model->GetMainQueue().HasPendingPackets() ||
                                    model->GetSecondQueue().HasPendingPackets());
             ++i) {
            tick();
        }
    }
    // Cycles until the model has nothing left to send, and one more.
    void SettleWrites() {
        TickUntilSent([this] { Cycle(); });
        Cycle();
    }
    // Frames of this request on the wire since the log was cleared.
    [[nodiscard]] int WritesOf(std::uint8_t request) const {
        int count = 0;
        for (const TBytes& frame : Wire()) {
            count += frame.size() > 1 && frame[1] == request ? 1 : 0;
        }
        return count;
    }

    static QPixmap Picture(Qt::GlobalColor color) {
        QPixmap picture(4, 4);
        picture.fill(color);
        return picture;
    }
    static bool Shows(const QPixmap& shown, Qt::GlobalColor color) {
        return shown.toImage() == Picture(color).toImage();
    }

    QWidget window;
    TIlxVirtualVarkSource source{&window};
};
