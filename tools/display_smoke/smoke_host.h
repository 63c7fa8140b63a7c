#pragma once
// The application as the display smoke program's display and images see it:
// default settings, the SDL window's geometry and a plain image set.

#include <mutex>
#include <set>

#include "framework/graphics/display_host.h"
#include "framework/graphics/image_host.h"

namespace smoke {

class SmokeHost : public Pyxa::DisplayHost, public Pyxa::ImageHost {
public:
    SmokeHost(int width, int height, int bits) : width_(width), height_(height), bits_(bits) {}

    // DisplayHost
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
    void SetVSyncTimingDisabled() override { vsyncTimingDisabled = true; }
    void ClientOrigin(DDWindow window, int* x, int* y) const override;
    void PlaceClientArea(DDWindow window, const RECT& client) override;
    Pyxa::ImageHost* Images() override { return this; }

    // ImageHost
    void RegisterImage(Pyxa::MemoryImage* image) override;
    void UnregisterImage(Pyxa::MemoryImage* image) override;
    void ReleaseTextures(Pyxa::MemoryImage*) override {}
    const Pyxa::NativeDisplay* GetDisplay() const override { return display; }
    bool IsHardware3DOn() const override { return false; }
    bool ReadBitsFromTextures(Pyxa::MemoryImage*) override { return false; }
    bool TextureHoldsPixels(const Pyxa::MemoryImage*) const override { return false; }

    const Pyxa::NativeDisplay* display = nullptr;
    bool vsyncTimingDisabled = false;

private:
    int width_, height_, bits_;
    std::mutex mutex_;
    std::set<Pyxa::MemoryImage*> images_;
};

}  // namespace smoke
