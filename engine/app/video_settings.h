#pragma once
// The engine's video choices: the video-mode table, the registry values
// that refine it, and the wider-display test.  The setters and the start-up
// set-up are KrOrvexApp's (orvex_app.h).
//
// Registry values (DWORD):
//   "FullscreenBits"   application key   16 or 32; others are ignored (the mode's depth)
//   "EnableWidescreenAspectRatioCorrection"
//                      application key   0 or 1; absent: 0, and 0 is stored;
//                                        other values count as 0
//   "ScreenMode"       framework sub key 0 windowed, 1 full screen; absent or
//                                        another value: full screen
//   "AutoEnable3D"     application key   written as 1 when 3D is switched on
//   "Is3D"             framework sub key whether it exists decides whether the
//                                        3D preference applies

#include <cstdint>
#include <optional>

#include "framework/base/aspect_ratio.h"

struct VideoMode {
    int width;
    int height;
    int depth;
};

// 0: 640 x 480 x 16, 1: 640 x 480 x 32, 2: 800 x 600 x 16, 3: 800 x 600 x 32,
// anything else 640 x 480 x 32.
VideoMode VideoModeFor(int index);

// The full-screen depth: a stored 16 or 32 replaces the mode's depth.
int FullscreenDepth(int modeDepth, std::optional<std::uint32_t> stored);

// Windowed unless "ScreenMode" holds exactly 0.
bool WindowedFromScreenMode(std::optional<std::uint32_t> stored);

// The update interval in ms for an update rate (1000 / rate, integer division).
int UpdateIntervalFor(std::uint32_t updateRate);

// The display (aspect r : s) is wider than a width x height screen.
bool IsDisplayWiderThan(int width, int height, const Pyxa::AspectRatio& display);
