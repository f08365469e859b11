/*
 * Samples a raw reading on each tick, widens a minimum and maximum with it, and recomputes mean
 * and spread from those two ends, so the readings between them have no weight. When the counter
 * runs out, the tick either ends the calibration or marks the step done. Finish alone writes the
 * results to the model and then queues the request, so an aborted measurement stores and sends
 * nothing.
 */
#include "TIKWyliczenieCzasuWtrysku.h"

#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TListaInstrukcji_v2.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkHardParameter.h"

void TIKWyliczenieCzasuWtrysku::SetFixedValues(double cng, double lpg) {
    CngMultiplier = cng;
    LpgMultiplier = lpg;
    FixedMultiplierSet = true;
}

// Scales the mean only; the spread keeps unscaled milliseconds.
void TIKWyliczenieCzasuWtrysku::SetTimeFactor(double factor) {
    TimeFactor = factor;
}

void TIKWyliczenieCzasuWtrysku::SetSpreadOffset(double offset) {
    SpreadOffset = offset;
}

void TIKWyliczenieCzasuWtrysku::Start() {
    TInstrukcja_v2::Start();
    ParInjectionTime = LookUp(Par_Wtrysk_CzasWtrBenz1);
    ParCng = LookUp(221);
    ParCalibrationTime = LookUp(180);
    ParHysteresis = LookUp(183);
    ParMultiplier = LookUp(181);
    StatusText = TranslateLabel("202_7");
    InfoText = TranslateLabel("202_8");
    HasReading = false;
    MinRaw = 0;
    MaxRaw = 0;
    MeasureCounter.SetInterval(kMeasureSeconds);
    MeasureCounter.Start();
}

void TIKWyliczenieCzasuWtrysku::Execute() {
    TInstrukcja_v2::Execute();
    if (HasEndedCalibration()) {
        return;
    }
    SetStatusText(StatusText.GetText());
    SetInfoText(InfoText.GetText());
    // The raw value counts tenths of a millisecond. The range starts from the first reading,
    // so a time above 25.5 ms is measured as it is.
    if (const auto* raw = dynamic_cast<const TVirtualVarkHardParameter*>(ParInjectionTime)) {
        const std::uint32_t reading = raw->GetFirstByte();
        if (!HasReading || reading < MinRaw) {
            MinRaw = reading;
        }
        if (!HasReading || reading > MaxRaw) {
            MaxRaw = reading;
        }
        HasReading = true;
    }
    // Whole milliseconds of half the range, then the offset.
    Spread = static_cast<double>((MaxRaw - MinRaw) / 2 / 10) + SpreadOffset;
    // Both divisions drop the remainder: readings 42 to 67 give 25 / 2 = 12, then 12 / 10 = 1, and
    // the default offset 0.1 makes 1.1 ms. A zero or negative sum becomes 0.1.
    if (Spread < 0.001) {
        Spread = 0.1;
    }
    // For 42 and 67 this is 109 / 2 = 54, so 5.4 ms at factor 1.
    MeanTime = static_cast<double>((MaxRaw + MinRaw) / 2) * 0.1 * TimeFactor;
    if (MeasureCounter.IsElapsed()) {
        if (MeanTime > kLargestMeanTime) {
            (void)ShowBox(TDialogBox::Warning, "202_60", MB_OK);
            EndCalibration();
            return;
        }
        SetDone();
    }
}

void TIKWyliczenieCzasuWtrysku::Finish() {
    TInstrukcja_v2::Finish();
    if (HasEndedCalibration()) {
        return;
    }
    SetWithoutTransfer(ParCalibrationTime, MeanTime);
    SetWithoutTransfer(ParHysteresis, Spread);
    if (FixedMultiplierSet) {
        SetWithoutTransfer(ParMultiplier, ValueOf(ParCng) == 1.0 ? CngMultiplier : LpgMultiplier);
    }
    if (Vark != nullptr) {
        if (const auto packet = Vark->CalibrationValuesPacket()) {
            // Noted before queuing: the abort step sends the old values back to the controller
            // only when this mark is set.
            if (List != nullptr) {
                List->SettingsBeforeStart.NoteCalibrationValuesSent();
            }
            packet->Enqueue();
        }
    }
}
