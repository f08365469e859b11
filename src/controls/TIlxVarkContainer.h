#pragma once

#include "TAVirtualVark.h"
#include "TIlxVarkBound.h"
#include "TNotifyEvent.h"

#include <cstdint>
#include <type_traits>
#include <utility>

class TAVirtualVarkParamHandler;

/// A container's per-refresh handler (`vvOnProcess`). Setting one is counted program-wide, so
/// that a source can keep apart the few containers that have one and leave the rest alone on
/// every refresh.
class TContainerRefreshHandler {
public:
    TContainerRefreshHandler() = default;
    TContainerRefreshHandler(const TContainerRefreshHandler&) = delete;
    TContainerRefreshHandler& operator=(const TContainerRefreshHandler& other) { return Set(other.handler_); }
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, TContainerRefreshHandler>)
    TContainerRefreshHandler& operator=(F&& handler) {
        return Set(TNotifyEvent(std::forward<F>(handler)));
    }
    explicit operator bool() const { return static_cast<bool>(handler_); }
    void operator()(QObject* sender) const { handler_(sender); }
    [[nodiscard]] static std::uint64_t SetCount() { return Sets(); }

private:
    TContainerRefreshHandler& Set(TNotifyEvent handler) {
        handler_ = std::move(handler);
        ++Sets();
        return *this;
    }
    static std::uint64_t& Sets() {
        static std::uint64_t count = 0;
        return count;
    }
    TNotifyEvent handler_;
};

/// What the bound containers share: whether the model has a parameter decides whether the
/// container is shown (when it hides without one) and whether its windows' per-refresh work
/// runs (`vvOnProcess`, only while the parameter exists).
template <class TControl, class TBase> class TIlxVarkContainer : public TIlxVarkBound<TControl, TBase> {
public:
    void Initialize() {
        this->CountLookup();
        found_ = false;
        handler_ = nullptr;
        if (TAVirtualVark* model = this->Model()) {
            found_ = model->GetParamHandler(vvParameterNumber_, handler_);
            if (vvOnInitialize) {
                vvOnInitialize(this);
            }
        }
        if (vvHideIfParamNotAvaible_) {
            this->setVisible(found_);
        }
        QString text;
        if (this->Translation(this->vvCaptionTranslate_, text)) {
            ApplyCaption(text);
        }
        this->TranslateHint(this);
    }

    void Process() {
        if (found_ && vvOnProcess) {
            vvOnProcess(this);
        }
    }

    /// Stores the number and looks it up again. A negative number is ignored, except by a
    /// container that keeps any number (and then never finds it).
    void SetParameterNumber(int number) {
        if constexpr (!requires { TControl::kKeepsNegativeNumbers; }) {
            if (number < 0) {
                return;
            }
        }
        vvParameterNumber_ = number;
        Initialize();
    }
    void SetHideIfParamNotAvaible(bool hide) { vvHideIfParamNotAvaible_ = hide; }
    [[nodiscard]] bool GetHideIfParamNotAvaible() const { return vvHideIfParamNotAvaible_; }
    [[nodiscard]] int GetParameterNumber() const { return vvParameterNumber_; }
    /// The model had the parameter at the last `Initialize`.
    [[nodiscard]] bool IsParamFound() const { return found_; }

    TNotifyEvent vvOnInitialize;
    TContainerRefreshHandler vvOnProcess;

protected:
    explicit TIlxVarkContainer(QWidget* parent) : TIlxVarkBound<TControl, TBase>(parent) {}

    virtual void ApplyCaption(const QString& caption) = 0;

private:
    TAVirtualVarkParamHandler* handler_ = nullptr;
    bool vvHideIfParamNotAvaible_ = false;
    bool found_ = false;
    int vvParameterNumber_ = 0;
};
