#pragma once

#include "TCzytnikAktualizacjiRejestratora.h"
#include "TImprovedVCLTimer.h"
#include "TModalWindowLogic.h"
#include "TTextTableModel.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QProgressBar;
class QPushButton;
class QTableView;
class TChoicePresenter;
class TFrameRejestrator;

/// The recorder firmware-update logic: the recorder's firmware above the recorder images
/// of the packages, a package picked by hand, and the chosen image handed to the recorder
/// tab, whose countdown and check of the returning recorder the window follows.
class TGuiAktualizacjaRejestratora : public TModalWindowLogic {
public:
    static constexpr int kProgressTickMs = 50;
    /// Shares of the grids' width of the first two columns.
    static constexpr double kColumnShare = 0.3;

    TGuiAktualizacjaRejestratora();
    ~TGuiAktualizacjaRejestratora() override;

    /// Shows the window modally unless it is already visible.
    void ShowWindow() { (void)ShowModalUnlessVisible(); }

    // The window's controls.
    void SetGrids(QTableView* recorder, QTableView* updates);
    void SetButtons(QPushButton* update, QPushButton* load);
    void SetGauge(QProgressBar* gauge);
    /// Who asks for a package file (the program's file dialog unless set).
    void SetFileChooser(std::unique_ptr<TChoicePresenter> chooser);
    /// The recorder tab served (the main window's unless set).
    void SetRecorderTab(TFrameRejestrator* tab);
    /// Where the packages and the key are looked for (the application's folders unless set);
    /// both end with a separator.
    void SetFolders(std::string dataFolder, std::string programFolder);
    void LayOutColumns();

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;

    /// Fills both lists anew, reading every package again (the recorder was found).
    void RefreshLists();
    /// The recorder was lost.
    void DisableUpdateButton();
    void ButtonAktualizujClick();
    void ButtonWczytajAktClick();
    void ProgressTimerTick();
    void FormShow();

    [[nodiscard]] const TTextTableModel& RecorderTable() const { return recorderTable_; }
    [[nodiscard]] const TTextTableModel& UpdatesTable() const { return updatesTable_; }
    [[nodiscard]] bool IsProgressTimerEnabled() const { return progressTimer_.GetEnabled(); }

private:
    [[nodiscard]] TFrameRejestrator* RecorderTab();
    void Subscribe();
    void Unsubscribe();
    void SetControlsEnabled(bool enabled);
    [[nodiscard]] bool IsApplying();
    void ShowFailure(const std::string& reason);
    void CloseWindow();

    TCzytnikAktualizacjiRejestratora reader_;
    TTextTableModel recorderTable_;
    TTextTableModel updatesTable_;
    std::unique_ptr<TChoicePresenter> chooser_;
    QPointer<TFrameRejestrator> tab_;
    QPointer<TFrameRejestrator> subscribed_;
    std::optional<std::pair<std::string, std::string>> folders_;
    QTableView* recorderView_ = nullptr;
    QTableView* updatesView_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    TImprovedVCLTimer progressTimer_;
    bool applying_ = false;
};
