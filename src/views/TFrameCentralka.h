#pragma once

#include "TGuiCentralka.h"
#include "TLogicWindowShell.h"

#include <array>

class QFrame;
class TIlxVarkImage;
class TIlxVarkLabel;
class TShape;

/// The in-car switch panel: five gas-level LEDs, the round fuel LED and the "B/G" button.
class TFrameCentralka : public TLogicWindowShell<TGuiCentralka> {
public:
    explicit TFrameCentralka(QWidget* owner);

    QFrame* Panel1;
    QFrame* PanelCentralki;
    TShape* PrzyciskShape;
    TShape* LedRodzajPaliwa;
    std::array<TIlxVarkImage*, 5> Leds{}; // LED0Rezerwa, LED1 .. LED4
    TIlxVarkLabel* PrzyciskNadrukLabel;

protected:
    /// The panel only draws what it is told; the fuel button writes through its parameter and
    /// the blink runs on its own timer. Unseen it rests, and draws everything anew when seen.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
    void EndRest() override { GetGuiLogic().RedrawAtNextRefresh(); }
    [[nodiscard]] bool CanRestSeen() const override { return GetGuiLogic().CanRestSeen(); }
};
