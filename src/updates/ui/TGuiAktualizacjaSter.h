#pragma once

#include "TImprovedVCLTimer.h"
#include "TModalWindowLogic.h"
#include "TTextTableModel.h"

#include <memory>
#include <string>

class QProgressBar;
class QPushButton;
class QTableView;
class TChoicePresenter;
class TControllerUpdate;

/// The controller firmware-update logic: one program-wide object, bound to a model by the
/// brand controller before it shows the update window. It is glue between the window's
/// controls and `TControllerUpdate`, which decides.
class TGuiAktualizacjaSter : public TModalWindowLogic {
public:
    TGuiAktualizacjaSter();
    ~TGuiAktualizacjaSter() override;

    /// Shows the update window modally, unless it is already visible, when the model is
    /// connected or its controller reports a firmware update available; returns the
    /// window's result (0 when it was not shown).
    int ShowWindow();
    /// Whether the user is told of new firmware by himself.
    void SetAutoNotify(bool autoNotify);
    [[nodiscard]] bool GetAutoNotify() const { return autoNotify_; }

    // The window's controls.
    void SetTables(QTableView* controller, QTableView* packages);
    void SetButtons(QPushButton* update, QPushButton* load);
    void SetGauge(QProgressBar* gauge);
    /// Who asks for a package file (the program's file dialog unless set).
    void SetFileChooser(std::unique_ptr<TChoicePresenter> chooser);

    /// The columns take their designed shares of the tables' widths.
    void LayOutColumns();

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;

    // Handlers.
    void OnUpdateClick();
    void OnLoadClick();
    void OnUpdateTimer();
    void OnNotifyTimer();
    void OnFormShow();
    /// Whether the window may close now: while an upload runs the user is asked first.
    [[nodiscard]] bool MayClose();
    void OnFormClose();
    /// An upload, its end or the wait for the controller's return runs.
    [[nodiscard]] bool IsWorkRunning() const;

    /// Puts the deciding part in place (tests; the program's is made on first use).
    void SetUpdate(std::unique_ptr<TControllerUpdate> update);
    /// The deciding part; none while the program has no application controller.
    [[nodiscard]] TControllerUpdate* GetUpdate();
    [[nodiscard]] const TTextTableModel& ControllerTable() const { return controllerTable_; }
    [[nodiscard]] const TTextTableModel& PackageTable() const { return packageTable_; }
    [[nodiscard]] bool IsUpdateTimerEnabled() const { return updateTimer_.GetEnabled(); }
    [[nodiscard]] bool IsNotifyTimerEnabled() const { return notifyTimer_.GetEnabled(); }
    /// Nothing for a refresh to do: no upload or its check runs, no restore of the settings
    /// or notice waits after a reconnection, and an offer of newer firmware that may be due
    /// has its timer running.
    [[nodiscard]] bool CanRestUnseen() const;

private:
    void FillTables();
    void SetControlsEnabled(bool enabled);
    void OnUpdateEnded();
    /// The offer's timer wakes the program only while an offer may be due.
    void FollowOffer();

    std::unique_ptr<TControllerUpdate> update_;
    std::unique_ptr<TChoicePresenter> chooser_;
    TTextTableModel controllerTable_;
    TTextTableModel packageTable_;
    QTableView* controllerView_ = nullptr;
    QTableView* packageView_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    TImprovedVCLTimer updateTimer_;
    TImprovedVCLTimer notifyTimer_;
    bool autoNotify_ = false;
};
