#pragma once

#include "TProgramWindowShell.h"

#include <initializer_list>
#include <memory>
#include <vector>

class QLabel;
class QTimer;
class TKontrolerVark_v4;
class TVark_v4;

/// What the two OBD windows share: a window above the others, of its design size unless it
/// lets itself grow, centred on its first showing, that asks the generation-4 logic of its
/// model for something each time it is shown and moves a magnifier over its grid until the
/// answer comes.
class TObdWindowShell : public TProgramWindowShell {
public:
    TObdWindowShell(const char* className, QWidget* owner, int width, int height);
    ~TObdWindowShell() override;
    TObdWindowShell(const TObdWindowShell&) = delete;
    TObdWindowShell& operator=(const TObdWindowShell&) = delete;

    /// Moves the magnifiers to the next point of their path.
    void TimerAnimateTimer();

    QTimer* TimerAnimate;
    /// The magnifier's path, in grid coordinates.
    std::vector<int> AnimationLeft;
    std::vector<int> AnimationTop;
    int AnimationStep = 0;

protected:
    /// Takes the model in `BindWindow`; true when a wait for the logic of the model bound
    /// before must end, since its answer will not be heard of any more: unless the binding's
    /// reason is the same model again.
    bool KeepModel(const std::shared_ptr<TAVirtualVark>& model);
    /// The window may be made larger than its design size, never smaller, and maximised.
    void LetGrow();
    /// The generation-4 logic of the model; none for a model of generation 2 or 3.
    [[nodiscard]] TKontrolerVark_v4* Logic() const;
    [[nodiscard]] const std::shared_ptr<TAVirtualVark>& GetModel() const { return Model; }

    /// The magnifiers moved by the timer, placed at the start of the path.
    void SetMagnifiers(std::initializer_list<QLabel*> magnifiers, int left, int top, double scale);
    /// Waiting: the timer moves the magnifiers until `EndWaiting`.
    void StartWaiting();
    void EndWaiting();
    [[nodiscard]] bool IsWaiting() const { return waiting_; }

    /// The window became visible (not only restored): ask anew.
    virtual void OnShown() = 0;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// The answers come through the logic's events and the magnifiers move by their own
    /// timer: a refresh of a closed window has nothing to do, even while it waits.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }

private:
    void Unsubscribe();

    std::shared_ptr<TAVirtualVark> Model;
    TVark_v4* ModelV4 = nullptr;
    std::vector<QLabel*> magnifiers_;
    bool centred_ = false;
    bool waiting_ = false;
};
