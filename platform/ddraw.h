#pragma once
// DirectDraw: the display's surfaces, in our own declarations.
//
// Surfaces are plain memory in the display's pixel format (32-bit 8888 by
// default, 16-bit 565 after a 16-bit display mode); writes to the primary
// surface are presented into the application's SDL window.  Full screen is
// emulated by a borderless desktop-sized window that scales the picture.
// ddraw_config.h holds the switches tests use to choose formats, pad pitches
// and make calls fail; ddraw_present.h reads back what was presented.
//
// One device object answers as both IDirectDraw and IDirectDraw7; every
// surface answers as both IDirectDrawSurface and IDirectDrawSurface7.

#include <cstdint>

#include "platform/com.h"
#include "platform/win_rect.h"

struct SDL_Window;

// The window a display works in.
using DDWindow = SDL_Window*;

// ---------------------------------------------------------------------------
// Result codes: DirectDraw's facility codes are 0x88760000 plus the number.
constexpr HRESULT MakeDDResult(std::uint32_t code) { return ResultFromBits(0x88760000u + code); }

inline constexpr HRESULT DD_OK = S_OK;
inline constexpr HRESULT DDERR_GENERIC = E_FAIL;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DDERR_NOTINITIALIZED = CO_E_NOTINITIALIZED;
inline constexpr HRESULT DDERR_INVALIDCAPS = MakeDDResult(100);
inline constexpr HRESULT DDERR_INVALIDMODE = MakeDDResult(120);
inline constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDResult(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDDResult(145);
inline constexpr HRESULT DDERR_INVALIDRECT = MakeDDResult(150);
inline constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDDResult(212);
inline constexpr HRESULT DDERR_NOCOLORKEY = MakeDDResult(215);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDDResult(225);
inline constexpr HRESULT DDERR_NOTFOUND = MakeDDResult(255);
inline constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDDResult(380);
inline constexpr HRESULT DDERR_SURFACEBUSY = MakeDDResult(430);
inline constexpr HRESULT DDERR_SURFACELOST = MakeDDResult(450);
inline constexpr HRESULT DDERR_SURFACENOTATTACHED = MakeDDResult(460);
inline constexpr HRESULT DDERR_VERTICALBLANKINPROGRESS = MakeDDResult(537);
inline constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDDResult(540);
inline constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDDResult(564);
inline constexpr HRESULT DDERR_NOHWND = MakeDDResult(569);
inline constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDDResult(582);
inline constexpr HRESULT DDERR_NOTLOCKED = MakeDDResult(584);
inline constexpr HRESULT DDERR_CANTCREATEDC = MakeDDResult(585);
inline constexpr HRESULT DDERR_NODC = MakeDDResult(586);
inline constexpr HRESULT DDERR_DCALREADYCREATED = MakeDDResult(620);
inline constexpr HRESULT DDERR_NOMONITORINFORMATION = MakeDDResult(696);

// ---------------------------------------------------------------------------
// Flags.

// Surface description fields that are valid.
inline constexpr std::uint32_t DDSD_CAPS = 0x1;
inline constexpr std::uint32_t DDSD_HEIGHT = 0x2;
inline constexpr std::uint32_t DDSD_WIDTH = 0x4;
inline constexpr std::uint32_t DDSD_PITCH = 0x8;
inline constexpr std::uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
inline constexpr std::uint32_t DDSD_LPSURFACE = 0x800;
inline constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000;
inline constexpr std::uint32_t DDSD_CKSRCBLT = 0x10000;

// Surface capabilities.
inline constexpr std::uint32_t DDSCAPS_BACKBUFFER = 0x4;
inline constexpr std::uint32_t DDSCAPS_COMPLEX = 0x8;
inline constexpr std::uint32_t DDSCAPS_FLIP = 0x10;
inline constexpr std::uint32_t DDSCAPS_FRONTBUFFER = 0x20;
inline constexpr std::uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr std::uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr std::uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr std::uint32_t DDSCAPS_TEXTURE = 0x1000;
inline constexpr std::uint32_t DDSCAPS_3DDEVICE = 0x2000;
inline constexpr std::uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
inline constexpr std::uint32_t DDSCAPS2_TEXTUREMANAGE = 0x10;
inline constexpr std::uint32_t DDSCAPS2_D3DTEXTUREMANAGE = 0x20000;

// Pixel format flags.
inline constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
inline constexpr std::uint32_t DDPF_PALETTEINDEXED8 = 0x20;
inline constexpr std::uint32_t DDPF_RGB = 0x40;

// Lock, blit, flip, colour-key, cooperative-level and vertical-blank flags.
inline constexpr std::uint32_t DDLOCK_WAIT = 0x1;
inline constexpr std::uint32_t DDLOCK_READONLY = 0x10;
inline constexpr std::uint32_t DDLOCK_WRITEONLY = 0x20;
inline constexpr std::uint32_t DDBLT_COLORFILL = 0x400;
inline constexpr std::uint32_t DDBLT_KEYSRC = 0x8000;
inline constexpr std::uint32_t DDBLT_WAIT = 0x1000000;
inline constexpr std::uint32_t DDBLTFX_ARITHSTRETCHY = 0x1;
inline constexpr std::uint32_t DDFLIP_WAIT = 0x1;
inline constexpr std::uint32_t DDCKEY_SRCBLT = 0x8;
inline constexpr std::uint32_t DDSCL_FULLSCREEN = 0x1;
inline constexpr std::uint32_t DDSCL_NORMAL = 0x8;
inline constexpr std::uint32_t DDSCL_EXCLUSIVE = 0x10;
inline constexpr std::uint32_t DDWAITVB_BLOCKBEGIN = 0x1;
inline constexpr std::uint32_t DDPCAPS_8BIT = 0x4;
inline constexpr std::uint32_t DDPCAPS_ALLOW256 = 0x40;
inline constexpr std::uint32_t DDPCAPS_ALPHA = 0x400;

// ---------------------------------------------------------------------------
// Records.

struct DDCOLORKEY {
    std::uint32_t low = 0;   // lowest colour value that is keyed out
    std::uint32_t high = 0;  // highest, inclusive
};

struct DDPIXELFORMAT {
    std::uint32_t size = sizeof(DDPIXELFORMAT);
    std::uint32_t flags = 0;  // DDPF_*
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
};

struct DDSCAPS {
    std::uint32_t caps = 0;
};

struct DDSCAPS2 {
    std::uint32_t caps = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t caps3 = 0;
    std::uint32_t caps4 = 0;
};

// The version-1 surface description.
struct DDSURFACEDESC {
    std::uint32_t size = sizeof(DDSURFACEDESC);
    std::uint32_t flags = 0;  // DDSD_*
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::int32_t pitch = 0;  // bytes from one row to the next
    std::uint32_t backBufferCount = 0;
    std::uint32_t mipMapCount = 0;
    std::uint32_t alphaBitDepth = 0;
    std::uint32_t reserved = 0;
    void* surface = nullptr;  // first pixel while locked
    DDCOLORKEY destOverlayKey;
    DDCOLORKEY destBltKey;
    DDCOLORKEY srcOverlayKey;
    DDCOLORKEY srcBltKey;
    DDPIXELFORMAT pixelFormat;
    DDSCAPS caps;
};

// The newer surface description, with the extended caps.
struct DDSURFACEDESC2 {
    std::uint32_t size = sizeof(DDSURFACEDESC2);
    std::uint32_t flags = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::int32_t pitch = 0;
    std::uint32_t backBufferCount = 0;
    std::uint32_t mipMapCount = 0;
    std::uint32_t alphaBitDepth = 0;
    std::uint32_t reserved = 0;
    void* surface = nullptr;
    DDCOLORKEY destOverlayKey;
    DDCOLORKEY destBltKey;
    DDCOLORKEY srcOverlayKey;
    DDCOLORKEY srcBltKey;
    DDPIXELFORMAT pixelFormat;
    DDSCAPS2 caps;
    std::uint32_t textureStage = 0;
};

namespace platform::ddraw {

// The older and the newer surface description, field for field: every field
// both have, the four colour keys included.  Widening leaves the newer
// caps words and the texture stage zero; narrowing drops them.
DDSURFACEDESC2 WidenSurfaceDesc(const DDSURFACEDESC& desc);
DDSURFACEDESC NarrowSurfaceDesc(const DDSURFACEDESC2& desc);

}  // namespace platform::ddraw

struct DDBLTFX {
    std::uint32_t size = sizeof(DDBLTFX);
    std::uint32_t effects = 0;  // DDBLTFX_*
    std::uint32_t fillColor = 0;  // with DDBLT_COLORFILL
};

struct PALETTEENTRY {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;  // the alpha with DDPCAPS_ALPHA
};

struct DDDEVICEIDENTIFIER2 {
    char driver[512] = {};
    char description[512] = {};
    std::uint32_t driverVersionHigh = 0;
    std::uint32_t driverVersionLow = 0;
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    std::uint32_t subSysId = 0;
    std::uint32_t revision = 0;
    GUID deviceIdentifier;
    std::uint32_t whqlLevel = 0;
};

// ---------------------------------------------------------------------------
// Interfaces and their identifiers.

extern const IID IID_IDirectDraw;
extern const IID IID_IDirectDraw7;
extern const IID IID_IDirectDrawSurface;
extern const IID IID_IDirectDrawSurface7;

class IDirectDrawSurface;
class IDirectDrawSurface7;
class IDirectDrawClipper;
class IDirectDrawPalette;

// A device context on a surface, for text drawn by the system font
// (platform/dd_text.h draws into it).
struct DDSurfaceDC;
using HDC = DDSurfaceDC*;

class IDirectDrawClipper : public IUnknown {
public:
    // Binds the clipper to a window: blits through it are clipped to the client area.
    virtual HRESULT SetHWnd(std::uint32_t flags, DDWindow window) = 0;
};

class IDirectDrawPalette : public IUnknown {
public:
    virtual HRESULT GetEntries(std::uint32_t flags, std::uint32_t base, std::uint32_t count, PALETTEENTRY* out) = 0;
    virtual HRESULT SetEntries(std::uint32_t flags, std::uint32_t base, std::uint32_t count, const PALETTEENTRY* in) = 0;
};

class IDirectDrawSurface : public IUnknown {
public:
    // Whole-surface lock (rect must be null); a locked surface refuses a
    // second lock, blits and device contexts with DDERR_SURFACEBUSY.
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* out, std::uint32_t flags, void* event) = 0;
    virtual HRESULT Unlock(void* rect) = 0;
    // Copies, or stretches by nearest neighbour when the sizes differ;
    // DDBLT_KEYSRC skips source pixels inside the source colour key.
    virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, std::uint32_t flags, DDBLTFX* fx) = 0;
    virtual HRESULT Flip(IDirectDrawSurface* target, std::uint32_t flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* out) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* out) = 0;
    virtual HRESULT SetColorKey(std::uint32_t flags, DDCOLORKEY* key) = 0;
    virtual HRESULT GetColorKey(std::uint32_t flags, DDCOLORKEY* out) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetDC(HDC* out) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
};

class IDirectDrawSurface7 : public IUnknown {
public:
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* out, std::uint32_t flags, void* event) = 0;
    virtual HRESULT Unlock(RECT* rect) = 0;
    virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, std::uint32_t flags, DDBLTFX* fx) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* out) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* out) = 0;
    virtual HRESULT SetColorKey(std::uint32_t flags, DDCOLORKEY* key) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** out) = 0;
};

class IDirectDraw : public IUnknown {
public:
    virtual HRESULT SetCooperativeLevel(DDWindow window, std::uint32_t flags) = 0;
    // Full screen only; emulated (see ddraw_config.h for the failing switch).
    virtual HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer) = 0;
    virtual HRESULT CreateClipper(std::uint32_t flags, IDirectDrawClipper** out, IUnknown* outer) = 0;
    virtual HRESULT WaitForVerticalBlank(std::uint32_t flags, void* event) = 0;
    virtual HRESULT GetScanLine(std::uint32_t* out) = 0;
    virtual HRESULT GetMonitorFrequency(std::uint32_t* out) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
    // Total and free video memory for the given caps, in bytes.
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, std::uint32_t* total, std::uint32_t* free) = 0;
};

class IDirectDraw7 : public IUnknown {
public:
    virtual HRESULT SetCooperativeLevel(DDWindow window, std::uint32_t flags) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(std::uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) = 0;
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, std::uint32_t* total, std::uint32_t* free) = 0;
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* out, std::uint32_t flags) = 0;
    virtual HRESULT GetMonitorFrequency(std::uint32_t* out) = 0;
};

// ---------------------------------------------------------------------------
// Library entry points.  A null device pointer selects the default device.

using DirectDrawCreateFn = HRESULT (*)(GUID* device, IDirectDraw** out, IUnknown* outer);
using DirectDrawCreateExFn = HRESULT (*)(GUID* device, void** out, const IID& iid, IUnknown* outer);

HRESULT DirectDrawCreate(GUID* device, IDirectDraw** out, IUnknown* outer);
HRESULT DirectDrawCreateEx(GUID* device, void** out, const IID& iid, IUnknown* outer);
