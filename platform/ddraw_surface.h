#pragma once
// Internal to the DirectDraw stand-in: a surface of plain memory.

#include <atomic>
#include <memory>
#include <optional>

#include "platform/ddraw.h"
#include "platform/ddraw_dc.h"
#include "platform/ddraw_display_state.h"
#include "platform/ddraw_pixel_memory.h"
#include "platform/ddraw_pixels.h"

namespace platform::ddraw {

class Surface final : public IDirectDrawSurface, public IDirectDrawSurface7 {
public:
    // A surface of the given size and format; caps as asked for.
    Surface(std::shared_ptr<DisplayState> display, int width, int height, const DDPIXELFORMAT& format,
            std::uint32_t caps, std::uint32_t caps2);

    static Surface* From(IDirectDrawSurface* s) { return static_cast<Surface*>(s); }
    static Surface* From(IDirectDrawSurface7* s) { return static_cast<Surface*>(s); }

    // The back buffer of a flip chain.
    void AttachBackBuffer(Surface* back);

    // IUnknown
    HRESULT QueryInterface(const IID& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IDirectDrawSurface
    HRESULT Lock(RECT* rect, DDSURFACEDESC* out, std::uint32_t flags, void* event) override;
    HRESULT Unlock(void* rect) override;
    HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, std::uint32_t flags, DDBLTFX* fx) override;
    HRESULT Flip(IDirectDrawSurface* target, std::uint32_t flags) override;
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC* out) override;
    HRESULT GetPixelFormat(DDPIXELFORMAT* out) override;
    HRESULT SetColorKey(std::uint32_t flags, DDCOLORKEY* key) override;
    HRESULT GetColorKey(std::uint32_t flags, DDCOLORKEY* out) override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;
    HRESULT GetDC(HDC* out) override;
    HRESULT ReleaseDC(HDC dc) override;

    // IDirectDrawSurface7
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* out, std::uint32_t flags, void* event) override;
    HRESULT Unlock(RECT* rect) override;
    HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, std::uint32_t flags, DDBLTFX* fx) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* out) override;
    HRESULT GetPalette(IDirectDrawPalette** out) override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    const std::uint8_t* Pixels() const { return pixels_.data(); }
    // For the 3D device, which draws into its target and reads its textures.
    std::uint8_t* MutablePixels() {
        NoteOutsideWrite();
        return pixels_.data();
    }
    // Changes whenever the pixels may have been written other than by a blit
    // that presents (a lock, a device context, the 3D device), and differs
    // between any two surfaces: a window's copy of a primary taken at one
    // value still matches the primary while the value holds.
    std::uint64_t WriteStamp() const { return writeStamp_.load(); }
    IDirectDrawPalette* AttachedPalette() const { return palette_; }
    bool Locked() const { return locked_.load(); }
    std::uint32_t Caps() const { return caps_; }
    const DDPIXELFORMAT& Format() const { return format_; }
    bool IsPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }

private:
    ~Surface();
    HRESULT BltFrom(RECT* destRect, Surface* source, RECT* sourceRect, std::uint32_t flags, const DDBLTFX* fx);
    HRESULT LockInto(RECT* rect, void** first, std::int32_t* pitch);
    // Lock of either description: locks, describes the surface into out and
    // adds the pixels' address.
    template <typename Desc>
    HRESULT LockDescribed(RECT* rect, Desc* out);
    void Describe(DDSURFACEDESC2* out) const;
    void Present();
    void NoteOutsideWrite();

    platform::RefCount refs_;
    std::shared_ptr<DisplayState> display_;
    int width_, height_, pitch_;
    DDPIXELFORMAT format_;
    PixelCodec codec_;
    std::uint32_t caps_, caps2_;
    PixelMemory pixels_;
    std::atomic<bool> locked_{false};
    std::atomic<std::uint64_t> writeStamp_;
    bool dcOut_ = false;
    DDSurfaceDC dc_;
    bool hasSourceKey_ = false;
    DDCOLORKEY sourceKey_;
    // The refresh period in which this primary last flipped (with a wait),
    // when it has.
    std::optional<std::uint32_t> lastFlipPeriod_;
    IDirectDrawClipper* clipper_ = nullptr;
    IDirectDrawPalette* palette_ = nullptr;
    Surface* backBuffer_ = nullptr;
};

}  // namespace platform::ddraw
