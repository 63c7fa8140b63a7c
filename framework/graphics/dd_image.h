#pragma once
// The image class of the whole program: a memory image whose pixels may also
// live on a DirectDraw surface in the display's own format.  Opaque images
// and images with on-off transparency (every alpha 0 or 255) can have a
// surface, the transparent pixels carried by a source colour key; images with
// any partial alpha stay in memory.
//
// One copy of the pixels is authoritative: a change in memory releases the
// surface (MarkBitsChanged); a draw on the surface frees the memory copies
// (DropMemoryCopies); each side is rebuilt from the other when it is needed.

#include "framework/graphics/memory_image.h"
#include "platform/ddraw.h"

namespace Pyxa {

class DDInterface;

class DDImage : public MemoryImage {
public:
    // Binds to the display's application and joins the display's image set.
    explicit DDImage(DDInterface* display);
    // Releases the surface and leaves the display's image set.
    ~DDImage() override;

    // --- Where the pixels are.

    // The surface, built from the pixels when there is none; null when the
    // image cannot have one.
    IDirectDrawSurface* GetSurface();
    // Creates and fills the surface when there is none; true when the image
    // has a filled surface afterwards.
    bool BuildSurface();
    // Releases the surface, reading its pixels back first when it holds the
    // only copy.
    void DropSurface();
    // Frees every memory form of the pixels: the surface holds the only copy.
    void DropMemoryCopies();
    // Called by a display that goes away before the image: the pixels move to
    // memory and the image no longer refers to the display.
    void DetachFromDisplay();
    // True when the display runs in hardware 3D and this image is its draw surface.
    bool IsD3DTarget() const;
    static bool IsD3DTargetImage(Image* image);

    // Requests the next surface in video memory (on) or system memory.
    virtual void SetUseVideoMemory(bool on);
    // Keys out the top-left pixel's colour when keyFromTopLeft is set.
    virtual bool ApplySurfaceColorKey();
    // Makes the pixels read back from the surface the only copy.
    virtual void ReloadBitsFromSurface();
    // Nested locks of the whole surface; lockDescription is valid while
    // lockCount is above 0.  Both refuse on the 3D target.
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Binds a surface made elsewhere (the display's); takes its size.
    virtual void SetSurface(IDirectDrawSurface* attached);

    // --- Overrides of the memory image's buffer operations.
    void DropBits() override;
    void DropNonBitsBuffers() override;
    void ApplyPendingConversions() override;
    void MarkBitsChanged() override;
    void RescanTransparency() override;
    void DropExtraBuffers() override;
    void Create(int width, int height) override;
    uint32_t* GetBits() override;

    // --- Drawing.  Each operation sends the draw down one of three roads: the
    // Direct3D path when the image is the display's 3D draw surface, software
    // kernels on the locked surface (after which the surface holds the only
    // copy of the pixels), or the memory image's own drawing (after which the
    // bits do).  A surface draw that cannot lock leaves the memory copies.
    bool FillPoly3D(const PolyPoint* points, int count, const Rect& clip, const Rgba& colour, int mode, int offsetX,
                    int offsetY, int extra) override;
    void FillRect(const Rect& rect, const Rgba& colour, int mode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) override;
    void FillSpansWithCoverage(const Span* spans, int count, const Rgba& colour, int mode, const uint8_t* coverage,
                               int coverageX, int coverageY, int coverageRowLength, int coverageHeight) override;
    void Blt(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) override;
    void BltSubpixel(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                     int mode) override;
    void BltRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour, int mode,
                    double angle, float centreX, float centreY) override;
    void BltStretchedRotated(Image* source, float x, float y, const Rect& src, float width, float height,
                             const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                             int centreY) override;
    void BltMirrorRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                          int mode, double angle, int centreX, int centreY) override;
    void BltMirrorStretchedRotated(Image* source, float x, float y, const Rect& src, float width, float height,
                                   const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                   int centreY) override;
    void StretchBlt(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour, int mode,
                    bool fast) override;
    void BltTransformed(Image* source, float x, float y, const Matrix3& transform, const Rect& clip,
                        const Rgba& colour, int mode, const Rect& src, bool blend) override;
    void BltTexturedTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                              const Rgba& colour, int mode, float offsetX, float offsetY, bool blend) override;
    void BltMirror(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) override;
    void StretchBltMirror(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                          int mode, bool fast) override;
    void BltSprites(Image* source, const Sprite* sprites, int count, const Rect& clip, int mode, bool fast) override;
    // The memory image's Palettize; on success the surface is released.
    bool Palettize() override;

    // --- Kernels on the locked 16-bit or 32-bit surface.  Rectangles and end
    // points are already clipped to the image.  Each builds and locks the
    // surface itself (nothing is drawn when it cannot) and leaves lockCount
    // as it found it.
    virtual void SurfaceFillRect(const Rect& rect, const Rgba& colour);
    virtual void SurfaceFillRectAdditive(const Rect& rect, const Rgba& colour);
    // Copy, alpha blend and colour modulation of src (from a memory image) to
    // (x, y); opaque and colour-keyed surface images drawn in white are
    // copied by DirectDraw.
    virtual void SurfaceBlt(Image* source, int x, int y, const Rect& src, const Rgba& colour);
    // Saturating addition.
    virtual void SurfaceBltAdditive(Image* source, int x, int y, const Rect& src, const Rgba& colour);
    virtual void SurfaceDrawLine(double startX, double startY, double endX, double endY, const Rgba& colour);
    virtual void SurfaceDrawLineAdditive(double startX, double startY, double endX, double endY, const Rgba& colour);
    virtual void SurfaceDrawLineAA(double startX, double startY, double endX, double endY, const Rgba& colour);
    virtual void SurfaceDrawLineAAAdditive(double startX, double startY, double endX, double endY,
                                           const Rgba& colour);
    // The blends of SurfaceBlt and SurfaceBltAdditive with the source's
    // columns written right to left.
    virtual void SurfaceBltMirror(Image* source, int x, int y, const Rect& src, const Rgba& colour);
    virtual void SurfaceBltMirrorAdditive(Image* source, int x, int y, const Rect& src, const Rgba& colour);

    DDInterface* display;                  // not owned
    IDirectDrawSurface* surface = nullptr; // one counted reference
    bool surfaceAttached = false;
    bool lockForbidden = false;
    bool useVideoMemory = false;
    bool keyFromTopLeft = false;
    bool wantsSurface = false;
    int lockCount = 0;
    DDSURFACEDESC lockDescription;

private:
    // Locks the surface for a surface-road draw; false when no surface can
    // be locked (the memory copies then stay the pixels).
    bool BeginSurfaceDraw();
    // Unlocks and frees the memory copies: the surface holds the pixels.
    void EndSurfaceDraw();
    // True when this draw takes the memory road: the surface cannot carry
    // the image's transparency, or ordinary images live in memory in 3D.
    bool NeedsMemoryRoad(bool keyCountsAsTransparency) const;
    // DrawLine (antialiased false) and DrawLineAA: the road of a line.
    void RouteLine(double x1, double y1, double x2, double y2, const Rgba& colour, int mode, bool antialiased);
    void BlendRuns(MemoryImage* from, int x, int y, const Rect& src, const Rgba& colour, bool mirrored);
    void AddRuns(MemoryImage* from, int x, int y, const Rect& src, const Rgba& colour, bool mirrored);
    void DirectBlt(MemoryImage* from, int x, int y, const Rect& src);
    void CopyBlt(MemoryImage* from, int x, int y, const Rect& src);
    // DirectDraw's blit from another surface (stretching when the sizes
    // differ), the lock lifted around it; false when the relock fails.
    bool DirectDrawBlt(IDirectDrawSurface* from, bool keyed, const RECT& destRect, const RECT& srcRect);
    void ReleaseSurface();
    void FillSurface16(uint8_t* first, int pitch);
    void FillSurface32(uint8_t* first, int pitch);
    uint32_t ToSurfaceValue(uint32_t argb) const;
    uint32_t FromSurfaceValue(uint32_t value) const;
};

}  // namespace Pyxa
