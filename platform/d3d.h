#pragma once
// Direct3D 7: the 3D device, in our own declarations.
//
// There is no graphics processor here.  The device is our own software
// rasteriser: it draws pre-transformed, lit vertices (screen position, rhw 1,
// diffuse colour, one texture) straight into the memory of its render
// target, a DirectDraw surface created with DDSCAPS_3DDEVICE.  Textures are
// DirectDraw surfaces with DDSCAPS_TEXTURE in A8R8G8B8, A4R4G4B4, R5G6B5 or
// 8-bit palettised (alpha from the palette entries' flags) format.
//
// Pixel centres lie on integer coordinates; triangles follow the top-left
// fill rule, so the two triangles of a quad never touch one pixel twice.
// Texels are sampled at their centres ((i + 0.5) / size), by the nearest
// texel or bilinearly, with clamped addressing.  The texture is modulated by
// the diffuse colour (alpha too with ALPHAOP MODULATE, else the texture's
// alpha is taken); the result is blended as the SRCBLEND and DESTBLEND
// states say.  Lines light the pixels whose centres they leave along their
// major axis, so a line strip never lights a shared end twice and a short
// last segment starting at a pixel centre lights that pixel.  No z-buffer,
// no perspective: z and rhw are carried and ignored.
//
// The adapter identifies itself (through IDirectDraw7::GetDeviceIdentifier)
// as the software device: "Software Rasterizer".  ddraw_config.h holds the
// switches tests use for its limits, formats and failures, and the hook that
// wraps every device made (platform/testing/recording_d3d_device.h records
// the calls).

#include <cstdint>

#include "platform/ddraw.h"

// ---------------------------------------------------------------------------
// Result codes (DirectDraw's facility, 0x88760000 plus the number).
inline constexpr HRESULT D3D_OK = S_OK;
inline constexpr HRESULT D3DERR_INVALID_DEVICE = MakeDDResult(705);
inline constexpr HRESULT D3DERR_INITFAILED = MakeDDResult(706);
inline constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDDResult(736);
inline constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDDResult(760);
inline constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDDResult(761);
inline constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDDResult(2048);

// ---------------------------------------------------------------------------
// Render states and their values.
inline constexpr std::uint32_t D3DRENDERSTATE_ZENABLE = 7;
inline constexpr std::uint32_t D3DRENDERSTATE_ZWRITEENABLE = 14;
inline constexpr std::uint32_t D3DRENDERSTATE_SRCBLEND = 19;
inline constexpr std::uint32_t D3DRENDERSTATE_DESTBLEND = 20;
inline constexpr std::uint32_t D3DRENDERSTATE_CULLMODE = 22;
inline constexpr std::uint32_t D3DRENDERSTATE_DITHERENABLE = 26;
inline constexpr std::uint32_t D3DRENDERSTATE_ALPHABLENDENABLE = 27;
inline constexpr std::uint32_t D3DRENDERSTATE_SPECULARENABLE = 29;
inline constexpr std::uint32_t D3DRENDERSTATE_LIGHTING = 137;
inline constexpr std::uint32_t kD3DRenderStateCount = 256;

inline constexpr std::uint32_t D3DBLEND_ZERO = 1;
inline constexpr std::uint32_t D3DBLEND_ONE = 2;
inline constexpr std::uint32_t D3DBLEND_SRCALPHA = 5;
inline constexpr std::uint32_t D3DBLEND_INVSRCALPHA = 6;
inline constexpr std::uint32_t D3DCULL_NONE = 1;

// Texture stage states and their values.
inline constexpr std::uint32_t D3DTSS_COLOROP = 1;
inline constexpr std::uint32_t D3DTSS_ALPHAOP = 4;
inline constexpr std::uint32_t D3DTSS_ADDRESSU = 13;
inline constexpr std::uint32_t D3DTSS_ADDRESSV = 14;
inline constexpr std::uint32_t D3DTSS_MAGFILTER = 16;
inline constexpr std::uint32_t D3DTSS_MINFILTER = 17;
inline constexpr std::uint32_t D3DTSS_MIPFILTER = 18;
inline constexpr std::uint32_t kD3DStageStateCount = 32;

inline constexpr std::uint32_t D3DTOP_DISABLE = 1;
inline constexpr std::uint32_t D3DTOP_SELECTARG1 = 2;
inline constexpr std::uint32_t D3DTOP_MODULATE = 4;
inline constexpr std::uint32_t D3DTFG_POINT = 1;
inline constexpr std::uint32_t D3DTFG_LINEAR = 2;
inline constexpr std::uint32_t D3DTFN_POINT = 1;
inline constexpr std::uint32_t D3DTFN_LINEAR = 2;
inline constexpr std::uint32_t D3DTFP_NONE = 1;
inline constexpr std::uint32_t D3DTFP_POINT = 2;
inline constexpr std::uint32_t D3DTADDRESS_CLAMP = 3;

// Primitives, vertex formats, clears and draw flags.
enum D3DPRIMITIVETYPE : std::uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
inline constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
inline constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
inline constexpr std::uint32_t D3DFVF_SPECULAR = 0x080;
inline constexpr std::uint32_t D3DFVF_TEX1 = 0x100;
inline constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
inline constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;
inline constexpr std::uint32_t D3DCLEAR_STENCIL = 0x4;
inline constexpr std::uint32_t D3DDP_WAIT = 0x1;

// Capabilities.
inline constexpr std::uint32_t D3DPTEXTURECAPS_ALPHAPALETTE = 0x80;
// Texture-format enumeration callback results.
inline constexpr HRESULT D3DENUMRET_CANCEL = 0;
inline constexpr HRESULT D3DENUMRET_OK = 1;

// ---------------------------------------------------------------------------
// Records.

// The one vertex layout the device draws: D3DFVF_XYZRHW | D3DFVF_DIFFUSE |
// D3DFVF_SPECULAR | D3DFVF_TEX1, 32 bytes.
struct D3DScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    std::uint32_t diffuse = 0;   // 0xAARRGGBB
    std::uint32_t specular = 0;  // ignored
    float u = 0, v = 0;
};
static_assert(sizeof(D3DScreenVertex) == 32);
inline constexpr std::uint32_t kD3DScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

struct D3DVIEWPORT7 {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct D3DRECT {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct D3DPRIMCAPS {
    std::uint32_t textureCaps = 0;  // D3DPTEXTURECAPS_*
};

struct D3DDEVICEDESC7 {
    D3DPRIMCAPS triCaps;
    D3DPRIMCAPS lineCaps;
    std::uint32_t minTextureWidth = 0, minTextureHeight = 0;
    std::uint32_t maxTextureWidth = 0, maxTextureHeight = 0;  // 0: not reported
    std::uint32_t maxTextureAspectRatio = 0;                  // 0: no limit
};

using D3DEnumPixelFormatsCallback = HRESULT (*)(DDPIXELFORMAT* format, void* context);

// ---------------------------------------------------------------------------
// Interfaces.

extern const IID IID_IDirect3D7;
extern const IID IID_IDirect3DHALDevice;

class IDirect3DDevice7 : public IUnknown {
public:
    virtual HRESULT GetCaps(D3DDEVICEDESC7* out) = 0;
    virtual HRESULT EnumTextureFormats(D3DEnumPixelFormatsCallback callback, void* context) = 0;
    virtual HRESULT SetViewport(D3DVIEWPORT7* viewport) = 0;
    // Fills the viewport (or the rectangles, inside it) with the colour.
    virtual HRESULT Clear(std::uint32_t count, D3DRECT* rects, std::uint32_t flags, std::uint32_t colour, float z,
                          std::uint32_t stencil) = 0;
    // The target must be a surface made with DDSCAPS_3DDEVICE.
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* target, std::uint32_t flags) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetRenderState(std::uint32_t state, std::uint32_t value) = 0;
    virtual HRESULT SetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value) = 0;
    // Stage 0 only; null unbinds.  The device holds a reference.
    virtual HRESULT SetTexture(std::uint32_t stage, IDirectDrawSurface7* texture) = 0;
    // Draws inside a scene; vertices in kD3DScreenVertexFormat.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t vertexFormat, void* vertices,
                                  std::uint32_t count, std::uint32_t flags) = 0;
};

class IDirect3D7 : public IUnknown {
public:
    // Only IID_IDirect3DHALDevice is offered.
    virtual HRESULT CreateDevice(const IID& device, IDirectDrawSurface7* target, IDirect3DDevice7** out) = 0;
};

namespace platform::d3d {
// The pixel format of a texture format code of the software device
// (ddraw::kTextureA8R8G8B8 and the others; anything else is 8-bit palettised).
DDPIXELFORMAT TexturePixelFormat(std::uint32_t code);
}  // namespace platform::d3d
