#pragma once

#include "TNotifyEvent.h"

#include <QPointer>
#include <QWidget>

#include <vector>

/// A set of controls to which one change is applied at once: enabled state or one click
/// handler (character set and double buffering have nothing to do under Qt, whose fonts
/// and painting need neither). A root brings its whole tree; the set keeps duplicates.
/// Controls destroyed meanwhile are passed over.
class TVCLControlsChanger {
public:
    TVCLControlsChanger() = default;
    explicit TVCLControlsChanger(QWidget* root);

    /// Adds the control and all its descendants, parent before children.
    void AddControl(QWidget* control);
    void AddControls(const std::vector<QWidget*>& controls);
    /// Removes every occurrence of exactly this control; its descendants stay.
    void RemoveControl(const QWidget* control);
    void Clear() { controls_.clear(); }

    void SetCharset(int charset);
    void SetDoubleBuffered();
    void SetEnabled(bool enabled);
    /// Gives every listed control of a kind the control wrapper knows this click handler.
    void SetOnClick(const TNotifyEvent& handler);

    /// The control's descendants, depth first, each child before its own children; none
    /// for a label, which holds no controls.
    [[nodiscard]] static std::vector<QWidget*> GetAllChildren(QWidget* control);
    [[nodiscard]] std::vector<QWidget*> GetControls() const;

private:
    std::vector<QPointer<QWidget>> controls_;
};
