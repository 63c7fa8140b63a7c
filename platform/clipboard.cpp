/*
 * Turns narrow text into UTF-8 and hands it either to an installed recorder or to SDL's clipboard.
 * The conversion comes first, so a recorder sees the same bytes the desktop would be given.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include "platform/call_recording.h"

namespace platform {
namespace {

CallRecording<std::string>& TheClipboardRecording() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static auto* recording = new CallRecording<std::string>;
    return *recording;
}

bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int follow = 0;
        if (c < 0x80) {
            follow = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
        } else {
            // Stray continuation bytes, 0xC0, 0xC1 and values above 0xF4 cannot start a character.
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            // A sequence cut short by the end of the text makes the whole text invalid.
            if (i + static_cast<size_t>(k) >= text.size()) return false;
            if ((static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
        }
        i += static_cast<size_t>(follow) + 1;
    }
    return true;
}

}  // namespace

std::string ClipboardTextOf(const std::string& text) {
    if (IsValidUtf8(text)) return text;
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The top two bits go into the lead byte, the low six into the next: 0xE9 becomes 0xC3
            // 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool SetClipboardText(const std::string& text) {
    const std::string utf8 = ClipboardTextOf(text);
    if (TheClipboardRecording().RecordIfInstalled(utf8)) return true;
    // Checked after the recorder, so recording works without SDL's video started.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

ScopedClipboardRecorder::ScopedClipboardRecorder() { TheClipboardRecording().Install(); }
ScopedClipboardRecorder::~ScopedClipboardRecorder() { TheClipboardRecording().Uninstall(); }
std::vector<std::string> ScopedClipboardRecorder::Texts() const { return TheClipboardRecording().Calls(); }

}  // namespace platform
