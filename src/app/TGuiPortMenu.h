#pragma once

#include "TPortMenuItem.h"
#include "TSettingsRegistration.h"

#include <QObject>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class TCustomIniFile;
class QTimer;
class TAVirtualVark;

/// The logic of the Port menu: every serial port, then every FTDI converter, as a checkable
/// entry, kept current every 3 s (unless a recognition runs, and only when a name or serial
/// number changed); the chosen port, remembered in the section "Port" of the settings ini
/// file; and the connection request it makes of the application controller: a direct
/// connection to the checked port, or the automatic search with the checked port first.
class TGuiPortMenu {
public:
    using TEntries = std::vector<std::unique_ptr<TPortMenuItem>>;
    static constexpr int kRefreshIntervalMs = 3000;

    /// Subscribes to the search's found port of the program's application controller.
    TGuiPortMenu();
    virtual ~TGuiPortMenu();
    TGuiPortMenu(const TGuiPortMenu&) = delete;
    TGuiPortMenu& operator=(const TGuiPortMenu&) = delete;

    /// The AutoSearch item (without one, a flag of its own stands for its check mark).
    void SetAutoSearchItem(QAction* item) { autoSearchItem_ = item; }
    /// The menu that receives the port entries.
    void SetPortMenu(QMenu* menu) { portMenu_ = menu; }
    void SetConnectMenuItem(QAction* item);
    void SetDisconnectMenuItem(QAction* item);

    /// Captions the AutoSearch item, lists the ports and starts the refresh timer.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model);

    /// The first checked entry, or null.
    [[nodiscard]] TPortMenuItem* GetSelectedItem() const;
    /// The first entry of the key's kind with its COM name or FTDI serial number; null when none.
    [[nodiscard]] static TPortMenuItem* FindItem(const TEntries& entries, const TPortMenuItem& key);

    /// Lists the ports again; the menu is rebuilt only when the set of ports changed.
    void RebuildMenu();
    /// Connects to the checked port, or starts the search (the checked port first).
    void Connect();
    void OnItemClick(QAction* sender);
    void OnDisconnectClick();
    /// The search found the controller on the current port: its entry is checked and saved.
    void OnPortFound();

    void SaveSettings(TCustomIniFile& ini);
    void LoadSettings(TCustomIniFile& ini);

    [[nodiscard]] const TEntries& GetEntries() const { return entries_; }
    [[nodiscard]] const TPortMenuItem& GetSavedPort() const { return savedPort_; }
    [[nodiscard]] const QTimer& GetRefreshTimer() const { return *refreshTimer_; }

private:
    [[nodiscard]] bool IsAutoSearch() const;
    [[nodiscard]] TEntries ListPorts() const;
    void UncheckAll();

    /// Receiver of the menu's signals: they end with this object.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QTimer> refreshTimer_;
    TEntries entries_;
    TPortMenuItem savedPort_;
    bool autoSearch_ = true;
    QPointer<QAction> autoSearchItem_;
    QPointer<QMenu> portMenu_;
    TSettingsRegistration<TGuiPortMenu> settings_;
};
