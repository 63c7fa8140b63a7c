#include "engine/app/engine_key_codes.h"

namespace engine_keys {

namespace {

constexpr int kShiftBit = 0x100;
constexpr int kCtrlBit = 0x200;

// Punctuation of the US layout: unshifted and shifted character per key.
struct PunctuationKey {
    char plain;
    char shifted;
    int virtualKey;
};
constexpr PunctuationKey kPunctuation[] = {
    {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD}, {'.', '>', 0xBE}, {'/', '?', 0xBF},
    {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
};
// Shifted digits: ')' is Shift+0, '!' Shift+1 and so on.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

constexpr int kSpecialKeys[] = {0x2E, 0x2D, 0x25, 0x27, 0x26, 0x28, 0x22, 0x21, 0x11, 0x10, 0x12, 0x24, 0x13, 0x23};

}  // namespace

int KeyScan(int c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c | kShiftBit;
    if (c >= '0' && c <= '9') return c;
    for (int d = 0; d < 10; ++d) {
        if (c == kShiftedDigits[d]) return ('0' + d) | kShiftBit;
    }
    for (const PunctuationKey& key : kPunctuation) {
        if (c == key.plain) return key.virtualKey;
        if (c == key.shifted) return key.virtualKey | kShiftBit;
    }
    switch (c) {
        case ' ': return 0x20;
        case 8: return 0x08;     // Backspace
        case 9: return 0x09;     // Tab
        case 13: return 0x0D;    // Enter
        case 27: return 0x1B;    // Escape
        case 10: return 0x0D | kCtrlBit;  // Ctrl+Enter
        case 127: return 0x08 | kCtrlBit;  // Ctrl+Backspace
        case 0: return '2' | kCtrlBit | kShiftBit;
        case 28: return 0xDC | kCtrlBit;
        case 29: return 0xDD | kCtrlBit;
        case 30: return '6' | kCtrlBit | kShiftBit;
        case 31: return 0xBD | kCtrlBit | kShiftBit;
        default: break;
    }
    if (c >= 1 && c <= 26) return ('A' + c - 1) | kCtrlBit;
    return -1;
}

int FromCharacter(std::uint32_t character, bool ctrl, bool shift) {
    if (!ctrl) return character >= 1 && character <= 0xFFFF ? static_cast<int>(character) : 0;
    if (character >= 1 && character <= 26) return 0x240 + static_cast<int>(character) + (shift ? kShiftBit : 0);
    const int scanned = character <= 0xFF ? KeyScan(static_cast<int>(character)) : -1;
    if (scanned < 0 || (scanned & kCtrlBit) == 0) return 0;
    return scanned;
}

int FromVirtualKey(int virtualKey, bool ctrl, bool shift) {
    if (ctrl && virtualKey == 0x09) return shift ? kCtrlShiftTab : kCtrlTab;
    for (int key : kSpecialKeys) {
        if (virtualKey == key) return key << 16;
    }
    return 0;
}

int VirtualKeyOf(int code) {
    if (code >= 0x10000) return code >> 16;
    if (code >= 0 && code < 128) return KeyScan(code) & 0xFF;
    // A Ctrl form names its key in the low byte; any other code is a
    // character no key of the US layout types (U+0E08 is no Backspace).
    if (code >= kCtrlBit && code < 0x800 && (code & kCtrlBit) != 0) return code & 0xFF;
    return 0;
}

}  // namespace engine_keys
