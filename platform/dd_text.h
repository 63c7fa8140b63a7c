#pragma once
// System-font text drawn into a DirectDraw surface's device context, in place
// of the system's text drawing.  A face is found by name through the font
// configuration; any installed face answers for a name that is not installed.
// Glyphs are rendered anti-aliased and blended into 16, 24 or 32-bit pixels.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ddraw.h"
#include "platform/ddraw_dc.h"

namespace platform::ddraw {

class TextFont {
public:
    // A face matching faceName with an em of pixelHeight pixels; null when no
    // face is installed at all.
    static std::unique_ptr<TextFont> Open(const std::string& faceName, int pixelHeight);
    // The first face of a font file, whatever the font configuration says;
    // null when the file is missing or no font.
    static std::unique_ptr<TextFont> OpenFile(const std::string& file, int pixelHeight);
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int Height() const { return ascent_ + descent_; }
    // The advance of the text in pixels.
    int TextWidth(const std::wstring& text) const;

    // Draws text whose cell has its top-left corner at (x, y), in colour
    // 0x00RRGGBB over the existing pixels, limited to clip (the whole surface
    // when null).
    void Draw(HDC dc, int x, int y, const std::wstring& text, std::uint32_t colour, const RECT* clip) const;

private:
    struct Impl;
    explicit TextFont(std::unique_ptr<Impl> impl);
    static std::unique_ptr<TextFont> OpenFace(const std::string& file, int index, int pixelHeight);
    std::unique_ptr<Impl> impl_;
    int ascent_ = 0;
    int descent_ = 0;
};

}  // namespace platform::ddraw
