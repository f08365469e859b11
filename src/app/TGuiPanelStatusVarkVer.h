#pragma once

#include <QPointer>

#include <memory>

class TAVirtualVark;
class TPanel;

/// The version panel of the status bar: at each bind it shows the firmware text of the bound
/// model's controller logic, and keeps it until the next bind.
class TGuiPanelStatusVarkVer {
public:
    TGuiPanelStatusVarkVer() = default;
    virtual ~TGuiPanelStatusVarkVer() = default;
    TGuiPanelStatusVarkVer(const TGuiPanelStatusVarkVer&) = delete;
    TGuiPanelStatusVarkVer& operator=(const TGuiPanelStatusVarkVer&) = delete;

    void SetPanel(TPanel* panel) { panel_ = panel; }
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model);

private:
    QPointer<TPanel> panel_;
    std::shared_ptr<TAVirtualVark> model_;
};
