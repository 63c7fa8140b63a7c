#pragma once
// Test double of the engine application as overlays see it: settable screen
// size, areas, update counter and mouse; picture loads answered from images
// the test registers by path, with every requested path recorded.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/overlays/engine_host.h"
#include "framework/graphics/dd_image.h"

namespace engine_testing {

class FakeEngineHost : public EngineHost {
public:
    int ScreenWidth() const override { return screenWidth; }
    int ScreenHeight() const override { return screenHeight; }
    KrRect GameArea() const override { return gameArea; }
    KrRect VisibleArea() const override { return visibleArea; }
    std::uint32_t FrameCounter() const override { return frameCounter; }
    bool GetMousePos(int* x, int* y) const override {
        if (!hasMouse) return false;
        *x = mouseX;
        *y = mouseY;
        return true;
    }
    std::string RootDir() const override { return rootDir; }
    bool IsHardware3DOn() const override { return hardware3D; }

    std::unique_ptr<Pyxa::DDImage> LoadImageWithAlpha(const std::string& colourPath,
                                                     const std::string& alphaPath) override {
        loads.emplace_back(colourPath, alphaPath);
        auto it = pictures.find(colourPath);
        if (it == pictures.end()) return nullptr;
        auto image = std::make_unique<Pyxa::DDImage>(nullptr);
        image->SetBits(it->second.pixels.data(), it->second.width, it->second.height, true);
        return image;
    }

    // A picture the loader answers for path (the full path it is asked for).
    void AddPicture(const std::string& path, int width, int height, std::vector<std::uint32_t> pixels) {
        pictures[path] = Picture{width, height, std::move(pixels)};
    }
    // A width x height picture of one colour.
    void AddSolidPicture(const std::string& path, int width, int height, std::uint32_t argb) {
        AddPicture(path, width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height, argb));
    }

    int screenWidth = 800;
    int screenHeight = 600;
    KrRect gameArea{0, 0, 800, 600};
    KrRect visibleArea{0, 0, 800, 600};
    std::uint32_t frameCounter = 0;
    bool hasMouse = false;
    int mouseX = 0;
    int mouseY = 0;
    std::string rootDir = "/game/";
    bool hardware3D = false;

    std::vector<std::pair<std::string, std::string>> loads;

private:
    struct Picture {
        int width;
        int height;
        std::vector<std::uint32_t> pixels;
    };
    std::map<std::string, Picture> pictures;
};

}  // namespace engine_testing
