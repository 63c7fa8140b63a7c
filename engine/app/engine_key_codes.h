#pragma once
// The engine's key codes, as screens, dialogs, the key filters and the
// joystick maps use them:
//   - a character typed without Ctrl: its character code (1 to 0xFFFF);
//   - Ctrl with a letter: 0x200 + the upper-case letter, plus 0x100 with
//     Shift (Ctrl+A is 0x241, Ctrl+Shift+A 0x341);
//   - Ctrl with another character: the character's key-scan value (virtual
//     key in the low byte, 0x100 Shift, 0x200 Ctrl, 0x400 Alt), kept only
//     when it holds 0x200;
//   - Ctrl+Tab 0x209, Ctrl+Shift+Tab 0x309;
//   - fourteen special keys: the virtual key shifted left by 16.

#include <cstdint>

namespace engine_keys {

inline constexpr int kCtrlTab = 0x209;
inline constexpr int kCtrlShiftTab = 0x309;
inline constexpr int kCtrlShiftC = 0x343;

inline constexpr int kDelete = 0x2E0000;
inline constexpr int kInsert = 0x2D0000;
inline constexpr int kLeft = 0x250000;
inline constexpr int kRight = 0x270000;
inline constexpr int kUp = 0x260000;
inline constexpr int kDown = 0x280000;
inline constexpr int kPageDown = 0x220000;
inline constexpr int kPageUp = 0x210000;
inline constexpr int kCtrl = 0x110000;
inline constexpr int kShift = 0x100000;
inline constexpr int kAlt = 0x120000;
inline constexpr int kHome = 0x240000;
inline constexpr int kPause = 0x130000;
inline constexpr int kEnd = 0x230000;

// The key-scan value of a character on the US keyboard layout: the virtual
// key in the low byte, 0x100 when Shift is needed, 0x200 when Ctrl is (the
// control characters); -1 for a character no key types.
int KeyScan(int character);

// The code of a typed character, given the Ctrl and Shift keys held; 0 when
// the character gives no code (dropped).
int FromCharacter(std::uint32_t character, bool ctrl, bool shift);

// The code of a key press that arrives as a virtual key rather than a
// character: Ctrl+Tab (with Ctrl held) and the fourteen special keys; 0 for
// every other key.
int FromVirtualKey(int virtualKey, bool ctrl, bool shift);

// The virtual key whose held state answers for a code: code >> 16 for
// special keys, the key-scan key of a character below 128, the low byte of
// a Ctrl form (0x200 set, Alt 0x400 perhaps), else 0 (no key).
int VirtualKeyOf(int code);

}  // namespace engine_keys
