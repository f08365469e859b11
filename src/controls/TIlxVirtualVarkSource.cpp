#include "TIlxVirtualVarkSource.h"

#include "Clock.h"
#include "TAVirtualVarkParamHandler.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImage.h"
#include "TIlxVarkImageSetSwitch.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelStringValue.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TIlxVarkRadioButton.h"

#include <algorithm>

namespace {

template <class T> bool Append(QObject* object, std::vector<T*>& list) {
    if (auto* control = dynamic_cast<T*>(object)) {
        list.push_back(control);
        return true;
    }
    return false;
}

bool HasOwnSource(const QObject* object) {
    const QObjectList& children = object->children();
    return std::any_of(children.begin(), children.end(), [](const QObject* child) {
        return dynamic_cast<const TIlxVirtualVarkSource*>(child) != nullptr;
    });
}

} // namespace

TIlxVirtualVarkSource::TIlxVirtualVarkSource(QObject* owner) : QObject(owner), owner_(owner) {}

template <class F> void TIlxVirtualVarkSource::ForEachList(F&& call) {
    call(bitBtns_);
    call(checkBoxes_);
    call(comboBoxes_);
    call(groupBoxes_);
    call(images_);
    call(labels_);
    call(labelValues_);
    call(labelStringValues_);
    call(panels_);
    call(radioButtons_);
    call(spinEdits_);
    call(imageSetSwitches_);
    call(imageSwitches_);
}

void TIlxVirtualVarkSource::FindKontrolkiIlxIn(QObject* owner) {
    settled_ = false;
    containersKnown_ = false;
    ForEachList([](auto& list) { list.clear(); });
    if (owner != nullptr) {
        Collect(owner, owner);
    }
}

void TIlxVirtualVarkSource::Collect(QObject* parent, QObject* owner) {
    for (QObject* child : parent->children()) {
        if (child == nullptr) {
            continue;
        }
        Take(child);
        // A frame with a source of its own is served by that source.
        if (child != owner && HasOwnSource(child)) {
            continue;
        }
        Collect(child, owner);
    }
}

void TIlxVirtualVarkSource::Take(QObject* object) {
    // The thirteen classes do not derive from one another: at most one list takes a control.
    (void)(Append(object, bitBtns_) || Append(object, checkBoxes_) || Append(object, comboBoxes_) ||
           Append(object, groupBoxes_) || Append(object, images_) || Append(object, labels_) ||
           Append(object, labelValues_) || Append(object, labelStringValues_) || Append(object, panels_) ||
           Append(object, radioButtons_) || Append(object, spinEdits_) || Append(object, imageSetSwitches_) ||
           Append(object, imageSwitches_));
}

void TIlxVirtualVarkSource::Initialize() {
    if (owner_ != nullptr) {
        FindKontrolkiIlxIn(owner_);
    }
    ForEachList([](auto& list) {
        for (auto* control : list) {
            control->Initialize();
        }
    });
}

void TIlxVirtualVarkSource::Process() {
    // Most refreshes find nothing changed: when no parameter's change state has turned on and
    // no control has looked a parameter up since the last look, no value control has anything
    // to redraw, and a window's hundreds of controls are left untouched.
    const std::uint64_t changes = ParamChangeCount();
    const std::uint64_t lookups = TIlxVarkBinding::LookupCount();
    if (settled_ && changes == seenChanges_ && lookups == seenLookups_) {
        ShowWaitingValues();
        ProcessContainers();
        return;
    }
    seenChanges_ = changes;
    seenLookups_ = lookups;
    bool counted = true;
    ForEachList([&counted](auto& list) {
        for (auto* control : list) {
            control->Process();
            if constexpr (requires { control->CountsItsChanges(); }) {
                counted = counted && control->CountsItsChanges();
            }
        }
    });
    // A control bound to something that does not count its changes is asked every time.
    settled_ = counted;
    NoteWaitingValues();
}

void TIlxVirtualVarkSource::NoteWaitingValues() {
    waiting_ = false;
    for (const TIlxVarkLabelValue* label : labelValues_) {
        if (label->IsWaiting()) {
            waitingUntil_ = waiting_ ? std::min(waitingUntil_, label->NextBeatAt()) : label->NextBeatAt();
            waiting_ = true;
        }
    }
}

void TIlxVirtualVarkSource::ShowWaitingValues() {
    // Paced values that changed after their label was drawn in the current beat: they are
    // shown once the next beat has come, whether or not anything changed since.
    if (!waiting_ || NowMs() < waitingUntil_) {
        return;
    }
    for (TIlxVarkLabelValue* label : labelValues_) {
        label->ShowIfDue();
    }
    NoteWaitingValues();
}

void TIlxVirtualVarkSource::ProcessContainers() {
    // Only a container with a handler and its parameter found has work on a refresh; which
    // ones do changes only with a lookup, a handler set or new lists.
    const std::uint64_t lookups = TIlxVarkBinding::LookupCount();
    const std::uint64_t sets = TContainerRefreshHandler::SetCount();
    if (!containersKnown_ || lookups != containerLookups_ || sets != containerHandlerSets_) {
        containersKnown_ = true;
        containerLookups_ = lookups;
        containerHandlerSets_ = sets;
        busyGroupBoxes_.clear();
        busyPanels_.clear();
        const auto busy = [](const auto* container) { return container->IsParamFound() && container->vvOnProcess; };
        std::copy_if(groupBoxes_.begin(), groupBoxes_.end(), std::back_inserter(busyGroupBoxes_), busy);
        std::copy_if(panels_.begin(), panels_.end(), std::back_inserter(busyPanels_), busy);
    }
    for (TIlxVarkGroupBox* box : busyGroupBoxes_) {
        box->Process();
    }
    for (TIlxVarkPanel* panel : busyPanels_) {
        panel->Process();
    }
}

bool TIlxVirtualVarkSource::IsAtRest() const {
    const std::uint64_t lookups = TIlxVarkBinding::LookupCount();
    return settled_ && !waiting_ && seenChanges_ == ParamChangeCount() && seenLookups_ == lookups && containersKnown_ &&
           containerLookups_ == lookups && containerHandlerSets_ == TContainerRefreshHandler::SetCount() &&
           busyGroupBoxes_.empty() && busyPanels_.empty();
}

void TIlxVirtualVarkSource::RedrawAll() {
    settled_ = false;
    // Every value is drawn now, paced or not.
    waiting_ = false;
    ForEachList([](auto& list) {
        for (auto* control : list) {
            if constexpr (requires { control->Redraw(); }) {
                control->Redraw();
            } else {
                control->Process();
            }
        }
    });
}
