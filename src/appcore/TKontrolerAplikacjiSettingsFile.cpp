// The application controller's side of the controller settings files and of the factory
// settings: reading and writing the file, the calls into the controller logic, and what the
// user is told.

#include "ApplicationMessages.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarki.h"
#include "TKontrolerVark_v2.h"
#include "TScopeGuard.h"
#include "TSerializacjaDanych.h"
#include "TVark_v2.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

namespace {

TKontrolerVark_v2* LogicOfModel(const std::shared_ptr<TVark_v2>& model) {
    return model ? LogicAs<TKontrolerVark_v2>(model->GetControllerLogic()) : nullptr;
}

void AddText(const std::string& value) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        box->AddTextArg("%s", value);
    }
}

bool AskYesNo(const std::string& key, int flags = MB_YESNO) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    return box && box->Show(TDialogBox::Question, Translate(key), flags) == IDYES;
}

/// "804" with the reason in its placeholder.
void ShowSaveFailed(const std::string& reason) {
    AddText(reason);
    ShowApplicationMessage(TDialogBox::Error, "804");
}

} // namespace

void TKontrolerAplikacji::LoadSettingsFile(const std::string& path) {
    if (!model_) {
        return;
    }
    TKontrolerVark_v2* logic = LogicOfModel(model_);
    if (logic == nullptr) {
        AddText(path);
        ShowApplicationMessage(TDialogBox::Error, "806");
        return;
    }
    TSerializacjaDanych in;
    in.SetFileSizeLimit(TKontrolerVark_v2::kMaxSettingsFileSize);
    if (!in.LoadFromFile(path)) {
        ShowFileRefusal(in.GetLoadRefusal(), path, in.GetFileSizeLimit());
        return;
    }
    std::int32_t edition = 0;
    THardwareIdentityRecord record;
    const std::int32_t result = logic->LoadSettings(in, edition, record);
    switch (result) {
    case TKontrolerVark_v2::kLoaded:
        if (model_->IsConnected() && logic->IsSettingsUploadPending()) {
            // The values are on their way: a failure on the way must be reported too.
            logic->OnSettingsUploaded.Add(this, &TKontrolerAplikacji::OnSettingsFileUploaded);
            logic->OnSettingsUploadFailed.Add(this, &TKontrolerAplikacji::OnSettingsFileUploadFailed);
            uploadingSettingsFile_ = path;
        }
        // The windows were bound for the loaded settings as the logic told of them.
        RefreshViews();
        break;
    case TKontrolerVark_v2::kUnreadable: {
        // A load the controller did not answer says so rather than blame the file.
        const std::string& reason = logic->GetSettingsFileProblemKey();
        ShowApplicationMessage(TDialogBox::Information,
                               reason == TKontrolerVark_v2::kControllerDidNotAnswerKey ? reason : "90_V2");
        break;
    }
    case TKontrolerVark_v2::kNewerVersion:
        ShowApplicationMessage(TDialogBox::Information, "90_V4");
        break;
    case TKontrolerVark_v2::kOtherHardware: {
        const std::string variant =
            TKontrolerVark_v2::VariantDisplayName(logic->GetVariantOfIdentity(record));
        if (settingsFileRepeat_) {
            AddText(variant);
            ShowApplicationMessage(TDialogBox::Information, "90_V3");
            return;
        }
        const auto repeatEnds = SetForScope(settingsFileRepeat_, true);
        if (model_->IsConnected()) {
            AddText(variant);
            if (AskYesNo("90_V3")) {
                logic->AllowVariantMismatchOnce();
                LoadSettingsFile(path);
            }
        } else {
            logic->ApplyIdentityRecord(record);
            LoadSettingsFile(path);
        }
        break;
    }
    default:
        break;
    }
}

bool TKontrolerAplikacji::SaveSettingsFile(const std::string& path) {
    if (!model_) {
        return false;
    }
    TKontrolerVark_v2* logic = LogicOfModel(model_);
    if (logic == nullptr) {
        ShowSaveFailed({});
        return false;
    }
    TSerializacjaDanych out;
    std::string reasonKey;
    if (!logic->TrySaveSettings(out, reasonKey)) {
        ShowSaveFailed(Translate(reasonKey));
        return false;
    }
    try {
        if (!out.SaveToFile(path)) {
            ShowSaveFailed(Translate("804_2"));
            return false;
        }
    } catch (const std::exception& failure) {
        ShowSaveFailed(failure.what());
        return false;
    }
    return true;
}

void TKontrolerAplikacji::RestoreFactorySettings() {
    if (!AskYesNo("92_V1")) {
        return;
    }
    if (!model_) {
        return;
    }
    QCoreApplication::processEvents();
    bool restored = true;
    if (model_->IsConnected()) {
        restored = model_->RestoreFactorySettings();
    } else if (TKontrolerVark_v2* logic = LogicOfModel(model_)) {
        logic->ApplyFactoryDefaults();
    }
    // Whatever happened, the windows show what the model holds now; factory settings
    // restored are a whole set of settings written, over any edit still on its way.
    if (restored) {
        BindModel(TBindReason::SettingsLoaded);
    } else {
        model_->RefreshAllParams();
    }
    RefreshViews();
    if (!restored) {
        ShowApplicationMessage(TDialogBox::Error, "92_V2");
    }
}

void TKontrolerAplikacji::StopWatchingSettingsUpload() {
    if (TKontrolerVark_v2* logic = LogicOfModel(model_)) {
        logic->OnSettingsUploaded.Remove(this, &TKontrolerAplikacji::OnSettingsFileUploaded);
        logic->OnSettingsUploadFailed.Remove(this, &TKontrolerAplikacji::OnSettingsFileUploadFailed);
    }
}

void TKontrolerAplikacji::OnSettingsFileUploaded() {
    StopWatchingSettingsUpload();
    settingsFileToRetry_.clear();
}

void TKontrolerAplikacji::OnSettingsFileUploadFailed() {
    StopWatchingSettingsUpload();
    settingsFileToRetry_ = uploadingSettingsFile_;
    // The logic has put into the model what the controller holds, or marked it not read.
    RefreshViews();
    TKontrolerVark_v2* logic = LogicOfModel(model_);
    const bool notRead = logic != nullptr && logic->AreSettingsNotRead();
    ShowApplicationMessage(TDialogBox::Error, notRead ? "90_V7" : "90_V5");
    if (!notRead && model_ && model_->IsConnected()) {
        // The same file again at once; the dialog opens on it. Posted, so that it opens
        // after the tick in which the failure was found, not inside it.
        QTimer::singleShot(0, processingTimer_.get(), [this] {
            if (model_ && model_->IsConnected()) {
                Brand().LoadSettingsFileWithDialog();
            }
        });
    }
}
