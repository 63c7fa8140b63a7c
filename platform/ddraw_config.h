#pragma once
// Switches of the DirectDraw stand-in.  The defaults describe an ordinary
// desktop; tests change them (through ScopedDDrawConfig) to choose pixel
// formats, pad pitches and make calls fail as real hardware may.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ddraw.h"

class IDirect3DDevice7;

namespace platform::ddraw {

// Red, green and blue order inside a pixel.
enum class ChannelOrder {
    kRedHigh,  // the usual order: blue mask < green mask < red mask
    kRedLow,   // reversed: red in the lowest bits
};

struct Config {
    // Desktop: a size of 0 asks the video driver.  bits is 16, 24 or 32;
    // 0 asks the video driver too (see DesktopDepthOfFormat).
    int desktopWidth = 0;
    int desktopHeight = 0;
    int desktopBits = 0;

    // 16-bit layouts: green of 6 bits (5-6-5) or of 5 bits (5-5-5).
    bool sixteenBitIs555 = false;
    ChannelOrder channelOrder = ChannelOrder::kRedHigh;

    // Bytes added at the end of every surface row (pitch > width x bytes).
    int pitchPadding = 0;

    // Failures on request.
    bool missingDirectDrawCreate = false;
    bool missingDirectDrawCreateEx = false;
    HRESULT createResult = DD_OK;             // DirectDrawCreate / Ex
    bool refuseExclusive = false;             // SetCooperativeLevel full screen
    bool failDisplayModeChange = false;       // SetDisplayMode: DDERR_INVALIDMODE
    bool surfaceLost = false;                 // Blt and Flip onto the primary
    bool failLocks = false;                   // Lock answers DDERR_SURFACELOST
    // Called before each surface is created; a failure result refuses it.
    std::function<HRESULT(const DDSURFACEDESC2&)> createSurfaceHook;

    // Monitor refresh in Hz: negative asks the video driver, 0 reports failure.
    int monitorFrequency = -1;
    // GetScanLine: unset answers DDERR_UNSUPPORTED.
    std::function<HRESULT(std::uint32_t*)> scanLine;

    // Video memory in bytes.
    std::uint32_t totalVideoMemory = 128u << 20;
    std::uint32_t freeVideoMemory = 96u << 20;

    // Adapter identity.
    std::string adapterDescription = "Software Rasterizer";
    std::string adapterDriver = "pl_softd3d";

    // The software 3D device (platform/d3d.h).  Texture limits as its caps
    // report them (a maximum of 0 reports none; an aspect of 0 no limit).
    std::uint32_t minTextureSide = 1;
    std::uint32_t maxTextureSide = 2048;
    std::uint32_t maxTextureAspect = 0;
    bool alphaPaletteTextures = true;  // D3DPTEXTURECAPS_ALPHAPALETTE
    // Texture formats offered, a bit set of kTexture* below.
    std::uint32_t textureFormats = 0xF;
    // Threads a device draws its frames with, in bands of rows (1: each
    // draw at once on the caller's thread); 0 asks "KR_RASTER_THREADS", else
    // one per core.  Read when a device is made.
    int rasterThreads = 0;
    bool failCreateDevice = false;   // CreateDevice: D3DERR_INITFAILED
    bool failRenderTarget = false;   // SetRenderTarget: DDERR_SURFACELOST
    // Called with every device made; the device it returns is handed out
    // (tests wrap the device to record or fail its calls).
    std::function<IDirect3DDevice7*(IDirect3DDevice7* made)> wrapDevice;
};

// Texture formats of the software 3D device.
inline constexpr std::uint32_t kTextureA8R8G8B8 = 1;
inline constexpr std::uint32_t kTextureA4R4G4B4 = 2;
inline constexpr std::uint32_t kTextureR5G6B5 = 4;
inline constexpr std::uint32_t kTexturePalette8 = 8;

// The process-wide switches.  Change them only while no display runs.
Config& CurrentConfig();

// Replaces the switches for the lifetime of the object, restoring them after.
class ScopedDDrawConfig {
public:
    ScopedDDrawConfig() : saved_(CurrentConfig()) {}
    ~ScopedDDrawConfig() { CurrentConfig() = saved_; }
    ScopedDDrawConfig(const ScopedDDrawConfig&) = delete;
    ScopedDDrawConfig& operator=(const ScopedDDrawConfig&) = delete;
    Config* operator->() { return &CurrentConfig(); }

private:
    Config saved_;
};

// The desktop's size and colour depth (after the switches above): the
// present mode of the monitor the program's window is on.
struct DesktopMode {
    int width = 0;
    int height = 0;
    int bits = 32;
};
DesktopMode GetDesktopMode();

// Where an emulated full-screen mode's window goes: over the whole monitor
// the program's window is on, as that monitor is now (of the configured
// desktop size when one is given).
RECT FullScreenBounds();

// The depth a desktop of these pixels reports: the bytes each pixel takes,
// so a desktop of depth 24 in 32-bit pixels (the usual X server) is 32 and
// one of 15 in 16-bit pixels is 16; packed 24-bit pixels stay 24.  No
// format at all reports 32.
int DesktopDepthOfFormat(int bitsPerPixel, int bytesPerPixel);

// The RGB pixel format of a depth of 16, 24 or 32 bits under the switches.
DDPIXELFORMAT PixelFormatForDepth(int bits);

// The library's entry points as a program finds them: null when missing.
DirectDrawCreateFn FindDirectDrawCreate();
DirectDrawCreateExFn FindDirectDrawCreateEx();

}  // namespace platform::ddraw
