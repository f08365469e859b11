/*
 * Holds an OBD window's model, its waiting state and the magnifier animation that shows the wait.
 * KeepModel swaps the model and drops the subscriptions to the former logic; each showing that is
 * not a mere restore ends in OnShown, where the derived window asks for its data. StartWaiting and
 * EndWaiting switch the flag, the timer and the magnifiers together. SetMagnifiers has to come
 * before StartWaiting, which shows the labels it stored.
 */
#include "TObdWindowShell.h"

#include "ObdGridLook.h"
#include "TKontrolerVark_v4.h"
#include "TVark_v4.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

TObdWindowShell::TObdWindowShell(const char* className, QWidget* owner, int width, int height)
    : TProgramWindowShell(className, TKind::Form, owner), TimerAnimate(new QTimer(this)) {
    // Above the main window that owns it, never above a message box or another program.
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(width, height);
    TimerAnimate->setObjectName(QStringLiteral("TimerAnimate"));
    TimerAnimate->setInterval(200);
    connect(TimerAnimate, &QTimer::timeout, this, [this] { TimerAnimateTimer(); });
}

TObdWindowShell::~TObdWindowShell() {
    // The logic may outlive the window and must not keep a pointer to it. Model is still held at
    // this point, so the logic can be reached.
    Unsubscribe();
}

bool TObdWindowShell::KeepModel(const std::shared_ptr<TAVirtualVark>& model) {
    // The same model again keeps its logic, and with it what the window waits for.
    const bool another = MayChangeModel(BindReason());
    // This must precede the assignments below, because Unsubscribe finds the former logic through
    // ModelV4.
    if (another) {
        Unsubscribe();
    }
    Model = model;
    // A plain pointer to the object Model owns: the two must change together.
    ModelV4 = ModelAs<TVark_v4>(model.get());
    // The wait is only reported here; waiting_ and the timer keep running until EndWaiting is
    // called.
    return waiting_ && another;
}

void TObdWindowShell::LetGrow() {
    // setWindowFlags hides a visible window, so this belongs before the first showing.
    setWindowFlags((windowFlags() & ~Qt::MSWindowsFixedSizeDialogHint) | Qt::WindowMaximizeButtonHint);
    setMinimumSize(size());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

TKontrolerVark_v4* TObdWindowShell::Logic() const {
    return ModelV4 != nullptr ? LogicAs<TKontrolerVark_v4>(ModelV4->GetControllerLogic()) : nullptr;
}

void TObdWindowShell::Unsubscribe() {
    if (TKontrolerVark_v4* logic = Logic()) {
        logic->OnObdCodesRead.RemoveObject(this);
        logic->OnObdFreezeFramesRead.RemoveObject(this);
    }
}

void TObdWindowShell::SetMagnifiers(std::initializer_list<QLabel*> magnifiers, int left, int top,
                                    double scale) {
    magnifiers_ = magnifiers;
    for (QLabel* magnifier : magnifiers_) {
        magnifier->move(left, top);
    }
    AnimationStep = 0;
    MagnifierPath(left, top, scale, AnimationLeft, AnimationTop);
}

void TObdWindowShell::TimerAnimateTimer() {
    // Covers ticks before the path is filled. Only the left list is measured, so the top list must
    // be as long.
    if (AnimationLeft.size() < 5) {
        return;
    }
    const auto step = static_cast<std::size_t>(AnimationStep);
    for (QLabel* magnifier : magnifiers_) {
        magnifier->move(AnimationLeft[step], AnimationTop[step]);
    }
    // Steps run from 0 to 4 and start over, one round a second at 200 ms a step.
    AnimationStep = (AnimationStep + 1) % 5;
}

void TObdWindowShell::StartWaiting() {
    for (QLabel* magnifier : magnifiers_) {
        magnifier->show();
    }
    TimerAnimate->start();
    waiting_ = true;
}

void TObdWindowShell::EndWaiting() {
    waiting_ = false;
    TimerAnimate->stop();
    for (QLabel* magnifier : magnifiers_) {
        magnifier->hide();
    }
}

void TObdWindowShell::showEvent(QShowEvent* event) {
    TProgramWindowShell::showEvent(event);
    if (event->spontaneous()) {
        // Restored from the task bar: shown before.
        if (waiting_) {
            // hideEvent stopped the timer on minimising but left waiting_ set, so the animation
            // resumes here.
            TimerAnimate->start();
        }
        return;
    }
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Puts centre on centre: on a free area of 1920 by 1040 at the origin, an 800 by 600
            // window moves to 959 - 399 = 560 and 519 - 299 = 220.
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    OnShown();
}

void TObdWindowShell::hideEvent(QHideEvent* event) {
    TProgramWindowShell::hideEvent(event);
    TimerAnimate->stop();
}
