#pragma once
// The engine's joystick: one device (the last one attached) read once per
// engine update and turned into key input.  A direction or mapped button
// that becomes active posts its key code once; while it stays active the
// key counts as held.
//
// A joystick that fails to be read (unplugged, say) is read again on the
// next update, until more than kMaxReadFailures reads have failed; then it
// is never read again in this run.  No joystick is the normal case.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/joystick.h"

// One reading: each axis -1, 0 or 1, each button pressed or not.
struct JoystickReading {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    bool buttons[platform::kJoystickButtons] = {};
};

// The keys a joystick stands for: X negative, X positive, Y negative, Y
// positive, and one per button (0: unmapped).
struct JoystickKeyMap {
    const std::int32_t* directions;  // four codes
    const std::int32_t* buttons;     // 32 codes
};

class EngineJoystick {
public:
    static constexpr int kMaxReadFailures = 10;
    // Raw axis values in this range (both ends included) count as centred.
    static constexpr std::int32_t kCentreLow = 0x5555;
    static constexpr std::int32_t kCentreHigh = 0xAAAA;

    EngineJoystick();
    ~EngineJoystick();

    // Opens the joystick (platform/joystick.h); none is no error.
    void Create();
    void Release();
    bool HasDevice() const { return device_ != nullptr; }

    // Acquire, poll and read; false without a device, once reading has
    // stopped, or when a step fails (every failure counts).
    bool Read(JoystickReading* reading);
    // Reads and posts through post the keys of directions and mapped buttons
    // that became active; true when key is held through the joystick.  False
    // (the previous reading kept) when nothing was read.
    bool Poll(int key, const JoystickKeyMap& map, bool enabled, const std::function<void(int)>& post);

    int ReadFailures() const { return failures_; }
    const JoystickReading& Previous() const { return previous_; }

    // -1, 0 or 1 for a raw axis value.
    static std::int32_t AxisDirection(std::int32_t raw);

private:
    std::unique_ptr<platform::JoystickDevice> device_;
    JoystickReading previous_;
    int failures_ = 0;
    int present_ = -1;  // worked out on the first poll
};
