#pragma once
// A sound application for tests: its main window is the desktop window, and
// its root folder is the folder given.

#include <string>

#include "sound/sound_enabled_app.h"
#include "sound/sound_state.h"

namespace sound_testing {

class TestSoundApp : public KrSoundEnabledApp {
public:
    explicit TestSoundApp(const std::string& root) : KrSoundEnabledApp("SoundTest") {
        WriteString("RootDir", root);
    }
    ~TestSoundApp() override {
        SoundOn = true;
        SoundPercent = 100;
    }
    int Run() override { return 0; }
};

}  // namespace sound_testing
