#pragma once

#include "TAVirtualVarkParamHandler.h"
#include "TCzytnikAktualizacjiAdapteraOBD.h"
#include "TImprovedVCLTimer.h"
#include "TPackageWindowLogic.h"

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QWidget;
class TAKontrolerVark_v4;
class TAVirtualVarkScalarParam;
class TKontrolerVark_v2;
class TUpdateApplication;

/// The OBD-adapter firmware-update logic: the generation-4 controller logic searches for the
/// adapter, the window lists its identity and the adapter images of the packages, carries
/// the chosen image to it and reports the outcome once the adapter, searched again, reports
/// the image's version. It also tells the technician, once per connection, when the
/// controller asks for the adapter's firmware to be updated.
class TGuiAktualizacjaAdapteraOBD : public TPackageWindowLogic {
public:
    static constexpr int kUpdateTickMs = 20;
    static constexpr int kBlinkMs = 500;
    static constexpr int kOpenDelayMs = 100;

    TGuiAktualizacjaAdapteraOBD();
    ~TGuiAktualizacjaAdapteraOBD() override;

    /// Shows the window modally unless it is already visible.
    void ShowWindow();

    // The window's controls.
    void SetWaitControls(QWidget* adapterGroup, QWidget* packageGroup, QWidget* waitPanel, QLabel* waitLabel);
    /// The application's processing and folders (the program's unless set).
    void SetApplication(std::unique_ptr<TUpdateApplication> app);
    /// What the open timer does (shows the window unless replaced).
    void SetWindowOpener(std::function<void()> opener) { opener_ = std::move(opener); }
    void LayOutColumns();

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;

    void RefreshGrids();
    void BeginSearch();
    void EndSearch(bool closing);

    // Handlers.
    void OnControllerConnected();
    void OnFormShow();
    /// Whether the window may close now: while an update runs the user is asked first, unless
    /// the window closes itself (the link lost, the update ended).
    [[nodiscard]] bool MayClose();
    void OnFormClose();
    void OnUpdateClick();
    void OnLoadClick();
    void OnUpdateTimer();
    void OnBlinkTimer();

    [[nodiscard]] const TTextTableModel& AdapterTable() const { return deviceTable_; }
    [[nodiscard]] const TTextTableModel& PackageTable() const { return imageTable_; }
    [[nodiscard]] bool IsUpdateTimerEnabled() const { return updateTimer_.GetEnabled(); }
    [[nodiscard]] bool IsOpenTimerEnabled() const { return openTimer_.GetEnabled(); }
    [[nodiscard]] bool IsSearching() const { return searching_; }
    /// An update or the search for the updated adapter runs.
    [[nodiscard]] bool IsWorkRunning() const { return phase_ != TPhase::Idle; }
    /// Nothing for a refresh to do: the controller's request was told (or there is no
    /// connection to look for it in), and no search, update, blink or opening runs.
    [[nodiscard]] bool CanRestUnseen() const;

protected:
    void UpdateClicked() override { OnUpdateClick(); }
    void LoadClicked() override { OnLoadClick(); }
    [[nodiscard]] unsigned ImageCount() const override { return reader_.GetCount(); }

private:
    enum class TPhase { Idle, Updating, Verifying };

    [[nodiscard]] TUpdateApplication* App();
    [[nodiscard]] TAKontrolerVark_v4* LogicV4() const;
    [[nodiscard]] TKontrolerVark_v2* LogicV2() const;
    [[nodiscard]] TAVirtualVarkScalarParam* Param(int number) const;
    [[nodiscard]] double Value(int number) const;
    void WatchLinkLost(TKontrolerVark_v2* logic);
    void OnLinkLost();
    void ShowSearch(bool searching);
    void StartVerifying();
    void Finish(bool succeeded, const std::string& reasonKey);
    void CloseWindow();
    /// Gives the link back to its live reads, if the update took it.
    void ResumeLink();
    void RefreshAll();

    std::unique_ptr<TUpdateApplication> app_;
    std::function<void()> opener_;
    TCzytnikAktualizacjiAdapteraOBD reader_;
    QWidget* adapterGroup_ = nullptr;
    QWidget* packageGroup_ = nullptr;
    QWidget* waitPanel_ = nullptr;
    QLabel* waitLabel_ = nullptr;
    TImprovedVCLTimer updateTimer_;
    TImprovedVCLTimer blinkTimer_;
    TImprovedVCLTimer openTimer_;
    TKontrolerVark_v2* watchedLogic_ = nullptr;
    bool searching_ = false;
    bool aborted_ = false;
    /// The update stopped the link's live reads, and they have not been given back yet.
    bool linkSuspended_ = false;
    /// The window closes itself, not at the user's request.
    bool closingItself_ = false;
    bool updateMessageShown_ = true;
    /// The request as it was last looked at: while the watch holds, it has not changed since.
    TParamChangeWatch requestLookedAt_;
    TPhase phase_ = TPhase::Idle;
    int expectedMajor_ = 0;
    int expectedMinor_ = 0;
};
