// SDL's audio as the sound device's output.
//
// SDL's audio system is brought up for each open and taken down with each
// close (and after a failed open), so that every attempt finds the sound
// server as it is now: a server that was restarted, or one started after the
// program, is found by the next attempt.  These calls run on the output
// keeper's thread only (audio_output.h); they use SDL's own audio start
// (SDL_AudioInit), not the subsystem count the video side also keeps.
//
// Where no sound server answers, SDL falls back to ALSA, whose library
// prints every error it meets on stderr: its printer is replaced by a silent
// one, and a failed open is said once, in one line.

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <mutex>

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"

namespace platform::audio {
namespace {

// ALSA's error printer: (file, line, function, error, format, ...).
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library SDL loads when it falls back to it, made to keep its
// errors to itself.  No ALSA, nothing to quiet.
void QuietAlsa() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) return;
        using Printer = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetPrinter = int (*)(Printer);
        auto* set = reinterpret_cast<SetPrinter>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set != nullptr) set(&QuietAlsaError);
        // Kept loaded: SDL shares it.
    });
}

void SayNoOutputOnce(const std::string& why) {
    static std::once_flag once;
    std::call_once(once, [&] {
        std::fprintf(stderr, "No sound output could be opened (%s); the sound joins in when one can be.\n",
                     why.empty() ? "no reason given" : why.c_str());
    });
}

void Callback(void* link, Uint8* stream, int bytes) {
    static_cast<OutputLink*>(link)->Pull(reinterpret_cast<std::int16_t*>(stream),
                                         static_cast<std::uint32_t>(bytes) / 4, true);
}

class SdlBackend final : public OutputBackend {
public:
    bool Open(OutputLink& link, std::string& why) override {
        QuietAlsa();
        if (SDL_AudioInit(nullptr) != 0) {
            why = SDL_GetError();
            SayNoOutputOnce(why);
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kMixRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kOutputFrames;
        want.callback = &Callback;
        want.userdata = &link;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            why = SDL_GetError();
            SDL_AudioQuit();
            SayNoOutputOnce(why);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    bool Lost() override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

    void Close() override {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_AudioQuit();
    }

    OutputList Outputs() override {
        const bool up = device_ != 0;
        if (!up) {
            QuietAlsa();
            if (SDL_AudioInit(nullptr) != 0) return {};
        }
        OutputList list;
        const char* driver = SDL_GetCurrentAudioDriver();
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            if (name != nullptr) list.emplace_back(name, driver != nullptr ? driver : "");
        }
        if (!up) SDL_AudioQuit();
        return list;
    }

private:
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

OutputBackend& SdlOutput() {
    static SdlBackend* const backend = new SdlBackend();  // the keeper may use it while the process ends
    return *backend;
}

}  // namespace platform::audio
