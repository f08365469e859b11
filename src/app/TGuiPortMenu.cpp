/*
 * Keeps a list of port entries in step with the ports the application controller reports, and
 * turns a choice in the menu into a connection request. Each timer tick runs RebuildMenu, which
 * compares a fresh ListPorts with entries_ and replaces them only when they differ. savedPort_
 * carries the chosen port across such a replacement and into the ini file. A click and a port
 * found by the search both set the check mark and savedPort_, while Connect goes by the check mark
 * alone.
 */
#include "TGuiPortMenu.h"

#include "TCommPort_FTDI.h"
#include "TCommPort_RS232.h"
#include "TCustomIniFile.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerAplikacji.h"
#include "Translate.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <exception>

namespace {

const char* const kSection = "Port";

// The port of the entry made the application's current port.
void MakeCurrent(TKontrolerAplikacji& application, const TPortMenuItem& entry) {
    // The port kind is selected first, then that port object is told which device to use. An entry
    // of neither kind leaves the current port as it was.
    if (entry.comPort) {
        application.SelectRS232Port();
        application.GetRS232Port()->SetPortName(entry.comName);
    } else if (entry.ftdiPort) {
        application.SelectFTDIPort();
        application.GetFTDIPort()->SetDeviceIdentifier(entry.ftdiSerialNumber);
    }
}

} // namespace

TGuiPortMenu::TGuiPortMenu()
    : context_(std::make_unique<QObject>()), refreshTimer_(std::make_unique<QTimer>()),
      settings_("TGuiPortMenu", *this) {
    refreshTimer_->setInterval(kRefreshIntervalMs);
    QObject::connect(refreshTimer_.get(), &QTimer::timeout, context_.get(), [this] { RebuildMenu(); });
    // The controller has to exist by now: the subscription is not tried again later.
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnPortFound.AddSimple(this, &TGuiPortMenu::OnPortFound);
    }
}

TGuiPortMenu::~TGuiPortMenu() {
    refreshTimer_->stop();
    // The event would otherwise go on calling this object after its end. The controller is looked
    // up again because it may have gone first.
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnPortFound.RemoveSimple(this, &TGuiPortMenu::OnPortFound);
    }
    // The menu items stay with their menu.
    for (const std::unique_ptr<TPortMenuItem>& entry : entries_) {
        entry->DetachMenuItem();
    }
}

void TGuiPortMenu::SetConnectMenuItem(QAction* item) {
    // Every call adds a connection, so calling this twice for one item would make a single click
    // connect twice.
    QObject::connect(item, &QAction::triggered, context_.get(), [this] { Connect(); });
}

void TGuiPortMenu::SetDisconnectMenuItem(QAction* item) {
    QObject::connect(item, &QAction::triggered, context_.get(), [this] { OnDisconnectClick(); });
}

void TGuiPortMenu::SetVirtualVark(std::shared_ptr<TAVirtualVark> /*model*/) {
    // The model itself is not used; a bind is the moment to fetch the caption again, as the
    // language may have changed.
    if (!autoSearchItem_.isNull()) {
        autoSearchItem_->setText(QString::fromStdString(Translate("2100")));
        autoSearchItem_->setCheckable(true);
    }
    RebuildMenu();
    refreshTimer_->start();
}

TPortMenuItem* TGuiPortMenu::GetSelectedItem() const {
    for (const std::unique_ptr<TPortMenuItem>& entry : entries_) {
        if (entry->IsChecked()) {
            return entry.get();
        }
    }
    return nullptr;
}

TPortMenuItem* TGuiPortMenu::FindItem(const TEntries& entries, const TPortMenuItem& key) {
    for (const std::unique_ptr<TPortMenuItem>& entry : entries) {
        // Only the name or serial number decides, so a port whose description changed is still
        // found. A key of neither kind finds nothing.
        if ((key.comPort && entry->comName == key.comName) ||
            (key.ftdiPort && entry->ftdiSerialNumber == key.ftdiSerialNumber)) {
            return entry.get();
        }
    }
    return nullptr;
}

TGuiPortMenu::TEntries TGuiPortMenu::ListPorts() const {
    TEntries ports;
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    if (application == nullptr) {
        return ports;
    }
    const std::shared_ptr<TCommPort_RS232>& serial = application->GetRS232Port();
    const std::vector<std::string> names = serial->RefreshPortList();
    const std::vector<std::string> descriptions = serial->GetPortList();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto entry = std::make_unique<TPortMenuItem>();
        entry->comPort = true;
        entry->comName = names[i];
        // The lists are matched by index. With three names and two descriptions the third port is
        // still listed, with an empty description.
        entry->comDescription = i < descriptions.size() ? descriptions[i] : std::string();
        ports.push_back(std::move(entry));
    }
    std::vector<std::string> serialNumbers;
    std::vector<std::string> converterDescriptions;
    std::vector<std::string> labels;
    const std::shared_ptr<TCommPort_FTDI>& converters = application->GetFTDIPort();
    try {
        converters->GetDeviceList(serialNumbers, converterDescriptions, labels);
    } catch (const std::exception& failure) {
        // The driver cannot work: the port says so once and stays off from now on.
        converters->ReportError(std::string(failure.what()));
        // The call may have filled part of the list before it failed. Emptied, it leaves the
        // serial ports as the whole result.
        serialNumbers.clear();
    }
    for (std::size_t i = 0; i < serialNumbers.size(); ++i) {
        auto entry = std::make_unique<TPortMenuItem>();
        entry->ftdiPort = true;
        entry->ftdiSerialNumber = serialNumbers[i];
        entry->ftdiDescription = i < converterDescriptions.size() ? converterDescriptions[i] : std::string();
        entry->ftdiName = i < labels.size() ? labels[i] : std::string();
        ports.push_back(std::move(entry));
    }
    return ports;
}

void TGuiPortMenu::RebuildMenu() {
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    if (application != nullptr && application->GetInitialiser()->IsRecognising()) {
        // The ports are busy with the recognition; the next tick lists them.
        return;
    }
    TEntries ports = ListPorts();
    // The sizes are compared first, which keeps entries_[i] in range below. The comparison goes by
    // position, so the same ports in another order count as a change.
    bool changed = ports.size() != entries_.size();
    for (std::size_t i = 0; !changed && i < ports.size(); ++i) {
        changed = !ports[i]->Equals(entries_[i].get());
    }
    if (!changed) {
        return;
    }
    // Must come before the clear, since the checked entry is about to go. When no entry is checked
    // savedPort_ stays as it was: a converter unplugged and plugged in again gets its check mark
    // back.
    if (const TPortMenuItem* checked = GetSelectedItem()) {
        savedPort_.Assign(checked);
    }
    entries_.clear();
    for (std::unique_ptr<TPortMenuItem>& entry : ports) {
        if (!portMenu_.isNull()) {
            entry->CreateMenuItem(portMenu_);
            QAction* item = entry->GetMenuItem();
            // triggered comes from a user's choice and not from setChecked, so restoring the check
            // mark below starts no connection.
            QObject::connect(item, &QAction::triggered, context_.get(), [this, item] { OnItemClick(item); });
        }
        entries_.push_back(std::move(entry));
    }
    if (TPortMenuItem* saved = FindItem(entries_, savedPort_)) {
        saved->SetChecked(true);
    }
}

bool TGuiPortMenu::IsAutoSearch() const {
    return autoSearchItem_.isNull() ? autoSearch_ : autoSearchItem_->isChecked();
}

void TGuiPortMenu::Connect() {
    // Stopping and starting gives the attempt a full 3 s before the ports are listed again.
    refreshTimer_->stop();
    refreshTimer_->start();
    TPortMenuItem* selected = nullptr;
    for (const std::unique_ptr<TPortMenuItem>& entry : entries_) {
        if (entry->IsChecked()) {
            selected = entry.get();
        }
    }
    // Copies the item's check mark into the flag, which answers for it should the item be
    // destroyed.
    autoSearch_ = IsAutoSearch();
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    if (application == nullptr) {
        return;
    }
    if (autoSearch_) {
        // The search needs no checked port; one that is checked is only tried first.
        if (selected != nullptr) {
            MakeCurrent(*application, *selected);
            application->SetTryCurrentPortFirst();
        }
        application->Disconnect();
        application->Process();
        application->StartPortAutoSearch();
    } else {
        // Leaves before the disconnect, so asking to connect with nothing checked does not end a
        // connection that is running.
        if (selected == nullptr) {
            return;
        }
        application->Disconnect();
        // Lets the controller act on the disconnect request before the port is changed and the new
        // connection is asked for.
        application->Process();
        MakeCurrent(*application, *selected);
        application->Connect();
    }
    // The request starts now rather than at the next tick.
    application->Process();
}

void TGuiPortMenu::UncheckAll() {
    for (const std::unique_ptr<TPortMenuItem>& entry : entries_) {
        entry->SetChecked(false);
    }
}

void TGuiPortMenu::OnItemClick(QAction* sender) {
    if (sender != nullptr) {
        // Qt has already toggled the item by now, so clicking the checked port would have
        // unchecked it. Clearing all marks and then setting this one leaves it checked in either
        // case.
        UncheckAll();
        sender->setChecked(true);
    }
    if (const TPortMenuItem* selected = GetSelectedItem()) {
        savedPort_.Assign(selected);
    }
    // Without a port menu the choice is only remembered and no connection is asked for.
    if (!portMenu_.isNull()) {
        Connect();
    }
}

void TGuiPortMenu::OnDisconnectClick() {
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->Disconnect();
    }
}

void TGuiPortMenu::OnPortFound() {
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    if (application == nullptr) {
        return;
    }
    TPortMenuItem key;
    key.InitFromPort(application->GetCurrentPort().get());
    UncheckAll();
    TPortMenuItem* found = FindItem(entries_, key);
    // A port that appeared since the last tick has no entry yet, so the list is refreshed and
    // searched again. If it is still missing, savedPort_ is not touched.
    if (found == nullptr) {
        RebuildMenu();
        found = FindItem(entries_, key);
    }
    if (found != nullptr) {
        found->SetChecked(true);
        savedPort_.Assign(found);
    }
}

void TGuiPortMenu::LoadSettings(TCustomIniFile& ini) {
    const bool autoSearch = ini.value(QString(kSection) + "/AutoSearch", true).toBool();
    if (!autoSearchItem_.isNull()) {
        autoSearchItem_->setChecked(autoSearch);
    } else {
        autoSearch_ = autoSearch;
    }
    if (ini.childGroups().contains(kSection)) {
        savedPort_.LoadFromIni(ini, kSection);
    }
    // When the saved port is not listed, the marks stay as they are and savedPort_ waits for a
    // later rebuild that finds it.
    if (TPortMenuItem* saved = FindItem(entries_, savedPort_)) {
        UncheckAll();
        saved->SetChecked(true);
    }
}

void TGuiPortMenu::SaveSettings(TCustomIniFile& ini) {
    // Writes the remembered port, not the checked one, so a device unplugged before the program
    // ends is still known at the next start.
    savedPort_.SaveToIni(ini, kSection);
    ini.setValue(QString(kSection) + "/AutoSearch", IsAutoSearch());
}
