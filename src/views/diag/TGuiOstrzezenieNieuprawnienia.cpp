/*
 * Connects a foreign-PC event of each bound model's controller logic to one modal warning and
 * carries out the answer. Binding adds the handler and keeps a weak reference to the model, so the
 * destructor can remove the handler without prolonging the model's life. The button handlers do
 * the actual work, since the result of the modal wait is discarded.
 */
#include "TGuiOstrzezenieNieuprawnienia.h"

#include "Exception.h"
#include "TKontrolerVark_v2.h"
#include "TProgramWindowShell.h"
#include "TVark_v2.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Null when the model is outside the generation-2 family or its logic is of another kind, so
// callers test the result before use.
TKontrolerVark_v2* LogicOf(const std::shared_ptr<TAVirtualVark>& model) {
    auto* generation2 = ModelAs<TVark_v2>(model.get());
    return generation2 != nullptr ? LogicAs<TKontrolerVark_v2>(generation2->GetControllerLogic())
                                  : nullptr;
}

} // namespace

TGuiOstrzezenieNieuprawnienia::~TGuiOstrzezenieNieuprawnienia() {
    Unsubscribe();
}

void TGuiOstrzezenieNieuprawnienia::Unsubscribe() {
    // A model already destroyed locks to an empty pointer and is passed over.
    for (const std::weak_ptr<TAVirtualVark>& weak : subscribed_) {
        if (TKontrolerVark_v2* logic = LogicOf(weak.lock())) {
            logic->OnForeignPcModification.Remove(this, &TGuiOstrzezenieNieuprawnienia::ShowWarning);
        }
    }
    subscribed_.clear();
}

bool TGuiOstrzezenieNieuprawnienia::IsTerminating() const {
    // The flag covers the gap between Cancel and the moment the posted quit runs, when the
    // application still looks alive.
    return quitRequested_ || QCoreApplication::instance() == nullptr || QCoreApplication::closingDown();
}

void TGuiOstrzezenieNieuprawnienia::SetForm(TProgramWindowShell* form) {
    form_ = form;
}

void TGuiOstrzezenieNieuprawnienia::SetButtons(QPushButton* ok, QPushButton* cancel) {
    ok_ = ok;
    cancel_ = cancel;
    if (ok_ != nullptr) {
        QObject::connect(ok_, &QPushButton::clicked, ok_, [this] { OnOkClick(); });
    }
    if (cancel_ != nullptr) {
        QObject::connect(cancel_, &QPushButton::clicked, cancel_, [this] { OnCancelClick(); });
    }
}

void TGuiOstrzezenieNieuprawnienia::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    // The base class receives the model before the family check, so the exception comes after that
    // hand-over.
    TGuiLogic::SetVirtualVark(model);
    if (!model) {
        return;
    }
    if (ModelAs<TVark_v2>(model.get()) == nullptr) {
        throw Exception(kBindFailure);
    }
    TKontrolerVark_v2* logic = LogicOf(model);
    if (logic == nullptr) {
        return;
    }
    // Every model has its own logic; each gets its own subscription, a repeated one is ignored.
    logic->OnForeignPcModification.Add(this, &TGuiOstrzezenieNieuprawnienia::ShowWarning);
    std::erase_if(subscribed_, [](const std::weak_ptr<TAVirtualVark>& weak) { return weak.expired(); });
    // Binding models A, B, then A again leaves two entries, provided both still live.
    const bool known =
        std::any_of(subscribed_.begin(), subscribed_.end(),
                    [&model](const std::weak_ptr<TAVirtualVark>& weak) { return weak.lock() == model; });
    if (!known) {
        subscribed_.push_back(model);
    }
}

void TGuiOstrzezenieNieuprawnienia::ShowWarning() {
    if (IsTerminating() || form_ == nullptr) {
        return;
    }
    // An event fired again during the modal wait returns here instead of nesting a second wait.
    if (form_->hasFocus() || form_->isVisible()) {
        return;
    }
    (void)form_->ShowModal();
}

void TGuiOstrzezenieNieuprawnienia::OnFormShow() {
    if (cancel_ != nullptr) {
        cancel_->setFocus(Qt::OtherFocusReason);
    }
}

void TGuiOstrzezenieNieuprawnienia::OnOkClick() {
    if (TKontrolerVark_v2* logic = LogicOf(model_)) {
        logic->AllowWriting();
    }
    if (form_ != nullptr) {
        form_->SetModalResult(1);
        form_->hide();
    }
}

void TGuiOstrzezenieNieuprawnienia::OnCancelClick() {
    // Set before anything else, so a further event cannot reopen the warning.
    quitRequested_ = true;
    // Deferred, so that the modal wait and the check that fired the warning end first.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    if (form_ != nullptr) {
        form_->SetModalResult(2);
        form_->hide();
    }
}
