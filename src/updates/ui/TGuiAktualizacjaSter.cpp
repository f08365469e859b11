/*
 * Links the controls of the controller's firmware window to TControllerUpdate, which takes the
 * decisions and is made on first use. A click on the update button starts the upload, updateTimer_
 * then ticks it and moves the gauge, and its OnEnded call unlocks the controls and closes the
 * window. A second timer, running only while newer firmware may be offered, can open the window by
 * itself. SetVirtualVark hands over the model and fills both tables, whose row numbers are also
 * the package indexes.
 */
#include "TGuiAktualizacjaSter.h"

#include "TAVirtualVark.h"
#include "TControllerUpdate.h"
#include "TKontrolerAplikacji.h"
#include "TQtChoicePresenter.h"
#include "TUpdateApplication.h"
#include "Translate.h"

#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <cmath>

namespace {

// Four titles, one for each cell of the arrays that ControllerRow and PackageRow return.
std::vector<std::string> Headers() {
    return {Translate("1010_1"), Translate("1010_2"), Translate("1010_3"), Translate("1010_4")};
}

// Column shares of the designed layout; the last column takes the rest.
void SpreadColumns(QTableView* view) {
    if (view == nullptr || view->model() == nullptr || view->model()->columnCount() < 4) {
        return;
    }
    const int width = view->viewport()->width();
    // A viewport 1000 pixels wide gives 280, 130 and 270, and the stretched last column gets the
    // remaining 320.
    const double shares[] = {0.28, 0.13, 0.27};
    for (int column = 0; column < 3; ++column) {
        view->setColumnWidth(column, static_cast<int>(shares[column] * width));
    }
    view->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

// Both timers start stopped: OnUpdateClick starts the first once an upload has begun, FollowOffer
// switches the second.
TGuiAktualizacjaSter::TGuiAktualizacjaSter() {
    updateTimer_.SetEnabled(false);
    updateTimer_.SetInterval(static_cast<int>(TControllerUpdate::kUpdateTickMs));
    updateTimer_.OnTimer = [this](void*) { OnUpdateTimer(); };
    notifyTimer_.SetEnabled(false);
    notifyTimer_.SetInterval(static_cast<int>(TControllerUpdate::kNotifyTickMs));
    notifyTimer_.OnTimer = [this](void*) { OnNotifyTimer(); };
    controllerTable_.SetHeaders(Headers());
    packageTable_.SetHeaders(Headers());
}

// Defined here because the header only declares the classes held by the unique_ptr members, and
// deleting them needs their full definitions.
TGuiAktualizacjaSter::~TGuiAktualizacjaSter() = default;

void TGuiAktualizacjaSter::SetUpdate(std::unique_ptr<TControllerUpdate> update) {
    update_ = std::move(update);
    if (update_) {
        // SetAutoNotify may have been called before this part existed, so the kept choice is
        // passed on now.
        update_->SetAutoNotify(autoNotify_);
        update_->OnEnded = [this] { OnUpdateEnded(); };
    }
}

// Returns null as long as there is no application controller and tries again at the next call, so
// callers have to check the result. The const methods read update_ directly and never create it.
TControllerUpdate* TGuiAktualizacjaSter::GetUpdate() {
    if (!update_) {
        if (TKontrolerAplikacji* app = GetKontrolerAplikacji()) {
            SetUpdate(std::make_unique<TControllerUpdate>(MakeUpdateApplication(*app)));
        }
    }
    return update_.get();
}

int TGuiAktualizacjaSter::ShowWindow() {
    TControllerUpdate* update = GetUpdate();
    // Without the deciding part only a connected model lets the window open.
    const bool may = update != nullptr ? update->MayShowWindow() : (model_ && model_->IsConnected());
    return may ? ShowModalUnlessVisible() : 0;
}

void TGuiAktualizacjaSter::SetAutoNotify(bool autoNotify) {
    autoNotify_ = autoNotify;
    if (update_) {
        update_->SetAutoNotify(autoNotify);
    }
}

void TGuiAktualizacjaSter::SetTables(QTableView* controller, QTableView* packages) {
    controllerView_ = controller;
    packageView_ = packages;
    ShowTextTable(controller, &controllerTable_);
    ShowTextTable(packages, &packageTable_);
}

// Both buttons must exist, and this is to be called once: a second call with the same buttons
// would connect them again and handle each click twice. The update button stays off until
// FillTables has found a package.
void TGuiAktualizacjaSter::SetButtons(QPushButton* update, QPushButton* load) {
    updateButton_ = update;
    loadButton_ = load;
    QObject::connect(update, &QPushButton::clicked, update, [this] { OnUpdateClick(); });
    QObject::connect(load, &QPushButton::clicked, load, [this] { OnLoadClick(); });
    update->setEnabled(false);
}

void TGuiAktualizacjaSter::SetGauge(QProgressBar* gauge) {
    gauge_ = gauge;
    // The range fits the percentage that GetProgress delivers.
    gauge->setRange(0, 100);
    gauge->setValue(0);
}

void TGuiAktualizacjaSter::SetFileChooser(std::unique_ptr<TChoicePresenter> chooser) {
    chooser_ = std::move(chooser);
}

void TGuiAktualizacjaSter::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    // Passed as a copy, since the pointer is moved into the deciding part just below.
    TModalWindowLogic::SetVirtualVark(model);
    TControllerUpdate* update = GetUpdate();
    if (update != nullptr) {
        update->SetModel(std::move(model));
    }
    FillTables();
    // A controller found in its bootloader after an update ends it here: the window stays,
    // filled for another try.
    if (update != nullptr && !update->IsBusy() && updateTimer_.GetEnabled()) {
        updateTimer_.SetEnabled(false);
        SetControlsEnabled(true);
    }
    // Whether an offer is possible can depend on the model just set, so the timer is switched
    // before it is checked.
    FollowOffer();
    notifyTimer_.CheckElapsed();
}

void TGuiAktualizacjaSter::FollowOffer() {
    const TControllerUpdate* update = GetUpdate();
    notifyTimer_.SetEnabled(update != nullptr && update->MayOfferNewerFirmware());
}

void TGuiAktualizacjaSter::FillTables() {
    controllerTable_.SetHeaders(Headers());
    packageTable_.SetHeaders(Headers());
    TControllerUpdate* update = GetUpdate();
    if (update == nullptr) {
        return;
    }
    const std::array<std::string, 4> controller = update->ControllerRow();
    controllerTable_.SetRows({{controller.begin(), controller.end()}});
    const TCzytnikAktualizacjiVark& packages = update->Packages();
    std::vector<std::vector<std::string>> rows;
    rows.reserve(packages.GetCount());
    // The order must be kept: OnUpdateClick passes the row of the view to StartUpdate, and
    // OnNotifyTimer selects the row of the offered package.
    for (unsigned i = 0; i < packages.GetCount(); ++i) {
        const std::array<std::string, 4> row = update->PackageRow(i);
        rows.emplace_back(row.begin(), row.end());
    }
    packageTable_.SetRows(rows);
    // Gives the update click a current row to work with. A refill therefore also drops the user's
    // earlier choice.
    if (packageView_ != nullptr && !rows.empty()) {
        packageView_->selectRow(0);
    }
    LayOutColumns();
    if (updateButton_ != nullptr) {
        updateButton_->setEnabled(!rows.empty() && !update->IsBusy());
    }
}

void TGuiAktualizacjaSter::LayOutColumns() {
    SpreadColumns(controllerView_);
    SpreadColumns(packageView_);
}

void TGuiAktualizacjaSter::SetControlsEnabled(bool enabled) {
    if (packageView_ != nullptr) {
        packageView_->setEnabled(enabled);
    }
    if (loadButton_ != nullptr) {
        loadButton_->setEnabled(enabled);
    }
    if (updateButton_ != nullptr) {
        // Unlocking is not enough for this button: with an empty package table it stays off.
        updateButton_->setEnabled(enabled && packageTable_.rowCount() > 0);
    }
}

void TGuiAktualizacjaSter::Process() {
    updateTimer_.CheckElapsed();
    // Makes the deciding part if the application controller has appeared since the last refresh.
    if (TControllerUpdate* update = GetUpdate()) {
        update->Process();
    }
    // A connection comes with a tick that refreshes every window.
    FollowOffer();
}

// While an offer is possible but its timer is off, the answer is no, so Process runs and
// FollowOffer starts the timer. After that the answer is yes, if nothing else is under way.
bool TGuiAktualizacjaSter::CanRestUnseen() const {
    // Without the deciding part the next refresh makes it. An offer that may be due needs
    // the refresh that starts its timer.
    return update_ && !update_->IsBusy() && !update_->HasProcessWork() && !updateTimer_.GetEnabled() &&
           (notifyTimer_.GetEnabled() || !update_->MayOfferNewerFirmware());
}

void TGuiAktualizacjaSter::OnUpdateClick() {
    TControllerUpdate* update = GetUpdate();
    if (update == nullptr || packageView_ == nullptr) {
        return;
    }
    const QModelIndex current = packageView_->currentIndex();
    if (!current.isValid()) {
        return;
    }
    // A refused or declined start leaves the controls, the gauge and the timer as they were.
    if (!update->StartUpdate(static_cast<unsigned>(current.row()))) {
        return;
    }
    SetControlsEnabled(false);
    if (gauge_ != nullptr) {
        gauge_->setValue(0);
    }
    updateTimer_.SetEnabled(true);
}

void TGuiAktualizacjaSter::OnUpdateTimer() {
    TControllerUpdate* update = GetUpdate();
    if (update == nullptr || !model_) {
        updateTimer_.SetEnabled(false);
        return;
    }
    update->Tick();
    // Asked after Tick because the tick may have ended the upload, in which case the gauge is left
    // alone.
    if (!update->IsBusy()) {
        updateTimer_.SetEnabled(false);
        return;
    }
    if (gauge_ != nullptr) {
        // Truncated, not rounded: 99.7 shows as 99, so the gauge is full only at 100.
        gauge_->setValue(static_cast<int>(std::trunc(update->GetProgress())));
    }
}

void TGuiAktualizacjaSter::OnUpdateEnded() {
    // Stopped here too, so that the end holds whichever call into TControllerUpdate raised it.
    updateTimer_.SetEnabled(false);
    SetControlsEnabled(true);
    if (TProgramWindowShell* window = Window()) {
        // Closed once the handler that ended the update has returned.
        QMetaObject::invokeMethod(
            window, [window] { window->close(); }, Qt::QueuedConnection);
    }
}

void TGuiAktualizacjaSter::OnNotifyTimer() {
    TControllerUpdate* update = GetUpdate();
    TProgramWindowShell* window = Window();
    // With the window open no offer is made, but the timer is left running and a later tick tries
    // again.
    if (update == nullptr || (window != nullptr && window->isVisible())) {
        return;
    }
    if (const std::optional<unsigned> offered = update->OfferNewerFirmware()) {
        if (packageView_ != nullptr) {
            // Selected before the window opens, as the modal call returns only after it closes.
            // OnFormShow does not refill the tables, so the choice survives.
            packageView_->selectRow(static_cast<int>(*offered));
        }
        (void)ShowModalUnlessVisible();
    }
    // Asks anew whether an offer is still possible and stops the timer if not.
    FollowOffer();
}

void TGuiAktualizacjaSter::OnFormShow() {
    if (gauge_ != nullptr) {
        // If an upload is running, the next tick puts its progress back.
        gauge_->setValue(0);
    }
    TControllerUpdate* update = GetUpdate();
    // A window opened again during an upload keeps its controls locked.
    SetControlsEnabled(update == nullptr || !update->IsBusy());
    if (update != nullptr) {
        (void)update->ReportMissingKey();
        // OnNotifyTimer opens the window without the check made in ShowWindow, so it is made here
        // as well. The close is queued because the window is still being shown.
        if (!update->MayShowWindow() && !update->IsBusy()) {
            if (TProgramWindowShell* window = Window()) {
                QMetaObject::invokeMethod(
                    window, [window] { window->close(); }, Qt::QueuedConnection);
            }
        }
    }
}

bool TGuiAktualizacjaSter::IsWorkRunning() const {
    return update_ && update_->IsBusy();
}

bool TGuiAktualizacjaSter::MayClose() {
    TControllerUpdate* update = GetUpdate();
    // Without the deciding part no upload can be running, so nothing holds the window open.
    return update == nullptr || update->MayCloseWindow();
}

void TGuiAktualizacjaSter::OnFormClose() {
    if (TControllerUpdate* update = GetUpdate()) {
        update->OnWindowClosed();
        if (gauge_ != nullptr) {
            // Read after OnWindowClosed, so the gauge shows the progress as that call leaves it.
            gauge_->setValue(static_cast<int>(std::trunc(update->GetProgress())));
        }
    }
}

void TGuiAktualizacjaSter::OnLoadClick() {
    TControllerUpdate* update = GetUpdate();
    if (update == nullptr) {
        return;
    }
    if (!chooser_) {
        chooser_ = std::make_unique<TQtChoicePresenter>();
    }
    // The name is appended directly, so the program folder has to end with a separator. If there
    // is no such subfolder, the dialog starts in the program folder itself.
    std::string folder = update->GetProgramFolder() + "Firmware/";
    if (!QDir(QString::fromStdString(folder)).exists()) {
        folder = update->GetProgramFolder();
    }
    // Goes in as the starting folder and comes back as the chosen file.
    std::string chosen = folder;
    if (!chooser_->ChooseFileToOpen(Translate("1030"), Translate("1030_1"), chosen)) {
        return;
    }
    // The tables are refilled only when the package was opened; otherwise the list and its
    // selection stay.
    if (update->OpenPackage(chosen)) {
        FillTables();
    }
}
