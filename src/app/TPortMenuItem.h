#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <string>

class QAction;
class QMenu;
class TCustomIniFile;
class TVirtualVarkCommPort;

/// One port as the Port menu lists it and as the settings ini file keeps it: a serial (COM)
/// port by its device name, or an FTDI converter by its serial number. A listed entry is of
/// exactly one kind; the saved port of a fresh program is of none.
class TPortMenuItem {
public:
    TPortMenuItem() = default;
    /// Takes the entry's menu item out of its menu and deletes it, when it still has one.
    virtual ~TPortMenuItem();
    TPortMenuItem(const TPortMenuItem&) = delete;
    TPortMenuItem& operator=(const TPortMenuItem&) = delete;

    /// The entry of the port object: its kind and the name or serial number it opens.
    void InitFromPort(TVirtualVarkCommPort* port);
    /// The same port: same kind, COM name and FTDI serial number; descriptions do not count.
    [[nodiscard]] bool Equals(const TPortMenuItem* other) const;
    /// Copies the port, not the menu item; null changes nothing.
    void Assign(const TPortMenuItem* other);
    /// Appends a checkable item, captioned by `GetCaption`, to the menu.
    void CreateMenuItem(QMenu* parent);
    /// Name, " - " and description.
    [[nodiscard]] std::string GetCaption() const;
    void SetChecked(bool checked);
    [[nodiscard]] bool IsChecked() const;
    [[nodiscard]] QAction* GetMenuItem() const { return menuItem_; }
    /// Lets go of the menu item, which stays with its menu.
    void DetachMenuItem() { menuItem_ = nullptr; }

    void SaveToIni(TCustomIniFile& ini, const QString& section) const;
    /// A missing key reads as false or as an empty text.
    void LoadFromIni(TCustomIniFile& ini, const QString& section);

    bool comPort = false;
    std::string comName;
    std::string comDescription;
    bool ftdiPort = false;
    std::string ftdiSerialNumber;
    std::string ftdiDescription;
    std::string ftdiName;

private:
    void RemoveMenuItem();

    QPointer<QAction> menuItem_;
    QPointer<QMenu> menu_;
};
