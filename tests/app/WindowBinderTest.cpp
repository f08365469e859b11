// The window binder's table: which model each of the program's windows shows, and why, through
// the live model's bindings, an oscilloscope recording and a recorder file shown and left, a
// change of language, a loaded settings file and another controller; and which windows redraw
// when a shown recording's cursor moves.

#include "TBindReason.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerAplikacjiMarkiOgolny.h"
#include "TModelFactoryTable.h"
#include "TOscyloskopCore.h"
#include "TProgramWindow.h"
#include "TVark_v10.h"
#include "TWindowBinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/// What a window shows while a recording is shown, as the test expects it of the binder.
enum class TKind {
    /// The live model always; recordings pass it by.
    Live,
    /// The recording's model while one is shown, the live model otherwise.
    Recording,
    /// The recording's model while one is shown, no model otherwise.
    RecordingOnly,
    /// A recorder file's own model while one is shown, the live model otherwise.
    RecorderFile,
    /// The live model always, bound again whenever a recording is shown or left.
    Beside,
};

const std::map<std::string, TKind>& RecordingKinds() {
    static const std::map<std::string, TKind> kinds = {
        {"TFormAutoAdaptacja", TKind::Recording},      {"TFormOscyloskopSearch", TKind::RecordingOnly},
        {"TFrameOscyloskop", TKind::RecorderFile},     {"TFrameWskazniki", TKind::Recording},
        {"TFrameWskaznikiCzasuWtr", TKind::Recording}, {"TFrameWykresMap", TKind::Beside},
    };
    return kinds;
}

TKind KindOf(const std::string& name) {
    const auto found = RecordingKinds().find(name);
    return found != RecordingKinds().end() ? found->second : TKind::Live;
}

/// The model a binding hands over.
enum class TModel { None, Live, Other, Shown };

struct TBinding {
    TModel model;
    TBindReason reason;
    friend bool operator==(const TBinding&, const TBinding&) = default;
};

std::ostream& operator<<(std::ostream& out, const TBinding& binding) {
    const char* models[] = {"no model", "the live model", "another controller's", "the shown recording's"};
    const char* reasons[] = {"Controller", "Recording", "SameModel", "SettingsLoaded"};
    return out << models[static_cast<int>(binding.model)] << " for "
               << reasons[static_cast<int>(binding.reason)];
}

/// A program window: it keeps the bindings it got and counts its redraws.
class RecordedWindow final : public TProgramWindow {
public:
    explicit RecordedWindow(std::string name) : name_(std::move(name)) { RegisterProgramWindow(name_, this); }
    ~RecordedWindow() override { UnregisterProgramWindow(name_, this); }
    RecordedWindow(const RecordedWindow&) = delete;
    RecordedWindow& operator=(const RecordedWindow&) = delete;

    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) override {
        bindings.push_back({model, reason});
    }
    void Process() override { ++redraws; }

    std::vector<std::pair<std::shared_ptr<TAVirtualVark>, TBindReason>> bindings;
    int redraws = 0;

private:
    std::string name_;
};

class WindowBinderTable : public ::testing::Test {
protected:
    void SetUp() override {
        InstallLogicCreators();
        live->Initialize(nullptr);
        other->Initialize(nullptr);
        view->SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
        ASSERT_TRUE(view->Bind(live));
        for (const std::string& name : TKontrolerAplikacjiMarkiOgolny::BindOrder()) {
            windows[name] = std::make_unique<RecordedWindow>(name);
        }
        binder.FollowRecordings(view);
    }
    void Bind(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) {
        std::vector<std::string> failures;
        binder.Bind(TKontrolerAplikacjiMarkiOgolny::BindOrder(), model, reason, failures);
        EXPECT_TRUE(failures.empty());
    }
    [[nodiscard]] TModel ModelOf(const std::shared_ptr<TAVirtualVark>& model) const {
        if (!model) {
            return TModel::None;
        }
        if (model == live) {
            return TModel::Live;
        }
        if (model == other) {
            return TModel::Other;
        }
        return model == view->GetFileModel() ? TModel::Shown : TModel::None;
    }

    TInicjalizatorWersji initialiser;
    std::shared_ptr<TVark_v10> live = std::make_shared<TVark_v10>(nullptr, "");
    std::shared_ptr<TVark_v10> other = std::make_shared<TVark_v10>(nullptr, "");
    std::shared_ptr<TOscyloskopCore> view = std::make_shared<TOscyloskopCore>();
    std::map<std::string, std::unique_ptr<RecordedWindow>> windows;
    TWindowBinder binder{[](const std::string& failure) { ADD_FAILURE() << failure; }};
};

std::string Fixture(const char* name) {
    return std::string(ZEMO_SOURCE_DIR) + "/tests/oscilloscope/fixtures/" + name;
}

TEST_F(WindowBinderTable, EveryWindowShowsWhatTheTableSaysForEveryReason) {
    using R = TBindReason;
    using M = TModel;
    using B = std::optional<TBinding>;
    const B none;
    struct TStep {
        const char* what;
        std::function<void()> act;
        // Per kind: Live, Recording, RecordingOnly, RecorderFile, Beside.
        std::array<B, 5> bound;
        /// The kinds that redraw with the step.
        std::vector<TKind> redrawn = {};
    };
    const std::vector<TStep> steps = {
        {"the live model bound",
         [&] { Bind(live, R::Controller); },
         {B{{M::Live, R::Controller}}, B{{M::Live, R::Controller}}, B{{M::None, R::Controller}},
          B{{M::Live, R::Controller}}, B{{M::Live, R::Controller}}}},
        {"an oscilloscope recording shown",
         [&] { ASSERT_TRUE(view->OpenFile(Fixture("v2_one_record.osc"))); },
         {none, B{{M::Shown, R::Recording}}, B{{M::Shown, R::Recording}}, none, B{{M::Live, R::Recording}}}},
        {"its cursor moved",
         [&] { view->ShowValuesAt(0.0); },
         {none, none, none, none, none},
         {TKind::Recording}},
        {"a change of language",
         [&] { Bind(live, R::SameModel); },
         {B{{M::Live, R::SameModel}}, B{{M::Shown, R::SameModel}}, B{{M::Shown, R::SameModel}},
          B{{M::Live, R::SameModel}}, B{{M::Live, R::SameModel}}}},
        {"a settings file loaded",
         [&] { Bind(live, R::SettingsLoaded); },
         {B{{M::Live, R::SettingsLoaded}}, B{{M::Shown, R::SameModel}}, B{{M::Shown, R::SameModel}},
          B{{M::Live, R::SettingsLoaded}}, B{{M::Live, R::SettingsLoaded}}}},
        {"another controller",
         [&] { Bind(other, R::Controller); },
         {B{{M::Other, R::Controller}}, B{{M::Shown, R::SameModel}}, B{{M::Shown, R::SameModel}},
          B{{M::Other, R::Controller}}, B{{M::Other, R::Controller}}}},
        // The cursor's last values are drawn before the windows leave the recording.
        {"the recording left",
         [&] { view->CloseFile(); },
         {none, B{{M::Other, R::Recording}}, B{{M::None, R::Recording}}, none, B{{M::Other, R::Recording}}},
         {TKind::Recording}},
        {"its cursor, left, moved", [&] { view->ShowValuesAt(0.0); }, {none, none, none, none, none}},
        {"a recorder file shown",
         [&] { ASSERT_TRUE(view->OpenFile(Fixture("recorder_gen7.rej"))); },
         {none, B{{M::Shown, R::Recording}}, B{{M::Shown, R::Recording}}, B{{M::Shown, R::Recording}},
          B{{M::Other, R::Recording}}}},
        {"a change of language over it",
         [&] { Bind(other, R::SameModel); },
         {B{{M::Other, R::SameModel}}, B{{M::Shown, R::SameModel}}, B{{M::Shown, R::SameModel}},
          B{{M::Shown, R::SameModel}}, B{{M::Other, R::SameModel}}}},
        {"the recorder file left",
         [&] { view->CloseFile(); },
         {none, B{{M::Other, R::Recording}}, B{{M::None, R::Recording}}, B{{M::Other, R::Recording}},
          B{{M::Other, R::Recording}}},
         {TKind::Recording}},
    };
    for (const std::string& name : TWindowBinder::RecordingWindows()) {
        EXPECT_TRUE(windows.count(name) == 1) << name << " is one of the program's windows";
    }
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        for (auto& [name, window] : windows) {
            window->bindings.clear();
            window->redraws = 0;
        }
        ASSERT_NO_FATAL_FAILURE(step.act());
        for (const auto& [name, window] : windows) {
            const TKind kind = KindOf(name);
            const B& expected = step.bound[static_cast<std::size_t>(kind)];
            ASSERT_LE(window->bindings.size(), 1u) << name << " is bound once";
            B got;
            if (!window->bindings.empty()) {
                got = TBinding{ModelOf(window->bindings[0].first), window->bindings[0].second};
            }
            EXPECT_EQ(got, expected) << name;
            const bool redraws =
                std::find(step.redrawn.begin(), step.redrawn.end(), kind) != step.redrawn.end();
            EXPECT_EQ(window->redraws > 0, redraws) << name;
        }
    }
}

} // namespace
