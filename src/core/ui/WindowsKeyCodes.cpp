/*
 * Translates Qt key events into Windows virtual-key codes. The event overload unpacks the key,
 * keypad flag and scan code for the main function, which tries the keypad, then letters, digits
 * and function keys by arithmetic, then the modifiers, and last the table. The order matters for
 * keys that exist both on the keypad and elsewhere.
 */
#include "WindowsKeyCodes.h"

#include <QKeyEvent>

#include <map>

namespace {

// X11 scan codes of the left and right modifier keys.
constexpr std::uint32_t kScanShiftLeft = 50;
constexpr std::uint32_t kScanShiftRight = 62;
constexpr std::uint32_t kScanControlLeft = 37;
constexpr std::uint32_t kScanControlRight = 105;
constexpr std::uint32_t kScanAltLeft = 64;
constexpr std::uint32_t kScanAltRight = 108;

// Built on the first call and shared afterwards. Several Qt keys may lead to one code, since Qt
// names the character typed while Windows names the key: both the semicolon and the colon give
// 186.
const std::map<int, std::uint16_t>& KeyTable() {
    static const std::map<int, std::uint16_t> table = {
        {Qt::Key_Backspace, 8},
        {Qt::Key_Tab, 9},
        {Qt::Key_Backtab, 9},
        {Qt::Key_Clear, 12},
        {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},
        {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},
        {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},
        {Qt::Key_Print, 44},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},
        {Qt::Key_Meta, 91},
        // The Windows keys, as X11 names them.
        {Qt::Key_Super_L, 91},
        {Qt::Key_Super_R, 92},
        {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},
        {Qt::Key_ScrollLock, 145},
        // The punctuation keys of a US layout, unshifted and shifted.
        {Qt::Key_Semicolon, 186},
        {Qt::Key_Colon, 186},
        {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},
        {Qt::Key_Comma, 188},
        {Qt::Key_Less, 188},
        {Qt::Key_Minus, 189},
        {Qt::Key_Underscore, 189},
        {Qt::Key_Period, 190},
        {Qt::Key_Greater, 190},
        {Qt::Key_Slash, 191},
        {Qt::Key_Question, 191},
        {Qt::Key_QuoteLeft, 192},
        {Qt::Key_AsciiTilde, 192},
        {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219},
        {Qt::Key_Backslash, 220},
        {Qt::Key_Bar, 220},
        {Qt::Key_BracketRight, 221},
        {Qt::Key_BraceRight, 221},
        {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222},
        // Shifted digits.
        {Qt::Key_ParenRight, '0'},
        {Qt::Key_Exclam, '1'},
        {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
    };
    return table;
}

// Relies on the right-hand code following the left-hand one: left Shift is 160, right Shift 161. A
// scan code that matches neither side, such as 0, gives the generic code, 16 for Shift.
std::uint16_t SidedModifier(std::uint32_t scan, std::uint32_t leftScan, std::uint32_t rightScan,
                            std::uint16_t left, std::uint16_t generic) {
    if (scan == leftScan) {
        return left;
    }
    if (scan == rightScan) {
        return static_cast<std::uint16_t>(left + 1);
    }
    return generic;
}

} // namespace

std::uint16_t WindowsKeyCode(int qtKey, bool keypad, std::uint32_t nativeScanCode) {
    // Must come first, as Qt uses the same key value for both digit rows: 5 on the keypad gives
    // 0x65 (101), on the main row 53. Keypad keys not matched here, such as Enter or Home, go on
    // to the steps below.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
            return static_cast<std::uint16_t>(0x60 + (qtKey - Qt::Key_0));
        }
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        // The decimal key types a point or a comma depending on the layout; both are the same key.
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;
        case Qt::Key_Slash:
            return 111;
        default:
            break;
        }
    }
    // Qt numbers these keys by their ASCII codes, which are also the Windows codes: A is 65 in
    // both.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return static_cast<std::uint16_t>(qtKey);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // Both systems number the function keys without gaps, so F5 is 0x70 + 4 = 116.
        return static_cast<std::uint16_t>(0x70 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
    case Qt::Key_Shift:
        return SidedModifier(nativeScanCode, kScanShiftLeft, kScanShiftRight, 160, 16);
    case Qt::Key_Control:
        return SidedModifier(nativeScanCode, kScanControlLeft, kScanControlRight, 162, 17);
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return SidedModifier(nativeScanCode, kScanAltLeft, kScanAltRight, 164, 18);
    default:
        break;
    }
    const auto it = KeyTable().find(qtKey);
    // 0 stands for a key without a translation, so callers have to expect it.
    return it == KeyTable().end() ? 0 : it->second;
}

std::uint16_t WindowsKeyCode(const QKeyEvent& event) {
    return WindowsKeyCode(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0, event.nativeScanCode());
}

bool IsShortcutKeyEvent(const QKeyEvent& event) {
    // Shift and the keypad flag do not count: Shift+A is no shortcut, Ctrl+Shift+A is one.
    return (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}
