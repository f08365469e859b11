/*
 * Holds what identifies one serial or FTDI port and mirrors it as a checkable action in a menu.
 * The port's fields are filled from a port object, another entry or a settings section; none of
 * these touches the action, whose caption is taken once, when it is created. Action and menu are
 * both held through QPointer, so Qt may destroy either one first and the code here then finds
 * null.
 */
#include "TPortMenuItem.h"

#include "TCommPort_FTDI.h"
#include "TCommPort_RS232.h"
#include "TCustomIniFile.h"

#include <QAction>
#include <QMenu>

TPortMenuItem::~TPortMenuItem() {
    RemoveMenuItem();
}

void TPortMenuItem::RemoveMenuItem() {
    if (menuItem_.isNull()) {
        return;
    }
    // Out of the menu now, deleted later: the item may be the one whose click runs.
    if (!menu_.isNull()) {
        menu_->removeAction(menuItem_);
    }
    menuItem_->deleteLater();
    // Cleared at once, because the action lives until the event loop deletes it and the QPointer
    // would go on pointing at it.
    menuItem_ = nullptr;
}

// Everything is cleared first, so a null port or one of another class leaves an entry of neither
// kind.
void TPortMenuItem::InitFromPort(TVirtualVarkCommPort* port) {
    comPort = false;
    comName.clear();
    comDescription.clear();
    ftdiPort = false;
    ftdiSerialNumber.clear();
    ftdiDescription.clear();
    ftdiName.clear();
    if (const auto* serial = dynamic_cast<TCommPort_RS232*>(port)) {
        comPort = true;
        comName = serial->GetPortName();
    } else if (const auto* converter = dynamic_cast<TCommPort_FTDI*>(port)) {
        ftdiPort = true;
        ftdiSerialNumber = converter->GetDeviceIdentifier();
    }
}

bool TPortMenuItem::Equals(const TPortMenuItem* other) const {
    return other != nullptr && comPort == other->comPort && comName == other->comName &&
           ftdiPort == other->ftdiPort && ftdiSerialNumber == other->ftdiSerialNumber;
}

void TPortMenuItem::Assign(const TPortMenuItem* other) {
    if (other == nullptr || other == this) {
        return;
    }
    comPort = other->comPort;
    comName = other->comName;
    comDescription = other->comDescription;
    ftdiPort = other->ftdiPort;
    ftdiSerialNumber = other->ftdiSerialNumber;
    ftdiDescription = other->ftdiDescription;
    ftdiName = other->ftdiName;
}

// An earlier action is removed first, so the entry has at most one. The menu must not be null; it
// becomes the new action's parent and deletes it along with itself.
void TPortMenuItem::CreateMenuItem(QMenu* parent) {
    RemoveMenuItem();
    menu_ = parent;
    menuItem_ = new QAction(QString::fromStdString(GetCaption()), parent);
    menuItem_->setCheckable(true);
    menuItem_->setVisible(true);
    parent->addAction(menuItem_);
}

std::string TPortMenuItem::GetCaption() const {
    // An entry that is not a COM port takes the FTDI texts, so one of neither kind with empty
    // texts is captioned " - ".
    return comPort ? comName + " - " + comDescription : ftdiName + " - " + ftdiDescription;
}

void TPortMenuItem::SetChecked(bool checked) {
    // Without an action IsChecked is false, so a request to check passes the first test and the
    // second one stops it.
    if (checked != IsChecked() && !menuItem_.isNull()) {
        menuItem_->setChecked(checked);
    }
}

bool TPortMenuItem::IsChecked() const {
    return !menuItem_.isNull() && menuItem_->isChecked();
}

// The key names are shared with LoadFromIni: one renamed only here would read back as false or
// empty.
void TPortMenuItem::SaveToIni(TCustomIniFile& ini, const QString& section) const {
    ini.beginGroup(section);
    ini.setValue("portTypuCOM", comPort);
    ini.setValue("COM_Name", QString::fromStdString(comName));
    ini.setValue("portTypuFTDI", ftdiPort);
    ini.setValue("FTDI_SN", QString::fromStdString(ftdiSerialNumber));
    ini.setValue("FTDI_Desc", QString::fromStdString(ftdiDescription));
    ini.setValue("FTDI_Name", QString::fromStdString(ftdiName));
    ini.endGroup();
}

void TPortMenuItem::LoadFromIni(TCustomIniFile& ini, const QString& section) {
    ini.beginGroup(section);
    comPort = ini.value("portTypuCOM", false).toBool();
    comName = ini.value("COM_Name").toString().toStdString();
    ftdiPort = ini.value("portTypuFTDI", false).toBool();
    ftdiSerialNumber = ini.value("FTDI_SN").toString().toStdString();
    ftdiDescription = ini.value("FTDI_Desc").toString().toStdString();
    ftdiName = ini.value("FTDI_Name").toString().toStdString();
    ini.endGroup();
}
