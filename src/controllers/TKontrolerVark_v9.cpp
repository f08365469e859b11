#include "TKontrolerVark_v9.h"

#include "ParamNumbers.h"
#include "ParamTableV8.h"
#include "ParamTableV9.h"
#include "TScopeGuard.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v9.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"
#include "TVirtualVarkScalarParam.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <memory>
#include <vector>

TKontrolerVark_v9::TKontrolerVark_v9() = default;

// The model's generation-9 request and parameters are gone before the model releases its
// logic, and their events with them: nothing is left to unsubscribe from.
TKontrolerVark_v9::~TKontrolerVark_v9() = default;

void TKontrolerVark_v9::InstallCreator() {
    SetKontrolerVark_v9Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v9()); });
}

void TKontrolerVark_v9::AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) {
    TBase::AttachModel(model, initialiser);
    modelV9_ = dynamic_cast<TVark_v9*>(model);
    maxIndexAsked_ = false;
}

void TKontrolerVark_v9::NotifyIdentityChanged() {
    TBase::NotifyIdentityChanged();
    PruneInjectorTypes();
}

void TKontrolerVark_v9::AfterConnect() {
    TBase::AfterConnect();
    if (modelV9_ == nullptr || !modelV9_->IsConnected()) {
        maxIndexAsked_ = false;
        return;
    }
    // Both the settings read and the bootloader information end here, from inside the
    // queue's own completion, and more than once per connection: the read is only queued,
    // once, and the next processing tick sends it. A missing answer fails after its tries
    // like every other request and leaves the index and the injector types as they were.
    if (maxIndexAsked_ || IsUpdateOnlyMode() || IsBootloaderMode()) {
        return;
    }
    maxIndexAsked_ = true;
    modelV9_->GetMaxInjectorIndexRequest()->EnqueueIfNotQueued();
}

void TKontrolerVark_v9::Process() {
    TBase::Process();
    if (modelV9_ != nullptr && !modelV9_->IsConnected()) {
        maxIndexAsked_ = false;
    }
}

void TKontrolerVark_v9::PruneInjectorTypes() {
    if (GetModel() == nullptr) {
        return;
    }
    const double highest = DecodedValue(Par_Wtrysk_MaxIndeksWtr);
    auto* codeTable = Param<TVVPar_template1ByteCustomParam>(Par_Wtrysk_RodzajWtr);
    auto* options = Param<TVirtualVarkParamWithString>(Par_Wtrysk_RodzajWtr);
    if (highest == 0.0 || codeTable == nullptr || options == nullptr) {
        return;
    }
    std::vector<std::int8_t> codes;
    std::vector<double> values;
    codeTable->GetCodes(codes, values);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (static_cast<double>(static_cast<std::uint8_t>(codes[i])) > highest) {
            codeTable->RemoveValue(values[i]);
            options->RemoveOption(values[i]);
        }
    }
    if (auto* scalar = Param<TVirtualVarkScalarParam>(Par_Wtrysk_RodzajWtr)) {
        scalar->MarkChanged();
    }
}

void TKontrolerVark_v9::ApplyInjectorTypeDefaults() {
    TBase::ApplyInjectorTypeDefaults();
    ApplyInjectorPresets({
        {31, {0.0, 2.5, 30.0, 1.0}},
        {32, {0.0, 3.5, 35.0, 1.0}},
        {33, {0.0, 3.5, 35.0, 1.0}},
        {34, {0.0, 3.8, 35.0, 1.0}},
    });
}

void TKontrolerVark_v9::ApplyFactoryDefaults() {
    TBase::ApplyFactoryDefaults();
    if (GetModel() == nullptr) {
        return;
    }
    const TModelOnlyScope modelOnly = ChangeModelOnly();
    SetIfPresent(Par_Wtrysk_MaxIndeksWtr, 0.0);
}

void TKontrolerVark_v9::ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                                         const THardwareIdentityRecord& record) {
    // The type the controller holds before the file: the last resort for a file's type that
    // this controller is not offered when the placeholder is not offered either.
    const std::uint8_t held = GetModel() != nullptr ? HardParam(Par_Wtrysk_RodzajWtr).GetByte(0) : 0;
    TKontrolerVark_v8::ReadSettingsBody(in, version, record);
    auto* codeTable = Param<TVVPar_template1ByteCustomParam>(Par_Wtrysk_RodzajWtr);
    if (GetModel() == nullptr || codeTable == nullptr) {
        return;
    }
    std::vector<std::int8_t> codes;
    std::vector<double> values;
    codeTable->GetCodes(codes, values);
    // A withdrawn type stands in the table only to show what a controller reported.
    const auto offered = [&codes](std::uint8_t code) {
        return !ReplacementOfWithdrawnInjectorType(code).has_value() &&
               std::find(codes.begin(), codes.end(), static_cast<std::int8_t>(code)) != codes.end();
    };
    const std::uint8_t fromFile = HardParam(Par_Wtrysk_RodzajWtr).GetByte(0);
    if (offered(fromFile)) {
        return;
    }
    // The placeholder changes the byte the file's settings carry; the file's injector timing
    // stays (no preset) and nothing goes out before the whole file is sent.
    if (offered(static_cast<std::uint8_t>(kPlaceholderInjectorTypeV8))) {
        const TModelOnlyScope modelOnly = ChangeModelOnly();
        const auto resume = SetForScope(presetsSuspended_, true);
        SetIfPresent(Par_Wtrysk_RodzajWtr, kPlaceholderInjectorTypeV8);
        return;
    }
    HardParam(Par_Wtrysk_RodzajWtr).SetByte(0, held);
}

void TKontrolerVark_v9::OnTransmissionFailed() {
    // Firmware that leaves the index unanswered still serves everything else: the session
    // goes on with the injector types as they are.
    if (modelV9_ != nullptr &&
        modelV9_->GetMainQueue().GetCurrentPacket() == modelV9_->GetMaxInjectorIndexRequest()) {
        return;
    }
    TBase::OnTransmissionFailed();
}

bool TKontrolerVark_v9::HasInjectorCharacteristic(int n) {
    if (n < 40 || n > 63) {
        return TBase::HasInjectorCharacteristic(n);
    }
    if (GetModel() == nullptr) {
        return false;
    }
    const auto* set =
        Param<TVirtualVarkHardParameter>(Par_Wtrysk_DostepneCharakterystykiWtr_40_47 + (n - 40) / 8);
    return set != nullptr && set->GetBit(static_cast<unsigned>(n % 8)) != 0;
}
