#pragma once
// Small font pictures drawn as text art, for the tests of fonts, text boxes
// and the controls that draw with them.
//
// Each character of the art is one pixel: '.' transparent, '#' opaque
// white, 'R', 'G', 'B' opaque marker colours.  The fixture's host answers
// a picture load with the registered art, whether the picture is asked for
// as the colour file or (for mask fonts) as the alpha file.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/kr_font.h"
#include "engine/overlays/testing/fake_engine_host.h"
#include "framework/graphics/dd_image.h"

namespace engine_testing {

inline std::uint32_t ArtPixel(char c) {
    switch (c) {
        case '#': return 0xFFFFFFFFu;
        case 'R': return 0xFFFF0000u;
        case 'G': return 0xFF00FF00u;
        case 'B': return 0xFF0000FFu;
        default: return 0;
    }
}

class FontPictureHost : public FakeEngineHost {
public:
    std::unique_ptr<Pyxa::DDImage> LoadImageWithAlpha(const std::string& colourPath,
                                                     const std::string& alphaPath) override {
        loads.emplace_back(colourPath, alphaPath);
        auto it = art.find(colourPath.empty() ? alphaPath : colourPath);
        if (it == art.end() || it->second.empty()) return nullptr;
        const std::vector<std::string>& rows = it->second;
        const int w = static_cast<int>(rows[0].size());
        const int h = static_cast<int>(rows.size());
        std::vector<std::uint32_t> pixels;
        for (const std::string& row : rows) {
            for (int x = 0; x < w; ++x) pixels.push_back(x < static_cast<int>(row.size()) ? ArtPixel(row[x]) : 0);
        }
        auto image = std::make_unique<Pyxa::DDImage>(nullptr);
        image->SetBits(pixels.data(), w, h, true);
        return image;
    }
    // Registers art under the picture name (as the font loads it).
    void AddArt(const std::string& name, std::vector<std::string> rows) {
        art[GetPicturePath(name)] = std::move(rows);
    }

    std::map<std::string, std::vector<std::string>> art;
};

// A fixture with the picture host installed and a fresh display state.
class FontTest : public ::testing::Test {
protected:
    FontTest() : scoped_(&host) { KrOverlay::ResetDisplayState(); }
    ~FontTest() override { KrOverlay::ResetDisplayState(); }

    // A mask font of the given art and character list.
    void LoadMono(KrMonoFont& font, const std::vector<std::string>& art, const std::string& chars) {
        host.AddArt("mono.png", art);
        font.LoadMonoFont(chars, "mono.png");
    }
    void LoadOpaque(KrOpaqueFont& font, const std::vector<std::string>& art, const std::string& chars) {
        host.AddArt("opaque.png", art);
        font.LoadFont(chars, "opaque.png");
    }

    // A three-pixel-high mask font: "a" 2 wide, "b" 3 wide, "c" 1 wide,
    // each followed by one empty column, then a blank 1 wide and "d" 2 wide.
    void LoadAbc(KrMonoFont& font) {
        LoadMono(font, {"##.###.#...##", "##.###.#...##", "##.###.#...##"}, "abc d");
    }

    FontPictureHost host;

private:
    ScopedEngineHost scoped_;
};

}  // namespace engine_testing
