#pragma once

// The auto-calibration program on a connected generation-2 model with the real controller
// logic, answered by the simulated controller over the in-memory port. The engine's live
// values are put into the simulator's live block and reach the model through live reads;
// boxes go to a recording presenter whose texts are "<key>[<filled placeholder>]"; a step
// that ends the calibration gets the abort step appended and jumped to, as the panel does.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "RecordingDialogPresenter.h"
#include "TCalibrationLabel.h"
#include "TDialogBox.h"
#include "TIKPrzerwanieKalibracji.h"
#include "TIlxVarkLangTranslator.h"
#include "TInstrukcja_v2.h"
#include "TListaInstrukcji_v2.h"
#include "Translate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class RecordingLabel final : public TCalibrationLabel {
public:
    void SetText(const std::string& value) override { text = value; }
    void SetColor(TColor value) override {
        color = value;
        colors.push_back(value);
    }
    std::string text;
    TColor color = 0;
    std::vector<TColor> colors;
};

// What the engine shows in the live block.
struct TEngine {
    int rpm = 800;
    double manifoldPressure = 0.35; // bar
    bool ignition = true;
    bool controllerError = false;
    std::vector<int> failedInjectors{}; // cylinders 1 to 8
    int injectionTimeRaw = 30;          // 0.1 ms
    double gasPressure = 1.2;           // bar
    int reducerTemperature = 60;        // °C
    int gasTemperature = 20;            // °C
    double currentMultiplier = 1.15;
};

template <class TModel = TVark_v2, int kGeneration = 2>
class CalibrationRigOn : public ConnectedV2On<FakeClock, TModel, kGeneration> {
protected:
    using Base = ConnectedV2On<FakeClock, TModel, kGeneration>;

    void SetUp() override {
        // A controller for up to eight cylinders, set to four.
        this->sim.SetImageByte(image::kCylinderCapability, 8);
        this->sim.SetImageByte(image::kCylinders, 3);
        PutEngine(engine);
        this->Connect();
        if (this->HasFatalFailure()) {
            return;
        }
        this->ReadImage();
        this->RecordConnection();
        this->Logic().AllowWriting();
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        SetTranslateHook([](const std::string& key) { return key + "[%s]"; });
        translator.SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/English.lng");
        // The steps share the model with the test, which keeps it alive past them.
        sharedModel = std::shared_ptr<TAVirtualVark>(this->model.get(), [](TAVirtualVark*) {});
        program.Bind(sharedModel, &translator, &status, &info);
        program.OnAbort.Add(this, &CalibrationRigOn::AppendAbortStep);
        this->port->ClearLog();
        this->sim.ClearRequests();
    }
    void TearDown() override {
        program.Clear();
        SetDialogBox(nullptr);
        SetTranslateHook({});
    }

    // The panel's answer to an ending calibration.
    void AppendAbortStep(void* /*sender*/) {
        ++aborts;
        program.AddStep(std::make_unique<TIKPrzerwanieKalibracji>(kAbortColour));
        program.StartAt(program.GetStepCount() - 1);
    }

    template <class TStep> TStep* Add(std::unique_ptr<TStep> step) {
        TStep* raw = step.get();
        program.AddStep(std::move(step));
        return raw;
    }

    // The engine's values into the simulator's live block.
    void PutEngine(const TEngine& e) {
        auto& s = this->sim;
        s.SetLiveByte(38, static_cast<std::uint8_t>(e.rpm / 100));
        s.SetLiveByte(39, static_cast<std::uint8_t>(e.rpm % 100));
        PutWord(40, e.gasPressure);
        PutWord(42, e.manifoldPressure);
        s.SetLiveByte(1, static_cast<std::uint8_t>((s.LiveByte(1) & 0xFEU) | (e.ignition ? 0x01U : 0U)));
        s.SetLiveByte(2,
                      static_cast<std::uint8_t>((s.LiveByte(2) & 0xDFU) | (e.controllerError ? 0x20U : 0U)));
        // Error flags are active when their bit is clear.
        std::uint8_t injectors = 0xFF;
        for (const int cylinder : e.failedInjectors) {
            injectors = static_cast<std::uint8_t>(injectors & ~(1U << (cylinder - 1)));
        }
        s.SetLiveByte(48, injectors);
        const bool anyFailed = !e.failedInjectors.empty();
        s.SetLiveByte(46, static_cast<std::uint8_t>((s.LiveByte(46) & 0xFEU) | (anyFailed ? 0U : 0x01U)));
        s.SetLiveByte(6, static_cast<std::uint8_t>(e.injectionTimeRaw & 0xFF));
        s.SetLiveByte(7, static_cast<std::uint8_t>(e.injectionTimeRaw >> 8));
        s.SetLiveByte(44, static_cast<std::uint8_t>(static_cast<std::int8_t>(e.reducerTemperature)));
        s.SetLiveByte(45, static_cast<std::uint8_t>(static_cast<std::int8_t>(e.gasTemperature)));
        s.SetLiveByte(55, static_cast<std::uint8_t>(std::lround(e.currentMultiplier * 100)));
    }
    // Big-endian hundredths.
    void PutWord(std::size_t offset, double value) {
        const long raw = std::lround(value * 100);
        this->sim.SetLiveByte(offset, static_cast<std::uint8_t>(raw >> 8));
        this->sim.SetLiveByte(offset + 1, static_cast<std::uint8_t>(raw & 0xFF));
    }
    // The engine's values read into the model.
    void Show(const TEngine& e) {
        engine = e;
        PutEngine(e);
        ReadLive();
    }
    void ReadLive() {
        (void)this->model->RequestLiveData();
        this->RunUntilIdle();
    }
    // One tick of the program as the panel gives it: a live read, the link moving, then
    // the program, after `ms` more milliseconds.
    void Step(TMillis ms = 150) {
        ReadLive();
        this->clock.Advance(ms);
        program.Process();
    }
    // Steps until the program has finished (or the bound has passed); false on the bound.
    bool RunToEnd(int bound = 2000, TMillis ms = 150) {
        for (int i = 0; i < bound && !program.IsFinished(); ++i) {
            Step(ms);
        }
        ReadLive(); // what the last step queued goes out
        return program.IsFinished();
    }

    // The keys of the boxes shown, in order.
    [[nodiscard]] std::vector<std::string> BoxKeys() const {
        std::vector<std::string> keys;
        for (const auto& box : presenter->boxes) {
            keys.push_back(box.text.substr(0, box.text.find('[')));
        }
        return keys;
    }
    // Frames of one command that reached the controller, whole.
    [[nodiscard]] std::vector<TBytes> Sent(std::uint8_t command) const {
        std::vector<TBytes> frames;
        for (const TBytes& frame : this->sim.Requests()) {
            if (frame.size() > 1 && frame[1] == command) {
                frames.push_back(frame);
            }
        }
        return frames;
    }
    // The data bytes (after the command byte, before the sum) of each such frame.
    [[nodiscard]] std::vector<TBytes> DataOf(std::uint8_t command) const {
        std::vector<TBytes> data;
        for (const TBytes& frame : Sent(command)) {
            data.emplace_back(frame.begin() + 2, frame.end() - 1);
        }
        return data;
    }
    [[nodiscard]] std::size_t SentCount(std::uint8_t command) const { return Sent(command).size(); }

    static constexpr TColor kAbortColour = 0x123456;

    TEngine engine;
    RecordingDialogPresenter* presenter = nullptr;
    TIlxVarkLangTranslator translator;
    RecordingLabel status;
    RecordingLabel info;
    std::shared_ptr<TAVirtualVark> sharedModel;
    TListaInstrukcji_v2 program;
    int aborts = 0;
};

using CalibrationRig = CalibrationRigOn<>;
