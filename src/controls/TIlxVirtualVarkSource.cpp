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
#include <iterator>
#include <type_traits>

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
    indexed_ = false;
    visits_.clear();
    watchers_.clear();
    everyTime_.clear();
    waitingLabels_.clear();
    waiting_ = false;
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
    RedrawValues();
}

void TIlxVirtualVarkSource::Process() {
    const std::uint64_t changes = ParamChangeCount();
    const std::uint64_t lookups = TIlxVarkBinding::LookupCount();
    if (!indexed_ || lookups != seenLookups_ || !TParamChangeJournal::Holds(journalSeen_)) {
        // A lookup may have bound any control to another parameter.
        seenChanges_ = changes;
        seenLookups_ = lookups;
        ProcessEveryControl();
        return;
    }
    // Most refreshes find nothing changed, and most of the rest a few live values: a
    // window's hundreds of controls are left alone but for those of the parameters that
    // changed since the last look.
    if (changes != seenChanges_ || !everyTime_.empty()) {
        seenChanges_ = changes;
        toVisit_ = everyTime_;
        const std::uint64_t end = TParamChangeJournal::End();
        for (std::uint64_t entry = journalSeen_; entry < end; ++entry) {
            const auto found = watchers_.find(TParamChangeJournal::At(entry));
            if (found != watchers_.end()) {
                toVisit_.insert(toVisit_.end(), found->second.begin(), found->second.end());
            }
        }
        journalSeen_ = end;
        // In the order of the full walk, each control once.
        std::sort(toVisit_.begin(), toVisit_.end());
        toVisit_.erase(std::unique(toVisit_.begin(), toVisit_.end()), toVisit_.end());
        for (const std::uint32_t ordinal : toVisit_) {
            const TVisit& visit = visits_[ordinal];
            visit.process(visit.control);
            ++controlVisits_;
            if (visit.label != nullptr && visit.label->IsWaiting() &&
                std::find(waitingLabels_.begin(), waitingLabels_.end(), visit.label) == waitingLabels_.end()) {
                waitingLabels_.push_back(visit.label);
            }
        }
        KeepWaitingValues();
    }
    ShowWaitingValues();
    ProcessContainers();
}

void TIlxVirtualVarkSource::ProcessEveryControl() {
    journalSeen_ = TParamChangeJournal::End();
    ForEachList([this](auto& list) {
        for (auto* control : list) {
            control->Process();
            if constexpr (requires { control->WatchedParam(); }) {
                ++controlVisits_;
            }
        }
    });
    IndexControls();
    NoteWaitingValues();
}

void TIlxVirtualVarkSource::IndexControls() {
    visits_.clear();
    watchers_.clear();
    everyTime_.clear();
    ForEachList([this](auto& list) {
        for (auto* control : list) {
            if constexpr (requires { control->WatchedParam(); }) {
                const TAVirtualVarkParamHandler* param = control->WatchedParam();
                if (param == nullptr) {
                    continue; // bound to nothing: it never redraws on a refresh
                }
                using TControl = std::remove_pointer_t<decltype(control)>;
                TIlxVarkLabelValue* label = nullptr;
                if constexpr (std::is_same_v<TControl, TIlxVarkLabelValue>) {
                    label = control;
                }
                const auto ordinal = static_cast<std::uint32_t>(visits_.size());
                visits_.push_back({control, [](void* c) { static_cast<TControl*>(c)->Process(); }, label});
                // A parameter that does not count its changes may have changed without a note.
                if (param->CountsItsChanges()) {
                    watchers_[param].push_back(ordinal);
                } else {
                    everyTime_.push_back(ordinal);
                }
            }
        }
    });
    indexed_ = true;
}

void TIlxVirtualVarkSource::NoteWaitingValues() {
    waitingLabels_.clear();
    std::copy_if(labelValues_.begin(), labelValues_.end(), std::back_inserter(waitingLabels_),
                 [](const TIlxVarkLabelValue* label) { return label->IsWaiting(); });
    KeepWaitingValues();
}

void TIlxVirtualVarkSource::KeepWaitingValues() {
    std::erase_if(waitingLabels_, [](const TIlxVarkLabelValue* label) { return !label->IsWaiting(); });
    waiting_ = false;
    for (const TIlxVarkLabelValue* label : waitingLabels_) {
        waitingUntil_ = waiting_ ? std::min(waitingUntil_, label->NextBeatAt()) : label->NextBeatAt();
        waiting_ = true;
    }
}

void TIlxVirtualVarkSource::ShowWaitingValues() {
    // Paced values that changed after their label was drawn in the current beat: they are
    // shown once the next beat has come, whether or not anything changed since.
    if (!waiting_ || NowMs() < waitingUntil_) {
        return;
    }
    for (TIlxVarkLabelValue* label : waitingLabels_) {
        label->ShowIfDue();
    }
    KeepWaitingValues();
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
    // Settled: every value control redraws only on changes the counts see.
    const bool settled = indexed_ && everyTime_.empty();
    return settled && !waiting_ && seenChanges_ == ParamChangeCount() && seenLookups_ == lookups && containersKnown_ &&
           containerLookups_ == lookups && containerHandlerSets_ == TContainerRefreshHandler::SetCount() &&
           busyGroupBoxes_.empty() && busyPanels_.empty();
}

void TIlxVirtualVarkSource::RedrawValues() {
    ForEachList([](auto& list) {
        for (auto* control : list) {
            if constexpr (requires { control->Redraw(); }) {
                control->Redraw();
            }
        }
    });
}

void TIlxVirtualVarkSource::RedrawAll() {
    indexed_ = false;
    // Every value is drawn now, paced or not.
    waiting_ = false;
    waitingLabels_.clear();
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
