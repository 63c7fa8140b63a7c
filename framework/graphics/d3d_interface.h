#pragma once
// The Direct3D path of the display.  Until the hardware 3D path is built this
// is the seam the display calls: it answers "no 3D".

#include <string>

#include "framework/base/matrix3.h"
#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/image.h"

namespace Pyxa {

class DDInterface;
class MemoryImage;

class D3DInterface {
public:
    virtual ~D3DInterface() = default;

    // Sets up the device on the display's draw surface; false when it cannot.
    virtual bool Init(DDInterface* display);
    // Releases the frame, every image's texture data and the device.
    virtual void Cleanup() {}
    // Ends the frame being drawn.
    virtual void EndFrame() {}
    // --- Drawing on the draw surface.  Images are drawn as textured quads;
    // filtered samples bilinearly, otherwise the nearest texel is taken.
    virtual void FillRect(const Rect& rect, const Rgba& colour, int mode) {}
    virtual void FillPoly3D(const PolyPoint* points, int count, const Rect& clip, const Rgba& colour, int mode,
                            int offsetX, int offsetY, int extra) {}
    virtual void DrawLine(int mode, double startX, double startY, double endX, double endY, const Rgba& colour) {}
    virtual void Blt(Image* source, float x, float y, const Rect& src, const Rgba& colour, int mode, bool filtered) {}
    // The source rectangle translated by (x, y) and clipped to clip.
    virtual void BltClipped(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                            int mode, bool filtered) {}
    // Flipped left to right at (x, y), unclipped.
    virtual void BltMirror(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) {}
    virtual void StretchBlt(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                            int mode, bool filtered, bool mirrored) {}
    virtual void BltRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                            int mode, double angle, float centreX, float centreY) {}
    virtual void BltStretchedRotated(Image* source, float x, float y, const Rect& src, float width, float height,
                                     const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                     int centreY) {}
    virtual void BltMirrorRotated(Image* source, float x, float y, const Rect& src, const Rect& clip,
                                  const Rgba& colour, int mode, double angle, int centreX, int centreY) {}
    virtual void BltTransformed(Image* source, float x, float y, const Matrix3& transform, const Rect& clip,
                                const Rgba& colour, int mode, const Rect& src, bool filtered) {}
    // The triangles as given, offset by (offsetX, offsetY); no clip.
    virtual void BltTexturedTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rgba& colour,
                                      int mode, float offsetX, float offsetY, bool filtered) {}
    // Frees the texture data of one image.
    virtual void RemoveImageTextures(MemoryImage* image) {}
    // Text of the last run-time error; empty while there was none.
    virtual const std::string& LastError() const { return lastError; }

    std::string lastError;
};

}  // namespace Pyxa
