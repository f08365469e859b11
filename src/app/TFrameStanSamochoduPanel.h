#pragma once

#include "TLiveValueWatch.h"
#include "TProgramWindowShell.h"

#include <QColor>

#include <optional>
#include <string>

class TAVirtualVarkScalarParam;
class TPanel;

/// The car-state panel of the status bar: ignition off (grey, "720_1"), petrol (blue,
/// "720_2") or gas (green, "720_3"), from the ignition (1300) and the LPG valve (1310). It
/// changes only when one of the two reports a change, and keeps its last text and colour
/// when a value is neither 0 nor 1.
class TFrameStanSamochoduPanel : public TProgramWindowShell {
public:
    struct TCarState {
        const char* key;
        QColor colour;
    };
    /// The state the two values show; none for a pair outside the table.
    [[nodiscard]] static std::optional<TCarState> CarStateOf(double ignition, double gasValve);

    explicit TFrameStanSamochoduPanel(QWidget* owner);

    TPanel* Panel1;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void ProcessWindow() override;
    /// The panel only shows the state; unseen it rests, and shows the state anew when seen.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
    void EndRest() override { redraw_ = true; }
    /// Seen, it shows anew only on a counted change or the link's coming or going.
    [[nodiscard]] bool CanRestSeen() const override;

private:
    /// The panel's colour while it has no current state to show.
    static inline const QColor kNoStateColour{128, 128, 128};

    TLiveValueWatch live_;
    TAVirtualVarkScalarParam* ignition_ = nullptr;
    TAVirtualVarkScalarParam* gasValve_ = nullptr;
    /// The next refresh shows the state whether or not it changed.
    bool redraw_ = false;
};
