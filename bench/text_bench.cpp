// A screen of text: 40 lines of wrapped, justified paragraphs in a text
// box on an 800 x 600 screen image, with a mask font of the printable
// characters (12 pixels high, glyphs 3 to 9 wide).  "Layout and draw" sets
// a new text each time (wrapping, then justifying at the draw); "draw" shows
// text already laid out.  The reference blits the same glyphs at the same
// places straight through the framework, so the difference is what the
// font's walk, kerning lookups, visibility tests and layout cost.  Times are
// microseconds per screen.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/overlays/engine_host.h"
#include "engine/text/kr_font.h"
#include "engine/text/text_box.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kLineHeight = 12;

// The printable characters, each glyph a block of ink with a rounded top
// row, glyphs one transparent column apart; the blank is 4 wide.
struct FontPicture {
    FontPicture() {
        for (int c = 33; c < 127; ++c) characters.push_back(static_cast<char>(c));
        characters.push_back(' ');
        characters.push_back('!');  // a repeated character keeps the blank's right edge inside
        std::vector<int> widths;
        for (int c = 33; c < 127; ++c) widths.push_back(3 + (c * 5) % 7);
        width = 0;
        for (int w : widths) width += w + 1;
        width += 4 + 1 + widths[0] + 1;
        pixels.assign(static_cast<std::size_t>(width) * kLineHeight, 0);
        int x = 0;
        auto ink = [&](int w) {
            for (int y = 2; y < kLineHeight - 1; ++y)
                for (int i = 0; i < w; ++i) {
                    const bool corner = y == 2 && (i == 0 || i == w - 1);
                    if (!corner) pixels[static_cast<std::size_t>(y) * width + x + i] = 0xFFFFFFFFu;
                }
            x += w + 1;
        };
        for (int w : widths) ink(w);
        x += 4 + 1;
        ink(widths[0]);
    }
    std::string characters;
    int width;
    std::vector<std::uint32_t> pixels;
};

class ScreenHost : public EngineHost {
public:
    explicit ScreenHost(const FontPicture& picture) : picture_(picture) {}
    int ScreenWidth() const override { return kScreenW; }
    int ScreenHeight() const override { return kScreenH; }
    KrRect GameArea() const override { return KrRect{0, 0, kScreenW, kScreenH}; }
    KrRect VisibleArea() const override { return GameArea(); }
    std::string RootDir() const override { return "/"; }
    std::unique_ptr<Pyxa::DDImage> LoadImageWithAlpha(const std::string&, const std::string&) override {
        auto image = std::make_unique<Pyxa::DDImage>(nullptr);
        image->SetBits(picture_.pixels.data(), picture_.width, kLineHeight, true);
        return image;
    }

private:
    const FontPicture& picture_;
};

// Paragraphs of words 2 to 9 letters long, enough for 40 lines of 760 pixels.
std::string Paragraphs(int variant) {
    std::string text;
    unsigned seed = 12345u + static_cast<unsigned>(variant);
    for (int paragraph = 0; paragraph < 5; ++paragraph) {
        text += "[JUSTIFY]";
        for (int word = 0; word < 160; ++word) {
            seed = seed * 1103515245u + 12345u;
            const int length = 2 + static_cast<int>((seed >> 16) % 8);
            for (int i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + (seed >> (i + 3)) % 26));
            text.push_back(word % 11 == 10 ? ',' : ' ');
            if (word % 11 == 10) text.push_back(' ');
        }
        text += "end.\n";
    }
    return text;
}

struct Scene {
    Scene() : host(picture), scoped(&host), g(&screen) {
        screen.Create(kScreenW, kScreenH);
        screen.SetTransparencyFlags(false, false);
        font.LoadMonoFont(picture.characters, "font.png");
        font.SetColour(0xF0E0C0);
        texts[0] = Paragraphs(0);
        texts[1] = Paragraphs(1);
        box.Create(760, 560, font);
        box.SetPos(20, 20);
    }
    FontPicture picture;
    ScreenHost host;
    ScopedEngineHost scoped;
    Pyxa::DDImage screen{nullptr};
    Pyxa::Graphics g;
    KrMonoFont font;
    KrTextBox box;
    std::string texts[2];
};

void BM_TextLayoutAndDraw(benchmark::State& state) {
    Scene scene;
    int which = 0;
    int lines = 0;
    for (auto _ : state) {
        scene.box.SetText(scene.texts[which]);
        which ^= 1;
        scene.box.Draw(scene.g);
        lines = static_cast<int>(scene.box.Lines().size());
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_TextLayoutAndDraw)->Unit(benchmark::kMicrosecond);

void BM_TextDrawLaidOut(benchmark::State& state) {
    Scene scene;
    scene.box.SetText(scene.texts[0]);
    scene.box.Draw(scene.g);  // the first draw justifies
    for (auto _ : state) scene.box.Draw(scene.g);
    state.counters["lines"] = static_cast<double>(scene.box.Lines().size());
}
BENCHMARK(BM_TextDrawLaidOut)->Unit(benchmark::kMicrosecond);

// The reference: the same glyph blits straight through the framework.
void BM_ReferenceGlyphBlits(benchmark::State& state) {
    Scene scene;
    scene.box.SetText(scene.texts[0]);
    scene.box.Draw(scene.g);
    struct Blit {
        int x, y;
        Pyxa::Rect src;
    };
    std::vector<Blit> blits;
    int y = 20;
    for (const std::string& line : scene.box.Lines()) {
        int x = 20;
        for (const char c : line) {
            if (!scene.font.HasGlyph(static_cast<unsigned char>(c))) continue;
            const KrRect& r = scene.font.Glyph(static_cast<unsigned char>(c));
            blits.push_back({x, y, Pyxa::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top)});
            x += r.right - r.left;
        }
        y += kLineHeight;
    }
    Pyxa::DDImage* glyphs = scene.font.GetImage();
    const Pyxa::Rgba white(255, 255, 255, 255);
    for (auto _ : state) {
        for (const Blit& b : blits) scene.screen.Blt(glyphs, b.x, b.y, b.src, white, 0);
    }
    state.counters["glyphs"] = static_cast<double>(blits.size());
}
BENCHMARK(BM_ReferenceGlyphBlits)->Unit(benchmark::kMicrosecond);

}  // namespace
