/*
 * Start does the work on the model and queues the end request, and Execute then holds the step
 * open until that request has an outcome. The record goes in first, then the request, the cleared
 * maps, the new axes and the multiplier curve. The time axis and the curve are built from
 * parameters 180 and 181, which have to hold the run's results by then. Execute judges the request
 * before the common check, and Finish queues its read-back requests only when the calibration was
 * not ended.
 */
#include "TIKZakonczenieKalibracji.h"

#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCalibrationLabel.h"
#include "TCharakterystykiKalibracyjneWtryskiwaczy.h"
#include "TDialogBox.h"
#include "TKontrolerVark_v4.h"
#include "TLibLinia.h"
#include "TLibPunktNaLinii.h"
#include "TListaInstrukcji_v2.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVark_v4.h"
#include "TVark_v7.h"
#include "TVark_v8.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr TColor kLime = 0x00FF00;
constexpr double kAxisPower = 1.3;
constexpr double kLastTimeAxisPoint = 25.0;
constexpr double kLastRpmAxisPoint = 6000.0;
// Just beyond 2 and 1, so a multiplier of exactly 2.0 or 1.0 raises no notice.
constexpr double kMultiplierTooHigh = 2.001;
constexpr double kMultiplierTooLow = 0.999;

// Points from index 3 rise from the calibration point to the last one, denser near it;
// points 1 to 3 fall back to 0 the same way.
std::vector<double> AxisAround(double centre, double last, std::size_t count) {
    // Index 0 keeps this zero, and count must exceed 4 or the outer span is not positive.
    std::vector<double> axis(count, 0.0);
    const double outer = static_cast<double>(count - 4);
    for (std::size_t i = 3; i < count; ++i) {
        // With centre 5, last 25 and 26 points, outer is 22: index 3 is 5, index 4 is 5 + 20 /
        // 22^1.3, about 5.36, and index 25 is 25.
        axis[i] = centre + std::pow(static_cast<double>(i - 3), kAxisPower) * (last - centre) /
                               std::pow(outer, kAxisPower);
    }
    // The index is unsigned, so the loop stops at 1; a test for >= 0 would never end it. For
    // centre 5 it gives 5, 3.80 and 2.05.
    for (std::size_t i = 3; i >= 1; --i) {
        axis[i] =
            centre - std::pow(static_cast<double>(3 - i), kAxisPower) * centre / std::pow(3.0, kAxisPower);
    }
    return axis;
}

bool RisesStrictly(const std::vector<double>& axis) {
    return std::adjacent_find(axis.begin(), axis.end(), std::greater_equal<>()) == axis.end();
}

} // namespace

TIKZakonczenieKalibracji::TIKZakonczenieKalibracji(std::vector<TLibPunktNaLinii*> multiplierPoints)
    : MultiplierPoints(std::move(multiplierPoints)) {}

TIKZakonczenieKalibracji::~TIKZakonczenieKalibracji() = default;

std::string TIKZakonczenieKalibracji::ResultKey(const TListaInstrukcji_v2* program) {
    return program != nullptr && program->IdleNeverSettled ? "202_20" : "202_19";
}

std::vector<double> TIKZakonczenieKalibracji::InjectionTimeAxis(double t) {
    return AxisAround(t, kLastTimeAxisPoint, 26);
}

std::vector<double> TIKZakonczenieKalibracji::RpmAxis(double n) {
    return AxisAround(n, kLastRpmAxisPoint, 13);
}

void TIKZakonczenieKalibracji::Start() {
    TInstrukcja_v2::Start();
    SetInfoColor(kLime);
    StatusText = TranslateLabel("202_15");
    InfoText = TranslateLabel("202_16");
    SetStatusText(StatusText.GetText());
    SetInfoText(InfoText.GetText());

    WriteCalibrationRecord();
    if (Vark != nullptr) {
        if (const auto packet = Vark->EndCalibrationPacket()) {
            // The request is followed before it is queued, so no outcome can precede the watcher.
            // If there is no packet, EndRequest stays empty and the first tick ends the
            // calibration.
            EndRequest = std::make_unique<TAwaitedRequest>(packet);
            packet->Enqueue();
        }
    }
    ConfirmCounter.SetInterval(kConfirmSeconds);
    ConfirmCounter.Start();
    ClearCorrectionMaps();
    LayCorrectionAxes();
    ReshapeMultiplierCurve();
}

void TIKZakonczenieKalibracji::WriteCalibrationRecord() {
    const double gasPressure = ValueOf(LookUp(1050));
    SetWithoutTransfer(LookUp(Par_Kalibracja_CisnienieRobocze), gasPressure);
    SetWithoutTransfer(LookUp(Par_ZaworLPG_MinimalneCisnienie), gasPressure * 0.6);
    SetWithoutTransfer(LookUp(182), ValueOf(LookUp(1111)));
    SetWithoutTransfer(LookUp(Par_Kalibracja_SterownikSkalibrowany), 1.0);
    if (TAVirtualVarkScalarParam* manifold = LookUp(Par_Kalibracja_CisnienieWKolektorze)) {
        SetWithoutTransfer(manifold, ValueOf(LookUp(Par_CzujnikCisnienia_CisnienieWKolektorze)));
    }
}

void TIKZakonczenieKalibracji::ClearCorrectionMaps() {
    const auto fill = [](TAVirtualVarkScalarParam* param, double value) {
        if (param == nullptr) {
            return;
        }
        for (int i = 0; i < param->GetCount(); ++i) {
            param->SetValueAt(static_cast<unsigned>(i), value);
        }
    };
    fill(LookUp(Par_MapaKorekcjiOdObrotow), 0.0);
    fill(LookUp(Par_MapaKorekcjiOdTemperatury), 0.0);
    // -128 and 0 mark every anchor slot empty, so both curves start flat.
    fill(LookUp(Par_MapaKorekcjiOdTemperatury_PunktyZaczepienia), -128.0);
    fill(LookUp(Par_MapaKorekcjiOdCisnienia), 0.0);
    fill(LookUp(Par_MapaKorekcjiOdCisnienia_PunktyZaczepienia), 0.0);
}

void TIKZakonczenieKalibracji::LayCorrectionAxes() {
    if (LookUp(Par_TabAdrMapyKorekcjiWtr) == nullptr || LookUp(Par_TabAdrMapyKorekcjiObr) == nullptr ||
        ModelAs<TVark_v4>(Vark) == nullptr) {
        return;
    }
    auto* logic = LogicAs<TKontrolerVark_v4>(Vark->GetControllerLogic());
    if (logic == nullptr) {
        return;
    }
    const std::vector<double> time = InjectionTimeAxis(ValueOf(LookUp(180)));
    // Engine speed is read as it is now, while the time is the value the measuring step stored.
    const std::vector<double> rpm = RpmAxis(ValueOf(LookUp(Par_Silnik_Obroty)));
    // A calibration point at an end of an axis gives no columns to lay: the old axes stay.
    if (!RisesStrictly(time) || !RisesStrictly(rpm)) {
        return;
    }
    logic->SetInjectionTimeAxis(time);
    logic->SetRpmAxis(rpm);
}

void TIKZakonczenieKalibracji::ReshapeMultiplierCurve() {
    // ReshapeComputed addresses points 0 to 6, hence at least seven.
    if (MultiplierPoints.size() < 7 || Point(0) == nullptr || Point(0)->GetLineSource() == nullptr) {
        return;
    }
    const double t = ValueOf(LookUp(180));
    const double m = ValueOf(LookUp(181));
    if (ModelAs<TVark_v8>(Vark) != nullptr) {
        const double type = std::trunc(ValueOf(LookUp(Par_Wtrysk_RodzajWtr)));
        const TCharakterystykiKalibracyjneWtryskiwaczy curves;
        // The sign is tested before the cast, because converting a negative double to an unsigned
        // type is undefined.
        if (type >= 0.0 && curves.HasCharacteristic(static_cast<std::uint32_t>(type))) {
            const auto id = static_cast<std::uint32_t>(type);
            if (ReshapeAfterInjectorCurve(curves.GetX(id), curves.GetY(id), t, m)) {
                return;
            }
        }
    }
    ReshapeComputed(t, m);
}

void TIKZakonczenieKalibracji::DetachSupportPoints() {
    for (std::size_t i = 2; i < MultiplierPoints.size(); ++i) {
        Point(i)->Detach();
    }
}

bool TIKZakonczenieKalibracji::ReshapeAfterInjectorCurve(const std::vector<double>& x,
                                                         const std::vector<double>& y, double t, double m) {
    const std::size_t n = std::min(x.size(), y.size());
    // The curve takes points 0 to n - 1 and the calibration time takes point n, so ten curve
    // points need eleven here.
    if (n < 2 || MultiplierPoints.size() < n + 1) {
        return false;
    }
    DetachSupportPoints();
    const auto place = [&](double f) {
        const auto height = [f](double value) { return std::clamp(value * f, 0.0, kLargestMultiplier); };
        (void)Point(0)->MoveTo(x[0]);
        Point(0)->SetY(height(y[0]));
        (void)Point(1)->MoveTo(x[n - 1]);
        Point(1)->SetY(height(y[n - 1]));
        // Ends first, inner points after: with n = 4, points 0, 1, 2 and 3 take x[0], x[3], x[1]
        // and x[2].
        for (std::size_t i = 0; i + 2 < n; ++i) {
            (void)Point(i + 2)->MoveTo(x[i + 1]);
            Point(i + 2)->SetY(height(y[i + 1]));
        }
    };
    // The first pass is unscaled, only so that the line can be read at t; the second pass scales
    // it.
    place(1.0);
    const TLibLinia& line = *Point(0)->GetLineSource();
    const int node = std::clamp(line.XToIndex(t), 0, static_cast<int>(line.GetCount()) - 1);
    const double v = line.GetValue(static_cast<unsigned>(node));
    // A height of zero has no factor that would lift it to m.
    if (v <= 0.0) {
        return false;
    }
    // With v = 1.6 and m = 1.2 the factor is 0.75, so the curve passes through about 1.2 at t and
    // a height of 2.0 becomes 1.5. Heights beyond 2.55 are cut.
    place(m / v);
    (void)Point(n)->MoveTo(t);
    return true;
}

void TIKZakonczenieKalibracji::ReshapeComputed(double t, double m) {
    // The calibration time holds at most 25.5 ms, so the divisor is at least 74.5.
    const double s = m / (100.0 - t);
    Point(0)->SetY(m);
    // The line falls from m at t as if to reach 0 at 100 ms: t = 5 and m = 1.3 give s = 0.0137 and
    // about 1.02 at the right end.
    Point(1)->SetY(m - (25.5 - t) * s);
    DetachSupportPoints();
    (void)Point(2)->MoveTo(t);
    // The points after this one get only an x: for t = 5 they are sent to about 6.65, 9.95, 13.25
    // and 16.55.
    Point(2)->SetY(m);
    (void)Point(3)->MoveTo(Point(2)->GetX() + 0.33 * t);
    (void)Point(4)->MoveTo(Point(3)->GetX() + 0.66 * t);
    (void)Point(5)->MoveTo(Point(4)->GetX() + 0.66 * t);
    (void)Point(6)->MoveTo(Point(5)->GetX() + 0.66 * t);
}

void TIKZakonczenieKalibracji::Execute() {
    // Without the controller's word on command 2 the calibration is not stored: a lost link
    // is told here rather than ended silently by the common check.
    const bool connected = VirtualVark && VirtualVark->IsConnected();
    // The link and the time limit matter only while the answer is outstanding. Once it is
    // confirmed, a lost link is left to the common check, which ends without a box.
    if (!EndRequest || EndRequest->HasFailed() ||
        (EndRequest->IsWaiting() && (!connected || ConfirmCounter.IsElapsed()))) {
        (void)ShowBox(TDialogBox::Warning, "801", MB_OK);
        EndCalibration();
        return;
    }
    TInstrukcja_v2::Execute();
    if (HasEndedCalibration() || EndRequest->IsWaiting()) {
        return;
    }
    // Marked done before the boxes open, so a tick that arrives while one is shown does not run
    // Execute again.
    SetDone();
    const double m = ValueOf(LookUp(181));
    if (m > kMultiplierTooHigh) {
        (void)ShowBox(TDialogBox::Information, "202_17", MB_OK);
    }
    if (m < kMultiplierTooLow) {
        (void)ShowBox(TDialogBox::Information, "202_18", MB_OK);
    }
    // A multiplier taken at an idle step's time-out is kept, but not passed off as a good one.
    const bool doubtful = List != nullptr && List->IdleNeverSettled;
    (void)ShowBox(doubtful ? TDialogBox::Warning : TDialogBox::Information, ResultKey(List), MB_OK);
}

void TIKZakonczenieKalibracji::Finish() {
    TInstrukcja_v2::Finish();
    // An abort also marks the step done, so Finish can still follow it.
    if (HasEndedCalibration()) {
        return;
    }
    // What the calibration changed on the controller's side is read back.
    if (const auto* v8 = ModelAs<TVark_v8>(Vark)) {
        if (const auto packet = v8->GetRequestV8(113)) {
            packet->Enqueue();
        }
    }
    if (const auto* v7 = ModelAs<TVark_v7>(Vark)) {
        if (const auto packet = v7->GetRequestV7({94, std::nullopt})) {
            packet->Enqueue();
        }
    }
}
