/*
 * Updates the firmware of an adapter that is reached through the connected controller, and runs
 * the window for it. Process is the heartbeat: it checks the three timers, ends a search whose
 * session has closed, and announces an update request of the controller, after which the window
 * opens with a short delay. Showing the window searches for the adapter, and finding it fills the
 * two tables. An update click then takes phase_ from Idle to Updating and, after a good transfer,
 * to Verifying, where the adapter is searched for again and its version compared; Finish returns
 * to Idle. The application's own processing is suspended for the transfer, and linkSuspended_
 * remembers that it has to be resumed.
 */
#include "TGuiAktualizacjaAdapteraOBD.h"

#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "ProgramLocale.h"
#include "ScalarParamOf.h"
#include "TAKontrolerVark_v4.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkParamWithString.h"
#include "TAVirtualVarkScalarParam.h"
#include "TChoicePresenter.h"
#include "TControllerUpdate.h"
#include "TDialogBox.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v2.h"
#include "TPackageFolders.h"
#include "TScopeGuard.h"
#include "TUpdateApplication.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <QtDebug>

#include <cmath>
#include <exception>
#include <utility>

namespace {

// Number of the controller parameter that asks for the update: Process reacts when it has changed
// and holds 1.
constexpr int kUpdateRequired = 684;
// Parameters with the adapter's board and firmware version; the board is compared with the image's
// board, the version with the image's version.
constexpr int kBoard = 2112;
constexpr int kMajor = 2110;
constexpr int kMinor = 2111;
const std::vector<double> kColumnShares = {0.28, 0.13, 0.27};

// The third heading stays blank because RefreshGrids has no date to put there for the adapter; the
// column is kept so that both tables share one layout.
std::vector<std::string> AdapterHeaders() {
    return {Translate("1010_1"), Translate("1010_2"), "", Translate("1010_4")};
}

std::vector<std::string> PackageHeaders() {
    return {Translate("1010_1"), Translate("1010_2"), Translate("1010_3"), Translate("1010_4")};
}

// Cuts towards zero and prints no decimals, so 3.9 gives "3"; std::to_string on the double itself
// would give "3.900000".
std::string Whole(double value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

void ShowBox(unsigned char type, const std::string& key, int flags = MB_OK) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(type, Translate(key), flags);
    }
}

// The reason is handed over as the "%s" argument before Show, since the shown text is a general
// one that takes it in.
void ShowFailure(const std::string& reasonKey) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        box->AddTextArg("%s", Translate(reasonKey));
        // The adapter's update keeps no backup: the box tells only how to try again.
        (void)box->Show(TDialogBox::Error, Translate("1031_4") + "\n" + Translate("AdUpd_Retry"), MB_OK);
    }
}

// Without a dialog box the answer counts as No, so nothing that needs consent goes ahead unasked;
// No is also the default button.
int Ask(const std::string& key) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    return box ? box->Show(TDialogBox::Question, Translate(key), MB_YESNO | MB_DEFBUTTON2) : IDNO;
}

} // namespace

TGuiAktualizacjaAdapteraOBD::TGuiAktualizacjaAdapteraOBD() {
    // All three timers start switched off; they are looked at in Process and switched on by the
    // step that needs them.
    for (auto [timer, interval] : {std::pair{&updateTimer_, kUpdateTickMs}, std::pair{&blinkTimer_, kBlinkMs},
                                   std::pair{&openTimer_, kOpenDelayMs}}) {
        timer->SetEnabled(false);
        timer->SetInterval(interval);
    }
    updateTimer_.OnTimer = [this](void*) { OnUpdateTimer(); };
    blinkTimer_.OnTimer = [this](void*) { OnBlinkTimer(); };
    openTimer_.OnTimer = [this](void*) {
        if (opener_) {
            // Switched off before the call, so that the timer cannot fire again while the opener
            // is still running.
            openTimer_.SetEnabled(false);
            opener_();
        } else {
            ShowWindow();
        }
    };
    deviceTable_.SetHeaders(AdapterHeaders());
    imageTable_.SetHeaders(PackageHeaders());
}

// Both lists hold handlers bound to this object, so they have to be taken out before it is gone.
TGuiAktualizacjaAdapteraOBD::~TGuiAktualizacjaAdapteraOBD() {
    WatchLinkLost(nullptr);
    if (app_) {
        app_->ConnectedList().RemoveSimple(this, &TGuiAktualizacjaAdapteraOBD::OnControllerConnected);
    }
}

void TGuiAktualizacjaAdapteraOBD::ShowWindow() {
    openTimer_.SetEnabled(false);
    (void)ShowModalUnlessVisible();
}

void TGuiAktualizacjaAdapteraOBD::SetWaitControls(QWidget* adapterGroup, QWidget* packageGroup,
                                                  QWidget* waitPanel, QLabel* waitLabel) {
    // The wait panel must exist, as it is hidden here at once; it stays hidden until a search
    // shows it.
    adapterGroup_ = adapterGroup;
    packageGroup_ = packageGroup;
    waitPanel_ = waitPanel;
    waitLabel_ = waitLabel;
    waitPanel->hide();
}

void TGuiAktualizacjaAdapteraOBD::SetApplication(std::unique_ptr<TUpdateApplication> app) {
    // The handler is removed while the old application still exists, because the assignment below
    // destroys it.
    if (app_) {
        app_->ConnectedList().RemoveSimple(this, &TGuiAktualizacjaAdapteraOBD::OnControllerConnected);
    }
    app_ = std::move(app);
    if (app_) {
        app_->ConnectedList().AddSimple(this, &TGuiAktualizacjaAdapteraOBD::OnControllerConnected);
    }
}

// Creates the application on first need and tries again on a later call if there was no
// application controller yet. The result can be null, so callers check it.
TUpdateApplication* TGuiAktualizacjaAdapteraOBD::App() {
    if (!app_) {
        if (TKontrolerAplikacji* app = GetKontrolerAplikacji()) {
            SetApplication(MakeUpdateApplication(*app));
        }
    }
    return app_.get();
}

// Looked up from the model on each call and not stored, so it follows a change of model; null when
// the model or its logic is of another kind.
TKontrolerVark_v2* TGuiAktualizacjaAdapteraOBD::LogicV2() const {
    auto* vark = ModelAs<TVark_v2>(model_.get());
    return vark != nullptr ? LogicAs<TKontrolerVark_v2>(vark->GetControllerLogic()) : nullptr;
}

// Null for an older logic. When it is not null, LogicV2 is not null either, which OnUpdateTimer
// and OnFormShow rely on.
TAKontrolerVark_v4* TGuiAktualizacjaAdapteraOBD::LogicV4() const {
    return LogicAs<TAKontrolerVark_v4>(LogicV2());
}

TAVirtualVarkScalarParam* TGuiAktualizacjaAdapteraOBD::Param(int number) const {
    return ScalarParamOf(model_.get(), number);
}

double TGuiAktualizacjaAdapteraOBD::Value(int number) const {
    TAVirtualVarkScalarParam* parameter = Param(number);
    return parameter != nullptr ? parameter->GetValue() : 0.0;
}

// Keeps at most one subscription: the old logic is left before the new one is joined, and null
// just leaves. The remembered logic must still be alive at the call.
void TGuiAktualizacjaAdapteraOBD::WatchLinkLost(TKontrolerVark_v2* logic) {
    if (watchedLogic_ != nullptr) {
        watchedLogic_->OnLinkLost.Remove(this, &TGuiAktualizacjaAdapteraOBD::OnLinkLost);
    }
    watchedLogic_ = logic;
    if (logic != nullptr) {
        logic->OnLinkLost.Add(this, &TGuiAktualizacjaAdapteraOBD::OnLinkLost);
    }
}

// During the check after a transfer the lost link ends the whole update as failed. In the other
// phases the window is just asked to close, and that close needs no answer from the user.
void TGuiAktualizacjaAdapteraOBD::OnLinkLost() {
    // Without the link the updated adapter cannot be found again, whether or not the window
    // is still open for the search.
    if (TAKontrolerVark_v4* logic = LogicV4(); logic != nullptr && phase_ == TPhase::Verifying) {
        (void)logic->SearchAdapter(false);
        Finish(false, "AdUpd_FailNotBack");
        return;
    }
    CloseWindow();
}

void TGuiAktualizacjaAdapteraOBD::LayOutColumns() {
    SetDesignColumnWidths(deviceView_, kColumnShares);
    SetDesignColumnWidths(imageView_, kColumnShares);
}

void TGuiAktualizacjaAdapteraOBD::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    // Let go of the old logic while the old model is still held.
    WatchLinkLost(nullptr);
    TModalWindowLogic::SetVirtualVark(std::move(model));
    (void)App();
    // The call above has already created the application where possible, so new connections are
    // reported from here on; now the logic of the new model is watched too.
    WatchLinkLost(LogicV2());
    deviceTable_.SetHeaders(AdapterHeaders());
    imageTable_.SetHeaders(PackageHeaders());
    LayOutColumns();
}

void TGuiAktualizacjaAdapteraOBD::Process() {
    updateTimer_.CheckElapsed();
    blinkTimer_.CheckElapsed();
    openTimer_.CheckElapsed();
    // A closed session means the search is over, found or not. EndSearch returns at once when no
    // first search runs, so this can be repeated on every pass.
    if (TAKontrolerVark_v4* logic = LogicV4(); logic != nullptr && !logic->IsAdapterSessionOpen()) {
        EndSearch(false);
    }
    if (!model_ || !model_->IsConnected()) {
        // Without a connection the request counts as told and a pending opening is dropped;
        // OnControllerConnected clears the flag, so a new connection can announce its request.
        updateMessageShown_ = true;
        openTimer_.SetEnabled(false);
        return;
    }
    TAVirtualVarkScalarParam* required = Param(kUpdateRequired);
    // Notes that the request has been looked at in its present state, which CanRestUnseen asks
    // about.
    requestLookedAt_.Watch({required});
    requestLookedAt_.Mark();
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    // If another box is open, the flag stays false and a later pass can still tell the request.
    if (updateMessageShown_ || required == nullptr || !required->IsChanged() || required->GetValue() != 1.0 ||
        !box || box->IsShowing()) {
        return;
    }
    // Set before the box opens, so that a pass made while it is open does not announce the same
    // request again.
    updateMessageShown_ = true;
    (void)box->Show(TDialogBox::Information, Translate("1905"), MB_OK);
    openTimer_.SetEnabled(true);
}

bool TGuiAktualizacjaAdapteraOBD::CanRestUnseen() const {
    // The timers are checked in Process, so resting during a search, an update or a pending
    // opening would leave it standing still.
    if (searching_ || phase_ != TPhase::Idle || updateTimer_.GetEnabled() || blinkTimer_.GetEnabled() ||
        openTimer_.GetEnabled()) {
        return false;
    }
    // Until told, the request is looked for in every refresh that follows a change of it:
    // its change is seen only in one.
    return updateMessageShown_ || requestLookedAt_.Holds();
}

// Allows one announcement per connection and forgets the earlier look, so the request is examined
// afresh.
void TGuiAktualizacjaAdapteraOBD::OnControllerConnected() {
    updateMessageShown_ = false;
    requestLookedAt_.Forget();
}

void TGuiAktualizacjaAdapteraOBD::ResumeLink() {
    // Once: each resume starts the link's timers anew.
    if (std::exchange(linkSuspended_, false)) {
        if (TUpdateApplication* app = App()) {
            app->ResumeProcessing();
        }
    }
}

// The close is queued with the window as context, so Qt drops it if the window is destroyed first.
// closingItself_ is true just during close(), which lets MayClose pass without a question.
void TGuiAktualizacjaAdapteraOBD::CloseWindow() {
    if (TProgramWindowShell* window = Window(); window != nullptr && window->isVisible()) {
        // Closed once the handler that asked has returned.
        QMetaObject::invokeMethod(
            window,
            [this, window] {
                const auto itself = SetForScope(closingItself_, true);
                window->close();
            },
            Qt::QueuedConnection);
    }
}

// Asks before the user closes in mid-work; with Yes during a transfer, OnFormClose then aborts it.
bool TGuiAktualizacjaAdapteraOBD::MayClose() {
    if (closingItself_ || phase_ == TPhase::Idle) {
        return true;
    }
    // The transfer goes on while the question is open; once it has ended, the close stops
    // nothing and the search for the adapter goes on behind the window.
    if (phase_ == TPhase::Updating) {
        return Ask("AdUpd_AskAbort") == IDYES;
    }
    return Ask("AdUpd_AskCloseWaiting") == IDYES;
}

void TGuiAktualizacjaAdapteraOBD::OnFormShow() {
    // The window may have been opened by hand during the delay; the pending opening would
    // otherwise still fire.
    openTimer_.SetEnabled(false);
    LayOutColumns();
    // Only a generation-4 controller tunnels to the adapter: an older one starts nothing.
    TKontrolerVark_v2* logic = LogicV2();
    // The generation-4 test comes first because it also proves that logic is not null before it is
    // used.
    if (LogicV4() == nullptr || !logic->IsFirmwareUpdateAvailable()) {
        ShowSearch(false);
        CloseWindow();
        return;
    }
    SetGaugeValue(0);
    // The key may have come or gone since the last opening: look for it now.
    if (TUpdateApplication* app = App()) {
        (void)CheckPackageKeyNow(reader_, app->GetDataFolder(), app->GetProgramFolder());
    } else {
        (void)CheckPackageKeyNow(reader_, "", "");
    }
    BeginSearch();
}

// Shows either the two groups or the wait panel. The label is made visible each time, as blinking
// may have left it hidden.
void TGuiAktualizacjaAdapteraOBD::ShowSearch(bool searching) {
    for (QWidget* group : {adapterGroup_, packageGroup_}) {
        if (group != nullptr) {
            group->setVisible(!searching);
        }
    }
    if (waitPanel_ != nullptr) {
        waitPanel_->setVisible(searching);
        waitPanel_->raise();
    }
    if (waitLabel_ != nullptr) {
        waitLabel_->setVisible(true);
    }
}

void TGuiAktualizacjaAdapteraOBD::BeginSearch() {
    ShowSearch(true);
    if (TAKontrolerVark_v4* logic = LogicV4()) {
        (void)logic->SearchAdapter(true);
    }
    // Set even if the search did not start: Process then finds no open session and ends it through
    // EndSearch, which tells the user and closes the window.
    searching_ = true;
    blinkTimer_.SetEnabled(true);
}

void TGuiAktualizacjaAdapteraOBD::OnBlinkTimer() {
    if (waitLabel_ != nullptr) {
        waitLabel_->setVisible(!waitLabel_->isVisible());
    }
}

// Ends the first search in one of two ways: an adapter found fills the tables, none found closes
// the window. With closing true the message is left out, since the user is already leaving.
void TGuiAktualizacjaAdapteraOBD::EndSearch(bool closing) {
    if (!searching_) {
        return;
    }
    // Cleared before the box below can open, so a pass of Process meanwhile does not end the
    // search a second time.
    searching_ = false;
    blinkTimer_.SetEnabled(false);
    TAKontrolerVark_v4* logic = LogicV4();
    if (logic != nullptr) {
        (void)logic->SearchAdapter(false);
    }
    if (logic != nullptr && logic->IsAdapterFound()) {
        RefreshGrids();
        ShowSearch(false);
        return;
    }
    if (waitLabel_ != nullptr) {
        waitLabel_->setVisible(true);
    }
    if (!closing) {
        ShowBox(TDialogBox::Information, "1041");
    }
    CloseWindow();
}

void TGuiAktualizacjaAdapteraOBD::RefreshGrids() {
    std::string device;
    TAVirtualVarkParamHandler* handler = nullptr;
    const TAVirtualVarkParamWithString* names = nullptr;
    // The type parameter also supplies names for its values. Where it has none, the adapter's name
    // stays empty and the images are listed by model number.
    if (model_ && model_->GetParamHandler(Par_AdapterOBD_TypUrzadzenia, handler) && handler != nullptr) {
        names = dynamic_cast<const TAVirtualVarkParamWithString*>(handler);
    }
    if (names != nullptr) {
        device = names->GetValueText();
    }
    // Type 3 on board 2 shows as "3.2", and major 1 with minor 7 as "1.7".
    deviceTable_.SetRows({{device, Whole(Value(Par_AdapterOBD_TypUrzadzenia)) + "." + Whole(Value(kBoard)),
                           "", Whole(Value(kMajor)) + "." + Whole(Value(kMinor))}});
    if (TUpdateApplication* app = App()) {
        LoadPackageFolders(reader_, app->GetDataFolder(), app->GetProgramFolder(), model_.get());
    } else {
        LoadPackageFolders(reader_, "", "", model_.get());
    }
    std::vector<std::vector<std::string>> rows;
    const TDateForm dates = DateForm();
    // One row per package in the reader's order, because OnUpdateClick uses the row number as the
    // reader's index.
    for (unsigned i = 0; i < reader_.GetCount(); ++i) {
        const std::string name = names != nullptr ? names->GetTextForValue(reader_.GetModel(i))
                                                  : std::to_string(reader_.GetModel(i));
        rows.push_back({name, reader_.GetHardwareText(i),
                        dates.DateTime(FromDateTime(reader_.GetDate(i))).toStdString(),
                        reader_.GetVersionText(i)});
    }
    ShowImageRows(std::move(rows), 4, phase_ == TPhase::Idle);
    LayOutColumns();
}

// All checks and questions come before anything is changed, so a refusal leaves the window as it
// was. Then the controls are locked, the link suspended and the transfer started, and phase_ moves
// on after a successful start.
void TGuiAktualizacjaAdapteraOBD::OnUpdateClick() {
    TAKontrolerVark_v4* logic = LogicV4();
    if (logic == nullptr || imageView_ == nullptr || phase_ != TPhase::Idle ||
        logic->IsAdapterUpdateRunning()) {
        return;
    }
    const int row = imageView_->currentIndex().row();
    // With no row selected the index is -1; the upper bound keeps the row within the packages now
    // loaded.
    if (row < 0 || static_cast<unsigned>(row) >= reader_.GetCount()) {
        return;
    }
    const auto index = static_cast<unsigned>(row);
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    const int major = reader_.GetVersionMajor(index);
    const int minor = reader_.GetVersionMinor(index);
    const auto adapterMajor = static_cast<int>(std::trunc(Value(kMajor)));
    const auto adapterMinor = static_cast<int>(std::trunc(Value(kMinor)));
    // Asks before a downgrade: adapter 2.1 with image 1.9 asks, 2.1 with 2.3 or 2.1 does not.
    // Without a dialog box a downgrade is refused.
    if ((adapterMajor > major || (adapterMajor == major && adapterMinor > minor)) &&
        (!box || box->Show(TDialogBox::Warning, Translate("1031_2"), MB_YESNO) != IDYES)) {
        return;
    }
    // The board is the second number of the image's hardware text.
    const std::string hardware = reader_.GetHardwareText(index);
    // "3.2" gives "2". Without a dot, find returns npos, which plus one wraps to 0, so the whole
    // text is compared.
    const std::string imageBoard = hardware.substr(hardware.find('.') + 1);
    const std::string adapterBoard = Whole(Value(kBoard));
    if (imageBoard != adapterBoard) {
        if (!box) {
            return;
        }
        box->AddTextArg("%IMAGEBOARD%", imageBoard);
        box->AddTextArg("%ADAPTERBOARD%", adapterBoard);
        if (box->Show(TDialogBox::Warning, Translate("1031_7"), MB_YESNO | MB_DEFBUTTON2) != IDYES) {
            return;
        }
    }
    if (!reader_.IsSendable(index)) {
        ShowFailure("Upd_FailImage");
        return;
    }
    TUpdateApplication* app = App();
    SetControlsEnabled(false);
    if (app != nullptr) {
        app->SuspendProcessing();
        linkSuspended_ = true;
    }
    // A failed start undoes both steps above, the suspended link and the locked controls, before
    // the failure is shown.
    if (!logic->StartAdapterUpdate(reader_.GetImage(index))) {
        ResumeLink();
        SetControlsEnabled(true);
        ShowFailure("AdUpd_FailStart");
        return;
    }
    phase_ = TPhase::Updating;
    expectedMajor_ = major;
    expectedMinor_ = minor;
    if (app != nullptr) {
        app->ProcessOnce();
    }
    updateTimer_.SetEnabled(true);
}

// Makes one step of the update. In Updating it moves the gauge and waits for the transfer to end;
// in Verifying it waits for the search session to close and then judges the result.
void TGuiAktualizacjaAdapteraOBD::OnUpdateTimer() {
    TAKontrolerVark_v4* logic = LogicV4();
    if (logic == nullptr || phase_ == TPhase::Idle) {
        updateTimer_.SetEnabled(false);
        return;
    }
    try {
        // The application's own processing is suspended during the transfer, so the logic has to
        // be driven from here.
        LogicV2()->Process();
    } catch (const std::exception& error) {
        // The program runs on: the transfer ends here, reported as failed.
        qWarning("The adapter update failed in a step: %s", error.what());
        try {
            logic->AbortAdapterUpdate();
        } catch (const std::exception&) {
            // Aborted as far as it goes; the failure is reported below.
        }
        Finish(false, "Upd_FailError");
        return;
    }
    // The outcome waits while a box is open (the question of the window's close among them),
    // so that its box never stands over a question still to be answered.
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    const bool boxOpen = box && box->IsShowing();
    if (phase_ == TPhase::Updating) {
        SetGaugeValue(std::clamp(static_cast<int>(std::trunc(logic->GetAdapterUpdateProgress())), 0, 100));
        if (logic->IsAdapterUpdateFinished()) {
            // Success goes on even under an open box, as it shows none itself. A failure waits for
            // the box to close, except after an abort by OnFormClose, which needs its report at
            // once.
            if (logic->IsAdapterUpdateSucceeded()) {
                StartVerifying();
            } else if (!boxOpen || aborted_) {
                Finish(false, aborted_ ? "Upd_FailAborted" : "AdUpd_FailTransfer");
            } else {
                // The link goes back to the live reads while the failure waits to be told.
                ResumeLink();
            }
        }
        return;
    }
    if (!logic->IsAdapterSessionOpen() && !boxOpen) {
        const bool found = logic->IsAdapterFound();
        const bool current = static_cast<int>(std::trunc(Value(kMajor))) == expectedMajor_ &&
                             static_cast<int>(std::trunc(Value(kMinor))) == expectedMinor_;
        // With 2.3 expected, an adapter back with 2.3 succeeds, one back with 2.1 fails as the old
        // version, and one not found fails as not back. The reason is ignored on success.
        Finish(found && current, found ? "AdUpd_FailOldVersion" : "AdUpd_FailNotBack");
    }
}

void TGuiAktualizacjaAdapteraOBD::StartVerifying() {
    phase_ = TPhase::Verifying;
    SetGaugeValue(100);
    // The link must run again before the search, which depends on it to reach the adapter.
    ResumeLink();
    // The adapter restarts with its new firmware: it is searched for again and asked its
    // version. A search that cannot start would leave the adapter found before standing.
    if (!LogicV4()->SearchAdapter(true)) {
        Finish(false, "AdUpd_FailNotBack");
    }
}

void TGuiAktualizacjaAdapteraOBD::Finish(bool succeeded, const std::string& reasonKey) {
    // The phase and timer are reset before the result box opens, so the update cannot be finished
    // twice while the box is up and the window can close without a question.
    phase_ = TPhase::Idle;
    updateTimer_.SetEnabled(false);
    ResumeLink();
    TUpdateApplication* app = App();
    if (succeeded) {
        ShowBox(TDialogBox::Information, "AdUpd_Succeeded");
    } else {
        ShowFailure(reasonKey);
    }
    SetControlsEnabled(true);
    CloseWindow();
    RefreshAll();
    if (app != nullptr) {
        app->ProcessOnce();
    }
}

void TGuiAktualizacjaAdapteraOBD::RefreshAll() {
    if (!model_) {
        return;
    }
    // The refresh runs a step of the logic, which may fail again: the window's handler
    // is no place for it to escape from.
    try {
        model_->RefreshAllParams();
    } catch (const std::exception& error) {
        qWarning("The parameters were not refreshed after the adapter update: %s", error.what());
    }
}

void TGuiAktualizacjaAdapteraOBD::OnFormClose() {
    RefreshAll();
    // Stops a first search without the "not found" message; it does nothing when none is running.
    EndSearch(true);
    TAKontrolerVark_v4* logic = LogicV4();
    if (logic == nullptr) {
        return;
    }
    if (phase_ == TPhase::Updating) {
        // The abort is followed by one step made by hand, so that the transfer ends and is
        // reported as aborted now and not on a later tick. aborted_ is true for that step alone.
        logic->AbortAdapterUpdate();
        aborted_ = true;
        OnUpdateTimer();
        aborted_ = false;
        SetGaugeValue(std::clamp(static_cast<int>(std::trunc(logic->GetAdapterUpdateProgress())), 0, 100));
    }
    // A search for the updated adapter goes on behind the closed window and is reported.
}

void TGuiAktualizacjaAdapteraOBD::OnLoadClick() {
    TUpdateApplication* app = App();
    // Cancelling the choice changes nothing. The tables are refilled through the callback given to
    // the opening of the package.
    if (const std::optional<std::string> chosen =
            ChoosePackage(app != nullptr ? app->GetProgramFolder() : std::string(), "1030_1")) {
        (void)OpenPickedPackage(reader_, *chosen, "1030_2", [this] { RefreshGrids(); });
    }
}
