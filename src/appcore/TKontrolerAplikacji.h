#pragma once

#include "Clock.h"
#include "TBindReason.h"
#include "TKeepAwake.h"
#include "TNotifyEventList.h"
#include "TPortOpenFailure.h"
#include "TPowerEvents.h"
#include "TSingleInstanceGuard.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QObject;
class QTimer;
class TCommPort_FTDI;
class TCommPort_RS232;
class TInicjalizatorWersji;
class TKontrolerAplikacjiMarki;
class TPortAutoSearch;
class TVark_v2;
class TVirtualVarkCommPort;

/// What the application controller is built on. Every empty part gets the program's own:
/// the real ports, a version initialiser with the program's pump, the lock file in the
/// runtime folder, the executable's folder and the version of this build. Power events and
/// keep-awake stay absent unless given (the program gives its system-bus forms).
struct TApplicationParts {
    std::shared_ptr<TCommPort_RS232> rs232Port;
    std::shared_ptr<TCommPort_FTDI> ftdiPort;
    std::shared_ptr<TInicjalizatorWersji> initialiser;
    std::unique_ptr<TPowerEvents> powerEvents;
    std::unique_ptr<TKeepAwake> keepAwake;
    std::unique_ptr<TSingleInstanceGuard> instanceGuard;
    /// The folder that holds Lang/ beside the program.
    std::string programFolder;
    std::string fileVersion;
    std::string fileDescription;
};

/// How start-up ended: go on into the event loop, or end the program now with the code.
struct TStartResult {
    bool endNow = false;
    int exitCode = 0;
};

/// The application controller: it owns the two ports, the version initialiser and the
/// current controller model, drives all periodic work from one 20 ms tick whose state
/// machine connects, identifies, runs the model, disconnects and searches ports, and tells
/// the windows about the connection through nine notify lists. Everything that touches a
/// window goes through the brand controller.
///
/// One instance lives for the program's run; the windows reach it through
/// `GetKontrolerAplikacji`. All calls come from the GUI thread. The recognition and the
/// message boxes let the program's events run, so requests (connect, disconnect, stop the
/// search) may arrive inside a tick: they only set the state or an abort flag, and a tick
/// that arrives inside a tick returns at once.
class TKontrolerAplikacji {
public:
    /// The states of the processing tick.
    enum : std::int8_t {
        kStateUpdateOnly = 0,
        kStateConnect = 1,
        kStateIdentify = 2,
        kStateNormal = 3,
        kStateDisconnect = 4,
        kStatePortSearch = 5
    };
    static constexpr int kProcessingIntervalMs = 20;
    /// Ticks in a row that must end at rest before the timer rests until the next event.
    static constexpr int kTicksBeforeRest = 2;
    static constexpr int kLiveReadIntervalMs = 100;
    /// The tick's pace while the port awaits an answer on its own timer and nothing else
    /// happens (`IsWaitingForLink`).
    static constexpr int kLinkWaitIntervalMs = kLiveReadIntervalMs;
    static constexpr int kKeepAwakeIntervalMs = 10000;
    /// The live read is fired by hand once its timer is this much later than its interval.
    static constexpr TMillis kLiveReadLateMs = 100;
    /// A live read due sooner than this after a tick is sent by that tick.
    static constexpr int kLiveReadWithTickMs = kProcessingIntervalMs / 2;
    /// Parameter numbers read after an identification.
    static constexpr int kResetCountParameter = 15;
    static constexpr int kServiceDueParameter = 1511;

    explicit TKontrolerAplikacji(TApplicationParts parts = {});
    TKontrolerAplikacji(const TKontrolerAplikacji&) = delete;
    TKontrolerAplikacji& operator=(const TKontrolerAplikacji&) = delete;
    /// Stops the timers, deletes the brand controller and releases ports, initialiser,
    /// search and models.
    virtual ~TKontrolerAplikacji();

    /// Takes the brand controller over and makes it the program's brand controller.
    void SetBrandController(std::unique_ptr<TKontrolerAplikacjiMarki> brand);
    [[nodiscard]] TKontrolerAplikacjiMarki* GetBrandController() const { return brand_.get(); }

    // Start-up and shutdown.
    /// Required files, the brand's start, the settings, the single-instance guard, the
    /// offline model bound to every window, then the tick. Tells the caller to end the
    /// program (code 0) when the language file is missing, another instance runs or start-up
    /// failed; every such case was shown to the user.
    [[nodiscard]] TStartResult StartAplikacji();
    /// False, after an error box naming it in English and Polish, when the brand's default
    /// language file is missing.
    [[nodiscard]] bool CheckRequiredFiles();
    void Shutdown();

    // Ports.
    void SelectRS232Port();
    void SelectFTDIPort();
    [[nodiscard]] std::shared_ptr<TVirtualVarkCommPort> GetCurrentPort() const { return currentPort_; }
    [[nodiscard]] const std::shared_ptr<TCommPort_RS232>& GetRS232Port() const { return rs232Port_; }
    [[nodiscard]] const std::shared_ptr<TCommPort_FTDI>& GetFTDIPort() const { return ftdiPort_; }

    // Connection requests; each only sets the state (and asks a running recognition to stop).
    void Connect();
    /// A connection whose recognition, when no controller answers, shows no "801": the
    /// controller's return after a firmware update is looked for this way, over and over.
    void ConnectQuietly();
    void Disconnect();
    [[nodiscard]] bool IsConnecting() const { return state_ == kStateConnect; }
    void StartPortAutoSearch();
    void SetTryCurrentPortFirst();
    /// In the search state only: aborts the probe and asks for a disconnect.
    void StopPortAutoSearch();
    [[nodiscard]] bool IsPortAutoSearchRunning() const { return portSearchRunning_; }
    [[nodiscard]] const std::string& GetProbedPortName() const { return probedPortName_; }
    void MarkPortSearchRunning();
    void MarkPortSearchStopped();

    // The tick and its timers.
    /// One processing tick. A failure escaping it is shown, a disconnect is asked for and
    /// the tick runs on.
    void Process(void* sender = nullptr);
    void OnPollTimer(void* sender = nullptr);
    void SuspendProcessing();
    void ResumeProcessing();
    [[nodiscard]] std::int8_t GetState() const { return state_; }
    /// Processing runs: its timer is active or rests until the next event.
    [[nodiscard]] bool IsProcessingTimerEnabled() const;
    /// The timer rests: two ticks in a row found the program at rest (`IsAtRest`).
    [[nodiscard]] bool IsProcessingResting() const { return processingResting_; }
    /// The last tick left the link to the port's own timer, which awaits an answer: the
    /// next tick comes when that exchange ends, an event comes, or at the slower pace
    /// `kLinkWaitIntervalMs`.
    [[nodiscard]] bool IsWaitingForLink() const { return linkWaiting_; }
    [[nodiscard]] bool IsLiveReadTimerEnabled() const;
    [[nodiscard]] bool IsLiveReadDue() const { return liveReadDue_; }
    /// No link is up or being made: normal work with the model offline and the live read
    /// off. A tick that is not quiet counts as activity (`ProgramActivityCount`) while the
    /// link is being made or taken down, and with the link up when the link brought news
    /// (`LinkNewsCount`) since the last tick; so does every event but those of the tick's,
    /// the live read's and the ports' own timers.
    [[nodiscard]] bool IsLinkQuiet() const;
    /// The power events' handler: before sleep the main window hides and processing pauses;
    /// after waking both come back. A failure is shown and the program runs on.
    void OnPowerEvent(bool suspending);
    void OnKeepAwakeTimer(void* sender = nullptr);

    // Model and windows.
    /// Binds every window to the current model; the reason says what of their state they keep.
    void BindModel(TBindReason reason);
    void RefreshViews();
    [[nodiscard]] std::shared_ptr<TVark_v2> GetModel() const { return model_; }
    [[nodiscard]] const std::shared_ptr<TInicjalizatorWersji>& GetInitialiser() const { return initialiser_; }

    // Controller settings files and the factory settings; each reports by message box.
    /// Loads a settings file into the model (a connected controller gets it sent), then
    /// binds and refreshes every window. A file made for other hardware is asked about when
    /// connected and adopted with its hardware offline, at most once per load.
    void LoadSettingsFile(const std::string& path);
    /// The settings file whose upload to the controller failed last, for the next choice of
    /// a file to load to start on; empty once an upload succeeded.
    [[nodiscard]] const std::string& GetSettingsFileToRetry() const { return settingsFileToRetry_; }
    /// Saves the model's settings to the file; an existing file is replaced only by a
    /// complete new one, so a refused or failed save leaves it as it was. False after a
    /// failure, which was shown.
    [[nodiscard]] bool SaveSettingsFile(const std::string& path);
    /// Asks, then restores the factory settings: the controller's own when connected, this
    /// program's copy offline. Every window shows afterwards what the model holds.
    void RestoreFactorySettings();

    // Language, settings, folders, version.
    void SetLanguageFile(const std::string& path);
    [[nodiscard]] const std::string& GetLanguageFile() const { return languageFile_; }
    [[nodiscard]] std::string Translate(const std::string& key);
    void SaveSettings();
    void LoadSettings();
    [[nodiscard]] std::string GetDataFolder();
    [[nodiscard]] const std::string& GetProgramFolder() const { return programFolder_; }
    [[nodiscard]] const std::string& GetFileVersion() const { return fileVersion_; }
    [[nodiscard]] const std::string& GetFileDescription() const { return fileDescription_; }
    /// The first two numbers of the file version; the highest supported generation and 0
    /// when either is not a number.
    void GetVersionMajorMinor(int& major, int& minor) const;

    // Handlers of the controller logic's events.
    void OnControllerIdentified();
    void CheckServiceDueOnce();
    void OnControllerLost();

    TNotifyEventList OnConnecting;
    TNotifyEventList OnUpdateModeConnected;
    TNotifyEventList OnConnected;
    TNotifyEventList OnDisconnected;
    TNotifyEventList OnPortSearchStarted;
    TNotifyEventList OnPortProbing;
    TNotifyEventList OnPortFound;
    TNotifyEventList OnPortSearchFinished;
    TNotifyEventList OnApplicationClosing;

private:
    [[nodiscard]] TKontrolerAplikacjiMarki& Brand() const;
    void RunState();
    /// The shown model goes down, the windows hear it and are refreshed.
    void ShowLinkDown();
    void Reconnect();
    void Identify();
    void NormalWork();
    void CloseLink();
    /// The update window for a controller found in its bootloader, with the tick released.
    void RunUpdateWindow();
    void SearchPorts();
    /// How one probe of the search ended.
    enum class TProbeEnd { NotFound, Aborted, Found };
    [[nodiscard]] TProbeEnd ProbeCurrentPort();
    /// The name under which the current port is listed: its device name or converter id.
    [[nodiscard]] std::string CurrentPortName() const;
    void UnsubscribeFromLogic();
    /// A whole set of settings was written over the model (a settings file, a restore after an
    /// update): the windows are bound for it.
    void OnModelSettingsLoaded();
    /// The upload of a loaded settings file ended: the first report ends the watch.
    void OnSettingsFileUploaded();
    void OnSettingsFileUploadFailed();
    void StopWatchingSettingsUpload();

    /// Normal work with the link quiet, both ports, the model and every window at rest, and
    /// no live read due: a tick would change nothing until something happens.
    [[nodiscard]] bool IsAtRest();
    /// Ends a rest of the tick's timer: asked for where the state changes outside an event.
    void EndProcessingRest();
    /// Ends the tick's wait for the link (`IsWaitingForLink`): a tick comes at once and then
    /// the ticks keep their pace.
    void EndLinkWait();

    bool inTick_ = false;
    /// A tick found the controller in its bootloader: the update window opens after it.
    bool updateWindowDue_ = false;
    bool refreshRunning_ = false;
    /// Ticks in a row that ended at rest; the timer rests after `kTicksBeforeRest`.
    int ticksAtRest_ = 0;
    /// The count of the link's news (`LinkNewsCount`) at the end of the last tick.
    std::uint64_t linkNewsSeen_ = 0;
    bool processingResting_ = false;
    /// Between the power events of going to sleep and waking up.
    bool processingSuspended_ = false;
    bool linkWaiting_ = false;
    /// The wait was asked to end while a tick ran: that tick does not wait.
    bool waitEndedInTick_ = false;
    /// Runs the tick at once when its wait for the link ends.
    std::unique_ptr<QTimer> linkWaitEndTimer_;
    std::int8_t state_ = kStateNormal;
    std::unique_ptr<QTimer> processingTimer_;
    TMillis lastLiveRead_ = 0;
    std::shared_ptr<TVirtualVarkCommPort> currentPort_;
    std::shared_ptr<TVark_v2> model_;
    std::shared_ptr<TVark_v2> boundModel_;
    std::string languageFile_;
    bool liveReadTimerWasEnabled_ = true;
    std::unique_ptr<QTimer> keepAwakeTimer_;
    std::shared_ptr<TPortAutoSearch> portSearch_;
    std::string probedPortName_;
    bool tryCurrentPortFirst_ = false;
    bool portSearchRunning_ = false;
    /// The connection asked for tells nothing when no controller answers.
    bool quietConnect_ = false;
    /// The first port of the running search that would not open.
    std::optional<TPortOpenFailure> searchOpenFailure_;
    bool liveReadDue_ = false;
    /// Set during the other-hardware dialogue of a settings-file load, so that its repeat
    /// is never asked again.
    bool settingsFileRepeat_ = false;
    // The file whose upload is under way, and the one to offer again after a failed upload.
    std::string uploadingSettingsFile_;
    std::string settingsFileToRetry_;
    std::shared_ptr<TInicjalizatorWersji> initialiser_;
    std::shared_ptr<TCommPort_RS232> rs232Port_;
    std::shared_ptr<TCommPort_FTDI> ftdiPort_;
    std::unique_ptr<QTimer> liveReadTimer_;
    /// Counts the program's events as activity; installed on the application.
    std::unique_ptr<QObject> activityCounter_;

    std::unique_ptr<TKontrolerAplikacjiMarki> brand_;
    std::unique_ptr<TPowerEvents> powerEvents_;
    std::unique_ptr<TKeepAwake> keepAwake_;
    std::unique_ptr<TSingleInstanceGuard> instanceGuard_;
    std::string programFolder_;
    std::string fileVersion_;
    std::string fileDescription_;
};

/// The program's application controller while one exists, else null.
[[nodiscard]] TKontrolerAplikacji* GetKontrolerAplikacji();
