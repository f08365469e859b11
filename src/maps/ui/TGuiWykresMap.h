#pragma once

#include "T3DViewChanger.h"
#include "TGuiLogic.h"
#include "TNotifyEventList.h"
#include "TSettingsRegistration.h"

class QSettings;

/// The map-chart logic: which view the chart shows and how it looks. One instance, created by
/// the map-chart frame and reached through `GuiLogicOf<TGuiWykresMap>()`; it owns the
/// section "Map3D" of the settings ini file.
class TStrukturaPlikuOscyloskopu;

class TGuiWykresMap : public TGuiLogic {
public:
    TGuiWykresMap() : settings_("TGuiWykresMap", *this) {}

    /// The petrol and gas maps.
    void ShowMapsView() { deviationView_ = false; }
    /// The deviation of the two maps: false, and the view unchanged, while either map is
    /// still empty.
    [[nodiscard]] bool ShowDeviationView();
    [[nodiscard]] bool IsDeviationView() const { return deviationView_; }

    // The maps of an oscilloscope recording: copied into one being saved, shown from one
    // opened, and the live maps again when it is closed.
    void SaveMapsToOscFile(TStrukturaPlikuOscyloskopu* /*layout*/) {}
    void ShowMapsFromOscFile(TStrukturaPlikuOscyloskopu* /*layout*/) {}
    void ShowLiveMaps() {}

    /// The chart asks to be shown (its map-collection state changed).
    TNotifyEventList OnShowRequest;

    [[nodiscard]] T3DViewChanger& GetViewChanger() { return viewChanger_; }

    void SaveSettings(QSettings& ini);
    void LoadSettings(QSettings& ini);

private:
    T3DViewChanger viewChanger_;
    bool deviationView_ = false;
    TSettingsRegistration<TGuiWykresMap> settings_;
};
