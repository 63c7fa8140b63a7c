/*
 * Turns device readings into key presses. Poll obtains a reading through Read, compares it with
 * previous_, posts the keys that became active and reports whether the asked key is held. Create
 * has to come before the first Poll, which settles in present_ whether a device exists.
 */
#include "engine/app/joystick_input.h"

EngineJoystick::EngineJoystick() = default;
EngineJoystick::~EngineJoystick() = default;

void EngineJoystick::Create() { device_ = platform::OpenJoystick(); }

void EngineJoystick::Release() { device_.reset(); }

// 21844 gives -1, 21845 to 43690 give 0, 43691 gives 1; values outside 0 to 0xFFFF count as
// centred.
std::int32_t EngineJoystick::AxisDirection(std::int32_t raw) {
    if (raw >= kCentreLow && raw <= kCentreHigh) return 0;
    if (raw >= 0 && raw < kCentreLow) return -1;
    if (raw > kCentreHigh && raw <= 0xFFFF) return 1;
    return 0;
}

bool EngineJoystick::Read(JoystickReading* reading) {
    // The count is not reset by a good read, and the eleventh failure is the last one tried.
    if (device_ == nullptr || failures_ > kMaxReadFailures) return false;
    platform::JoystickState state;
    if (!device_->Acquire() || !device_->Poll() || !device_->GetState(&state)) {
        ++failures_;
        return false;
    }
    reading->x = AxisDirection(state.x);
    reading->y = AxisDirection(state.y);
    reading->z = AxisDirection(state.z);
    for (int i = 0; i < platform::kJoystickButtons; ++i) reading->buttons[i] = (state.buttons[i] & 0x80) != 0;
    return true;
}

bool EngineJoystick::Poll(int key, const JoystickKeyMap& map, bool enabled, const std::function<void(int)>& post) {
    if (present_ < 0) present_ = device_ != nullptr ? 1 : 0;
    if (present_ == 0 || !enabled) return false;
    JoystickReading now;
    if (!Read(&now)) return false;

    bool match = false;
    const auto direction = [&](std::int32_t value, std::int32_t previous, std::int32_t negativeKey,
                               std::int32_t positiveKey) {
        const std::int32_t mapped = value < 0 ? negativeKey : positiveKey;
        if (value == 0 || mapped == 0) return;
        if (key == mapped) match = true;
        // A jump from -1 straight to 1 also posts, as any change to a non-zero value does.
        if (previous != value) post(mapped);
    };
    direction(now.x, previous_.x, map.directions[0], map.directions[1]);
    direction(now.y, previous_.y, map.directions[2], map.directions[3]);
    for (int i = 0; i < platform::kJoystickButtons; ++i) {
        const std::int32_t mapped = map.buttons[i];
        if (mapped == 0 || !now.buttons[i]) continue;
        if (key == mapped) match = true;
        if (!previous_.buttons[i]) post(mapped);
    }
    // Kept only after a successful read, so a key held across a failed one is not posted again.
    previous_ = now;
    return match;
}
