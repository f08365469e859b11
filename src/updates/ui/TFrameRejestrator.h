#pragma once

#include "Clock.h"
#include "TNotifyEventList.h"
#include "TProgramWindowShell.h"
#include "TRecordingsList.h"
#include "TTimeCounter.h"

#include <QPixmap>

#include <cstdint>
#include <functional>
#include <memory>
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
class TRecorderLink;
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
    static constexpr double kFirmwareCountdownSeconds = 10.0;
    /// How long after the countdown the recorder has to come back with the new firmware.
    static constexpr TMillis kFirmwareReturnMs = 60000;

    /// Where a firmware image handed to the recorder stands.
    enum class TFirmwareApply { Idle, Counting, Verifying, Succeeded, Failed };

    /// How the tab reaches the oscilloscope view. Unset parts do nothing: an open then
    /// fails (and is logged), as when the file cannot be read.
    struct TOscilloscopeSeam {
        std::function<bool(const std::string& path)> openFile;
        std::function<void()> closeFile;
        std::function<void(double sample)> goToSample;
    };

    /// `link` talks to the recorder; by default the system's volumes, sleeping between polls.
    explicit TFrameRejestrator(QWidget* owner, std::shared_ptr<TRecorderLink> link = nullptr);
    ~TFrameRejestrator() override;

    /// The recorder page was shown: the status is refreshed now and every second.
    void Activate();
    /// The page was hidden: the status is no longer refreshed.
    void Deactivate();
    [[nodiscard]] const QTimer& GetStatusTimer() const { return *TimerRefresStatus; }

    void SaveSettings(QSettings& ini) override;
    void LoadSettings(QSettings& ini) override;

    void SetOscilloscope(TOscilloscopeSeam seam) { oscilloscope_ = std::move(seam); }
    /// The oscilloscope shows a recording (whoever opened it) / returned to live data.
    void OnOscilloscopeFileShown();
    void OnOscilloscopeFileClosed();
    /// Where the folder of folder mode is asked for (Qt's folder dialog unless replaced).
    void SetChoicePresenter(std::unique_ptr<TChoicePresenter> chooser);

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

    // Firmware of the recorder.
    /// Writes the image as the recorder's firmware file, reads it back, and only when it
    /// came back whole asks the recorder to apply it and starts the countdown. False, with
    /// nothing sent, when there is no recorder or the file did not come back whole
    /// (`GetFirmwareApplyError` says why).
    [[nodiscard]] bool ApplyFirmware(const std::shared_ptr<TSerializacjaDanych>& image);
    /// The countdown after the apply command runs.
    [[nodiscard]] bool IsFirmwareApplyPending();
    /// 1 at the start of the countdown up to 100 at its end.
    [[nodiscard]] int GetFirmwareApplyProgress();
    /// After the countdown the recorder must be found again within `kFirmwareReturnMs` and
    /// report the image's version and build; the state moves on as time passes.
    [[nodiscard]] TFirmwareApply GetFirmwareApplyState();
    /// Why the last apply failed, already translated.
    [[nodiscard]] const std::string& GetFirmwareApplyError() const { return firmwareError_; }
    [[nodiscard]] TRecorderLink& GetLink() { return *link_; }
    [[nodiscard]] const TRecordingsList& GetRecordings() const { return recordings_; }
    [[nodiscard]] int GetSelectedRow() const { return selectedRow_; }
    [[nodiscard]] int GetOpenedRow() const { return openedRow_; }
    [[nodiscard]] bool IsFolderMode() const { return folderMode_; }
    [[nodiscard]] const std::string& GetChosenFolder() const { return chosenFolder_; }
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
    [[nodiscard]] bool RestsUntilShown() const override { return true; }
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
    [[nodiscard]] bool OpenRecording(const std::string& path);
    void GoToSample(const TZdarzenieRekordu& event);
    void ShowDeleteFailure(const TRecordingsList::TOutcome& outcome);
    void BuildArrowImage();
    void PollFirmwareApply();
    void CheckFirmwareReturn(bool versionRead);
    void FailFirmwareApply(const std::string& reason);
    void ShowRecorderError();

    std::shared_ptr<TRecorderLink> link_;
    std::unique_ptr<TChoicePresenter> chooser_;
    TRecordingsList recordings_;
    TOscilloscopeSeam oscilloscope_;
    TTimeCounter blink_;
    bool blinkWaits_ = false;
    TTimeCounter firmwareCountdown_;
    TFirmwareApply firmwareState_ = TFirmwareApply::Idle;
    TMillis firmwareDeadline_ = 0;
    std::uint8_t expectedFirst_ = 0;
    std::uint8_t expectedSecond_ = 0;
    std::string firmwareError_;
    QPixmap arrow_;
    bool active_ = false;
    bool openGuard_ = true;
    bool folderMode_ = false;
    std::string chosenFolder_;
    int selectedRow_ = -1;
    int openedRow_ = -1;
    /// The divider's position as last loaded, kept for a splitter that was never laid out.
    int splitterPosition_ = -1;
};
