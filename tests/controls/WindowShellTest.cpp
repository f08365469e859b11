// The window shell: bind runs the source, the window's own work and the logic in that order,
// refresh the source and then the logic; the logic object of a class is the newest window's;
// a window that keeps the model keeps it alive.

#include "BoundControlsRig.h"
#include "TGuiLogic.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TVarkWindowShell.h"

#include <string>
#include <vector>

namespace {

using namespace bound;

std::vector<std::string> calls;

class TGuiSample : public TGuiLogic {
public:
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override {
        calls.push_back(model ? "logic bind" : "logic bind to nothing");
        TGuiLogic::SetVirtualVark(std::move(model));
    }
    void Process() override { calls.push_back("logic refresh"); }
    [[nodiscard]] const std::shared_ptr<TAVirtualVark>& Model() const { return model_; }
};

class TFrameSample : public TVarkWindowShell {
public:
    explicit TFrameSample(bool keepsModel) {
        SetKeepsModel(keepsModel);
        GuiLogicOf<TGuiSample>() = std::make_shared<TGuiSample>();
        combo = Attach(new TIlxVarkComboBox_2wer(this));
        combo->SetParameterNumber(kInjectorType);
        combo->vvOnValuesRefresh = [](QObject*) { calls.push_back("control"); };
    }
    TIlxVarkComboBox_2wer* combo;

protected:
    [[nodiscard]] TGuiLogic* GetLogic() const override { return GuiLogicOf<TGuiSample>().get(); }
    void BindWindow(const std::shared_ptr<TAVirtualVark>&) override { calls.push_back("window bind"); }
    void ProcessWindow() override { calls.push_back("window refresh"); }
};

// The model owned by the fixture, shared without being freed by the share.
std::shared_ptr<TAVirtualVark> Shared(TVark_v2& model) {
    return {std::shared_ptr<void>(), &model};
}

TEST_F(BoundControls, BindAndRefreshRunSourceWindowAndLogicInOrder) {
    TFrameSample frame(false);
    calls.clear();
    frame.SetVirtualVark(Shared(*model));
    EXPECT_EQ(calls, (std::vector<std::string>{"control", "window bind", "logic bind"}));

    model->RefreshAllParams();
    calls.clear();
    frame.Process();
    EXPECT_EQ(calls, (std::vector<std::string>{"control", "logic refresh", "window refresh"}));

    calls.clear();
    frame.SetVirtualVark(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"control", "window bind", "logic bind to nothing"}));
    EXPECT_FALSE(frame.combo->IsBound());
}

TEST_F(BoundControls, TheNewestWindowOwnsTheLogicAndAKeptModelStaysAlive) {
    TFrameSample first(true);
    const std::weak_ptr<TGuiSample> firstLogic = GuiLogicOf<TGuiSample>();
    TFrameSample second(false);
    EXPECT_TRUE(firstLogic.expired());
    ASSERT_NE(GuiLogicOf<TGuiSample>(), nullptr);

    auto offline = std::make_shared<TVark_v2>(nullptr, "");
    offline->Initialize(nullptr);
    const std::weak_ptr<TAVirtualVark> watch = offline;
    first.SetVirtualVark(offline);
    GuiLogicOf<TGuiSample>()->SetVirtualVark(nullptr);
    offline.reset();
    EXPECT_FALSE(watch.expired()) << "the window that keeps the model";
    first.SetVirtualVark(nullptr);
    EXPECT_TRUE(watch.expired());
    GuiLogicOf<TGuiSample>().reset();
}

} // namespace
