#pragma once

// The map-chart frame of a test: texts shown as their keys in brackets, boxes recorded, and
// the frame bound to the model.

#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TFrameWykresMap.h"
#include "Translate.h"

#include <memory>

struct MapChartFrameOpening {
    void Open(const std::shared_ptr<TAVirtualVark>& model) {
        SetTranslateHook([](const std::string& key) { return "[" + key + "]"; });
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        frame = std::make_unique<TFrameWykresMap>(nullptr);
        frame->resize(800, 600);
        frame->SetVirtualVark(model);
    }
    void Close() {
        frame.reset();
        SetDialogBox(nullptr);
        SetTranslateHook({});
    }

    RecordingDialogPresenter* presenter = nullptr;
    std::unique_ptr<TFrameWykresMap> frame;
};
