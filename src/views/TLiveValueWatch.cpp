/*
 * Decides whether the live values of a window can be trusted as current and blanks or restores the
 * displays accordingly. Bind sets the model, Update works out the new state from the link and the
 * first live answer, and ShowCurrent passes a state on to the displays. Update only reports a
 * change, so the caller has to follow it with ShowCurrent.
 */
#include "TLiveValueWatch.h"

#include "TAKontrolerVark_v2.h"
#include "TAVark_v2.h"
#include "TAVirtualVark.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabelValue.h"
#include "TNiceGauge.h"
#include "TVarkWindowShell.h"

#include <QWidget>

#include <utility>

void TLiveValueWatch::Bind(std::shared_ptr<TAVirtualVark> model, bool recording) {
    // Compared before the pointer is moved away below. Binding the same model again keeps the wait
    // as it stands, so values already live do not go blank.
    if (model != model_) {
        awaitingLive_ = true;
    }
    model_ = std::move(model);
    recording_ = recording;
}

bool TLiveValueWatch::Update() {
    bool current = true;
    if (recording_) {
        awaitingLive_ = false;
    } else if (!model_ || !model_->IsConnected()) {
        current = false;
        // Losing the link starts the wait again, so a reconnection alone does not bring the old
        // values back. Once an answer has come, this branch is skipped and the values stay current
        // until the link drops or another model is bound.
        awaitingLive_ = true;
    } else if (awaitingLive_) {
        // Only a live answer makes the shown values the controller's again.
        const auto* model = ModelAs<TAVark_v2>(model_.get());
        TAKontrolerVark_v2* logic = model != nullptr ? model->GetControllerLogic() : nullptr;
        awaitingLive_ = logic == nullptr || !logic->IsLiveDataUpdated();
        current = !awaitingLive_;
    }
    const bool changed = current != current_;
    current_ = current;
    return changed;
}

namespace {

// A window placed inside another watches its own displays.
bool OwnedBy(const QWidget* display, const QWidget* root) {
    for (const QWidget* parent = display->parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        if (parent == root) {
            return true;
        }
        // The root is tested first, so a root that is itself a window shell still owns its
        // displays; only a shell lying between the two cuts them off.
        if (dynamic_cast<const TVarkWindowShell*>(parent) != nullptr) {
            return false;
        }
    }
    return false;
}

} // namespace

void TLiveValueWatch::ShowCurrent(QWidget* root, bool current) {
    if (root == nullptr) {
        return;
    }
    // The kit's controls carry no meta-object of their own: a widget search finds them by C++ type.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!OwnedBy(widget, root)) {
            continue;
        }
        if (auto* value = dynamic_cast<TIlxVarkLabelValue*>(widget)) {
            value->SetNoCurrentValue(!current);
        } else if (auto* gauge = dynamic_cast<TNiceGauge*>(widget)) {
            gauge->SetNoCurrentValue(!current);
        } else if (auto* picture = dynamic_cast<TIlxVarkImageSwitch*>(widget)) {
            picture->SetNoCurrentValue(!current);
        }
    }
}
