#pragma once
// The software image: width x height 32-bit ARGB pixels in memory, plus the
// derived buffers the display image and the 3D path draw from (display-format
// pixels, transparency and additive run tables, a mirrored copy, a 256-colour
// palettised form).  Each derived buffer is built on first use and thrown away
// when the pixels change.  Drawing into a memory image is done in software
// (memory_image_draw.cpp, memory_image_rotate.cpp).

#include <cstdint>
#include <memory>

#include "framework/graphics/image.h"
#include "framework/graphics/image_host.h"
#include "framework/graphics/native_display.h"
#include "framework/graphics/pixel_view.h"

namespace Pyxa {

// The 3D path's texture record of an image; owned by the 3D path.
struct TextureData;
class ScaledCopies;

class MemoryImage : public Image {
public:
    // Written after the last pixel of bits and mirroredBits.
    static constexpr uint32_t kGuardWord = 0x4BEEFADE;

    // Binds to the default application (GetDefaultImageHost), or to the given
    // one, and registers in its image set.  The image starts 0 x 0.
    MemoryImage();
    explicit MemoryImage(ImageHost* host);
    // Leaves the image set (which frees the texture data) and frees every buffer.
    ~MemoryImage() override;

    MemoryImage* AsMemoryImage() final { return this; }

    // --- Drawing into the pixels (software).  Each ends by marking the pixels
    // changed, also when it drew nothing.
    void FillRect(const Rect& rect, const Rgba& colour, int mode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) override;
    void FillSpansWithCoverage(const Span* spans, int count, const Rgba& colour, int mode, const uint8_t* coverage,
                               int coverageX, int coverageY, int coverageRowLength, int coverageHeight) override;
    void Blt(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) override;
    void BltSubpixel(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                     int mode) override;
    void BltRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour, int mode,
                    double angle, float centreX, float centreY) override;
    // src scaled to width x height (point-sampled) and turned about
    // (centreX, centreY) of src, which lands on (x, y); sizes outside
    // [1, kMaxStretchRotateSide] draw nothing.  The mirrored form reads src
    // right to left.
    void BltStretchedRotated(Image* source, float x, float y, const Rect& src, float width, float height,
                             const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                             int centreY) override;
    void BltMirrorStretchedRotated(Image* source, float x, float y, const Rect& src, float width, float height,
                                   const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                   int centreY) override;
    void StretchBlt(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour, int mode,
                    bool fast) override;
    void BltTransformed(Image* source, float x, float y, const Matrix3& transform, const Rect& clip,
                        const Rgba& colour, int mode, const Rect& src, bool blend) override;
    void BltTexturedTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                              const Rgba& colour, int mode, float offsetX, float offsetY, bool blend) override;

    // --- Pixels and caches.

    // The pixels in the display's format (the 256 palette entries for a
    // palettised image), built when missing.  A null display means a 32-bit
    // 8-8-8 layout.
    virtual uint32_t* GetDisplayFormatBits(const NativeDisplay* display);
    // Transparency runs: class 0 alpha 0, 1 alpha 255, 2 otherwise.
    virtual uint8_t* GetAlphaRuns();
    // Additive runs: whether the display-format pixel has any colour bit.
    virtual uint8_t* GetAdditiveRuns(const NativeDisplay* display);
    // Frees the 32-bit form once a cheaper form holds the pixels.
    virtual void DropBits();
    // Makes sure the 32-bit or palettised form exists, then frees the
    // display-format pixels and both run tables.
    virtual void DropSoftwareBuffers();
    // Asks the application to free the image's texture data.
    virtual void Drop3DBuffers();
    virtual void DropNonBitsBuffers();
    // Palettize when it was wanted, then DropBits when it was wanted.
    virtual void ApplyPendingConversions();
    // Counts a change of the pixels and throws the derived buffers away.
    virtual void MarkBitsChanged();
    // The same for a change that stayed inside area: while the image is
    // known to be opaque, the next transparency scan then looks at the
    // changed areas alone (a screen drawn over many times a frame).
    void MarkBitsChangedIn(const Rect& area);
    // The same for a draw that leaves every opaque pixel it touches opaque
    // (the turned draws, either way they compose): an image whose scan found
    // it opaque stays so, and needs no scan after it.
    void MarkBitsChangedKeepingOpacity(const Rect& area);
    // Recomputes the transparency flags when they are stale and not forced.
    virtual void RescanTransparency();
    // While on, GetBits hands out the horizontally mirrored copy.
    virtual void SetKeepMirroredBits(bool on);
    // As DropSoftwareBuffers, but keeps the transparency runs.
    virtual void DropExtraBuffers();
    // Every pixel becomes transparent black.
    virtual void Clear();
    // Copies width x height pixels in; commit rescans the transparency at once.
    virtual void SetBits(const uint32_t* pixels, int width, int height, bool commit);
    // A new size with no pixels yet (GetBits then yields a cleared image).
    virtual void Create(int width, int height);
    // The 32-bit pixels (the mirrored copy while SetKeepMirroredBits is on),
    // rebuilt from the palettised form, the display-format pixels or the
    // texture when missing.
    virtual uint32_t* GetBits();
    virtual void SetTransparencyFlags(bool hasTransparency, bool hasTranslucency);
    virtual void SetBltHint(bool hint);
    // Converts to the palettised form when the image has at most 256 colours.
    virtual bool Palettize();

    // True when pixels hold at most 256 distinct values; indices then get each
    // pixel's palette index and palette the colours in order of first
    // appearance.
    static bool BuildPalette(const uint32_t* pixels, uint8_t* indices, int width, int height, uint32_t* palette);

    // The pixels as a blit source: the palettised form when present, else
    // GetBits.
    PixelSource SourcePixels();
    // src of source mirrored, scaled and turned (TransformPixels) into these
    // pixels; the display image's road when its surface cannot take it.
    void TransformInMemory(MemoryImage& source, float x, float y, const Rect& src, const Rect& clip,
                           const Rgba& colour, int mode, double angle, float centreX, float centreY, double scaleX,
                           double scaleY, bool mirrored);
    // The whole-pixel size of src stretched to width x height when source
    // can be stretched and turned from it; false when nothing is drawn.
    static bool StretchRotateSize(Image* source, const Rect& src, float width, float height, int* wide, int* high);
    // src of source scaled to wide x high (point-sampled) and turned
    // (StretchRotatePixels) into these pixels, without a scaled copy.
    void StretchRotateInMemory(MemoryImage& source, float x, float y, const Rect& src, int wide, int high,
                               const Rect& clip, const Rgba& colour, int mode, double angle, float centreX,
                               float centreY);
    // True while the palettised form holds the pixels.
    bool IsPalettised() const { return palette && paletteIndices; }
    int PixelCount() const { return width > 0 && height > 0 ? width * height : 0; }

    std::unique_ptr<uint32_t[]> bits;          // pixel count + guard word
    std::unique_ptr<uint32_t[]> mirroredBits;  // rows reversed, same size
    int bitsChangedCount = 0;
    TextureData* textureData = nullptr;        // owned by the 3D path
    int textureFormatHint = 0;                 // 4: prefer 4-4-4-4, 8: prefer 8-8-8-8
    std::unique_ptr<uint32_t[]> palette;       // 256 entries
    std::unique_ptr<uint8_t[]> paletteIndices; // one per pixel
    bool transparencyForced = false;
    bool hasTransparency = false;              // some pixel has alpha 0
    bool hasTranslucency = false;              // some pixel has alpha 1..254
    bool bltHint = false;
    bool dropBitsWanted = false;
    bool palettizeWanted = false;
    bool keepMirroredBits = false;
    std::unique_ptr<uint32_t[]> nativeBits;    // display format, per pixel or per palette entry
    std::unique_ptr<uint8_t[]> alphaRuns;
    std::unique_ptr<uint8_t[]> additiveRuns;
    // The scaled copies its stretched and turned draws on a surface read.
    std::unique_ptr<ScaledCopies> scaledCopies;
    bool rescanPending = false;
    ImageHost* app = nullptr;                  // not owned

private:
    // The destination of a draw: GetBits with the image's size.
    PixelTarget DrawTarget();
    void BuildMirroredBits();
    void FreePalettisedForm();

    // The layout nativeBits was built with, and whether it holds palette
    // entries rather than pixels.
    NativeDisplay nativeFormat_;
    bool nativeIsPalette_ = false;
    // What changed since the last transparency scan: the bounding box of
    // area changes, unless some change was not confined to an area.
    Rect changedArea_;
    bool changedWhole_ = false;
    bool markingArea_ = false;
    // The flags were computed from the pixels (not set, forced or assumed).
    bool flagsScanned_ = false;
};

}  // namespace Pyxa
