#pragma once
// The demonstration's screen-mode run (--mode-switches): windowed and full
// screen, 32 and 16 bits, each switch followed by a read-back of the frame
// shown and a screenshot that must load as the same picture.

#include <cstdint>
#include <string>

#include "framework/app/pyxa_app_base.h"

namespace demo {

class ModeSwitchCheck {
public:
    explicit ModeSwitchCheck(Pyxa::PyxaAppBase& app) : app_(app) {}

    // Called once per update after loading; true once the run is over.
    bool Step(int updatesSinceLoading);
    bool Passed() const { return failures_ == 0; }

private:
    void Switch(int stage);
    void Check(int stage);
    void Fail(const std::string& what);

    Pyxa::PyxaAppBase& app_;
    int failures_ = 0;
    int framesAtSwitch_ = 0;
};

}  // namespace demo
