#pragma once
// Test double of the application as memory images see it: records the image
// set and the texture calls, and answers with settable values.

#include <memory>
#include <set>
#include <vector>

#include "framework/graphics/image_host.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/native_display.h"

namespace Pyxa::testing {

class FakeImageHost : public ImageHost {
public:
    void RegisterImage(MemoryImage* image) override { images.insert(image); }
    void UnregisterImage(MemoryImage* image) override {
        images.erase(image);
        ReleaseTextures(image);
    }
    void ReleaseTextures(MemoryImage* image) override {
        released.push_back(image);
        image->textureData = nullptr;
    }
    const NativeDisplay* GetDisplay() const override { return display; }
    bool IsHardware3DOn() const override { return hardware3D; }
    bool ReadBitsFromTextures(MemoryImage* image) override {
        ++readBacks;
        if (!readBackSucceeds) return false;
        const int count = image->PixelCount();
        for (int i = 0; i < count; ++i) image->bits[i] = readBackPixel;
        return true;
    }
    bool TextureHoldsPixels(const MemoryImage*) const override { return textureCurrent; }

    std::set<MemoryImage*> images;
    std::vector<MemoryImage*> released;
    const NativeDisplay* display = nullptr;
    bool hardware3D = false;
    bool readBackSucceeds = false;
    uint32_t readBackPixel = 0;
    int readBacks = 0;
    bool textureCurrent = false;
};

// A 32-bit display with red, green and blue in 0xFF0000, 0xFF00 and 0xFF.
inline NativeDisplay Display8888() {
    NativeDisplay d;
    d.bitsPerPixel = 32;
    d.redMask = 0xFF0000, d.greenMask = 0xFF00, d.blueMask = 0xFF;
    d.redBits = d.greenBits = d.blueBits = 8;
    d.redShift = 16, d.greenShift = 8, d.blueShift = 0;
    return d;
}

// A 16-bit 5-6-5 display.
inline NativeDisplay Display565() {
    NativeDisplay d;
    d.bitsPerPixel = 16;
    d.redMask = 0xF800, d.greenMask = 0x07E0, d.blueMask = 0x001F;
    d.redBits = 5, d.greenBits = 6, d.blueBits = 5;
    d.redShift = 11, d.greenShift = 5, d.blueShift = 0;
    return d;
}

// A memory image of the given pixels (committed), bound to no application.
inline std::unique_ptr<MemoryImage> MakeImage(int width, int height, const std::vector<uint32_t>& pixels,
                                              ImageHost* host = nullptr) {
    auto image = std::make_unique<MemoryImage>(host);
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

}  // namespace Pyxa::testing
