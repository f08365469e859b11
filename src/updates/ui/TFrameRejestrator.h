#pragma once

#include "TProgramWindowShell.h"

class QFrame;
class QSplitter;
class QTimer;

/// The recorder tab: the recorder's status beside `PanelOscyloskop`, which hosts the
/// oscilloscope frame while the recorder page is shown. It owns the section "DataRecorder" of
/// the settings ini file.
class TFrameRejestrator : public TProgramWindowShell {
public:
    static constexpr int kStatusIntervalMs = 3000;

    explicit TFrameRejestrator(QWidget* owner);

    /// The recorder page was shown: the status is refreshed now and every 3 s.
    void Activate();
    /// The page was hidden: the status is no longer refreshed.
    void Deactivate();
    [[nodiscard]] const QTimer& GetStatusTimer() const { return *statusTimer_; }

    void SaveSettings(QSettings& ini) override;
    void LoadSettings(QSettings& ini) override;

    QSplitter* Splitter1;
    QFrame* PanelStatus;
    QFrame* PanelOscyloskop;

private:
    void RefreshStatus();

    QTimer* statusTimer_;
    /// The divider's position as last loaded, kept for a splitter that was never laid out.
    int splitterPosition_ = -1;
};
