/*
 * Answers the display's questions about the application with fixed values, apart from the size and
 * bit depth given to the constructor. The display holds a pointer to this host, so the host has to
 * outlive it. The caller fills in the window and connects the image set to the display before
 * starting it, and disconnects the set before the display goes.
 */
#pragma once
// The application as the display smoke program's display and images see it:
// default settings, its window's geometry and the display's image set.

#include <string>

#include "framework/graphics/display_host.h"
#include "framework/graphics/display_image_set.h"
#include "platform/window.h"

namespace smoke {

class SmokeHost : public Pyxa::DisplayHost {
public:
    SmokeHost(int width, int height, int bits) : width_(width), height_(height), bits_(bits) {}

    int AppWidth() const override { return width_; }
    int AppHeight() const override { return height_; }
    int AppBitDepth() const override { return bits_; }
    bool WaitForVSync() const override { return false; }
    bool SoftVSync() const override { return true; }
    bool PageFlip() const override { return true; }
    bool NoFlipOverride() const override { return false; }
    bool WidescreenCorrection() const override { return true; }
    bool StretchToFit() const override { return false; }
    bool WindowedAspectCorrection() const override { return false; }
    Pyxa::AspectRatio WindowedTargetAspect() const override { return Pyxa::AspectRatio(4, 3); }
    bool Test3DRequested() const override { return false; }
    bool Automatic3D() const override { return false; }
    int MinVideoMemoryFor3D() const override { return 6; }
    int RecommendedVideoMemoryFor3D() const override { return 14; }
    void OnFresh3DTestResult() override {}
    std::string RegistryKey() const override { return std::string(); }  // keeps no record
    bool IsMinimised() const override { return false; }
    void SetVSyncTimingDisabled() override { vsyncTimingDisabled = true; }
    void ClientOrigin(DDWindow window, int* x, int* y) const override;
    void PlaceClientArea(DDWindow window, const RECT& client) override;
    // Hands out the address of a member, so the pointer is valid just as long as the host.
    Pyxa::ImageHost* Images() override { return &images; }

    Pyxa::DisplayImageSet images;
    // Stays 0 until the caller sets it; ClientOrigin and PlaceClientArea both act on this handle.
    platform::WindowHandle window = 0;  // the window the display presents into
    bool vsyncTimingDisabled = false;

private:
    int width_, height_, bits_;
};

}  // namespace smoke
