#pragma once

// What a technician does to an update window while its work runs: Escape, or the title bar's
// close with the answer to its question.

#include "MessageBoxFlags.h"
#include "RecordingDialogPresenter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <utility>

enum class TAct { Escape, CloseAnsweredNo, CloseAnsweredYes };

inline void PressEscape(QWidget& window) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &escape);
}

inline void Act(TAct act, QWidget& window, RecordingDialogPresenter& presenter) {
    if (act == TAct::Escape) {
        PressEscape(window);
        return;
    }
    presenter.Answer(act == TAct::CloseAnsweredYes ? IDYES : IDNO);
    (void)window.close();
}

/// The title bar's close, answered as given once `meanwhile` has run while its question was
/// open; true when the question was asked and no other box stood over it meanwhile.
inline bool CloseAnsweringAfter(TAct answer, QWidget& window, RecordingDialogPresenter& presenter,
                                const std::function<void()>& meanwhile) {
    presenter.Answer(answer == TAct::CloseAnsweredYes ? IDYES : IDNO);
    std::size_t asked = 0;
    bool overIt = false;
    bool inside = false;
    presenter.whileShown = [&] {
        if (std::exchange(inside, true)) {
            overIt = true;
            return;
        }
        asked = presenter.boxes.size();
        meanwhile();
        overIt = overIt || presenter.boxes.size() != asked;
        inside = false;
    };
    (void)window.close();
    presenter.whileShown = nullptr;
    return asked != 0 && !overIt;
}
