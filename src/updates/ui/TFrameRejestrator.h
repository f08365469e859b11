#pragma once

#include "TNotifyEventList.h"
#include "TProgramWindowShell.h"
#include "TRecorderFirmwareApply.h"
#include "TRecorderLink.h"
#include "TRecordingsList.h"
#include "TTimeCounter.h"

#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTimer;
class QToolButton;
class TChoicePresenter;
class TRegularFile;
class TSerializacjaDanych;

/// The recorder tab: whether the data recorder is connected, its firmware and the date set
/// into it, its recordings with their events, opened in the oscilloscope view below the list
/// (`PanelOscyloskop`) and deleted one by one or all at once; instead of the recorder it can
/// also list the recordings of any folder. It owns the section "DataRecorder" of the
/// settings ini file.
class TFrameRejestrator : public TProgramWindowShell {
public:
    static constexpr int kStatusIntervalMs = 1000;
    static constexpr double kBlinkSeconds = 0.3;
    static constexpr int kPanelMinimumHeight = 170;
    static constexpr int kSplitterMinSize = 100;
    /// The oscilloscope below the list keeps this much height where the tab has room.
    static constexpr int kChartRoom = 300;

    /// Where a firmware image handed to the recorder stands.
    using TFirmwareApply = TRecorderFirmwareApply::TState;

    /// How the tab reaches the oscilloscope view. Unset parts do nothing: an open then
    /// fails (and is logged), as when the file cannot be read.
    struct TOscilloscopeSeam {
        /// Shows the recording at `path`, read through `file`, which the tab opened in the
        /// recordings folder (and which says why when it could not be opened).
        std::function<bool(const std::string& path, const TRegularFile& file)> openFile;
        std::function<void()> closeFile;
        std::function<void(double sample)> goToSample;
        /// Whether the view keeps the file of the recording it shows open (a recorder file is
        /// read while it is shown), so that its drive cannot be unmounted meanwhile.
        std::function<bool()> holdsShownFile;
    };

    /// `link` talks to the recorder; by default the system's volumes, sleeping between polls.
    explicit TFrameRejestrator(QWidget* owner, std::shared_ptr<TRecorderLink> link = nullptr);
    ~TFrameRejestrator() override;

    /// The recorder page was shown: the status is refreshed now and every second, and the
    /// folder of folder mode is taken again when it is still the one picked.
    void Activate();
    /// The page was hidden: the status is no longer refreshed, and the folder of folder mode
    /// is let go (its volume can be unmounted meanwhile).
    void Deactivate();
    [[nodiscard]] const QTimer& GetStatusTimer() const { return *TimerRefresStatus; }

    void SaveSettings(TCustomIniFile& ini) override;
    void LoadSettings(TCustomIniFile& ini) override;

    void SetOscilloscope(TOscilloscopeSeam seam) { oscilloscope_ = std::move(seam); }
    /// What the update button does: the program shows its recorder update window. Unset, the
    /// button does nothing, as when the program has no such window.
    void SetShowUpdateWindow(std::function<void()> show) { showUpdateWindow_ = std::move(show); }
    /// The oscilloscope shows a recording (whoever opened it) / returned to live data.
    void OnOscilloscopeFileShown();
    void OnOscilloscopeFileClosed();
    /// Where the folder of folder mode is asked for (Qt's folder dialog unless replaced).
    void SetChoicePresenter(std::unique_ptr<TChoicePresenter> chooser);
    /// Told whenever `StatusBarNotice` may have changed: the program shows it in its status bar.
    void SetStatusBarNoticeChanged(std::function<void()> changed) { noticeChanged_ = std::move(changed); }
    /// While the tab is not shown and a recording it opened keeps its drive busy (it cannot be
    /// ejected): a short notice saying so, with the whole of it in `StatusBarNoticeHint`; else "".
    [[nodiscard]] QString StatusBarNotice() const;
    [[nodiscard]] QString StatusBarNoticeHint() const;
    /// A recording this tab opened is shown and keeps its drive busy.
    [[nodiscard]] bool KeepsDriveBusy() const;

    // The form's events.
    void TimerRefresStatusTimer();
    void ExpectNoReplyAndRefresh();
    void StringGridSelectCell(int row);
    void StringGridKeyDown(int key);
    void ButtonOtworzClick();
    void ButtonZamknijClick();
    void ButtonClearClick();
    void ButtonAktualizacjaClick();
    void ButtonAutoClick();
    void ButtonFolderClick();
    void FrameResize();
    void ReloadRecordings();

    [[nodiscard]] std::string GetFirmwareText() const;
    /// What the status says: the recorder there or not, why a drive labelled as the
    /// recorder is not taken, or that the folder picked is gone or another stands in its place.
    [[nodiscard]] static QString StatusText(bool present,
                                            const std::optional<TRecorderLink::TRefusal>& refusal,
                                            const THeldFolder* folder = nullptr);

    // Firmware of the recorder: the apply that this tab drives with its status refreshes
    // and that the update window starts and follows (`TRecorderFirmwareApply`). The tab's
    // own operations below pass straight to it.
    [[nodiscard]] const std::shared_ptr<TRecorderFirmwareApply>& GetFirmwareApply() const {
        return firmware_;
    }
    [[nodiscard]] bool ApplyFirmware(const std::shared_ptr<TSerializacjaDanych>& image) {
        return firmware_->Apply(image);
    }
    [[nodiscard]] bool IsFirmwareApplyPending() { return firmware_->IsPending(); }
    [[nodiscard]] int GetFirmwareApplyProgress() { return firmware_->GetProgress(); }
    [[nodiscard]] TFirmwareApply GetFirmwareApplyState() { return firmware_->GetState(); }
    [[nodiscard]] const std::string& GetFirmwareApplyError() const { return firmware_->GetError(); }
    [[nodiscard]] TRecorderLink& GetLink() { return *link_; }
    [[nodiscard]] const TRecordingsList& GetRecordings() const { return recordings_; }
    [[nodiscard]] int GetSelectedRow() const { return selectedRow_; }
    [[nodiscard]] int GetOpenedRow() const { return openedRow_; }
    [[nodiscard]] bool IsFolderMode() const { return folderMode_; }
    [[nodiscard]] const std::string& GetChosenFolder() const { return chosenPlace_.root; }
    [[nodiscard]] const QPixmap& GetArrowImage() const { return arrow_; }
    /// The "no recorder" blink runs (it waits while the tab is unseen).
    [[nodiscard]] bool IsBlinking() { return blink_.IsRunning(); }

    TNotifyEventList OnRecorderFound;
    TNotifyEventList OnRecorderLost;

    QFrame* PanelRejestrator;
    QGroupBox* GroupBox1;
    QLabel* Label2;
    QLabel* LabelStatus;
    QLabel* Label3;
    QLabel* LabelFirmware;
    QLabel* Label6;
    QLabel* LabelData;
    QGroupBox* GroupBox2;
    QToolButton* ButtonAuto;
    QToolButton* ButtonFolder;
    QPushButton* ButtonAktualizacja;
    QTableWidget* StringGrid;
    QFrame* Panel1;
    /// Says that the oldest marks got no row.
    QLabel* LabelMarksLeftOut;
    /// Says that the recording shown keeps the drive busy.
    QLabel* LabelDriveBusy;
    QPushButton* ButtonClear;
    QPushButton* ButtonOtworz;
    QPushButton* ButtonZamknij;
    QSplitter* SplitterMapyIOsc;
    QFrame* PanelOscyloskop;
    QTimer* TimerRefresStatus;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The tab's work runs on its own timers and its buttons, never on a refresh: unseen, it
    /// has nothing to do there.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TGridDelegate;

    void BuildForm();
    void DetectRecorder();
    /// True when the recorder reported its firmware version.
    bool RefreshTowardsRecorder();
    void ShowStatus();
    void FillGrid();
    void OnBlinkElapsed();
    void CloseShownRecording();
    [[nodiscard]] bool OpenRecording(const TRekordRejestratora& record);
    void GoToSample(const TZdarzenieRekordu& event);
    void ShowDeleteFailure(const TRecordingsList::TOutcome& outcome);
    void BuildArrowImage();
    void ShowRecorderError();
    void SetFolderMode(bool folderMode);
    void RetakeFolder();
    /// Says, on the tab and through the program's status bar, whether a recording shown keeps
    /// the drive busy.
    void ShowDriveBusy();
    /// The whole notice of a drive kept busy, when it is wanted and the drive is busy.
    [[nodiscard]] QString StatusBarNoticeHint(bool wanted) const;

    std::shared_ptr<TRecorderLink> link_;
    std::unique_ptr<TChoicePresenter> chooser_;
    TRecordingsList recordings_;
    TOscilloscopeSeam oscilloscope_;
    std::function<void()> showUpdateWindow_;
    std::function<void()> noticeChanged_;
    /// The recording shown was opened by this tab, from the drive or folder it lists.
    bool shownFromHere_ = false;
    TTimeCounter blink_;
    bool blinkWaits_ = false;
    std::shared_ptr<TRecorderFirmwareApply> firmware_;
    QPixmap arrow_;
    bool active_ = false;
    bool openGuard_ = true;
    bool folderMode_ = false;
    /// The folder of folder mode, held open while the tab is shown; none outside folder mode.
    TFolderPlace chosenPlace_;
    /// The take of the folder that the list shows (`THeldFolder::GetTakes`).
    std::uint64_t listedTakes_ = 0;
    int selectedRow_ = -1;
    int openedRow_ = -1;
    /// The divider's position as last loaded, kept for a splitter that was never laid out.
    int splitterPosition_ = -1;
};
