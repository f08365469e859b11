/*
 * Gathers the names of table edits lost with the controller link into one warning, and asks before
 * a close that would cut off edits still on their way. Each notice enters itself in one shared
 * list, so a single instance can speak for every window. A lost link fills names_ with the dropped
 * keys, and a later refresh turns the names of all notices into one box and empties them. A close
 * only reads the pending keys and drops nothing. Neither event reaches a notice before Follow has
 * subscribed it.
 */
#include "TUnwrittenEditsNotice.h"

#include "MessageBoxFlags.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarki.h"
#include "TVirtualVarkHardParameter.h"
#include "Translate.h"

#include <algorithm>
#include <utility>

namespace {

/// Every window's notice, in the order the windows were made.
std::vector<TUnwrittenEditsNotice*>& Notices() {
    static std::vector<TUnwrittenEditsNotice*> notices;
    return notices;
}

} // namespace

TUnwrittenEditsNotice::TUnwrittenEditsNotice(TDrop drop, TWaiting waiting)
    : drop_(std::move(drop)), waiting_(std::move(waiting)) {
    Notices().push_back(this);
}

TUnwrittenEditsNotice::~TUnwrittenEditsNotice() {
    std::erase(Notices(), this);
    // followed_ is a plain pointer and may outlast the controller, so it is used here only while
    // it is still the program's current one.
    if (followed_ != nullptr && followed_ == GetKontrolerAplikacji()) {
        followed_->OnDisconnected.RemoveSimple(this, &TUnwrittenEditsNotice::OnLinkGone);
        followed_->OnApplicationClosing.RemoveSimple(this, &TUnwrittenEditsNotice::OnProgramClosing);
    }
}

void TUnwrittenEditsNotice::Follow() {
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    // Without a controller nothing is subscribed and a later call can try again; subscribing twice
    // to the same one would run each handler twice.
    if (application == nullptr || application == followed_) {
        return;
    }
    followed_ = application;
    application->OnDisconnected.AddSimple(this, &TUnwrittenEditsNotice::OnLinkGone);
    application->OnApplicationClosing.AddSimple(this, &TUnwrittenEditsNotice::OnProgramClosing);
}

void TUnwrittenEditsNotice::OnProgramClosing() {
    // One question for every window: the first window that follows the program asks it.
    const auto first =
        std::find_if(Notices().begin(), Notices().end(),
                     [this](const TUnwrittenEditsNotice* notice) { return notice->followed_ == followed_; });
    TKontrolerAplikacjiMarki* brand = followed_ != nullptr ? followed_->GetBrandController() : nullptr;
    // A close refused already (an update's own question) asks nothing more.
    if (first == Notices().end() || *first != this || brand == nullptr || brand->IsNextCloseBlocked()) {
        return;
    }
    std::vector<std::string> keys;
    for (const TUnwrittenEditsNotice* notice : Notices()) {
        if (!notice->waiting_ || notice->followed_ != followed_) {
            continue;
        }
        for (std::string& key : notice->waiting_()) {
            // A table edited in two windows is named once: {A, B} and {B, C} give A, B, C.
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(std::move(key));
            }
        }
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (keys.empty() || box == nullptr) {
        return;
    }
    std::string names;
    for (const std::string& key : keys) {
        names += (names.empty() ? "" : ", ") + ::Translate(key);
    }
    box->AddTextArg("%s", names);
    // The edits go out within a second: No lets them.
    if (box->Show(TDialogBox::Question, ::Translate("488_AskQuit"),
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        // Every answer but Yes keeps the program open.
        brand->BlockNextClose();
    }
}

void TUnwrittenEditsNotice::OnLinkGone() {
    // The refresh that follows the loss at once comes before the lost link's own box, in this
    // window whether it lost an edit or tells another window's.
    justNoted_ = true;
    if (!drop_) {
        return;
    }
    for (std::string& name : drop_()) {
        // names_ may still hold an earlier loss that was never shown, so a key already in it is
        // not added again.
        if (std::find(names_.begin(), names_.end(), name) == names_.end()) {
            names_.push_back(std::move(name));
        }
    }
}

void TUnwrittenEditsNotice::ShowWaiting() {
    // The exchange comes first so that the first refresh after a loss uses up the flag even when
    // no names wait; the second refresh gets past it.
    if (std::exchange(justNoted_, false) ||
        std::none_of(Notices().begin(), Notices().end(),
                     [](const TUnwrittenEditsNotice* notice) { return notice->IsWaiting(); })) {
        return;
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    // The names stay in place here, so the next refresh tries again.
    if (box == nullptr || box->IsShowing()) {
        return;
    }
    std::string names;
    for (TUnwrittenEditsNotice* notice : Notices()) {
        for (const std::string& key : notice->names_) {
            names += (names.empty() ? "" : ", ") + ::Translate(key);
        }
        // Emptied before Show, so a refresh that comes while the box is up finds nothing left to
        // tell.
        notice->names_.clear();
    }
    box->AddTextArg("%s", names);
    (void)box->Show(TDialogBox::Warning, ::Translate("488"), MB_OK | MB_ICONWARNING);
}

bool TUnwrittenEditsNotice::AwaitsConfirmation(const TAVirtualVarkScalarParam* param) {
    // The cast yields null for a null param as well as for other kinds of parameter, and both
    // count as not pending.
    const auto* hard = dynamic_cast<const TVirtualVarkHardParameter*>(param);
    return hard != nullptr && hard->IsWritePending();
}
