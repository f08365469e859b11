/*
 * Runs one recognition on one port for each `Start`, either from the timer or by a direct call of
 * `Probe`. The enabled timer doubles as the mark that a probe is armed.
 */
#include "TPortAutoSearch.h"

#include "TImprovedVCLTimer.h"
#include "TInicjalizatorWersji.h"
#include "TVark_v2.h"
#include "TVirtualVarkCommPort.h"

#include <utility>

TPortAutoSearch::TPortAutoSearch(TInicjalizatorWersji* initialiser)
    : initialiser_(initialiser), timer_(std::make_unique<TImprovedVCLTimer>()) {
    timer_->SetEnabled(false);
    timer_->SetInterval(1);
    timer_->OnTimer = [this](void*) { Probe(); };
}

TPortAutoSearch::~TPortAutoSearch() {
    timer_->SetEnabled(false);
    timer_->OnTimer = nullptr;
}

void TPortAutoSearch::Start(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile) {
    aborted_ = false;
    found_ = false;
    done_ = false;
    port_ = std::move(port);
    languageFile_ = languageFile;
    timer_->SetEnabled(true);
}

void TPortAutoSearch::Probe() {
    if (!timer_->GetEnabled()) {
        return;
    }
    // Disarmed before the recognition, which lets events run: a further tick would otherwise start
    // a second probe inside this one.
    timer_->SetEnabled(false);
    initialiser_->SetLanguageFile(languageFile_);
    result_.reset();
    result_ = initialiser_->Recognise(port_);
    done_ = true;

    // An abort during the recognition counts as not found, whatever was recognised by then.
    found_ = !initialiser_->IsAbortRequested() && !initialiser_->IsOffline() &&
             (initialiser_->IsVersionTooNew() || initialiser_->IsUnsupportedProtocol() ||
              initialiser_->IsRecognised() || initialiser_->IsBootloaderFound());
    ReleasePort(!found_);
}

void TPortAutoSearch::Abort() {
    aborted_ = true;
    initialiser_->RequestAbort();
    ReleasePort(true);
    timer_->SetEnabled(false);
}

void TPortAutoSearch::ReleasePort(bool closing) {
    // A second call does nothing, as when `Abort` has released the port before `Probe` gets here.
    if (port_ && closing) {
        (void)port_->Close();
    }
    port_.reset();
}
