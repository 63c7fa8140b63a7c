#pragma once
// A joystick that exists only in SDL, for tests: OpenJoystick opens it like a
// real one, and the test moves its axes and presses its buttons.  Values set
// here reach readers at their next poll.  Detach unplugs it.

#include <SDL.h>

#include <cstdint>

namespace platform::testing {

class VirtualJoystick {
public:
    explicit VirtualJoystick(int axes = 3, int buttons = 32) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
        started_ = true;
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
        if (index < 0) return;
        joystick_ = SDL_JoystickOpen(index);
        if (joystick_ != nullptr) instance_ = SDL_JoystickInstanceID(joystick_);
    }
    ~VirtualJoystick() {
        Detach();
        if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    bool IsAttached() const { return joystick_ != nullptr; }

    // raw: 0..65535, the program's axis range.
    void SetAxis(int axis, std::int32_t raw) {
        if (joystick_ != nullptr) SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(raw - 32768));
    }
    void SetButton(int button, bool down) {
        if (joystick_ != nullptr) SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }

    void Detach() {
        if (joystick_ == nullptr) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        SDL_JoystickUpdate();
    }

private:
    bool started_ = false;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

}  // namespace platform::testing
