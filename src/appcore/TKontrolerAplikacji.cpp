#include "TKontrolerAplikacji.h"

#include "ApplicationMessages.h"
#include "Exception.h"
#include "ProgramActivity.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCommPort_FTDI.h"
#include "TCommPort_RS232.h"
#include "TInicjalizatorWersji.h"
#include "TKeepAwake.h"
#include "TKontrolerAplikacjiMarki.h"
#include "TKontrolerVark_v2.h"
#include "TLockFileInstanceGuard.h"
#include "TPortAutoSearch.h"
#include "TPortOpenFailure.h"
#include "TPowerEvents.h"
#include "TSingleInstanceGuard.h"
#include "TVark_v2.h"
#include "Version.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <exception>
#include <functional>
#include <utility>

namespace {

TKontrolerAplikacji*& GlobalApplication() {
    static TKontrolerAplikacji* application = nullptr;
    return application;
}

std::unique_ptr<QTimer> MakeTimer(int intervalMs, std::function<void()> handler) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, std::move(handler));
    return timer;
}

/// Every event the program handles is activity, but those of the timers of the link's own
/// work (the tick's, the live read's, a port's step) and the drawing of what is already shown:
/// what a window does on an event may give another window that rests unseen work, while what
/// the link's work brings is counted as news (`LinkNewsCount`) and made activity by the tick.
/// A paint only draws what a window's earlier work decided, so the few repaints a second of
/// a running engine's values leave the resting windows alone. Any event but the tick's own
/// ends the rest of the tick: its timer runs again. The tick's wait for an answer
/// (`EndLinkWait`) is ended by any event but the tick's, a port's step and a paint.
class TActivityCounter : public QObject {
public:
    TActivityCounter(QTimer* tickTimer, QTimer* wakeTimer, bool& processingResting,
                     std::function<bool(const QObject*)> isLinkTimer,
                     std::function<bool(const QObject*)> isPortTimer, std::function<void()> endLinkWait)
        : tickTimer_(tickTimer), wakeTimer_(wakeTimer), processingResting_(processingResting),
          isLinkTimer_(std::move(isLinkTimer)), isPortTimer_(std::move(isPortTimer)),
          endLinkWait_(std::move(endLinkWait)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool timer = event->type() == QEvent::Timer;
        if (timer && (watched == tickTimer_ || watched == wakeTimer_)) {
            return false;
        }
        const bool drawing = !timer && IsDrawing(event->type());
        if (timer ? !isLinkTimer_(watched) : !drawing) {
            NoteProgramActivity();
        }
        if (processingResting_) {
            processingResting_ = false;
            tickTimer_->start();
        }
        if (!drawing && !(timer && isPortTimer_(watched))) {
            endLinkWait_();
        }
        return false;
    }

private:
    static bool IsDrawing(QEvent::Type type) {
        return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
    }

    QTimer* tickTimer_;
    QTimer* wakeTimer_;
    bool& processingResting_;
    std::function<bool(const QObject*)> isLinkTimer_;
    std::function<bool(const QObject*)> isPortTimer_;
    std::function<void()> endLinkWait_;
};

TKontrolerVark_v2* LogicOf(const std::shared_ptr<TVark_v2>& model) {
    return model ? LogicAs<TKontrolerVark_v2>(model->GetControllerLogic()) : nullptr;
}

double FirstValue(TVark_v2& model, int number) {
    TAVirtualVarkScalarParam* parameter = nullptr;
    if (!model.GetScalarParam(number, parameter) || parameter == nullptr) {
        return 0.0;
    }
    return parameter->GetValue();
}

std::string ProgramFolder() {
    return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath().toStdString()
                                                   : std::string(".");
}

} // namespace

TKontrolerAplikacji* GetKontrolerAplikacji() {
    return GlobalApplication();
}

TKontrolerAplikacji::TKontrolerAplikacji(TApplicationParts parts)
    : initialiser_(parts.initialiser ? std::move(parts.initialiser)
                                     : std::make_shared<TInicjalizatorWersji>()),
      rs232Port_(parts.rs232Port ? std::move(parts.rs232Port) : std::make_shared<TCommPort_RS232>()),
      ftdiPort_(parts.ftdiPort ? std::move(parts.ftdiPort) : std::make_shared<TCommPort_FTDI>()),
      powerEvents_(std::move(parts.powerEvents)), keepAwake_(std::move(parts.keepAwake)),
      instanceGuard_(parts.instanceGuard ? std::move(parts.instanceGuard)
                                         : std::make_unique<TLockFileInstanceGuard>()),
      programFolder_(parts.programFolder.empty() ? ProgramFolder() : std::move(parts.programFolder)),
      fileVersion_(parts.fileVersion.empty() ? std::string(ZEMO_VERSION_TEXT) : std::move(parts.fileVersion)),
      fileDescription_(parts.fileDescription.empty() ? std::string(ZEMO_FILE_DESCRIPTION)
                                                     : std::move(parts.fileDescription)) {
    processingTimer_ = MakeTimer(kProcessingIntervalMs, [this] { Process(nullptr); });
    liveReadTimer_ = MakeTimer(kLiveReadIntervalMs, [this] { OnPollTimer(nullptr); });
    // Restarted on the tick that sends its read, the live-read timer then comes due together
    // with a tick; a precise timer stays there.
    liveReadTimer_->setTimerType(Qt::PreciseTimer);
    keepAwakeTimer_ = MakeTimer(kKeepAwakeIntervalMs, [this] { OnKeepAwakeTimer(nullptr); });
    keepAwakeTimer_->start();
    linkWaitEndTimer_ = MakeTimer(0, [this] { Process(nullptr); });
    linkWaitEndTimer_->setSingleShot(true);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        const auto isPortTimer = [this](const QObject* timer) {
            return rs232Port_->IsOwnTimer(timer) || ftdiPort_->IsOwnTimer(timer);
        };
        activityCounter_ = std::make_unique<TActivityCounter>(
            processingTimer_.get(), linkWaitEndTimer_.get(), processingResting_,
            [this, isPortTimer](const QObject* timer) {
                return timer == liveReadTimer_.get() || isPortTimer(timer);
            },
            isPortTimer, [this] { EndLinkWait(); });
        application->installEventFilter(activityCounter_.get());
    }
    // The exchange a tick waits for has ended, answered or given up: the next tick comes at once.
    rs232Port_->SetOwnStepNewsHandler([this] { EndLinkWait(); });
    ftdiPort_->SetOwnStepNewsHandler([this] { EndLinkWait(); });
    lastLiveRead_ = NowMs();
    currentPort_ = rs232Port_;
    // A driver problem of a port is shown once, by the program, as an error.
    const auto showDriverProblem = [](const std::string& text) {
        ShowApplicationText(TDialogBox::Error, text);
    };
    rs232Port_->SetErrorHandler(showDriverProblem);
    ftdiPort_->SetErrorHandler(showDriverProblem);
    if (powerEvents_) {
        powerEvents_->SetHandler([this](bool suspending) { OnPowerEvent(suspending); });
    }
    OnPortSearchStarted.AddSimple(this, &TKontrolerAplikacji::MarkPortSearchRunning);
    OnPortSearchFinished.AddSimple(this, &TKontrolerAplikacji::MarkPortSearchStopped);
    GlobalApplication() = this;
}

TKontrolerAplikacji::~TKontrolerAplikacji() {
    if (QCoreApplication* application = QCoreApplication::instance();
        application != nullptr && activityCounter_) {
        application->removeEventFilter(activityCounter_.get());
    }
    processingTimer_->stop();
    linkWaitEndTimer_->stop();
    liveReadTimer_->stop();
    keepAwakeTimer_->stop();
    rs232Port_->SetOwnStepNewsHandler(nullptr);
    ftdiPort_->SetOwnStepNewsHandler(nullptr);
    if (powerEvents_) {
        powerEvents_->SetHandler(nullptr);
    }
    SetKontrolerAplikacjiMarki(nullptr);
    brand_.reset();
    UnsubscribeFromLogic();
    if (portSearch_) {
        portSearch_.reset();
    }
    // The converter is not closed by its port's destructor.
    if (ftdiPort_->IsOpen()) {
        (void)ftdiPort_->Close();
    }
    if (GlobalApplication() == this) {
        GlobalApplication() = nullptr;
    }
}

void TKontrolerAplikacji::SetBrandController(std::unique_ptr<TKontrolerAplikacjiMarki> brand) {
    brand_ = std::move(brand);
    SetKontrolerAplikacjiMarki(brand_.get());
}

TKontrolerAplikacjiMarki& TKontrolerAplikacji::Brand() const {
    if (!brand_) {
        throw Exception("error! TKontrolerAplikacji: no brand controller");
    }
    return *brand_;
}

// ---------------------------------------------------------------------------------------------
// Ports and connection requests

void TKontrolerAplikacji::SelectRS232Port() {
    currentPort_ = rs232Port_;
}

void TKontrolerAplikacji::SelectFTDIPort() {
    currentPort_ = ftdiPort_;
}

void TKontrolerAplikacji::Connect() {
    initialiser_->RequestAbort();
    quietConnect_ = false;
    state_ = kStateConnect;
    EndProcessingRest();
}

void TKontrolerAplikacji::ConnectQuietly() {
    Connect();
    quietConnect_ = true;
}

void TKontrolerAplikacji::Disconnect() {
    initialiser_->RequestAbort();
    // A quiet connection still asked for is given up: the next one, whoever asks, tells.
    quietConnect_ = false;
    if (portSearch_) {
        portSearch_->Abort();
    }
    state_ = kStateDisconnect;
    EndProcessingRest();
}

void TKontrolerAplikacji::StartPortAutoSearch() {
    quietConnect_ = false;
    state_ = kStatePortSearch;
    EndProcessingRest();
}

void TKontrolerAplikacji::SetTryCurrentPortFirst() {
    tryCurrentPortFirst_ = true;
}

void TKontrolerAplikacji::StopPortAutoSearch() {
    if (state_ != kStatePortSearch) {
        return;
    }
    if (portSearch_) {
        portSearch_->Abort();
    }
    state_ = kStateDisconnect;
    EndProcessingRest();
}

void TKontrolerAplikacji::MarkPortSearchRunning() {
    portSearchRunning_ = true;
}

void TKontrolerAplikacji::MarkPortSearchStopped() {
    portSearchRunning_ = false;
}

// ---------------------------------------------------------------------------------------------
// The tick

void TKontrolerAplikacji::Process(void* /*sender*/) {
    if (inTick_) {
        return;
    }
    inTick_ = true;
    // From here the tick itself sees what happens; an event inside it (a window's refresh
    // sends one, a box runs its own loop) may come after the work it gives has been passed.
    linkWaiting_ = false;
    waitEndedInTick_ = false;
    // The timer runs on through the tick: one that comes due meanwhile (a box's own event
    // loop) returns at once above. Stopping and starting it on every tick cost as much as
    // the idle tick's own work.
    const bool quietBefore = IsLinkQuiet();
    bool failed = false;
    std::string failure;
    try {
        // A closed port with nothing to send or await has no step to take.
        if (!rs232Port_->IsAtRest()) {
            rs232Port_->OnTimer();
        }
        if (!ftdiPort_->IsAtRest()) {
            ftdiPort_->OnTimer();
        }
        RunState();
    } catch (const std::exception& exception) {
        failed = true;
        failure = exception.what();
    } catch (...) {
        failed = true;
    }
    inTick_ = false;
    // What the link brought, or its coming and going, may give any window work. A tick of a
    // link at work that brought nothing (it read part of an answer, or nothing) changed
    // nothing anyone sees.
    const bool quietAfter = IsLinkQuiet();
    const std::uint64_t news = LinkNewsCount();
    const bool brought = news != linkNewsSeen_;
    if (quietBefore != quietAfter || (!quietAfter && (state_ != kStateNormal || brought))) {
        NoteProgramActivity();
    }
    linkNewsSeen_ = news;
    if (failed) {
        // The failure may have left the link half-way through anything: it is taken down.
        Disconnect();
    }
    ticksAtRest_ = !failed && IsAtRest() ? ticksAtRest_ + 1 : 0;
    if (processingSuspended_) {
        // The system went to sleep during the tick (a box's own event loop let the power
        // event in): its timers stay stopped until it wakes.
    } else if (ticksAtRest_ >= kTicksBeforeRest) {
        // Until an event comes, a tick would find nothing to do: the timer rests. Whatever
        // waits for the clock has its own timer, whose event ends the rest.
        processingTimer_->stop();
        processingTimer_->setInterval(kProcessingIntervalMs);
        processingResting_ = true;
    } else {
        processingResting_ = false;
        // While the port awaits an answer on its own timer and this tick brought nothing, the
        // ticks in between would find nothing new: the next one comes with the exchange's end
        // (the port's step ends the wait), with any event, or after the live read's period.
        // What waits for the clock alone (a label's beat, the model's time counters) is that
        // much later at most.
        linkWaiting_ = !failed && !brought && !waitEndedInTick_ && state_ == kStateNormal && !liveReadDue_ &&
                       currentPort_ && currentPort_->IsAwaitingOnOwnTimer();
        const int interval = linkWaiting_ ? kLinkWaitIntervalMs : kProcessingIntervalMs;
        if (!processingTimer_->isActive() || processingTimer_->interval() != interval) {
            processingTimer_->start(interval);
        }
    }
    if (failed) {
        // Shown with the tick released, so that the box's own events find the program running.
        ShowApplicationText(TDialogBox::Error, "TKontrolerAplikacji::Process() - " + failure);
    }
    if (updateWindowDue_) {
        updateWindowDue_ = false;
        RunUpdateWindow();
    }
}

void TKontrolerAplikacji::RunUpdateWindow() {
    // A tick since the bootloader was found may have taken it down or connected anew.
    if (state_ != kStateUpdateOnly || !model_) {
        return;
    }
    try {
        if (TKontrolerVark_v2* logic = LogicOf(model_); logic != nullptr && logic->IsUpdateOnlyMode()) {
            ShowApplicationMessage(TDialogBox::Warning, "835");
        }
        (void)Brand().RunControllerUpdate(model_);
    } catch (const std::exception& exception) {
        Disconnect();
        ShowApplicationText(TDialogBox::Error,
                            std::string("TKontrolerAplikacji::Process() - ") + exception.what());
    } catch (...) {
        Disconnect();
        ShowApplicationText(TDialogBox::Error, "TKontrolerAplikacji::Process() - ");
    }
}

bool TKontrolerAplikacji::IsAtRest() {
    // The windows are asked last: their answer holds only while nothing has happened since
    // the refresh, and the steps before may have counted something.
    return state_ == kStateNormal && !liveReadDue_ && IsLinkQuiet() && rs232Port_->IsAtRest() &&
           ftdiPort_->IsAtRest() && (!model_ || model_->IsAtRest()) && brand_ && brand_->AreWindowsAtRest();
}

void TKontrolerAplikacji::EndProcessingRest() {
    ticksAtRest_ = 0;
    if (processingResting_) {
        processingResting_ = false;
        processingTimer_->start();
    }
    EndLinkWait();
}

void TKontrolerAplikacji::EndLinkWait() {
    if (inTick_) {
        // The tick's end decides; a tick at once would only come inside this one.
        waitEndedInTick_ = true;
        return;
    }
    if (!linkWaiting_) {
        return;
    }
    linkWaiting_ = false;
    processingTimer_->start(kProcessingIntervalMs);
    linkWaitEndTimer_->start();
}

void TKontrolerAplikacji::RunState() {
    switch (state_) {
    case kStateUpdateOnly:
        break;
    case kStateConnect:
        Reconnect();
        Identify();
        break;
    case kStateIdentify:
        Identify();
        break;
    case kStateNormal:
        NormalWork();
        break;
    case kStateDisconnect:
        CloseLink();
        break;
    case kStatePortSearch:
        SearchPorts();
        break;
    default:
        break;
    }
}

void TKontrolerAplikacji::Reconnect() {
    if (quietConnect_) {
        // A quiet look waits for a controller that went away (an update restarts it): until
        // one answers, the windows show the model they keep with its link down, as after a
        // loss. The looks follow one another with no tick between them to show it.
        ShowLinkDown();
    }
    OnConnecting.Fire(nullptr);
    initialiser_->SetLanguageFile(languageFile_);
    (void)initialiser_->Recognise(currentPort_);
}

void TKontrolerAplikacji::Identify() {
    const bool quiet = std::exchange(quietConnect_, false);
    std::shared_ptr<TVark_v2> identified = initialiser_->GetModel();
    if (quiet && !initialiser_->IsAbortRequested() && !initialiser_->IsBootloaderFound() &&
        !(identified && identified->IsConnected() && initialiser_->IsRecognised())) {
        // A look for a controller that is not back yet: nothing is told, and the windows keep
        // the model they show until a controller answers.
        Disconnect();
        return;
    }
    if (identified != model_) {
        // The model we leave keeps no handler of ours.
        UnsubscribeFromLogic();
    }
    model_ = std::move(identified);
    if (!model_) {
        Disconnect();
        ShowApplicationMessage(TDialogBox::Warning, "801");
        return;
    }
    if (model_->GetLanguageFile() != languageFile_) {
        model_->SetLanguageFile(languageFile_);
    }
    if (TKontrolerVark_v2* logic = LogicOf(model_)) {
        logic->OnLinkLost.Add(this, &TKontrolerAplikacji::OnControllerLost);
    }
    BindModel(TBindReason::Controller);
    RefreshViews();
    QCoreApplication::processEvents();

    const TInicjalizatorWersji& init = *initialiser_;
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (init.IsAbortRequested()) {
        return;
    }
    if (init.IsOffline()) {
        Disconnect();
        if (box) {
            // The port by name, and why in the program's language where the cause is a common one.
            box->AddTextArg("%s", CurrentPortName());
            const bool converter = currentPort_ && currentPort_ == ftdiPort_;
            box->AddTextArg(
                "%s", PortOpenReasonText(currentPort_ ? currentPort_->GetLastErrorText() : std::string(),
                                         ::Translate(PermissionHintKey(converter)), ::Translate, converter));
        }
        ShowApplicationMessage(TDialogBox::Warning, "800");
    } else if (init.IsUnknownAnswer()) {
        if (box) {
            box->AddTextArg("%s", Brand().GetBrandMessageText());
            box->AddTextArg("%s", Brand().GetWebAddress());
        }
        Disconnect();
        ShowApplicationMessage(TDialogBox::Warning, "809");
    } else if (init.IsVersionTooNew()) {
        if (box) {
            box->AddIntArg("%s", init.GetResultCode());
            box->AddTextArg("%s", Brand().GetWebAddress());
        }
        Disconnect();
        ShowApplicationMessage(TDialogBox::Information, "807");
    } else if (init.IsUnsupportedProtocol()) {
        Disconnect();
        ShowApplicationMessage(TDialogBox::Information, "808");
    } else if (model_->IsConnected() && init.IsRecognised()) {
        state_ = kStateNormal;
        OnControllerIdentified();
    } else if (init.IsBootloaderFound()) {
        OnUpdateModeConnected.Fire(nullptr);
        state_ = kStateUpdateOnly;
        // The update window stays open through the upload and the controller's return, and
        // the ticks it lets in recognise the controller when it comes back: it opens once
        // this tick is over, or those ticks would find it still running and do nothing.
        updateWindowDue_ = true;
    } else {
        Disconnect();
        ShowApplicationMessage(TDialogBox::Warning, "801");
    }
}

void TKontrolerAplikacji::OnControllerIdentified() {
    model_->RefreshAllParams();
    const double resets = FirstValue(*model_, kResetCountParameter);
    if (resets != 0.0) {
        if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
            box->AddFloatArg("%s", resets);
        }
        if (resets == 1.0) {
            ShowApplicationMessage(TDialogBox::Information, "802_V1");
        } else if (resets > 1.0) {
            ShowApplicationMessage(TDialogBox::Information, "802_V2");
        }
    }
    if (TKontrolerVark_v2* logic = LogicOf(model_)) {
        logic->OnLiveDataUpdated.Add(this, &TKontrolerAplikacji::CheckServiceDueOnce);
    }
    OnConnected.Fire(nullptr);
    liveReadTimer_->start();
    lastLiveRead_ = NowMs();
    RefreshViews();
}

void TKontrolerAplikacji::CheckServiceDueOnce() {
    if (!model_) {
        return;
    }
    if (TKontrolerVark_v2* logic = LogicOf(model_)) {
        logic->OnLiveDataUpdated.Remove(this, &TKontrolerAplikacji::CheckServiceDueOnce);
    }
    if (FirstValue(*model_, kServiceDueParameter) == 1.0) {
        Brand().OfferServiceIntervalSetting();
    }
}

void TKontrolerAplikacji::OnControllerLost() {
    Disconnect();
    // The box runs its own event loop, so a refresh left for after it would come too late.
    ShowLinkDown();
    ShowApplicationMessage(TDialogBox::Warning, "801");
}

void TKontrolerAplikacji::ShowLinkDown() {
    // The model goes down, and every window is refreshed with it: no window may still show
    // the last values as if the engine ran.
    if (model_) {
        (void)model_->Disconnect();
    }
    OnDisconnected.Fire(nullptr);
    // Something happened: no window may rest through it.
    NoteProgramActivity();
    EndProcessingRest();
    if (!refreshRunning_) {
        RefreshViews();
    }
}

void TKontrolerAplikacji::NormalWork() {
    if (refreshRunning_) {
        return;
    }
    if (IsLiveReadTimerEnabled() && NowMs() > lastLiveRead_ + kLiveReadIntervalMs + kLiveReadLateMs) {
        OnPollTimer(nullptr);
    }
    // A live read that comes due closer to this tick than to the next goes with this one:
    // its timer, restarted below, then comes due with a later tick instead of waking the
    // program between two ticks. The reads keep their period, on the ticks.
    if (IsLiveReadTimerEnabled() && liveReadTimer_->remainingTime() < kLiveReadWithTickMs) {
        OnPollTimer(nullptr);
    }
    RefreshViews();
    if (!model_) {
        return;
    }
    if (TKontrolerVark_v2* logic = LogicOf(model_); logic != nullptr && logic->IsLiveDataUpdated()) {
        Brand().ProcessOscilloscope();
        logic->AcknowledgeLiveDataUpdate();
    }
    if (liveReadDue_) {
        liveReadDue_ = false;
        if (IsLiveReadTimerEnabled()) {
            (void)model_->RequestLiveData();
            liveReadTimer_->start();
        }
    }
    model_->Process();
}

void TKontrolerAplikacji::CloseLink() {
    if (model_) {
        (void)model_->Disconnect();
    }
    liveReadTimer_->stop();
    if (currentPort_) {
        (void)currentPort_->Close();
    }
    OnDisconnected.Fire(nullptr);
    state_ = kStateNormal;
}

void TKontrolerAplikacji::OnPollTimer(void* /*sender*/) {
    if (model_) {
        liveReadDue_ = true;
    }
    lastLiveRead_ = NowMs();
}

void TKontrolerAplikacji::SuspendProcessing() {
    processingSuspended_ = true;
    processingResting_ = false;
    linkWaiting_ = false;
    linkWaitEndTimer_->stop();
    ticksAtRest_ = 0;
    liveReadTimerWasEnabled_ = liveReadTimer_->isActive();
    liveReadTimer_->stop();
    processingTimer_->stop();
}

void TKontrolerAplikacji::ResumeProcessing() {
    processingSuspended_ = false;
    if (liveReadTimerWasEnabled_) {
        liveReadTimer_->start();
    } else {
        liveReadTimer_->stop();
    }
    processingResting_ = false;
    ticksAtRest_ = 0;
    processingTimer_->start(kProcessingIntervalMs);
}

bool TKontrolerAplikacji::IsProcessingTimerEnabled() const {
    return processingTimer_->isActive() || processingResting_;
}

bool TKontrolerAplikacji::IsLiveReadTimerEnabled() const {
    return liveReadTimer_->isActive();
}

bool TKontrolerAplikacji::IsLinkQuiet() const {
    // A port's own timer counts as activity while it works. The live read runs whenever a
    // controller is connected, so the model, which asks its port, is asked only without it.
    return state_ == kStateNormal && !liveReadTimer_->isActive() && (!model_ || !model_->IsConnected());
}

void TKontrolerAplikacji::OnPowerEvent(bool suspending) {
    try {
        if (suspending) {
            Brand().HideMainWindow();
            SuspendProcessing();
        } else {
            Brand().ShowMainWindow();
            ResumeProcessing();
        }
    } catch (const std::exception& failure) {
        ShowApplicationText(TDialogBox::Error, failure.what());
    } catch (...) {
        ShowApplicationText(TDialogBox::Error, "TKontrolerAplikacji::OnPowerEvent()");
    }
}

void TKontrolerAplikacji::OnKeepAwakeTimer(void* /*sender*/) {
    if (keepAwake_) {
        keepAwake_->KeepSystemAwake();
    }
}

// ---------------------------------------------------------------------------------------------
// Model, windows, language and settings

void TKontrolerAplikacji::BindModel(TBindReason reason) {
    if (!model_) {
        return;
    }
    // However the model's settings are loaded (a file from the menu, a backup written back
    // after an update), every window then shows them.
    if (TKontrolerVark_v2* logic = LogicOf(model_)) {
        logic->OnSettingsLoaded.Add(this, &TKontrolerAplikacji::OnModelSettingsLoaded);
    }
    model_->RefreshAllParams();
    Brand().SetVirtualVark(model_, reason);
    model_->RefreshAllParams();
    boundModel_ = model_;
}

void TKontrolerAplikacji::OnModelSettingsLoaded() {
    BindModel(TBindReason::SettingsLoaded);
}

void TKontrolerAplikacji::RefreshViews() {
    refreshRunning_ = true;
    struct TRefreshEnd {
        bool& flag;
        ~TRefreshEnd() { flag = false; }
    } end{refreshRunning_};
    Brand().Process();
}

void TKontrolerAplikacji::SetLanguageFile(const std::string& path) {
    languageFile_ = path;
    if (model_) {
        model_->SetLanguageFile(path);
    }
    Brand().SetLanguageFile(path);
}

std::string TKontrolerAplikacji::Translate(const std::string& key) {
    return Brand().Translate(key);
}

void TKontrolerAplikacji::SaveSettings() {
    Brand().SaveSettings();
}

void TKontrolerAplikacji::LoadSettings() {
    Brand().LoadSettings();
}

std::string TKontrolerAplikacji::GetDataFolder() {
    return Brand().GetDataFolder();
}

void TKontrolerAplikacji::UnsubscribeFromLogic() {
    for (const std::shared_ptr<TVark_v2>& model : {model_, boundModel_}) {
        if (TKontrolerVark_v2* logic = LogicOf(model)) {
            logic->OnLinkLost.RemoveObject(this);
            logic->OnLiveDataUpdated.RemoveObject(this);
            logic->OnSettingsUploaded.RemoveObject(this);
            logic->OnSettingsUploadFailed.RemoveObject(this);
            logic->OnSettingsLoaded.RemoveObject(this);
        }
    }
}
