/*
 * Decides whether a calibration run may begin and builds the sequence of steps it consists of. The
 * check reads the model's parameters, stops at the first failure and tells the user in a dialog
 * box. The fill function only configures steps and appends them in a fixed order; it runs none of
 * them. The two share no state, so calling the check first is up to the caller.
 */
#include "TCalibrationStart.h"

#include "MessageBoxFlags.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCalibrationLabel.h"
#include "TDialogBox.h"
#include "TIKDobranieMnoznikaNaWolnychObrotach.h"
#include "TIKOczekiwanieNaTempReduktora.h"
#include "TIKPoczekaj.h"
#include "TIKPrzelacz.h"
#include "TIKStartKalibracji.h"
#include "TIKUstawCylindryNaGaz.h"
#include "TIKUstawInfoOrazStatus.h"
#include "TIKWyliczenieCzasuWtrysku.h"
#include "TIKZakonczenieKalibracji.h"
#include "TListaInstrukcji_v2.h"
#include "Translate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr double kMinRunningRpm = 50.0;
constexpr double kNoInjection = 0.0001;

// A parameter the model lacks reads as 0.0, so a missing engine speed, ignition state or cylinder
// count fails its check just as a real zero does.
double ValueOf(TAVirtualVark& model, int number) {
    const TAVirtualVarkScalarParam* param = ScalarParamOf(&model, number);
    return param != nullptr ? param->GetValue() : 0.0;
}

void Warn(const char* key) {
    if (auto box = GetDialogBox()) {
        (void)box->Show(TDialogBox::Warning, Translate(key), MB_OK);
    }
}

} // namespace

bool CheckCalibrationPreconditions(TAVirtualVark& model) {
    if (!model.IsConnected()) {
        Warn("801");
        return false;
    }
    if (ValueOf(model, 1030) < kMinRunningRpm || ValueOf(model, 1300) == 0.0) {
        Warn("202_1");
        return false;
    }
    // A count whose code the program does not know reads -1: the run would switch injectors
    // by a guess, so it does not start.
    const double cylinders = std::trunc(ValueOf(model, 102));
    if (cylinders < 1.0) {
        Warn("202_43");
        return false;
    }
    const TAVirtualVarkScalarParam* wankel = ScalarParamOf(&model, 1326);
    const bool rotary = wankel != nullptr && wankel->GetValue() == 1.0;
    // The count is capped because the loop reads parameters 1001 to 1008: with 12 cylinders only
    // the first eight are checked.
    const int last = static_cast<int>(std::min(cylinders, 8.0));
    for (int k = 1; k <= last; ++k) {
        if (rotary && k >= 5) {
            break;
        }
        if (std::fabs(ValueOf(model, 1000 + k)) > kNoInjection) {
            continue;
        }
        // Without a dialog box nobody can accept the missing injection time, so the start is
        // refused. Any answer but No moves on to the next cylinder, so one check can ask several
        // times.
        const std::shared_ptr<TDialogBox> box = GetDialogBox();
        if (!box) {
            return false;
        }
        box->AddIntArg("%s", k);
        if (box->Show(TDialogBox::Warning, Translate("202_42"), MB_YESNO) == IDNO) {
            return false;
        }
    }
    return true;
}

void FillCalibrationProgram(TListaInstrukcji_v2& program, TColor statusColour, bool allInjectorsAtOnce,
                            const std::vector<TLibPunktNaLinii*>& multiplierPoints) {
    // Steps keep their rpm check unless the second argument is false; that holds for the first
    // five, up to and including the 5-second wait.
    const auto add = [&program](std::unique_ptr<TInstrukcja_v2> step, bool rpmLimit = true) {
        if (!rpmLimit) {
            step->DisableRpmCheck();
        }
        program.AddStep(std::move(step));
    };
    add(std::make_unique<TIKStartKalibracji>(statusColour), false);
    add(std::make_unique<TIKPrzelacz>(0), false);
    add(std::make_unique<TIKOczekiwanieNaTempReduktora>(), false);
    add(std::make_unique<TIKUstawInfoOrazStatus>(statusColour, "202_5", kCalibrationYellow, "202_6"), false);
    add(std::make_unique<TIKPoczekaj>(5.0), false);
    add(std::make_unique<TIKPoczekaj>(20.0));
    auto measure = std::make_unique<TIKWyliczenieCzasuWtrysku>();
    measure->SetTimeFactor(1.0);
    measure->SetSpreadOffset(0.0);
    measure->SetFixedValues(0.9, 0.9);
    add(std::move(measure));
    if (!allInjectorsAtOnce) {
        // The masks move injectors to gas in stages: 1 is bit 0 alone, 85 is binary 01010101 (bits
        // 0, 2, 4 and 6), and 255 further down is all eight.
        for (const unsigned char mask : {1, 85}) {
            auto idle = std::make_unique<TIKDobranieMnoznikaNaWolnychObrotach>(mask);
            idle->UseTolerance();
            // The value counts only together with UseTolerance, and makes the accepted hysteresis
            // four times as wide as in the last idle step.
            idle->SetTolerance(4.0);
            add(std::move(idle));
        }
    }
    add(std::make_unique<TIKUstawInfoOrazStatus>(statusColour, "202_9", kCalibrationYellow, "202_10"));
    add(std::make_unique<TIKUstawCylindryNaGaz>(255));
    add(std::make_unique<TIKPrzelacz>(1));
    for (int i = 0; i < 3; ++i) {
        add(std::make_unique<TIKPoczekaj>(10.0));
    }
    auto last = std::make_unique<TIKDobranieMnoznikaNaWolnychObrotach>(255);
    last->SetStableTime(10.0);
    last->SetTimeout(180.0);
    add(std::move(last));
    add(std::make_unique<TIKZakonczenieKalibracji>(multiplierPoints));
}
