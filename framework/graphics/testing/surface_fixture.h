#pragma once
// Test fixture for the display image's surface drawing: a windowed display on
// the DirectDraw stand-in in a chosen pixel layout with padded rows, and
// helpers to make images with surfaces and to read and write raw surface
// values.  Header only.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/testing/fake_display_host.h"
#include "platform/ddraw_config.h"

namespace Pyxa::testing {

enum class SurfaceLayout { k565, k555, k8888, k565Reversed, k8888Reversed };

inline std::string LayoutName(SurfaceLayout layout) {
    switch (layout) {
        case SurfaceLayout::k565: return "565";
        case SurfaceLayout::k555: return "555";
        case SurfaceLayout::k8888: return "8888";
        case SurfaceLayout::k565Reversed: return "565Reversed";
        case SurfaceLayout::k8888Reversed: return "8888Reversed";
    }
    return "?";
}
inline void PrintTo(SurfaceLayout layout, std::ostream* os) { *os << LayoutName(layout); }

class SurfaceFixture {
public:
    // Rows are padded by pitchPadding bytes (6 leaves them unaligned).
    explicit SurfaceFixture(SurfaceLayout layout, int pitchPadding = 6) : layout_(layout) {
        config_->desktopWidth = 320;
        config_->desktopHeight = 240;
        config_->desktopBits = Sixteen() ? 16 : 32;
        config_->sixteenBitIs555 = layout == SurfaceLayout::k555;
        config_->channelOrder = Reversed() ? platform::ddraw::ChannelOrder::kRedLow
                                           : platform::ddraw::ChannelOrder::kRedHigh;
        config_->pitchPadding = pitchPadding;
        host_.width = 320;
        host_.height = 240;
        host_.images.display = &display_;
        result_ = display_.Init(nullptr, true);
    }

    bool Ready() const { return result_ == DDInterface::RESULT_OK; }
    bool Sixteen() const {
        return layout_ == SurfaceLayout::k565 || layout_ == SurfaceLayout::k555 ||
               layout_ == SurfaceLayout::k565Reversed;
    }
    bool Reversed() const {
        return layout_ == SurfaceLayout::k565Reversed || layout_ == SurfaceLayout::k8888Reversed;
    }
    bool Is565() const { return layout_ == SurfaceLayout::k565 || layout_ == SurfaceLayout::k565Reversed; }
    DDInterface& Display() { return display_; }
    FakeDisplayHost& Host() { return host_; }
    platform::ddraw::ScopedDDrawConfig& Config() { return config_; }

    // An image of the pixels, with or without a surface built from them.
    std::unique_ptr<DDImage> Image(int width, int height, const std::vector<uint32_t>& pixels, bool onSurface = true) {
        auto image = std::make_unique<DDImage>(&display_);
        image->SetBits(pixels.data(), width, height, true);
        if (onSurface) {
            EXPECT_TRUE(image->BuildSurface());
        }
        return image;
    }
    // An opaque image of one colour whose only copy is on its surface.
    std::unique_ptr<DDImage> Filled(int width, int height, uint32_t argb) {
        auto image = Image(width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), argb));
        image->DropMemoryCopies();
        return image;
    }

    // The surface value of a colour: each channel keeps its top bits.
    uint32_t Encode(uint32_t r, uint32_t g, uint32_t b) const {
        if (!Sixteen()) return Reversed() ? (b << 16) | (g << 8) | r : (r << 16) | (g << 8) | b;
        const int greenBits = layout_ == SurfaceLayout::k555 ? 5 : 6;
        const uint32_t R = r >> 3, G = g >> (8 - greenBits), B = b >> 3;
        if (Reversed()) return (B << 11) | (G << 5) | R;
        return (R << (5 + greenBits)) | (G << 5) | B;
    }
    // Red, green and blue fields of a surface value (in their own bits).
    void Decode(uint32_t v, uint32_t* r, uint32_t* g, uint32_t* b) const {
        if (!Sixteen()) {
            *r = Reversed() ? v & 0xFF : (v >> 16) & 0xFF;
            *g = (v >> 8) & 0xFF;
            *b = Reversed() ? (v >> 16) & 0xFF : v & 0xFF;
            return;
        }
        const int greenBits = layout_ == SurfaceLayout::k555 ? 5 : 6;
        const uint32_t high = v >> (5 + greenBits) & 31, low = v & 31;
        *g = (v >> 5) & ((1u << greenBits) - 1);
        *r = Reversed() ? low : high;
        *b = Reversed() ? high : low;
    }

    static uint32_t Get(DDImage& image, int x, int y) {
        EXPECT_TRUE(image.LockSurface());
        const DDSURFACEDESC& d = image.lockDescription;
        const auto* row = static_cast<const uint8_t*>(d.surface) + static_cast<size_t>(y) * static_cast<size_t>(d.pitch);
        uint32_t value = 0;
        std::memcpy(&value, row + x * static_cast<int>(d.pixelFormat.bitCount / 8), d.pixelFormat.bitCount / 8);
        image.UnlockSurface();
        return value;
    }
    static void Set(DDImage& image, int x, int y, uint32_t value) {
        ASSERT_TRUE(image.LockSurface());
        const DDSURFACEDESC& d = image.lockDescription;
        auto* row = static_cast<uint8_t*>(d.surface) + static_cast<size_t>(y) * static_cast<size_t>(d.pitch);
        std::memcpy(row + x * static_cast<int>(d.pixelFormat.bitCount / 8), &value, d.pixelFormat.bitCount / 8);
        image.UnlockSurface();
    }

private:
    SurfaceLayout layout_;
    platform::ddraw::ScopedDDrawConfig config_;
    FakeDisplayHost host_;
    DDInterface display_{&host_};
    int result_ = -1;
};

// Base of the tests run once for each surface layout.
class SurfaceLayoutTest : public ::testing::TestWithParam<SurfaceLayout> {
protected:
    void SetUp() override { ASSERT_TRUE(f_.Ready()); }

    // The colour of a surface value as (r, g, b) in the channels' own bits.
    std::vector<uint32_t> Fields(uint32_t v) const {
        uint32_t r, g, b;
        f_.Decode(v, &r, &g, &b);
        return {r, g, b};
    }

    SurfaceFixture f_{GetParam()};
};

}  // namespace Pyxa::testing
