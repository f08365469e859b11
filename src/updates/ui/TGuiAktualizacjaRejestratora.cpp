/*
 * Runs the window that writes a firmware image from a package to the recorder. RefreshLists reads
 * the packages into reader_ and lists them; a click on the update button takes the current row,
 * asks the user and hands its image to the firmware apply of the recorder tab. From then on
 * ProgressTimerTick polls the state of that apply until it ends, reports the outcome and closes
 * the window. SetRecorderTab has to come first, since without the tab's apply a click does
 * nothing. applying_ and progressTimer_ are switched on and off together.
 */
#include "TGuiAktualizacjaRejestratora.h"

#include "MessageBoxFlags.h"
#include "ProgramLocale.h"
#include "TChoicePresenter.h"
#include "TControllerUpdate.h"
#include "TDialogBox.h"
#include "TFrameRejestrator.h"
#include "TKontrolerAplikacji.h"
#include "TPackageFolders.h"
#include "TProgramWindow.h"
#include "TRecorderFiles.h"
#include "TRecorderFirmwareApply.h"
#include "Translate.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

namespace {

// The order matches the three cells of the rows built in RefreshLists: name, build date, version.
std::vector<std::string> Headers() {
    return {Translate("1010_1"), Translate("1010_3"), Translate("1010_4")};
}

// The build date; its time only when it is not midnight.
std::string DateText(TDateTime date) {
    // A zero date counts as no date and leaves the cell empty.
    if (date == 0) {
        return {};
    }
    const QDateTime moment = FromDateTime(date);
    const TDateForm dates = DateForm();
    return (moment.time() == QTime(0, 0) ? dates.Date(moment.date()) : dates.DateTime(moment)).toStdString();
}

} // namespace

TGuiAktualizacjaRejestratora::TGuiAktualizacjaRejestratora() {
    progressTimer_.SetEnabled(false);
    progressTimer_.SetInterval(kProgressTickMs);
    progressTimer_.OnTimer = [this](void*) { ProgressTimerTick(); };
    deviceTable_.SetHeaders(Headers());
    imageTable_.SetHeaders(Headers());
}

TGuiAktualizacjaRejestratora::~TGuiAktualizacjaRejestratora() {
    // The tab's events hold this object's address, so they must let go of it before it is
    // destroyed.
    Unsubscribe();
}

void TGuiAktualizacjaRejestratora::SetRecorderTab(TFrameRejestrator* tab) {
    Unsubscribe();
    tab_ = tab;
    // Held weakly, so the window never keeps the apply alive. A null tab empties it, which turns
    // the update click into a no-op.
    firmware_ = tab != nullptr ? tab->GetFirmwareApply() : nullptr;
    Subscribe();
}

void TGuiAktualizacjaRejestratora::SetFolders(std::string dataFolder, std::string programFolder) {
    folders_ = std::make_pair(std::move(dataFolder), std::move(programFolder));
}

void TGuiAktualizacjaRejestratora::Subscribe() {
    TFrameRejestrator* tab = tab_.data();
    // Adding the handlers twice to one tab would run them twice for each event, so a tab already
    // subscribed to is skipped.
    if (tab == nullptr || subscribed_ == tab) {
        return;
    }
    Unsubscribe();
    tab->OnRecorderFound.AddSimple(this, &TGuiAktualizacjaRejestratora::RefreshLists);
    tab->OnRecorderLost.AddSimple(this, &TGuiAktualizacjaRejestratora::DisableUpdateButton);
    subscribed_ = tab;
}

void TGuiAktualizacjaRejestratora::Unsubscribe() {
    // The QPointer turns null when the tab is destroyed; its events are then gone too and there is
    // nothing to remove.
    if (!subscribed_.isNull()) {
        subscribed_->OnRecorderFound.RemoveSimple(this, &TGuiAktualizacjaRejestratora::RefreshLists);
        subscribed_->OnRecorderLost.RemoveSimple(this, &TGuiAktualizacjaRejestratora::DisableUpdateButton);
    }
    subscribed_ = nullptr;
}

void TGuiAktualizacjaRejestratora::LayOutColumns() {
    SetDesignColumnWidths(deviceView_, {kColumnShare, kColumnShare});
    SetDesignColumnWidths(imageView_, {kColumnShare, kColumnShare});
}

void TGuiAktualizacjaRejestratora::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TModalWindowLogic::SetVirtualVark(std::move(model));
    deviceTable_.SetHeaders(Headers());
    imageTable_.SetHeaders(Headers());
    LayOutColumns();
    // Changes nothing when SetRecorderTab has already subscribed to this tab.
    Subscribe();
}

void TGuiAktualizacjaRejestratora::Process() {
    progressTimer_.CheckElapsed();
}

void TGuiAktualizacjaRejestratora::RefreshLists() {
    TFrameRejestrator* tab = tab_.data();
    // The recorder's row carries no build date, hence the fixed dash; without a tab the version is
    // a dash as well.
    deviceTable_.SetRows(
        {{Translate("550"), "-", tab != nullptr ? tab->GetFirmwareText() : std::string("-")}});
    std::string dataFolder;
    std::string programFolder;
    // Folders given through SetFolders win and are used as they stand, while the application's get
    // their trailing slash here. With neither, both names stay empty.
    if (folders_) {
        std::tie(dataFolder, programFolder) = *folders_;
    } else if (TKontrolerAplikacji* app = GetKontrolerAplikacji()) {
        dataFolder = WithTrailingSlash(app->GetDataFolder());
        programFolder = WithTrailingSlash(app->GetProgramFolder());
    }
    LoadPackageFolders(reader_, dataFolder, programFolder, model_.get());
    std::vector<std::vector<std::string>> rows;
    // Row n must stay image n of the reader: ButtonAktualizujClick uses the row of the view as the
    // reader's index.
    for (int i = 0; i < reader_.GetCount(); ++i) {
        const auto index = static_cast<unsigned>(i);
        rows.push_back({Translate("550"), DateText(reader_.GetDate(index)), reader_.GetVersionText(index)});
    }
    ShowImageRows(std::move(rows), 3, true);
    LayOutColumns();
}

// Touches the button only. An apply already under way goes on being followed by the timer.
void TGuiAktualizacjaRejestratora::DisableUpdateButton() {
    if (updateButton_ != nullptr) {
        updateButton_->setEnabled(false);
    }
}

// Asks the apply itself, whereas applying_ only tells that this window started one and has not yet
// seen its end. An apply that is gone counts as not running.
bool TGuiAktualizacjaRejestratora::IsApplying() {
    const std::shared_ptr<TRecorderFirmwareApply> firmware = firmware_.lock();
    if (!firmware) {
        return false;
    }
    const TRecorderFirmwareApply::TState state = firmware->GetState();
    return state == TRecorderFirmwareApply::TState::Counting ||
           state == TRecorderFirmwareApply::TState::Verifying;
}

void TGuiAktualizacjaRejestratora::ShowFailure(const std::string& reason) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        box->AddTextArg("%s", reason);
        (void)box->Show(TDialogBox::Error, Translate("555_6"), MB_OK);
    }
}

void TGuiAktualizacjaRejestratora::CloseWindow() {
    // The window is also the context of the queued call, so Qt drops the call if the window is
    // destroyed first.
    if (TProgramWindowShell* window = Window(); window != nullptr && window->isVisible()) {
        // Closed once the handler that ended the update has returned.
        QMetaObject::invokeMethod(
            window, [window] { window->close(); }, Qt::QueuedConnection);
    }
}

void TGuiAktualizacjaRejestratora::ButtonAktualizujClick() {
    const std::shared_ptr<TRecorderFirmwareApply> firmware = firmware_.lock();
    // Both checks are needed: once the apply has succeeded or failed, IsApplying is already false,
    // but applying_ holds until the next tick has reported it.
    if (!firmware || imageView_ == nullptr || applying_ || IsApplying()) {
        return;
    }
    const int row = imageView_->currentIndex().row();
    // With no current row the index is invalid and its row is -1.
    if (row < 0 || row >= reader_.GetCount()) {
        return;
    }
    const auto index = static_cast<unsigned>(row);
    // Tested before the question, so the user is not asked to confirm an image that cannot be
    // sent.
    if (!reader_.IsSendable(index)) {
        ShowFailure(Translate("RejUpd_FailImage"));
        return;
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!box) {
        return;
    }
    box->AddTextArg("%s", reader_.GetVersionText(index));
    if (box->Show(TDialogBox::Question, Translate("555_4"), MB_YESNO) != IDYES) {
        return;
    }
    const std::shared_ptr<TSerializacjaDanych> image = reader_.GetImageStream(index);
    if (!image) {
        ShowFailure(Translate("RejUpd_FailPackage"));
        return;
    }
    // Locked only after the last early return, so the paths above have nothing to undo; a failed
    // Apply unlocks them again below.
    SetControlsEnabled(false);
    if (gauge_ != nullptr) {
        gauge_->setValue(1);
        // Draws the first step at once, as this handler does not return to the event loop before
        // Apply is done.
        gauge_->repaint();
    }
    // True means only that the apply has started; its outcome is read from its state by
    // ProgressTimerTick.
    if (!firmware->Apply(image)) {
        // Nothing was sent: the window stays for another try.
        ShowFailure(firmware->GetError());
        SetControlsEnabled(true);
        SetGaugeValue(0);
        return;
    }
    applying_ = true;
    progressTimer_.SetEnabled(true);
}

void TGuiAktualizacjaRejestratora::ProgressTimerTick() {
    const std::shared_ptr<TRecorderFirmwareApply> firmware = firmware_.lock();
    // The apply went away with its tab, so no outcome can be known: following stops without a
    // message and the window stays open.
    if (!firmware) {
        progressTimer_.SetEnabled(false);
        applying_ = false;
        SetControlsEnabled(true);
        return;
    }
    // The two running states return and leave the timer on. The other three stop it and go on to
    // the unlocking and closing below the switch.
    switch (firmware->GetState()) {
    case TRecorderFirmwareApply::TState::Counting:
        SetGaugeValue(firmware->GetProgress());
        return;
    case TRecorderFirmwareApply::TState::Verifying:
        SetGaugeValue(100);
        return;
    case TRecorderFirmwareApply::TState::Succeeded: {
        // Stopped before the box opens, or a tick arriving while it is shown would report the
        // success a second time.
        progressTimer_.SetEnabled(false);
        applying_ = false;
        SetGaugeValue(100);
        TProgramWindowShell* window = Window();
        const std::shared_ptr<TDialogBox> box = GetDialogBox();
        // Success is told only in a visible window, while a failure below is reported even when
        // the window is hidden.
        if (box && window != nullptr && window->isVisible()) {
            (void)box->Show(TDialogBox::Information, Translate("555_5"), MB_OK);
        }
        break;
    }
    case TRecorderFirmwareApply::TState::Failed:
        progressTimer_.SetEnabled(false);
        applying_ = false;
        ShowFailure(firmware->GetError());
        break;
    case TRecorderFirmwareApply::TState::Idle:
        progressTimer_.SetEnabled(false);
        applying_ = false;
        break;
    }
    // Unlocked before closing because FormShow does not call SetControlsEnabled for the next
    // opening.
    SetControlsEnabled(true);
    CloseWindow();
}

void TGuiAktualizacjaRejestratora::FormShow() {
    // A window reopened during an apply keeps its gauge: at 40 it stays at 40 until the next tick.
    const bool applying = applying_ || IsApplying();
    if (gauge_ != nullptr && !applying) {
        gauge_->setValue(0);
    }
    // The key and packages may have come or gone since the recorder was found: both are
    // looked for again, unless an image is being written, whose list stays as it was.
    if (applying) {
        LayOutColumns();
    } else {
        RefreshLists();
    }
    (void)ReportMissingPackageKey(reader_);
}

void TGuiAktualizacjaRejestratora::ButtonWczytajAktClick() {
    std::string folder;
    // The dialog starts in the program folder, the second of the pair; the data folder plays no
    // part here.
    if (folders_) {
        folder = folders_->second;
    } else if (TKontrolerAplikacji* app = GetKontrolerAplikacji()) {
        folder = WithTrailingSlash(app->GetProgramFolder());
    }
    if (const std::optional<std::string> chosen = ChoosePackage(folder, "555_1")) {
        (void)OpenPickedPackage(reader_, *chosen, "555_2", [this] { RefreshLists(); });
    }
}
