// Engine font pictures and the text drawn with them: a picture of either
// layout with any pixels, any character list (line breaks included) and
// any text, measured, wrapped, justified and drawn into a text box and into
// another overlay's image.  Every glyph must lie inside the picture.
//
// Input: flags (bit 0 marker-row layout, bit 1 kerning, bits 2..3
// thickness), width - 1, height - 1, character list length, the list, text
// length, the text, then one byte per pixel row by row (0 transparent,
// 1 white, 2.. marker colours).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/overlays/engine_host.h"
#include "engine/text/kr_font.h"
#include "engine/text/text_box.h"
#include "framework/graphics/dd_image.h"
#include "fuzz/fuzz_target.h"

namespace {

class PictureHost : public EngineHost {
public:
    std::string RootDir() const override { return "/"; }
    std::unique_ptr<Pyxa::DDImage> LoadImageWithAlpha(const std::string&, const std::string&) override {
        auto image = std::make_unique<Pyxa::DDImage>(nullptr);
        image->SetBits(pixels.data(), width, height, true);
        return image;
    }
    int width = 1;
    int height = 1;
    std::vector<std::uint32_t> pixels;
};

std::uint32_t Pixel(std::uint8_t b) {
    if (b == 0) return 0;
    if (b == 1) return 0xFFFFFFFFu;
    return 0xFF000000u | (b * 0x010305u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5 || size > 8192) return 0;
    std::size_t at = 0;
    const std::uint8_t flags = data[at++];
    PictureHost host;
    host.width = data[at++] % 64 + 1;
    host.height = data[at++] % 48 + 1;
    const std::size_t listByte = data[at++];
    const std::size_t listLength = std::min<std::size_t>(listByte, size - at);
    const std::string characters(reinterpret_cast<const char*>(data + at), listLength);
    at += listLength;
    std::string text;
    if (at < size) {
        const std::size_t textByte = data[at++];
        const std::size_t textLength = std::min<std::size_t>(textByte, size - at);
        text.assign(reinterpret_cast<const char*>(data + at), textLength);
        at += textLength;
    }
    host.pixels.assign(static_cast<std::size_t>(host.width * host.height), 0);
    for (std::size_t i = 0; i < host.pixels.size() && at < size; ++i) host.pixels[i] = Pixel(data[at++]);

    ScopedEngineHost scoped(&host);
    KrMonoFont mono;
    KrOpaqueFont opaque;
    KrFont& font = (flags & 1) ? static_cast<KrFont&>(opaque) : static_cast<KrFont&>(mono);
    if (flags & 1) {
        font.LoadFont(characters, "font.png");
    } else {
        font.LoadMonoFont(characters, "font.png");
    }
    for (unsigned c = 0; c < 256; ++c) {
        if (!font.HasGlyph(static_cast<unsigned char>(c))) continue;
        const KrRect& g = font.Glyph(static_cast<unsigned char>(c));
        fuzz::Check(g.left >= 0 && g.top >= 0 && g.left <= host.width && g.right <= host.width,
                    "glyph inside the picture's width");
    }
    font.SetKerning((flags & 2) != 0);
    font.SetThickness((flags >> 2) & 3);
    font.SetTabStops({{10, KrFont::kLeft}, {30, KrFont::kRight}, {50, KrFont::kCentre}});
    const int width = font.TextWidth(text);
    (void)width;

    KrOverlay target(31);
    target.CreateImage(120, 60);
    KrTextOptions options;
    options.x = 3;
    options.y = 2;
    options.target = &target;
    options.justifyExtra = flags >> 4;
    font.DrawText(nullptr, text, options);
    std::vector<std::string> lines;
    font.WrapLines(text, lines, 0, 0, 100, 200);
    font.BreakJustified(lines, nullptr, text, KrRect{0, 0, 60, 100}, 1);

    // Text boxes read their tags from the same text.
    KrTextBox box;
    box.Create(80, 60, font);
    box.SetCentreAll((flags & 0x40) != 0);
    box.SetWrap((flags & 0x80) != 0);
    box.SetText(text);
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {
        fuzz::AsString({0, 7, 2, 3, 'a', ' ', 'b', 5, 'a', 'b', ' ', 'b', 'a', 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0,
                        1, 1, 1}),
        fuzz::AsString({1, 5, 2, 2, 'x', 'y', 3, 'x', 'y', 'x', 2, 2, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1}),
        fuzz::AsString({3, 3, 3, 5, 'a', '\n', 'b', '\n', 'c', 9, '[', 'R', 'I', 'G', 'H', 'T', ']', 'a', 'b', 1}),
        fuzz::AsString({0x80, 63, 47, 4, 0xE9, 0xFF, '\t', ' ', 4, 0xFF, '\t', 0xE9, ' '}),
    };
}
