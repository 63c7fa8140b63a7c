/*
 * Imitates a display closely enough for the application's start-up and drawing loop to run in
 * memory. Init takes the next scripted result and, on success, fills in the protected state of
 * DDInterface through a probe; Redraw and Cleanup mainly count. Tests set the public fields before
 * the call they should affect and read the counters afterwards.
 */
#pragma once
// A display for application tests: no DirectDraw, a screen image in memory,
// scripted initialisation results and a count of presentations.

#include <deque>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/display_host.h"
#include "framework/graphics/testing/dd_interface_probe.h"

namespace Pyxa::testing {

class FakeAppDisplay : public DDInterface {
public:
    explicit FakeAppDisplay(DisplayHost* host) : DDInterface(host) {
        // A 32-bit pixel layout with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7;
        // masks, shifts and bit counts must agree.
        bitsPerPixel = 32;
        redMask = 0xFF0000;
        greenMask = 0xFF00;
        blueMask = 0xFF;
        redBits = greenBits = blueBits = 8;
        redShift = 16;
        greenShift = 8;
        blueShift = 0;
    }

    int Init(DDWindow, bool isWindowed) override {
        ++inits;
        const int result = initResults.empty() ? RESULT_OK : initResults.front();
        if (!initResults.empty()) initResults.pop_front();
        DDInterfaceProbe probe(*this);
        // Set before the result is looked at, so a failed attempt also leaves its mode behind.
        probe.SetWindowed(isWindowed);
        if (result != RESULT_OK) return result;
        DisplayHost* host = GetApplication();
        // An existing image is kept, with its size, when Init runs again.
        if (probe.ScreenImage() == nullptr) {
            probe.ScreenImage() = std::make_unique<DDImage>(this);
            probe.ScreenImage()->Create(host->AppWidth(), host->AppHeight());
        }
        // Width and height fall back separately, so a test can make the draw surface differ from
        // the application's size in one direction only.
        const int width = drawWidth > 0 ? drawWidth : host->AppWidth();
        const int height = drawHeight > 0 ? drawHeight : host->AppHeight();
        probe.SetDrawSize(width, height);
        probe.SetPresentRect(Rect(0, 0, width, height));
        probe.SetInitialised(true);
        return RESULT_OK;
    }
    bool Redraw(const Rect*) override {
        ++presents;
        return redrawSucceeds;
    }
    bool SetCursorImage(Image* image) override {
        Image*& cursor = DDInterfaceProbe(*this).CursorImage();
        const bool changed = image != cursor;
        cursor = image;
        return changed;
    }
    void Cleanup() override {
        ++cleanups;
        DDInterface::Cleanup();
    }

    std::deque<int> initResults;  // results of the next Init calls; RESULT_OK once used up
    int drawWidth = 0;            // the draw surface's size; 0: the application's
    int drawHeight = 0;
    bool redrawSucceeds = true;
    int inits = 0;
    int presents = 0;
    int cleanups = 0;
};

}  // namespace Pyxa::testing
