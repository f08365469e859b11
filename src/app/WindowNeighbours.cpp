/*
 * Wires the program's windows to each other through callbacks, so that none has to hold a pointer
 * to its neighbour. The callbacks look the neighbour up when they are called, not when they are
 * connected, so it may be built later. When it is not found, they do nothing or return null or no
 * value. ConnectIndicators also joins two windows directly and therefore needs both of them at
 * once.
 */
#include "WindowNeighbours.h"

#include "TFormAutoAdaptacja.h"
#include "TFormBledyOBD.h"
#include "TFormInfoOSter.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji.h"
#include "TFormOscyloskopSearch.h"
#include "TFrameAutoKalibracja.h"
#include "TFrameCentralka.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TFrameRejestrator.h"
#include "TFrameTabParametryZemo.h"
#include "TFrameWskazniki.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TFrameWykresMap.h"
#include "TGuiAktualizacjaRejestratora.h"
#include "TGuiAutoKalibracja.h"
#include "TGuiOscyloskop.h"
#include "TGuiUstawienieLED.h"
#include "TGuiWykresMap.h"
#include "TProgramWindow.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Handed on as a function rather than as a pointer, so each asker gets the oscilloscope there is
// at that moment, or null.
std::shared_ptr<TOscyloskopCore> ProgramOscilloscope() {
    return GuiLogicOf<TGuiOscyloskop>();
}

void ShowPetrolMapCollection() {
    if (const std::shared_ptr<TGuiWykresMap>& chart = GuiLogicOf<TGuiWykresMap>()) {
        chart->ShowCollectionState();
    }
}

// The named windows are looked up by name when asked for: one whose building still waits is
// built then, and a program without it skips the step.
void HandLanguage(const char* window, const std::string& path) {
    if (TProgramWindow* found = FindProgramWindow(window)) {
        found->SetLanguageFileName(path);
    }
}

// Showing a window that is already visible does not bring it forward, hence the raise.
void ShowAndRaise(const char* window) {
    if (QWidget* found = FindProgramWidget(window)) {
        found->show();
        found->raise();
    }
}

void ShowModally(const char* window) {
    if (TProgramWindow* found = FindProgramWindow(window)) {
        (void)found->ShowModal();
    }
}

TFormMsgBoxMapaNieZebrana* MapBox() {
    // The cast of null is null, so a box that is not found and a window of another class both end
    // in the callers' single test.
    return dynamic_cast<TFormMsgBoxMapaNieZebrana*>(FindProgramWindow("TFormMsgBoxMapaNieZebrana"));
}

void ShowTextInMapBox(const std::string& text) {
    if (TFormMsgBoxMapaNieZebrana* box = MapBox()) {
        box->ShowText(text);
    }
}

void ShowPetrolMapStateInMapBox() {
    if (TFormMsgBoxMapaNieZebrana* box = MapBox()) {
        box->ShowPetrolMapState();
    }
}

void ShowLedWindow() {
    if (const std::shared_ptr<TGuiUstawienieLED>& window = GuiLogicOf<TGuiUstawienieLED>()) {
        window->ShowWindow();
    }
}

} // namespace

void ConnectIndicators(TFrameWskazniki& indicators, TFrameWskaznikiCzasuWtr& injectionTimes) {
    // Done now and not in a callback: the controls go straight to the logic of the indicators.
    injectionTimes.HandControlsTo(indicators.GetGuiLogic());
    indicators.SetOscilloscope(ProgramOscilloscope);
    injectionTimes.SetOscilloscope(ProgramOscilloscope);
}

void ConnectAdaptation(TFormAutoAdaptacja& adaptation) {
    adaptation.SetOscilloscope(ProgramOscilloscope);
    adaptation.GetGuiLogic().SetShowPetrolMapCollection(ShowPetrolMapCollection);
    adaptation.SetTroubleCodeWindow({[](const std::string& path) { HandLanguage("TFormBledyOBD", path); },
                                     [] { ShowAndRaise("TFormBledyOBD"); }});
    adaptation.GetGuiLogic().SetMapBox({ShowTextInMapBox, ShowPetrolMapStateInMapBox});
}

// The freeze frame window is opened modally, unlike the trouble code window, which is shown and
// raised beside the others.
void ConnectTroubleCodes(TFormBledyOBD& codes) {
    codes.SetFreezeFrameWindow({[](const std::string& path) { HandLanguage("TFormRamkaZamrozona", path); },
                                [] { ShowModally("TFormRamkaZamrozona"); }});
}

void ConnectMapBox(TFormMsgBoxMapaNieZebrana& mapBox) {
    mapBox.SetShowPetrolMapCollection(ShowPetrolMapCollection);
}

void ConnectCalibrationChoice(TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji& choice) {
    choice.SetCalibrationCompletions([]() -> std::shared_ptr<TNotifyEventList> {
        if (const std::shared_ptr<TGuiAutoKalibracja>& calibration = GuiLogicOf<TGuiAutoKalibracja>()) {
            // The pointer aims at a member but shares ownership of the whole calibration logic, so
            // the event list stays alive while the caller holds it.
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
        // No value means there is no map chart, which the caller can tell from a chart whose list
        // of points is empty.
        return std::nullopt;
    });
}

void ConnectControllerInfo(TFormInfoOSter& info) {
    info.SetShowServiceInterval([] { ShowModally("TFormUstawCzas"); });
}

void ConnectParameters(TFrameTabParametryZemo& parameters) {
    parameters.GetGuiLogic().SetShowLedWindow(ShowLedWindow);
    parameters.GetGuiLogic().SetShowInjectorCorrections([] { ShowAndRaise("TFormKorekcjeWtr"); });
}

void ConnectInCarPanel(TFrameCentralka& panel) {
    panel.GetGuiLogic().SetShowLedWindow(ShowLedWindow);
}

void ConnectRpmCorrection(TFrameKorekcjaOdObrotow& rpm) {
    rpm.GetGuiLogic().SetCorrectionMap([]() -> std::shared_ptr<TEditableMap_v2> {
        if (const std::shared_ptr<TGuiWykresMap>& chart = GuiLogicOf<TGuiWykresMap>()) {
            // Shares ownership of the chart's logic while pointing at its map, so the logic
            // outlives the use of the map. The result tests as null when the map pointer itself is
            // null.
            return {chart, chart->GetEditableMap()};
        }
        return nullptr;
    });
}

void ConnectRecorder(TFrameRejestrator& recorder) {
    recorder.SetShowUpdateWindow([] {
        if (const std::shared_ptr<TGuiAktualizacjaRejestratora>& update =
                GuiLogicOf<TGuiAktualizacjaRejestratora>()) {
            update->ShowWindow();
        }
    });
}

// The search lookup sits in a shared pointer so that copies of the callback use the same
// remembered window. Without a map chart, the layout handed over for recording is left as it came.
void ConnectOscilloscope(TGuiOscyloskop& oscilloscope) {
    // Asked on every refresh: found by name once, and again only when a window came or went.
    oscilloscope.SetSearchWindow([search = std::make_shared<TProgramWindowByName>("TFormOscyloskopSearch")] {
        return dynamic_cast<TFormOscyloskopSearch*>(search->Get());
    });
    oscilloscope.SetMapsToRecord([](TStrukturaPlikuOscyloskopu& layout) {
        if (const std::shared_ptr<TGuiWykresMap> maps = GuiLogicOf<TGuiWykresMap>()) {
            maps->SaveMapsToOscFile(&layout);
        }
    });
}

void ConnectMapChart(TFrameWykresMap& chart) {
    chart.GetGuiLogic().SetShownRecordingMaps([]() -> const TRecordingMaps* {
        const std::shared_ptr<TOscyloskopCore> oscilloscope = ProgramOscilloscope();
        // The returned pointer owns nothing, and the local hold on the oscilloscope ends here: it
        // may be used only while the maps exist elsewhere.
        return oscilloscope != nullptr ? oscilloscope->GetShownMaps() : nullptr;
    });
}

// The way back from the search window to the oscilloscope, whose own way to the search window is
// set in ConnectOscilloscope. This one too is a lookup, so connecting them does not make the
// search window's callback own the oscilloscope.
void ConnectOscilloscopeSearch(TFormOscyloskopSearch& search) {
    search.SetOscilloscope(ProgramOscilloscope);
}
