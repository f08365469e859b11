#pragma once

// The indicators column (with the injection-time frame in its place) on a connected model
// that the simulated controller answers, the oscilloscope's logic that records what it is
// told, a scripted colour dialog, and the application's tick: the windows refresh, then the
// model runs. Texts translate to "T" and the key.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "ScriptedChoicePresenter.h"
#include "TFrameWskazniki.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TGuiOscyloskop.h"
#include "TIlxVarkLabelValue.h"
#include "Translate.h"

#include <QFrame>

#include <gtest/gtest.h>

#include <memory>

template <class TConnected> class IndicatorsOn : public TConnected {
protected:
    void SetUp() override {
        TConnected::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        this->Logic().AllowWriting();
        this->RunUntilIdle();
        this->port->ClearLog();
        SetTranslateHook([](const std::string& key) { return "T" + key; });
        frame = std::make_unique<TFrameWskazniki>(nullptr);
        times = new TFrameWskaznikiCzasuWtr(frame->PanelCzasWtr);
        // As the main window hands the column the injection times' controls, and both the
        // program's oscilloscope.
        times->HandControlsTo(frame->GetGuiLogic());
        frame->SetOscilloscope([this] { return oscilloscope; });
        times->SetOscilloscope([this] { return oscilloscope; });
        auto owned = std::make_unique<ScriptedChoicePresenter>();
        chooser = owned.get();
        frame->GetGuiLogic().SetColorChooser(std::move(owned));
        Bind(Shared());
        Refresh();
    }
    void TearDown() override {
        frame.reset();
        SetTranslateHook({});
    }

    // The fixture's model, shared without being freed by the share.
    [[nodiscard]] std::shared_ptr<TAVirtualVark> Shared() const {
        return {std::shared_ptr<void>(), this->model.get()};
    }
    // The program binds both frames, as it binds every window.
    void Bind(const std::shared_ptr<TAVirtualVark>& bound, TBindReason reason = TBindReason::Controller) {
        frame->SetVirtualVark(bound, reason);
        times->SetVirtualVark(bound, reason);
    }
    void ProcessWindows() {
        frame->Process();
        times->Process();
    }
    // Ticks of the application until the model has nothing left to send; the windows
    // refresh before each, and once more at the end.
    void Refresh() {
        for (int i = 0; i < 500 && (this->model->GetMainQueue().HasPendingPackets() ||
                                    this->model->GetSecondQueue().HasPendingPackets());
             ++i) {
            ProcessWindows();
            this->Tick();
        }
        ProcessWindows();
        this->Tick();
        ProcessWindows();
    }
    // The controller's live block with these bytes, read and shown: live values are shown at
    // their pace, by the next beat at the latest.
    void Live(std::size_t offset, const TBytes& bytes) {
        this->sim.SetLiveBytes(offset, bytes);
        ASSERT_TRUE(this->model->RequestLiveData());
        Refresh();
        this->clock.Advance(kLivePaceMs);
        ProcessWindows();
    }
    void ReadSettingsLive() {
        (void)this->model->GetSettingsReadPacket()->Enqueue();
        Refresh();
    }
    [[nodiscard]] TGuiWskazniki& Gui() const { return frame->GetGuiLogic(); }

    std::shared_ptr<TGuiOscyloskop> oscilloscope = std::make_shared<TGuiOscyloskop>();
    std::unique_ptr<TFrameWskazniki> frame;
    TFrameWskaznikiCzasuWtr* times = nullptr; // a child of the indicators frame
    ScriptedChoicePresenter* chooser = nullptr;
};

using Indicators = IndicatorsOn<ConnectedV2>;
