/*
 * Keeps an image's pixels in whichever form is at hand (32-bit, palettised, display-format or
 * texture) and converts between them on demand. GetBits rebuilds the 32-bit form from the others;
 * the display-format buffer and the run tables are caches built from the current form. Code that
 * writes through GetBits has to call one of the MarkBitsChanged methods afterwards, which drops
 * the caches and normally leaves a transparency scan pending for RescanTransparency. The host is
 * optional and supplies the display and the texture copies.
 */
#include "framework/graphics/memory_image.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/display_format.h"
#include "framework/graphics/pixel_runs.h"
#include "framework/graphics/scaled_copies.h"

namespace Pyxa {
namespace {

// A count of 0 still allocates the guard word, so an empty image has a non-null buffer and is not
// rebuilt on each GetBits.
std::unique_ptr<uint32_t[]> NewPixelArray(int count) {
    auto words = std::make_unique<uint32_t[]>(static_cast<size_t>(count) + 1);
    words[static_cast<size_t>(count)] = MemoryImage::kGuardWord;
    return words;
}

// Positive sizes whose pixel count (plus the guard word) fits an int.
bool IsUsableSize(int w, int h) {
    // The product is taken in 64 bits because it can overflow an int: 65536 x 32768 is 2^31 and is
    // refused.
    return w > 0 && h > 0 && static_cast<int64_t>(w) * h < INT32_MAX;
}

}  // namespace

MemoryImage::MemoryImage() : MemoryImage(GetDefaultImageHost()) {}

MemoryImage::MemoryImage(ImageHost* host) : app(host) {
    if (app) app->RegisterImage(this);
}

MemoryImage::~MemoryImage() {
    if (app) app->UnregisterImage(this);
}

PixelTarget MemoryImage::DrawTarget() {
    uint32_t* pixels = GetBits();
    return PixelTarget{pixels, PixelCount() ? width : 0, PixelCount() ? height : 0};
}

PixelSource MemoryImage::SourcePixels() {
    PixelSource s;
    if (PixelCount() == 0) return s;
    // The palettised form is handed out as it is, since GetBits would expand it and free it.
    if (IsPalettised()) {
        s.indices = paletteIndices.get();
        s.palette = palette.get();
    } else {
        s.bits = GetBits();
    }
    s.width = width;
    s.height = height;
    return s;
}

void MemoryImage::FreePalettisedForm() {
    paletteIndices.reset();
    palette.reset();
    // Display-format palette entries mean nothing without the indices; per-pixel ones do not
    // depend on them.
    if (nativeIsPalette_) nativeBits.reset();
}

uint32_t* MemoryImage::GetBits() {
    if (!bits) {
        const int count = PixelCount();
        bits = NewPixelArray(count);
        uint32_t* out = bits.get();
        if (IsPalettised()) {
            for (int i = 0; i < count; ++i) out[i] = palette[paletteIndices[i]];
            // The caller may write to the 32-bit pixels, which would leave the palettised form
            // stale. nativeBits goes too, as it may hold palette entries that must not be read per
            // pixel.
            paletteIndices.reset();
            palette.reset();
            nativeBits.reset();
        } else if (nativeBits && !nativeIsPalette_) {
            for (int i = 0; i < count; ++i) out[i] = FromDisplayFormat(nativeBits[i], nativeFormat_);
        } else if (!(textureData && app && app->ReadBitsFromTextures(this))) {
            // The host writes into the buffer allocated above; when no source delivers pixels, the
            // image becomes transparent black.
            std::fill_n(out, count, 0u);
        }
    }
    if (keepMirroredBits) {
        if (!mirroredBits) BuildMirroredBits();
        return mirroredBits.get();
    }
    return bits.get();
}

void MemoryImage::BuildMirroredBits() {
    const int count = PixelCount();
    mirroredBits = NewPixelArray(count);
    for (int y = 0; y < (count ? height : 0); ++y) {
        const uint32_t* in = bits.get() + static_cast<size_t>(y) * width;
        std::reverse_copy(in, in + width, mirroredBits.get() + static_cast<size_t>(y) * width);
    }
}

uint32_t* MemoryImage::GetDisplayFormatBits(const NativeDisplay* display) {
    if (nativeBits) return nativeBits.get();
    RescanTransparency();
    // The layout is remembered because GetBits needs it to convert these pixels back once the
    // 32-bit form is gone.
    nativeFormat_ = display ? *display : DefaultDisplayFormat();
    if (IsPalettised()) {
        nativeBits = std::make_unique<uint32_t[]>(256);
        for (int i = 0; i < 256; ++i) nativeBits[i] = ToDisplayFormat(palette[i], nativeFormat_);
        // From here on pixel i is nativeBits[paletteIndices[i]], not nativeBits[i].
        nativeIsPalette_ = true;
    } else {
        const uint32_t* pixels = GetBits();
        const int count = PixelCount();
        nativeBits = std::make_unique<uint32_t[]>(static_cast<size_t>(count) + 1);
        ToDisplayFormatRow(pixels, nativeBits.get(), count, nativeFormat_);
        nativeIsPalette_ = false;
    }
    return nativeBits.get();
}

uint8_t* MemoryImage::GetAlphaRuns() {
    if (alphaRuns) return alphaRuns.get();
    RescanTransparency();
    const auto classOfAlpha = [](uint32_t pixel) {
        const uint32_t a = pixel >> 24;
        return a == 0 ? 0 : (a == 255 ? 1 : 2);
    };
    const int count = PixelCount();
    alphaRuns = std::make_unique<uint8_t[]>(static_cast<size_t>(count) + 1);
    const int w = count ? width : 0, h = count ? height : 0;
    // Reading the form that is present avoids expanding a palettised image or rebuilding dropped
    // 32-bit pixels just for this table. Alpha is taken from the top byte in each.
    if (IsPalettised()) {
        BuildRunLengths(w, h, [&](size_t i) { return classOfAlpha(palette[paletteIndices[i]]); }, alphaRuns.get());
    } else if (nativeBits && !nativeIsPalette_) {
        BuildRunLengths(w, h, [&](size_t i) { return classOfAlpha(nativeBits[i]); }, alphaRuns.get());
    } else {
        const uint32_t* pixels = GetBits();
        BuildRunLengths(w, h, [&](size_t i) { return classOfAlpha(pixels[i]); }, alphaRuns.get());
    }
    return alphaRuns.get();
}

uint8_t* MemoryImage::GetAdditiveRuns(const NativeDisplay* display) {
    if (additiveRuns) return additiveRuns.get();
    // This call comes before the test of nativeIsPalette_ because it may set that flag.
    const uint32_t* native = GetDisplayFormatBits(display);
    const int count = PixelCount();
    additiveRuns = std::make_unique<uint8_t[]>(static_cast<size_t>(count) + 1);
    const int w = count ? width : 0, h = count ? height : 0;
    if (nativeIsPalette_ && paletteIndices) {
        const uint8_t* indices = paletteIndices.get();
        // The mask leaves alpha out: opaque black, 0xFF000000, adds no light and falls in class 0.
        BuildRunLengths(w, h, [&](size_t i) { return (native[indices[i]] & 0xFFFFFF) != 0 ? 1 : 0; },
                        additiveRuns.get());
    } else {
        BuildRunLengths(w, h, [&](size_t i) { return (native[i] & 0xFFFFFF) != 0 ? 1 : 0; }, additiveRuns.get());
    }
    return additiveRuns.get();
}

void MemoryImage::DropBits() {
    // The wish is recorded even when nothing can be freed yet, so that ApplyPendingConversions
    // tries again.
    dropBitsWanted = true;
    if (app && app->IsHardware3DOn()) {
        // Only a texture that holds the current pixels may stand in for them.
        if (!textureData || !app->TextureHoldsPixels(this)) return;
        bits.reset();
        paletteIndices.reset();
        palette.reset();
        return;
    }
    if (!bits && !paletteIndices) return;
    // The display-format pixels must exist before the 32-bit ones go, because GetBits rebuilds
    // from them later.
    GetDisplayFormatBits(app ? app->GetDisplay() : nullptr);
    bits.reset();
    // Palette-entry display pixels still need the indices to mean anything.
    if (textureData && !nativeIsPalette_) {
        paletteIndices.reset();
        palette.reset();
    }
}

void MemoryImage::DropSoftwareBuffers() {
    // The display-format pixels freed below may be the only copy, so the 32-bit form is restored
    // first.
    if (!bits && !IsPalettised()) GetBits();
    nativeBits.reset();
    additiveRuns.reset();
    alphaRuns.reset();
    scaledCopies.reset();
}

void MemoryImage::Drop3DBuffers() {
    if (app) app->ReleaseTextures(this);
}

void MemoryImage::DropNonBitsBuffers() {
    // The order matters: restoring the 32-bit form may read the texture data that Drop3DBuffers
    // then releases.
    DropSoftwareBuffers();
    Drop3DBuffers();
}

void MemoryImage::ApplyPendingConversions() {
    // Palettizing first lets DropBits convert 256 palette entries instead of every pixel on the
    // software path.
    if (palettizeWanted) Palettize();
    if (dropBitsWanted) DropBits();
}

void MemoryImage::MarkBitsChanged() {
    ++bitsChangedCount;
    // MarkBitsChangedIn sets markingArea_ around its call; a direct call gives no bounds, so the
    // next scan has to cover the whole image.
    if (!markingArea_) changedWhole_ = true;
    rescanPending = true;
    nativeBits.reset();
    alphaRuns.reset();
    additiveRuns.reset();
    mirroredBits.reset();
    scaledCopies.reset();
}

void MemoryImage::MarkBitsChangedIn(const Rect& area) {
    const Rect inside = Rect::Intersection(area, Rect(0, 0, width, height));
    // A draw into the mirrored copy lands elsewhere in the pixels.
    if (keepMirroredBits) changedWhole_ = true;
    if (inside.width > 0 && inside.height > 0) {
        // An empty box means no area is recorded yet; merging with it would stretch the box to the
        // origin.
        if (changedArea_.width <= 0 || changedArea_.height <= 0) {
            changedArea_ = inside;
        } else {
            // The box covers both areas and whatever lies between: (2, 2, 3, 3) and (10, 4, 2, 1)
            // give left 2, top 2, right 12, bottom 5, hence (2, 2, 10, 3).
            const int left = std::min(changedArea_.x, inside.x), top = std::min(changedArea_.y, inside.y);
            const int right = std::max(changedArea_.x + changedArea_.width, inside.x + inside.width);
            const int bottom = std::max(changedArea_.y + changedArea_.height, inside.y + inside.height);
            changedArea_ = Rect(left, top, right - left, bottom - top);
        }
    }
    markingArea_ = true;
    MarkBitsChanged();
    markingArea_ = false;
}

void MemoryImage::MarkBitsChangedKeepingOpacity(const Rect& area) {
    // Taken before the marking below, which sets rescanPending. An earlier change still waiting
    // for its scan may have let transparency in, so it rules the shortcut out.
    const bool opaqueKnown = flagsScanned_ && !rescanPending && !transparencyForced && !keepMirroredBits &&
                             !hasTransparency && !hasTranslucency;
    MarkBitsChangedIn(area);
    if (!opaqueKnown) return;
    changedArea_ = Rect();
    changedWhole_ = false;
    rescanPending = false;
}

void MemoryImage::RescanTransparency() {
    if (!rescanPending || transparencyForced) return;
    bool transparency = false, translucency = false;
    const auto examine = [&transparency, &translucency](const uint32_t* pixels, int count) {
        // Alpha 0 shows as the lowest alpha; (a + 1) & 0xFF is 1 for alpha 0,
        // 0 for 255 and 2 or more in between, so its highest value shows
        // translucency.  Two reductions the compiler turns into vector code.
        uint32_t lowest = 255, highest = 0;
        for (int i = 0; i < count; ++i) {
            const uint32_t a = pixels[i] >> 24;
            lowest = std::min(lowest, a);
            highest = std::max(highest, (a + 1) & 0xFFu);
        }
        // Or-ed in, because the area scan calls this once per row.
        transparency |= lowest == 0;
        translucency |= highest >= 2;
    };
    // Flags already set can be cleared only by looking at every pixel, so the short scan is
    // limited to an image last found opaque.
    const bool opaqueBefore = flagsScanned_ && !hasTransparency && !hasTranslucency;
    if (bits && !changedWhole_ && opaqueBefore) {
        // Only the changed area can have let transparency in.
        const Rect& a = changedArea_;
        for (int y = a.y; y < a.y + a.height; ++y)
            examine(bits.get() + static_cast<size_t>(y) * static_cast<size_t>(width) + a.x, a.width);
    } else if (bits) {
        examine(bits.get(), PixelCount());
    } else if (palette) {
        examine(palette.get(), 256);
    } else {
        transparency = true;
    }
    hasTransparency = transparency;
    hasTranslucency = translucency;
    flagsScanned_ = true;
    changedArea_ = Rect();
    changedWhole_ = false;
    rescanPending = false;
}

void MemoryImage::SetKeepMirroredBits(bool on) {
    keepMirroredBits = on;
    if (on && bits && !mirroredBits) BuildMirroredBits();
}

void MemoryImage::DropExtraBuffers() {
    if (!bits && !IsPalettised()) GetBits();
    nativeBits.reset();
    additiveRuns.reset();
}

void MemoryImage::Clear() {
    uint32_t* pixels = GetBits();
    std::fill_n(pixels, PixelCount(), 0u);
    MarkBitsChanged();
}

void MemoryImage::SetBits(const uint32_t* pixels, int newWidth, int newHeight, bool commit) {
    // Null is excluded so that null pixels on an image without a 32-bit buffer still produce a
    // cleared one.
    if (pixels != nullptr && pixels == bits.get()) return;
    FreePalettisedForm();
    if (!IsUsableSize(newWidth, newHeight)) newWidth = newHeight = 0;
    // A buffer of the right size is reused, so pointers from an earlier GetBits survive a
    // same-size SetBits.
    if (newWidth != width || newHeight != height || !bits) {
        width = newWidth;
        height = newHeight;
        bits = NewPixelArray(PixelCount());
    }
    const int count = PixelCount();
    if (pixels)
        std::memcpy(bits.get(), pixels, static_cast<size_t>(count) * sizeof(uint32_t));
    else
        std::fill_n(bits.get(), count, 0u);
    bits[static_cast<size_t>(count)] = kGuardWord;
    MarkBitsChanged();
    if (commit) RescanTransparency();
}

void MemoryImage::Create(int newWidth, int newHeight) {
    bits.reset();
    FreePalettisedForm();
    flagsScanned_ = false;
    // Until a scan runs, the image is assumed to have both kinds of transparency, so nothing
    // treats it as opaque.
    hasTransparency = true;
    hasTranslucency = true;
    if (!IsUsableSize(newWidth, newHeight)) newWidth = newHeight = 0;
    width = newWidth;
    height = newHeight;
    // This also drops the old display-format pixels, from which GetBits would otherwise rebuild
    // using the new size.
    MarkBitsChanged();
}

void MemoryImage::SetTransparencyFlags(bool transparency, bool translucency) {
    // The flags no longer come from the pixels, and transparencyForced makes RescanTransparency
    // leave them alone.
    flagsScanned_ = false;
    hasTransparency = transparency;
    hasTranslucency = translucency;
    transparencyForced = true;
}

void MemoryImage::SetBltHint(bool hint) { bltHint = hint; }

}  // namespace Pyxa
