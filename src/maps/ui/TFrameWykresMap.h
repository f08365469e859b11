#pragma once

#include "TGuiWykresMap.h"
#include "TLogicWindowShell.h"

/// The map-chart frame: an empty chart area over the map-chart logic.
class TFrameWykresMap : public TLogicWindowShell<TGuiWykresMap> {
public:
    explicit TFrameWykresMap(QWidget* owner) : TLogicWindowShell("TFrameWykresMap", TKind::Frame, owner) {}
};
