#pragma once

// A dialog of the parameter views on a connected generation-2 model that the simulated
// controller answers, a recording presenter behind the program's dialog box, and the
// application's tick: the window refreshes, then the model runs.

#include "../controls/BoundControlsRig.h"
#include "MessageBoxFlags.h"
#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"

#include <memory>

template <class TForm> class DialogRig : public BoundControls {
protected:
    void SetUp() override {
        BoundControls::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        form = std::make_unique<TForm>(nullptr);
        form->SetVirtualVark(Shared());
        Refresh();
    }
    void TearDown() override {
        form.reset();
        SetDialogBox(nullptr);
    }

    // The fixture's model, shared without being freed by the share.
    [[nodiscard]] std::shared_ptr<TAVirtualVark> Shared() const {
        return {std::shared_ptr<void>(), model.get()};
    }
    // Ticks of the application until the model has nothing left to send; the window
    // refreshes before each, and once more at the end.
    void Refresh() {
        RefreshWith([this] { form->Process(); });
    }
    // The same with the program's periodic refresh, which leaves out a window resting unseen.
    void ProgramRefresh() {
        RefreshWith([this] { form->ProcessLeavingUnseenControls(); });
    }
    template <class TRefresh> void RefreshWith(TRefresh refresh) {
        for (int i = 0; i < 500 && (model->GetMainQueue().HasPendingPackets() ||
                                    model->GetSecondQueue().HasPendingPackets());
             ++i) {
            refresh();
            Tick();
        }
        refresh();
        Tick();
        refresh();
    }
    // The controller's settings image read again, the window refreshed meanwhile.
    void ReadSettingsLive() {
        (void)model->GetSettingsReadPacket()->Enqueue();
        Refresh();
    }

    RecordingDialogPresenter* presenter = nullptr;
    std::unique_ptr<TForm> form;
};
