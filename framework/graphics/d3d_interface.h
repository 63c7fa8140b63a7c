#pragma once
// The Direct3D path of the display.  When the display runs in hardware 3D
// mode its draw surface is the device's render target, and every drawing
// operation aimed at the screen image comes here instead of the software
// kernels: images are drawn as textured quads in screen coordinates.
//
// Each image drawn this way gets texture data: its pixels cut into tiles
// whose sides are powers of two, each tile a texture in one of four formats.
// Textures are uploaded again only when the image's pixels changed, and made
// again only when its size, format or texture hints changed.
//
// A device call that fails is recorded by Check3D (its text in last3DError
// and in the registry as "Test3D\RuntimeError"); the display sees the text at
// its next Redraw and leaves 3D mode.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/base/matrix3.h"
#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/image.h"
#include "platform/d3d.h"

namespace Pyxa {

class DDInterface;
class MemoryImage;
class VertexList;
struct Sprite;

// Texture format codes.
enum TextureFormatCode {
    kFormatA8R8G8B8 = 1,
    kFormatA4R4G4B4 = 2,
    kFormatR5G6B5 = 4,
    kFormatPalette8 = 8,
};

// Texture hint flags an image carries (MemoryImage::textureFormatHint).
enum TextureHint {
    kHintPowerOfTwoTiles = 1,  // every tile size is the next power of two
    kHintTiles64 = 2,          // tiles are 64 x 64
    kHintPrefer4444 = 4,       // images whose file name ends in "_444"
    kHintNever565 = 8,         // images whose file name ends in "_888"
};

struct TextureTile {
    IDirectDrawSurface7* texture = nullptr;  // one reference, or none
    int width = 0, height = 0;               // in texels
};

// The texture record of one image, owned by the 3D path.
struct TextureData {
    std::vector<TextureTile> tiles;  // row-major, columns x rows
    IDirectDrawPalette* palette = nullptr;
    int width = 0, height = 0;       // the image's size when the tiles were made
    int columns = 0, rows = 0;
    int tileWidth = 64, tileHeight = 64;
    int bitsChangedCount = 0;
    int textureMemory = 0;           // bytes
    float maxU = 0, maxV = 0;
    int pixelFormat = 0;             // a TextureFormatCode, 0 when making the textures failed
    int textureFlags = 0;
};

class D3DInterface {
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // --- The device.

    // Sets up the device on the display's draw surface; false when it cannot.
    virtual bool Init(DDInterface* display);
    // Ends the frame, frees every image's texture data, releases the device.
    virtual void ReleaseAll();
    // Makes sure a frame is open; false while the window is minimised or the
    // render target cannot be set.
    bool PreDraw();
    // Ends the open frame and forgets the frame's error.
    virtual void EndScene();
    // Mode 0 blends source alpha over inverse source alpha; others add.
    void SetBlendMode(int mode);
    void SetLinearFilter(bool on);
    // True for a failure: records "<context>: <error name>".
    bool Check3D(const char* context, HRESULT result);
    // Text of the last failed device call of the frame; empty when none.
    const std::string& LastError() const { return last3DError; }

    // --- Textures.

    // Makes sure the image's textures exist and hold its pixels.
    bool PrepareImage(MemoryImage* image);
    // The tile holding texel (x, y); width and height come back clipped to
    // the tile, with the piece's texture coordinates.
    IDirectDrawSurface7* GetTile(TextureData* data, int x, int y, int* width, int* height, float* uLeft,
                                 float* vTop, float* uRight, float* vBottom);
    // Rebuilds the image's 32-bit pixels (already allocated) from its textures.
    bool ReadBitsFromTextures(MemoryImage* image);
    // True when the image's textures hold its current pixels.
    static bool TexturesHoldPixels(const MemoryImage* image);
    virtual void RemoveImageTextures(MemoryImage* image);
    static void GetBestTextureDimensions(int* width, int* height, bool edge, int flags);
    static int GoodTileSize(int n);
    // Lays out the tiles of a width x height image (no textures made).
    static void LayOutTiles(TextureData* data, int width, int height, int flags);

    // --- Drawing on the draw surface.  Positions are screen pixels; the
    // source rectangle lies inside the image.
    virtual void Blt(Image* image, float x, float y, const Rect& src, const Rgba& colour, int mode, bool linear);
    virtual void BltMirror(Image* image, int x, int y, const Rect& src, const Rgba& colour, int mode);
    virtual void BltClipped(Image* image, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                            int mode);
    virtual void StretchBlt(Image* image, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                            int mode, bool fast, bool mirror);
    virtual void BltStretchedRotated(Image* image, float x, float y, const Rect& src, float width, float height,
                                     const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                     int centreY);
    virtual void BltMirrorRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                                  const Rgba& colour, int mode, double angle, int centreX, int centreY);
    virtual void BltRotated(Image* image, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                            int mode, double angle, float centreX, float centreY);
    // The source rectangle through the matrix, moved by (x, y); centred puts
    // the rectangle's centre on the origin before the matrix.
    virtual void BltTransformed(Image* image, const Rect& src, const Matrix3& transform, const Rect* clip,
                                const Rgba& colour, int mode, bool linear, float x, float y, bool centred);
    // Each sprite as StretchBlt (not mirrored) draws it when its angle is 0,
    // else as BltStretchedRotated about src's centre (see
    // Image::BltSprites), in order; the frame, textures, blend mode and
    // bound texture are set up once for the batch.
    virtual void BltSprites(Image* image, const Sprite* sprites, int count, const Rect& clip, int mode, bool fast);
    virtual void BltTexturedTriangles(Image* image, const TriVertex (*triangles)[3], int count, const Rgba& colour,
                                      int mode, float offsetX, float offsetY, bool linear);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Rgba& colour, int mode);
    virtual void FillRect(const Rect& rect, const Rgba& colour, int mode);
    virtual void FillPoly(const PolyPoint* points, int count, const Rgba& colour, const Rect* clip, int mode,
                          int offsetX, int offsetY);

    // --- State.
    DDInterface* display = nullptr;           // set by Init; not owned
    DDWindow window = nullptr;
    IDirectDraw7* directDraw7 = nullptr;      // borrowed from the display
    IDirectDrawSurface7* drawSurface7 = nullptr;
    IDirect3D7* direct3D = nullptr;
    IDirect3DDevice7* device = nullptr;
    D3DVIEWPORT7 viewport;
    bool inScene = false;
    std::set<MemoryImage*> texturedImages;    // not owned

    // Process-wide (one display exists at a time).
    static inline int minTextureWidth = 64, minTextureHeight = 64;
    static inline int maxTextureWidth = 64, maxTextureHeight = 64;
    static inline int maxTextureAspect = 1;
    static inline int textureFormats = 0;
    static inline bool linearFiltering = false;
    static inline bool renderTargetFailed = false;
    static inline std::string last3DError;
    // Resets the device limits to their defaults.
    static void ResetLimits();

private:
    void DeleteTextureData(MemoryImage* image);
    bool CreateOrRefresh(MemoryImage* image, TextureData* data);
    int ChooseFormat(MemoryImage* image, IDirectDrawPalette** palette);
    bool MakeTexture(int width, int height, int format, IDirectDrawSurface7** out);
    void UploadTile(MemoryImage* image, const TextureTile& tile, int x, int y, int format);
    // Binds the texture (null: none) and draws the vertices.
    void DrawPiece(IDirectDrawSurface7* texture, D3DPRIMITIVETYPE type, D3DScreenVertex* vertices, int count,
                   const char* context);
    // BltTransformed after BeginTextured: the pieces of srcIn through the
    // matrix, drawn in the packed colour.
    void DrawTransformed(TextureData* data, const MemoryImage& source, const Rect& srcIn, const Matrix3& m,
                         const Rect* clip, std::uint32_t packed, float x, float y, bool centred);
    // Binds the texture, clips the polygon to the rectangle and draws what
    // is left as a fan.
    void DrawClipped(IDirectDrawSurface7* texture, const Rect& clip, VertexList* polygon, const char* context);
    // PreDraw, PrepareImage, SetBlendMode and SetLinearFilter; the image's
    // texture data, or null when nothing may be drawn.  *source (when
    // given) is set to the image as a memory image.
    TextureData* BeginTextured(Image* image, int mode, bool linear, MemoryImage** source = nullptr);
    // Writes the registry copy of the run-time error when it changed.
    void RecordError(const std::string& text);
    std::string recordedError_;
};

}  // namespace Pyxa
