/*
 * Turns the application controller's connection events into a colour and a text, and panel clicks
 * into requests. Every state passes through Show, which records it in state_; a bind replays that
 * state so its text is translated anew.
 */
#include "TGuiStatusPolaczenia.h"

#include "TAVirtualVark.h"
#include "TIlxVarkPanel.h"
#include "TKontrolerAplikacji.h"
#include "Translate.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcConnection, "zemo.connection")

} // namespace

TGuiStatusPolaczenia::TGuiStatusPolaczenia()
    : normalColour_(clBtnFace()), application_(GetKontrolerAplikacji()) {
    if (application_ != nullptr) {
        application_->OnConnecting.AddSimple(this, &TGuiStatusPolaczenia::ShowConnecting);
        // A connection in update mode looks the same as an ordinary one.
        application_->OnUpdateModeConnected.AddSimple(this, &TGuiStatusPolaczenia::ShowConnected);
        application_->OnConnected.AddSimple(this, &TGuiStatusPolaczenia::ShowConnected);
        application_->OnDisconnected.AddSimple(this, &TGuiStatusPolaczenia::ShowDisconnected);
    }
}

TGuiStatusPolaczenia::~TGuiStatusPolaczenia() {
    // The stored pointer may outlive its controller, so it is used only while it is still the
    // program's current one.
    if (application_ != nullptr && application_ == GetKontrolerAplikacji()) {
        application_->OnConnecting.RemoveSimple(this, &TGuiStatusPolaczenia::ShowConnecting);
        application_->OnUpdateModeConnected.RemoveSimple(this, &TGuiStatusPolaczenia::ShowConnected);
        application_->OnConnected.RemoveSimple(this, &TGuiStatusPolaczenia::ShowConnected);
        application_->OnDisconnected.RemoveSimple(this, &TGuiStatusPolaczenia::ShowDisconnected);
    }
}

void TGuiStatusPolaczenia::SetPanels(TIlxVarkPanel* colourPanel, TIlxVarkPanel* textPanel) {
    colourTarget_.SetControl(colourPanel);
    textTarget_.SetControl(textPanel);
    const auto click = [this](QObject* /*sender*/) { OnPanelClick(); };
    colourTarget_.SetOnClick(click);
    // One panel may serve for both colour and text; its click handler is then set only once.
    if (textPanel != colourPanel) {
        textTarget_.SetOnClick(click);
    }
    // Set directly and not through Show, so the text stays empty and nothing is logged until the
    // first event or bind.
    textTarget_.SetText({});
    colourTarget_.SetColor(Qt::red);
}

void TGuiStatusPolaczenia::Show(int state, const char* key, const QColor& colour) {
    state_ = state;
    const std::string text = Translate(key);
    textTarget_.SetText(text);
    colourTarget_.SetColor(colour);
    if (QWidget* panel = colourTarget_.GetControl()) {
        // repaint() draws at once, where update() would wait for the event loop, so the new colour
        // is visible even if connecting keeps the program busy.
        panel->repaint();
    }
    qCInfo(lcConnection, "%s %s", key, text.c_str());
}

void TGuiStatusPolaczenia::ShowDisconnected() {
    Show(kDisconnected, "700_2", Qt::red);
}

void TGuiStatusPolaczenia::ShowConnecting() {
    Show(kConnecting, "700_3", Qt::yellow);
}

void TGuiStatusPolaczenia::ShowConnected() {
    Show(kConnected, "700_1", normalColour_);
}

void TGuiStatusPolaczenia::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    model_ = std::move(model);
    switch (state_) {
    case kConnecting:
        ShowConnecting();
        break;
    case kConnected:
        ShowConnected();
        break;
    default:
        ShowDisconnected();
        break;
    }
}

void TGuiStatusPolaczenia::OnPanelClick() {
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    // Tested first, so a click while a connection is being made neither breaks it off nor asks for
    // another.
    if (application != nullptr && application->IsConnecting()) {
        return;
    }
    // A connected model ends the click here even without a controller; it never falls through to a
    // connect request.
    if (model_ && model_->IsConnected()) {
        if (application != nullptr) {
            application->Disconnect();
        }
        return;
    }
    // Calling an empty std::function throws, and the request stays empty until SetConnectRequest
    // is called.
    if (connectRequest_) {
        connectRequest_();
    }
}
