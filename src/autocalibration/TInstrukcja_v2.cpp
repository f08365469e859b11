/*
 * Holds what the calibration steps share: access to the model, the labels and the dialog box, and
 * a check that a tick can run before the step's own work. Bind must come before Start, since Start
 * looks up the parameters that Execute reads. A failed check goes through EndCalibration, which
 * notifies the list and marks the step done, so derived steps have to test HasEndedCalibration
 * after calling Execute. Questions already asked are remembered in the list, not in the step, so
 * the next step does not ask again.
 */
#include "TInstrukcja_v2.h"

#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCalibrationLabel.h"
#include "TDialogBox.h"
#include "TIlxVarkLangTranslator.h"
#include "TListaInstrukcji_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkScalarParam.h"
#include "Translate.h"

#include <utility>

namespace {

constexpr double kMaxRpm = 1100.0;
constexpr double kMinRunningRpm = 50.0;
constexpr double kLowIdleRpm = 500.0;
constexpr double kMinManifoldPressure = 0.2;
constexpr double kMaxManifoldPressure = 0.6;

} // namespace

TInstrukcja_v2::TInstrukcja_v2() = default;

TInstrukcja_v2::~TInstrukcja_v2() = default;

void TInstrukcja_v2::SetList(TListaInstrukcji_v2* list) {
    List = list;
}

void TInstrukcja_v2::Bind(std::shared_ptr<TAVirtualVark> model, TIlxVarkLangTranslator* translator,
                          TCalibrationLabel* statusLabel, TCalibrationLabel* infoLabel) {
    VirtualVark = std::move(model);
    Vark = ModelAs<TVark_v2>(VirtualVark.get());
    Translator = translator;
    StatusLabel = statusLabel;
    InfoLabel = infoLabel;
}

void TInstrukcja_v2::DisableRpmCheck() {
    RpmCheckEnabled = false;
}

TAVirtualVarkScalarParam* TInstrukcja_v2::LookUp(int number) const {
    return ScalarParamOf(VirtualVark.get(), number);
}

void TInstrukcja_v2::Start() {
    ParRpm = LookUp(Par_Silnik_Obroty);
    ParManifoldPressure = LookUp(Par_CzujnikCisnienia_CisnienieWKolektorze);
    ParIgnition = LookUp(Par_Stacyjka_Przekrecona);
    ParControllerError = LookUp(1311);
    ParInjectorErrors.fill(nullptr);
    ParInjectorErrors[0] = LookUp(Par_Bledy_BladWtryskiwacza);
    for (int i = 1; i <= 8; ++i) {
        // Slot 0 is the summary flag; slots 1 to 8 take parameters 1521 to 1528.
        ParInjectorErrors[static_cast<std::size_t>(i)] = LookUp(1520 + i);
    }
}

void TInstrukcja_v2::Execute() {
    // A parameter the model lacks reads 0: the calibration ends as with an engine at rest.
    const double rpm = ValueOf(ParRpm);
    // DisableRpmCheck lifts only this upper limit; the lower one still applies.
    if (RpmCheckEnabled && rpm > kMaxRpm) {
        (void)ShowBox(TDialogBox::Warning, "202_30", MB_OK);
        EndCalibration();
        return;
    }
    const double ignition = ValueOf(ParIgnition);
    if (rpm < kMinRunningRpm || ignition == 0.0 || ValueOf(ParControllerError) == 1.0) {
        EndCalibration();
        return;
    }
    if (!VirtualVark || !VirtualVark->IsConnected()) {
        EndCalibration();
        return;
    }
    // The parameter is tested for null because a missing one would read 0 through ValueOf and
    // trigger the question.
    if (List != nullptr && !List->ManifoldPressureAsked && ParManifoldPressure != nullptr) {
        const double pressure = ParManifoldPressure->GetValue();
        if (pressure < kMinManifoldPressure || pressure > kMaxManifoldPressure) {
            // Set before the box opens, so a tick during the question cannot ask twice.
            List->ManifoldPressureAsked = true;
            if (!AskYes("202_40", pressure)) {
                EndCalibration();
                return;
            }
        }
    }
    // Speeds from 50 up to, but not including, 500 can get here: 430 asks, 500 does not.
    if (List != nullptr && !List->LowRpmAsked && rpm < kLowIdleRpm && ignition == 1.0) {
        List->LowRpmAsked = true;
        if (!AskYes("202_41", rpm)) {
            EndCalibration();
            return;
        }
    }
    if (ValueOf(ParInjectorErrors[0]) == 1.0) {
        std::string cylinders;
        for (int i = 1; i <= 8; ++i) {
            const TAVirtualVarkScalarParam* flag = ParInjectorErrors[static_cast<std::size_t>(i)];
            if (flag != nullptr && flag->GetValue() == 1.0) {
                cylinders += " " + std::to_string(i);
            }
        }
        // Flags for cylinders 3 and 5 give " 3 5"; the argument has to be in place before ShowBox
        // uses the box.
        if (auto box = GetDialogBox()) {
            box->AddTextArg("%s", cylinders);
        }
        (void)ShowBox(TDialogBox::Warning, "202_42", MB_OK);
        EndCalibration();
    }
}

void TInstrukcja_v2::Finish() {}

void TInstrukcja_v2::ExecuteCheckThenDone() {
    // The qualified name calls the base check directly; a virtual call would come back here from
    // the derived Execute without end.
    TInstrukcja_v2::Execute();
    if (!HasEndedCalibration()) {
        SetDone();
    }
}

void TInstrukcja_v2::EndCalibration() {
    if (EndedCalibration) {
        return;
    }
    // Set before the notification, so a listener that calls back in returns above and OnAbort
    // fires once per step.
    EndedCalibration = true;
    if (List != nullptr) {
        List->OnAbort.Notify(nullptr);
    }
    SetDone();
}

int TInstrukcja_v2::ShowBox(unsigned char type, const std::string& key, int flags) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!box) {
        // With no dialog box a yes/no question counts as no, which makes the check end the
        // calibration.
        return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
    return box->Show(type, Translate(key), flags);
}

bool TInstrukcja_v2::AskYes(const std::string& key, double value) {
    if (auto box = GetDialogBox()) {
        box->AddFloatArg("%s", value);
    }
    return ShowBox(TDialogBox::Question, key, MB_YESNO) != IDNO;
}

std::string TInstrukcja_v2::TranslateLabel(const std::string& key) const {
    return Translator != nullptr ? Translator->Translate(key) : Translate(key);
}

void TInstrukcja_v2::SetStatusText(const std::string& text) {
    if (StatusLabel != nullptr) {
        StatusLabel->SetText(text);
    }
}

void TInstrukcja_v2::SetInfoText(const std::string& text) {
    if (InfoLabel != nullptr) {
        InfoLabel->SetText(text);
    }
}

void TInstrukcja_v2::SetStatusColor(TColor color) {
    if (StatusLabel != nullptr) {
        StatusLabel->SetColor(color);
    }
}

void TInstrukcja_v2::SetInfoColor(TColor color) {
    if (InfoLabel != nullptr) {
        InfoLabel->SetColor(color);
    }
}

void TInstrukcja_v2::SetWithoutTransfer(TAVirtualVarkScalarParam* param, double value) {
    auto* held = dynamic_cast<TVirtualVarkScalarParam*>(param);
    if (held == nullptr) {
        return;
    }
    // The order matters: suppression covers the next transfer, so it must precede SetValue. A
    // parameter of another type keeps its value.
    held->SuppressNextTransfer();
    held->SetValue(value);
}

void TInstrukcja_v2::SetAndSend(TAVirtualVarkScalarParam* param, double value) {
    if (param != nullptr) {
        param->SetValue(value);
    }
}

double TInstrukcja_v2::ValueOf(const TAVirtualVarkScalarParam* param) {
    return param != nullptr ? param->GetValue() : 0.0;
}

void TInstrukcja_v2::SetCylindersOnGas(unsigned char mask) {
    const double cylinders = ValueOf(LookUp(Par_Silnik_IloscCylindrow));
    for (int k = 1; k <= 8; ++k) {
        const bool selected = (mask & (1U << (k - 1))) != 0;
        // Mask 0x0B selects 1, 2 and 4; with three cylinders, 4 gets 0.0. The loop covers all
        // eight numbers, so cylinders left out of the mask are switched off.
        SetAndSend(LookUp(1060 + k), selected && cylinders >= k ? 1.0 : 0.0);
    }
}
