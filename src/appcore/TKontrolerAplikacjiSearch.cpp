/*
 * Walks the FTDI converters and then the serial ports, twice over, probing each until a controller
 * is found or the search is aborted. SearchPorts selects and names the port; ProbeCurrentPort
 * tries it and turns the outcome into the next state of the tick. Processing is suspended during
 * the walk, so the ways out resume it: a found or aborted probe does so itself, an exhausted
 * search after its message.
 */
#include "TKontrolerAplikacji.h"

#include "ApplicationMessages.h"
#include "TCommPort_FTDI.h"
#include "TCommPort_RS232.h"
#include "TInicjalizatorWersji.h"
#include "TPortAutoSearch.h"
#include "Translate.h"

#include <string>
#include <vector>

namespace {

constexpr int kSearchPasses = 2;

} // namespace

// Needs portSearch_ to exist already. Found and Aborted set the state and resume processing here,
// so the caller only has to finish; NotFound changes neither, and the walk can go on.
TKontrolerAplikacji::TProbeEnd TKontrolerAplikacji::ProbeCurrentPort() {
    portSearch_->Start(currentPort_, languageFile_);
    portSearch_->Probe();
    if (portSearch_->IsAborted()) {
        state_ = kStateDisconnect;
        OnDisconnected.Fire(nullptr);
        ResumeProcessing();
        return TProbeEnd::Aborted;
    }
    // Only the first failure is kept for the closing message: when a second port fails to open
    // too, the optional is already filled and stays as it was.
    if (!portSearch_->IsFound() && !searchOpenFailure_ && initialiser_->IsOffline() && currentPort_) {
        searchOpenFailure_ =
            TPortOpenFailure{CurrentPortName(), currentPort_->GetLastErrorText(), currentPort_ == ftdiPort_};
    }
    if (portSearch_->IsFound()) {
        OnPortFound.Fire(nullptr);
        // The model is taken and reported by the next tick.
        state_ = kStateIdentify;
        ResumeProcessing();
        return TProbeEnd::Found;
    }
    return TProbeEnd::NotFound;
}

std::string TKontrolerAplikacji::CurrentPortName() const {
    if (currentPort_ == ftdiPort_) {
        // A converter listed without its serial number goes by its label.
        const std::string serialNumber = ftdiPort_->GetDeviceIdentifier();
        return serialNumber.empty() ? ftdiPort_->GetDeviceLabel() : serialNumber;
    }
    return currentPort_ == rs232Port_ ? rs232Port_->GetPortName() : std::string();
}

void TKontrolerAplikacji::SearchPorts() {
    SuspendProcessing();
    searchOpenFailure_.reset();
    OnConnecting.Fire(nullptr);
    portSearch_ = std::make_shared<TPortAutoSearch>(initialiser_.get());

    // A search that fails on its way still ends: processing comes back and the windows that
    // follow the search hear that it is over.
    bool started = false;
    bool ended = false;
    struct TSearchEnd {
        TKontrolerAplikacji& app;
        const bool& started;
        const bool& ended;
        ~TSearchEnd() {
            if (ended) {
                return;
            }
            // Runs while a failure unwinds: nothing may escape from here.
            try {
                app.ResumeProcessing();
                if (started) {
                    app.OnPortSearchFinished.Fire(nullptr);
                }
            } catch (...) {
            }
        }
    } searchEnd{*this, started, ended};

    if (tryCurrentPortFirst_) {
        tryCurrentPortFirst_ = false;
        // This probe runs before the search is announced, so its success or abort fires no
        // finished event.
        if (ProbeCurrentPort() != TProbeEnd::NotFound) {
            ended = true;
            return;
        }
    }
    OnPortSearchStarted.Fire(nullptr);
    started = true;
    const auto finish = [this, &ended] {
        OnPortProbing.Fire(nullptr);
        // Set before the event, so that a handler that throws does not make searchEnd fire the
        // same event again.
        ended = true;
        OnPortSearchFinished.Fire(nullptr);
    };
    const auto probe = [this, &finish](const std::string& name) {
        probedPortName_ = name;
        OnPortProbing.Fire(nullptr);
        if (ProbeCurrentPort() == TProbeEnd::NotFound) {
            return false;
        }
        finish();
        return true;
    };

    for (int pass = 0; pass < kSearchPasses; ++pass) {
        (void)ftdiPort_->Close();
        std::vector<std::string> serialNumbers;
        std::vector<std::string> descriptions;
        std::vector<std::string> labels;
        ftdiPort_->GetDeviceList(serialNumbers, descriptions, labels);
        // Stops at the shorter list: with three labels and two serial numbers, two converters are
        // probed.
        for (std::size_t i = 0; i < labels.size() && i < serialNumbers.size(); ++i) {
            SelectFTDIPort();
            ftdiPort_->SetDeviceIdentifier(serialNumbers[i]);
            if (probe(labels[i])) {
                return;
            }
        }
        for (const std::string& name : rs232Port_->RefreshPortList()) {
            SelectRS232Port();
            rs232Port_->SetPortName(name);
            if (probe(name)) {
                return;
            }
        }
    }

    OnDisconnected.Fire(nullptr);
    // Set before the message box, which lets events run: a connect request made while it is open
    // then keeps its state instead of being overwritten.
    state_ = kStateNormal;
    std::string message = ::Translate("801");
    if (searchOpenFailure_) {
        message += "\n" + PortOpenFailureText(
                              *searchOpenFailure_, ::Translate("801_PortFailed"),
                              ::Translate(PermissionHintKey(searchOpenFailure_->usbConverter)), ::Translate);
    }
    ShowApplicationText(TDialogBox::Warning, message);
    OnPortProbing.Fire(nullptr);
    ended = true;
    OnPortSearchFinished.Fire(nullptr);
    ResumeProcessing();
}
