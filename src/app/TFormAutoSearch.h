#pragma once

#include "TProgramWindowShell.h"
#include "TVCLControlWrapper.h"

#include <QPoint>

#include <vector>

class QLabel;
class QTimer;
class TIlxVarkBitBtn;
class TIlxVarkLabel;
class TKontrolerAplikacji;

/// The small always-on-top window of the automatic port search: shown when the search
/// starts, it names the port being probed under a moving magnifier and keeps the main window
/// disabled; Exit (or any close) stops the search and gives the main window back.
class TFormAutoSearch : public TProgramWindowShell {
public:
    static constexpr int kClientWidth = 502;
    static constexpr int kClientHeight = 125;
    static constexpr int kAnimationIntervalMs = 200;

    /// Follows the search through the program's application controller, when there is one.
    explicit TFormAutoSearch(QWidget* owner);
    ~TFormAutoSearch() override;
    TFormAutoSearch(const TFormAutoSearch&) = delete;
    TFormAutoSearch& operator=(const TFormAutoSearch&) = delete;

    void FormShow();
    /// Every close: stops the search, the animation and gives the main window back.
    void FormClose();
    /// Closes the window half a second later.
    void ButtonExitClick();
    void TimerAnimateTimer();
    /// A probe starts: its port is named. A connection outside a search closes the window.
    void OnSearchProgress();

    [[nodiscard]] const std::vector<QPoint>& GetPath() const { return path_; }
    [[nodiscard]] TVCLControlWrapper& GetCloser() { return closer_; }

    QLabel* ImageLupka;
    TIlxVarkLabel* IlxVarkLabel1;
    QLabel* LabelPortName;
    TIlxVarkBitBtn* ButtonExit;
    QTimer* TimerAnimate;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnSearchStarted();
    /// The search ended without a controller (or was stopped): the magnifier stands still.
    void OnSearchGaveUp();
    void OnSearchFinished();

    std::vector<QPoint> path_;
    std::size_t nextPoint_ = 0;
    TVCLControlWrapper closer_;
    TKontrolerAplikacji* application_ = nullptr;
};
