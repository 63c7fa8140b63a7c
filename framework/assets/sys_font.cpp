/*
 * Opens a typeface at a pixel height worked out from a point size, then draws text along one of
 * two routes. DrawText first tries DrawOnSurface, which writes glyphs through the device context
 * of a DDImage surface. When that returns false, DrawThroughImage renders the text into two memory
 * buffers, and CombineRenderings recovers colour and alpha pixel by pixel. Each constructor must
 * have the height and face name in logicalFont before it calls Open, which reads them to set font,
 * ascent and height.
 */
#include "framework/assets/sys_font.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/graphics/memory_image.h"
#include "platform/dd_text.h"

namespace Pyxa {
namespace {

uint32_t RgbOf(const Rgba& colour) {
    return (static_cast<uint32_t>(colour.red & 0xFF) << 16) | (static_cast<uint32_t>(colour.green & 0xFF) << 8) |
           static_cast<uint32_t>(colour.blue & 0xFF);
}

// A device context over a 32-bit top-down buffer of width x height pixels.
DDSurfaceDC BufferDC(std::vector<uint32_t>& pixels, int width, int height) {
    // The context only borrows the pixels, so the vector must keep its size while dc is in use.
    DDSurfaceDC dc;
    dc.pixels = reinterpret_cast<std::uint8_t*>(pixels.data());
    dc.pitch = width * 4;
    dc.width = width;
    dc.height = height;
    dc.format.flags = DDPF_RGB;
    dc.format.bitCount = 32;
    dc.format.redMask = 0xFF0000;
    dc.format.greenMask = 0xFF00;
    dc.format.blueMask = 0xFF;
    return dc;
}

}  // namespace

int SysFont::CharacterHeight(int pointSize, int dpi) {
    const int64_t product = static_cast<int64_t>(pointSize) * dpi;
    // Adding 36, half of 72, rounds to the nearest: 10 points at 96 give 960, then 996 / 72 = 13,
    // returned as -13.
    const int64_t magnitude = (std::llabs(product) + 36) / 72;
    return static_cast<int>(product < 0 ? magnitude : -magnitude);
}

// Ink c with coverage a leaves a*c + (1 - a)*255 on white and a*c on black, so black - white + 255
// is a channel's alpha, and the black value scaled by 255 / alpha is its colour. For 0xFF7F7F and
// 0x800000 each channel has alpha 128; red becomes 128 * 255 / 128 = 255, green and blue 0, giving
// 0x80FF0000.
uint32_t SysFont::CombineRenderings(uint32_t onWhite, uint32_t onBlack) {
    const uint32_t w = onWhite & 0xFFFFFFu;
    const uint32_t b = onBlack & 0xFFFFFFu;
    if (w == b) return 0xFF000000u | w;
    if (w == 0xFFFFFFu && b == 0) return 0;
    int alpha = 255;
    uint32_t rgb = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int wk = static_cast<int>((w >> shift) & 0xFF);
        const int bk = static_cast<int>((b >> shift) & 0xFF);
        // Only the upper bound can take effect, for a channel that came out brighter on black than
        // on white.
        const int ak = std::clamp(bk - wk + 255, 0, 255);
        // A channel fully white on white and black on black carries no colour.
        const int ck = ak == 0 ? 0 : std::min(255, bk * 255 / ak);
        alpha = std::min(alpha, ak);
        rgb |= static_cast<uint32_t>(ck) << shift;
    }
    return (static_cast<uint32_t>(alpha) << 24) | rgb;
}

SysFont::SysFont(const std::string& faceName, SysFontHost* app, int pointSize, int charSet) : application(app) {
    logicalFont.height = CharacterHeight(pointSize, application ? application->WindowDpiY() : kResourceDpi);
    logicalFont.charSet = charSet;
    logicalFont.faceName = faceName;
    Open();
}

SysFont::SysFont(int pointSize, const std::string& faceName, bool bold, bool italic, bool underline) {
    logicalFont.height = CharacterHeight(pointSize, kResourceDpi);
    logicalFont.weight = bold ? kBoldWeight : kNormalWeight;
    logicalFont.italic = italic;
    logicalFont.underline = underline;
    logicalFont.faceName = faceName;
    Open();
}

SysFont::SysFont(const LogicalFont& logical, SysFontHost* app) : logicalFont(logical), application(app) { Open(); }

// Defined here because unique_ptr needs the complete TextFont to delete it, and the header only
// declares that class.
SysFont::~SysFont() = default;

void SysFont::Open() {
    // The sign only marks the kind of height in the record; the face is opened by its size in
    // pixels. On failure font stays null and the metrics are left alone.
    font = platform::ddraw::TextFont::Open(logicalFont.faceName, std::abs(logicalFont.height));
    if (font) {
        ascent = font->Ascent();
        height = font->Height();
    }
}

Font* SysFont::Clone() {
    // The caller owns the copy, which opens the face again for itself.
    auto* copy = new SysFont(logicalFont, application);
    copy->ascent = ascent;
    copy->height = height;
    return copy;
}

int SysFont::TextWidth(const std::wstring& text) { return font ? font->TextWidth(text) : 0; }

void SysFont::DrawText(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour, const Rect& clip) {
    if (g == nullptr || g->destination == nullptr || g->destination == GetDummyImage()) return;
    if (DrawOnSurface(g, x, y, text, colour, clip)) return;
    DrawThroughImage(g, x, y, text, colour);
}

bool SysFont::DrawOnSurface(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour,
                            const Rect& clip) {
    auto* image = dynamic_cast<DDImage*>(g->destination);
    if (image == nullptr) return false;
    IDirectDrawSurface* surface = image->GetSurface();
    if (surface == nullptr) return false;

    const bool wasLocked = image->lockCount > 0;
    // GetDC fails on a locked surface. The lock is lifted without touching lockCount, so the image
    // still counts as locked to its users.
    if (wasLocked) surface->Unlock(nullptr);
    if (image->IsD3DTarget() && image->display != nullptr && image->display->GetD3D()) image->display->GetD3D()->EndScene();

    HDC dc = nullptr;
    const bool drawn = font != nullptr && SUCCEEDED(surface->GetDC(&dc)) && dc != nullptr;
    if (drawn) {
        // RECT holds edges, not a size: x 8 with width 10 gives right 18, which is itself outside.
        const RECT area{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height};
        const int left = static_cast<int>(g->translateX + static_cast<float>(x));
        const int top = static_cast<int>(g->translateY + static_cast<float>(y - ascent + 1));
        auto pass = [&](int px, int py, uint32_t ink) {
            font->Draw(dc, px, py, text, ink, &area);
            if (doubled) font->Draw(dc, px + 1, py, text, ink, &area);
        };
        // The shadow goes first so that the coloured text covers it.
        if (shadow) pass(left + 1, top + 1, 0);
        pass(left, top, RgbOf(colour));
        surface->ReleaseDC(dc);
    }
    // The surface memory may have moved, so lockDescription is filled again.
    if (wasLocked) surface->Lock(nullptr, &image->lockDescription, DDLOCK_WAIT, nullptr);
    if (drawn) image->DropMemoryCopies();
    // True even if nothing was drawn: it says the destination has a surface, so DrawText must not
    // try the other route.
    return true;
}

void SysFont::DrawThroughImage(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour) {
    if (!font) return;
    const int width = TextWidth(text);
    const int rows = height;
    if (width <= 0 || rows <= 0) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(rows);
    std::vector<uint32_t> onWhite(count, 0xFFFFFFu);
    std::vector<uint32_t> onBlack(count, 0);
    // Both buffers get the same passes, so they differ only by background, as CombineRenderings
    // requires.
    for (std::vector<uint32_t>* pixels : {&onWhite, &onBlack}) {
        DDSurfaceDC dc = BufferDC(*pixels, width, rows);
        auto pass = [&](int px, int py, uint32_t ink) {
            font->Draw(&dc, px, py, text, ink, nullptr);
            if (doubled) font->Draw(&dc, px + 1, py, text, ink, nullptr);
        };
        if (shadow) pass(1, 1, 0);
        pass(0, 0, RgbOf(colour));
    }
    std::vector<uint32_t> combined(count);
    for (size_t i = 0; i < count; ++i) combined[i] = CombineRenderings(onWhite[i], onBlack[i]);

    MemoryImage textImage;
    textImage.SetBits(combined.data(), width, rows, true);
    // No translation is added here, unlike in DrawOnSurface, because g applies its own.
    g->DrawImage(&textImage, x, y - ascent);
}

}  // namespace Pyxa
