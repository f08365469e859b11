#include "TGuiAktualizacjaAdapteraOBD.h"

#include "TProgramWindowShell.h"

void TGuiAktualizacjaAdapteraOBD::SetWindow(TProgramWindowShell* window) {
    shell_ = window;
    window_ = window;
}

void TGuiAktualizacjaAdapteraOBD::ShowWindow() {
    if (!window_.isNull() && !window_->isVisible()) {
        (void)shell_->ShowModal();
    }
}
