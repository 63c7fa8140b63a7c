/*
 * Implements a DirectDraw surface as one block of memory with a padded pitch, which callers reach
 * by lock, device context, blit or flip. A lock and a device context share a single flag, so one
 * excludes the other, and blits and flips are refused while it is set. Work on a primary ends in a
 * present: Unlock and ReleaseDC present once the caller has finished writing, while blits and
 * flips hold a PrimaryWrite across both the change and the present. Writes made through a lock, a
 * device context or a blit to a non-primary surface renew the write stamp.
 */
#include "platform/ddraw_surface.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/clock.h"
#include "platform/ddraw_objects.h"
#include "platform/ddraw_present_internal.h"
#include "platform/pending_draws.h"

namespace platform::ddraw {
namespace {

// Rounds the row up to a multiple of four bytes, counting negative padding as none. Seven 16-bit
// pixels with 12 bytes of padding give 26, which becomes 28.
int AlignedPitch(int width, int bytes, int padding) {
    const int raw = width * bytes + std::max(padding, 0);
    return (raw + 3) & ~3;
}

// Right and bottom are exclusive, and an inverted rectangle counts as empty too.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Inside(const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

// Rectangles that do not meet give an inverted result, which Empty then reports: spans 0 to 2 and
// 5 to 8 yield left 5 and right 2.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Write stamps come from one counter, so no two surfaces share one.
std::uint64_t NextWriteStamp() {
    // The atomic add keeps stamps distinct even when surfaces are made or locked on several
    // threads.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace

// The pixel block is sized from pitch_, so pitch_ must stay declared before pixels_ in the class.
// Bits are rounded up to whole bytes: a 15-bit format takes two bytes per pixel.
Surface::Surface(std::shared_ptr<DisplayState> display, int width, int height, const DDPIXELFORMAT& format,
                 std::uint32_t caps, std::uint32_t caps2)
    : display_(std::move(display)),
      width_(width),
      height_(height),
      pitch_(AlignedPitch(width, static_cast<int>((format.bitCount + 7) / 8), CurrentConfig().pitchPadding)),
      format_(format),
      codec_(format),
      caps_(caps),
      caps2_(caps2),
      pixels_(static_cast<size_t>(pitch_) * static_cast<size_t>(height)),
      writeStamp_(NextWriteStamp()) {}

// Drops the one reference this surface owns on its clipper, palette and back buffer.
Surface::~Surface() {
    if (clipper_ != nullptr) clipper_->Release();
    if (palette_ != nullptr) palette_->Release();
    if (backBuffer_ != nullptr) backBuffer_->Release();
    if (IsPrimary()) {
        // The pixels are moved out here, so nothing after this line may read them.
        PrimaryGoing(*this, std::move(pixels_));
        display_->ReleasePrimary();
    }
}

// Takes over the caller's reference: there is no AddRef here, yet the destructor releases it.
void Surface::AttachBackBuffer(Surface* back) {
    if (backBuffer_ != nullptr) backBuffer_->Release();
    backBuffer_ = back;
}

// The two interfaces are separate bases, so the cast must name the one asked for; handing out
// plain this could give the wrong address. An unknown id leaves the count alone.
HRESULT Surface::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IDirectDrawSurface) {
        *out = static_cast<IDirectDrawSurface*>(this);
    } else if (iid == IID_IDirectDrawSurface7) {
        *out = static_cast<IDirectDrawSurface7*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

std::uint32_t Surface::AddRef() { return refs_.Add(); }

// The count is kept in a local because the members are gone after the delete.
std::uint32_t Surface::Release() {
    const std::uint32_t left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

// Gives the address of the rectangle's first pixel, or of the whole surface for a null rectangle.
// With a pitch of 28 and two bytes per pixel, left 2 and top 1 give offset 28 + 4 = 32.
HRESULT Surface::LockInto(RECT* rect, void** first, std::int32_t* pitch) {
    RECT area{0, 0, width_, height_};
    if (rect != nullptr) {
        if (Empty(*rect) || !Inside(*rect, width_, height_)) return DDERR_INVALIDRECT;
        area = *rect;
    }
    if (CurrentConfig().failLocks) return DDERR_SURFACELOST;
    SettlePendingDraws();
    if (IsPrimary()) BeforePrimaryChange(*this);
    bool expected = false;
    // The exchange lets just one of two competing threads in; the loser gets an error at once
    // instead of waiting.
    if (!locked_.compare_exchange_strong(expected, true)) return DDERR_SURFACEBUSY;
    // Stamped only after the lock is won, so a refused lock does not make a window's copy look
    // stale.
    NoteOutsideWrite();
    *first = pixels_.data() + static_cast<size_t>(area.top) * static_cast<size_t>(pitch_) +
             static_cast<size_t>(area.left) * static_cast<size_t>(codec_.BytesPerPixel());
    *pitch = pitch_;
    return DD_OK;
}

template <typename Desc>
HRESULT Surface::LockDescribed(RECT* rect, Desc* out) {
    // The caller must set the size beforehand; it has to match the structure of the interface
    // being used.
    if (out == nullptr || out->size != sizeof(Desc)) return DDERR_INVALIDPARAMS;
    void* first = nullptr;
    std::int32_t pitch = 0;
    const HRESULT hr = LockInto(rect, &first, &pitch);
    if (FAILED(hr)) return hr;
    // This overwrites the whole structure, so the address and its flag have to be added
    // afterwards. It cannot fail here, as pointer and size were checked above.
    GetSurfaceDesc(out);
    out->surface = first;
    out->flags |= DDSD_LPSURFACE;
    return DD_OK;
}

// The flags are ignored, so DDLOCK_WAIT does not wait for a busy surface.
HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC* out, std::uint32_t, void*) { return LockDescribed(rect, out); }

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC2* out, std::uint32_t, void*) { return LockDescribed(rect, out); }

HRESULT Surface::Unlock(void*) {
    // A hold taken by GetDC ends only through ReleaseDC, although both use the same flag.
    if (dcOut_) return DDERR_NOTLOCKED;
    bool expected = true;
    if (!locked_.compare_exchange_strong(expected, false)) return DDERR_NOTLOCKED;
    if (IsPrimary()) Present();
    return DD_OK;
}

// The cast selects the void pointer overload; without it this would call itself forever.
HRESULT Surface::Unlock(RECT* rect) { return Unlock(static_cast<void*>(rect)); }

HRESULT Surface::Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, std::uint32_t flags,
                     DDBLTFX* fx) {
    return BltFrom(destRect, source != nullptr ? From(source) : nullptr, sourceRect, flags, fx);
}

HRESULT Surface::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, std::uint32_t flags,
                     DDBLTFX* fx) {
    return BltFrom(destRect, source != nullptr ? From(source) : nullptr, sourceRect, flags, fx);
}

// Shared by both Blt overloads. It validates, works out the destination part to write, then fills,
// copies rows or samples pixel by pixel. The flags and rectangles are checked before any pixel is
// touched.
HRESULT Surface::BltFrom(RECT* destRect, Surface* source, RECT* sourceRect, std::uint32_t flags,
                         const DDBLTFX* fx) {
    const bool fill = (flags & DDBLT_COLORFILL) != 0;
    // A fill takes its colour from fx and needs no source; a copy needs a source and may leave fx
    // null.
    if (fill ? fx == nullptr : source == nullptr) return DDERR_INVALIDPARAMS;
    if (fx != nullptr && fx->size != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
    // The flags are read but not taken, and DDBLT_WAIT does not change the answer.
    if (locked_.load() || (!fill && source->locked_.load())) return DDERR_SURFACEBUSY;
    if (IsPrimary() && CurrentConfig().surfaceLost) return DDERR_SURFACELOST;
    SettlePendingDraws();
    // A blit that does not present writes the pixels as a lock would.
    if (!IsPrimary()) NoteOutsideWrite();

    const auto* clipper = static_cast<const Clipper*>(clipper_);
    const bool clipped = clipper != nullptr && clipper->Window() != nullptr;
    RECT dest = destRect != nullptr ? *destRect : RECT{0, 0, width_, height_};
    if (Empty(dest)) return DDERR_INVALIDRECT;
    if (clipped && IsPrimary() && destRect != nullptr) {
        // The window's primary holds its picture at its corner: the desktop's
        // coordinates the blit names are taken back to the window's.
        int originX = 0, originY = 0;
        display_->ScreenOrigin(&originX, &originY);
        // With the window's origin at 100, 50, a destination of 110, 60, 120, 70 becomes 10, 10,
        // 20, 20.
        dest = RECT{dest.left - originX, dest.top - originY, dest.right - originX, dest.bottom - originY};
    }
    RECT src{};
    if (!fill) {
        src = sourceRect != nullptr ? *sourceRect : RECT{0, 0, source->width_, source->height_};
        // A source rectangle is not clipped: any overhang is refused, since reads would leave the
        // source's memory.
        if (Empty(src) || !Inside(src, source->width_, source->height_)) return DDERR_INVALIDRECT;
    }
    // dest stays whole and area is the part written. Source positions are worked out from dest, so
    // clipping neither shifts nor rescales the picture.
    RECT area = Intersect(dest, RECT{0, 0, width_, height_});
    if (clipped) {
        area = Intersect(area, display_->ClientRect());
    } else if (!Inside(dest, width_, height_)) {
        return DDERR_INVALIDRECT;
    }
    // A blit clipped away entirely succeeds without writing or presenting.
    if (Empty(area)) return DD_OK;

    std::optional<PrimaryWrite> write;
    // Lives until the function returns, so it spans the pixel writes and the present that follows
    // them.
    if (IsPrimary()) write.emplace();
    const int bytes = codec_.BytesPerPixel();
    if (fill) {
        for (int y = area.top; y < area.bottom; ++y) {
            std::uint8_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch_);
            for (int x = area.left; x < area.right; ++x) codec_.Write(row + x * bytes, fx->fillColor);
        }
        if (IsPrimary()) PresentPrimaryHeld(*display_, *this);
        return DD_OK;
    }

    // A blit within one surface reads a copy of it.
    PixelMemory copy;
    const std::uint8_t* from = source->pixels_.data();
    // Where the rectangles overlap, pixels already written would otherwise be read back as source.
    if (source == this) {
        copy = pixels_;
        from = copy.data();
    }
    // Alpha masks are left out, so formats differing only there are copied without conversion.
    const bool sameFormat = source->format_.bitCount == format_.bitCount &&
                            source->format_.redMask == format_.redMask &&
                            source->format_.greenMask == format_.greenMask &&
                            source->format_.blueMask == format_.blueMask;
    const bool keyed = (flags & DDBLT_KEYSRC) != 0 && source->hasSourceKey_;
    // Masking both bounds and the pixel makes a key of 0xAA123456 match 0x00123456 when the colour
    // bits are the low 24. The range is compared as whole numbers, not channel by channel.
    const std::uint32_t keyMask = source->codec_.ColourMask();
    const std::uint32_t keyLow = source->sourceKey_.low & keyMask;
    const std::uint32_t keyHigh = source->sourceKey_.high & keyMask;
    // Wide integers keep the products in the sampling below from overflowing.
    const long long destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    const long long srcW = src.right - src.left, srcH = src.bottom - src.top;
    const int srcBytes = source->codec_.BytesPerPixel();

    if (sameFormat && !keyed && srcW == destW && srcH == destH) {
        // One to one in one format: whole rows at a time.  Into a primary,
        // a row that already holds the same pixels is left alone and only the
        // rows that changed are shown again.
        const size_t rowBytes = static_cast<size_t>(area.right - area.left) * static_cast<size_t>(bytes);
        // Skipping equal rows is right only while the window already shows this primary's pixels.
        const bool compare = IsPrimary() && WindowHoldsPrimaryHeld(*this);
        RowBand changed;  // empty until a row differs
        for (int y = area.top; y < area.bottom; ++y) {
            // If dest.top is -3, the first visible row 0 reads source row 3.
            const long long sy = src.top + (y - dest.top);
            const long long sx = src.left + (area.left - dest.left);
            std::uint8_t* to = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch_) +
                               static_cast<size_t>(area.left) * static_cast<size_t>(bytes);
            const std::uint8_t* row = from + static_cast<size_t>(sy) * static_cast<size_t>(source->pitch_) +
                                      static_cast<size_t>(sx) * static_cast<size_t>(srcBytes);
            if (compare) {
                if (std::memcmp(to, row, rowBytes) == 0) continue;
                // The band runs from the first to the last differing row, with any equal rows
                // between: differences in rows 2 and 5 give 2 to 6.
                if (changed.bottom <= changed.top) changed.top = y;
                changed.bottom = y + 1;
            }
            std::memmove(to, row, rowBytes);
        }
        if (IsPrimary()) PresentPrimaryHeld(*display_, *this, compare ? &changed : nullptr);
        return DD_OK;
    }

    for (int y = area.top; y < area.bottom; ++y) {
        // Nearest neighbour, sampling the centre of each destination pixel.
        const long long sy = src.top + ((2 * (y - dest.top) + 1) * srcH) / (2 * destH);
        const std::uint8_t* srcRow = from + static_cast<size_t>(sy) * static_cast<size_t>(source->pitch_);
        std::uint8_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch_);
        for (int x = area.left; x < area.right; ++x) {
            const long long sx = src.left + ((2 * (x - dest.left) + 1) * srcW) / (2 * destW);
            const std::uint32_t value = source->codec_.Read(srcRow + sx * srcBytes);
            if (keyed) {
                const std::uint32_t colour = value & keyMask;
                // Both ends of the key range are included, and the destination pixel keeps its
                // value.
                if (colour >= keyLow && colour <= keyHigh) continue;
            }
            codec_.Write(row + x * bytes, sameFormat ? value : codec_.FromArgb(source->codec_.ToArgb(value)));
        }
    }
    if (IsPrimary()) PresentPrimaryHeld(*display_, *this);
    return DD_OK;
}

// Exchanges the primary's pixels with its back buffer's and shows the result. Only a primary with
// a back buffer can flip, and a named target must be that buffer.
HRESULT Surface::Flip(IDirectDrawSurface* target, std::uint32_t flags) {
    if (!IsPrimary() || backBuffer_ == nullptr) return DDERR_NOTFLIPPABLE;
    SettlePendingDraws();
    if (target != nullptr && From(target) != backBuffer_) return DDERR_INVALIDPARAMS;
    if (locked_.load() || backBuffer_->locked_.load()) return DDERR_SURFACEBUSY;
    if (CurrentConfig().surfaceLost) return DDERR_SURFACELOST;
    if ((flags & DDFLIP_WAIT) != 0) {
        // A flip shows at a vertical blank, so one flip per refresh: a
        // second flip in the same period waits for the next blank (asleep).
        const std::uint32_t period = RefreshPeriodMs();
        std::uint32_t now = platform::GetTickCount();
        // With a period of 16 and a time of 100, both in period 6, the wait is 16 - 4 = 12, ending
        // at 112 where period 7 begins.
        if (lastFlipPeriod_ && *lastFlipPeriod_ == now / period) {
            platform::Sleep(period - now % period);
            now = platform::GetTickCount();
        }
        lastFlipPeriod_ = now / period;
    }
    PrimaryWrite write;
    // Asked before the swap, because the answer concerns the pixels shown until now.
    const bool held = WindowHoldsPrimaryHeld(*this);
    // Swaps storage instead of copying. An address from an open lock would follow its storage to
    // the other surface, hence the lock checks above.
    pixels_.swap(backBuffer_->pixels_);
    // Row by row comparison needs both buffers to share one layout.
    if (!held || backBuffer_->pitch_ != pitch_ || backBuffer_->height_ != height_ || backBuffer_->width_ != width_) {
        PresentPrimaryHeld(*display_, *this);
        return DD_OK;
    }
    // The window shows what the back buffer now holds: only the rows that
    // differ from it are shown again.
    PrimaryFlippedHeld(*this, *backBuffer_);
    // Leaves out the padding at the end of each row, which is not part of the picture.
    const size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(codec_.BytesPerPixel());
    const auto same = [this, rowBytes](int y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(pitch_);
        return std::memcmp(pixels_.data() + at, backBuffer_->pixels_.data() + at, rowBytes) == 0;
    };
    // Trimmed from both ends: with six rows of which 2 and 4 differ, 2 to 5 remains. Identical
    // pictures leave an empty band.
    RowBand changed{0, height_};
    while (changed.top < changed.bottom && same(changed.top)) ++changed.top;
    while (changed.bottom > changed.top && same(changed.bottom - 1)) --changed.bottom;
    PresentPrimaryHeld(*display_, *this, &changed);
    return DD_OK;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) {
    if (caps == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if ((caps->caps & DDSCAPS_BACKBUFFER) == 0 || backBuffer_ == nullptr) return DDERR_NOTFOUND;
    // The caller receives its own reference and must release it.
    backBuffer_->AddRef();
    *out = static_cast<IDirectDrawSurface*>(backBuffer_);
    return DD_OK;
}

void Surface::Describe(DDSURFACEDESC2* out) const {
    // Saved because the reset below would replace the caller's size.
    const std::uint32_t size = out->size;
    *out = DDSURFACEDESC2{};
    out->size = size;
    out->flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    out->width = static_cast<std::uint32_t>(width_);
    out->height = static_cast<std::uint32_t>(height_);
    out->pitch = pitch_;
    out->backBufferCount = backBuffer_ != nullptr ? 1 : 0;
    out->pixelFormat = format_;
    out->caps.caps = caps_;
    out->caps.caps2 = caps2_;
    if (hasSourceKey_) {
        out->flags |= DDSD_CKSRCBLT;
        out->srcBltKey = sourceKey_;
    }
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* out) {
    if (out == nullptr || out->size != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    Describe(out);
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC* out) {
    if (out == nullptr || out->size != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    DDSURFACEDESC2 full;
    Describe(&full);
    *out = NarrowSurfaceDesc(full);
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT* out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = format_;
    return DD_OK;
}

// A null key removes the current one, after which DDBLT_KEYSRC has no effect.
HRESULT Surface::SetColorKey(std::uint32_t flags, DDCOLORKEY* key) {
    if ((flags & DDCKEY_SRCBLT) == 0) return DDERR_UNSUPPORTED;
    hasSourceKey_ = key != nullptr;
    sourceKey_ = key != nullptr ? *key : DDCOLORKEY{};
    return DD_OK;
}

HRESULT Surface::GetColorKey(std::uint32_t flags, DDCOLORKEY* out) {
    if ((flags & DDCKEY_SRCBLT) == 0 || out == nullptr) return DDERR_INVALIDPARAMS;
    if (!hasSourceKey_) return DDERR_NOCOLORKEY;
    *out = sourceKey_;
    return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper) {
    // Adding before releasing keeps the clipper alive when the same one is set again.
    if (clipper != nullptr) clipper->AddRef();
    if (clipper_ != nullptr) clipper_->Release();
    clipper_ = clipper;
    return DD_OK;
}

// The palette is held for others to fetch; no blit here reads it.
HRESULT Surface::SetPalette(IDirectDrawPalette* palette) {
    if (palette != nullptr) palette->AddRef();
    if (palette_ != nullptr) palette_->Release();
    palette_ = palette;
    return DD_OK;
}

HRESULT Surface::GetPalette(IDirectDrawPalette** out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = palette_;
    if (palette_ == nullptr) return DDERR_NOTFOUND;
    palette_->AddRef();
    return DD_OK;
}

// Takes the same flag as a lock and keeps it until ReleaseDC. The handle points at a member of
// this surface, so it is valid only as long as the surface.
HRESULT Surface::GetDC(HDC* out) {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (format_.bitCount != 16 && format_.bitCount != 24 && format_.bitCount != 32) return DDERR_CANTCREATEDC;
    SettlePendingDraws();
    if (IsPrimary()) BeforePrimaryChange(*this);
    bool expected = false;
    // dcOut_ tells which kind of holder is in the way.
    if (!locked_.compare_exchange_strong(expected, true)) return dcOut_ ? DDERR_DCALREADYCREATED : DDERR_SURFACEBUSY;
    dcOut_ = true;
    NoteOutsideWrite();
    dc_.pixels = pixels_.data();
    dc_.pitch = pitch_;
    dc_.width = width_;
    dc_.height = height_;
    dc_.format = format_;
    *out = &dc_;
    return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
    if (!dcOut_ || dc != &dc_) return DDERR_NODC;
    // Cleared before the flag is freed; otherwise the next locker's Unlock could still see a
    // device context and be refused.
    dcOut_ = false;
    locked_.store(false);
    if (IsPrimary()) Present();
    return DD_OK;
}

// The form without Held, since Unlock and ReleaseDC have no PrimaryWrite open.
void Surface::Present() { PresentPrimary(*display_, *this); }

void Surface::NoteOutsideWrite() { writeStamp_.store(NextWriteStamp()); }

}  // namespace platform::ddraw
