/*
 * Exercises the font through its public calls: opening and measuring, clipping on a real surface,
 * and drawing the same text again after other text has gone through the font. The pictures are
 * read straight from the device context's memory between GetDC and ReleaseDC, as four bytes per
 * pixel. Each check relies on a new surface starting out black, so that a nonzero pixel can only
 * come from the text.
 */
#include "platform/dd_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/ddraw_config.h"

namespace {

using platform::ddraw::TextFont;

TEST(DDText, AnyInstalledFaceAnswersForASystemFontName) {
    auto font = TextFont::Open("Arial Unicode MS", 16);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->Ascent(), 0);
    EXPECT_GT(font->Height(), font->Ascent());
    EXPECT_GT(font->TextWidth(L"Hello"), font->TextWidth(L"Hi"));
    EXPECT_EQ(font->TextWidth(L""), 0);
    // A height of 0 gives null even where faces are installed, so null does not only mean that no
    // face was found.
    EXPECT_EQ(TextFont::Open("Tahoma", 0), nullptr);
}

TEST(DDText, DrawsIntoASurfaceDeviceContextWithinTheClip) {
    platform::ddraw::ScopedDDrawConfig config;
    config->desktopWidth = 64;
    config->desktopHeight = 64;
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = 60;
    desc.height = 24;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* surface = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
    auto font = TextFont::Open("Tahoma", 16);
    ASSERT_NE(font, nullptr);

    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    // The right edge is exclusive: column 29 may be lit, while column 30 already counts as
    // outside.
    const RECT clip{0, 0, 30, 24};
    font->Draw(dc, 2, 2, L"WWWWWW", 0xFFFFFF, &clip);
    int lit = 0, outside = 0;
    for (int y = 0; y < dc->height; ++y) {
        for (int x = 0; x < dc->width; ++x) {
            // Rows are found by pitch, not width, because they may be padded. Any nonzero value
            // counts, so faint anti-aliased edges are caught outside the clip too.
            std::uint32_t v = 0;
            std::memcpy(&v, dc->pixels + y * dc->pitch + x * 4, 4);
            if (v == 0) continue;
            if (x < 30) ++lit; else ++outside;
        }
    }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
    // The surface counts as locked while the context is out, so the context goes back before the
    // surface is released.
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    surface->Release();
    dd->Release();
}

// A 32-bit system-memory surface of black pixels, drawn into through its
// device context.
class TextSurface {
public:
    // Fatal ASSERT macros cannot be used in a constructor, so a failure here is only recorded.
    TextSurface(int width, int height) {
        config_->desktopWidth = 64;
        config_->desktopHeight = 64;
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd_, nullptr), DD_OK);
        DDSURFACEDESC desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = static_cast<std::uint32_t>(width);
        desc.height = static_cast<std::uint32_t>(height);
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        EXPECT_EQ(dd_->CreateSurface(&desc, &surface_, nullptr), DD_OK);
    }
    // The surface goes before the device that made it. config_ is destroyed after this body, so
    // the old switches return only once both are released.
    ~TextSurface() {
        if (surface_ != nullptr) surface_->Release();
        if (dd_ != nullptr) dd_->Release();
    }
    // The pixels after drawing text at (x, y) in white.
    std::vector<std::uint32_t> Draw(const TextFont& font, int x, int y, const std::wstring& text) {
        HDC dc = nullptr;
        EXPECT_EQ(surface_->GetDC(&dc), DD_OK);
        // An empty result cannot equal a real picture, so a missing context also fails the
        // caller's comparison.
        if (dc == nullptr) return {};
        font.Draw(dc, x, y, text, 0xFFFFFF, nullptr);
        std::vector<std::uint32_t> pixels(static_cast<size_t>(dc->width * dc->height));
        for (int row = 0; row < dc->height; ++row) {
            // Copying row by row drops the pitch padding: an 80-pixel row gives 320 bytes whatever
            // the pitch, and two pictures compare by pixels alone.
            std::memcpy(pixels.data() + row * dc->width, dc->pixels + row * dc->pitch,
                        static_cast<size_t>(dc->width) * 4);
        }
        EXPECT_EQ(surface_->ReleaseDC(dc), DD_OK);
        return pixels;
    }

private:
    platform::ddraw::ScopedDDrawConfig config_;
    IDirectDraw* dd_ = nullptr;
    IDirectDrawSurface* surface_ = nullptr;
};

// Glyphs are rendered once and kept: text drawn again, drawn with glyphs
// seen before, or drawn after thousands of other characters went through
// the font looks as it did on a font that never drew before.
TEST(DDText, KeptGlyphsDrawAsFreshlyRenderedOnes) {
    auto font = TextFont::Open("Tahoma", 14);
    ASSERT_NE(font, nullptr);
    const std::wstring text = L"Type: a_ Wq";
    const int width = font->TextWidth(text);
    const auto first = TextSurface(80, 20).Draw(*font, 1, 2, text);
    EXPECT_EQ(TextSurface(80, 20).Draw(*font, 1, 2, text), first);
    EXPECT_EQ(font->TextWidth(text), width);

    std::wstring many;
    // Runs through 3000 consecutive codes, 0x20 to 0xBD7, to put far more glyphs through the font
    // than the short text needs.
    for (wchar_t c = 0x20; c < 0x20 + 3000; ++c) many.push_back(c);
    EXPECT_GT(font->TextWidth(many), 0);
    // The picture is thrown away; only the effect on the font's kept glyphs matters.
    TextSurface(80, 20).Draw(*font, 0, 0, many);

    auto fresh = TextFont::Open("Tahoma", 14);
    ASSERT_NE(fresh, nullptr);
    // The unused font confirms the reference picture itself; the next line then confirms that the
    // heavily used font still matches it.
    EXPECT_EQ(TextSurface(80, 20).Draw(*fresh, 1, 2, text), first);
    EXPECT_EQ(TextSurface(80, 20).Draw(*font, 1, 2, text), first);
    EXPECT_EQ(font->TextWidth(text), fresh->TextWidth(text));
    EXPECT_EQ(font->TextWidth(text), width);
}

}  // namespace
