#include "WindowNeighbours.h"

#include "TFrameAutoKalibracja.h"
#include "TFrameWskazniki.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TGuiOscyloskop.h"
#include "TGuiWykresMap.h"

#include <memory>
#include <optional>
#include <vector>

namespace {

std::shared_ptr<TOscyloskopCore> ProgramOscilloscope() {
    return GuiLogicOf<TGuiOscyloskop>();
}

} // namespace

void ConnectIndicators(TFrameWskazniki& indicators, TFrameWskaznikiCzasuWtr& injectionTimes) {
    indicators.SetOscilloscope(ProgramOscilloscope);
    injectionTimes.SetOscilloscope(ProgramOscilloscope);
}

void ConnectCalibration(TFrameAutoKalibracja& calibration) {
    calibration.SetMultiplierPointsSource([]() -> std::optional<std::vector<TLibPunktNaLinii*>> {
        if (const std::shared_ptr<TGuiWykresMap>& chart = GuiLogicOf<TGuiWykresMap>()) {
            return chart->GetMultiplierPoints();
        }
        return std::nullopt;
    });
}

void ConnectOscilloscope(TGuiOscyloskop& oscilloscope) {
    oscilloscope.SetRecordingMaps({[](TStrukturaPlikuOscyloskopu& layout) {
                                       if (const std::shared_ptr<TGuiWykresMap> maps = GuiLogicOf<TGuiWykresMap>()) {
                                           maps->ShowMapsFromOscFile(&layout);
                                       }
                                   },
                                   [] {
                                       if (const std::shared_ptr<TGuiWykresMap> maps = GuiLogicOf<TGuiWykresMap>()) {
                                           maps->ShowLiveMaps();
                                       }
                                   },
                                   [](TStrukturaPlikuOscyloskopu& layout) {
                                       if (const std::shared_ptr<TGuiWykresMap> maps = GuiLogicOf<TGuiWykresMap>()) {
                                           maps->SaveMapsToOscFile(&layout);
                                       }
                                   }});
}
