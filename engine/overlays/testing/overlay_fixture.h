#pragma once
// Fixture of overlay tests: a fresh display state, a fake engine host
// (800 x 600) and overlays with memory images built from pixel lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/testing/fake_engine_host.h"
#include "framework/graphics/dd_image.h"

namespace engine_testing {

class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() : scopedHost_(&host) { KrOverlay::ResetDisplayState(); }
    ~OverlayTest() override { KrOverlay::ResetDisplayState(); }

    // Gives overlay a width x height image holding pixels (row by row).
    static void SetPixels(KrOverlay& overlay, int width, int height, const std::vector<std::uint32_t>& pixels) {
        overlay.CreateImage(width, height, true, true);
        Pyxa::DDImage* image = overlay.GetImage();
        image->transparencyForced = false;  // the flags follow the pixels
        image->SetBits(pixels.data(), width, height, true);
    }
    static void SetSolid(KrOverlay& overlay, int width, int height, std::uint32_t argb) {
        SetPixels(overlay, width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height, argb));
    }
    static std::uint32_t PixelAt(KrOverlay& overlay, int x, int y) {
        Pyxa::DDImage* image = overlay.GetImage();
        return image->GetBits()[y * image->GetWidth() + x];
    }

    FakeEngineHost host;

private:
    ScopedEngineHost scopedHost_;
};

}  // namespace engine_testing
