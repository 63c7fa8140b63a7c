/*
 * Sets up a small Direct3D scene for a test: the constructor builds the chain from the DirectDraw
 * object to the device, and the test draws with it, adds textures filled with a repeatable pattern
 * and reads the result back as 32-bit pixels. The struct owns every interface it makes, so callers
 * borrow the pointers and must not release them.
 */
#pragma once
// For tests: the DirectDraw object, a 3D-capable target of the desktop's
// format, the Direct3D object and a software device drawing into the
// target, with textures made on the same object; released together.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw_config.h"

namespace platform::testing {

struct Software3D {
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;
    std::vector<IDirectDrawSurface7*> textures;

    // Order matters: the target and d3d both come from dd, and the device needs both of them. The
    // checks are EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    Software3D(int width, int height) {
        void* object = nullptr;
        EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(object);
        DDSURFACEDESC2 desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = static_cast<std::uint32_t>(width);
        desc.height = static_cast<std::uint32_t>(height);
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        EXPECT_EQ(dd->CreateSurface(&desc, &target, nullptr), DD_OK);
        EXPECT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), S_OK);
        EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
    }
    ~Software3D() {
        // Released in reverse order of use, with dd, which made the surfaces, last.
        for (IDirectDrawSurface7* t : textures) t->Release();
        device->Release();
        d3d->Release();
        target->Release();
        dd->Release();
    }
    Software3D(const Software3D&) = delete;
    Software3D& operator=(const Software3D&) = delete;

    // A side x side texture of the format (ddraw::kTexture*), painted.
    IDirectDrawSurface7* Texture(std::uint32_t code, int side) {
        DDSURFACEDESC2 desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = desc.height = static_cast<std::uint32_t>(side);
        desc.caps.caps = DDSCAPS_TEXTURE;
        desc.pixelFormat = platform::d3d::TexturePixelFormat(code);
        IDirectDrawSurface7* t = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &t, nullptr), DD_OK);
        // The list keeps the reference that the destructor gives back.
        textures.push_back(t);
        Paint(t, 0);
        return t;
    }

    // Texels of every value, in a pattern that differs with round.
    static void Paint(IDirectDrawSurface7* t, int round) {
        DDSURFACEDESC2 lock;
        ASSERT_EQ(t->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
        const std::uint32_t bytes = lock.pixelFormat.bitCount / 8;
        for (std::uint32_t y = 0; y < lock.height; ++y)
            for (std::uint32_t x = 0; x < lock.width; ++x) {
                // Unsigned arithmetic wraps, so the pattern is the same on every run. At x = 1, y
                // = 0, round 0 the texel is 37 * 2654435761 = 0xDE049695 modulo 2^32; a 16-bit
                // format gets only its first two bytes in memory, 0x9695 on a little-endian
                // machine.
                const std::uint32_t texel = (x * 37 + y * 91 + static_cast<std::uint32_t>(round) * 53) * 2654435761u;
                std::memcpy(static_cast<std::uint8_t*>(lock.surface) + y * lock.pitch + x * bytes, &texel, bytes);
            }
        t->Unlock(nullptr);
    }

    // A 32-bit surface's pixels, row by row (read through a lock).
    static std::vector<std::uint32_t> Pixels(IDirectDrawSurface7* s) {
        DDSURFACEDESC2 lock;
        std::vector<std::uint32_t> pixels;
        EXPECT_EQ(s->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
        // Any other depth fails the test and returns an empty vector, but still reaches the Unlock
        // below.
        if (lock.pixelFormat.bitCount != 32) {
            ADD_FAILURE() << "not a 32-bit surface";
        } else {
            pixels.resize(static_cast<size_t>(lock.width) * lock.height);
            // Copied row by row because pitch may exceed width * 4; the result has no padding.
            for (std::uint32_t y = 0; y < lock.height; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y) * lock.width],
                            static_cast<std::uint8_t*>(lock.surface) + y * lock.pitch, lock.width * 4u);
        }
        s->Unlock(nullptr);
        return pixels;
    }
    std::vector<std::uint32_t> TargetPixels() const { return Pixels(target); }
};

}  // namespace platform::testing
