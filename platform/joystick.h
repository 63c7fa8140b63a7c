#pragma once
// One joystick, read as the program expects it: three axes X, Y and Z in
// 0..65535 (the centre near 32768) and 32 buttons whose state byte has its
// top bit (0x80) set while the button is down.
//
// OpenJoystick opens the joystick attached last, as a device that must be
// acquired and polled before its state is read; a device that was unplugged
// fails those calls.  Joystick events are read also while the program's
// window is in the background.  Tests install a factory (ScopedJoystickFactory)
// to hand out a double, or attach a virtual joystick
// (testing/virtual_joystick.h) that the real device reads.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

inline constexpr int kJoystickButtons = 32;
inline constexpr std::int32_t kJoystickAxisCentre = 32768;

struct JoystickState {
    std::int32_t x = kJoystickAxisCentre;
    std::int32_t y = kJoystickAxisCentre;
    std::int32_t z = kJoystickAxisCentre;
    std::uint8_t buttons[kJoystickButtons] = {};
};

class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;
    // False once the joystick is gone.
    virtual bool Acquire() = 0;
    // Takes in what the joystick reported since the last poll; false once it is gone.
    virtual bool Poll() = 0;
    // The state after the last poll; false (state untouched) when it cannot be read.
    virtual bool GetState(JoystickState* state) = 0;
};

// The last joystick attached, or null when there is none or the joystick
// service cannot start.
std::unique_ptr<JoystickDevice> OpenJoystick();

// For its lifetime, OpenJoystick answers with the factory's device.
class ScopedJoystickFactory {
public:
    using Factory = std::function<std::unique_ptr<JoystickDevice>()>;
    explicit ScopedJoystickFactory(Factory factory);
    ~ScopedJoystickFactory();
    ScopedJoystickFactory(const ScopedJoystickFactory&) = delete;
    ScopedJoystickFactory& operator=(const ScopedJoystickFactory&) = delete;

private:
    Factory previous_;
};

}  // namespace platform
