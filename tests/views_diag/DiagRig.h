#pragma once

// The windows of what the controller reports of itself, on a connected model that the
// simulated controller answers, writing allowed, and the application's tick: the window
// refreshes, then the model runs.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "ConnectionOnlyModel.h"
#include "ModelWithLaterErrors.h"
#include "RecordingDialogPresenter.h"
#include "TAVirtualVarkParamWithString.h"
#include "TDialogBox.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

template <class TModel = TVark_v2> class DiagRig : public ConnectedAndRecorded<TModel> {
protected:
    void SetUp() override {
        ConnectedAndRecorded<TModel>::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        this->Logic().AllowWriting();
        this->RunUntilIdle();
        this->port->ClearLog();
        this->sim.ClearRequests();
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
    }
    void TearDown() override { SetDialogBox(nullptr); }

    // The fixture's model, shared without being freed by the share.
    [[nodiscard]] std::shared_ptr<TAVirtualVark> Shared() const {
        return {std::shared_ptr<void>(), this->model.get()};
    }
    // The text the model gives a parameter's value.
    [[nodiscard]] std::string TextOf(int number, double value = 1) const {
        TAVirtualVarkParamWithString* texts = nullptr;
        if (!this->model->GetParamWithString(number, texts)) {
            return "no text of " + std::to_string(number);
        }
        return texts->GetTextForValue(value);
    }
    // One tick of the application: the window refreshes, then the model runs.
    template <class TWindow> void Cycle(TWindow& window) {
        window.Process();
        this->Tick();
    }
    // The live block read, every tick with its refresh, until the model is idle.
    template <class TWindow> void ReadLive(TWindow& window) {
        (void)this->model->GetLiveDataPacket()->Enqueue();
        Settle(window);
    }
    template <class TWindow> void Settle(TWindow& window) {
        for (int i = 0; i < 500 && (this->model->GetMainQueue().HasPendingPackets() ||
                                    this->model->GetSecondQueue().HasPendingPackets());
             ++i) {
            Cycle(window);
        }
        Cycle(window);
        window.Process();
    }

    static QStringList Lines(const QPlainTextEdit* memo) {
        const QString text = memo->toPlainText();
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    static QStringList Expected(const std::vector<std::string>& lines) {
        QStringList list;
        for (const std::string& line : lines) {
            list << QString::fromStdString(line);
        }
        return list;
    }

    RecordingDialogPresenter* presenter = nullptr;
};

/// Answers a window each time it is shown: the answer runs from the window's own modal wait.
class WhenShown : public QObject {
public:
    WhenShown(QWidget* window, std::function<void()> answer) : window_(window), answer_(std::move(answer)) {
        window_->installEventFilter(this);
    }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            ++shown;
            QTimer::singleShot(0, this, [this] { answer_(); });
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> answer_;
};
