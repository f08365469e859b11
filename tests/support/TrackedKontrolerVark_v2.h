#pragma once

// A recording controller logic (FakeKontrolerVark_v2) that keeps the model it was attached to,
// opens the model's write gate when writing is allowed, and tells a registry while it lives,
// so that a test can see which models were built and which of them are gone.

#include "FakeKontrolerVark_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TrackedKontrolerVark_v2 : public FakeKontrolerVark_v2 {
public:
    using TRegistry = std::vector<TrackedKontrolerVark_v2*>;

    explicit TrackedKontrolerVark_v2(TRegistry& alive) : alive_(alive) { alive_.push_back(this); }
    ~TrackedKontrolerVark_v2() override {
        alive_.erase(std::remove(alive_.begin(), alive_.end(), this), alive_.end());
    }
    TrackedKontrolerVark_v2(const TrackedKontrolerVark_v2&) = delete;
    TrackedKontrolerVark_v2& operator=(const TrackedKontrolerVark_v2&) = delete;

    void AttachModel(TVark_v2* attached, TInicjalizatorWersji* initialiser) override {
        FakeKontrolerVark_v2::AttachModel(attached, initialiser);
        model = attached;
        hadPort = attached != nullptr && attached->GetPort() != nullptr;
    }
    void AllowWriting() override {
        FakeKontrolerVark_v2::AllowWriting();
        if (model != nullptr) {
            model->GetMainQueue().SetRefuseResult();
        }
    }
    void AfterConnect() override {
        FakeKontrolerVark_v2::AfterConnect();
        if (onAfterConnect) {
            onAfterConnect();
        }
    }

    TVark_v2* model = nullptr;
    /// The model it was attached to had a port: a model meant to talk to a controller.
    bool hadPort = false;
    std::function<void()> onAfterConnect;

private:
    TRegistry& alive_;
};

// While alive, every model initialised gets a TrackedKontrolerVark_v2 listed in `alive`.
class TrackedLogicCreator {
public:
    TrackedLogicCreator() {
        SetKontrolerVark_v2Creator([this] {
            ++created;
            return std::unique_ptr<TAKontrolerVark_v2>(std::make_unique<TrackedKontrolerVark_v2>(alive));
        });
    }
    ~TrackedLogicCreator() { SetKontrolerVark_v2Creator({}); }
    TrackedLogicCreator(const TrackedLogicCreator&) = delete;
    TrackedLogicCreator& operator=(const TrackedLogicCreator&) = delete;

    /// The logics of models that were built for a port and still live.
    [[nodiscard]] int AliveWithPort() const {
        return static_cast<int>(std::count_if(alive.begin(), alive.end(),
                                              [](const TrackedKontrolerVark_v2* l) { return l->hadPort; }));
    }

    TrackedKontrolerVark_v2::TRegistry alive;
    int created = 0;
};

/// The tracked logic of a model; none when the model has another or none.
inline TrackedKontrolerVark_v2* TrackedLogicOf(const TVark_v2& model) {
    return dynamic_cast<TrackedKontrolerVark_v2*>(model.GetControllerLogic());
}
