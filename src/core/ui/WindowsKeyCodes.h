#pragma once

#include <cstdint>

class QKeyEvent;

/// The Windows virtual-key code of a key event, as the settings store keys (192 is the key
/// left of 1, backquote on a US layout). Shift, Control and Alt give their left or right
/// codes (160 to 165) when the X11 scan code tells the side, else their generic codes.
/// 0 for a key without a code.
[[nodiscard]] std::uint16_t WindowsKeyCode(const QKeyEvent& event);
/// The same from the parts of an event; `keypad` for a key of the numeric keypad.
[[nodiscard]] std::uint16_t WindowsKeyCode(int qtKey, bool keypad, std::uint32_t nativeScanCode);
/// Whether the key goes down with Ctrl, Alt or a Windows key held: a shortcut or a menu's
/// letter (Alt+F4, Alt+P), which the windows take for themselves. Shift only changes the
/// character a key types.
[[nodiscard]] bool IsShortcutKeyEvent(const QKeyEvent& event);
