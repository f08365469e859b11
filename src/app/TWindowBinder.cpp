#include "TWindowBinder.h"

#include "TOscyloskopCore.h"
#include "TProgramWindow.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace {

/// What a window that shows a recording shows while the oscilloscope shows one.
enum class TShows : std::uint8_t {
    /// The recording's model; the live model otherwise.
    Recording,
    /// The recording's model; no model otherwise.
    RecordingOnly,
    /// A recorder file's own model; the live model otherwise (an oscilloscope file is read
    /// through the live model's keepers).
    RecorderFile,
    /// The live model always, beside which it shows what a recording carries (the map chart
    /// its maps): bound to it again, for a recording, whenever one is shown or left.
    LiveBeside,
};

struct TRecordingWindow {
    const char* name;
    TShows shows;
    /// It shows the recording's values at the chart cursor.
    bool followsCursor;
};

// In the order of the program's binding.
constexpr TRecordingWindow kRecordingWindows[] = {
    {"TFormAutoAdaptacja", TShows::Recording, true},
    {"TFormOscyloskopSearch", TShows::RecordingOnly, false},
    {"TFrameOscyloskop", TShows::RecorderFile, false},
    {"TFrameWskazniki", TShows::Recording, true},
    {"TFrameWskaznikiCzasuWtr", TShows::Recording, true},
    {"TFrameWykresMap", TShows::LiveBeside, false},
};

const TRecordingWindow* RecordingWindowNamed(const std::string& name) {
    for (const TRecordingWindow& window : kRecordingWindows) {
        if (name == window.name) {
            return &window;
        }
    }
    return nullptr;
}

} // namespace

TWindowBinder::~TWindowBinder() {
    Unfollow();
}

const std::vector<std::string>& TWindowBinder::RecordingWindows() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const TRecordingWindow& window : kRecordingWindows) {
            all.emplace_back(window.name);
        }
        return all;
    }();
    return names;
}

std::shared_ptr<TAVirtualVark> TWindowBinder::ModelOf(const std::string& name,
                                                      const std::shared_ptr<TAVirtualVark>& live,
                                                      bool recordingShown) const {
    const TRecordingWindow* window = RecordingWindowNamed(name);
    if (window == nullptr || window->shows == TShows::LiveBeside) {
        return live;
    }
    const std::shared_ptr<TOscyloskopCore> oscilloscope = recordingShown ? oscilloscope_.lock() : nullptr;
    if (oscilloscope != nullptr) {
        std::shared_ptr<TAVirtualVark> recording = window->shows == TShows::RecorderFile
                                                       ? oscilloscope->GetRecorderModel()
                                                       : oscilloscope->GetFileModel();
        if (recording) {
            return recording;
        }
    }
    return window->shows == TShows::RecordingOnly ? nullptr : live;
}

void TWindowBinder::Bind(const std::vector<std::string>& names, const std::shared_ptr<TAVirtualVark>& live,
                         TBindReason reason, std::vector<std::string>& failures) {
    live_ = live;
    // A recording whose windows are told of it once its chart has painted it is shown whole
    // first: the program's binding finds every window as the recording leaves it.
    if (const std::shared_ptr<TOscyloskopCore> oscilloscope = oscilloscope_.lock()) {
        oscilloscope->FinishShowing();
    }
    for (const std::string& name : names) {
        TProgramWindow* window = FindBuiltProgramWindow(name);
        if (window == nullptr) {
            continue;
        }
        const std::shared_ptr<TAVirtualVark> model = ModelOf(name, live, true);
        const auto showing = std::find(showingRecording_.begin(), showingRecording_.end(), name);
        // A window that shows the recording is handed it again, whatever the program binds the
        // others for.
        const bool recording = model && model != live;
        if (recording && showing == showingRecording_.end()) {
            showingRecording_.push_back(name);
        } else if (!recording && showing != showingRecording_.end()) {
            showingRecording_.erase(showing);
        }
        BindWindow(*window, model, recording ? TBindReason::SameModel : reason, failures);
    }
}

void TWindowBinder::BindWindow(TProgramWindow& window, const std::shared_ptr<TAVirtualVark>& model,
                               TBindReason reason, std::vector<std::string>& failures) {
    try {
        window.SetVirtualVark(model, reason);
    } catch (const std::exception& failure) {
        // The same failure of several windows is shown once.
        if (std::find(failures.begin(), failures.end(), failure.what()) == failures.end()) {
            failures.emplace_back(failure.what());
        }
    }
}

void TWindowBinder::BindRecordingWindows(bool recordingShown) {
    const std::shared_ptr<TAVirtualVark> live = live_.lock();
    std::vector<std::string> failures;
    std::vector<std::string> showing;
    for (const std::string& name : RecordingWindows()) {
        TProgramWindow* window = FindBuiltProgramWindow(name);
        if (window == nullptr) {
            continue;
        }
        const std::shared_ptr<TAVirtualVark> model = ModelOf(name, live, recordingShown);
        const bool showed =
            std::find(showingRecording_.begin(), showingRecording_.end(), name) != showingRecording_.end();
        const bool shows = recordingShown && model && model != live;
        if (shows) {
            showing.push_back(name);
        }
        // A window that shows the live model before and after (the oscilloscope while an
        // oscilloscope file is shown) is left as it is, unless it shows what the recording
        // carries beside the live model.
        if (shows || showed || RecordingWindowNamed(name)->shows == TShows::LiveBeside) {
            BindWindow(*window, model, TBindReason::Recording, failures);
        }
    }
    showingRecording_ = std::move(showing);
    for (const std::string& failure : failures) {
        if (showFailure_) {
            showFailure_(failure);
        }
    }
}

void TWindowBinder::FollowRecordings(const std::shared_ptr<TOscyloskopCore>& oscilloscope) {
    if (oscilloscope == oscilloscope_.lock() && oscilloscope != nullptr) {
        return;
    }
    Unfollow();
    if (oscilloscope == nullptr) {
        return;
    }
    oscilloscope_ = oscilloscope;
    oscilloscope->SetRecordingBinder(
        {[this] { BindRecordingWindows(true); }, [this] { BindRecordingWindows(false); }});
    oscilloscope->OnCursorValues.AddSimple(this, &TWindowBinder::RedrawRecordingWindows);
}

void TWindowBinder::Unfollow() {
    if (const std::shared_ptr<TOscyloskopCore> oscilloscope = oscilloscope_.lock()) {
        oscilloscope->SetRecordingBinder({});
        oscilloscope->OnCursorValues.RemoveSimple(this, &TWindowBinder::RedrawRecordingWindows);
    }
    oscilloscope_.reset();
    showingRecording_.clear();
}

void TWindowBinder::RedrawRecordingWindows() {
    // The recording's model holds the values at the cursor: the windows that show them redraw.
    for (const std::string& name : showingRecording_) {
        const TRecordingWindow* shown = RecordingWindowNamed(name);
        if (shown != nullptr && shown->followsCursor) {
            if (TProgramWindow* window = FindBuiltProgramWindow(name)) {
                window->Process();
            }
        }
    }
}
