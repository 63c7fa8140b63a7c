/*
 * Answers the display's questions from public fields, so a test sets up a situation by assigning
 * to them before or between calls. Calls in the other direction leave their traces in
 * freshResults, vsyncTimingDisabled and placed. Nothing here resets those traces, so they build up
 * over the life of the object and a test with several steps must compare or clear them itself.
 */
#pragma once
// Test double of the application as the display sees it: settable settings,
// a record of the flag and window calls, and an image host whose display is
// the DDInterface under test.

#include <vector>

#include "framework/graphics/display_host.h"
#include "framework/graphics/testing/fake_image_host.h"

namespace Pyxa::testing {

class FakeDisplayHost : public DisplayHost {
public:
    int AppWidth() const override { return width; }
    int AppHeight() const override { return height; }
    int AppBitDepth() const override { return bitDepth; }
    bool WaitForVSync() const override { return waitForVSync; }
    bool SoftVSync() const override { return softVSync; }
    bool PageFlip() const override { return pageFlip; }
    bool NoFlipOverride() const override { return noFlipOverride; }
    bool WidescreenCorrection() const override { return widescreenCorrection; }
    bool StretchToFit() const override { return stretch; }
    bool WindowedAspectCorrection() const override { return windowedAspectCorrection; }
    AspectRatio WindowedTargetAspect() const override { return targetAspect; }
    bool Test3DRequested() const override { return test3D; }
    bool Automatic3D() const override { return automatic3D; }
    // The two video memory limits are constants with no field behind them; a test that needs
    // others has to override these methods.
    int MinVideoMemoryFor3D() const override { return 6; }
    int RecommendedVideoMemoryFor3D() const override { return 14; }
    void OnFresh3DTestResult() override { ++freshResults; }
    std::string RegistryKey() const override { return registryKey; }
    bool IsMinimised() const override { return minimised; }
    void SetVSyncTimingDisabled() override { vsyncTimingDisabled = true; }
    // The window is ignored, so all windows share one origin. Both pointers are written without a
    // check and must not be null.
    void ClientOrigin(DDWindow, int* x, int* y) const override {
        *x = originX;
        *y = originY;
    }
    void PlaceClientArea(DDWindow, const RECT& client) override { placed.push_back(client); }
    // The default is a member, so the returned pointer is good only while this host lives. A
    // replacement in imageHost is not owned and must outlive its use.
    ImageHost* Images() override { return imageHost != nullptr ? imageHost : &images; }

    int width = 800;
    int height = 600;
    int bitDepth = 32;
    bool waitForVSync = false;
    bool softVSync = true;
    bool pageFlip = true;
    bool noFlipOverride = false;
    bool widescreenCorrection = true;
    bool stretch = false;
    bool windowedAspectCorrection = false;
    AspectRatio targetAspect{4, 3};
    bool test3D = false;
    bool automatic3D = false;
    std::string registryKey;
    bool minimised = false;
    int originX = 0;
    int originY = 0;

    int freshResults = 0;
    bool vsyncTimingDisabled = false;
    std::vector<RECT> placed;
    FakeImageHost images;
    ImageHost* imageHost = nullptr;  // answers for the images instead of images when set
};

}  // namespace Pyxa::testing
