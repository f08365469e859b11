#pragma once

#include "TVirtualVarkEvent.h"

/// What every value-holding parameter shows to windows and the controller logic: its
/// change state within the current processing cycle, and copying values from another
/// parameter of the same kind.
class TAVirtualVarkParamHandler {
public:
    TAVirtualVarkParamHandler() = default;
    TAVirtualVarkParamHandler(const TAVirtualVarkParamHandler&) = delete;
    TAVirtualVarkParamHandler& operator=(const TAVirtualVarkParamHandler&) = delete;
    virtual ~TAVirtualVarkParamHandler() = default;

    /// The value changed in the current processing cycle.
    [[nodiscard]] virtual bool IsChanged() const = 0;
    /// A write to the controller was requested since the current cycle began.
    [[nodiscard]] virtual bool IsTransferRequested() const = 0;
    /// Copies every value from a parameter of the same kind and size, each through the
    /// setter (so each is clamped and written); false, changing nothing, otherwise.
    [[nodiscard]] virtual bool CopyValuesFrom(TAVirtualVarkParamHandler* other) = 0;

    /// New controller bytes have been turned into values.
    TVirtualVarkEvent OnValueChanged;
    /// A write of the parameter to the controller was requested.
    TVirtualVarkEvent OnTransferRequested;
};
