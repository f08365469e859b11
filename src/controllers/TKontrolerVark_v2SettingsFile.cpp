// The settings file of the controller logic. Not built yet: every operation refuses, so that
// nothing is taken for a saved or loaded file.

#include "TKontrolerVark_v2.h"

#include "Exception.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkInternalParam.h"

void TKontrolerVark_v2::SaveSettings(TSerializacjaDanych& /*out*/) {
    throw Exception("error! in TKontrolerVark_v2::SaveSettings(): settings files are not supported yet");
}

std::int32_t TKontrolerVark_v2::LoadSettings(TSerializacjaDanych& /*in*/, std::int32_t& fileVersion,
                                             THardwareIdentityRecord& /*record*/) {
    fileVersion = 0;
    return 1; // error: nothing was loaded
}

bool TKontrolerVark_v2::ReadSettingsBody(TSerializacjaDanych& /*in*/) {
    return false;
}

void TKontrolerVark_v2::WriteSettingsBody(TSerializacjaDanych& /*out*/) {}

std::int32_t TKontrolerVark_v2::GetLoadedFileVersion() {
    return loadedFileVersion_;
}

bool TKontrolerVark_v2::IsSettingsUploadPending() {
    return settingsUploadPending_;
}

void TKontrolerVark_v2::SendSettings() {}

void TKontrolerVark_v2::AllowVariantMismatchOnce() {
    variantMismatchAllowed_ = true;
}

void TKontrolerVark_v2::OnSettingsSent() {}

void TKontrolerVark_v2::ReleaseParameterWriteLocks() {
    if (model_ == nullptr) {
        return;
    }
    for (TVirtualVarkInternalParam* object : model_->GetRegistry().GetAllParams()) {
        if (auto* hard = dynamic_cast<TVirtualVarkHardParameter*>(object)) {
            hard->Unlock();
        }
    }
}
