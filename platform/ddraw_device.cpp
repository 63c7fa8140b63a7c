// The DirectDraw device object and the library's entry points.

#include <SDL.h>

#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "platform/d3d_device.h"
#include "platform/ddraw.h"
#include "platform/ddraw_config.h"
#include "platform/ddraw_display_state.h"
#include "platform/ddraw_objects.h"
#include "platform/ddraw_surface.h"

const IID IID_IDirectDraw = {0x6C14DB80u, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDraw7 = {0x15E65EC0u, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawSurface = {0x6C14DB81u, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDrawSurface7 = {0x06675A80u, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

namespace platform::ddraw {
namespace {

// At this limit on both sides, 32-bit pixels take 16384 x 16384 x 4 bytes, or 1 GiB before row
// padding, which still fits a signed 32-bit count.
constexpr int kLargestSurfaceSide = 16384;

// Both interfaces are separate bases of one object with a single reference count. Pointers handed
// out must be cast to the right base first, since the two bases lie at different addresses. The
// private destructor leaves Release as the way to end the object.
class Device final : public IDirectDraw, public IDirectDraw7 {
public:
    Device() {
        // A failed start does not fail the device; the result is kept so that the destructor
        // undoes only a start that worked.
        videoInit_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        display_ = std::make_shared<DisplayState>();
    }

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IDirectDraw) {
            *out = static_cast<IDirectDraw*>(this);
        } else if (iid == IID_IDirectDraw7) {
            *out = static_cast<IDirectDraw7*>(this);
        } else if (iid == IID_IDirect3D7) {
            *out = d3d::MakeDirect3D(static_cast<IDirectDraw7*>(this));
            // Returns before the AddRef below, because the pointer handed out is the Direct3D
            // object and not one of this device's own interfaces.
            return S_OK;
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return refs_.Add(); }
    std::uint32_t Release() override {
        // The count is copied to a local because refs_ no longer exists after the delete.
        const std::uint32_t left = refs_.Drop();
        if (left == 0) delete this;
        return left;
    }

    HRESULT SetCooperativeLevel(DDWindow window, std::uint32_t flags) override {
        const HRESULT hr = display_->SetCooperativeLevel(window, flags);
        // Once set, this stays set: a later refused call does not take away the right to create a
        // primary surface.
        if (SUCCEEDED(hr)) levelSet_ = true;
        return hr;
    }
    HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits) override {
        return display_->SetDisplayMode(static_cast<int>(width), static_cast<int>(height), static_cast<int>(bits));
    }
    HRESULT RestoreDisplayMode() override {
        display_->RestoreDisplayMode();
        return DD_OK;
    }

    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown*) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        // The size field tells the description versions apart, so a structure of another size is
        // refused before its other fields are read. The out pointer is already null by then.
        if (desc == nullptr || desc->size != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
        Surface* surface = nullptr;
        const HRESULT hr = Create(*desc, &surface);
        // A Surface also has two interface bases, so Create works with the concrete type and each
        // overload casts to the interface its caller asked for.
        if (SUCCEEDED(hr)) *out = static_cast<IDirectDrawSurface7*>(surface);
        return hr;
    }

    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown*) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (desc == nullptr || desc->size != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
        // Widening sends old descriptions through the same Create, so the rules and the test hook
        // deal with one type only.
        DDSURFACEDESC2 full = WidenSurfaceDesc(*desc);
        Surface* surface = nullptr;
        const HRESULT hr = Create(full, &surface);
        if (SUCCEEDED(hr)) *out = static_cast<IDirectDrawSurface*>(surface);
        return hr;
    }

    HRESULT CreateClipper(std::uint32_t, IDirectDrawClipper** out, IUnknown*) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        *out = new Clipper();
        return DD_OK;
    }

    HRESULT CreatePalette(std::uint32_t flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                          IUnknown*) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if ((flags & DDPCAPS_8BIT) == 0) return DDERR_UNSUPPORTED;
        *out = new Palette(entries);
        return DD_OK;
    }

    HRESULT WaitForVerticalBlank(std::uint32_t, void*) override {
        std::uint32_t hz = 0;
        // The blank is simulated by sleeping to the next multiple of the refresh period on the
        // tick clock, with 60 Hz assumed when the rate is unknown. At 60 Hz the period is 16: at
        // tick 1000 the remainder is 8 and the sleep is 8, while exactly on a multiple it is a
        // full 16.
        if (FAILED(GetMonitorFrequency(&hz)) || hz == 0) hz = 60;
        const std::uint32_t period = 1000 / hz;
        const std::uint32_t now = platform::GetTickCount();
        platform::Sleep(period - now % period);
        return DD_OK;
    }

    HRESULT GetScanLine(std::uint32_t* out) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        const auto& scanLine = CurrentConfig().scanLine;
        // An empty function object tests false, which gives the unsupported answer.
        return scanLine ? scanLine(out) : DDERR_UNSUPPORTED;
    }

    HRESULT GetMonitorFrequency(std::uint32_t* out) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        int hz = CurrentConfig().monitorFrequency;
        // Only a negative setting asks SDL. SDL reports a rate of 0 when it does not know, and
        // that ends in the same failure as a configured 0.
        if (hz < 0) {
            SDL_DisplayMode mode;
            hz = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
        }
        if (hz <= 0) return DDERR_UNSUPPORTED;
        *out = static_cast<std::uint32_t>(hz);
        return DD_OK;
    }

    HRESULT FlipToGDISurface() override { return DD_OK; }

    HRESULT GetAvailableVidMem(DDSCAPS2*, std::uint32_t* total, std::uint32_t* free) override {
        const Config& config = CurrentConfig();
        // Either pointer may be null when the caller wants just one figure. The caps are ignored,
        // so every kind of memory reports the same amounts.
        if (total != nullptr) *total = config.totalVideoMemory;
        if (free != nullptr) *free = config.freeVideoMemory;
        return DD_OK;
    }

    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* out, std::uint32_t) override {
        if (out == nullptr) return DDERR_INVALIDPARAMS;
        const Config& config = CurrentConfig();
        *out = DDDEVICEIDENTIFIER2{};
        // The record was zeroed just before, and the copy stops one byte short, so the last byte
        // stays zero: a name of 600 characters is cut to 511 and still terminated.
        std::strncpy(out->description, config.adapterDescription.c_str(), sizeof(out->description) - 1);
        std::strncpy(out->driver, config.adapterDriver.c_str(), sizeof(out->driver) - 1);
        out->deviceIdentifier = GUID{0x5F0F7A11u, 0x0D3D, 0x4E57, {0x80, 0x53, 0x6F, 0x66, 0x74, 0x52, 0x61, 0x73}};
        return DD_OK;
    }

private:
    // The order matters here. Exclusive mode is left first, while the display state is certainly
    // there. The device's share is then dropped before SDL video stops, so that if no surface
    // still holds the state, it is destroyed with video running.
    ~Device() {
        if (display_->Exclusive()) display_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        display_.reset();
        if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    HRESULT Create(const DDSURFACEDESC2& desc, Surface** out) {
        const Config& config = CurrentConfig();
        // Runs before any checks, so the hook sees primary and even invalid requests exactly as
        // they arrived.
        if (config.createSurfaceHook) {
            const HRESULT refused = config.createSurfaceHook(desc);
            if (FAILED(refused)) return refused;
        }
        // Caps count only when their flag is set; otherwise whatever the fields hold is ignored.
        const std::uint32_t caps = (desc.flags & DDSD_CAPS) != 0 ? desc.caps.caps : 0;
        const std::uint32_t caps2 = (desc.flags & DDSD_CAPS) != 0 ? desc.caps.caps2 : 0;
        // Branches off before the size checks because the rules are opposite: a primary surface
        // must not give a size, and other surfaces must.
        if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) return CreatePrimary(desc, caps, caps2, out);

        if ((desc.flags & DDSD_WIDTH) == 0 || (desc.flags & DDSD_HEIGHT) == 0) return DDERR_INVALIDPARAMS;
        if (desc.width == 0 || desc.height == 0) return DDERR_INVALIDPARAMS;
        if (desc.width > kLargestSurfaceSide || desc.height > kLargestSurfaceSide) return DDERR_OUTOFMEMORY;
        // Without a format of its own, a surface takes the primary's. Just the bit count is
        // checked below, not the masks.
        const DDPIXELFORMAT format =
            (desc.flags & DDSD_PIXELFORMAT) != 0 ? desc.pixelFormat : display_->PrimaryFormat();
        if (format.bitCount != 8 && format.bitCount != 16 && format.bitCount != 24 && format.bitCount != 32) {
            return DDERR_INVALIDPIXELFORMAT;
        }
        *out = new Surface(display_, static_cast<int>(desc.width), static_cast<int>(desc.height), format, caps,
                           caps2);
        return DD_OK;
    }

    HRESULT CreatePrimary(const DDSURFACEDESC2& desc, std::uint32_t caps, std::uint32_t caps2, Surface** out) {
        // Every check that can refuse the request comes before ClaimPrimary, so a refused call
        // does not leave the primary marked as taken.
        if (!levelSet_) return DDERR_NOCOOPERATIVELEVELSET;
        if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != 0) return DDERR_INVALIDPARAMS;
        const bool flipChain = (caps & DDSCAPS_FLIP) != 0;
        if (flipChain) {
            // A flip chain must be complex and have exactly one back buffer; 0, 2 or an unflagged
            // count is refused.
            if ((caps & DDSCAPS_COMPLEX) == 0 || (desc.flags & DDSD_BACKBUFFERCOUNT) == 0 ||
                desc.backBufferCount != 1) {
                return DDERR_INVALIDCAPS;
            }
            if (!display_->Exclusive()) return DDERR_NOEXCLUSIVEMODE;
        }
        if (!display_->ClaimPrimary()) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        const int width = display_->PrimaryWidth();
        const int height = display_->PrimaryHeight();
        const DDPIXELFORMAT format = display_->PrimaryFormat();
        auto* primary = new Surface(display_, width, height, format, caps | DDSCAPS_FRONTBUFFER, caps2);
        if (flipChain) {
            // The back buffer keeps the other caps but must not pass for the primary. A request of
            // 0x218 (primary, flip, complex) gives 0x238 on the front and 0x1C on the back.
            const std::uint32_t backCaps =
                (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
            primary->AttachBackBuffer(new Surface(display_, width, height, format, backCaps, caps2));
        }
        *out = primary;
        return DD_OK;
    }

    platform::RefCount refs_;
    // Shared with the surfaces, which may outlive the device and still need the display.
    std::shared_ptr<DisplayState> display_;
    bool videoInit_ = false;
    bool levelSet_ = false;
};

}  // namespace
}  // namespace platform::ddraw

HRESULT DirectDrawCreate(GUID*, IDirectDraw** out, IUnknown*) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The configured failure is checked before the device is built, so a refused call does not
    // start SDL video.
    const HRESULT refused = platform::ddraw::CurrentConfig().createResult;
    if (FAILED(refused)) return refused;
    *out = static_cast<IDirectDraw*>(new platform::ddraw::Device());
    return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID*, void** out, const IID& iid, IUnknown*) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Only the newer interface can be asked for here, and a wrong identifier is reported ahead of
    // a configured failure.
    if (!(iid == IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
    const HRESULT refused = platform::ddraw::CurrentConfig().createResult;
    if (FAILED(refused)) return refused;
    *out = static_cast<IDirectDraw7*>(new platform::ddraw::Device());
    return DD_OK;
}
