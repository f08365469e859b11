#pragma once

#include "TColorHls.h"
#include "TInstrukcja.h"

#include <array>
#include <memory>
#include <string>

class TAVirtualVark;
class TAVirtualVarkScalarParam;
class TCalibrationLabel;
class TIlxVarkLangTranslator;
class TListaInstrukcji_v2;
class TVark_v2;

/// The base of every auto-calibration step. It binds the step to the controller model, the
/// panel's translator and its two labels, and runs the common check on every tick: the
/// calibration ends when the engine revs too high, is not running, the controller reports
/// an error, the link is lost or an injector fails; a doubtful manifold pressure and a low
/// idle speed are asked about once per run.
///
/// Ending the calibration fires the program's `OnAbort` and marks the step done; the panel
/// answers by running the abort step. Derived steps call the base phases first and, after
/// the base `Execute`, do nothing more in a tick in which the calibration was ended.
class TInstrukcja_v2 : public TInstrukcja {
public:
    TInstrukcja_v2();
    ~TInstrukcja_v2() override;

    /// Looks up the parameters of the common check.
    void Start() override;
    /// The common check.
    void Execute() override;
    void Finish() override;

    virtual void SetList(TListaInstrukcji_v2* list);
    /// Stores the four; the model is also kept as a generation-2 model when it is one.
    virtual void Bind(std::shared_ptr<TAVirtualVark> model, TIlxVarkLangTranslator* translator,
                      TCalibrationLabel* statusLabel, TCalibrationLabel* infoLabel);
    /// The engine-speed limit of the common check no longer applies.
    virtual void DisableRpmCheck();

    /// This step has ended the calibration.
    [[nodiscard]] bool HasEndedCalibration() const { return EndedCalibration; }

protected:
    /// The common check; the step is done when it let the tick pass.
    void ExecuteCheckThenDone();
    /// Ends the calibration: fires the program's `OnAbort`, then marks the step done. Only
    /// the first call of a step counts.
    void EndCalibration();
    /// A box of the global dialog box with a translated text key; without a dialog box a
    /// question counts as answered No.
    int ShowBox(unsigned char type, const std::string& key, int flags);
    /// A Yes/No question with the value in place of "%s"; false when answered No (or when
    /// there is no dialog box to ask with).
    [[nodiscard]] bool AskYes(const std::string& key, double value);
    /// The text of a key through the bound translator (the program's translation without one).
    [[nodiscard]] std::string TranslateLabel(const std::string& key) const;
    void SetStatusText(const std::string& text);
    void SetInfoText(const std::string& text);
    void SetStatusColor(TColor color);
    void SetInfoColor(TColor color);
    /// The model's scalar parameter of the number; null when it has none.
    [[nodiscard]] TAVirtualVarkScalarParam* LookUp(int number) const;
    /// Stores the value in the model without sending it: the calibration request that
    /// carries the parameter takes it to the controller. A parameter that cannot hold a
    /// value back is left alone rather than written on its own.
    static void SetWithoutTransfer(TAVirtualVarkScalarParam* param, double value);
    /// Sets one value and sends it; nothing for a missing parameter.
    static void SetAndSend(TAVirtualVarkScalarParam* param, double value);
    /// Value 0 of the parameter; 0 for a missing one.
    [[nodiscard]] static double ValueOf(const TAVirtualVarkScalarParam* param);
    /// Switches the gas injector of cylinder k on when the mask's bit k - 1 selects it and the
    /// engine has at least k cylinders, off otherwise; all eight are written.
    void SetCylindersOnGas(unsigned char mask);

    TListaInstrukcji_v2* List = nullptr;
    std::shared_ptr<TAVirtualVark> VirtualVark;
    TVark_v2* Vark = nullptr;
    TIlxVarkLangTranslator* Translator = nullptr;
    TCalibrationLabel* StatusLabel = nullptr;
    TCalibrationLabel* InfoLabel = nullptr;
    bool RpmCheckEnabled = true;

    TAVirtualVarkScalarParam* ParRpm = nullptr;
    TAVirtualVarkScalarParam* ParManifoldPressure = nullptr;
    TAVirtualVarkScalarParam* ParIgnition = nullptr;
    TAVirtualVarkScalarParam* ParControllerError = nullptr;
    /// [0] some injector failed, [1..8] injector 1..8 failed.
    std::array<TAVirtualVarkScalarParam*, 9> ParInjectorErrors{};

private:
    bool EndedCalibration = false;
};
