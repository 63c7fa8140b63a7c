// D3DInterface: the drawing operations.  Every vertex is a pre-transformed
// screen vertex; textured draws walk the source image's tiles, and the
// transformed ones clip each piece to the clip rectangle before the device
// sees it.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/d3d_operation_marker.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/sprite_batch.h"
#include "framework/graphics/vertex_clip.h"

namespace Pyxa {
namespace {

// BltTexturedTriangles sends at most this many triangles in one call: 250 of them go out as lists
// of 300, 300 and 150 vertices.
constexpr int kTrianglesPerBatch = 100;

// Packs the channels as alpha, red, green, blue from the top byte down. Each is clamped first so
// that an out-of-range value can't spill into its neighbour: alpha 255, red 300, green 0, blue -5
// gives 0xFFFF0000.
std::uint32_t Pack(const Rgba& c) {
    const auto channel = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return channel(c.alpha) << 24 | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

D3DScreenVertex Vertex(float x, float y, float u, float v, std::uint32_t colour) {
    D3DScreenVertex out;
    out.x = x, out.y = y, out.u = u, out.v = v, out.diffuse = colour;
    return out;
}

// The part of src inside the image.
Rect InsideImage(const Rect& src, const MemoryImage& image) {
    return Rect::Intersection(src, Rect(0, 0, image.width, image.height));
}

// A part of a source rectangle that lies on one tile: its offset from the
// rectangle's corner, its size and its place on the tile's texture.
struct TilePiece {
    IDirectDrawSurface7* texture = nullptr;
    float left = 0, top = 0;
    int width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// Calls draw(piece) for the pieces of src (inside the image), row by row.
template <typename Draw>
void ForEachTilePiece(D3DInterface& d3d, TextureData* data, const Rect& src, Draw draw) {
    // Texture coordinates are fractions of the tile, not of the image: a source at x 16, 32 wide,
    // on a tile 64 wide runs from u 0.25 to 0.75.
    if (data->columns == 1 && data->rows == 1 && !data->tiles.empty()) {
        // One tile (a small image's): GetTile's piece worked out in place,
        // when it is the whole of src.
        const TextureTile& tile = data->tiles[0];
        const int right = std::min(src.x + src.width, tile.width), bottom = std::min(src.y + src.height, tile.height);
        // Fails when the tile ends before src does; the general walk below then handles it.
        if (right - src.x == src.width && bottom - src.y == src.height) {
            TilePiece piece;
            piece.texture = tile.texture;
            piece.width = src.width, piece.height = src.height;
            piece.u0 = static_cast<float>(src.x) / static_cast<float>(tile.width);
            piece.v0 = static_cast<float>(src.y) / static_cast<float>(tile.height);
            piece.u1 = static_cast<float>(right) / static_cast<float>(tile.width);
            piece.v1 = static_cast<float>(bottom) / static_cast<float>(tile.height);
            draw(piece);
            return;
        }
    }
    // Each step asks GetTile for all that is left of src and goes on by the size it hands back.
    // With tiles 64 wide, a source at x 50 that is 100 wide comes out as pieces 14, 64 and 22
    // wide, at left 0, 14 and 78.
    for (int sy = src.y; sy < src.y + src.height;) {
        int rowStep = 0;
        for (int sx = src.x; sx < src.x + src.width;) {
            TilePiece piece;
            piece.width = src.x + src.width - sx, piece.height = src.y + src.height - sy;
            piece.texture = d3d.GetTile(data, sx, sy, &piece.width, &piece.height, &piece.u0, &piece.v0, &piece.u1,
                                        &piece.v1);
            // An empty piece would leave sx where it is and the loop would not end, so the whole
            // walk stops here.
            if (piece.width <= 0 || piece.height <= 0) return;
            piece.left = static_cast<float>(sx - src.x), piece.top = static_cast<float>(sy - src.y);
            draw(piece);
            sx += piece.width;
            // The next row starts below the last piece of this one, which relies on the pieces of
            // a row sharing one height.
            rowStep = piece.height;
        }
        sy += rowStep;
    }
}

// Matrix3's Translate, Scale and Rotate, here where the compiler can fold
// them into the drawing code: the same operations in the same order, so the
// same values.
inline void Translate(Matrix3& m, float tx, float ty) {
    // Adds multiples of the bottom row to the upper two, which multiplies the translation in from
    // the left. It therefore acts after whatever m already does, and the matrix builders below
    // read in the order a point goes through them.
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] = m.m[0][c] + tx * m.m[2][c];
        m.m[1][c] = m.m[1][c] + ty * m.m[2][c];
    }
}

inline void Scale(Matrix3& m, float sx, float sy) {
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] = sx * m.m[0][c];
        m.m[1][c] = sy * m.m[1][c];
    }
}

inline void Rotate(Matrix3& m, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int k = 0; k < 3; ++k) {
        // Both old values are kept because the first assignment overwrites one that the second
        // still needs. The angle is in radians, and a quarter turn takes (1, 0) to (0, -1), which
        // is anticlockwise on a screen whose y grows downwards.
        const float top = m.m[0][k], middle = m.m[1][k];
        m.m[0][k] = c * top + s * middle;
        m.m[1][k] = -s * top + c * middle;
    }
}

// Matrix3::TransformPoint, likewise.
inline void TransformPoint(const Matrix3& m, float x, float y, float* outX, float* outY) {
    *outX = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2];
    *outY = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2];
}

// StretchBlt's matrix: src (not empty) scaled onto dest, mirrored when asked.
Matrix3 StretchMatrix(const Rect& dest, const Rect& src, bool mirror) {
    // The matrix takes points measured from src's own corner, so src.x and src.y play no part in
    // it.
    const float sx = static_cast<float>(dest.width) / static_cast<float>(src.width);
    const float sy = static_cast<float>(dest.height) / static_cast<float>(src.height);
    Matrix3 m;
    if (mirror) {
        // Moving left by the source width before the negative scale keeps the mirrored picture on
        // dest. With src 10 wide and dest at x 100, 20 wide, column 0 goes to -10, 20, then 120,
        // and column 10 goes to 0, 0, then 100.
        Translate(m, -static_cast<float>(src.width), 0);
        Scale(m, -sx, sy);
    } else {
        Scale(m, sx, sy);
    }
    Translate(m, static_cast<float>(dest.x), static_cast<float>(dest.y));
    return m;
}

// BltStretchedRotated's matrix: (centreX, centreY) of src (not empty) to the
// origin, scaled to width x height, turned, then moved to (x, y).
Matrix3 StretchedRotatedMatrix(float x, float y, const Rect& src, float width, float height, double angle, int centreX,
                               int centreY) {
    Matrix3 m;
    // The centre is in source pixels because it is taken off before scaling, and the turn follows
    // the scaling so that uneven scales don't skew the picture. With a 10 x 10 source, centre (5,
    // 5), size 20 x 20, no turn and (x, y) at (100, 50), the corner (0, 0) goes to (-5, -5), (-10,
    // -10), then (90, 40).
    Translate(m, -static_cast<float>(centreX), -static_cast<float>(centreY));
    Scale(m, width / static_cast<float>(src.width), height / static_cast<float>(src.height));
    Rotate(m, static_cast<float>(angle));
    Translate(m, x, y);
    return m;
}

}  // namespace

// The common start of the textured draws. A null result means there is nothing to draw with, and
// callers return at once; *source is written only on success. The texture data still belongs to
// the image, so callers don't release it. Blend mode and filter are set only once the image is
// prepared.
TextureData* D3DInterface::BeginTextured(Image* image, int mode, bool linear, MemoryImage** source) {
    if (!PreDraw()) return nullptr;
    MemoryImage* memory = image != nullptr ? image->AsMemoryImage() : nullptr;
    if (memory == nullptr || !PrepareImage(memory)) return nullptr;
    SetBlendMode(mode);
    SetLinearFilter(linear);
    if (source != nullptr) *source = memory;
    return memory->textureData;
}

void D3DInterface::DrawPiece(IDirectDrawSurface7* texture, D3DPRIMITIVETYPE type, D3DScreenVertex* vertices, int count,
                             const char* context) {
    // The mark of an operation under way, cleared only when the draw comes
    // back normally (as Scoped3DOperation does, without asking for the
    // exceptions in flight on every piece).
    std::atomic<bool>& underWay = Interrupted3DOperationMarker();
    underWay = true;
    // The texture is set on each call, null included, so that lines and fills are not drawn with
    // the texture of an earlier textured draw.
    Check3D(texture != nullptr ? "SetTexture gTexture" : "SetTexture NULL", device->SetTexture(0, texture));
    Check3D(context, device->DrawPrimitive(type, kD3DScreenVertexFormat, vertices, static_cast<std::uint32_t>(count),
                                           D3DDP_WAIT));
    underWay = false;
}

// Clips the caller's list in place, so polygon holds the clipped shape afterwards. The vertices
// must run round the outline of a convex shape, since they are drawn as a fan.
void D3DInterface::DrawClipped(IDirectDrawSurface7* texture, const Rect& clip, VertexList* polygon,
                               const char* context) {
    Scoped3DOperation operation;
    Check3D(texture != nullptr ? "SetTexture gTexture" : "SetTexture NULL", device->SetTexture(0, texture));
    ClipToRect(polygon, clip);
    // Fewer than three vertices means that nothing of the shape lies within the clip.
    if (polygon->Size() >= 3) {
        Check3D(context, device->DrawPrimitive(D3DPT_TRIANGLEFAN, kD3DScreenVertexFormat, polygon->Data(),
                                               static_cast<std::uint32_t>(polygon->Size()), D3DDP_WAIT));
    }
}

// Draws unscaled and without a clip rectangle, so the corners can be worked out directly, with no
// matrix.
void D3DInterface::Blt(Image* image, float x, float y, const Rect& srcIn, const Rgba& colour, int mode, bool linear) {
    MemoryImage* source = nullptr;
    TextureData* data = BeginTextured(image, mode, linear, &source);
    if (data == nullptr) return;
    const Rect src = InsideImage(srcIn, *source);
    if (src.width <= 0 || src.height <= 0) return;
    // What InsideImage trims off the left or top moves the origin by as much, so the remaining
    // pixels stay where they would have been. With x 100 and a source starting at -4, the origin
    // is 100 + 4 - 0.5 = 103.5. The half pixel lines texels up with pixel centres, which Direct3D
    // of this generation places at whole coordinates.
    const float originX = x + static_cast<float>(src.x - srcIn.x) - 0.5f;
    const float originY = y + static_cast<float>(src.y - srcIn.y) - 0.5f;
    const std::uint32_t packed = Pack(colour);
    ForEachTilePiece(*this, data, src, [&](const TilePiece& p) {
        const float dx = originX + p.left, dy = originY + p.top;
        const float fw = static_cast<float>(p.width), fh = static_cast<float>(p.height);
        // Strip order: top left, bottom left, top right, bottom right.
        D3DScreenVertex quad[4] = {Vertex(dx, dy, p.u0, p.v0, packed), Vertex(dx, dy + fh, p.u0, p.v1, packed),
                                   Vertex(dx + fw, dy, p.u1, p.v0, packed), Vertex(dx + fw, dy + fh, p.u1, p.v1, packed)};
        DrawPiece(p.texture, D3DPT_TRIANGLESTRIP, quad, 4, "DrawPrimitive (Tri) 1");
    });
}

// The single-draw pairing of BeginTextured and DrawTransformed. BltSprites calls the two itself,
// so that one set-up serves many draws.
void D3DInterface::BltTransformed(Image* image, const Rect& srcIn, const Matrix3& m, const Rect* clip,
                                  const Rgba& colour, int mode, bool linear, float x, float y, bool centred) {
    MemoryImage* source = nullptr;
    TextureData* data = BeginTextured(image, mode, linear, &source);
    if (data == nullptr) return;
    DrawTransformed(data, *source, srcIn, m, clip, Pack(colour), x, y, centred);
}

// Expects BeginTextured to have succeeded for this image. The matrix is applied to points measured
// from srcIn's corner, or from its middle when centred, and (x, y) is added after it, so that
// offset is neither scaled nor turned.
void D3DInterface::DrawTransformed(TextureData* data, const MemoryImage& source, const Rect& srcIn, const Matrix3& m,
                                   const Rect* clip, std::uint32_t packed, float x, float y, bool centred) {
    const Rect src = InsideImage(srcIn, source);
    if (src.width <= 0 || src.height <= 0) return;
    // The middle is that of srcIn, not of the trimmed src, so trimming doesn't shift the pivot: a
    // centred source from -4, 20 wide, starts at -10 + 4 = -6.
    const float originX = (centred ? -static_cast<float>(srcIn.width) / 2 : 0) + static_cast<float>(src.x - srcIn.x);
    const float originY = (centred ? -static_cast<float>(srcIn.height) / 2 : 0) + static_cast<float>(src.y - srcIn.y);
    // The half-pixel shift applies to uncentred draws only.
    const float s = centred ? 0.0f : 0.5f;
    // The clip's edges as floats, once per draw rather than once per corner.
    const float clipLeft = clip != nullptr ? static_cast<float>(clip->x) : 0;
    const float clipTop = clip != nullptr ? static_cast<float>(clip->y) : 0;
    const float clipRight = clip != nullptr ? static_cast<float>(clip->x + clip->width) : 0;
    const float clipBottom = clip != nullptr ? static_cast<float>(clip->y + clip->height) : 0;
    ForEachTilePiece(*this, data, src, [&](const TilePiece& p) {
        const float lx = originX + p.left, ly = originY + p.top;
        const float fw = static_cast<float>(p.width), fh = static_cast<float>(p.height);
        const float local[4][2] = {{lx, ly}, {lx, ly + fh}, {lx + fw, ly}, {lx + fw, ly + fh}};
        const float uv[4][2] = {{p.u0, p.v0}, {p.u0, p.v1}, {p.u1, p.v0}, {p.u1, p.v1}};
        D3DScreenVertex quad[4];
        bool inside = true;
        for (int i = 0; i < 4; ++i) {
            float px, py;
            TransformPoint(m, local[i][0], local[i][1], &px, &py);
            D3DScreenVertex& v = quad[i];
            v.x = px + x - s, v.y = py + y - s, v.u = uv[i][0], v.v = uv[i][1], v.diffuse = packed;
            // The right and bottom edges are exclusive. A picture placed exactly at the clip's
            // left edge counts as outside, because the half-pixel shift puts its corner at -0.5
            // for an edge at 0, and so it takes the clipping path.
            inside = inside && !(v.x < clipLeft || v.x >= clipRight || v.y < clipTop || v.y >= clipBottom);
        }
        // Without a clip the edges above are all 0 and inside means nothing, so the pointer must
        // be tested too.
        const bool needsClip = clip != nullptr && !inside;
        if (!needsClip) {
            DrawPiece(p.texture, D3DPT_TRIANGLESTRIP, quad, 4, "DrawPrimitive (Tri) 3");
            return;
        }
        VertexList polygon;
        // Turns strip order into outline order for the fan: top left, bottom left, bottom right,
        // top right. Taken as 0, 1, 2, 3 the outline would cross itself.
        for (int i : {0, 1, 3, 2}) polygon.Push(quad[i]);
        DrawClipped(p.texture, *clip, &polygon, "DrawPrimitive (Tri) 2");
    });
}

void D3DInterface::BltMirror(Image* image, int x, int y, const Rect& src, const Rgba& colour, int mode) {
    Matrix3 m;
    // Shifting by the width before the flip keeps the picture's left edge at x: for a source 10
    // wide drawn at 100, column 0 lands on 110 and column 10 on 100, before the half-pixel shift.
    m.Translate(-static_cast<float>(src.width), 0);
    m.Scale(-1, 1);
    m.Translate(static_cast<float>(x), static_cast<float>(y));
    BltTransformed(image, src, m, nullptr, colour, mode, false, 0, 0, false);
}

void D3DInterface::BltClipped(Image* image, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                              int mode) {
    Matrix3 m;
    // The position goes into the matrix, so the offset passed on is zero; DrawTransformed then
    // does the clipping that Blt lacks.
    m.Translate(x, y);
    BltTransformed(image, src, m, &clip, colour, mode, true, 0, 0, false);
}

void D3DInterface::StretchBlt(Image* image, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                              int mode, bool fast, bool mirror) {
    // Must come before StretchMatrix, which divides by the source size. The check in
    // DrawTransformed would be too late, as the matrix is built first.
    if (src.width <= 0 || src.height <= 0) return;
    BltTransformed(image, src, StretchMatrix(dest, src, mirror), &clip, colour, mode, !fast, 0, 0, false);
}

void D3DInterface::BltStretchedRotated(Image* image, float x, float y, const Rect& src, float width, float height,
                                       const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                       int centreY) {
    // Guards the division in StretchedRotatedMatrix, as in StretchBlt.
    if (src.width <= 0 || src.height <= 0) return;
    BltTransformed(image, src, StretchedRotatedMatrix(x, y, src, width, height, angle, centreX, centreY), &clip, colour,
                   mode, true, 0, 0, false);
}

// Draws many sprites from one image with a single BeginTextured. Blend mode and clip are shared by
// the whole run, while filter, matrix and colour are worked out for each sprite. Sprites are drawn
// in array order, so later ones lie over earlier ones.
void D3DInterface::BltSprites(Image* image, const Sprite* sprites, int count, const Rect& clip, int mode, bool fast) {
    if (sprites == nullptr) return;
    // Sprites with an empty source draw nothing and set nothing up.
    const auto drawn = [](const Sprite& s) { return s.src.width > 0 && s.src.height > 0; };
    // An unturned sprite filters as StretchBlt does, a turned one always linearly.
    const auto linear = [fast](const Sprite& s) { return s.angle == 0 ? !fast : true; };
    int first = 0;
    while (first < count && !drawn(sprites[first])) ++first;
    // With nothing to draw, the device is left untouched.
    if (first == count) return;
    MemoryImage* source = nullptr;
    TextureData* data = BeginTextured(image, mode, linear(sprites[first]), &source);
    if (data == nullptr) return;
    // When the image is one tile, a sprite whose source lies inside it and
    // whose corners stay inside the clip is one strip, worked out here as
    // DrawTransformed works it out; any other sprite goes through that.
    const TextureTile* tile = data->columns == 1 && data->rows == 1 && !data->tiles.empty() ? &data->tiles[0] : nullptr;
    const float clipLeft = static_cast<float>(clip.x), clipTop = static_cast<float>(clip.y);
    const float clipRight = static_cast<float>(clip.x + clip.width);
    const float clipBottom = static_cast<float>(clip.y + clip.height);
    const float tileWidth = tile != nullptr ? static_cast<float>(tile->width) : 0;
    const float tileHeight = tile != nullptr ? static_cast<float>(tile->height) : 0;
    // DrawTransformed's corners, for a source inside the image drawn
    // uncentred at (0, 0): the source's corners, moved by half a pixel.
    const float half = 0.5f;
    std::atomic<bool>& underWay = Interrupted3DOperationMarker();
    IDirectDrawSurface7* bound = nullptr;
    // Kept apart from bound because a null texture is a value too: a null bound alone could not
    // tell "nothing set yet" from "null was set".
    bool textureBound = false;
    for (int i = first; i < count; ++i) {
        const Sprite& s = sprites[i];
        if (!drawn(s)) continue;
        SetLinearFilter(linear(s));
        // A turned sprite spins about the middle of its box, and the source's middle is placed
        // there. Both are halved as integers, so a box at x 100, 21 wide, turns about 110, and a
        // source 9 wide about its column 4.
        const Matrix3 m =
            s.angle == 0
                ? StretchMatrix(s.box, s.src, false)
                : StretchedRotatedMatrix(static_cast<float>(s.box.x + s.box.width / 2),
                                         static_cast<float>(s.box.y + s.box.height / 2), s.src,
                                         static_cast<float>(s.box.width), static_cast<float>(s.box.height), s.angle,
                                         s.src.width / 2, s.src.height / 2);
        const std::uint32_t packed = Pack(s.colour);
        const Rect& src = s.src;
        // The source must fit both the image and the tile, since the two sizes are tested apart.
        // Within both, DrawTransformed would trim nothing and find a single piece at offset 0,
        // which is what lets the corners below start at (0, 0).
        const bool onTile = tile != nullptr && src.x >= 0 && src.y >= 0 && src.x + src.width <= source->width &&
                            src.y + src.height <= source->height && src.x + src.width <= tile->width &&
                            src.y + src.height <= tile->height;
        if (onTile) {
            const float fw = static_cast<float>(src.width), fh = static_cast<float>(src.height);
            const float u0 = static_cast<float>(src.x) / tileWidth, v0 = static_cast<float>(src.y) / tileHeight;
            const float u1 = static_cast<float>(src.x + src.width) / tileWidth;
            const float v1 = static_cast<float>(src.y + src.height) / tileHeight;
            D3DScreenVertex quad[4];
            // Fills in one vertex and tells whether it lies inside the clip. The formula and the
            // exclusive right and bottom edges must stay the same as in DrawTransformed, or
            // sprites would shift when they change from one path to the other.
            const auto corner = [&](D3DScreenVertex& v, float cx, float cy, float u, float w) {
                float px, py;
                TransformPoint(m, cx, cy, &px, &py);
                v.x = px - half, v.y = py - half, v.u = u, v.v = w, v.diffuse = packed;
                return !(v.x < clipLeft || v.x >= clipRight || v.y < clipTop || v.y >= clipBottom);
            };
            // Every corner is worked out, so no short circuit.
            const bool inside = corner(quad[0], 0, 0, u0, v0) & corner(quad[1], 0, fh, u0, v1) &
                                corner(quad[2], fw, 0, u1, v0) & corner(quad[3], fw, fh, u1, v1);
            if (inside) {
                // Does DrawPiece's work in place to save repeated texture calls: a run of 50
                // sprites that all stay on this path sets the texture once. As there, the mark
                // stays set if a check leaves by an exception.
                underWay = true;
                if (!textureBound || bound != tile->texture) {
                    Check3D(tile->texture != nullptr ? "SetTexture gTexture" : "SetTexture NULL",
                            device->SetTexture(0, tile->texture));
                    bound = tile->texture;
                    textureBound = true;
                }
                Check3D("DrawPrimitive (Tri) 3",
                        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, quad, 4, D3DDP_WAIT));
                underWay = false;
                continue;
            }
        }
        // Reached by sprites that touch the clip's edge, leave the tile or belong to an image of
        // several tiles.
        DrawTransformed(data, *source, src, m, &clip, packed, 0, 0, false);
        textureBound = false;  // it binds textures itself
    }
}

void D3DInterface::BltMirrorRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                                    const Rgba& colour, int mode, double angle, int centreX, int centreY) {
    Matrix3 m;
    // The flip is about the centre, not the middle of the source. With x 100, centreX 2 and no
    // turn, column 0 goes to -2, 2, then 104, and column 10 to 94. The flip comes before the turn;
    // the other way round, the picture would turn in the opposite direction.
    m.Translate(-static_cast<float>(centreX), -static_cast<float>(centreY));
    m.Scale(-1, 1);
    m.Rotate(static_cast<float>(angle));
    // Here (x, y) is where the unturned corner would go, so the centre is added back. In
    // BltStretchedRotated (x, y) is the place of the centre itself.
    m.Translate(x + static_cast<float>(centreX), y + static_cast<float>(centreY));
    BltTransformed(image, src, m, &clip, colour, mode, true, 0, 0, false);
}

void D3DInterface::BltRotated(Image* image, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                              int mode, double angle, float centreX, float centreY) {
    Matrix3 m;
    // The centre stays where an unturned draw at (x, y) would put it: x 100 with centreX 8 turns
    // about 108. It is a float here, so the pivot may lie between pixels.
    m.Translate(-centreX, -centreY);
    m.Rotate(static_cast<float>(angle));
    m.Translate(x + centreX, y + centreY);
    BltTransformed(image, src, m, &clip, colour, mode, true, 0, 0, false);
}

// Draws triangles whose u and v run from 0 to 1 over the image. An image on one tile goes out in
// batches; otherwise each triangle is cut up along the tile borders and drawn tile by tile.
// Positions get the offset but no half-pixel shift, and there is no clip rectangle.
void D3DInterface::BltTexturedTriangles(Image* image, const TriVertex (*triangles)[3], int count, const Rgba& colour,
                                        int mode, float offsetX, float offsetY, bool linear) {
    TextureData* data = BeginTextured(image, mode, linear);
    if (data == nullptr || triangles == nullptr || count <= 0) return;
    const std::uint32_t drawColour = Pack(colour);
    // Scales u and v to count in tiles: with maxU 2.5, a u of 0.5 becomes 1.25, a quarter of the
    // way into column 1. A vertex colour of 0 stands for the draw colour, so a vertex can't ask
    // for transparent black itself.
    const auto screen = [&](const TriVertex& t) {
        return Vertex(t.x + offsetX, t.y + offsetY, t.u * data->maxU, t.v * data->maxV,
                      t.colour != 0 ? t.colour : drawColour);
    };
    // Nothing reaches past the first tile, so one texture serves all the triangles and one marked
    // operation spans all the batches.
    if (data->maxU <= 1 && data->maxV <= 1) {
        Scoped3DOperation operation;
        Check3D("SetTexture gTexture", device->SetTexture(0, data->tiles[0].texture));
        VertexList batch;
        for (int first = 0; first < count; first += kTrianglesPerBatch) {
            batch.Clear();
            const int end = std::min(count, first + kTrianglesPerBatch);
            for (int t = first; t < end; ++t)
                for (int k = 0; k < 3; ++k) batch.Push(screen(triangles[t][k]));
            Check3D("DrawPrimitive (TriList)",
                    device->DrawPrimitive(D3DPT_TRIANGLELIST, kD3DScreenVertexFormat, batch.Data(),
                                          static_cast<std::uint32_t>(batch.Size()), D3DDP_WAIT));
        }
        return;
    }
    const TextureTile& first = data->tiles[0];
    for (int t = 0; t < count; ++t) {
        D3DScreenVertex v[3];
        // The extremes start at opposite ends, so that the first vertex can move both.
        float minU = data->maxU, minV = data->maxV, maxU = 0, maxV = 0;
        for (int k = 0; k < 3; ++k) {
            v[k] = screen(triangles[t][k]);
            minU = std::min(minU, v[k].u), maxU = std::max(maxU, v[k].u);
            minV = std::min(minV, v[k].v), maxV = std::max(maxV, v[k].v);
        }
        // An infinite coordinate makes this sum infinite or NaN. Such a triangle is skipped before
        // its extent is cast to int, which is undefined for values that don't fit.
        if (!std::isfinite(minU + maxU + minV + maxV)) continue;
        const int column0 = std::max(0, static_cast<int>(std::floor(minU)));
        // Taking one off the ceiling keeps a triangle that ends exactly on a border out of the
        // next tile: u from 0.5 to 2.0 covers columns 0 and 1, and u from 1.25 to 2.5 covers 1 and
        // 2.
        const int column1 = std::min(data->columns - 1, static_cast<int>(std::ceil(maxU)) - 1);
        const int row0 = std::max(0, static_cast<int>(std::floor(minV)));
        const int row1 = std::min(data->rows - 1, static_cast<int>(std::ceil(maxV)) - 1);
        for (int row = row0; row <= row1; ++row) {
            for (int column = column0; column <= column1; ++column) {
                const TextureTile& tile = data->tiles[static_cast<size_t>(row * data->columns + column)];
                VertexList piece, other;
                for (int k = 0; k < 3; ++k) {
                    D3DScreenVertex p = v[k];
                    // Makes the coordinates relative to this tile, whose own span is 0 to 1.
                    p.u -= static_cast<float>(column);
                    p.v -= static_cast<float>(row);
                    // One unit is the size of the first tile, but the last row and column may hold
                    // smaller ones. With a first tile 256 wide and a last one 64 wide, a remaining
                    // u of 0.25 times 4 gives 1, the last tile's far edge. This must come before
                    // the clipping, which works on the tile's own 0 to 1.
                    if (row == data->rows - 1) p.v *= static_cast<float>(first.height) / static_cast<float>(tile.height);
                    if (column == data->columns - 1) p.u *= static_cast<float>(first.width) / static_cast<float>(tile.width);
                    piece.Push(p);
                }
                // Four passes cut the triangle to the tile's square in u and v. The two lists swap
                // roles on each pass, so the even number of passes leaves the result in piece.
                ClipAgainstPlane(piece, &other, VertexComponent::kU, 0, true);
                ClipAgainstPlane(other, &piece, VertexComponent::kV, 0, true);
                ClipAgainstPlane(piece, &other, VertexComponent::kU, 1, false);
                ClipAgainstPlane(other, &piece, VertexComponent::kV, 1, false);
                // The rows and columns come from the triangle's bounding box, so a slanted
                // triangle can miss a tile in that range altogether.
                if (piece.Size() < 3) continue;
                // Cutting a triangle by four edges leaves a convex shape of at most seven
                // vertices, which a fan can draw.
                DrawPiece(tile.texture, D3DPT_TRIANGLEFAN, piece.Data(), piece.Size(), "DrawPrimitive (Tri) 4");
            }
        }
    }
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Rgba& colour, int mode) {
    if (!PreDraw()) return;
    SetBlendMode(mode);
    const std::uint32_t packed = Pack(colour);
    // The strip goes on half a pixel beyond the end point: a line to (10, 20) has its last vertex
    // at (10.5, 20.5). The end points themselves are not shifted.
    D3DScreenVertex line[3] = {Vertex(static_cast<float>(x1), static_cast<float>(y1), 0, 0, packed),
                               Vertex(static_cast<float>(x2), static_cast<float>(y2), 0, 0, packed),
                               Vertex(static_cast<float>(x2 + 0.5), static_cast<float>(y2 + 0.5), 0, 0, packed)};
    DrawPiece(nullptr, D3DPT_LINESTRIP, line, 3, "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Rgba& colour, int mode) {
    if (!PreDraw()) return;
    SetBlendMode(mode);
    const std::uint32_t packed = Pack(colour);
    // Uses the same half-pixel shift as Blt, so a fill and an unscaled picture of the same place
    // and size have the same corners: x 10 and width 20 give 9.5 to 29.5.
    const float left = static_cast<float>(rect.x) - 0.5f, top = static_cast<float>(rect.y) - 0.5f;
    const float right = left + static_cast<float>(rect.width), bottom = top + static_cast<float>(rect.height);
    D3DScreenVertex quad[4] = {Vertex(left, top, 0, 0, packed), Vertex(left, bottom, 0, 0, packed),
                               Vertex(right, top, 0, 0, packed), Vertex(right, bottom, 0, 0, packed)};
    DrawPiece(nullptr, D3DPT_TRIANGLESTRIP, quad, 4, "DrawPrimitive (Rect)");
}

void D3DInterface::FillPoly(const PolyPoint* points, int count, const Rgba& colour, const Rect* clip, int mode,
                            int offsetX, int offsetY) {
    // Fewer than three points enclose no area; this returns before any device state is touched.
    if (points == nullptr || count < 3) return;
    if (!PreDraw()) return;
    SetBlendMode(mode);
    const std::uint32_t packed = Pack(colour);
    // The points are fanned out from the first one, so they must run round a convex outline. The
    // offset is added as whole numbers, and unlike FillRect there is no half-pixel shift.
    VertexList polygon;
    for (int i = 0; i < count; ++i)
        polygon.Push(Vertex(static_cast<float>(points[i].x + offsetX), static_cast<float>(points[i].y + offsetY), 0, 0,
                            packed));
    // A clip sends the polygon through DrawClipped, which draws nothing if the shape lies wholly
    // outside; without one, the points are drawn as they are.
    if (clip != nullptr)
        DrawClipped(nullptr, *clip, &polygon, "DrawPrimitive (Tri) 2");
    else
        DrawPiece(nullptr, D3DPT_TRIANGLEFAN, polygon.Data(), polygon.Size(), "DrawPrimitive (FillPoly)");
}

}  // namespace Pyxa
