#pragma once

#include "TDialogPresenter.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

/// A presenter for tests: records every box and answers with the scripted button ids in
/// order, then with IDOK.
class RecordingDialogPresenter final : public TDialogPresenter {
public:
    struct Box {
        std::string text;
        std::string caption;
        int flags = 0;
    };

    int MessageBox(const std::string& text, const std::string& caption, int flags) override;
    [[nodiscard]] std::string ApplicationTitle() const override { return title; }

    /// Queues the id of the button that a later box answers with.
    void Answer(int buttonId) { answers_.push_back(buttonId); }

    std::vector<Box> boxes;
    std::string title = "Zemo";
    /// Called while a box is "on screen", before it answers; lets a test act meanwhile.
    std::function<void()> whileShown;

private:
    std::deque<int> answers_;
};
