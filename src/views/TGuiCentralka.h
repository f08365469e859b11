#pragma once

#include "TGuiLogic.h"
#include "TLiveValueWatch.h"

#include <QTimer>

#include <array>
#include <functional>
#include <utility>

class QObject;
class TAVirtualVarkScalarParam;
class TIlxVarkImage;
class TIlxVarkLabel;
class TShape;

/// The logic of the in-car switch panel: the fuel LED (dark on petrol, green on gas,
/// blinking while the controller waits to change over to gas), the gas-level LEDs' pattern,
/// the "B/G" button that asks the controller to change the fuel, and the LEDs that open the
/// LED-threshold window.
class TGuiCentralka : public TGuiLogic {
public:
    static constexpr int kAutomatic = 1312;
    static constexpr int kBlinkMs = 500;
    static constexpr std::uint32_t kDark = 0;
    static constexpr std::uint32_t kGreen = 32768;
    /// The LEDs' switch values: the level shown, or the fixed pattern of a car not on gas.
    static constexpr std::array<double, 5> kLevelSwitchValues = {0.5, 0.5, 1.5, 2.5, 3.5};
    static constexpr std::array<double, 5> kFixedSwitchValues = {-99, 99, 99, 99, 99};
    /// Every LED dark: no current state of the car since the link was lost.
    static constexpr std::array<double, 5> kNoStateSwitchValues = {99, 99, 99, 99, 99};

    TGuiCentralka();
    TGuiCentralka(const TGuiCentralka&) = delete;
    TGuiCentralka& operator=(const TGuiCentralka&) = delete;

    /// Called once by the frame's constructor; LEDs from the reserve up.
    void SetControls(const std::array<TIlxVarkImage*, 5>& leds, TShape* fuelLed, TShape* button,
                     TIlxVarkLabel* buttonLabel);

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    /// Follows the ignition, the valve and the automatic change-over when one of them changed;
    /// from a lost link until the next live answer every LED is dark.
    void Process() override;

    /// The next refresh draws the LEDs from the current values, changed or not: for a panel
    /// whose refreshes were left out while nobody saw it.
    void RedrawAtNextRefresh() { redraw_ = true; }

    void OnBlinkTimer();
    /// Asks the controller for the other fuel.
    void OnFuelButtonMouseDown();
    /// What a LED click opens: the LED-threshold window, handed over by the main window.
    void SetShowLedWindow(std::function<void()> show) { showLedWindow_ = std::move(show); }
    /// Shows the LED-threshold window without blocking.
    void OnLedClick();

    [[nodiscard]] bool IsBlinking() const { return blinkTimer_.isActive(); }
    /// A further refresh would draw nothing until a counted change or the link's coming or
    /// going: the blink runs on its own timer.
    [[nodiscard]] bool CanRestSeen() const;

private:
    void ShowNoState();

    std::function<void()> showLedWindow_;
    void SetSwitchValues(const std::array<double, 5>& switchValues);

    TLiveValueWatch live_;
    bool initialized_ = false;
    bool redraw_ = false;
    TAVirtualVarkScalarParam* ignition_ = nullptr;
    TAVirtualVarkScalarParam* valve_ = nullptr;
    TAVirtualVarkScalarParam* automatic_ = nullptr;
    QTimer blinkTimer_;
    std::array<TIlxVarkImage*, 5> leds_{};
    TShape* fuelLed_ = nullptr;
    TShape* button_ = nullptr;
    TIlxVarkLabel* buttonLabel_ = nullptr;
};
