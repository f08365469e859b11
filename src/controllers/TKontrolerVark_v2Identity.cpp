// The hardware variant and the texts that describe the connected controller.

#include "TKontrolerVark_v2.h"

#include "ParamNumbers.h"
#include "ProgramLocale.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkInternalParam.h"

#include <QTime>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Lies outside the 0 to 6 that GetVariantOfIdentity can return, so a forced offline variant cannot
// be mistaken for one derived from an identity.
constexpr std::uint8_t kOfflineVariant = 7;

// Rounds halves away from zero, so a decoded 6.9999 is printed as 7 where a plain cast would give
// 6.
std::int32_t Nearest(double value) {
    return static_cast<std::int32_t>(std::lround(value));
}

} // namespace

void TKontrolerVark_v2::NotifyIdentityChanged() {
    OnIdentityChanged.Fire();
}

// The controller type is decided first and the model within it; the cylinder capability plays no
// part. Type 0 with model 1 and board 11 gives 2, type 1 with model 6 gives 6, and a pair not
// listed gives 0.
std::uint8_t TKontrolerVark_v2::GetVariantOfIdentity(const THardwareIdentityRecord& record) {
    const std::int32_t model = record.controllerModel;
    switch (record.controllerType) {
    case 0:
        switch (model) {
        case 1:
            // Model 1 alone depends on the board, with both ends included: boards 9 and 12 give 2,
            // boards 8 and 13 give 1.
            return record.boardVersion >= 9 && record.boardVersion <= 12 ? 2 : 1;
        case 2:
            return 1;
        case 3:
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
        case 7:
            return 6;
        case 8:
            return 5;
        default:
            return 0;
        }
    case 1:
        return model == 6 || model == 7 ? 6 : 0;
    default:
        return 0;
    }
}

// The forced flag wins over whatever the parameters hold. Otherwise the variant is worked out
// again on each call, so it follows a changed identity without a stored copy to update.
std::uint8_t TKontrolerVark_v2::GetHardwareVariant() {
    if (forcedOffline_) {
        return kOfflineVariant;
    }
    THardwareIdentityRecord record;
    record.controllerModel = static_cast<std::int32_t>(DecodedValue(45));
    record.controllerType = static_cast<std::int32_t>(DecodedValue(46));
    record.boardVersion = static_cast<std::int32_t>(DecodedValue(47));
    record.cylinderCapability = static_cast<std::int32_t>(DecodedValue(48));
    return GetVariantOfIdentity(record);
}

// Does nothing while connected, so a file's hardware cannot replace that of a real controller.
// LoadSettings calls it offline both before the identity check and after the factory reset.
void TKontrolerVark_v2::ApplyIdentityRecord(const THardwareIdentityRecord& record) {
    if (model_ == nullptr || model_->IsConnected()) {
        return;
    }
    SetIfPresent(30, record.controllerModel);
    // Model, type and board are held twice: 30 to 32 feed the firmware text, 45 to 47 feed
    // GetHardwareVariant. Both sets must change together or the text and the variant would
    // disagree.
    SetIfPresent(45, record.controllerModel);
    SetIfPresent(31, record.controllerType);
    SetIfPresent(46, record.controllerType);
    SetIfPresent(32, record.boardVersion);
    SetIfPresent(47, record.boardVersion);
    SetIfPresent(48, record.cylinderCapability);
    NotifyIdentityChanged();
}

void TKontrolerVark_v2::ForceOfflineVariant() {
    if (model_ == nullptr || model_->IsConnected()) {
        return;
    }
    // Set before the invalidation and the event, so a handler that asks for the variant already
    // gets 7.
    forcedOffline_ = true;
    InvalidateDerivedValues();
    NotifyIdentityChanged();
}

bool TKontrolerVark_v2::IsLegacyVariant() {
    const std::uint8_t v = GetHardwareVariant();
    return v == 2 || v == 3 || v == 6;
}

// The legacy set plus the forced offline variant 7, which therefore keeps the feature parameters
// in AdaptParameterSet although it has no display name.
bool TKontrolerVark_v2::HasVariantFeature() {
    const std::uint8_t v = GetHardwareVariant();
    return v == 2 || v == 3 || v == 6 || v == 7;
}

bool TKontrolerVark_v2::HasRpmCorrection() {
    return HasVariantFeature();
}

bool TKontrolerVark_v2::HasTemperatureCorrection() {
    return HasVariantFeature();
}

bool TKontrolerVark_v2::HasPressureCorrection() {
    return false;
}

bool TKontrolerVark_v2::IsVariantSix() {
    return false;
}

bool TKontrolerVark_v2::IsAdaptationActive() {
    return false;
}

bool TKontrolerVark_v2::HasAdaptation() {
    return false;
}

std::string TKontrolerVark_v2::GetVariantName() {
    return VariantDisplayName(GetHardwareVariant());
}

std::string TKontrolerVark_v2::VariantDisplayName(std::uint8_t variant) {
    switch (variant) {
    case 2:
    case 3:
        return "Zemo";
    case 6:
        return "Zemo premium";
    default:
        return "???";
    }
}

std::string TKontrolerVark_v2::GetDeviceName() {
    std::string name = GetVariantName();
    if (IsLegacyVariant()) {
        name += "-" + std::to_string(Nearest(DecodedValue(48)));
    }
    return name;
}

std::string TKontrolerVark_v2::GetFirmwareInfoText() {
    if (model_ == nullptr) {
        return {};
    }
    // The results are dropped: this pass serves only its side effect, and the text below reads the
    // same numbers through ValueOf.
    for (const int number : {30, 31, 32, 35, 36, 37, 38, 39, 40, 41, 42}) {
        (void)DecodedValue(number);
    }
    const std::string firmware = model_->Translate("710");
    const std::int32_t year = Nearest(ValueOf(35));
    // Without a positive build year the translated label is returned alone, with no device name or
    // version.
    if (year <= 0) {
        return firmware;
    }
    QDate date(year, Nearest(ValueOf(36)), Nearest(ValueOf(37)));
    QTime time(Nearest(ValueOf(38)), Nearest(ValueOf(39)), Nearest(ValueOf(40)));
    // A build moment that forms no date and time is shown as the earliest build possible;
    // the text is information only, so nothing is reported.
    if (!date.isValid() || !time.isValid()) {
        date = QDate(1990, 1, 1);
        time = QTime(0, 0);
    }
    // The controller's clock keeps no zone: its fields are shown as they are, whatever the
    // PC's zone makes of that hour.
    const std::string moment = DateForm().DateTime(date, time).toStdString();
    return GetDeviceName() + "   " + firmware + " " + std::to_string(Nearest(ValueOf(41))) + "." +
           std::to_string(Nearest(ValueOf(42))) + "  " + std::to_string(Nearest(ValueOf(30))) + "." +
           std::to_string(Nearest(ValueOf(31))) + "." + std::to_string(Nearest(ValueOf(32))) + "    " +
           moment;
}

// Each entry becomes two hex digits and the first 255 ends the text: 18, 52, 255 gives "1234".
std::string TKontrolerVark_v2::GetSerialNumberText() {
    const TAVirtualVarkScalarParam* serial = Scalar(Par_Sterownik_NumerSeryjny);
    if (serial == nullptr) {
        return {};
    }
    (void)DecodedValue(Par_Sterownik_NumerSeryjny);
    std::string text;
    for (int i = 0; i < 16 && i < serial->GetCount(); ++i) {
        const std::int32_t value = Nearest(serial->GetValueAt(static_cast<unsigned>(i)));
        if (value == 255) {
            break;
        }
        char pair[8];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(value) & 0xFFu);
        text += pair;
    }
    return text;
}

// Bytes 2, 3 and 4 are year, month and day in BCD: 0x23, 0x11, 0x05 is 5 November 2023. A missing
// parameter leaves the date invalid, so it ends in the same 1900 fallback as impossible digits.
QDate TKontrolerVark_v2::GetProductionDate() {
    const auto* serial = Param<TVirtualVarkHardParameter>(Par_Sterownik_NumerSeryjny);
    QDate date;
    if (serial != nullptr) {
        date = QDate(2000 + BcdToInt(serial->GetByte(2)), BcdToInt(serial->GetByte(3)),
                     BcdToInt(serial->GetByte(4)));
    }
    return date.isValid() ? date : QDate(1900, 1, 1);
}

// 0x23 is 35, giving 2 * 10 + 3 = 23. Digits above 9 are not rejected here: 0xFF gives 165, which
// fails later as a month or day.
int TKontrolerVark_v2::BcdToInt(std::uint8_t value) {
    return (value / 16) * 10 + (value % 16);
}

bool TKontrolerVark_v2::RefreshBrandCode() {
    (void)DecodedValue(640);
    return false;
}
