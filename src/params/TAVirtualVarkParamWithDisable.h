#pragma once

/// A one-byte setting whose controller byte may hold a code that switches its function off,
/// as windows see it: whether the function is on, and switching it on or off. Windows find
/// it by a checked cast of the parameter's handler; a parameter without such codes is not one.
class TAVirtualVarkParamWithDisable {
public:
    virtual ~TAVirtualVarkParamWithDisable() = default;

    /// False while the last byte received (or set) is a switch-off code.
    [[nodiscard]] virtual bool IsEnabled() const = 0;
    /// No effect when unchanged; on: the value remembered while on goes back; off: the
    /// switch-off code is written.
    virtual void SetEnabled(bool on) = 0;

protected:
    TAVirtualVarkParamWithDisable() = default;
    TAVirtualVarkParamWithDisable(const TAVirtualVarkParamWithDisable&) = default;
    TAVirtualVarkParamWithDisable& operator=(const TAVirtualVarkParamWithDisable&) = default;
};
