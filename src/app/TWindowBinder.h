#pragma once

#include "TBindReason.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAVirtualVark;
class TOscyloskopCore;
class TProgramWindow;

/// The one place that decides which model each of the program's windows shows, and binds it
/// saying why. Every window shows the live model, which the program binds for its own reasons
/// (another controller, the same model again, settings loaded into it); the windows that show
/// a recording show, while the oscilloscope shows one, the recording's model instead: they are
/// bound to it when it is shown and to the live model again when it is left (a recording), and
/// the program's own bindings meanwhile hand them the recording's model again (the same
/// model). While they show a recording they redraw whenever the recording's model takes the
/// values at another place. A window that shows a recording beside the live model (the map
/// chart, whose editors stay the controller's) keeps the live model and the program's reasons,
/// and is bound again, for a recording, whenever one is shown or left.
class TWindowBinder {
public:
    /// `showFailure` tells the user of a window that failed to bind when a recording was shown
    /// or left.
    explicit TWindowBinder(std::function<void(const std::string&)> showFailure)
        : showFailure_(std::move(showFailure)) {}
    ~TWindowBinder();
    TWindowBinder(const TWindowBinder&) = delete;
    TWindowBinder& operator=(const TWindowBinder&) = delete;

    /// The program's binding of the named windows that are built, in that order, to the live
    /// model: a failure of one is added to `failures` (each text once) instead of ending the
    /// binding of the others. A recording whose show still waits for its chart's paint is
    /// shown whole first.
    void Bind(const std::vector<std::string>& names, const std::shared_ptr<TAVirtualVark>& live,
              TBindReason reason, std::vector<std::string>& failures);
    /// Follows the recordings this oscilloscope shows (null: none); it takes the place of the
    /// one followed before.
    void FollowRecordings(const std::shared_ptr<TOscyloskopCore>& oscilloscope);

    /// The windows that show a recording while one is shown, in the order they are bound.
    [[nodiscard]] static const std::vector<std::string>& RecordingWindows();

private:
    /// The model the window shows, given the live model, while the oscilloscope's recording is
    /// shown or once it has been left.
    [[nodiscard]] std::shared_ptr<TAVirtualVark>
    ModelOf(const std::string& name, const std::shared_ptr<TAVirtualVark>& live, bool recordingShown) const;
    void BindWindow(TProgramWindow& window, const std::shared_ptr<TAVirtualVark>& model, TBindReason reason,
                    std::vector<std::string>& failures);
    /// A recording was shown, or left: the windows that show it are bound, for a recording,
    /// to its model or to the live model again.
    void BindRecordingWindows(bool recordingShown);
    void Unfollow();
    void RedrawRecordingWindows();

    std::function<void(const std::string&)> showFailure_;
    std::weak_ptr<TAVirtualVark> live_;
    std::weak_ptr<TOscyloskopCore> oscilloscope_;
    /// The windows bound to the recording's model, for it to redraw and to leave.
    std::vector<std::string> showingRecording_;
};
