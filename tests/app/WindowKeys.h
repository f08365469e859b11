#pragma once

// The keys windows use for themselves, as a technician presses them: each as the strokes the
// window system gives (X11 scan codes), what it does in a dialog, and the Windows code and
// text an older run of the program took it for as the gas/petrol switch key.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

/// One key down as the window system gives it.
struct TStroke {
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scan;
    QString text;
};

enum class TWindowKeyEffect { Closes, MovesTheFocus, Nothing };

struct TWindowKey {
    const char* what;
    std::vector<TStroke> strokes;
    /// What the key does in a dialog.
    TWindowKeyEffect effect;
    /// The window manager, not the program, closes the window on it.
    bool byTheWindowManager;
    std::uint16_t code;
    const char* stored;
};

inline const std::vector<TWindowKey>& WindowKeys() {
    using E = TWindowKeyEffect;
    const TStroke leftAlt{Qt::Key_Alt, Qt::AltModifier, 64, {}};
    static const std::vector<TWindowKey> keys = {
        {"Return", {{Qt::Key_Return, Qt::NoModifier, 36, "\r"}}, E::Closes, false, 13, "Return (13)"},
        {"Enter of the keypad",
         {{Qt::Key_Enter, Qt::KeypadModifier, 104, "\r"}},
         E::Closes,
         false,
         13,
         "Enter (13)"},
        {"Escape", {{Qt::Key_Escape, Qt::NoModifier, 9, "\x1b"}}, E::Closes, false, 27, "Esc (27)"},
        {"Tab", {{Qt::Key_Tab, Qt::NoModifier, 23, "\t"}}, E::MovesTheFocus, false, 9, "Tab (9)"},
        {"Shift+Tab",
         {{Qt::Key_Shift, Qt::ShiftModifier, 50, {}}, {Qt::Key_Backtab, Qt::ShiftModifier, 23, {}}},
         E::MovesTheFocus,
         false,
         160,
         "Shift (160)"},
        {"left Shift", {{Qt::Key_Shift, Qt::ShiftModifier, 50, {}}}, E::Nothing, false, 160, "Shift (160)"},
        {"right Shift",
         {{Qt::Key_Shift, Qt::ShiftModifier, 62, {}}},
         E::Nothing,
         false,
         161,
         "Right Shift (161)"},
        {"left Ctrl", {{Qt::Key_Control, Qt::ControlModifier, 37, {}}}, E::Nothing, false, 162, "Ctrl (162)"},
        {"right Ctrl",
         {{Qt::Key_Control, Qt::ControlModifier, 105, {}}},
         E::Nothing,
         false,
         163,
         "Ctrl (163)"},
        {"left Alt", {leftAlt}, E::Nothing, false, 164, "Alt (164)"},
        {"right Alt", {{Qt::Key_Alt, Qt::AltModifier, 108, {}}}, E::Nothing, false, 165, "Alt (165)"},
        {"a modifier whose side is not known",
         {{Qt::Key_Control, Qt::NoModifier, 0, {}}},
         E::Nothing,
         false,
         17,
         "Ctrl (17)"},
        {"Alt+F4", {leftAlt, {Qt::Key_F4, Qt::AltModifier, 70, {}}}, E::Closes, true, 18, "Alt (18)"},
        {"Alt+P, a menu's letter",
         {leftAlt, {Qt::Key_P, Qt::AltModifier, 33, "p"}},
         E::Nothing,
         false,
         164,
         "Alt (164)"},
        {"a letter with Shift held",
         {{Qt::Key_A, Qt::ShiftModifier, 38, "A"}},
         E::Nothing,
         false,
         160,
         "Shift (160)"},
        {"a letter with Ctrl held",
         {{Qt::Key_B, Qt::ControlModifier, 56, "\x02"}},
         E::Nothing,
         false,
         162,
         "Ctrl (162)"},
        {"the left Windows key",
         {{Qt::Key_Super_L, Qt::NoModifier, 133, {}}},
         E::Nothing,
         false,
         91,
         "Win (91)"},
        {"the right Windows key",
         {{Qt::Key_Super_R, Qt::NoModifier, 134, {}}},
         E::Nothing,
         false,
         92,
         "Win (92)"},
        {"the menu key", {{Qt::Key_Menu, Qt::NoModifier, 135, {}}}, E::Nothing, false, 93, "Menu (93)"},
        {"Space", {{Qt::Key_Space, Qt::NoModifier, 65, " "}}, E::Nothing, false, 32, "Space (32)"},
        {"Left", {{Qt::Key_Left, Qt::NoModifier, 113, {}}}, E::Nothing, false, 37, "Left (37)"},
        {"Up", {{Qt::Key_Up, Qt::NoModifier, 111, {}}}, E::Nothing, false, 38, "Up (38)"},
        {"Right", {{Qt::Key_Right, Qt::NoModifier, 114, {}}}, E::Nothing, false, 39, "Right (39)"},
        {"Down", {{Qt::Key_Down, Qt::NoModifier, 116, {}}}, E::Nothing, false, 40, "Down (40)"},
    };
    return keys;
}

/// Sends the strokes to the widget as the window system does: each key down in turn, then up
/// again in the reverse order.
inline void PressStrokes(QWidget* target, const std::vector<TStroke>& strokes) {
    for (const TStroke& s : strokes) {
        QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.scan, 0, 0, s.text);
        QApplication::sendEvent(target, &press);
    }
    for (auto s = strokes.rbegin(); s != strokes.rend(); ++s) {
        QKeyEvent release(QEvent::KeyRelease, s->key, Qt::NoModifier, s->scan, 0, 0, s->text);
        QApplication::sendEvent(target, &release);
    }
}
