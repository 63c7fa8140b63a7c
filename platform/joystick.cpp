/*
 * Opens the joystick that SDL lists last and reads it in the program's ranges, unless an installed
 * factory supplies the device. OpenJoystick consults one process-wide factory slot, which
 * ScopedJoystickFactory fills and later restores. An opened device holds the SDL joystick and one
 * reference to SDL's joystick subsystem; Poll refreshes SDL's values and GetState then copies
 * them.
 */
#include "platform/joystick.h"

#include <SDL.h>

#include <utility>

namespace platform {

namespace {

ScopedJoystickFactory::Factory& InstalledFactory() {
    static auto* factory = new ScopedJoystickFactory::Factory;
    return *factory;
}

// SDL reports axes as -32768..32767.
std::int32_t FromSdlAxis(Sint16 value) { return static_cast<std::int32_t>(value) + kJoystickAxisCentre; }

class SdlJoystickDevice : public JoystickDevice {
public:
    explicit SdlJoystickDevice(SDL_Joystick* joystick) : joystick_(joystick) {}
    ~SdlJoystickDevice() override {
        SDL_JoystickClose(joystick_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    SdlJoystickDevice(const SdlJoystickDevice&) = delete;
    SdlJoystickDevice& operator=(const SdlJoystickDevice&) = delete;

    bool Acquire() override { return SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }

    bool Poll() override {
        SDL_JoystickUpdate();
        return SDL_JoystickGetAttached(joystick_) == SDL_TRUE;
    }

    bool GetState(JoystickState* state) override {
        if (state == nullptr || SDL_JoystickGetAttached(joystick_) != SDL_TRUE) return false;
        // Starts centred with no button down, so axes and buttons the stick lacks keep those
        // values.
        JoystickState read;
        const int axes = SDL_JoystickNumAxes(joystick_);
        std::int32_t* targets[] = {&read.x, &read.y, &read.z};
        // The shift maps -32768 to 0, 0 to 32768 and 32767 to 65535.
        for (int i = 0; i < 3 && i < axes; ++i) *targets[i] = FromSdlAxis(SDL_JoystickGetAxis(joystick_, i));
        const int buttons = SDL_JoystickNumButtons(joystick_);
        for (int i = 0; i < kJoystickButtons && i < buttons; ++i) {
            read.buttons[i] = SDL_JoystickGetButton(joystick_, i) != 0 ? 0x80 : 0;
        }
        *state = read;
        return true;
    }

private:
    SDL_Joystick* joystick_;
};

std::unique_ptr<JoystickDevice> OpenSdlJoystick() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
    const int count = SDL_NumJoysticks();
    SDL_Joystick* joystick = count > 0 ? SDL_JoystickOpen(count - 1) : nullptr;
    // No device will exist to give back the subsystem reference taken above, so it is released
    // here.
    if (joystick == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return nullptr;
    }
    return std::make_unique<SdlJoystickDevice>(joystick);
}

}  // namespace

std::unique_ptr<JoystickDevice> OpenJoystick() {
    const ScopedJoystickFactory::Factory& factory = InstalledFactory();
    return factory ? factory() : OpenSdlJoystick();
}

// Each scope restores the factory it found, so nested scopes must end in reverse order.
ScopedJoystickFactory::ScopedJoystickFactory(Factory factory) : previous_(std::move(InstalledFactory())) {
    InstalledFactory() = std::move(factory);
}

ScopedJoystickFactory::~ScopedJoystickFactory() { InstalledFactory() = std::move(previous_); }

}  // namespace platform
