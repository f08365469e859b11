#include "TUnwrittenEditsNotice.h"

#include "MessageBoxFlags.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TKontrolerAplikacji.h"
#include "TVirtualVarkHardParameter.h"
#include "Translate.h"

#include <algorithm>
#include <utility>

TUnwrittenEditsNotice::~TUnwrittenEditsNotice() {
    if (followed_ != nullptr && followed_ == GetKontrolerAplikacji()) {
        followed_->OnDisconnected.RemoveSimple(this, &TUnwrittenEditsNotice::OnLinkGone);
    }
}

void TUnwrittenEditsNotice::Follow() {
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    if (application == nullptr || application == followed_) {
        return;
    }
    followed_ = application;
    application->OnDisconnected.AddSimple(this, &TUnwrittenEditsNotice::OnLinkGone);
}

void TUnwrittenEditsNotice::OnLinkGone() {
    if (!drop_) {
        return;
    }
    for (std::string& name : drop_()) {
        if (std::find(names_.begin(), names_.end(), name) == names_.end()) {
            names_.push_back(std::move(name));
            // The refresh that follows the loss at once comes before the lost link's own box.
            justNoted_ = true;
        }
    }
}

void TUnwrittenEditsNotice::ShowWaiting() {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (std::exchange(justNoted_, false) || names_.empty() || box == nullptr || box->IsShowing()) {
        return;
    }
    std::string names;
    for (const std::string& key : names_) {
        names += (names.empty() ? "" : ", ") + ::Translate(key);
    }
    names_.clear();
    box->AddTextArg("%s", names);
    (void)box->Show(TDialogBox::Warning, ::Translate("488"), MB_OK | MB_ICONWARNING);
}

bool TUnwrittenEditsNotice::AwaitsConfirmation(const TAVirtualVarkScalarParam* param) {
    const auto* hard = dynamic_cast<const TVirtualVarkHardParameter*>(param);
    return hard != nullptr && hard->IsWritePending();
}
