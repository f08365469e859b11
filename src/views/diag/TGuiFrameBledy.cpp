/*
 * Turns flag parameters of the bound model into three numbered lists and fires an event after a
 * rebuild. SetControls has to come before SetVirtualVark, because the bind writes the stored
 * errors straight into their memo. The bind also looks up and keeps the parameter pointers, while
 * the current errors and messages stay empty until Process sees a reason to build them. The watch
 * set up at the end of the bind and marked by each Process lets IsSettled tell whether another
 * refresh could change a list.
 */
#include "TGuiFrameBledy.h"

#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAKontrolerVark_v2.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkParamWithString.h"
#include "TAVirtualVarkScalarParam.h"
#include "TIlxVarkBitBtn.h"
#include "TVCLControlsChanger.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// The emergency-start maximum is a one-byte value with a switched-off code.
bool ReadSwitchedOff(TAVirtualVarkParamHandler* param, bool& switchedOff) {
    // On a failed cast switchedOff is left untouched, so a caller has to look at the result before
    // using it.
    const auto* maximum = dynamic_cast<const TVVPar_template1OffsetByteWithDisable*>(param);
    if (maximum == nullptr) {
        return false;
    }
    switchedOff = !maximum->IsEnabled();
    return true;
}

// A function-local static, built at first use and shared by all instances: replacing the query
// through this reference changes it for every errors tab at once.
TGuiFrameBledy::TSwitchedOffQuery& SwitchedOffQuery() {
    static TGuiFrameBledy::TSwitchedOffQuery query = ReadSwitchedOff;
    return query;
}

int Code(double value) {
    return static_cast<int>(std::trunc(value));
}

} // namespace

void TGuiFrameBledy::SetSwitchedOffQuery(TSwitchedOffQuery query) {
    SwitchedOffQuery() = std::move(query);
}

TGuiFrameBledy::TSwitchedOffQuery TGuiFrameBledy::DefaultSwitchedOffQuery() {
    return ReadSwitchedOff;
}

// ---------------------------------------------------------------------------------------------
// Flags and lists

bool TGuiFrameBledy::TFlag::IsSet() const {
    // Exactly 1 means set; any other value, like an absent parameter, counts as off.
    return value != nullptr && value->GetValue() == 1;
}

bool TGuiFrameBledy::TFlag::IsChanged() const {
    return value != nullptr && value->IsChanged();
}

void TGuiFrameBledy::TList::Clear() {
    if (memo != nullptr) {
        memo->clear();
    }
    counter = 0;
}

// The first line after Clear gets number 1. The counter advances even without a memo, whereas
// HasLines goes by the memo's text and is false without one.
void TGuiFrameBledy::TList::AddLine(const std::string& text) {
    ++counter;
    if (memo != nullptr) {
        memo->appendPlainText(QString::number(counter) + ". " + QString::fromStdString(text));
    }
}

bool TGuiFrameBledy::TList::HasLines() const {
    return memo != nullptr && !memo->document()->isEmpty();
}

// A parameter without texts still makes a usable flag, whose line then has a number but no text.
// Without a value the flag comes back empty. Both pointers are borrowed from the model and are
// looked up again at each bind.
TGuiFrameBledy::TFlag TGuiFrameBledy::LookUpFlag(int number) const {
    TFlag flag;
    if (!model_ || !model_->GetScalarParam(number, flag.value)) {
        return {};
    }
    if (!model_->GetParamWithString(number, flag.texts)) {
        flag.texts = nullptr;
    }
    return flag;
}

// ---------------------------------------------------------------------------------------------
// Binding

void TGuiFrameBledy::SetControls(QPlainTextEdit* currentErrors, QPlainTextEdit* storedErrors,
                                 QPushButton* clearButton, QPlainTextEdit* messages) {
    current_.memo = currentErrors;
    stored_.memo = storedErrors;
    clearButton_ = clearButton;
    messages_.memo = messages;
}

void TGuiFrameBledy::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    for (const TList* list : {&current_, &stored_, &messages_}) {
        if (list->memo != nullptr) {
            list->memo->setReadOnly(true);
        }
    }
    // The bind methods below read model_, so this call has to precede them; the parameter itself
    // has been moved from and must not be used afterwards.
    TGuiLogic::SetVirtualVark(std::move(model));
    if (clearButton_ != nullptr) {
        // The button clears through this logic only; a command of its own would be a second
        // clear request.
        if (auto* bound = dynamic_cast<TIlxVarkBitBtn*>(clearButton_)) {
            bound->SetSendCommandOnClick(false);
        }
        TVCLControlsChanger(clearButton_).SetOnClick([this](QObject*) { OnClearErrorsClick(); });
    }
    BindCurrentErrors();
    FillStoredErrors();
    BindMessages();
    // The other parameters' changes are not this window's business: on a running car most
    // answers change some live value, and none of these.
    std::vector<const TAVirtualVarkParamHandler*> watched = {emergencyMaximum_, emergencyMaximumHandler_,
                                                             emergencyCount_};
    for (const std::vector<TFlag>* flags : {&currentErrorFlags_, &injectorFlags_, &messageFlags_}) {
        for (const TFlag& flag : *flags) {
            watched.push_back(flag.value);
        }
    }
    // Has to be worked out before the next line moves the vector away.
    flagsCounted_ = std::all_of(watched.begin(), watched.end(), ChangesCounted);
    seen_.Watch(std::move(watched));
}

// Flags the model lacks stay in as empty entries, because an injector's number is its index: entry
// 0 is the group flag and entry 3 is injector 3. BindMessages may drop absent flags, as no index
// matters there.
void TGuiFrameBledy::BindCurrentErrors() {
    current_.Clear();
    currentErrorFlags_.clear();
    for (const int number : kCurrentErrorFlags) {
        currentErrorFlags_.push_back(LookUpFlag(number));
    }
    injectorFlags_.clear();
    injectorFlags_.push_back(LookUpFlag(Par_Bledy_BladWtryskiwacza));
    for (int k = 0; k < kInjectorCount; ++k) {
        injectorFlags_.push_back(LookUpFlag(kFirstInjectorFlag + k));
    }
}

// A group code takes the member codes right behind it into its own line. With a count of 4 and the
// entries 100, 102, 105, 7, the first line is the text of 100 followed by ": 2 5" and the second
// is the text of 7.
void TGuiFrameBledy::FillStoredErrors() {
    stored_.Clear();
    const TFlag list = LookUpFlag(kStoredErrors);
    if (!list.Present() || list.texts == nullptr) {
        return;
    }
    // Value 0 counts the entries behind it; a 0 closes the list. The entries are read up to
    // the count or the closing 0, whichever comes first, so a list that fills its block
    // without a closing 0 keeps its last code.
    const int n = Code(list.value->GetValueAt(0));
    int j = 1;
    while (j <= n) {
        const int code = Code(list.value->GetValueAt(static_cast<unsigned>(j)));
        if (code == 0) {
            break;
        }
        // Moved on before the group is handled, so the inner loop starts at the first member and
        // the outer one resumes at the first code that is none. A closing 0 inside a group ends
        // the inner loop and then the outer one.
        ++j;
        std::string line = list.texts->GetTextForValue(code);
        if (code == kInjectorGroupCode) {
            line += ":";
            while (j <= n) {
                const int member = Code(list.value->GetValueAt(static_cast<unsigned>(j)));
                if (member <= kInjectorGroupCode || member > kInjectorGroupCode + kInjectorCount) {
                    break;
                }
                line += " " + std::to_string(member - kInjectorGroupCode);
                ++j;
            }
        }
        stored_.AddLine(line);
        FireCountChanged();
    }
}

void TGuiFrameBledy::BindMessages() {
    messages_.Clear();
    limitShown_ = false;
    messageFlags_.clear();
    for (const int number : kMessageFlags) {
        if (TFlag flag = LookUpFlag(number); flag.Present()) {
            messageFlags_.push_back(flag);
        }
    }
    // Cleared first, so that a maximum which is absent or refused by the query leaves both
    // pointers null and the limit can never count as reached.
    emergencyMaximum_ = nullptr;
    emergencyMaximumHandler_ = nullptr;
    TAVirtualVarkParamHandler* maximum = nullptr;
    bool switchedOff = false;
    if (model_ && model_->GetParamHandler(Par_Sterownik_MaxNofStartsInAwaria, maximum) &&
        SwitchedOffQuery() && SwitchedOffQuery()(maximum, switchedOff)) {
        // Both pointers are set or neither is. The switched-off state read here is not kept;
        // IsEmergencyStartLimitReached asks for it anew each time.
        emergencyMaximum_ = dynamic_cast<TAVirtualVarkScalarParam*>(maximum);
        emergencyMaximumHandler_ = emergencyMaximum_ != nullptr ? maximum : nullptr;
    }
    emergencyCount_ = ScalarParamOf(model_.get(), Par_Sterownik_NofStartsInAwaria);
}

// ---------------------------------------------------------------------------------------------
// Refreshing

void TGuiFrameBledy::Process() {
    // Marked before the flags are read: a change that came during the refresh would then cost one
    // more refresh instead of being missed.
    seen_.Mark();
    RefreshCurrentErrors();
    RefreshMessages();
}

void TGuiFrameBledy::RefreshCurrentErrors() {
    bool changed = false;
    for (const TFlag& flag : currentErrorFlags_) {
        changed = changed || flag.IsChanged();
    }
    // 1500 itself is not watched: its line follows the injectors' flags.
    for (std::size_t k = 1; k < injectorFlags_.size(); ++k) {
        changed = changed || injectorFlags_[k].IsChanged();
    }
    if (!changed) {
        return;
    }
    // One change rebuilds the whole list from the present values, so the numbering has no gaps and
    // a flag that is off loses its line.
    current_.Clear();
    for (const TFlag& flag : currentErrorFlags_) {
        if (flag.IsSet()) {
            current_.AddLine(flag.texts != nullptr ? flag.texts->GetTextForValue(1) : std::string());
        }
    }
    // Safe from an empty vector, because a change was seen above and that takes entries made by
    // BindCurrentErrors. The line needs the group flag and at least one injector: with injectors 2
    // and 5 set it is the group's text followed by " 2 5".
    const TFlag& group = injectorFlags_.front();
    if (group.IsSet()) {
        std::string numbers;
        for (std::size_t k = 1; k < injectorFlags_.size(); ++k) {
            if (injectorFlags_[k].IsSet()) {
                numbers += " " + std::to_string(k);
            }
        }
        if (!numbers.empty()) {
            current_.AddLine((group.texts != nullptr ? group.texts->GetTextForValue(1) : std::string()) +
                             numbers);
        }
    }
    FireCountChanged();
}

bool TGuiFrameBledy::IsEmergencyStartLimitReached() const {
    if (emergencyMaximum_ == nullptr || emergencyCount_ == nullptr || !SwitchedOffQuery()) {
        return false;
    }
    bool switchedOff = false;
    // A switched-off maximum means that there is no limit to reach.
    if (!SwitchedOffQuery()(emergencyMaximumHandler_, switchedOff) || switchedOff) {
        return false;
    }
    // The margin absorbs small rounding differences between the two values. With a maximum of 5, a
    // count of 5 reaches it (5 <= 5.001) and a count of 4 does not (5 > 4.001).
    return emergencyMaximum_->GetValue() <= emergencyCount_->GetValue() + 0.001;
}

void TGuiFrameBledy::RefreshMessages() {
    bool changed = false;
    for (const TFlag& flag : messageFlags_) {
        changed = changed || flag.IsChanged();
    }
    // While the limit stays reached the list is rebuilt at every refresh, and once more when
    // it no longer is, so that its line does not outlive it.
    const bool limitReached = IsEmergencyStartLimitReached();
    // Keeps the new state and yields that of the last refresh. If no flag changes and the limit
    // goes reached, reached, not reached, not reached, the first three refreshes rebuild and the
    // fourth returns early.
    const bool limitWasShown = std::exchange(limitShown_, limitReached);
    if (!changed && !limitReached && !limitWasShown) {
        return;
    }
    messages_.Clear();
    for (const TFlag& flag : messageFlags_) {
        if (flag.IsSet()) {
            messages_.AddLine(flag.texts != nullptr ? flag.texts->GetTextForValue(1) : std::string());
        }
    }
    if (limitReached) {
        messages_.AddLine(::Translate("48"));
    }
    FireCountChanged();
}

// ---------------------------------------------------------------------------------------------
// State and commands

bool TGuiFrameBledy::HasCurrentErrors() const {
    return current_.HasLines();
}

bool TGuiFrameBledy::HasMessages() const {
    return messages_.HasLines();
}

bool TGuiFrameBledy::IsSettled() const {
    // A flag's change is counted when it turns on, and stays on only for that cycle: while the
    // count stands, every refresh would find what the last one found.
    return seen_.Holds() && flagsCounted_ && !limitShown_;
}

// The lists are emptied even when there is no controller logic to ask. The stored errors are read
// again only at the next bind; a start limit that still holds brings its message back at the next
// refresh.
void TGuiFrameBledy::OnClearErrorsClick() {
    if (auto* model = ModelAs<TVark_v2>(model_.get())) {
        if (TAKontrolerVark_v2* logic = model->GetControllerLogic()) {
            logic->ClearErrorFlags();
        }
    }
    messages_.Clear();
    current_.Clear();
    stored_.Clear();
    limitShown_ = false;
    // The tab loses its colour at once, not only at the next rebuild.
    FireCountChanged();
}
