#include "WindowNeighbours.h"

#include "TFormAutoAdaptacja.h"
#include "TFormInfoOSter.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji.h"
#include "TFormOscyloskopSearch.h"
#include "TFrameAutoKalibracja.h"
#include "TFrameCentralka.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TFrameTabParametryZemo.h"
#include "TFrameWskazniki.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TGuiAutoKalibracja.h"
#include "TGuiOscyloskop.h"
#include "TGuiUstawienieLED.h"
#include "TGuiWykresMap.h"
#include "TProgramWindow.h"

#include <QWidget>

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

void ShowLedWindow() {
    if (const std::shared_ptr<TGuiUstawienieLED>& window = GuiLogicOf<TGuiUstawienieLED>()) {
        window->ShowWindow();
    }
}

} // namespace

void ConnectIndicators(TFrameWskazniki& indicators, TFrameWskaznikiCzasuWtr& injectionTimes) {
    injectionTimes.HandControlsTo(indicators.GetGuiLogic());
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

void ConnectControllerInfo(TFormInfoOSter& info) {
    info.SetShowServiceInterval([] {
        if (TProgramWindow* serviceInterval = FindProgramWindow("TFormUstawCzas")) {
            (void)serviceInterval->ShowModal();
        }
    });
}

void ConnectParameters(TFrameTabParametryZemo& parameters) {
    parameters.GetGuiLogic().SetShowLedWindow(ShowLedWindow);
    parameters.GetGuiLogic().SetShowInjectorCorrections([] {
        if (QWidget* corrections = FindProgramWidget("TFormKorekcjeWtr")) {
            corrections->show();
            corrections->raise();
        }
    });
}

void ConnectInCarPanel(TFrameCentralka& panel) {
    panel.GetGuiLogic().SetShowLedWindow(ShowLedWindow);
}

void ConnectRpmCorrection(TFrameKorekcjaOdObrotow& rpm) {
    rpm.GetGuiLogic().SetCorrectionMap([]() -> std::shared_ptr<TEditableMap_v2> {
        if (const std::shared_ptr<TGuiWykresMap>& chart = GuiLogicOf<TGuiWykresMap>()) {
            return {chart, chart->GetEditableMap()};
        }
        return nullptr;
    });
}

void ConnectOscilloscope(TGuiOscyloskop& oscilloscope) {
    // Asked on every refresh: found by name once, and again only when a window came or went.
    oscilloscope.SetSearchWindow([search = std::make_shared<TProgramWindowByName>("TFormOscyloskopSearch")] {
        return dynamic_cast<TFormOscyloskopSearch*>(search->Get());
    });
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

void ConnectOscilloscopeSearch(TFormOscyloskopSearch& search) {
    search.SetOscilloscope(ProgramOscilloscope);
}
