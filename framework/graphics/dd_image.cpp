/*
 * Moves an image's pixels between 32-bit ARGB memory and a DirectDraw surface in the display's
 * format. BuildSurface fills a new surface from bits and picks a colour key for the transparent
 * pixels; GetBits makes the return trip through that same key. LockSurface leaves the address,
 * pitch and pixel format in lockDescription, which the fill functions and ToSurfaceValue read, so
 * they run only under a lock. Code that changes bits calls MarkBitsChanged, which discards the
 * surface unread, while DropSurface first reads it back when memory lacks a usable copy.
 */
#include "framework/graphics/dd_image.h"

#include <cstring>
#include <vector>

#include "framework/graphics/dd_interface.h"
#include "framework/graphics/display_host.h"
#include "framework/graphics/scaled_copies.h"

namespace Pyxa {
namespace {

// Takes the display as a parameter because the constructor calls it for the base class, before the
// display member is initialised.
ImageHost* HostOf(DDInterface* display) {
    if (display != nullptr && display->GetApplication() != nullptr) return display->GetApplication()->Images();
    return GetDefaultImageHost();
}

// Smallest value below limit that is not marked, or fallback when all are.
template <typename Marks>
uint32_t SmallestUnmarked(const Marks& marks, uint32_t limit, uint32_t fallback) {
    for (uint32_t v = 0; v < limit; ++v) {
        // One bit per value: value 10 is bit 2 of byte 1.
        if ((marks[v >> 3] & (1u << (v & 7))) == 0) return v;
    }
    return fallback;
}

}  // namespace

DDImage::DDImage(DDInterface* owner) : MemoryImage(HostOf(owner)), display(owner) {
    if (display != nullptr) display->AddImage(this);
}

DDImage::~DDImage() {
    ReleaseSurface();
    if (display != nullptr) display->RemoveImage(this);
}

// The order matters: reading the surface back needs the display's channel shifts, so display is
// cleared last. An attached surface is let go without a read-back. With display null, the
// destructor skips RemoveImage.
void DDImage::DetachFromDisplay() {
    if (!surfaceAttached) DropSurface();
    ReleaseSurface();
    display = nullptr;
}

bool DDImage::IsD3DTarget() const {
    return display != nullptr && display->Is3D() && surface != nullptr && surface == display->GetDrawSurface();
}

bool DDImage::IsD3DTargetImage(Image* image) {
    auto* ddImage = dynamic_cast<DDImage*>(image);
    return ddImage != nullptr && ddImage->IsD3DTarget();
}

void DDImage::ReleaseSurface() {
    if (surface == nullptr) return;
    // A surface is never released while locked: the lock ends with it.
    if (lockCount > 0) {
        surface->Unlock(nullptr);
        lockCount = 0;
    }
    surface->Release();
    // Clearing the pointer makes a second call harmless, which DetachFromDisplay relies on after
    // DropSurface.
    surface = nullptr;
}

// --- Conversion between 0xAARRGGBB and the display's surface format.

uint32_t DDImage::ToSurfaceValue(uint32_t v) const {
    const DDInterface& d = *display;
    const DDPIXELFORMAT& f = lockDescription.pixelFormat;
    return (((v >> (24 - d.redBits)) << d.redShift) & f.redMask) |
           (((v >> (16 - d.greenBits)) << d.greenShift) & f.greenMask) |
           (((v >> (8 - d.blueBits)) << d.blueShift) & f.blueMask);
}

// The inverse up to lost precision: the low bits come back as zero and alpha as 255. In 5-6-5,
// 0xFC08 returns as 0xFFF88040, and white as 0xFFF8FCF8.
uint32_t DDImage::FromSurfaceValue(uint32_t s) const {
    const DDInterface& d = *display;
    const uint32_t red = ((s >> d.redShift) << (8 - d.redBits)) & 0xFFu;
    const uint32_t green = ((s >> d.greenShift) << (8 - d.greenBits)) & 0xFFu;
    const uint32_t blue = ((s >> d.blueShift) << (8 - d.blueBits)) & 0xFFu;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// --- The surface.

IDirectDrawSurface* DDImage::GetSurface() {
    if (surface == nullptr) BuildSurface();
    return surface;
}

bool DDImage::BuildSurface() {
    if (surface != nullptr) return true;
    if (display == nullptr) return false;
    // Must run while surface is still null, since the override does nothing once one exists.
    RescanTransparency();
    if (hasTranslucency) return false;
    wantsSurface = true;
    // The surface is filled from the 32-bit pixels: rebuild them from any
    // other form that holds them.
    if (!bits && (palette || nativeBits)) GetBits();

    DDSURFACEDESC2 desc;
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.width = static_cast<std::uint32_t>(width);
    desc.height = static_cast<std::uint32_t>(height);
    desc.caps.caps = useVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;

    CriticalSectionGuard guard(&display->GetLock());
    if (FAILED(display->CreateSurface(&desc, &surface))) {
        surface = nullptr;
        return false;
    }
    // A surface that cannot be filled is not kept: it would pass for the
    // image's pixels later.
    if (!LockSurface()) {
        ReleaseSurface();
        return false;
    }
    auto* first = static_cast<uint8_t*>(lockDescription.surface);
    const int pitch = lockDescription.pitch;
    switch (lockDescription.pixelFormat.bitCount) {
        case 16: FillSurface16(first, pitch); break;
        case 32: FillSurface32(first, pitch); break;
        default:
            // ReleaseSurface also ends the lock taken above, so no UnlockSurface is needed on this
            // path.
            ReleaseSurface();
            return false;
    }
    UnlockSurface();
    return true;
}

void DDImage::FillSurface16(uint8_t* first, int pitch) {
    const uint32_t* pixels = bits.get();
    const int count = PixelCount();
    std::vector<uint16_t> converted;
    uint32_t key = 0;
    if (pixels != nullptr) {
        converted.resize(static_cast<size_t>(count));
        bool found = false;
        for (int i = 0; i < count; ++i) {
            converted[static_cast<size_t>(i)] = static_cast<uint16_t>(ToSurfaceValue(pixels[i]));
            // The first transparent pixel supplies the candidate key, in surface format.
            if (!found && (pixels[i] >> 24) < 255) {
                key = converted[static_cast<size_t>(i)];
                found = true;
            }
        }
        // Here the top-left colour is the key whatever the alphas say, and the pixels keep their
        // converted colours.
        if (hasTransparency && keyFromTopLeft && count > 0) {
            key = converted[0];
        } else if (hasTransparency) {
            bool collides = false;
            for (int i = 0; i < count && !collides; ++i) {
                // Distinct colours can meet after conversion: in 5-6-5, opaque 0xFF070307 and
                // transparent 0x00000000 both become 0, and the opaque pixel would vanish when
                // blitted with the key.
                collides = (pixels[i] >> 24) == 255 && converted[static_cast<size_t>(i)] == key;
            }
            if (collides) {
                std::vector<uint8_t> marks(65536 / 8, 0);
                for (int i = 0; i < count; ++i) {
                    if ((pixels[i] >> 24) == 0) continue;
                    const uint16_t v = converted[static_cast<size_t>(i)];
                    marks[v >> 3] = static_cast<uint8_t>(marks[v >> 3] | (1u << (v & 7)));
                }
                // Picks a value that no visible pixel uses: with 0, 1 and 2 taken, the key is 3.
                // If all 65536 values are taken, the candidate stays.
                key = SmallestUnmarked(marks, 65536, key);
            }
            // Transparent pixels may hide different colours, but a source key matches just one
            // value, so they are all rewritten to it.
            for (int i = 0; i < count; ++i) {
                if ((pixels[i] >> 24) < 255) converted[static_cast<size_t>(i)] = static_cast<uint16_t>(key);
            }
        }
        for (int y = 0; y < height; ++y) {
            // Copied row by row because the surface's pitch can be larger than the row's pixel
            // bytes.
            std::memcpy(first + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                        &converted[static_cast<size_t>(y) * static_cast<size_t>(width)],
                        static_cast<size_t>(width) * sizeof(uint16_t));
        }
    }
    if (hasTransparency) {
        DDCOLORKEY colourKey{key, key};
        surface->SetColorKey(DDCKEY_SRCBLT, &colourKey);
    }
}

void DDImage::FillSurface32(uint8_t* first, int pitch) {
    const uint32_t* pixels = bits.get();
    const int count = PixelCount();
    auto row = [&](int y) {
        return reinterpret_cast<uint32_t*>(first + static_cast<size_t>(y) * static_cast<size_t>(pitch));
    };
    if (hasTransparency && pixels != nullptr) {
        uint32_t key = 0;
        if (keyFromTopLeft) {
            key = count > 0 ? ToSurfaceValue(pixels[0]) : 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) row(y)[x] = ToSurfaceValue(pixels[y * width + x]);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                if ((pixels[i] >> 24) < 255) {
                    // BuildSurface has refused partial alpha, so alpha is 0 here and the raw pixel
                    // equals its 24-bit colour. That is why it can be compared directly with the
                    // masked opaque pixels below.
                    key = pixels[i];
                    break;
                }
            }
            bool collides = false;
            for (int i = 0; i < count && !collides; ++i) {
                collides = (pixels[i] >> 24) == 255 && (pixels[i] & 0xFFFFFFu) == key;
            }
            if (collides) {
                // A bitmap of all 24-bit colours takes 2 MiB, so it is allocated only on a
                // collision. Example: transparent 0x00000000 beside opaque black collides; 0 is
                // marked, and the key becomes 1 if no opaque pixel has that colour.
                std::vector<uint8_t> marks((1u << 24) / 8, 0);
                for (int i = 0; i < count; ++i) {
                    if ((pixels[i] >> 24) == 0) continue;
                    const uint32_t v = pixels[i] & 0xFFFFFFu;
                    marks[v >> 3] = static_cast<uint8_t>(marks[v >> 3] | (1u << (v & 7)));
                }
                key = SmallestUnmarked(marks, 1u << 24, key);
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const uint32_t v = pixels[y * width + x];
                    row(y)[x] = (v >> 24) == 255 ? ToSurfaceValue(v) : key;
                }
            }
        }
        DDCOLORKEY colourKey{key, key};
        surface->SetColorKey(DDCKEY_SRCBLT, &colourKey);
    } else if (pixels != nullptr) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row(y)[x] = ToSurfaceValue(pixels[y * width + x]);
        }
    }
}

void DDImage::DropSurface() {
    if (surface == nullptr) return;
    // A nativeBits buffer alone does not count as a copy here, so the surface is still read back.
    if (!bits && !palette && textureData == nullptr) GetBits();
    ReleaseSurface();
}

// Call only when the surface already holds the current pixels. The run tables and scaled copies go
// too, because they describe the pixels from before the draw.
void DDImage::DropMemoryCopies() {
    bits.reset();
    mirroredBits.reset();
    nativeBits.reset();
    alphaRuns.reset();
    additiveRuns.reset();
    palette.reset();
    paletteIndices.reset();
    scaledCopies.reset();
}

// Only the outermost call locks the DirectDraw surface; inner ones just raise the count. A failed
// call leaves the count unchanged and must not be paired with UnlockSurface.
bool DDImage::LockSurface() {
    if (IsD3DTarget()) return false;
    if (lockCount == 0) {
        lockDescription = DDSURFACEDESC{};
        IDirectDrawSurface* target = GetSurface();
        if (target == nullptr) return false;
        if (FAILED(target->Lock(nullptr, &lockDescription, DDLOCK_WAIT, nullptr))) return false;
    }
    ++lockCount;
    return true;
}

bool DDImage::UnlockSurface() {
    if (IsD3DTarget()) return false;
    if (lockCount <= 0) return false;
    if (--lockCount == 0 && surface != nullptr) surface->Unlock(nullptr);
    return true;
}

void DDImage::SetSurface(IDirectDrawSurface* attached) {
    if (attached == nullptr) return;
    surfaceAttached = true;
    // Taken before the old reference is released, so that passing the surface already held cannot
    // destroy it.
    attached->AddRef();
    ReleaseSurface();
    surface = attached;
    DDSURFACEDESC desc;
    desc.flags = DDSD_HEIGHT | DDSD_WIDTH;
    if (SUCCEEDED(surface->GetSurfaceDesc(&desc))) {
        width = static_cast<int>(desc.width);
        height = static_cast<int>(desc.height);
    }
    lockForbidden = false;
}

void DDImage::SetUseVideoMemory(bool on) {
    if (on == useVideoMemory) return;
    useVideoMemory = on;
    // The flag affects only surfaces created later, so the pixels are saved to memory and the
    // present surface dropped; the next BuildSurface uses the new placement.
    GetBits();
    DropSurface();
}

// False means there is no surface; true does not promise that a key was set. The key is read from
// the surface itself, so it is already in the surface's format.
bool DDImage::ApplySurfaceColorKey() {
    if (!BuildSurface()) return false;
    if (lockForbidden || !hasTransparency || !keyFromTopLeft) return true;
    const int depth = display->bitsPerPixel;
    if (depth != 16 && depth != 24 && depth != 32) return true;
    if (!LockSurface()) return true;
    uint32_t key = 0;
    if (depth == 16) {
        uint16_t first = 0;
        std::memcpy(&first, lockDescription.surface, sizeof(first));
        key = first;
    } else {
        std::memcpy(&key, lockDescription.surface, sizeof(key));
    }
    DDCOLORKEY colourKey{key, key};
    surface->SetColorKey(DDCKEY_SRCBLT, &colourKey);
    UnlockSurface();
    return true;
}

// The order is essential: clearing bits forces GetBits to read the surface, and MarkBitsChanged
// then releases it.
void DDImage::ReloadBitsFromSurface() {
    bits.reset();
    GetBits();
    MarkBitsChanged();
}

// --- Overrides of the memory image's buffer operations.

void DDImage::RescanTransparency() {
    // While a surface exists the flags keep their last values; GetBits uses hasTransparency to
    // decide whether to look for a colour key.
    if (surface != nullptr) return;
    MemoryImage::RescanTransparency();
}

void DDImage::MarkBitsChanged() {
    MemoryImage::MarkBitsChanged();
    // No read-back happens, so the changed pixels must already be in memory.
    ReleaseSurface();
}

void DDImage::Create(int newWidth, int newHeight) {
    bits.reset();
    // One bad dimension empties the image: 5 by -1 becomes 0 by 0.
    if (newWidth <= 0 || newHeight <= 0) newWidth = newHeight = 0;
    // Palette indices of another size would no longer fit the image.
    if (newWidth != width || newHeight != height) {
        paletteIndices.reset();
        palette.reset();
    }
    width = newWidth;
    height = newHeight;
    MarkBitsChanged();
}

// Existing bits win over the surface. Returns null when the surface may not or cannot be locked,
// which includes the 3D target. The surface stays in place after a read.
uint32_t* DDImage::GetBits() {
    if (bits || surface == nullptr) return MemoryImage::GetBits();
    if (lockForbidden || !LockSurface()) return nullptr;
    const int count = PixelCount();
    auto pixels = std::make_unique<uint32_t[]>(static_cast<size_t>(count) + 1);
    pixels[static_cast<size_t>(count)] = kGuardWord;
    const auto* first = static_cast<const uint8_t*>(lockDescription.surface);
    const int pitch = lockDescription.pitch;
    const bool sixteen = lockDescription.pixelFormat.bitCount == 16;
    // Pixels of the transparency key colour come back transparent, as they
    // went in, rather than as the key's opaque colour.
    DDCOLORKEY colourKey{};
    const bool keyed = hasTransparency && surface->GetColorKey(DDCKEY_SRCBLT, &colourKey) == DD_OK;
    // For 32-bit pixels the mask leaves out the byte that carries no colour, so 0xFF000001 still
    // matches key 1 when the masks cover the low 24 bits.
    const uint32_t colourMask = sixteen ? 0xFFFFu
                                        : lockDescription.pixelFormat.redMask | lockDescription.pixelFormat.greenMask |
                                              lockDescription.pixelFormat.blueMask;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = first + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t value = 0;
            if (sixteen) {
                uint16_t v16 = 0;
                std::memcpy(&v16, row + 2 * x, sizeof(v16));
                value = v16;
            } else {
                std::memcpy(&value, row + 4 * x, sizeof(value));
            }
            const bool transparent = keyed && (value & colourMask) == (colourKey.low & colourMask);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                transparent ? 0u : FromSurfaceValue(value);
        }
    }
    UnlockSurface();
    bits = std::move(pixels);
    return MemoryImage::GetBits();
}

void DDImage::DropBits() {
    if (surfaceAttached) return;
    dropBitsWanted = true;
    RescanTransparency();
    if (app != nullptr && app->IsHardware3DOn()) {
        if (surface != nullptr) {
            // In hardware 3D the pixels go back to memory before the surface is dropped.
            GetBits();
            DropSurface();
        }
        MemoryImage::DropBits();
        return;
    }
    // The bits may go only once the surface is known to be filled; on failure the base class
    // decides. Moving the pixels does not change them, so the run tables stay.
    if (wantsSurface && BuildSurface()) {
        bits.reset();
        mirroredBits.reset();
        paletteIndices.reset();
        palette.reset();
        return;
    }
    MemoryImage::DropBits();
}

void DDImage::DropNonBitsBuffers() {
    if (surfaceAttached) return;
    MemoryImage::DropNonBitsBuffers();
    // Comes after the base call so that the check for a remaining memory copy sees what that call
    // left.
    DropSurface();
}

void DDImage::DropExtraBuffers() {
    if (surfaceAttached) return;
    MemoryImage::DropExtraBuffers();
    DropSurface();
}

void DDImage::ApplyPendingConversions() {
    MemoryImage::ApplyPendingConversions();
    // Conversions run first, so a surface built here is filled from their result.
    if (wantsSurface) BuildSurface();
}

}  // namespace Pyxa
