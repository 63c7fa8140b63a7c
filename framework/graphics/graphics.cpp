/*
 * Each draw here runs the same course: the source rectangle is checked against or cut to the
 * image, the position is translated, and one operation of the destination image gets the result
 * with the image colour and draw mode. Unscaled plain and mirrored draws are also cut to the clip
 * here, while stretched, subpixel, rotated and sprite draws hand the clip on. Text runs from
 * DrawWrappedText, which finds the lines, through DrawMarkupLine and DrawMarkupText, which split
 * them at colour tags, to DrawString and the font. Tags change the context's colour as they are
 * drawn, so the order of lines and runs matters.
 */
#include "framework/graphics/graphics.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/font.h"
#include "framework/graphics/image.h"
#include "framework/graphics/sprite_batch.h"

namespace Pyxa {

namespace {

// Read when a context is built on an image; contexts that already exist keep the is3D they got
// then.
D3DTargetImageTest g_d3dTargetTest = DDImage::IsD3DTargetImage;


// Needs a non-null img; the draw methods return on null before they reach this.
Rect WholeImage(const Image* img) { return Rect(0, 0, img->width, img->height); }

// Sums of positions and sizes, held at the ends of the int range rather
// than wrapping: rectangles from data files may hold any value.
int SaturatedSum(std::int64_t a, std::int64_t b, std::int64_t c = 0) {
    // Three int-sized terms cannot overflow 64 bits, so the sum is exact before it is clamped:
    // INT32_MAX - 1 plus 5 gives INT32_MAX, not a negative position.
    const std::int64_t v = a + b + c;
    return static_cast<int>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// The part of src that lies inside img.  dx and dy receive the columns and
// rows cut off at the left and top.
Rect SourceInsideImage(const Image* img, const Rect& src, int* dx, int* dy) {
    // For a 10 x 10 image, src (-3, -2, 8, 6) becomes (0, 0, 5, 4) with dx 3 and dy 2. Callers
    // still have to test the result for emptiness before drawing it.
    const Rect inside = Rect::Intersection(src, WholeImage(img));
    *dx = inside.x - src.x;
    *dy = inside.y - src.y;
    return inside;
}

// src passes the image's right or bottom edge.
bool PassesRightOrBottom(const Image* img, const Rect& src) {
    // Widened so that a large src.x plus a width cannot wrap to a small number and pass. A
    // negative origin is let through, for SourceInsideImage to cut.
    return static_cast<int64_t>(src.x) + src.width > img->width ||
           static_cast<int64_t>(src.y) + src.height > img->height;
}

bool IsInsideImage(const Image* img, const Rect& src) {
    // A rectangle of zero size counts as inside, even at the far edge: (10, 10, 0, 0) passes for a
    // 10 x 10 image.
    return src.x >= 0 && src.y >= 0 && src.width >= 0 && src.height >= 0 &&
           static_cast<int64_t>(src.x) + src.width <= img->width &&
           static_cast<int64_t>(src.y) + src.height <= img->height;
}

// dest cut to the part that shows kept, a sub-range of src along one axis:
// keptStart and keptEnd are offsets from src's start in source units.
void ScaleAxis(int destPos, int destSize, int srcSize, int keptStart, int keptEnd, int* outPos, int* outSize) {
    // srcSize must not be 0. Both ends are scaled from the start of src and the size is their
    // difference, so neighbouring parts meet without a gap: 3 source units over 10 pixels give 0
    // to 3 for the first unit and 3 to 10 for the other two.
    const int64_t from = static_cast<int64_t>(keptStart) * destSize / srcSize;
    const int64_t to = static_cast<int64_t>(keptEnd) * destSize / srcSize;
    *outPos = static_cast<int>(destPos + from);
    *outSize = static_cast<int>(to - from);
}

// For a stretched draw: cuts src to the image and dest to match.  False when
// nothing of src lies inside the image.
bool ClipStretchSource(const Image* img, bool mirrored, Rect* dest, Rect* src) {
    // The usual case leaves dest and src untouched, with no rounding.
    if (IsInsideImage(img, *src)) return true;
    // ScaleAxis divides by these sizes, so they must be positive from here on.
    if (src->width <= 0 || src->height <= 0) return false;
    const Rect inside = Rect::Intersection(*src, WholeImage(img));
    if (inside.width <= 0 || inside.height <= 0) return false;
    int keptLeft = inside.x - src->x;
    int keptRight = keptLeft + inside.width;
    // Take src (-5, 0, 10, 10) on a 10 x 10 image, stretched over 40 pixels. Unmirrored, offsets 5
    // to 10 are kept and fill the right half of dest; mirrored, they become 0 to 5 and fill the
    // left half.
    if (mirrored) {  // the source's right side is drawn on the left
        keptLeft = src->x + src->width - (inside.x + inside.width);
        keptRight = keptLeft + inside.width;
    }
    const int keptTop = inside.y - src->y;
    Rect d = *dest;
    // Both axes are scaled by the uncut sizes of src, so src may be replaced only after the two
    // calls.
    ScaleAxis(dest->x, dest->width, src->width, keptLeft, keptRight, &d.x, &d.width);
    ScaleAxis(dest->y, dest->height, src->height, keptTop, keptTop + inside.height, &d.y, &d.height);
    *dest = d;
    *src = inside;
    return true;
}

}  // namespace

// Null puts the default test back, so the constructor can call through the pointer without
// checking it.
void SetD3DTargetImageTest(D3DTargetImageTest test) { g_d3dTargetTest = test ? test : DDImage::IsD3DTargetImage; }

// --- Construction and state

Graphics::Graphics(Image* dest) {
    // With the dummy image standing in for null, the other methods can use destination unchecked.
    destination = dest ? dest : GetDummyImage();
    // Tests the argument rather than destination, so the dummy image never reaches the test and is
    // never 3D.
    is3D = dest != nullptr && g_d3dTargetTest(dest);
    clip = WholeImage(destination);
}

// Only the GraphicsState part is copied. DrawImageFrame relies on this to narrow the clip of a
// copy while the caller's context stays as it was.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() { savedStates_.clear(); }

// The result is a plain Graphics even when this object belongs to a derived class.
Graphics* Graphics::Clone() const { return new Graphics(*this); }

void Graphics::PushState() { savedStates_.push_back(static_cast<const GraphicsState&>(*this)); }

void Graphics::PopState() {
    if (savedStates_.empty()) return;
    // The copy must come before pop_back, which destroys the element that back() refers to.
    // Everything in the state returns, the destination and font pointers included.
    CopyFrom(savedStates_.back());
    savedStates_.pop_back();
}

void Graphics::Translate(int dx, int dy) {
    // The clip stays where it is: it is held in destination coordinates and was translated when it
    // was set.
    translateX += static_cast<float>(dx);
    translateY += static_cast<float>(dy);
}

void Graphics::SetClipRect(int x, int y, int w, int h) {
    // Replaces the old clip instead of narrowing it, so this can also widen the clip, up to the
    // destination's bounds.
    clip = Rect::Intersection(Rect(TX(x), TY(y), w, h), WholeImage(destination));
}

void Graphics::SetClipRect(const Rect& r) { SetClipRect(r.x, r.y, r.width, r.height); }

void Graphics::IntersectClip(int x, int y, int w, int h) {
    // Can only shrink the clip; the old clip already lies within the destination, so its bounds
    // need no second test.
    clip = Rect::Intersection(clip, Rect(TX(x), TY(y), w, h));
}

const Rgba& Graphics::ImageColour() const { return tintImages ? colour : Rgba::White; }

// A translation of -0.5 turns 3 into 2 and 0 into 0. A float holds whole numbers exactly only up
// to 2^24, so larger coordinates may be rounded.
int Graphics::TX(int x) const { return TruncToInt(translateX + static_cast<float>(x)); }

int Graphics::TY(int y) const { return TruncToInt(translateY + static_cast<float>(y)); }

// --- Primitives

void Graphics::FillRect(int x, int y, int w, int h) {
    if (colour.alpha == 0) return;
    destination->FillRect(Rect::Intersection(Rect(TX(x), TY(y), w, h), clip), colour, drawMode);
}

void Graphics::DrawRect(int x, int y, int w, int h) {
    if (colour.alpha == 0) return;
    const int tx = TX(x);
    const int ty = TY(y);
    // The outline reaches one pixel beyond w and h, hence the + 1: a 9 x 9 outline at the clip's
    // corner needs a clip of at least 10 x 10.
    const bool inside = tx >= clip.x && ty >= clip.y &&
                        static_cast<int64_t>(tx) + w + 1 <= static_cast<int64_t>(clip.x) + clip.width &&
                        static_cast<int64_t>(ty) + h + 1 <= static_cast<int64_t>(clip.y) + clip.height;
    if (inside) {
        destination->DrawRect(Rect(tx, ty, w, h), colour, drawMode);
        return;
    }
    // FillRect translates, so it gets x and y rather than tx and ty, which would be moved twice.
    // The upright sides start one row down and are h - 1 tall, so no corner is filled twice, which
    // would show with a translucent colour.
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DrawString(const std::wstring& text, int x, int y) {
    // The font gets x and y untranslated but the clip in destination coordinates; the context
    // passed along holds the translation that relates the two.
    if (font) font->DrawText(this, x, y, text, colour, clip);
}

void Graphics::DrawImage(Image* img, int x, int y) {
    if (!img) return;
    if (scaleX != 1 || scaleY != 1) {
        DrawImageSrc(img, x, y, WholeImage(img));
        return;
    }
    const int tx = TX(x);
    const int ty = TY(y);
    const Rect c = Rect::Intersection(Rect(tx, ty, img->width, img->height), clip);
    if (c.width < 1 || c.height < 1) return;
    // The source starts as far into the image as the clip cut into the draw: at x -3 the visible
    // part starts at 0, so the source starts at column 3.
    destination->Blt(img, c.x, c.y, Rect(c.x - tx, c.y - ty, c.width, c.height), ImageColour(), drawMode);
}

void Graphics::DrawImageSrc(Image* img, int x, int y, const Rect& source) {
    if (!img || PassesRightOrBottom(img, source)) return;
    // A source starting left of or above the image draws its visible part.
    int dx, dy;
    const Rect src = SourceInsideImage(img, source, &dx, &dy);
    // Moves the position by what was cut off, so the remaining pixels stay in place. A wrapped sum
    // could land back inside the clip; a clamped one stays at the far end.
    const int tx = SaturatedSum(TX(x), dx);
    const int ty = SaturatedSum(TY(y), dy);

    if (scaleX == 1 && scaleY == 1) {
        const Rect c = Rect::Intersection(Rect(tx, ty, src.width, src.height), clip);
        if (c.width < 1 || c.height < 1) return;
        // The source start moves on by the distance from the draw's corner to the clipped corner:
        // with src.x 2 and tx -1, clipping at 0 reads from column 3.
        destination->Blt(img, c.x, c.y,
                         Rect(SaturatedSum(src.x, c.x, -std::int64_t{tx}), SaturatedSum(src.y, c.y, -std::int64_t{ty}),
                              c.width, c.height),
                         ImageColour(), drawMode);
        return;
    }
    if (src.width <= 0 || src.height <= 0) return;
    // Scaling works on the translated position, measured from the scale origin, which is therefore
    // the point that stays put.
    const float px = (static_cast<float>(tx) - scaleOriginX) * scaleX;
    const float py = (static_cast<float>(ty) - scaleOriginY) * scaleY;
    // Sizes are rounded up, so with a positive scale a thin image never vanishes: 10 columns at
    // 0.25 become 3.
    const float pw = static_cast<float>(src.width) * scaleX;
    const float ph = static_cast<float>(src.height) * scaleY;
    const Rect dest(TruncToInt(std::floor(px) + scaleOriginX), TruncToInt(std::floor(py) + scaleOriginY),
                    TruncToInt(std::ceil(pw)), TruncToInt(std::ceil(ph)));
    // The clip is passed on, not applied: cutting dest here would need fractions of source pixels.
    destination->StretchBlt(img, dest, src, clip, ImageColour(), drawMode, nearestStretch);
}

void Graphics::DrawImageMirror(Image* img, int x, int y, const Rect& source) {
    if (!img || PassesRightOrBottom(img, source)) return;
    // Columns cut at the source's left would have shown at the right end of
    // the mirrored draw, so only rows cut at the top move the position.
    int dx, dy;
    const Rect src = SourceInsideImage(img, source, &dx, &dy);
    const int tx = TX(x);
    const int ty = SaturatedSum(TY(y), dy);
    const Rect c = Rect::Intersection(Rect(tx, ty, src.width, src.height), clip);
    if (c.width < 1 || c.height < 1) return;
    // Mirroring swaps the ends, so the source start follows from the clipped right edge. Ten
    // columns drawn at x -3 show on 0 to 6, and 0 + 10 - 3 - 7 = 0, so source columns 0 to 6 are
    // read.
    const Rect mirroredSrc(SaturatedSum(std::int64_t{src.x} + src.width, tx, -(std::int64_t{c.x} + c.width)),
                           SaturatedSum(src.y, c.y, -std::int64_t{ty}), c.width, c.height);
    destination->BltMirror(img, c.x, c.y, mirroredSrc, ImageColour(), drawMode);
}

void Graphics::DrawImageStretched(Image* img, const Rect& dest, const Rect& source) {
    DrawStretched(img, dest, source, false);
}

void Graphics::DrawImageMirrorStretched(Image* img, const Rect& dest, const Rect& source) {
    DrawStretched(img, dest, source, true);
}

void Graphics::DrawStretched(Image* img, const Rect& dest, const Rect& source, bool mirrored) {
    if (!img) return;
    Rect d(TX(dest.x), TY(dest.y), dest.width, dest.height);
    Rect src = source;
    // The cut has to know about mirroring, since that decides which side of dest goes with the
    // missing columns. It edits d and src in place, hence the copies.
    if (!ClipStretchSource(img, mirrored, &d, &src)) return;
    if (mirrored)
        destination->StretchBltMirror(img, d, src, clip, ImageColour(), drawMode, nearestStretch);
    else
        destination->StretchBlt(img, d, src, clip, ImageColour(), drawMode, nearestStretch);
}

void Graphics::DrawImageSubpixel(Image* img, float x, float y, const Rect& source) {
    if (!img) return;
    int dx, dy;
    // Unlike DrawImageSrc, this cuts a source that passes the right or bottom edge instead of
    // refusing it.
    const Rect src = SourceInsideImage(img, source, &dx, &dy);
    if (src.width <= 0 || src.height <= 0) return;
    destination->BltSubpixel(img, translateX + x + static_cast<float>(dx), translateY + y + static_cast<float>(dy),
                             src, clip, ImageColour(), drawMode);
}

void Graphics::DrawImageRotated(Image* img, int x, int y, double angle, const Rect* src) {
    if (!img) return;
    const Rect s = src ? *src : WholeImage(img);
    // Halved in integers, so the pivot falls on a whole pixel: 7 wide gives 3. The uncut size is
    // used, because DrawImageRotatedSubpixel moves the pivot itself when it cuts the source.
    const float centreX = static_cast<float>(s.width / 2);
    const float centreY = static_cast<float>(s.height / 2);
    DrawImageRotatedSubpixel(img, static_cast<float>(x), static_cast<float>(y), angle, centreX, centreY, src);
}

void Graphics::DrawImageRotatedSubpixel(Image* img, float x, float y, double angle, float centreX, float centreY,
                                        const Rect* src) {
    if (!img) return;
    // A source cut at its left or top keeps its pivot on the same source
    // pixel: the corner moves right or down and the pivot moves back.
    int dx, dy;
    const Rect s = SourceInsideImage(img, src ? *src : WholeImage(img), &dx, &dy);
    if (s.width <= 0 || s.height <= 0) return;
    // Position plus pivot stays the same through the cut: x 20 with centreX 5 and three columns
    // cut becomes 23 with 2, and both give 25.
    destination->BltRotated(img, translateX + x + static_cast<float>(dx), translateY + y + static_cast<float>(dy), s,
                            clip, ImageColour(), drawMode, angle, centreX - static_cast<float>(dx),
                            centreY - static_cast<float>(dy));
}

void Graphics::DrawImageStretchedRotated(Image* img, int x, int y, int w, int h, double angle, const Rect* src) {
    if (!img) return;
    const Rect s = src ? *src : WholeImage(img);
    // Refused rather than cut, since a smaller source would change both the stretch and the centre
    // of the turn.
    if (!IsInsideImage(img, s)) return;
    destination->BltStretchedRotated(img, static_cast<float>(x), static_cast<float>(y), s, static_cast<float>(w),
                                     static_cast<float>(h), clip, ImageColour(), drawMode, angle, s.width / 2,
                                     s.height / 2);
}

void Graphics::DrawSprites(Image* img, const Sprite* sprites, int count) {
    if (!img || sprites == nullptr || count <= 0) return;
    // The sprites as the destination sees them: unturned boxes translated
    // and cut with their sources to the image, turned ones whole or dropped.
    thread_local std::vector<Sprite> ready;
    // The buffer outlives the call, so the last batch has to go first; its capacity stays for
    // reuse.
    ready.clear();
    for (int i = 0; i < count; ++i) {
        Sprite s = sprites[i];
        if (s.angle == 0) {
            Rect d(TX(s.box.x), TY(s.box.y), s.box.width, s.box.height);
            // Skips just this sprite; the ones after it keep their order, which decides what
            // covers what.
            if (!ClipStretchSource(img, false, &d, &s.src)) continue;
            s.box = d;
        } else if (!IsInsideImage(img, s.src)) {
            continue;
        }
        ready.push_back(s);
    }
    // The pointer leads into the reused buffer and holds only until the next DrawSprites on this
    // thread.
    if (!ready.empty())
        destination->BltSprites(img, ready.data(), static_cast<int>(ready.size()), clip, drawMode, nearestStretch);
}

void Graphics::DrawImageMirrorRotated(Image* img, int x, int y, double angle, const Rect* src) {
    if (!img) return;
    const Rect s = src ? *src : WholeImage(img);
    if (!IsInsideImage(img, s)) return;
    destination->BltMirrorRotated(img, static_cast<float>(x), static_cast<float>(y), s, clip, ImageColour(),
                                  drawMode, angle, s.width / 2, s.height / 2);
}

void Graphics::DrawImageMirrorStretchedRotated(Image* img, int x, int y, int w, int h, double angle, const Rect* src) {
    if (!img) return;
    const Rect s = src ? *src : WholeImage(img);
    if (!IsInsideImage(img, s)) return;
    destination->BltMirrorStretchedRotated(img, static_cast<float>(x), static_cast<float>(y), s,
                                           static_cast<float>(w), static_cast<float>(h), clip, ImageColour(), drawMode,
                                           angle, s.width / 2, s.height / 2);
}

// --- Nine-slice frame

void Graphics::DrawImageFrame(Image* img, const Rect& dest) {
    if (!img) return;
    DrawImageFrame(dest, WholeImage(img), img);
}

void Graphics::DrawImageFrame(const Rect& d, const Rect& s, Image* img) {
    if (!img || s.width <= 0 || s.height <= 0) return;
    // Corners take a third rounded down and the middle takes the rest: 10 wide gives 3, 4, 3, and
    // 2 wide gives 0, 2, 0. The middle is thus at least 1, which the divisions below need.
    const int cw = s.width / 3;
    const int ch = s.height / 3;
    const int mw = s.width - 2 * cw;
    const int mh = s.height - 2 * ch;
    const int right = SaturatedSum(d.x, d.width, -std::int64_t{cw});
    const int bottom = SaturatedSum(d.y, d.height, -std::int64_t{ch});

    DrawImageSrc(img, d.x, d.y, Rect(s.x, s.y, cw, ch));
    DrawImageSrc(img, right, d.y, Rect(s.x + cw + mw, s.y, cw, ch));
    DrawImageSrc(img, d.x, bottom, Rect(s.x, s.y + ch + mh, cw, ch));
    DrawImageSrc(img, right, bottom, Rect(s.x + cw + mw, s.y + ch + mh, cw, ch));

    // Rounded up so that the tiles cover the gap: 45 wide with thirds of 10 leaves 25, which takes
    // 3 columns. A box no wider than its two corners gives 0 or less, and the loops do nothing.
    const int columns = (d.width - 2 * cw + mw - 1) / mw;
    const int rows = (d.height - 2 * ch + mh - 1) / mh;

    {
        // A copy, so the narrowed clip ends with the block. It cuts the last tile where the far
        // corner begins.
        Graphics edges(*this);
        edges.IntersectClip(d.x + cw, d.y, d.width - 2 * cw, d.height);
        for (int i = 0; i < columns; ++i) {
            edges.DrawImageSrc(img, d.x + cw + i * mw, d.y, Rect(s.x + cw, s.y, mw, ch));
            edges.DrawImageSrc(img, d.x + cw + i * mw, bottom, Rect(s.x + cw, s.y + ch + mh, mw, ch));
        }
    }
    {
        // Copied afresh from this context, as the clip of the block above leaves out the side
        // columns.
        Graphics edges(*this);
        edges.IntersectClip(d.x, d.y + ch, d.width, d.height - 2 * ch);
        for (int j = 0; j < rows; ++j) {
            edges.DrawImageSrc(img, d.x, d.y + ch + j * mh, Rect(s.x, s.y + ch, cw, mh));
            edges.DrawImageSrc(img, right, d.y + ch + j * mh, Rect(s.x + cw + mw, s.y + ch, cw, mh));
        }
    }
    {
        Graphics centre(*this);
        centre.IntersectClip(d.x + cw, d.y + ch, d.width - 2 * cw, d.height - 2 * ch);
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                centre.DrawImageSrc(img, d.x + cw + i * mw, d.y + ch + j * mh, Rect(s.x + cw, s.y + ch, mw, mh));
    }
}

// --- Text layout

namespace {

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    // Any other character counts as 0, so a malformed tag still gives a colour.
    return 0;
}

// The packed 0x00RRGGBB colour of the six characters of a tag.
int TagColour(const std::wstring& text, size_t at, int previousColour) {
    // No hex digit is an o, so this letter marks the word form; any other word starting with it
    // gives black. The caller makes sure that six characters follow at.
    if (text[at] == L'o') return text.compare(at, 6, L"oldclr") == 0 ? previousColour : 0;
    int value = 0;
    for (size_t k = 0; k < 6; ++k) value = value * 16 + HexDigit(text[at + k]);
    return value;
}

}  // namespace

int Graphics::DrawMarkupText(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                             int start, int length, int previousColour) {
    if (!font) return 0;
    // Resolved before the first tag changes colour, so that "^oldclr^" returns to the colour held
    // on entry.
    if (previousColour == -1) previousColour = colour.ToInt();
    if (draw && (justification == 0 || justification == 1)) {
        // The inner call measures, with justification -1 and draw clear, so it goes no deeper. A
        // text of 60 in a width of 100 is centred 20 to the right.
        const int measured = DrawMarkupText(text, x, y, width, -1, false, start, length, previousColour);
        x += justification == 0 ? (width - measured) / 2 : width - measured;
    }

    const int size = static_cast<int>(text.size());
    if (start < 0) start = 0;
    int end = size;
    // A negative length, or one that runs past the text, leaves end at the text's size.
    if (length >= 0 && static_cast<int64_t>(start) + length <= size) end = start + length;

    std::wstring run;
    int advance = 0;
    int i = start;
    while (i < end) {
        const wchar_t c = text[i];
        if (colourMarkup && c == L'^') {
            if (i + 1 < end && text[i + 1] == L'^') {
                run.push_back(L'^');
                i += 2;
                continue;
            }
            if (i > end - 8) break;  // too short for a tag: the rest is dropped
            const int tag = TagColour(text, i + 1, previousColour);
            if (draw) {
                // The run collected so far belongs to the old colour, so it is drawn before colour
                // changes. A measuring pass skips both and leaves the context as it was.
                if (!run.empty()) DrawString(run, x + advance, y);
                colour = Rgba((tag >> 16) & 0xFF, (tag >> 8) & 0xFF, tag & 0xFF, colour.alpha);
            }
            advance += font->TextWidth(run);
            run.clear();
            i += 8;
            continue;
        }
        run.push_back(c);
        ++i;
    }
    if (draw && !run.empty()) DrawString(run, x + advance, y);
    // When drawing, the last tag's colour stays set on return; that is how a colour carries over
    // from one wrapped line to the next.
    return advance + font->TextWidth(run);
}

int Graphics::DrawMarkupLine(int length, int end, int start, Graphics* g, const std::wstring& text, int x, int y,
                             int width, int justification, int previousColour) {
    if (static_cast<int64_t>(start) + length > end) length = end - start;
    if (length <= 0) return -1;
    return g->DrawMarkupText(text, x, y, width, justification, true, start, length, previousColour);
}

int Graphics::DrawWrappedText(const std::wstring& text, const Rect& box, int lineSpacing, int justification) {
    if (!font) return 0;
    const Rgba savedColour = colour;
    int previousColour = colour.ToInt();
    // A packed value with all bits set would be -1, which DrawMarkupText reads as "the current
    // colour". Tags use only the low 24 bits, so clearing a full top byte loses nothing.
    if (((previousColour >> 24) & 0xFF) == 0xFF) previousColour &= 0x00FFFFFF;
    if (lineSpacing == -1) lineSpacing = font->GetLineSpacing();
    int lineOffset = font->GetAscent() - font->GetAscentPadding();

    const int size = static_cast<int>(text.size());
    int lineStart = 0;
    int lastBreak = -1;
    int lineWidth = 0;
    wchar_t previous = 0;
    wchar_t c = 0;
    int i = 0;
    while (i < size) {
        c = text[i];
        if (c == L'^' && colourMarkup && i + 1 < size) {
            if (text[i + 1] == L'^') {
                ++i;  // "^^" measures as one caret
            } else {
                i += 8;  // a colour tag takes no room
                continue;
            }
        }
        if (c == L' ') {
            lastBreak = i;
        } else if (c == L'\n') {
            lastBreak = i;
            // Makes the line too wide on purpose, so the width test below ends it at this newline.
            lineWidth = box.width + 1;
        }
        lineWidth += font->KernedGlyphWidth(c, previous);
        previous = c;

        if (lineWidth <= box.width) {
            ++i;
            continue;
        }
        const int lineY = box.y + lineOffset;
        if (lastBreak >= 0) {
            // Lines out of view are not drawn but still count towards the height. Baselines up to
            // one lineSpacing below the clip are let through, since their glyphs reach upwards: a
            // clip ending at 50 with spacing 12 admits 61 but not 62.
            const int screenY = TruncToInt(translateY + static_cast<float>(lineY));
            if (clip.y <= screenY && static_cast<int64_t>(screenY) < static_cast<int64_t>(clip.y) + clip.height + lineSpacing)
                DrawMarkupLine(lastBreak - lineStart, size, lineStart, this, text, box.x, lineY, box.width,
                               justification, previousColour);
            lineStart = lastBreak + 1;
            // Spaces are swallowed only after a wrap; those that follow a newline are kept as
            // indentation.
            if (c != L'\n')
                while (lineStart < size && text[lineStart] == L' ') ++lineStart;
            // Goes back to the break, because the characters after it have to be measured again as
            // part of the new line.
            i = lineStart;
        } else {
            // Without this step, a box narrower than one glyph would never let the loop advance.
            if (i == lineStart) ++i;  // at least one character per line
            DrawMarkupLine(i - lineStart, size, lineStart, this, text, box.x, lineY, box.width, justification,
                           previousColour);
            lineStart = i;
        }
        lineOffset += lineSpacing;
        lastBreak = -1;
        lineWidth = 0;
        previous = 0;
    }
    if (lineStart < size) {
        DrawMarkupLine(size - lineStart, size, lineStart, this, text, box.x, box.y + lineOffset, box.width,
                       justification, previousColour);
        lineOffset += lineSpacing;
    } else if (c == L'\n') {
        // A text ending in a newline has an empty last line: "a\\n" counts as two.
        lineOffset += lineSpacing;
    }
    colour = savedColour;
    // lineOffset stands one line past the last baseline. With a first baseline at 10, spacing 12,
    // descent 3 and two lines, it is 34 and the height is 25.
    return font->GetDescent() + lineOffset - lineSpacing;
}

int Graphics::WrappedTextHeight(Graphics* g, int width, const std::wstring& text, int lineSpacing) {
    Graphics measure(nullptr);
    measure.font = g->font;
    measure.colourMarkup = true;
    // The full layout runs on a context bound to the dummy image, so g is only read. The box's
    // height of 0 is harmless, as DrawWrappedText never looks at it, and -1 avoids a second
    // measuring pass per line.
    return measure.DrawWrappedText(text, Rect(0, 0, width, 0), lineSpacing, -1);
}

}  // namespace Pyxa
