#pragma once

#include <memory>

class QWidget;
class TAVirtualVark;

/// Whether the live values a window shows are current. They are not while the model is not
/// connected (a lost link, or no controller yet) and, after a connection, until the
/// controller's first live answer; settings values are not its concern. A recording's model
/// shows what was recorded and is always current.
class TLiveValueWatch {
public:
    /// A new model starts without current live values (a recording's model with them).
    void Bind(std::shared_ptr<TAVirtualVark> model, bool recording = false);
    /// Called on every refresh; true when `IsCurrent` changed since the last call.
    [[nodiscard]] bool Update();
    [[nodiscard]] bool IsCurrent() const { return current_; }

    /// Blanks or shows again every live value display under `root` (value labels, gauges and
    /// picture switches).
    static void ShowCurrent(QWidget* root, bool current);

private:
    std::shared_ptr<TAVirtualVark> model_;
    bool recording_ = false;
    bool awaitingLive_ = true;
    // What the displays show now; they start showing what they hold.
    bool current_ = true;
};
