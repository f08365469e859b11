#include "RecordingDialogPresenter.h"

#include "MessageBoxFlags.h"

int RecordingDialogPresenter::MessageBox(const std::string& text, const std::string& caption, int flags) {
    boxes.push_back({text, caption, flags});
    if (whileShown) {
        // A copy, so the hook may replace or clear itself while it runs.
        const std::function<void()> hook = whileShown;
        hook();
    }
    if (answers_.empty()) {
        return IDOK;
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}
