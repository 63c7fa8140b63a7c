#include "platform/dd_text.h"

#include <gtest/gtest.h>

#include <cstring>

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
    const RECT clip{0, 0, 30, 24};
    font->Draw(dc, 2, 2, L"WWWWWW", 0xFFFFFF, &clip);
    int lit = 0, outside = 0;
    for (int y = 0; y < dc->height; ++y) {
        for (int x = 0; x < dc->width; ++x) {
            std::uint32_t v = 0;
            std::memcpy(&v, dc->pixels + y * dc->pitch + x * 4, 4);
            if (v == 0) continue;
            if (x < 30) ++lit; else ++outside;
        }
    }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    surface->Release();
    dd->Release();
}

}  // namespace
