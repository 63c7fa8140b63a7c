#pragma once
// The sprite steps the engine frame runs: every sprite's update, then the
// attached sprites moved with their parents, and the fractional step of
// display-timed pacing.  The sprite manager installs them; until it does
// the frame runs without sprites.

struct SpriteStepHooks {
    void (*tickAll)() = nullptr;
    void (*updateAttached)() = nullptr;
    void (*stepFractional)(float fraction) = nullptr;
};

SpriteStepHooks& TheSpriteStepHooks();
