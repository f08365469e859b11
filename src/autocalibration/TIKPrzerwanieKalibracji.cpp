#include "TIKPrzerwanieKalibracji.h"

#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TListaInstrukcji_v2.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkHardParameter.h"

#include <algorithm>
#include <utility>

namespace {


} // namespace

TIKPrzerwanieKalibracji::TIKPrzerwanieKalibracji(TColor colour) : Colour(colour) {}

TIKPrzerwanieKalibracji::~TIKPrzerwanieKalibracji() = default;

void TIKPrzerwanieKalibracji::Start() {
    SetInfoColor(Colour);
    SetStatusText(TranslateLabel("201"));
    SetInfoText("");
    // Without a START of this program (a stand-alone STOP) nothing of a run is held.
    TSettingsBeforeCalibration* held = List != nullptr && List->SettingsBeforeStart.IsHeld() && VirtualVark
                                           ? &List->SettingsBeforeStart
                                           : nullptr;

    // The switches go out with the switch to petrol, in one request.
    if (held != nullptr && held->RestoreCylinders(*VirtualVark)) {
        if (const auto* injector =
                dynamic_cast<TVirtualVarkHardParameter*>(LookUp(Par_Wtrysk_AktywnoscWtrGazowego1))) {
            Await(injector->GetPacket());
        }
    }
    TAVirtualVarkScalarParam* fuel = LookUp(Par_ZaworLPG_Otwarty);
    if (auto* valve = dynamic_cast<TVirtualVarkHardParameter*>(fuel)) {
        Follow(valve->GetPacket());
    }
    SetAndSend(fuel, 0.0);
    // The model's values go back in any case; the controller's only when the run sent it
    // others, since the hysteresis the request also carries is one the controller never
    // reports.
    if (held != nullptr) {
        (void)held->RestoreCalibrationValues(*VirtualVark);
        if (held->WereCalibrationValuesSent() && Vark != nullptr) {
            if (const auto packet = Vark->CalibrationValuesPacket()) {
                Await(packet.get());
                packet->Enqueue();
            }
        }
    }
    // Queued after the write backs, so that the image it answers already holds them.
    if (Vark != nullptr) {
        if (const auto packet = Vark->AbortCalibrationPacket()) {
            Follow(packet.get());
            packet->Enqueue();
        }
    }
    WriteBackCounter.SetInterval(kWriteBackSeconds);
    WriteBackCounter.Start();
}

void TIKPrzerwanieKalibracji::Await(TVirtualVarkTransmissionPacket* packet) {
    if (packet != nullptr) {
        WritesBack.push_back(std::make_unique<TAwaitedRequest>(packet->shared_from_this()));
    }
}

void TIKPrzerwanieKalibracji::Follow(TVirtualVarkTransmissionPacket* packet) {
    if (packet != nullptr) {
        Followed.push_back(std::make_unique<TAwaitedRequest>(packet->shared_from_this()));
    }
}

void TIKPrzerwanieKalibracji::Execute() {
    const bool failed = std::any_of(WritesBack.begin(), WritesBack.end(),
                                    [](const auto& write) { return write->HasFailed(); });
    const bool waiting = std::any_of(WritesBack.begin(), WritesBack.end(),
                                     [](const auto& write) { return write->IsWaiting(); });
    if (failed || (waiting && WriteBackCounter.IsElapsed())) {
        ToldFailure = true;
        (void)ShowBox(TDialogBox::Warning, "202_70", MB_OK);
        SetDone();
    } else if (!waiting) {
        SetDone();
    }
}

void TIKPrzerwanieKalibracji::Finish() {}

bool TIKPrzerwanieKalibracji::HasEveryOutcome() const {
    const auto ended = [](const auto& request) { return !request->IsWaiting(); };
    return std::all_of(WritesBack.begin(), WritesBack.end(), ended) &&
           std::all_of(Followed.begin(), Followed.end(), ended);
}

bool TIKPrzerwanieKalibracji::HasRestored() const {
    const auto confirmed = [](const auto& request) { return request->HasSucceeded(); };
    return IsDone() && std::all_of(WritesBack.begin(), WritesBack.end(), confirmed) &&
           std::all_of(Followed.begin(), Followed.end(), confirmed);
}
