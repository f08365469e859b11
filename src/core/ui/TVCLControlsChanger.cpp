/*
 * Keeps a flat list of controls and applies one change to each of them in turn. AddControl expands
 * a control into itself and its descendants when it is added, so children created later are not in
 * the list. The entries are guarded pointers that turn null when a control is destroyed, and the
 * loops skip those.
 */
#include "TVCLControlsChanger.h"

#include "TVCLControlWrapper.h"

#include <QLabel>

TVCLControlsChanger::TVCLControlsChanger(QWidget* root) {
    AddControl(root);
}

void TVCLControlsChanger::AddControl(QWidget* control) {
    if (control == nullptr) {
        return;
    }
    controls_.emplace_back(control);
    for (QWidget* child : GetAllChildren(control)) {
        controls_.emplace_back(child);
    }
}

void TVCLControlsChanger::AddControls(const std::vector<QWidget*>& controls) {
    for (QWidget* control : controls) {
        AddControl(control);
    }
}

void TVCLControlsChanger::RemoveControl(const QWidget* control) {
    // Destroyed controls compare equal to null, so passing null clears out their entries.
    std::erase_if(controls_, [control](const QPointer<QWidget>& listed) { return listed.data() == control; });
}

void TVCLControlsChanger::SetCharset(int /*charset*/) {
    // Qt fonts carry every script; there is no character set to choose.
}

void TVCLControlsChanger::SetDoubleBuffered() {
    // Qt widgets always paint through a back buffer.
}

void TVCLControlsChanger::SetEnabled(bool enabled) {
    for (const QPointer<QWidget>& control : controls_) {
        if (control) {
            // Each child is set explicitly too; after a disable, enabling just the parent through
            // Qt leaves the listed children disabled.
            control->setEnabled(enabled);
        }
    }
}

// One wrapper visits the controls in turn; the handlers stay behind on them. A control listed
// twice has its handler replaced by the same one, so it does not fire twice.
void TVCLControlsChanger::SetOnClick(const TNotifyEvent& handler) {
    TVCLControlWrapper wrapper;
    for (const QPointer<QWidget>& control : controls_) {
        if (control) {
            wrapper.SetControl(control);
            wrapper.SetOnClick(handler);
        }
    }
    wrapper.SetControl(nullptr);
}

std::vector<QWidget*> TVCLControlsChanger::GetAllChildren(QWidget* control) {
    std::vector<QWidget*> all;
    if (control == nullptr || qobject_cast<QLabel*>(control) != nullptr) {
        return all;
    }
    // A panel holding A and B, with A1 inside A, yields A, A1, B.
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        all.push_back(child);
        const std::vector<QWidget*> below = GetAllChildren(child);
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

std::vector<QWidget*> TVCLControlsChanger::GetControls() const {
    std::vector<QWidget*> controls;
    for (const QPointer<QWidget>& control : controls_) {
        if (control) {
            controls.push_back(control);
        }
    }
    return controls;
}
