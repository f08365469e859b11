#pragma once

#include "Clock.h"
#include "TGuiLogic.h"
#include "TOscilloscopeSource.h"

#include <QPalette>

#include <array>
#include <cstdint>
#include <memory>

class TAVirtualVarkScalarParam;
class TIlxVarkGroupBox;
class TIlxVarkImageSwitch;
class TIlxVarkPanel;

/// The gas-injector switches of the indicators column: one column per cylinder of the engine
/// (none while bound to the recording the oscilloscope shows), and every 700 ms the group may flash the
/// state of the injector heater (bold red) or of the reducer's pressure emptying (bold blue).
class TGuiPrzelacznikiWtryskiwaczy : public TGuiLogic {
public:
    static constexpr int kCylinders = 8;
    static constexpr int kHeaterWorking = 225;
    static constexpr int kPressureEmptying = 1340;
    static constexpr int kBlinkMs = 700;
    static constexpr std::uint32_t kHeaterColor = 255;        // red
    static constexpr std::uint32_t kEmptyingColor = 16711680; // blue

    /// What the group shows: 0 normal, 1 heater, 2 emptying.
    enum TDisplay : std::uint8_t { Normal, Heater, Emptying };

    TGuiPrzelacznikiWtryskiwaczy();
    ~TGuiPrzelacznikiWtryskiwaczy() override;
    TGuiPrzelacznikiWtryskiwaczy(const TGuiPrzelacznikiWtryskiwaczy&) = delete;
    TGuiPrzelacznikiWtryskiwaczy& operator=(const TGuiPrzelacznikiWtryskiwaczy&) = delete;

    /// Called once by the indicators frame's constructor. The pattern switches only carry
    /// pictures: value 1 and 2 of `heaterPattern` the normal and the heater picture, value 2 of
    /// `emptyingPattern` the emptying picture.
    void SetControls(TIlxVarkGroupBox* group, const std::array<TIlxVarkPanel*, kCylinders>& columns,
                     const std::array<TIlxVarkImageSwitch*, kCylinders>& switches,
                     TIlxVarkImageSwitch* heaterPattern, TIlxVarkImageSwitch* emptyingPattern);

    /// The oscilloscope whose recording the switches may be bound to.
    void SetOscilloscope(TOscilloscopeSource source) { oscilloscope_ = std::move(source); }
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    /// The blink tick when its period is over, then the columns when the cylinder count
    /// changed.
    void Process() override;

    void UpdateVisibility();
    void UpdatePictures();
    void OnBlinkTimer();

    [[nodiscard]] TDisplay GetDisplay() const { return display_; }
    /// Nothing blinks, and the heater and the emptying are off: a further refresh would do
    /// nothing until one of the three parameters reports a counted change.
    [[nodiscard]] bool CanRestSeen() const;

private:
    [[nodiscard]] static bool IsOn(const TAVirtualVarkScalarParam* param);

    TDisplay display_ = Normal;
    // Blinking starts with the first model; its period counts from the last tick.
    bool blinking_ = false;
    TMillis lastBlink_ = 0;
    TAVirtualVarkScalarParam* heater_ = nullptr;
    TAVirtualVarkScalarParam* emptying_ = nullptr;
    TAVirtualVarkScalarParam* cylinders_ = nullptr;
    TIlxVarkGroupBox* group_ = nullptr;
    QPalette groupPalette_;
    std::array<TIlxVarkPanel*, kCylinders> columns_{};
    std::array<TIlxVarkImageSwitch*, kCylinders> switches_{};
    TIlxVarkImageSwitch* heaterPattern_ = nullptr;
    TIlxVarkImageSwitch* emptyingPattern_ = nullptr;
    TOscilloscopeSource oscilloscope_;
};
