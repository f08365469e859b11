#pragma once

// Generation-2 models for tests: a creator that hands each model a scripted controller logic,
// a clock that moves whenever it is read (so blocking waits reach their deadlines without a
// test sleeping), and short lookups of the model's objects.

#include "Clock.h"
#include "FakeKontrolerVark_v2.h"
#include "InMemoryPort.h"
#include "SimulatedVarkV2.h"
#include "TAKontrolerVark_v2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVark_v2.h"
#include "TVirtualVarkHardParameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// While alive, every model initialised creates a FakeKontrolerVark_v2; `logic` is the last one.
class FakeLogicCreator {
public:
    FakeLogicCreator() {
        SetKontrolerVark_v2Creator([this] {
            auto created = std::make_unique<FakeKontrolerVark_v2>();
            logic = created.get();
            return std::unique_ptr<TAKontrolerVark_v2>(std::move(created));
        });
    }
    ~FakeLogicCreator() { SetKontrolerVark_v2Creator({}); }
    FakeLogicCreator(const FakeLogicCreator&) = delete;
    FakeLogicCreator& operator=(const FakeLogicCreator&) = delete;

    FakeKontrolerVark_v2* logic = nullptr;
};

// Moves one millisecond each time it is read; installed while alive.
class SteppingClock final : public TClock {
public:
    SteppingClock() { SetClock(this); }
    ~SteppingClock() override { SetClock(nullptr); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

    [[nodiscard]] TMillis NowMs() const override { return ++now_; }

private:
    mutable TMillis now_ = 1'000'000;
};

// The model's object of a number as the asked face; fails the test when it has none.
template <class T> T& Object(const TVark_v2& model, int number) {
    auto* object = dynamic_cast<T*>(model.GetParamObject(number));
    if (object == nullptr) {
        throw std::runtime_error("no object of that kind under " + std::to_string(number));
    }
    return *object;
}

inline TAVirtualVarkScalarParam& Scalar(const TVark_v2& model, int number) {
    return Object<TAVirtualVarkScalarParam>(model, number);
}

inline TVirtualVarkHardParameter& Hard(const TVark_v2& model, int number) {
    return Object<TVirtualVarkHardParameter>(model, number);
}

// A connected model on the in-memory port, answered by the simulated controller, with a
// scripted logic and a clock that moves whenever it is read.
class V2SimulatedLink : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port->Open());
        port->SetResponder(sim.Responder());
        model = std::make_unique<TVark_v2>(port, "");
        model->Initialize(nullptr);
        ASSERT_FALSE(model->Connect());
        ASSERT_NE(creator.logic, nullptr);
    }
    [[nodiscard]] FakeKontrolerVark_v2& Logic() const { return *creator.logic; }
    [[nodiscard]] const std::vector<TBytes>& Wire() const { return port->WrittenFrames(); }

    SteppingClock clock;
    FakeLogicCreator creator;
    SimulatedVarkV2 sim;
    std::shared_ptr<InMemoryPort> port = std::make_shared<InMemoryPort>();
    std::unique_ptr<TVark_v2> model;
};
