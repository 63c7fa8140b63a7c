#include "platform/clipboard.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/call_recording.h"

namespace platform {
namespace {

CallRecording<std::string>& TheRecording() {
    static auto* recording = new CallRecording<std::string>;
    return *recording;
}

bool RecordToFile(const char* path, const std::string& text) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool SetClipboardText(const std::string& text) {
    if (TheRecording().RecordIfInstalled(text)) return true;
    if (const char* path = std::getenv("KR_CLIPBOARD_RECORD_FILE"); path != nullptr && *path != '\0') {
        return RecordToFile(path, text);
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

ScopedClipboardRecorder::ScopedClipboardRecorder() { TheRecording().Install(); }
ScopedClipboardRecorder::~ScopedClipboardRecorder() { TheRecording().Uninstall(); }
std::vector<std::string> ScopedClipboardRecorder::Texts() const { return TheRecording().Calls(); }

}  // namespace platform
