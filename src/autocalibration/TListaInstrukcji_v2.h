#pragma once

#include "TListaInstrukcji.h"
#include "TNotifyEventList.h"
#include "TSettingsBeforeCalibration.h"

#include <memory>

class TAVirtualVark;
class TCalibrationLabel;
class TIlxVarkLangTranslator;
class TInstrukcja_v2;

/// The auto-calibration program: a step program that hands its binding (model, translator,
/// labels) to every step, keeps the questions that are asked once per run, and carries the
/// abort event that a step fires when it ends the calibration.
class TListaInstrukcji_v2 : public TListaInstrukcji {
public:
    TListaInstrukcji_v2();
    ~TListaInstrukcji_v2() override;

    /// Appends the step, binds it with the program's values and makes it a step of this
    /// program. An empty pointer is ignored.
    void AddStep(std::unique_ptr<TInstrukcja_v2> step);
    /// Binds every step already added, and every step added later, to these values.
    virtual void Bind(std::shared_ptr<TAVirtualVark> model, TIlxVarkLangTranslator* translator,
                      TCalibrationLabel* statusLabel, TCalibrationLabel* infoLabel);
    /// Deletes the steps; a new run asks each once-per-run question again and holds the
    /// controller's settings anew.
    void Clear() override;

    // Questions asked once per run.
    bool ManifoldPressureAsked = false;
    bool GasPressureAsked = false;
    bool LowRpmAsked = false;
    bool GasTemperatureAsked = false;

    /// The idle step whose multiplier the run stores ran out of time before the injection
    /// time settled: the stored multiplier is a guess the end of the run must not call good.
    bool IdleNeverSettled = false;

    /// What the run may change on the controller, as held before it started; the abort
    /// step puts it back.
    TSettingsBeforeCalibration SettingsBeforeStart;

    /// Fired with a null sender when a step ends the calibration.
    TNotifyEventList OnAbort;

private:
    std::shared_ptr<TAVirtualVark> VirtualVark;
    TIlxVarkLangTranslator* Translator = nullptr;
    TCalibrationLabel* StatusLabel = nullptr;
    TCalibrationLabel* InfoLabel = nullptr;
};
