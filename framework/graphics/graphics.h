#pragma once
// The drawing context.  Every draw passes through a Graphics bound to a
// destination image: the context keeps the drawing state (translation, clip,
// colour, font, draw mode, flags), turns coordinates into destination
// coordinates, clips them and forwards each primitive to one operation of the
// destination image.  It never touches pixels itself.  It also lays out text:
// "^RRGGBB^" colour markup, justified lines and word-wrapped paragraphs.
//
// Translated coordinates are trunc(translate + coordinate): formed in floating
// point and truncated toward zero.

#include <string>
#include <vector>

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/draw_mode.h"

namespace Pyxa {

class Font;
class Image;
struct Sprite;

// The whole drawing state; saved and restored as one by PushState / PopState.
struct GraphicsState {
    Image* destination = nullptr;     // never null once a Graphics is built
    float translateX = 0;
    float translateY = 0;
    float scaleX = 1;                 // image scale of DrawImage / DrawImageSrc
    float scaleY = 1;
    float scaleOriginX = 0;           // fixed point of that scale
    float scaleOriginY = 0;
    Rect clip;                        // in destination coordinates
    Rgba colour;                      // fills, lines, text; tint of images
    Font* font = nullptr;             // not owned
    int drawMode = kDrawModeNormal;   // passed to every image operation (draw_mode.h)
    bool tintImages = false;          // image draws use colour, else opaque white
    bool nearestStretch = false;      // stretched draws point-sample
    bool colourMarkup = true;         // text operations interpret "^" tags
    bool linearFiltering = false;     // carried with the state only
    bool is3D = false;                // destination is the display's 3D screen image

    void CopyFrom(const GraphicsState& other) { *this = other; }
};

class Graphics : public GraphicsState {
public:
    // Binds to destination, or to the dummy image when it is null.  The clip
    // becomes the destination's bounds; everything else takes its default.
    explicit Graphics(Image* destination);
    // Copies the whole state; the saved-state stack starts empty.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A new heap copy, owned by the caller.
    Graphics* Clone() const;

    void PushState();
    // Restores the last pushed state; nothing with an empty stack.
    void PopState();

    void SetFont(Font* f) { font = f; }
    Font* GetFont() const { return font; }
    void SetColor(const Rgba& c) { colour = c; }
    const Rgba& GetColor() const { return colour; }
    void SetDrawMode(int mode) { drawMode = mode; }
    int GetDrawMode() const { return drawMode; }
    void SetTintImages(bool on) { tintImages = on; }
    bool GetTintImages() const { return tintImages; }
    void SetNearestStretch(bool on) { nearestStretch = on; }
    void SetLinearFiltering(bool on) { linearFiltering = on; }

    // Adds (dx, dy) to the translation.
    void Translate(int dx, int dy);
    // The clip becomes the translated rectangle within the destination's bounds.
    void SetClipRect(int x, int y, int w, int h);
    void SetClipRect(const Rect& r);
    // The clip becomes its overlap with the translated rectangle.
    void IntersectClip(int x, int y, int w, int h);

    // --- Primitives (coordinates are translated first).

    // Nothing when the colour's alpha is 0.
    void FillRect(int x, int y, int w, int h);
    // An outline covering w + 1 by h + 1 pixels; nothing when alpha is 0.
    void DrawRect(int x, int y, int w, int h);
    // Through the font, with the baseline origin at (x, y); nothing without one.
    void DrawString(const std::wstring& text, int x, int y);

    void DrawImage(Image* img, int x, int y);
    // Draws src of img at (x, y).  Nothing when src passes the image's right
    // or bottom edge; a src starting left of or above the image draws only
    // its part inside the image, at the matching place.
    void DrawImageSrc(Image* img, int x, int y, const Rect& src);
    // As DrawImageSrc, mirrored left to right.
    void DrawImageMirror(Image* img, int x, int y, const Rect& src);
    // Stretches src over dest.  A src reaching outside the image is cut to the
    // image, and dest with it in proportion.
    void DrawImageStretched(Image* img, const Rect& dest, const Rect& src);
    void DrawImageMirrorStretched(Image* img, const Rect& dest, const Rect& src);
    void DrawImageSubpixel(Image* img, float x, float y, const Rect& src);
    // Rotates about the centre of src (whole image when src is null); radians.
    void DrawImageRotated(Image* img, int x, int y, double angle, const Rect* src = nullptr);
    // Rotates about (centreX, centreY), relative to src's top-left corner.
    void DrawImageRotatedSubpixel(Image* img, float x, float y, double angle, float centreX, float centreY,
                                  const Rect* src = nullptr);
    // Not translated: (x, y) are destination coordinates.  Nothing when src
    // reaches outside the image.
    void DrawImageStretchedRotated(Image* img, int x, int y, int w, int h, double angle, const Rect* src = nullptr);
    // Not translated: (x, y) are destination coordinates.  Nothing when src
    // reaches outside the image.
    void DrawImageMirrorRotated(Image* img, int x, int y, double angle, const Rect* src = nullptr);
    // Mirrored, stretched to w x h and turned about its centre, which lands
    // on (x, y).  Not translated, as DrawImageStretchedRotated.  Nothing when
    // src reaches outside the image.
    void DrawImageMirrorStretchedRotated(Image* img, int x, int y, int w, int h, double angle,
                                         const Rect* src = nullptr);

    // Draws the sprites of img in order, each exactly as DrawImageStretched
    // (img, box, src) draws an unturned one and DrawImageStretchedRotated(img,
    // box.x + box.width / 2, box.y + box.height / 2, box.width, box.height,
    // angle, &src) a turned one (so only unturned boxes are translated), with
    // the sprite's colour in place of the image colour.  The context's colour
    // and tint flag are neither used nor changed.
    void DrawSprites(Image* img, const Sprite* sprites, int count);

    // Nine-slice box: corners at their size, edges and centre tiled.
    void DrawImageFrame(Image* img, const Rect& dest);
    void DrawImageFrame(const Rect& dest, const Rect& src, Image* img);

    // --- Text layout.

    // Draws (or, with draw clear, measures) text[start, start + length) with
    // "^RRGGBB^" colour tags, "^oldclr^" (back to previousColour; -1: the
    // current colour) and "^^" (one caret).  With draw set, justification 0
    // centres and 1 right-aligns inside width.  Returns the width in pixels.
    // Needs a font.
    int DrawMarkupText(const std::wstring& text, int x, int y, int width, int justification, bool draw, int start,
                       int length, int previousColour);
    // DrawMarkupText of the range cut at end; -1 and nothing drawn when the
    // range is empty.
    static int DrawMarkupLine(int length, int end, int start, Graphics* g, const std::wstring& text, int x, int y,
                              int width, int justification, int previousColour);
    // Word-wraps text into box.width (lineSpacing -1: the font's), drawing
    // the lines in view; returns the height of the block.
    int DrawWrappedText(const std::wstring& text, const Rect& box, int lineSpacing, int justification);
    // The height DrawWrappedText would give with g's font, drawing nothing.
    static int WrappedTextHeight(Graphics* g, int width, const std::wstring& text, int lineSpacing);

private:
    // The colour image draws pass: the current colour when tinting, else white.
    const Rgba& ImageColour() const;
    // trunc(translateX + x), trunc(translateY + y).
    int TX(int x) const;
    int TY(int y) const;
    // DrawImageStretched, or DrawImageMirrorStretched when mirrored.
    void DrawStretched(Image* img, const Rect& dest, const Rect& source, bool mirrored);

    std::vector<GraphicsState> savedStates_;
};

// How a context learns that its destination is the display's screen image in
// hardware 3D mode: DDImage::IsD3DTargetImage unless a test replaces it (none
// restores it).
using D3DTargetImageTest = bool (*)(Image* image);
void SetD3DTargetImageTest(D3DTargetImageTest test);

}  // namespace Pyxa
