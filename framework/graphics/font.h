#pragma once
// The abstract font the drawing context draws text with.  Concrete fonts
// (image fonts, system fonts) derive from it and fill the four metrics.

#include <string>

#include "framework/base/rect.h"
#include "framework/base/rgba.h"

namespace Pyxa {

class Graphics;

class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual int GetAscent() { return ascent; }
    virtual int GetAscentPadding() { return ascentPadding; }
    // height - ascent.
    virtual int GetDescent() { return height - ascent; }
    virtual int GetHeight() { return height; }
    virtual int GetLineSpacingOffset() { return lineSpacingOffset; }
    // height + line-spacing offset.
    virtual int GetLineSpacing() { return height + lineSpacingOffset; }
    // Width of the text in pixels; 0 in the base.
    virtual int TextWidth(const std::wstring& text) { return 0; }
    // TextWidth of the one-character text.
    virtual int GlyphWidth(wchar_t c) { return TextWidth(std::wstring(1, c)); }
    // The width c adds after previous; GlyphWidth (c) in the base.
    virtual int KernedGlyphWidth(wchar_t c, wchar_t previous) { return GlyphWidth(c); }
    // Draws text with its baseline origin at (x, y) in g's untranslated
    // coordinates, in colour, limited to clip, through g's image operations
    // (so g's translation, draw mode and tint flag apply).  Nothing in the base.
    virtual void DrawText(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour,
                          const Rect& clip) {}
    // A new font of the same kind and settings, owned by the caller.
    virtual Font* Clone() = 0;

protected:
    int ascent = 0;
    int ascentPadding = 0;
    int height = 0;
    int lineSpacingOffset = 0;
};

}  // namespace Pyxa
