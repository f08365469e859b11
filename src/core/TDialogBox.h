#pragma once

#include "TDialogPresenter.h"

#include <memory>
#include <string>
#include <vector>

/// The one message box through which the program speaks to the user. The caller registers
/// values for the placeholders of a translated text and shows it with a box type; the box
/// adds the translated caption and the icon of the type, fills the placeholders, turns the
/// two characters backslash and n into line breaks and returns the pressed button's id.
class TDialogBox {
public:
    /// Box types of Show.
    enum : unsigned char { Warning = 0, Error = 1, Information = 2, Question = 3, Plain = 4 };

    explicit TDialogBox(std::unique_ptr<TDialogPresenter> presenter);
    TDialogBox(const TDialogBox&) = delete;
    TDialogBox& operator=(const TDialogBox&) = delete;
    virtual ~TDialogBox();

    /// Shows the text with the caption and the flags plus MB_TOPMOST, as it is; returns the
    /// id of the pressed button (0 when there is no presenter).
    virtual int MessageBox(const std::string& text, const std::string& caption, int flags);

    /// Shows the text as a box of the type (0 warning, 1 error, 2 information, 3 question,
    /// 4 plain with the application's title) with the caller's button flags. Every pending
    /// registration fills the first remaining occurrence of its placeholder in the text, in
    /// the order of registration, and is then dropped, whether its placeholder occurred or
    /// not. Values are never searched for placeholders: whatever a value holds stays as is.
    virtual int Show(unsigned char type, const std::string& text, int flags);

    void AddTextArg(const std::string& placeholder, const std::string& value);
    void AddIntArg(const std::string& placeholder, int value);
    /// The number goes in with at most three decimals and the locale's decimal separator.
    void AddFloatArg(const std::string& placeholder, double value);

    /// True while a box of this instance is on screen; periodic work holds back meanwhile.
    [[nodiscard]] bool IsShowing() const { return openCount_ > 0; }

private:
    enum class ArgKind { Text, Int, Float };
    struct Arg {
        std::string placeholder;
        std::string text;
        int integer = 0;
        double number = 0.0;
        ArgKind kind = ArgKind::Text;
    };

    [[nodiscard]] std::string Compose(const std::string& text) const;

    std::unique_ptr<TDialogPresenter> presenter_;
    std::vector<Arg> args_;
    int openCount_ = 0;
};

/// The program's dialog box; empty until the application controller creates it.
[[nodiscard]] std::shared_ptr<TDialogBox> GetDialogBox();
/// Installs the program's dialog box (an empty pointer removes it).
void SetDialogBox(std::shared_ptr<TDialogBox> dialogBox);
