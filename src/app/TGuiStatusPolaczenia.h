#pragma once

#include "TVCLControlWrapper.h"

#include <QColor>

#include <functional>
#include <memory>
#include <string>

class TAVirtualVark;
class TIlxVarkPanel;
class TKontrolerAplikacji;

/// The connection panel of the status bar: disconnected (red, "700_2"), connecting (yellow,
/// "700_3") or connected (normal colour, "700_1"), following the application controller's
/// connection events. A click disconnects while connected and otherwise asks to connect,
/// except while a connection is being made. Each state it shows is also logged, under the
/// category "zemo.connection", with its key.
class TGuiStatusPolaczenia {
public:
    enum TState : int { kDisconnected = 0, kConnecting = 1, kConnected = 2 };

    /// Subscribes to the events of the program's application controller, when there is one.
    TGuiStatusPolaczenia();
    virtual ~TGuiStatusPolaczenia();
    TGuiStatusPolaczenia(const TGuiStatusPolaczenia&) = delete;
    TGuiStatusPolaczenia& operator=(const TGuiStatusPolaczenia&) = delete;

    /// The panel that shows the state's colour and the one that shows its text; clicks on
    /// either are the panel's click. Both start empty and red.
    void SetPanels(TIlxVarkPanel* colourPanel, TIlxVarkPanel* textPanel);
    /// What a click does while not connected: the port menu's connect.
    void SetConnectRequest(std::function<void()> request) { connectRequest_ = std::move(request); }

    void ShowDisconnected();
    void ShowConnecting();
    void ShowConnected();
    /// Keeps the model and shows the current state again, in the current language.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model);
    void OnPanelClick();

    [[nodiscard]] int GetState() const { return state_; }

private:
    void Show(int state, const char* key, const QColor& colour);

    TVCLControlWrapper colourTarget_;
    TVCLControlWrapper textTarget_;
    std::shared_ptr<TAVirtualVark> model_;
    QColor normalColour_;
    int state_ = kDisconnected;
    TKontrolerAplikacji* application_ = nullptr;
    std::function<void()> connectRequest_;
};
