#include "WindowNeighbours.h"

#include "TFormAutoAdaptacja.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji.h"
#include "TFrameAutoKalibracja.h"
#include "TFrameWskazniki.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TGuiAutoKalibracja.h"
#include "TGuiOscyloskop.h"
#include "TGuiWykresMap.h"

#include <memory>
#include <optional>
#include <vector>

namespace {

std::shared_ptr<TOscyloskopCore> ProgramOscilloscope() {
    return GuiLogicOf<TGuiOscyloskop>();
}

void ShowPetrolMapCollection() {
    if (const std::shared_ptr<TGuiWykresMap>& chart = GuiLogicOf<TGuiWykresMap>()) {
        chart->ShowCollectionState();
    }
}

} // namespace

void ConnectIndicators(TFrameWskazniki& indicators, TFrameWskaznikiCzasuWtr& injectionTimes) {
    indicators.SetOscilloscope(ProgramOscilloscope);
    injectionTimes.SetOscilloscope(ProgramOscilloscope);
}

void ConnectAdaptation(TFormAutoAdaptacja& adaptation) {
    adaptation.SetOscilloscope(ProgramOscilloscope);
    adaptation.GetGuiLogic().SetShowPetrolMapCollection(ShowPetrolMapCollection);
}

void ConnectMapBox(TFormMsgBoxMapaNieZebrana& mapBox) {
    mapBox.SetShowPetrolMapCollection(ShowPetrolMapCollection);
}

void ConnectCalibrationChoice(TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji& choice) {
    choice.SetCalibrationCompletions([]() -> std::shared_ptr<TNotifyEventList> {
        if (const std::shared_ptr<TGuiAutoKalibracja>& calibration = GuiLogicOf<TGuiAutoKalibracja>()) {
            return {calibration, &calibration->OnCalibrationCompleted};
        }
        return nullptr;
    });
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
    oscilloscope.SetRecordingMaps(
        {[](TStrukturaPlikuOscyloskopu& layout) {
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
