// D3DInterface: the device, the frame and its fixed states, and the record of
// a failed device call.

#include "framework/graphics/d3d_interface.h"

#include <algorithm>
#include <memory>

#include "framework/graphics/dd_interface.h"
#include "framework/graphics/directx_error_names.h"
#include "framework/graphics/display_host.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/memory_image.h"
#include "platform/registry.h"

namespace Pyxa {
namespace {

// Handed to the enumeration callback through its untyped context pointer; formats gathers
// TextureFormatCode bits.
struct FormatScan {
    int formats = 0;
};

// Called once for each texture format the device offers. The masks must match exactly, so a 16-bit
// format with red mask 0x7C00 is passed over although it is also RGB. The return value keeps the
// enumeration going, so the bits of every match are combined.
HRESULT CollectFormat(DDPIXELFORMAT* f, void* context) {
    auto* scan = static_cast<FormatScan*>(context);
    const bool alpha = (f->flags & DDPF_ALPHAPIXELS) != 0;
    const bool rgb = (f->flags & DDPF_RGB) != 0;
    if (f->flags == (DDPF_RGB | DDPF_PALETTEINDEXED8) && f->bitCount == 8) {
        scan->formats |= kFormatPalette8;
    } else if (rgb && alpha && f->bitCount == 32 && f->alphaMask == 0xFF000000u && f->redMask == 0xFF0000 &&
               f->greenMask == 0xFF00 && f->blueMask == 0xFF) {
        scan->formats |= kFormatA8R8G8B8;
    } else if (rgb && alpha && f->bitCount == 16 && f->alphaMask == 0xF000 && f->redMask == 0x0F00 &&
               f->greenMask == 0x00F0 && f->blueMask == 0x000F) {
        scan->formats |= kFormatA4R4G4B4;
    } else if (rgb && !alpha && f->bitCount == 16 && f->redMask == 0xF800 && f->greenMask == 0x07E0 &&
               f->blueMask == 0x001F) {
        scan->formats |= kFormatR5G6B5;
    }
    return D3DENUMRET_OK;
}

}  // namespace

// The limits are static, so a new object must clear what an earlier one left in them.
D3DInterface::D3DInterface() { ResetLimits(); }

// Inside a destructor the virtual call reaches this class's ReleaseAll, not an override, so a
// derived class has to release its own things before this runs.
D3DInterface::~D3DInterface() {
    ReleaseAll();
    texturedImages.clear();
}

void D3DInterface::ResetLimits() {
    minTextureWidth = minTextureHeight = 64;
    maxTextureWidth = maxTextureHeight = 64;
    maxTextureAspect = 1;
    textureFormats = 0;
    linearFiltering = false;
}

// The text stays in last3DError until a later failure replaces it or EndScene or Init clears it; a
// successful call leaves it alone.
bool D3DInterface::Check3D(const char* context, HRESULT result) {
    if (SUCCEEDED(result)) return false;
    last3DError = std::string(context) + ": " + DirectXErrorName(result);
    RecordError(last3DError);
    return true;
}

void D3DInterface::RecordError(const std::string& text) {
    // A failing call may repeat every frame: the registry is written only
    // when the text changes.
    if (text == recordedError_) return;
    // Remembered before the registry work and kept when EndScene clears last3DError, so the same
    // failure in the next frame stops at the test above, even if the key could not be written.
    recordedError_ = text;
    const std::string key = display != nullptr && display->GetApplication() != nullptr
                                ? display->GetApplication()->RegistryKey()
                                : std::string();
    if (key.empty()) return;
    platform::HKEY handle = nullptr;
    if (platform::RegCreateKey(platform::HKEY_CURRENT_USER, ("SOFTWARE\\" + key + "\\Test3D").c_str(),
                               platform::KEY_ALL_ACCESS, &handle) != 0) {
        return;
    }
    // The size of a REG_SZ value counts the terminating null, hence the added 1.
    platform::RegSetValue(handle, "RuntimeError", platform::REG_SZ, text.c_str(),
                          static_cast<std::uint32_t>(text.size() + 1));
    platform::RegCloseKey(handle);
}

// Takes the interfaces in the order they depend on each other: surface, Direct3D object, device. A
// failure returns at once and releases nothing; what was already obtained stays in the members
// until ReleaseAll.
bool D3DInterface::Init(DDInterface* owner) {
    last3DError.clear();
    display = owner;
    window = owner->GetWindow();
    directDraw7 = owner->GetDirectDraw7();
    // This failure has no HRESULT and does not pass through Check3D, so its text is not written to
    // the registry.
    if (directDraw7 == nullptr || owner->GetDrawSurface() == nullptr) {
        // Without the DirectDraw 7 object there is no device to make.
        last3DError = "No DirectDraw 7 object";
        return false;
    }
    if (Check3D("Query DrawSurface",
                owner->GetDrawSurface()->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(&drawSurface7)))) {
        return false;
    }
    if (Check3D("QueryInterface IID_IDirect3D7",
                directDraw7->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)))) {
        return false;
    }
    if (Check3D("CreateDevice IID_IDirect3DHALDevice",
                direct3D->CreateDevice(IID_IDirect3DHALDevice, drawSurface7, &device))) {
        return false;
    }
    D3DDEVICEDESC7 caps;
    if (Check3D("", device->GetCaps(&caps))) return false;

    // A maximum width of 0 is taken as no usable limits, and tiles fall back to 64 x 64.
    if (caps.maxTextureWidth == 0) {
        minTextureWidth = minTextureHeight = maxTextureWidth = maxTextureHeight = 64;
        maxTextureAspect = 1;
    } else {
        // Values are capped while still unsigned, so a huge one cannot turn negative in the cast:
        // 0xFFFFFFFF gives 1024, and a minimum of 0 gives 1.
        minTextureWidth = std::max(1, static_cast<int>(std::min<std::uint32_t>(caps.minTextureWidth, 1024)));
        minTextureHeight = std::max(1, static_cast<int>(std::min<std::uint32_t>(caps.minTextureHeight, 1024)));
        maxTextureWidth = static_cast<int>(std::min<std::uint32_t>(caps.maxTextureWidth, 1024));
        maxTextureHeight = static_cast<int>(std::min<std::uint32_t>(std::max<std::uint32_t>(caps.maxTextureHeight, 1), 1024));
        // An aspect ratio of 0 means no limit. 65536 has that effect, since sides of 1 to 1024
        // never exceed a ratio of 1024.
        maxTextureAspect = caps.maxTextureAspectRatio == 0
                               ? 65536
                               : static_cast<int>(std::min<std::uint32_t>(caps.maxTextureAspectRatio, 65536));
    }
    linearFiltering = false;

    FormatScan scan;
    device->EnumTextureFormats(CollectFormat, &scan);
    textureFormats = scan.formats;
    // Palettised textures are used only if the device honours alpha in palette entries; without
    // that, transparency would be lost.
    if ((caps.triCaps.textureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) == 0) textureFormats &= ~kFormatPalette8;

    viewport = D3DVIEWPORT7{};
    viewport.width = static_cast<std::uint32_t>(owner->GetWidth());
    viewport.height = static_cast<std::uint32_t>(owner->GetHeight());
    device->SetViewport(&viewport);
    // No rectangles means the whole target, which starts as opaque black.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    return true;
}

// Textures go first, while the device still exists for reading them back, then the device, then
// the objects it was made from. DeleteTextureData must not erase from texturedImages, because the
// loop is walking that set; it is emptied afterwards.
void D3DInterface::ReleaseAll() {
    EndScene();
    for (MemoryImage* image : texturedImages) {
        // Pixels kept only in the textures come back to memory first, so a
        // rebuilt display (or a fall back to 2D) still has them.
        if (!image->bits && !image->IsPalettised() && !image->nativeBits && TexturesHoldPixels(image)) {
            const size_t count = static_cast<size_t>(image->PixelCount());
            // One extra word holds the guard value behind the last pixel. If reading back fails
            // the buffer is dropped again, so that incomplete pixels are not taken for the image.
            image->bits = std::make_unique<uint32_t[]>(count + 1);
            image->bits[count] = MemoryImage::kGuardWord;
            if (!ReadBitsFromTextures(image)) image->bits.reset();
        }
        DeleteTextureData(image);
    }
    texturedImages.clear();
    platform::ReleaseAndClear(device);
    platform::ReleaseAndClear(direct3D);
    platform::ReleaseAndClear(drawSurface7);
}

// Drawing calls come through here first, but the states are set only when a frame is opened. The
// minimised test comes before the inScene test, so drawing also stops in a frame that is already
// open.
bool D3DInterface::PreDraw() {
    if (device == nullptr) return false;
    if (display != nullptr && display->GetApplication() != nullptr && display->GetApplication()->IsMinimised()) return false;
    if (inScene) return true;
    // A failure here sets only the flag and leaves last3DError unchanged, and the next draw tries
    // again.
    if (FAILED(device->SetRenderTarget(drawSurface7, 0))) {
        renderTargetFailed = true;
        return false;
    }
    renderTargetFailed = false;
    device->BeginScene();
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Clamping keeps linear filtering at a tile's edge from mixing in texels of the opposite edge.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    // With depth testing off, later draws cover earlier ones, as in 2D drawing.
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    // Mirrored quads have the opposite winding and would vanish if culling were on.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    inScene = true;
    // Must agree with the point filters set above, because SetLinearFilter skips its calls when
    // this flag already matches.
    linearFiltering = false;
    return true;
}

// The frame's error has to be read before this call, which clears it. Without an open frame
// nothing is cleared, so the text of a failed Init survives ReleaseAll.
void D3DInterface::EndScene() {
    if (!inScene) return;
    if (device != nullptr) device->EndScene();
    inScene = false;
    last3DError.clear();
}

// Needs a device, so PreDraw must have succeeded. A source of 200 at alpha 128 over 100 gives
// about 150 in mode 0 and about 200 when added.
void D3DInterface::SetBlendMode(int mode) {
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, mode == kDrawModeNormal ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
}

void D3DInterface::SetLinearFilter(bool on) {
    if (on == linearFiltering) return;
    const char* context = on ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    Check3D(context, device->SetTextureStageState(0, D3DTSS_MINFILTER, on ? D3DTFN_LINEAR : D3DTFN_POINT));
    Check3D(context, device->SetTextureStageState(0, D3DTSS_MAGFILTER, on ? D3DTFG_LINEAR : D3DTFG_POINT));
    Check3D(context, device->SetTextureStageState(0, D3DTSS_MIPFILTER, on ? D3DTFP_POINT : D3DTFP_NONE));
    // Set even if a call above failed, so the failing calls are not repeated until the setting
    // changes or a new frame resets it.
    linearFiltering = on;
}

}  // namespace Pyxa
