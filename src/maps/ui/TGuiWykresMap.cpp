#include "TGuiWykresMap.h"

bool TGuiWykresMap::ShowDeviationView() {
    // No maps are collected yet, so both are empty.
    return false;
}

void TGuiWykresMap::SaveSettings(QSettings& /*ini*/) {
    // The chart has no view settings of its own yet.
}

void TGuiWykresMap::LoadSettings(QSettings& /*ini*/) {}
