/*
 * Keeps one binding for the whole program and passes it to the steps, whichever comes first, the
 * binding or the step. A step is bound before the base list takes it over, so no phase runs on an
 * unbound step. Clearing resets what belongs to one run, while the binding and the OnAbort
 * handlers stay.
 */
#include "TListaInstrukcji_v2.h"

#include "TAVirtualVark.h"
#include "TInstrukcja_v2.h"

#include <utility>

TListaInstrukcji_v2::TListaInstrukcji_v2() = default;

TListaInstrukcji_v2::~TListaInstrukcji_v2() = default;

void TListaInstrukcji_v2::AddStep(std::unique_ptr<TInstrukcja_v2> step) {
    if (!step) {
        return;
    }
    step->Bind(VirtualVark, Translator, StatusLabel, InfoLabel);
    step->SetList(this);
    TListaInstrukcji::AddStep(std::move(step));
}

void TListaInstrukcji_v2::Bind(std::shared_ptr<TAVirtualVark> model, TIlxVarkLangTranslator* translator,
                               TCalibrationLabel* statusLabel, TCalibrationLabel* infoLabel) {
    for (unsigned i = 0; i < GetStepCount(); ++i) {
        // A step that is not a TInstrukcja_v2 has nothing to bind and is passed over.
        if (auto* step = dynamic_cast<TInstrukcja_v2*>(GetStep(i))) {
            step->Bind(model, translator, statusLabel, infoLabel);
            step->SetList(this);
        }
    }
    // Moved only after the loop, because each step is handed the same pointer first.
    VirtualVark = std::move(model);
    Translator = translator;
    StatusLabel = statusLabel;
    InfoLabel = infoLabel;
}

void TListaInstrukcji_v2::Clear() {
    TListaInstrukcji::Clear();
    ManifoldPressureAsked = false;
    GasPressureAsked = false;
    LowRpmAsked = false;
    GasTemperatureAsked = false;
    IdleNeverSettled = false;
    SettingsBeforeStart.Clear();
}
