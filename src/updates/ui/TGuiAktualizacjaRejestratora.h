#pragma once

#include "TCzytnikAktualizacjiRejestratora.h"
#include "TImprovedVCLTimer.h"
#include "TPackageWindowLogic.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class TFrameRejestrator;
class TRecorderFirmwareApply;

/// The recorder firmware-update logic: the recorder's firmware above the recorder images
/// of the packages, a package picked by hand, and the chosen image handed to the recorder
/// tab's firmware apply, whose countdown and check of the returning recorder the window
/// follows.
class TGuiAktualizacjaRejestratora : public TPackageWindowLogic {
public:
    static constexpr int kProgressTickMs = 50;
    /// Shares of the grids' width of the first two columns.
    static constexpr double kColumnShare = 0.3;

    TGuiAktualizacjaRejestratora();
    ~TGuiAktualizacjaRejestratora() override;

    /// Shows the window modally unless it is already visible.
    void ShowWindow() { (void)ShowModalUnlessVisible(); }

    /// The recorder tab served, handed over when the windows are wired: the window follows
    /// its finding and losing the recorder and starts and follows its firmware apply.
    void SetRecorderTab(TFrameRejestrator* tab);
    /// Where the packages and the key are looked for (the application's folders unless set);
    /// both end with a separator.
    void SetFolders(std::string dataFolder, std::string programFolder);
    void LayOutColumns();

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;

    /// Fills both lists anew, reading every package again (the recorder was found, or the
    /// window opens).
    void RefreshLists();
    /// The recorder was lost.
    void DisableUpdateButton();
    void ButtonAktualizujClick();
    void ButtonWczytajAktClick();
    void ProgressTimerTick();
    void FormShow();

    [[nodiscard]] const TTextTableModel& RecorderTable() const { return deviceTable_; }
    [[nodiscard]] const TTextTableModel& UpdatesTable() const { return imageTable_; }
    [[nodiscard]] bool IsProgressTimerEnabled() const { return progressTimer_.GetEnabled(); }
    /// Nothing to follow on a refresh unless an image is being applied: the outcome is
    /// reported, and the window closed, even when nobody sees it.
    [[nodiscard]] bool CanRestUnseen() const { return !progressTimer_.GetEnabled(); }

protected:
    void UpdateClicked() override { ButtonAktualizujClick(); }
    void LoadClicked() override { ButtonWczytajAktClick(); }
    [[nodiscard]] unsigned ImageCount() const override { return static_cast<unsigned>(reader_.GetCount()); }

private:
    void Subscribe();
    void Unsubscribe();
    [[nodiscard]] bool IsApplying();
    void ShowFailure(const std::string& reason);
    void CloseWindow();

    TCzytnikAktualizacjiRejestratora reader_;
    QPointer<TFrameRejestrator> tab_;
    QPointer<TFrameRejestrator> subscribed_;
    /// The tab's firmware apply; gone with the tab.
    std::weak_ptr<TRecorderFirmwareApply> firmware_;
    std::optional<std::pair<std::string, std::string>> folders_;
    TImprovedVCLTimer progressTimer_;
    bool applying_ = false;
};
