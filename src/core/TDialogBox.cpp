/*
 * Composes message boxes and hands them to a presenter. The Add methods queue placeholder values
 * in one list, which the next Show uses up: it picks caption and icon by type, fills the text,
 * empties the list, counts the box as open and goes on to MessageBox. A direct call of MessageBox
 * leaves the queued values alone and is not counted as showing. One shared pointer holds the
 * program's instance.
 */
#include "TDialogBox.h"

#include "MessageBoxFlags.h"
#include "TScopeGuard.h"
#include "TextSubstitution.h"
#include "Translate.h"

#include <iterator>
#include <utility>

namespace {

// The static is built on the first call, so other static objects may use it while they start up;
// the reference lets SetDialogBox replace the pointer.
std::shared_ptr<TDialogBox>& GlobalDialogBox() {
    static std::shared_ptr<TDialogBox> dialogBox;
    return dialogBox;
}

// Caption key and icon of the box types 0 to 3.
struct TypeLook {
    const char* captionKey;
    int icon;
};
constexpr TypeLook typeLooks[] = {
    {"1400", MB_ICONEXCLAMATION},
    {"1401", MB_ICONSTOP},
    {"1402", MB_ICONINFORMATION},
    {"1403", MB_ICONQUESTION},
};

} // namespace

TDialogBox::TDialogBox(std::unique_ptr<TDialogPresenter> presenter) : presenter_(std::move(presenter)) {}

TDialogBox::~TDialogBox() = default;

int TDialogBox::MessageBox(const std::string& text, const std::string& caption, int flags) {
    if (!presenter_) {
        return 0;
    }
    return presenter_->MessageBox(text, caption, flags | MB_TOPMOST);
}

int TDialogBox::Show(unsigned char type, const std::string& text, int flags) {
    std::string caption;
    int icon = 0;
    // Types from 4 up have no row in the table and keep icon 0. Of these only 4 gets a caption, so
    // type 7 would show an empty one.
    if (type < std::size(typeLooks)) {
        caption = Translate(typeLooks[type].captionKey);
        icon = typeLooks[type].icon;
    } else if (type == Plain && presenter_) {
        caption = presenter_->ApplicationTitle();
    }
    const std::string composed = Compose(text);
    // Cleared before the box opens: a timer that shows a box of its own meanwhile
    // registers and consumes its own values.
    args_.clear();

    // The count stays right also when the presenter throws.
    ++openCount_;
    // A counter rather than a flag: when a second box opens over the first, closing it takes the
    // count from 2 to 1 and IsShowing stays true.
    const TScopeGuard closed([this] { --openCount_; });
    return MessageBox(composed, caption, flags | icon);
}

void TDialogBox::AddTextArg(const std::string& placeholder, const std::string& value) {
    args_.push_back({placeholder, value, 0, 0.0, ArgKind::Text});
}

void TDialogBox::AddIntArg(const std::string& placeholder, int value) {
    args_.push_back({placeholder, std::string(), value, 0.0, ArgKind::Int});
}

void TDialogBox::AddFloatArg(const std::string& placeholder, double value) {
    args_.push_back({placeholder, std::string(), 0, value, ArgKind::Float});
}

std::string TDialogBox::Compose(const std::string& text) const {
    std::vector<TSubstitution> values;
    values.reserve(args_.size());
    for (const Arg& arg : args_) {
        switch (arg.kind) {
        case ArgKind::Text:
            values.push_back({arg.placeholder, arg.text});
            break;
        case ArgKind::Int:
            values.push_back({arg.placeholder, std::to_string(arg.integer)});
            break;
        case ArgKind::Float:
            values.push_back({arg.placeholder, FormatDecimal(arg.number, 3)});
            break;
        }
    }
    std::string composed = FillTemplate(text, values);
    ReplaceLineBreakEscapes(composed);
    return composed;
}

std::shared_ptr<TDialogBox> GetDialogBox() {
    return GlobalDialogBox();
}

void SetDialogBox(std::shared_ptr<TDialogBox> dialogBox) {
    // Whoever still holds a pointer from GetDialogBox keeps the former box alive until letting it
    // go.
    GlobalDialogBox() = std::move(dialogBox);
}
